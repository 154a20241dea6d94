/*
 * Runs upgradeDatabase on workplaces built by hand and checks the tables, rows and report it
 * leaves. SetUp opens old.mdb on the shared connection cn, buildOlderRelease() fills it through
 * sql(), and count(), get() and declType() read the result back over the same connection. Steps
 * that cannot be done come back as problems in the report, while a full disk is thrown as a
 * RosError. The expected figures follow from the rows inserted here together with the schema's
 * first values, so a change to either side has to be matched in the assertions.
 */
#include "schema_support.h"
#include "support/faulty_vfs.h"
#include "support/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "store/defaults.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/upgrade.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

using namespace ros::schema;

class UpgradeTest : public test::StateFixture {
protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
    // with a connection that did not open.
    void SetUp() override
    {
        const auto r = cn.open(path(QStringLiteral("old.mdb")), QStringLiteral("pw"), db::OpenMode::CreateIfMissing);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }
    void sql(const char* s, const db::Params& p = {}) { cn.execute(QString::fromUtf8(s), p); }
    // The second argument is the whole clause with its WHERE, not a bare condition; left empty, it
    // counts all rows. Both names go in by one arg() call, so a percent sign in the first is not
    // taken for a place marker.
    qint64 count(const char* table, const char* where = "")
    {
        return cn.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2").arg(QString::fromUtf8(table), QString::fromUtf8(where))).toInt64();
    }
    Value get(const char* table, const char* col) { return getSetting(cn, QString::fromUtf8(table), QString::fromUtf8(col)); }
    // The name is matched without regard to case. A missing column gives an empty string, so
    // comparing it with an expected type fails instead of passing unnoticed.
    QString declType(const char* table, const char* col)
    {
        for (const auto& c : cn.columns(QString::fromUtf8(table)))
            if (c.name.compare(QString::fromUtf8(col), Qt::CaseInsensitive) == 0) return c.declType;
        return {};
    }

    // A database of an older release: settings tables with a few columns,
    // keys missing or in the wrong place, a 16-row palette, a window-size
    // table without row 4, a staffing table with an empty key, an extra
    // column of its own, and no T_曜日別条件 or T_翌日不可勤務.
    void buildOlderRelease()
    {
        // The 7 tries inserted below differ from the 3 that a new workplace gets, so a kept value
        // can be told from one that was reset.
        sql("CREATE TABLE T_設定値 (過去参照スパン int, 作成時間上限 int, 試行回数 int)");
        sql("INSERT INTO T_設定値 VALUES (5, 60, 7)");
        sql("CREATE TABLE T_基本設定 (連続勤務日数上限 int)");
        sql("INSERT INTO T_基本設定 VALUES (6)");
        sql("CREATE TABLE T_PrimeData (作成年 int, 作成月 int, 説明 text(255))");
        sql("INSERT INTO T_PrimeData VALUES (2023, 4, '旧い職場')");
        sql("CREATE TABLE T_プログラム設定値 (乱数系列 int)");
        sql("INSERT INTO T_プログラム設定値 VALUES (3)");
        sql("CREATE TABLE T_保守 (HTML_PATH text(255))");
        sql("INSERT INTO T_保守 VALUES ('/srv/www')");
        sql("CREATE TABLE T_休日 (固定休 text(7))");
        sql("INSERT INTO T_休日 VALUES ('1000001')");
        sql("CREATE TABLE T_勤務種別表 (No int, 勤務名 text(255), 略称 text(255), 区分 double, 色 int)");
        sql("INSERT INTO T_勤務種別表 VALUES (1, '日勤', '日', 1, 15), (2, '夜勤', '夜', 1, 9)");
        sql("CREATE TABLE T_名簿 (ID int, 氏名 text(255), グループNo int, メモ text(50), 独自列 text(20))");
        sql("INSERT INTO T_名簿 VALUES (10, '山田', 1, 'メモ', 'x'), (20, '佐藤', 1, NULL, 'y'), (30, '鈴木', 2, NULL, NULL)");
        sql("CREATE TABLE T_グループ (グループNo int, グループ名 text(255), 色 int, メモ text(50))");
        sql("INSERT INTO T_グループ VALUES (1, '看護', 5, NULL), (2, '助手', 6, 'm')");
        sql("CREATE TABLE T_ColorPalette (No int PRIMARY KEY, 補色 int)");
        // Numbers 0 to 15 make the 16 rows at which the upgrade completes a palette. Numbers 0 to
        // 7 get 15 and numbers 8 to 15 get 0.
        for (int i = 0; i < 16; ++i) sql("INSERT INTO T_ColorPalette VALUES (?1, ?2)", {i, i < 8 ? 15 : 0});
        sql("CREATE TABLE T_動作_間 (間名 text(255), 時間 int, 説明 text(255))");
        sql("INSERT INTO T_動作_間 VALUES ('自動開始', 3000, '開始まで')");
        sql("CREATE TABLE T_書式_画面 (No int, 名前 text(255), Width int, Height int)");
        sql("INSERT INTO T_書式_画面 VALUES (1, 'メンバー設定', 9000, 8000), (2, '予約設定', 15285, 9735),"
            " (3, '不可設定', 15480, 11190), (5, '動作設定', 11000, 10000), (6, '種別設定', 11000, 10000)");
        sql("CREATE TABLE T_TableList (No int, テーブル名 text(255), 説明 text(255), 初期化タイプ text(255), 備考 text(255))");
        // Taken from the current list, so the rows below 16 match it and row 16 is the one the
        // upgrade is checked for.
        for (const auto& r : tableListRows())
            if (r.no < 16) sql("INSERT INTO T_TableList VALUES (?1, ?2, ?3, ?4, NULL)", {r.no, r.table, r.description, r.initType});
        // This table and the next two carry what the upgrade has to remove, in three forms: a key
        // over two columns, a key on one column, and a plain index with no key.
        sql("CREATE TABLE T_Work_要員 (No int, 日 int, 人数 int, PRIMARY KEY (No, 日))");
        sql("INSERT INTO T_Work_要員 VALUES (1, 1, 3), (1, 2, 3), (2, 1, 1)");
        sql("CREATE TABLE T_Work_不可 (ID int PRIMARY KEY, 日付 int, 勤務 int)");
        sql("INSERT INTO T_Work_不可 VALUES (10, 3, 2)");
        sql("CREATE TABLE T_Work_予約 (ID int, 日付 int, 勤務 int)");
        sql("CREATE INDEX ix_yoyaku ON T_Work_予約 (ID)");
        sql("INSERT INTO T_Work_予約 VALUES (20, 5, 1), (20, 6, 1)");
        sql("CREATE TABLE T_Work_予定休み数 (Id int, 予定休み数 double)");
        sql("INSERT INTO T_Work_予定休み数 VALUES (10, 9), (20, 8.5)");
        sql("CREATE TABLE T_Work_組み合せ条件 (No int, 勤務 int, 人数 int)");
        sql("INSERT INTO T_Work_組み合せ条件 VALUES (1, 2, 1)");
        sql("CREATE TABLE T_Work_組み合せ条件_Sub (No int, Id int)");
        sql("INSERT INTO T_Work_組み合せ条件_Sub VALUES (1, 10), (1, 20)");
        sql("CREATE TABLE T_Work_組み合せ条件_Group (No int, 勤務 int, 人数 int, グループ int)");
        sql("CREATE TABLE T_DayBefore_Table (No int, 値 int)");
        sql("INSERT INTO T_DayBefore_Table VALUES (2, 1)");
        sql("CREATE TABLE T_KinsiPattern (No int, d1 int, d2 int, d3 int, d4 int, d5 int, cnt int)");
        sql("INSERT INTO T_KinsiPattern VALUES (1, 2, 1, 0, 0, 0, 2)");
        sql("CREATE TABLE T_HissuPattern (No int, d1 int, d2 int)");
        sql("INSERT INTO T_HissuPattern VALUES (1, 2, 3)");
        sql("CREATE TABLE T_休平日要人数 (勤務種別 int, 平日人数 int, 休日人数 int)");
        // The second column holds 2 to 11, which adds up to 65. The row with the empty key adds a
        // 9 that must be gone afterwards.
        for (int k = 1; k <= 10; ++k) sql("INSERT INTO T_休平日要人数 VALUES (?1, ?2, ?3)", {k, k + 1, k});
        sql("INSERT INTO T_休平日要人数 VALUES (NULL, 9, 9)");
        sql("CREATE TABLE T_祝日表 (日付 date, 祝日名 text(255))");
        sql("INSERT INTO T_祝日表 VALUES ('2023-05-03', '憲法記念日')");
        sql("CREATE TABLE T_勤務表 (ID int, 日付 date, 勤務No int, 休平日 int)");
        sql("INSERT INTO T_勤務表 VALUES (10, '2023-04-01', 1, 1), (20, '2023-04-01', 0, 1)");
        sql("CREATE TABLE T_管理_更新履歴 (更新日時 date, 更新テーブル text(255))");
        // a stored query of an earlier release
        sql("CREATE VIEW Q_全名簿 AS SELECT ID FROM T_名簿");
    }

    // The helpers above read and write through this connection alone; a test that opens a second
    // one has to reopen cn before using them again.
    db::Connection cn;
};

TEST_F(UpgradeTest, OlderReleaseComesUpToTheSchemaAndASecondRunChangesNothing)
{
    // Set before the upgrade because the first value of 要員設定_Splitter depends on it: 400 * 12 =
    // 4800 is expected below.
    gApp.TwipsPerPixelY = 12;
    buildOlderRelease();
    const auto rep = upgradeDatabase(cn);
    EXPECT_TRUE(rep.ok()) << rep.problems.join(QLatin1Char('\n')).toStdString();

    // new columns at their first values, values that were there kept
    EXPECT_EQ(get("T_設定値", "進行状況表示"), Value(0));
    EXPECT_EQ(get("T_設定値", "EXCEL_ZOOM"), Value(85));
    EXPECT_EQ(get("T_設定値", "試行回数"), Value(7));
    EXPECT_EQ(get("T_設定値", "過去参照スパン"), Value(5));
    EXPECT_EQ(get("T_設定値", "要員設定_Splitter"), Value(400 * 12));
    // A new column without a first value has to stay NULL, not turn into 0.
    EXPECT_TRUE(get("T_設定値", "フラグNo基準").isNull());
    EXPECT_EQ(get("T_基本設定", "確保優先"), Value(2));
    EXPECT_EQ(get("T_基本設定", "Excel_StatusBar"), Value(true));
    EXPECT_EQ(get("T_基本設定", "連続勤務日数上限"), Value(6));
    EXPECT_EQ(get("T_PrimeData", "最大種別数"), Value(100));
    EXPECT_EQ(get("T_PrimeData", "説明"), Value("旧い職場"));
    EXPECT_EQ(get("T_プログラム設定値", "乱数CountUp"), Value(false));
    EXPECT_EQ(get("T_保守", "HTML_PATH"), Value("/srv/www"));
    EXPECT_EQ(get("T_保守", "文言_閲覧"), Value("閲覧のみ可能です。"));
    EXPECT_EQ(get("T_休日", "NoNationalHoliday"), Value(false));

    // the palette, the window sizes, the wait times, the list row 16
    EXPECT_EQ(count("T_ColorPalette"), 46);
    // 40 and 41 lie among the 30 added numbers, on either side of a change from 15 to 0, so a
    // shift by one row would show.
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 補色 FROM T_ColorPalette WHERE No = 40")), Value(15));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 補色 FROM T_ColorPalette WHERE No = 41")), Value(0));
    EXPECT_EQ(count("T_書式_画面"), 6);
    // Joins the three columns into one text, so a single comparison covers the whole row that
    // filled the gap at number 4.
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT Width || ',' || Height || ',' || 名前 FROM T_書式_画面 WHERE No = 4")),
              Value("15480,11220,要員設定"));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT Width FROM T_書式_画面 WHERE No = 1")), Value(9000));
    // One wait time was there and four are added; the existing one keeps its 3000.
    EXPECT_EQ(count("T_動作_間"), 5);
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("自動開始")), 3000);
    EXPECT_EQ(getActionInterval(cn, QString::fromUtf8(kRetryIntervalName)), 4000);
    EXPECT_EQ(count("T_TableList", "WHERE No = 16"), 1);

    // key rows 1..最大種別数, the empty key gone, values kept
    EXPECT_EQ(count("T_休平日要人数"), 100);
    EXPECT_EQ(count("T_休平日要人数", "WHERE 勤務種別 IS NULL"), 0);
    // 65 is the sum of the ten old rows alone: a surviving empty-key row would make it 74, and the
    // 90 added rows must contribute nothing.
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT sum(平日人数) FROM T_休平日要人数")), Value(65));
    EXPECT_EQ(count("T_翌日不可勤務"), 100);
    EXPECT_EQ(count("T_曜日別条件"), 8);

    // keys set and removed, every row kept, the extra column kept
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_名簿")));
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_勤務種別表")));
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_Work_予定休み数")));
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_Work_組み合せ条件")));
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_Work_組み合せ条件_Group")));
    EXPECT_EQ(count("T_Work_組み合せ条件"), 1);
    // Both checks are needed: T_Work_予約 never had a primary key, only the index ix_yoyaku, which
    // the first check would not catch.
    for (const char* t : {"T_Work_要員", "T_Work_不可", "T_Work_予約", "T_Work_組み合せ条件_Sub"}) {
        EXPECT_FALSE(hasPrimaryKey(cn, QString::fromUtf8(t))) << t;
        EXPECT_FALSE(hasIndexes(cn, QString::fromUtf8(t))) << t;
    }
    EXPECT_EQ(count("T_Work_要員"), 3);
    EXPECT_EQ(count("T_Work_予約"), 2);
    EXPECT_EQ(count("T_名簿"), 3);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 独自列 FROM T_名簿 WHERE ID = 20")), Value("y"));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT メモ FROM T_名簿 WHERE ID = 10")), Value("メモ"));
    // Both memo columns started as text(50), and the two tables widen them to different lengths.
    EXPECT_EQ(declType("T_名簿", "メモ"), QStringLiteral("text(200)"));
    EXPECT_EQ(declType("T_グループ", "メモ"), QStringLiteral("text(100)"));
    EXPECT_EQ(declType("T_勤務表", "予約"), QStringLiteral("int"));
    EXPECT_EQ(count("T_勤務表"), 2);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 予定休み数 FROM T_Work_予定休み数 WHERE Id = 20")), Value(8.5));
    EXPECT_TRUE(TableExists(cn, QStringLiteral("Q_勤務表")));
    // The old view selected only ID, so this filter on 氏名 works only once the upgrade has
    // redefined the view.
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM Q_全名簿 WHERE 氏名 = '山田'")), Value(1));

    // Taken between the two runs, so a difference in the later dump can only come from the second
    // one.
    const QString once = test::logicalDump(cn);
    const auto again = upgradeDatabase(cn);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(once.toStdString(), test::logicalDump(cn).toStdString());
}

// The long texts of a settings row (the stored scripts, queries, lists)
// come after its other columns, in a new workplace and, after the upgrade,
// in one whose columns came in another order; their values kept.
TEST_F(UpgradeTest, TheLongTextsOfASettingsRowComeLast)
{
    // Walks the columns in table order and fails at the first ordinary column after a long one:
    // int, LONGTEXT, int gives false. A table without a long text also gives false, so the check
    // cannot pass on nothing.
    const auto longTextsLast = [](db::Connection& c, const QString& table) {
        bool seenLong = false;
        for (const db::ColumnInfo& col : c.columns(table)) {
            if (db::isLongTextType(col.declType)) seenLong = true;
            else if (seenLong) return false;
        }
        return seenLong;
    };
    buildOlderRelease();
    // Puts the long text at the end of the old table. Columns the upgrade adds, such as 確保優先,
    // would land behind it if they were merely appended.
    sql("ALTER TABLE T_基本設定 ADD COLUMN UserScriptVB LONGTEXT");
    // Ten characters repeated 1000 times, with quotes and line breaks; binding the text as a
    // parameter avoids any quoting in the statement.
    sql("UPDATE T_基本設定 SET UserScriptVB = ?1", {Value(QStringLiteral("' script\r\n").repeated(1000))});
    ASSERT_TRUE(upgradeDatabase(cn).ok());
    EXPECT_TRUE(longTextsLast(cn, QStringLiteral("T_基本設定")));
    EXPECT_EQ(get("T_基本設定", "UserScriptVB"), Value(QStringLiteral("' script\r\n").repeated(1000)));
    EXPECT_EQ(get("T_基本設定", "連続勤務日数上限"), Value(6));
    EXPECT_EQ(get("T_基本設定", "確保優先"), Value(2));

    db::Connection fresh;
    ASSERT_TRUE(fresh.open(path(QStringLiteral("new.mdb")), QStringLiteral("pw"), db::OpenMode::CreateIfMissing).ok());
    createWorkplace(fresh);
    int withLongTexts = 0;
    for (const TableDef& t : tables()) {
        if (!t.singleRow) continue;
        bool any = false;
        for (const auto& c : t.columns) any = any || db::isLongTextType(c.type);
        // Tables without a long text are passed over, since longTextsLast() answers false for
        // them.
        if (!any) continue;
        ++withLongTexts;
        EXPECT_TRUE(longTextsLast(fresh, t.name)) << t.name.toStdString();
    }
    // Guards the loop itself: if the type test matched no table, the expectations above would
    // never run.
    EXPECT_GE(withLongTexts, 2);  // T_設定値 and T_基本設定
}

TEST_F(UpgradeTest, WhatCannotBeDoneIsReportedAndNoRowIsLost)
{
    buildOlderRelease();
    // a key that cannot be set: two shift kinds share a number, a member
    // without an ID
    sql("INSERT INTO T_勤務種別表 (No, 勤務名) VALUES (2, '夜勤の写し')");
    sql("INSERT INTO T_名簿 (ID, 氏名) VALUES (NULL, '番号なし')");
    const auto rep = upgradeDatabase(cn);
    // Joined into one text because the table name may stand in any of the problems.
    const QString all = rep.problems.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("T_勤務種別表"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("T_名簿"))) << all.toStdString();
    // The two original shift kinds plus the duplicate number 2; the clash leaves the table without
    // a key but costs no row.
    EXPECT_EQ(count("T_勤務種別表"), 3);
    EXPECT_EQ(count("T_名簿"), 4);
    EXPECT_FALSE(hasPrimaryKey(cn, QStringLiteral("T_勤務種別表")));
    // the other steps went on: the columns are there
    EXPECT_TRUE(FieldExists(cn, QStringLiteral("T_勤務種別表"), QStringLiteral("優先GRP")));
    EXPECT_EQ(count("T_ColorPalette"), 46);
}

TEST_F(UpgradeTest, AForeignDatabaseGetsTheWorkplaceTablesAndKeepsItsOwn)
{
    sql("CREATE TABLE 顧客 (番号 int, 名前 text(50))");
    sql("INSERT INTO 顧客 VALUES (1, 'a')");
    const auto rep = upgradeDatabase(cn);
    EXPECT_TRUE(rep.ok()) << rep.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count("顧客"), 1);
    // The first value of a new workplace, since this database had no settings table to keep a
    // value from.
    EXPECT_EQ(get("T_設定値", "試行回数"), Value(3));
    EXPECT_EQ(count("T_ColorPalette"), 0);  // only a 16-row palette is completed
    EXPECT_EQ(count("T_曜日別条件"), 8);
}

TEST_F(UpgradeTest, PaletteOfAnotherSizeIsLeftAlone)
{
    buildOlderRelease();
    // Leaves 15 rows, one short of the size that is completed; the upgrade must neither restore
    // number 15 nor add the higher ones.
    sql("DELETE FROM T_ColorPalette WHERE No = 15");
    upgradeDatabase(cn);
    EXPECT_EQ(count("T_ColorPalette"), 15);
}

// A full disk stops the upgrade at its first write with the cause and the
// file; the savepoint the engine gave up is not released, and nothing of
// the database is lost.
TEST_F(UpgradeTest, AFullDiskEndsTheUpgradeWithItsCauseAndLeavesTheDatabaseWhole)
{
    buildOlderRelease();
    // Closed before the fault begins, so the old release is written in full and the faulty
    // connection is the only one on the file.
    cn.close();
    // Declared outside the block so that it is closed after the fault's scope has ended.
    db::Connection faulty;
    {
        test::ScopedDiskFault full(QStringLiteral("old.mdb"));
        ASSERT_TRUE(faulty.open(path(QStringLiteral("old.mdb")), QStringLiteral("pw")).ok());
        try {
            upgradeDatabase(faulty);
            // Reached only when the upgrade returns normally, which would mean the failed write
            // was swallowed.
            ADD_FAILURE() << "the upgrade went through a full disk";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), db::dberr::DiskFull) << e.text().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("ディスクがいっぱいです"))) << e.text().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("old.mdb"))) << e.text().toStdString();
            // An error about the lost savepoint would hide the real cause, so the text must not
            // mention one.
            EXPECT_FALSE(e.description().contains(QStringLiteral("savepoint"))) << e.text().toStdString();
        }
        // Checked while the fault still holds: the failed upgrade itself must leave no transaction
        // open.
        EXPECT_FALSE(faulty.inTransaction());
    }
    faulty.close();
    ASSERT_TRUE(cn.open(path(QStringLiteral("old.mdb")), QStringLiteral("pw")).ok());
    EXPECT_TRUE(cn.quickCheck().isEmpty());
    EXPECT_EQ(get("T_設定値", "試行回数").toInt64(), 7);
    // A finished upgrade creates this table with 8 rows and the old release lacks it, so its
    // absence shows that the work was undone.
    EXPECT_FALSE(cn.hasTable(QStringLiteral("T_曜日別条件")));  // nothing half done
}

}  // namespace
}  // namespace ros
