/*
 * Checks the building of the day list that marks holidays and fixed days off, along with small
 * queries on shifts, impossible days and members, and the compaction of the database file. The
 * fixture replaces the holiday table with a few chosen dates and makes Saturday the fixed day off.
 * A build writes one row per day to T_休日リスト, which listRows reads back in order, and 休日リスト作成 also
 * fills gModel.Holiday_List for a wider span of days. Tests change settings through put before a
 * build, because the build reads them from the database.
 */
#include "store/holiday_list.h"

#include "model/lookups.h"
#include "model/model_state.h"
#include "platform/db/recordset.h"
#include "store/member_combo_ui.h"
#include "store/small_queries.h"
#include "support/workplace_fixture.h"

#include <QComboBox>
#include <QFileInfo>

using namespace ros;
using namespace ros::test;

namespace {

class HolidayListTest : public WorkplaceFixture {
protected:
    HolidayListTest()
    {
        // Removes the holidays that came with the workplace, so that only the dates below can mark
        // a day.
        exec(QStringLiteral("DELETE FROM \"T_祝日表\""));
        // 11 January 2027 is a Monday; 2 January a Saturday.
        holiday(QDate(2027, 1, 1), "元日");
        holiday(QDate(2027, 1, 2), "土曜の祝日");
        holiday(QDate(2027, 1, 11), "成人の日");
        holiday(QDate(2027, 1, 11), "二度目");
        holiday(QDate(2026, 12, 1), "前月");
        holiday(QDate(2027, 2, 28), "翌月末");
        holiday(QDate(2027, 3, 1), "範囲外");
        // One digit for each weekday from Sunday, so the 1 in seventh place is Saturday. It agrees
        // with the w column, where a Monday is 2.
        put("T_休日", "固定休", "0000001");
        put("T_休日", "NoNationalHoliday", false);
    }
    void holiday(const QDate& d, const char* name)
    {
        exec(QStringLiteral("INSERT INTO \"T_祝日表\" (\"日付\", \"祝日名\") VALUES (?1, ?2)"), {Value(d), name});
    }
    // One day as the list stores it. dayClass is 0 for an ordinary day, 1 for a holiday and 2 for
    // a fixed day off; a holiday outranks a fixed day off, while fixed keeps its own mark.
    struct Row {
        QDate d;
        int w;
        Value holiday;
        Value fixed;
        int dayClass;
        QString name;
    };
    std::vector<Row> listRows()
    {
        std::vector<Row> out;
        db::Recordset rs;
        // Sorting on the first column puts the days in order, so the tests can use the row index
        // as the number of days since the start.
        rs.open(cn(), QStringLiteral("SELECT * FROM \"T_休日リスト\" ORDER BY 1"));
        // The name column is looked up first because the list may have been built without it; the
        // name is then left empty.
        const bool hasName = rs.hasField(QStringLiteral("祝日名"));
        for (; !rs.eof(); rs.moveNext())
            out.push_back({rs.value(1).toDateTime().date(), static_cast<int>(cellInt(rs.value(2))), rs.value(3), rs.value(4),
                           static_cast<int>(cellInt(rs.value(5))),
                           hasName ? rs.value(QStringLiteral("祝日名")).toText() : QString()});
        return out;
    }
};

}  // namespace

TEST_F(HolidayListTest, BuildHolidayListFor31Days)
{
    // The list starts on 21 December, so index 11 is 1 January and index 21 is 11 January, the
    // date entered twice.
    BuildHolidayList(2026, 12, 21);
    const auto rows = listRows();
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0].d, QDate(2026, 12, 21));
    EXPECT_EQ(rows[0].w, 2);
    EXPECT_EQ(rows[30].d, QDate(2027, 1, 20));
    EXPECT_EQ(rows[5].dayClass, 2);   // Saturday 26 December
    EXPECT_EQ(rows[11].dayClass, 1);  // 1 January
    EXPECT_EQ(rows[11].holiday.toDateTime().date(), QDate(2027, 1, 1));
    EXPECT_EQ(rows[12].dayClass, 1);  // a holiday on a fixed day off: 1 wins
    EXPECT_EQ(rows[21].dayClass, 1);  // listed twice: still a holiday
    EXPECT_EQ(rows[1].dayClass, 0);
    EXPECT_TRUE(rows[1].holiday.isNull());
    // A second build replaces the list.
    BuildHolidayList(2027, 2, 1);
    EXPECT_EQ(listRows().size(), 31u);
    // Index 27 counts from 1 February. The list still has 31 rows although the month has 28 days,
    // so it runs on into March.
    EXPECT_EQ(listRows()[27].dayClass, 1);  // 28 February
}

TEST_F(HolidayListTest, OperationSettingsBuildAndHolidayList)
{
    put("T_PrimeData", "作成年", 2027);
    put("T_PrimeData", "作成月", 1);
    put("T_PrimeData", "作成開始日", 1);
    put("T_PrimeData", "月日数", 31);
    // The period is set in the model as well as in the table, since the build is handed the year
    // and month from gModel.
    SetPeriod(2027, 1, 1, 1);
    休日リスト作成(gModel.Holiday_List, gModel.作成年, gModel.作成月);
    const auto rows = listRows();
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0].dayClass, 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("元日"));
    EXPECT_EQ(rows[1].dayClass, 1);  // Saturday and holiday
    // The day is classed as a holiday, yet its mark as a fixed day off is kept beside it.
    EXPECT_EQ(cellInt(rows[1].fixed), 1);
    EXPECT_EQ(rows[8].dayClass, 2);  // Saturday 9 January
    EXPECT_EQ(cellInt(rows[8].fixed), 1);
    EXPECT_EQ(rows[10].name, QStringLiteral("成人の日"));  // the first row of a date listed twice
    EXPECT_EQ(rows[3].dayClass, 0);

    // Row k + 40 holds day k of the period, with k = 1 on the first day: 1 January is row 41 and
    // 28 February, k = 59, is row 99. Column 0 is the date as days since baseDate, column 1 the
    // day of the month and column 2 the day class.
    const Array2<qint32>& h = gModel.Holiday_List;
    ASSERT_EQ(h.rowUpper(), 120);
    EXPECT_EQ(h(41, 0), static_cast<qint32>(baseDate().daysTo(QDate(2027, 1, 1))));
    EXPECT_EQ(h(41, 1), 1);
    EXPECT_EQ(h(41, 2), 1);
    EXPECT_EQ(h(40, 1), 31);  // 31 December
    EXPECT_EQ(h(9, 1), 30);   // k = -31: 30 November
    EXPECT_EQ(h(10, 1), 1);   // k = -30: 1 December
    EXPECT_EQ(h(10, 2), 1);   // a holiday in the month before
    EXPECT_EQ(h(102, 1), 3);  // k = 62: 3 March
    EXPECT_EQ(h(99, 2), 1);   // 28 February
    EXPECT_EQ(h(102, 2), 0);  // 1 March is outside the months marked
    EXPECT_EQ(h(49, 2), 2);   // Saturday 9 January
    // Only rows 9 to 102 carry dates, that is k from -31 to 62; the rows just outside stay 0.
    EXPECT_EQ(h(8, 0), 0);
    EXPECT_EQ(h(103, 0), 0);

    // Built again, the list takes its new rows in place: nothing of the
    // first build is left, and the schema is unchanged.
    const Value schemaVersion = scalar(QStringLiteral("PRAGMA schema_version"));
    // With national holidays switched off, 1 January becomes an ordinary day and Saturday 2
    // January falls back to a fixed day off.
    put("T_休日", "NoNationalHoliday", true);
    休日リスト作成(gModel.Holiday_List, gModel.作成年, gModel.作成月);
    // SQLite raises this number on every schema change, so an equal value shows that the table was
    // neither dropped nor created again.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA schema_version")), schemaVersion);
    const auto off = listRows();
    EXPECT_EQ(off[0].dayClass, 0);
    EXPECT_EQ(off[1].dayClass, 2);
    EXPECT_TRUE(off[0].name.isEmpty());
    // No holiday class may be left anywhere in the array, including the months before and after
    // the period.
    for (int i = 0; i <= 120; ++i) EXPECT_NE(gModel.Holiday_List(i, 2), 1) << i;
}

TEST_F(HolidayListTest, EmptyFixedRestMarksNothing)
{
    // A NULL pattern means no weekday is fixed. The range includes Saturday 9 January, which the
    // usual pattern would class as 2.
    put("T_休日", "固定休", Value::null());
    BuildHolidayList(2027, 1, 4);
    for (const auto& r : listRows()) EXPECT_NE(r.dayClass, 2);
}

TEST_F(HolidayListTest, SmallQueries)
{
    exec(QStringLiteral("DELETE FROM \"T_勤務種別表\""));
    exec(QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\") VALUES (1, 'a', 'a', 1), (3, 'c', 'c', 1), (2, 'b', 'b', 1)"));
    // Kinds 1, 3, 2 in table order with a stored impossible shift: unchanged.
    gModel.Type_Table.redim(3, lim::TypeCols);
    gModel.Type_Table(1, 0) = Value(1);
    gModel.Type_Table(2, 0) = Value(3);
    gModel.Type_Table(3, 0) = Value(2);
    put("T_設定値", "フラグNo基準", 0);
    exec(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (1, 4, 1), (1, 33, 2), (1, 34, 2), (1, 3, 1)"));
    // The flag stays 0 while the kind numbers run 1, 3, 2 and turns to 1 once they run 1, 2, 3
    // like their row numbers.
    フラグNo基準設定(gModel.Type_Table);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"フラグNo基準\" FROM \"T_設定値\"")), Value(0));
    gModel.Type_Table(2, 0) = Value(2);
    gModel.Type_Table(3, 0) = Value(3);
    フラグNo基準設定(gModel.Type_Table);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"フラグNo基準\" FROM \"T_設定値\"")), Value(1));

    // A 30-day period from Wednesday 1 September 2027 (w = 4).
    SetPeriod(2027, 9, 1, 1);
    EXPECT_EQ(gModel.Day_Cnt, 30);
    // With fixed weekdays and a week starting on Sunday, days are numbered from the weekday of the
    // first day: 4 to 4 + 30 - 1 = 33. Of the stored 3, 4, 33 and 34, two lie inside. Without
    // fixed weekdays the range is 1 to 30, which takes in 3 and 4.
    put("T_PrimeData", "不可予約_曜日固定", 1);
    put("T_PrimeData", "条件開始曜日_不可", 1);
    EXPECT_EQ(不可日付範囲件数(GetPeriodStartDate(), gModel.Day_Cnt), 2);  // 4 and 33
    put("T_PrimeData", "不可予約_曜日固定", 0);
    EXPECT_EQ(不可日付範囲件数(GetPeriodStartDate(), gModel.Day_Cnt), 2);  // 3 and 4

    EXPECT_GT(翌日不可勤務件数(), 0);

    exec(QStringLiteral("DELETE FROM \"T_名簿\""));
    EXPECT_EQ(MemberComboItems(QStringLiteral("（全員）")), QStringList{QStringLiteral("（全員）")});
    // The members are listed by 並び順 and not by ID, and the one with a nonzero 除外 is left out.
    exec(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"氏名\", \"除外\", \"並び順\") VALUES (5, '乙', 0, 2), (7, '甲', 0, 1), (9, '丙', -1, 3)"));
    EXPECT_EQ(MemberComboItems(), (QStringList{QStringLiteral("7 甲"), QStringLiteral("5 乙")}));
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // Filling clears the old entry first: the count of 3 is the leading item and two members, with
    // the leading item selected.
    FillMemberCombo(&combo, QStringLiteral("（全員）"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("（全員）"));
}

TEST_F(HolidayListTest, CompactionKeepsTheFileAndReportsFailures)
{
    const QString file = CurrentDbFile();
    exec(QStringLiteral("CREATE TABLE big (x TEXT)"));
    // Fills about 100,000 characters and then drops the table. The pages stay in the file as free
    // space, so the size taken next is one that compaction can reduce.
    for (int i = 0; i < 200; ++i) exec(QStringLiteral("INSERT INTO big VALUES (?1)"), {QString(500, QLatin1Char('x'))});
    exec(QStringLiteral("DROP TABLE big"));
    const qint64 before = QFileInfo(file).size();
    // An empty text means success. Compaction closes the shared connection, as the check on Cn()
    // shows.
    EXPECT_EQ(CompactDb(file), QString());
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_FALSE(Cn().isOpen());
    EXPECT_FALSE(OpenCn());  // the next access opens it again
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_設定値\"")), Value(1));

    // A reader holding the file: the compaction fails and says why.
    db::Connection other;
    ASSERT_TRUE(other.open(file, gPaths.Db_Password).ok());
    // The open transaction keeps the read lock after the SELECT has finished; without it the lock
    // would be released at once and the compaction could succeed.
    other.begin();
    other.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_設定値\""));
    // With no waiting time the conflict is reported at once. The setting is static and outlasts
    // this test, so it is set again right after the call.
    db::Connection::setDefaultBusyTimeout(0);
    const QString result = CompactDb(file);
    db::Connection::setDefaultBusyTimeout(1000);
    EXPECT_FALSE(result.isEmpty());
    other.rollback();
    EXPECT_TRUE(QFileInfo::exists(file));
    // A missing file must give an error text and must not be created by the attempt to open it.
    EXPECT_FALSE(CompactDb(QDir(tmp_.path()).filePath(QStringLiteral("missing.mdb"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp_.path()).filePath(QStringLiteral("missing.mdb"))));
}
