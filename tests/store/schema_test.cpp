#include "schema_support.h"
#include "support/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "store/defaults.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/upgrade.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ros {
namespace {

using namespace ros::schema;

class SchemaTestBase : public test::StateFixture {
protected:
    db::Connection& fresh(const QString& name = QStringLiteral("w.mde"))
    {
        const auto r = cn.open(path(name), QStringLiteral("pw"), db::OpenMode::CreateIfMissing);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return cn;
    }
    db::Connection cn;
};
using SchemaTest = SchemaTestBase;

struct Expected {
    QString table, column, type, atUpgrade;
};

std::vector<Expected> readExpected()
{
    std::vector<Expected> out;
    QFile f(test::dataPath(QStringLiteral("schema_expected.tsv")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        EXPECT_EQ(c.size(), 4) << line.toStdString();
        if (c.size() == 4) out.push_back({c[0], c[1], c[2], c[3]});
    }
    return out;
}

// Whether a declared type answers the type or kind of value of the list.
bool typeFits(const QString& expected, const QString& declared)
{
    const QString d = declared.toLower();
    if (expected == QLatin1String("whole number")) return d == QLatin1String("int");
    if (expected == QLatin1String("number")) return d == QLatin1String("double") || d == QLatin1String("real");
    if (expected == QLatin1String("yes/no")) return d == QLatin1String("yesno");
    if (expected == QLatin1String("text")) return textLength(declared) > 0 || d == QLatin1String("longtext");
    if (expected.startsWith(QLatin1String("date"))) return d == QLatin1String("date");
    return sameType(expected, declared);
}

// The first value of the list compared with what a new database holds.
::testing::AssertionResult valueFits(const QString& expected, const Value& v)
{
    auto fail = [&] { return ::testing::AssertionFailure() << "expected " << expected.toStdString() << ", got " << v.debugText().toStdString(); };
    if (expected.isEmpty()) return v.isNull() ? ::testing::AssertionSuccess() : fail();
    if (expected.startsWith(QLatin1Char('"'))) return v.toText() == expected.mid(1, expected.size() - 2) ? ::testing::AssertionSuccess() : fail();
    if (expected == QLatin1String("True") || expected == QLatin1String("False"))
        return v.kind() == Value::Kind::Bool && v.asBool() == (expected == QLatin1String("True")) ? ::testing::AssertionSuccess() : fail();
    static const QRegularExpression twips(QStringLiteral("^(\\d+) × vertical twips per pixel$"));
    const auto m = twips.match(expected);
    const double want = m.hasMatch() ? m.captured(1).toDouble() * gApp.TwipsPerPixelY : expected.toDouble();
    bool ok = false;
    const double got = v.toReal(&ok);
    return ok && qAbs(got - want) < 1e-6 && v.isNumeric() ? ::testing::AssertionSuccess() : fail();
}

TEST_F(SchemaTest, NewDatabaseHasEveryListedColumnWithItsTypeAndFirstValue)
{
    gApp.TwipsPerPixelY = 15;
    fresh();
    createWorkplace(cn);
    const auto expected = readExpected();
    ASSERT_GT(expected.size(), 290u);
    for (const auto& e : expected) {
        SCOPED_TRACE((e.table + QLatin1Char('.') + e.column).toStdString());
        const QString col = columnName(cn, e.table, e.column);
        ASSERT_FALSE(col.isEmpty()) << "missing column";
        EXPECT_EQ(col, e.column) << "spelling";
        QString declared;
        for (const auto& c : cn.columns(e.table))
            if (c.name == col) declared = c.declType;
        EXPECT_TRUE(typeFits(e.type, declared)) << e.type.toStdString() << " vs " << declared.toStdString();
        const TableDef* t = findTable(e.table);
        ASSERT_NE(t, nullptr);
        if (t->singleRow) {
            EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdent(t->name))).toInt64(), 1);
            EXPECT_TRUE(valueFits(e.atUpgrade, getSetting(cn, e.table, e.column)));
        }
    }
}

TEST_F(SchemaTest, EveryStoredQueryOpensWithTheColumnsItsReadersUse)
{
    fresh();
    createWorkplace(cn);
    const std::vector<std::pair<const char*, QStringList>> uses = {
        {"Q_勤務表", {"ID", "氏名", "日付", "勤務No", "略称", "区分", "勤務時間", "休平日", "順", "曜日"}},
        {"Q_個人別", {"Id", "日付", "勤務名", "略称", "区分", "開始時刻", "終了時刻", "勤務時間"}},
        {"Q_日別要員", {"日付"}},
        {"Q_全名簿", {"ID", "氏名", "除外"}},
        {"Q_予約", {"Id", "日付", "勤務"}},
        {"Q_不可", {"Id", "日付", "勤務"}},
        {"Q_休日_exl", {"d", "w", "祝日", "固定休", "休日"}},
        {"Q_休平日要人数", {"No", "平日人数", "休日人数"}},
        {"Q_個人情報表", {"ID"}},
        {"Q_曜日別要人数", {"No"}},
        {"Q_Member_Scdl", {"ID", "グループNo"}},
    };
    for (const auto& [name, cols] : uses) {
        SCOPED_TRACE(name);
        db::Recordset rs;
        ASSERT_NO_THROW(rs.open(cn, QStringLiteral("SELECT * FROM ") + QString::fromUtf8(name)));
        for (const auto& c : cols) EXPECT_TRUE(rs.hasField(c)) << c.toStdString();
    }
    EXPECT_EQ(views().size(), static_cast<qsizetype>(uses.size()));
}

TEST_F(SchemaTest, UpgradeOfAnUpToDateDatabaseChangesNothing)
{
    fresh();
    createWorkplace(cn);
    const QString before = test::logicalDump(cn);
    const auto rep = upgradeDatabase(cn);
    EXPECT_TRUE(rep.ok()) << rep.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(before.toStdString(), test::logicalDump(cn).toStdString());
}

TEST_F(SchemaTest, NamesAndTypeHelpers)
{
    EXPECT_EQ(snapshotName(2024, 4, QStringLiteral("T_名簿")), QStringLiteral("202404_T_名簿"));
    EXPECT_TRUE(isSnapshotName(QStringLiteral("202404_T_名簿")));
    EXPECT_FALSE(isSnapshotName(QStringLiteral("20244_T_名簿")));
    EXPECT_FALSE(isSnapshotName(QStringLiteral("T_名簿")));
    EXPECT_FALSE(isSnapshotName(QStringLiteral("202404_Q_1")));
    QString n, t;
    EXPECT_TRUE(parseColumnDef(QStringLiteral("許容日数    char(10)"), &n, &t));
    EXPECT_EQ(n, QStringLiteral("許容日数"));
    EXPECT_EQ(t, QStringLiteral("char(10)"));
    EXPECT_FALSE(parseColumnDef(QStringLiteral("許容日数"), &n, &t));
    EXPECT_EQ(textLength(QStringLiteral("text(100)")), 100);
    EXPECT_EQ(textLength(QStringLiteral("LONGTEXT")), 0);
    EXPECT_NE(findTable(QStringLiteral("t_名簿")), nullptr);
    EXPECT_NE(findTable(QStringLiteral("T_名簿"))->column(QStringLiteral("id")), nullptr);
}

}  // namespace
}  // namespace ros

namespace ros {
namespace {

using namespace ros::schema;

// A small stored roster: three members, two kinds, a rest day, a holiday.
class CrosstabTest : public SchemaTestBase {
protected:
    void SetUp() override
    {
        fresh();
        createWorkplace(cn);
        cn.execute(QStringLiteral("INSERT INTO T_勤務種別表 (No, 勤務名, 略称, 区分, 勤務時間, 並び順) VALUES"
                                  " (1, '日勤', '日', 1, 8, 1), (12, '夜勤', '夜', 1, 16, 2)"));
        cn.execute(QStringLiteral("INSERT INTO T_名簿 (ID, 氏名, 並び順) VALUES (10, '甲', 2), (20, '乙', 1), (30, '丙', NULL)"));
        // 2027-01-03 is a Sunday
        cn.execute(QStringLiteral("INSERT INTO T_勤務表 (ID, 日付, 勤務No, 休平日) VALUES"
                                  " (10, '2027-01-03', 1, 2), (10, '2027-01-04', 12, 0), (10, '2027-01-05', 0, 0),"
                                  " (20, '2027-01-03', 1, 2), (20, '2027-01-04', 1, 0), (20, '2027-02-01', 1, 0),"
                                  " (30, '2027-01-04', 0, 0)"));
    }
    CrosstabResult run(const CrosstabQuery& q)
    {
        db::Recordset rs;
        db::Params params{Value(QDate(2027, 1, 1)), Value(QDate(2027, 1, 31))};
        params.insert(params.end(), q.params.begin(), q.params.end());
        rs.open(cn, q.sql, params);
        std::vector<std::vector<Value>> rows;
        for (; !rs.eof(); rs.moveNext()) {
            std::vector<Value> r;
            for (int i = 0; i < rs.fieldCount(); ++i) r.push_back(rs.value(i));
            rows.push_back(r);
        }
        return pivot(q.keyNames, rows, q.withTotal, q.totalName);
    }
};

TEST_F(CrosstabTest, ShiftHeadingsSortOneDigitFirstAndCellsWithoutRowsAreNull)
{
    const CrosstabResult r = run(crosstabQuery(Crosstab::勤務日数));
    // ascending heading text: the blank before a one-digit number sorts first
    EXPECT_EQ(r.columns, QStringList({"ID", "氏名", "合計", " 1:日", "0: 休み", "12:夜"}));
    ASSERT_EQ(r.rows.size(), 3u);
    // descending ID order
    EXPECT_EQ(r.rows[0][0], Value(30));
    EXPECT_EQ(r.rows[1][0], Value(20));
    EXPECT_EQ(r.rows[1][2].toReal(), 2.0);  // February is outside the range
    EXPECT_TRUE(r.rows[1][5].isNull());
    EXPECT_EQ(r.rows[2][4].toReal(), 0.0);  // a rest day counts 0 days
    EXPECT_EQ(r.rows[2][5].toReal(), 1.0);

    const CrosstabResult days = run(crosstabQuery(Crosstab::種別日数));
    EXPECT_EQ(days.columns.mid(3), QStringList({" 0 : 休み", " 1:日", "12:夜"}));
    const CrosstabResult hours = run(crosstabQuery(Crosstab::勤務時間));
    EXPECT_EQ(hours.rows[0][2].toReal(), 24.0);  // 甲: 8 + 16 + 0 (rows in ID order)
}

TEST_F(CrosstabTest, WeekdayAndHolidayCrosstabs)
{
    const CrosstabResult rest = run(crosstabQuery(Crosstab::休み曜日));
    EXPECT_EQ(rest.columns, QStringList({"ID", "氏名", "2:月", "3:火"}));
    const CrosstabResult work = run(crosstabQuery(Crosstab::種別曜日, QStringLiteral("*")));
    EXPECT_EQ(work.columns, QStringList({"ID", "氏名", "1:日", "2:月"}));
    const CrosstabResult one = run(crosstabQuery(Crosstab::種別曜日, QStringLiteral("12")));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0][2], Value(1));
    const CrosstabResult hol = run(crosstabQuery(Crosstab::休日勤務));
    EXPECT_EQ(hol.columns, QStringList({"ID", "氏名", "1:日"}));
    EXPECT_EQ(hol.rows.size(), 2u);

    const CrosstabResult daily = run(dailyStaffingCrosstab());
    EXPECT_EQ(daily.columns, QStringList({"日付", "合計", " 1:日", "12:夜"}));
    ASSERT_EQ(daily.rows.size(), 2u);  // days with someone at work
    EXPECT_EQ(daily.rows[1][1], Value(2));
}

TEST_F(CrosstabTest, StoredQueriesOverTheRoster)
{
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM Q_日別要員 WHERE 日付 = ?1"), {Value(QDate(2027, 1, 4))});
    EXPECT_EQ(rs.recordCount(), 2);  // the rest day is not staffing
    rs.open(cn, QStringLiteral("SELECT DISTINCT ID, 氏名 FROM Q_全名簿 WHERE 除外 = 0"));
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("ID")), Value(20));  // display order, empty last
    rs.open(cn, QStringLiteral("SELECT 曜日, 略称, 順 FROM Q_勤務表 WHERE ID = 30"));
    EXPECT_EQ(rs.value(0), Value(2));  // Monday
    EXPECT_EQ(rs.value(1), Value("休"));
    EXPECT_EQ(rs.value(2), Value(9999999));
    // the staffing view writes through to its table
    rs.open(cn, QStringLiteral("SELECT * FROM Q_休平日要人数 WHERE No = 12"), {}, db::LockType::Optimistic);
    ASSERT_TRUE(rs.isUpdatable()) << rs.readOnlyReason().toStdString();
    rs.setValue(QStringLiteral("平日人数"), 4);
    rs.update();
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 平日人数 FROM T_休平日要人数 WHERE 勤務種別 = 12")), Value(4));
}

}  // namespace
}  // namespace ros
