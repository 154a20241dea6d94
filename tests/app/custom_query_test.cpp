#include "app/custom_query.h"
#include "model/model_state.h"
#include "common/state.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/workbook.h"
#include "platform/db/connection.h"
#include "platform/os/encoding.h"
#include "store/connections.h"
#include "store/defaults.h"
#include "store/upgrade.h"

#include "platform/db/db_test_util.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "platform/os/message_text.h"

#include <QDir>
#include <QFile>

using namespace ros;

TEST(CustomQueryCsv, BuildsHeaderAndQuotedRecords)
{
    struct Case {
        const char* what;
        QStringList names;
        std::vector<std::vector<Value>> rows;
        const char* csv;
    };
    const Case cases[] = {
        {"ID first gets a blank", {"ID", "氏名"}, {{Value(1), Value("山田")}}, " ID,氏名\r\n1,山田\r\n"},
        {"ID later stays plain", {"氏名", "ID"}, {{Value("山田"), Value(7)}}, "氏名,ID\r\n山田,7\r\n"},
        {"a comma encloses", {"A", "B"}, {{Value("a,b"), Value("c")}}, "A,B\r\n\"a,b\",c\r\n"},
        {"an inner quote is doubled", {"A"}, {{Value("5\"x")}}, "A\r\n\"5\"\"x\"\r\n"},
        // Values are written whole: quotes and blanks at the ends are kept.
        {"an enclosed value keeps its quotes", {"A"}, {{Value("\"abc\"")}}, "A\r\n\"\"\"abc\"\"\"\r\n"},
        {"blanks at the ends are kept", {"A", "B"}, {{Value(" x "), Value("y ")}}, "A,B\r\n\" x \",\"y \"\r\n"},
        {"a line break encloses", {"A"}, {{Value("1行目\r\n2行目")}}, "A\r\n\"1行目\r\n2行目\"\r\n"},
        {"Null is empty", {"A", "B", "C"}, {{Value::null(), Value(2.5), Value()}}, "A,B,C\r\n,2.5,\r\n"},
        {"a date in the system form", {"日付"}, {{Value(QDate(2024, 3, 16))}}, "日付\r\n2024/03/16\r\n"},
        {"header only", {"ID", "名前"}, {}, " ID,名前\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomQueryCsv(c.names, c.rows), QString::fromUtf8(c.csv)) << c.what;
}

TEST(CustomQueryPeriod, RunsToTheDayBeforeTheStartDayOfTheNextMonth)
{
    struct Case {
        int y, m, d;
        QDate first, last;
    };
    const Case cases[] = {
        {2024, 3, 16, QDate(2024, 3, 16), QDate(2024, 4, 15)},
        {2024, 12, 1, QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {2024, 12, 21, QDate(2024, 12, 21), QDate(2025, 1, 20)},
        {2024, 2, 1, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {2024, 1, 31, QDate(2024, 1, 31), QDate(2024, 3, 1)},  // Feb 30 rolls on, as calendar dates do
    };
    for (const Case& c : cases) {
        const QueryPeriod p = CustomQueryPeriod(c.y, c.m, c.d);
        EXPECT_EQ(p.first, c.first) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(p.last, c.last) << c.y << "/" << c.m << "/" << c.d;
    }
}

class CustomQueryDb : public test::StateFixture {
protected:
    CustomQueryDb()
    {
        gPaths.DbPath = path("db");
        gPaths.DbName = QStringLiteral("shift_db.mde");
        gPaths.Db_Password = QStringLiteral("pa'ss;");
        QDir().mkpath(gPaths.DbPath);
        test::makeDb(dbFile(), gPaths.Db_Password,
                     QStringLiteral(
                         "CREATE TABLE \"T_基本設定\" (no INTEGER PRIMARY KEY, CustomQuery_1 TEXT, CustomQuery_2 TEXT, "
                         "  CustomQuery_3 TEXT);"
                         "CREATE TABLE \"T_名簿\" (ID INTEGER, \"氏名\" TEXT);"
                         "INSERT INTO \"T_名簿\" VALUES (1, '山田'), (2, '佐藤'), (3, '鈴木');"
                         "CREATE TABLE \"T_勤務表\" (ID INTEGER, \"日付\" DATE, \"勤務No\" INTEGER);"
                         "INSERT INTO \"T_勤務表\" VALUES (1, '2024-03-15', 1), (1, '2024-03-16', 2), "
                         "  (2, '2024-04-15', 3), (2, '2024-04-16', 4);"));
        SetPeriod(2024, 3, 16, 16);
    }
    ~CustomQueryDb() override { CloseAllCn(); }
    QString dbFile() const { return QDir(gPaths.DbPath).filePath(gPaths.DbName); }
    void storeQuery(int n, const QString& sql)
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(dbFile(), gPaths.Db_Password).ok());
        cn.execute(QStringLiteral("INSERT OR REPLACE INTO \"T_基本設定\" (no, CustomQuery_%1) VALUES (1, ?)").arg(n),
                   {Value(sql)});
    }
    qint64 rosterRows()
    {
        db::Connection cn;
        EXPECT_TRUE(cn.open(dbFile(), gPaths.Db_Password).ok());
        return cn.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")).toInt64();
    }
};

TEST_F(CustomQueryDb, FillsThePeriodAsBoundDatesAndShowsTheCsv)
{
    storeQuery(2, QStringLiteral("SELECT ID, 日付, 勤務No FROM T_勤務表 "
                                 "WHERE 日付 BETWEEN #BiginDate# AND #EndDate# ORDER BY 日付"));
    test::ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frmData"), Value());
    const CustomQueryResult r = RunCustomQuery(1);
    EXPECT_EQ(r.outcome, CustomQueryOutcome::Shown);
    EXPECT_EQ(r.csv, QStringLiteral(" ID,日付,勤務No\r\n1,2024/03/16,2\r\n2,2024/04/15,3\r\n"));
    EXPECT_EQ(ui.pending(), 0u);
}

// Double quotes in a custom query delimit literals: a literal that is also
// a column's name is compared as text, never as the column.
TEST_F(CustomQueryDb, DoubleQuotedLiteralsAreTexts)
{
    struct Case {
        const char* sql;
        const char* csv;
    } cases[] = {
        {"SELECT ID FROM T_名簿 WHERE 氏名 = \"氏名\"", " ID\r\n"},
        {"SELECT ID FROM T_名簿 WHERE 氏名 = \"佐藤\"", " ID\r\n2\r\n"},
        {"SELECT \"氏名\" AS 見出し, 氏名 FROM T_名簿 WHERE ID = 3", "見出し,氏名\r\n氏名,鈴木\r\n"},
        {"SELECT COUNT(*) AS n FROM \"T_名簿\" WHERE 氏名 <> \"\"", "n\r\n3\r\n"},
    };
    for (const Case& c : cases) {
        test::ScriptedUi ui;
        ui.answerDecision(QStringLiteral("frmData"), Value());
        const CustomQueryResult r = ExecuteCustomQuery(QString::fromUtf8(c.sql));
        EXPECT_EQ(r.outcome, CustomQueryOutcome::Shown) << c.sql;
        EXPECT_EQ(r.csv, QString::fromUtf8(c.csv)) << c.sql;
    }
}

TEST_F(CustomQueryDb, AStoredWriteIsRefusedAndTheTableKeepsItsRows)
{
    const char* writers[] = {
        "DELETE FROM \"T_勤務表\"",
        "  -- clean up\n delete from \"T_勤務表\" where ID = 1",
        "SELECT 1; DELETE FROM \"T_勤務表\"",
        "WITH x AS (SELECT 1) DELETE FROM \"T_勤務表\"",
        "UPDATE \"T_勤務表\" SET \"勤務No\" = 0",
        "DROP TABLE \"T_勤務表\"",
        "PRAGMA rekey = 'other'",
        "ATTACH 'x.db' AS x",
    };
    for (const char* sql : writers) {
        storeQuery(1, QString::fromUtf8(sql));
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok);
        const CustomQueryResult r = RunCustomQuery(0);
        EXPECT_EQ(r.outcome, CustomQueryOutcome::Refused) << sql;
        ASSERT_EQ(ui.messages().size(), 1u) << sql;
        EXPECT_TRUE(ui.decisions().empty()) << sql;
        EXPECT_EQ(rosterRows(), 4) << sql;
    }
    {
        // A long query is quoted by its start under the refusal.
        const QString sql = QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"ID\" IN (") + QString(200, u'7') + QStringLiteral(")");
        storeQuery(1, sql);
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok);
        EXPECT_EQ(RunCustomQuery(0).outcome, CustomQueryOutcome::Refused);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages().back().prompt.endsWith(QStringLiteral("\r\n\r\n") + QuotedValue(sql))) << ui.messages().back().prompt.toStdString();
    }
    // The key is unchanged: the database still opens with it.
    db::Connection cn;
    EXPECT_TRUE(cn.open(dbFile(), gPaths.Db_Password).ok());
}

TEST_F(CustomQueryDb, EmptyAndBrokenQueriesEndWithAMessage)
{
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("クエリがありません！"));
        EXPECT_EQ(RunCustomQuery(2).outcome, CustomQueryOutcome::NoQuery);  // Null text
    }
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("no such table"));
        EXPECT_EQ(ExecuteCustomQuery(QStringLiteral("SELECT * FROM \"T_無い\"")).outcome, CustomQueryOutcome::Failed);
        EXPECT_TRUE(ui.decisions().empty());
    }
    {
        // Another password: the database cannot be opened, nothing is run.
        gPaths.Db_Password = QStringLiteral("other");
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("パスワードが正しくありません。"));
        EXPECT_EQ(ExecuteCustomQuery(QStringLiteral("SELECT 1")).outcome, CustomQueryOutcome::Failed);
    }
}

class DataTextSave : public test::StateFixture {};

TEST_F(DataTextSave, WritesTheChosenFileWholeOrNotAtAll)
{
    const QString file = path("結果.csv");
    {
        test::ScriptedUi ui;
        ui.answerFile(QString());  // cancelled
        EXPECT_FALSE(SaveDataText(QStringLiteral("A\r\n")));
        EXPECT_FALSE(QFile::exists(file));
    }
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than the new one\r\n");
    old.close();
    {
        test::ScriptedUi ui;
        ui.answerFile(file);
        EXPECT_TRUE(SaveDataText(QStringLiteral(" ID,氏名\r\n1,山田\r\n")));
        EXPECT_EQ(ui.fileRequests().at(0).kind, FileDialogRequest::Kind::Save);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(enc::fromSystem(f.readAll()), QStringLiteral(" ID,氏名\r\n1,山田\r\n"));
    f.close();
    {
        // A folder that does not exist: a message, nothing written.
        test::ScriptedUi ui;
        ui.answerFile(path("無い/x.csv"));
        ui.answerMsg(answer::Ok);
        EXPECT_FALSE(SaveDataText(QStringLiteral("x")));
    }
}

TEST_F(DataTextSave, ResetAsksTwiceAndCancelAtEitherStops)
{
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Cancel, QStringLiteral("設定値を初期状態に戻します。"));
        EXPECT_FALSE(ResetSettings());
        EXPECT_EQ(ui.messages().at(0).buttons & 0x300, btn::DefaultButton2);
    }
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("設定値の初期化"));
        ui.answerMsg(answer::Cancel, QStringLiteral("再確認"));
        EXPECT_FALSE(ResetSettings());
        EXPECT_EQ(ui.messages().size(), 2u);
    }
}

TEST_F(CustomQueryDb, ResetWritesTheFactoryValuesAfterTwoOks)
{
    QFile::remove(dbFile());
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(dbFile(), gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok());
        schema::createWorkplace(cn);
    }
    // A setting moved away from its factory value.
    const schema::FactoryValue* fv = nullptr;
    for (const schema::FactoryValue& v : schema::factoryValues())
        if (v.value.kind() == Value::Kind::Int && v.splitterPixels == 0) {
            fv = &v;
            break;
        }
    ASSERT_NE(fv, nullptr);
    const QString table = QString::fromUtf8(fv->table), column = QString::fromUtf8(fv->column);
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(dbFile(), gPaths.Db_Password).ok());
        schema::putSetting(cn, table, column, Value(fv->value.toInt64() + 1));
    }
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("設定値の初期化"));
    ui.answerMsg(answer::Ok, QStringLiteral("再確認"));
    ui.answerMsg(answer::Ok, QStringLiteral("初期化完了"));
    EXPECT_TRUE(ResetSettings());
    CloseAllCn();
    db::Connection cn;
    ASSERT_TRUE(cn.open(dbFile(), gPaths.Db_Password).ok());
    EXPECT_EQ(schema::getSetting(cn, table, column).toInt64(), fv->value.toInt64()) << table.toStdString() << "." << column.toStdString();
}

TEST_F(CustomQueryDb, TheUnsavedRosterQuestionComesFirst)
{
    xl::Application app;
    xl::Workbook& book = app.addWorkbook(QStringLiteral("shift.xlsm"));
    xl::Worksheet& sheet = book.addSheet(QStringLiteral("人員配置表"));
    book.addName(QStringLiteral("shift_データ数"), sheet.range(QStringLiteral("A1")));
    sheet.range(QStringLiteral("A1")).setValue(Value(10));
    xlSheet = &sheet;
    gApp.ShiftUnsaved = true;
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM \"T_勤務表\"");
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Cancel, QStringLiteral("保存確認"));
        EXPECT_EQ(ExecuteCustomQuery(sql).outcome, CustomQueryOutcome::Cancelled);
        EXPECT_TRUE(ui.decisions().empty());
    }
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::No, QStringLiteral("保存確認"));
        ui.answerDecision(QStringLiteral("frmData"), Value());
        EXPECT_EQ(ExecuteCustomQuery(sql).csv, QStringLiteral("n\r\n4\r\n"));
    }
    resetWorkbookHandles();
}
