/*
 * Checks the routines that fill a workplace database with defaults and repair its rows: the
 * factory reset, the screen format and wait time rows, the key rows and the shift column width.
 * SetUp opens one database file and builds the workplace schema in it, and the tests then work
 * through that single connection. A test first damages or changes the data with raw SQL,
 * putSetting or dropColumn, calls the routine, and reads the result back through get, count or a
 * scalar query. Expected values therefore depend on what createWorkplace stores as well as on what
 * the routine writes.
 */
#include "schema_support.h"
#include "support/fixture.h"

#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "store/defaults.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/upgrade.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

using namespace ros::schema;

class DefaultsTest : public test::StateFixture {
protected:
    void SetUp() override
    {
        // The open has to succeed before the schema is built: ASSERT_TRUE leaves SetUp on failure,
        // so createWorkplace never runs on a closed connection.
        ASSERT_TRUE(cn.open(path(QStringLiteral("d.mde")), QStringLiteral("pw"), db::OpenMode::CreateIfMissing).ok());
        createWorkplace(cn);
    }
    Value get(const QString& t, const QString& c) { return getSetting(cn, t, c); }
    qint64 count(const QString& sql) { return cn.scalar(sql).toInt64(); }
    // Remove a column (SQLite 3.15 has no DROP COLUMN): rebuild by hand.
    void dropColumn(const QString& table, const QString& column)
    {
        // The new table is built from column names and declared types alone, so keys, defaults and
        // NOT NULL rules of the old one are not carried over. Data of the remaining columns is.
        QStringList defs, names;
        for (const auto& c : cn.columns(table)) {
            if (c.name == column) continue;
            defs << db::quoteIdent(c.name) + QLatin1Char(' ') + c.declType;
            names << db::quoteIdent(c.name);
        }
        // The old table must give up its name before the new one can take it, and it is dropped
        // only after its rows are copied. The same list of names fixes the order of both the
        // definitions and the SELECT, so values land in their own columns.
        cn.execute(QStringLiteral("ALTER TABLE %1 RENAME TO old_t").arg(db::quoteIdent(table)));
        cn.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(db::quoteIdent(table), defs.join(QLatin1Char(','))));
        cn.execute(QStringLiteral("INSERT INTO %1 SELECT %2 FROM old_t").arg(db::quoteIdent(table), names.join(QLatin1Char(','))));
        cn.execute(QStringLiteral("DROP TABLE old_t"));
    }
    db::Connection cn;
};

TEST_F(DefaultsTest, ResetWritesEveryFactoryValue)
{
    // The reset turns splitter positions from pixels into twips with this factor, so it is set to
    // a known number before the call.
    gApp.TwipsPerPixelY = 15;
    putSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("試行回数"), 99);
    putSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("幅_MyMsgBox"), 777);
    factoryReset(cn);
    for (const auto& f : factoryValues()) {
        const QString t = QString::fromUtf8(f.table), c = QString::fromUtf8(f.column);
        SCOPED_TRACE((t + QLatin1Char('.') + c).toStdString());
        // A nonzero splitterPixels replaces the plain value: an entry of 100 pixels would have to
        // be stored as 100 * 15 = 1500.
        const Value want = f.splitterPixels ? Value(f.splitterPixels * 15) : f.value;
        const Value got = get(t, c);
        // Booleans must match in kind as well as value. Text and numbers are converted first, so a
        // difference in stored kind alone does not fail the test.
        if (want.kind() == Value::Kind::Bool) EXPECT_EQ(got, want);
        else if (want.isText()) EXPECT_EQ(got.toText(), want.toText());
        else EXPECT_EQ(got.toInt64(), want.toInt64());
    }
    // The 99 stored above is overwritten by 10, which shows that the reset replaces existing
    // values and does not just fill gaps.
    EXPECT_EQ(get(QStringLiteral("T_設定値"), QStringLiteral("試行回数")), Value(10));
    EXPECT_EQ(get(QStringLiteral("T_基本設定"), QStringLiteral("確保優先")), Value(0));
    EXPECT_EQ(get(QStringLiteral("T_基本設定"), QStringLiteral("Excel_StatusBar")), Value(false));
    // columns the reset does not write keep their values
    EXPECT_EQ(get(QStringLiteral("T_設定値"), QStringLiteral("幅_MyMsgBox")), Value(777));
    EXPECT_GT(factoryValues().size(), 115u);
}

TEST_F(DefaultsTest, ResetStopsAtAMissingColumnAndReportsIt)
{
    // The reset needs this column partway through its list, so the tests below can tell values
    // written before the failure from those after it.
    dropColumn(QStringLiteral("T_設定値"), QStringLiteral("挑戦回数"));
    try {
        factoryReset(cn);
        FAIL() << "no error";
    } catch (const RosError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("挑戦回数"))) << e.text().toStdString();
    }
    // written before the column, not after it
    EXPECT_EQ(get(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列")), Value(1));
    // The writes made before the error stay in the database; the reset does not undo them.
    EXPECT_EQ(get(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限")), Value(30));
    EXPECT_TRUE(get(QStringLiteral("T_設定値"), QStringLiteral("経過表示")).isNull());
    // Still the workplace's own 3; a completed reset would have made it 10.
    EXPECT_EQ(get(QStringLiteral("T_設定値"), QStringLiteral("試行回数")), Value(3));
}

TEST_F(DefaultsTest, RowsByKeyAndWaitTimes)
{
    cn.execute(QStringLiteral("DELETE FROM T_書式_画面 WHERE No = 4"));
    // Row 4 is missing and row 3 is present but altered. Only the missing one may be written, so
    // the odd width of 1 must survive.
    cn.execute(QStringLiteral("UPDATE T_書式_画面 SET Width = 1 WHERE No = 3"));
    ensureFormatAndIntervalRows(cn);
    // Joins the three columns into one text: name 要員設定, width 15480, then the comma and height
    // 11220.
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 名前 || Width || ',' || Height FROM T_書式_画面 WHERE No = 4")),
              Value("要員設定15480,11220"));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT Width FROM T_書式_画面 WHERE No = 3")), Value(1));
    EXPECT_FALSE(ensureRowByKey(cn, QStringLiteral("T_書式_画面"), QStringLiteral("No"), 3, {}));
    // a number column cannot take the empty text: nothing is added
    EXPECT_FALSE(ensureRowByKey(cn, QStringLiteral("T_書式_画面"), QStringLiteral("No"), 7,
                                {QStringLiteral("名前=x"), QStringLiteral("Width")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_書式_画面 WHERE No = 7")), 0);
    // The key column is found whatever its case, and only the part between the first and second
    // equals sign is stored: "名前=x=y" gives x. Success here also shows that the refused attempt
    // left no row 7 behind.
    EXPECT_TRUE(ensureRowByKey(cn, QStringLiteral("T_書式_画面"), QStringLiteral("no"), 7, {QStringLiteral("名前=x=y")}));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 名前 FROM T_書式_画面 WHERE No = 7")), Value("x"));
    // A table that does not exist gives false, not an exception.
    EXPECT_FALSE(ensureRowByKey(cn, QStringLiteral("T_ない"), QStringLiteral("No"), 1, {}));

    EXPECT_EQ(getActionInterval(cn, QStringLiteral("休みが多過ぎる")), 4000);
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("ない名前")), -1);
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("連続休み数超過!再挑戦!")), -1);  // width matters
    // Two rows share one name and a third has no interval. The lookup takes the later duplicate,
    // 200, and reads NULL as 0, which keeps it distinct from -1 for a name not found.
    cn.execute(QStringLiteral("INSERT INTO T_動作_間 VALUES ('二度', 100, ''), ('二度', 200, ''), ('空', NULL, '')"));
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("二度")), 200);
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("空")), 0);
    // The result is 0 both when the name already exists and when a row is added; an existing name
    // gets no further row.
    EXPECT_EQ(ensureActionInterval(cn, QStringLiteral("二度"), 5, QString()), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_動作_間 WHERE 間名 = '二度'")), 2);
    EXPECT_EQ(ensureActionInterval(cn, QStringLiteral("確保成功"), 2000, QStringLiteral("d")), 0);
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("確保成功")), 2000);
    // Without the table both functions answer -1 and throw nothing.
    cn.execute(QStringLiteral("DROP TABLE T_動作_間"));
    EXPECT_EQ(getActionInterval(cn, QStringLiteral("確保成功")), -1);
    EXPECT_EQ(ensureActionInterval(cn, QStringLiteral("確保成功"), 2000, QStringLiteral("d")), -1);
}

TEST_F(DefaultsTest, KeyRowsAndShiftColumnWidth)
{
    cn.execute(QStringLiteral("DELETE FROM T_休平日要人数 WHERE 勤務種別 > 10"));
    // Marks the surviving rows with their own key, 1 to 10, whose sum is 55. The later check of 55
    // then proves that these rows were kept, that the NULL row with its 5 is gone, and that added
    // rows contribute nothing.
    cn.execute(QStringLiteral("UPDATE T_休平日要人数 SET 平日人数 = 勤務種別"));
    cn.execute(QStringLiteral("INSERT INTO T_休平日要人数 (勤務種別, 平日人数) VALUES (NULL, 5)"));
    putSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("最大種別数"), 40);
    keyRowsFix(cn);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_休平日要人数")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_休平日要人数 WHERE 勤務種別 IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT sum(平日人数) FROM T_休平日要人数")), 55);
    EXPECT_EQ(count(QStringLiteral("SELECT max(勤務種別) FROM T_休平日要人数")), 40);
    // The missing keys were added in order, each once.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_休平日要人数 AS a JOIN T_休平日要人数 AS b ON a.勤務種別 > 10 AND "
                                   "a.勤務種別 < b.勤務種別 AND a.rowid > b.rowid")),
              0);
    // A second run finds keys 1 to 40 complete and must add nothing.
    keyRowsFix(cn);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_休平日要人数")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM T_翌日不可勤務")), 100);  // rows above the number stay

    struct Case { int before, after; };
    // The limit is 210: 209 is raised to 270, while 210 itself and anything wider are left alone.
    for (const Case c : {Case{209, 270}, Case{210, 210}, Case{0, 270}, Case{400, 400}}) {
        putSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト"), c.before);
        shiftColumnWidthFix(cn);
        EXPECT_EQ(get(QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト")), Value(c.after)) << c.before;
    }
    // An unset width is treated like one that is too narrow.
    cn.execute(QStringLiteral("UPDATE T_設定値 SET 列幅_シフト = NULL"));
    shiftColumnWidthFix(cn);
    EXPECT_EQ(get(QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト")), Value(270));
}

}  // namespace
}  // namespace ros
