// Table maintenance on a ward workplace: initialisation by type and of
// everything (whole or nothing), imports from another of our databases and
// from an Access file, and the members' stored shift data.
#include "maintenance/table_maintenance.h"
#include "support/build_paths.h"

#include "common/state.h"
#include "model/prime_loader.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/schema_ops.h"
#include "store/upgrade.h"
#include "support/faulty_vfs.h"
#include "support/scripted_ui.h"
#include "support/ward_data.h"
#include "support/workplace_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

// Each test gets its own filled ward. The base constructor finishes before this one's body runs,
// so cn() can already be used there, and the rows stand before any SetUp or test body begins.
class TableMaintenanceTest : public WorkplaceFixture {
protected:
    TableMaintenanceTest() { fillWard(cn()); }

    // A table name cannot be bound as a parameter, so it is quoted into the statement. That also
    // lets names with a month prefix or Japanese letters pass unchanged.
    qint64 count(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdent(table)).toInt64(); }

    // Another workplace database with the same key: three members and
    // their stored shifts (numbers 1, 12 and 15 for member 902).
    QString makeSource(const QString& key = QStringLiteral("test-key"))
    {
        const QString path = QDir(tmp_.path()).filePath(QStringLiteral("source.mde"));
        // CreateIfMissing would open a file left at this path with its old key and rows, so it is
        // removed first and the source holds only what is inserted below.
        QFile::remove(path);
        db::Connection src;
        EXPECT_TRUE(src.open(path, key, db::OpenMode::CreateIfMissing).ok());
        schema::createWorkplace(src);
        schema::factoryReset(src);
        for (int id : {901, 902, 903})
            src.execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"氏名\") VALUES (?1, ?2)"),
                        {id, QStringLiteral("職員%1").arg(id)});
        // The day is an offset from 20 December 2026, so day 1 is stored as 21 December. Members
        // 901 and 903 have only numbers the ward knows, while 902 mixes a known one with 12 and
        // 15. The later checks of 6 rows, of "12,15," and of 21 December all rest on this list.
        const struct {
            int id, day, no;
        } shifts[] = {{901, 1, 1}, {901, 2, 4}, {902, 1, 12}, {902, 2, 1}, {902, 3, 15}, {903, 1, 6}};
        for (const auto& s : shifts)
            src.execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (?1, ?2, ?3)"),
                        {s.id, QDate(2026, 12, 20 + s.day), s.no});
        return path;
    }
    QString accessFile() const
    {
        return QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/kinds.mdb"));
    }
};

TEST_F(TableMaintenanceTest, EachInitialisationTypeDoesWhatItSaysAndNothingElse)
{
    // One field of each kind beside the key, with one row filled and one left NULL where it can
    // be, so the clearing has to replace values and NULLs alike.
    exec(QStringLiteral("CREATE TABLE \"T_clear\" (\"ID\" int PRIMARY KEY, \"名前\" text(10), \"有効\" YesNo, \"日\" date, \"数\" double)"));
    exec(QStringLiteral("INSERT INTO \"T_clear\" VALUES (1, 'あ', -1, '2024-04-01', 2.5), (2, NULL, 0, NULL, NULL)"));
    exec(QStringLiteral("CREATE TABLE \"T_empty\" (\"ID\" int)"));
    const qint64 members = count(QStringLiteral("T_名簿"));
    ASSERT_GT(members, 0);

    ScriptedUi ui;
    ui.allowAnyMsg();
    // A type that asks for nothing, or one that is unknown, still returns 0; only a name that is
    // no table gives -1. The fifth name carries a second statement behind a semicolon: it must be
    // refused as a name, and the check further down that T_勤務種別表 still exists shows that the
    // statement was not run.
    const struct {
        const char* table;
        const char* type;
        int result;
    } cases[] = {
        {"T_clear", "クリア", 0},
        {"T_empty", "レコード削除", 0},
        {"T_名簿", "不要", 0},
        {"T_名簿", "ほか", 0},
        {"T_名簿; DROP TABLE \"T_勤務種別表\"", "レコード削除", -1},
        {"T_無い", "クリア", -1},
        {"T_Work_予定休み数", "レコード削除", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.type);
        EXPECT_EQ(InitTable(QString::fromUtf8(c.table), QString::fromUtf8(c.type)), c.result);
    }
    // クリア: rows and keys kept, every other field reset by its kind.
    EXPECT_EQ(count(QStringLiteral("T_clear")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(\"ID\") FROM \"T_clear\"")).toText(), QStringLiteral("1,2"));
    // A comparison with NULL is not true in SQL, so a count of 2 also proves that the second row's
    // NULLs became an empty text and zeros.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_clear\" WHERE \"名前\" = '' AND \"有効\" = 0 AND \"数\" = 0")).toInt64(), 2);
    // count(DISTINCT) leaves NULL out, so 1 means that the dates which are set agree; the next
    // line then looks for a value that is not NULL. Which date is written is left open here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT \"日\") FROM \"T_clear\"")).toInt64(), 1);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT \"日\" FROM \"T_clear\" LIMIT 1")).isNull());
    // Neither "不要", an unknown type nor a name that is no table touched anything.
    EXPECT_EQ(count(QStringLiteral("T_名簿")), members);
    EXPECT_TRUE(cn().hasTable(QStringLiteral("T_勤務種別表")));
    EXPECT_EQ(count(QStringLiteral("T_Work_予定休み数")), 0);
    // Each refusal was told in a box of the maintenance window.
    int told = 0;
    // allowAnyMsg lets any box through, so the title picks out those of the maintenance window.
    // The two expected are the two cases with -1; a box with this title for a case that returned 0
    // would make the count too high.
    for (const MsgBoxRequest& m : ui.messages())
        if (m.title == QStringLiteral("frm保守")) ++told;
    EXPECT_EQ(told, 2);
}

TEST_F(TableMaintenanceTest, EverythingInitialisedLeavesAnEmptyWorkingState)
{
    exec(QStringLiteral("CREATE TABLE \"202404_T_名簿\" AS SELECT * FROM \"T_名簿\""));
    // Year and month match the 202404_ table above, so that copy belongs to the month the database
    // is on. They also differ from the reset values 2008 and 1, which makes the reset visible.
    put("T_PrimeData", "作成年", 2024);
    put("T_PrimeData", "作成月", 4);
    std::vector<QString> statuses;
    // With true the run goes ahead without the two questions that false asks in the next test. Of
    // the progress call only the status text is kept.
    const int result = 全て初期化(true, [&](int, int, const QString& s) { statuses.push_back(s); });
    EXPECT_EQ(result, 0);
    for (const char* t : {"T_名簿", "T_勤務種別表", "T_Work_要員", "T_勤務表", "T_Work_予定休み数"})
        EXPECT_EQ(count(QString::fromUtf8(t)), 0) << t;
    EXPECT_GT(count(QStringLiteral("T_曜日別条件")), 0);  // cleared, not emptied
    EXPECT_FALSE(cn().hasTable(QStringLiteral("202404_T_名簿")));
    EXPECT_TRUE(cn().hasTable(QStringLiteral("T_名簿")));
    // Nothing of the month left is kept either: the reset empties the
    // database whole.
    for (const QString& t : cn().tables()) EXPECT_FALSE(t.startsWith(QStringLiteral("202404_"))) << t.toStdString();
    for (const char* c : {"作成年", "作成月", "基準開始日", "作成開始日"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM \"T_PrimeData\"").arg(db::quoteIdent(QString::fromUtf8(c)))).toInt64(),
                  QString::fromUtf8(c) == QStringLiteral("作成年") ? 2008 : 1)
            << c;
    // front() on an empty vector is undefined, so this has to be an ASSERT that ends the test.
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(statuses.front().contains(QStringLiteral("T_名簿")));
}

TEST_F(TableMaintenanceTest, EverythingInitialisedIsWholeOrNothing)
{
    const qint64 members = count(QStringLiteral("T_名簿"));
    {  // a cancel at the second question changes nothing
        ScriptedUi ui;
        // The first question is accepted and the second cancelled. The result 1 keeps a cancel
        // apart from success (0) and from a failure (-1).
        ui.answerMsg(answer::Ok, QStringLiteral("全て初期化します")).answerMsg(answer::Cancel, QStringLiteral("本当に"));
        EXPECT_EQ(全て初期化(false), 1);
        EXPECT_EQ(count(QStringLiteral("T_名簿")), members);
    }
    // A listed table that the database lacks, after T_名簿 in the list: the
    // failure half-way leaves every table as it was.
    exec(QStringLiteral("INSERT INTO \"T_TableList\" (\"No\", \"テーブル名\", \"説明\", \"初期化タイプ\") VALUES (99, 'T_無い', '', 'レコード削除')"));
    // 2024 is not the year a reset writes (2008), so finding it afterwards shows that the period
    // was not left half reset either.
    put("T_PrimeData", "作成年", 2024);
    ScriptedUi ui;
    ui.allowAnyMsg();
    EXPECT_EQ(全て初期化(true), -1);
    EXPECT_EQ(count(QStringLiteral("T_名簿")), members);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成年\" FROM \"T_PrimeData\"")).toInt64(), 2024);
    // Exactly one box: the failure is told once, and with true no question came before it.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages().front().prompt.contains(QStringLiteral("初期化に失敗しました")));
    EXPECT_FALSE(ui.messages().front().prompt.contains(QStringLiteral("初期化を完了しました")));
}

TEST_F(TableMaintenanceTest, ASourceIsCheckedBeforeAnyImport)
{
    // The key differs from the workplace's own, so the check has to ask for it. The tests that use
    // the default key get Ok without any input being scripted.
    const QString source = makeSource(QStringLiteral("other-key"));
    ImportSource s;
    QString error;
    // The database in use, spelt another way.
    EXPECT_EQ(PrepareImportSource(QDir(gPaths.DbPath).filePath(QStringLiteral("./") + gPaths.DbName), s, &error),
              SourceCheck::Current);
    EXPECT_EQ(PrepareImportSource(accessFile(), s, &error), SourceCheck::Ok);
    EXPECT_TRUE(s.access);
    {
        // Each ScriptedUi lives in its own block, so an answer meant for one attempt cannot be
        // used by the next. This one is a cancelled input, which must not be reported as a wrong
        // key.
        ScriptedUi ui;
        ui.answerInput(QString(), true);
        EXPECT_EQ(PrepareImportSource(source, s, &error), SourceCheck::Cancelled);
    }
    {
        ScriptedUi ui;
        ui.answerInput(QStringLiteral("wrong"));
        EXPECT_EQ(PrepareImportSource(source, s, &error), SourceCheck::Unreadable);
        EXPECT_FALSE(error.isEmpty());
    }
    ScriptedUi ui;
    ui.answerInput(QStringLiteral("other-key"));
    ASSERT_EQ(PrepareImportSource(source, s, &error), SourceCheck::Ok);
    EXPECT_FALSE(s.access);
    // The key that opened the file is kept in the source, where the later reads and imports that
    // are handed only s can find it.
    EXPECT_EQ(s.key, QStringLiteral("other-key"));
    // The result is a code and not a truth value: 0 means the table is there, -1 that it is not.
    EXPECT_EQ(SourceTableExists(s, QStringLiteral("T_名簿")), 0);
    EXPECT_EQ(SourceTableExists(s, QStringLiteral("T_無い")), -1);
}

TEST_F(TableMaintenanceTest, TablesComeOverWithTheirColumnsAndRows)
{
    const auto typesBefore = cn().columns(QStringLiteral("T_名簿"));
    const QString source = makeSource();
    ImportSource s;
    QString error;
    ASSERT_EQ(PrepareImportSource(source, s, &error), SourceCheck::Ok);
    // OpenCn returns true on failure, hence ASSERT_FALSE. It is called again after each import,
    // before cn() is read.
    ASSERT_FALSE(OpenCn());
    ASSERT_EQ(ImportTable(QStringLiteral("T_名簿"), s, &error), 0) << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(\"ID\") FROM \"T_名簿\"")).toText(), QStringLiteral("901,902,903"));
    const auto typesAfter = cn().columns(QStringLiteral("T_名簿"));
    ASSERT_EQ(typesAfter.size(), typesBefore.size());
    // Types are compared by position, so a changed column order with different types would fail
    // here too.
    for (size_t i = 0; i < typesAfter.size(); ++i) EXPECT_EQ(typesAfter[i].declType, typesBefore[i].declType);
    EXPECT_EQ(AddTableField(), 0);  // the upgrade gives the keys back
    ASSERT_FALSE(OpenCn());
    EXPECT_TRUE(schema::hasPrimaryKey(cn(), QStringLiteral("T_名簿")));

    // Every table at once: one transaction, the safety copy gone after.
    const QStringList tables = {QStringLiteral("T_勤務種別表"), QStringLiteral("T_勤務表"), QStringLiteral("T_無い")};
    // T_無い is missing from the source and still the result is 0: a listed table that the source
    // lacks does not stop the others. T_勤務種別表 ends with 0 rows because makeSource puts no shift
    // kinds in.
    ASSERT_EQ(ImportAllTables(tables, s, {}, &error), 0) << error.toStdString();
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(count(QStringLiteral("T_勤務表")), 6);
    EXPECT_EQ(count(QStringLiteral("T_勤務種別表")), 0);
    EXPECT_FALSE(QFile::exists(QDir(gPaths.DbPath).filePath(QStringLiteral("tmp_") + gPaths.DbName)));

    // A failure (the disk fills under the database's journal): nothing
    // written, and the safety copy gone as well.
    const qint64 members = count(QStringLiteral("T_名簿"));
    // Closed here so that the import opens the database while the fault stands, and closed again
    // inside the block so that the count below is read through a connection opened after the fault
    // is gone.
    CloseAllCn();
    {
        ScopedDiskFault full(CurrentDbFile() + QStringLiteral("-journal"));
        EXPECT_EQ(ImportAllTables({QStringLiteral("T_名簿")}, s, {}, &error), -1);
        CloseAllCn();
    }
    EXPECT_FALSE(error.isEmpty());
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(count(QStringLiteral("T_名簿")), members);
    EXPECT_FALSE(QFile::exists(QDir(gPaths.DbPath).filePath(QStringLiteral("tmp_") + gPaths.DbName)));
}

TEST_F(TableMaintenanceTest, AnAccessTableComesOverWithOurTypesAndTheUpgradeAddsItsKeys)
{
    ImportSource s;
    QString error;
    ASSERT_EQ(PrepareImportSource(accessFile(), s, &error), SourceCheck::Ok);
    ASSERT_EQ(ImportTable(QStringLiteral("T_名簿"), s, &error), 0) << error.toStdString();
    ASSERT_FALSE(OpenCn());
    const auto cols = cn().columns(QStringLiteral("T_名簿"));
    const struct {
        const char* name;
        const char* type;
    } want[] = {{"ID", "int"},       {"氏名", "text(20)"}, {"並び順", "int"},     {"常勤", "YesNo"},
                {"入職日", "date"}, {"時給", "double"},   {"備考", "LONGTEXT"}};
    // The wanted columns must come first and in this order; further columns may follow. The ASSERT
    // also keeps the loop from reading past the end of cols.
    ASSERT_GE(cols.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(cols[i].name, QString::fromUtf8(want[i].name));
        EXPECT_EQ(cols[i].declType, QString::fromUtf8(want[i].type));
    }
    EXPECT_EQ(count(QStringLiteral("T_名簿")), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = 101")).toText(), QStringLiteral("山田　花子"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"入職日\" FROM \"T_名簿\" WHERE \"ID\" = 101")).toDateTime().date(), QDate(2008, 4, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"常勤\" FROM \"T_名簿\" WHERE \"ID\" = 102")).toInt64(), 0);
    // A missing name must arrive as NULL and not as an empty text.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = 103")).isNull());
    EXPECT_EQ(AddTableField(), 0);
    ASSERT_FALSE(OpenCn());
    EXPECT_TRUE(schema::hasPrimaryKey(cn(), QStringLiteral("T_名簿")));
    // Adding the keys must not cost rows: the same 4 as before the upgrade.
    EXPECT_EQ(count(QStringLiteral("T_名簿")), 4);
}

TEST_F(TableMaintenanceTest, ShiftDataWithUnknownNumbersIsRefusedBeforeAnythingIsDeleted)
{
    // UnknownShiftNumbers is given only the rows, so the numbers it compares them with must have
    // been loaded beforehand; with none loaded the check would say nothing about the ward's kinds.
    ASSERT_GT(勤務種別読込(), 0);
    // Both rows lie on 1 December, outside the source's dates, so a row that was kept can be told
    // from one that was replaced.
    exec(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (901, '2026-12-01', 1), (902, '2026-12-01', 2)"));
    const QString source = makeSource();
    ImportSource s;
    QString error;
    ASSERT_EQ(PrepareImportSource(source, s, &error), SourceCheck::Ok);

    std::vector<ShiftRow> rows;
    ASSERT_EQ(ReadSourceShifts(s, QStringLiteral("*"), rows, &error), 0) << error.toStdString();
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(UnknownShiftNumbers(rows), QStringLiteral("12,15,"));
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(count(QStringLiteral("T_勤務表")), 2);

    // One member whose numbers are all known replaces only that member's rows.
    ASSERT_EQ(ReadSourceShifts(s, QStringLiteral("901"), rows, &error), 0);
    // 2 and not 8: reading again fills the vector anew and does not add to the 6 rows of the first
    // read.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(UnknownShiftNumbers(rows).isEmpty());
    ASSERT_EQ(ReplaceMemberShifts(QStringLiteral("901"), rows, &error), 0) << error.toStdString();
    ASSERT_FALSE(OpenCn());
    // The old row of 1 December would make this 3. Member 902 keeps number 2, which the source
    // does not hold for that member.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\" WHERE \"ID\" = 901")).toInt64(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = 902")).toInt64(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"日付\" FROM \"T_勤務表\" WHERE \"ID\" = 901 ORDER BY \"日付\" LIMIT 1")).toDateTime().date(),
              QDate(2026, 12, 21));

    EXPECT_EQ(DeleteMemberShifts(QStringLiteral("901")), 0);
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(count(QStringLiteral("T_勤務表")), 1);
    // "*" stands for every member, here as in ReadSourceShifts, and takes the last row, that of
    // 902.
    EXPECT_EQ(DeleteMemberShifts(QStringLiteral("*")), 0);
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(count(QStringLiteral("T_勤務表")), 0);
}

TEST(WordAtTest, WordsAreCountedFromZeroAndAWholeTextHasNoBlank)
{
    // Blanks around the text do not count as words. A text without a blank comes back whole for
    // any index tried, such as "*" at 3, while an index past the last word of a text with blanks
    // gives an empty text.
    const struct {
        const char* text;
        int n;
        const char* want;
    } cases[] = {{"101 山田", 0, "101"}, {"101 山田", 1, "山田"}, {" * ", 0, "*"}, {"*", 3, "*"}, {"101 山田", 5, ""}};
    for (const auto& c : cases) EXPECT_EQ(WordAt(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.want)) << c.text;
}

}  // namespace
}  // namespace ros::test
