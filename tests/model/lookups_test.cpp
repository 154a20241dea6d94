#include "model/lookups.h"

#include "model/tallies.h"
#include "common/state.h"
#include "model_fixture.h"

using namespace ros;
using namespace ros::test;

namespace {
class LookupsTest : public ModelFixture {
protected:
    LookupsTest()
    {
        setKinds({{1, "日勤", "日", 1, 7.5}, {2, "半日", "半", 0.5, 4}, {3, "公休", "公", 0, 0}});
        setMembers({{101, "甲", 2}, {-4, "負", 3}, {2000000000, "大", -1}});
        SetPeriod(2027, 1, 15, 15);
        作業配列初期化();
        AllocateReserveTables();
    }
};
}  // namespace

TEST_F(LookupsTest, Members)
{
    EXPECT_EQ(MemberIndexOfId(101), 1);
    EXPECT_EQ(MemberIndexOfId(2000000000), 3);  // IDs are 32-bit
    EXPECT_EQ(MemberIndexOfId(-4), -1);
    EXPECT_EQ(MemberIndexOfId(0), -1);
    EXPECT_EQ(MemberIndexOfId(5), -1);
    EXPECT_EQ(MemberIdOf(3), 2000000000);
    EXPECT_EQ(MemberIdOf(0), -1);
    EXPECT_EQ(MemberIdOf(4), -1);
    EXPECT_EQ(MemberNameOf(2), QStringLiteral("負"));
    EXPECT_EQ(MemberNameOf(9), QString());
    EXPECT_EQ(MemberNameOfId(101), QStringLiteral("甲"));
    EXPECT_EQ(MemberNameOfId(7), QString());
    EXPECT_EQ(GroupNoOfId(101), 2);
    EXPECT_EQ(GroupNoOfId(7), 0);
    EXPECT_EQ(GroupNoOfIndex(3), -1);
    EXPECT_EQ(GroupNoOfIndex(1), 2);
    EXPECT_EQ(GroupNoOfIndex(500), -1);
}

TEST_F(LookupsTest, ReservationsAndPlannedDays)
{
    gModel.Reserve_Table(1, 2) = 200;
    gModel.Reserve_Table(1, 3) = 2;
    gModel.Reserve_Table(1, 4) = 1;
    EXPECT_EQ(ReservedShift(1, 2), 0);
    EXPECT_EQ(ReservedShift(1, 2, true), 200);
    EXPECT_EQ(ReservedShiftWeight(1, 2), -1);
    EXPECT_EQ(ReservedShiftWeight(1, 3), 0);  // half day rounds to even
    EXPECT_EQ(ReservedShiftWeight(1, 4), 1);
    EXPECT_EQ(ReservedShiftWeight(1, 5), -1);
    EXPECT_EQ(ReservedShift(99, 99), 0);  // outside the table

    gModel.Member_PlanDays[1] = 20;
    gModel.Member_Allow[1] = 2;
    gSettings.許容適用再試行回数 = 3;
    gRun.RetryNo = 1;
    EXPECT_FLOAT_EQ(PlannedDaysOf(1), 20);
    gRun.RetryNo = 2;
    EXPECT_FLOAT_EQ(PlannedDaysOf(1), 22);
    gSettings.許容適用再試行回数 = 1;
    gRun.RetryNo = 0;
    EXPECT_FLOAT_EQ(PlannedDaysOf(1), 22);
}

TEST_F(LookupsTest, DaysAcrossTheMonthEnd)
{
    // 15 January .. 14 February 2027.
    EXPECT_EQ(gModel.Day_Cnt, 31);
    EXPECT_EQ(DayOfMonthOf(18), 1);
    EXPECT_EQ(DayIndexOfDate(1), 18);
    EXPECT_EQ(DayIndexOfDate(15), 1);
    EXPECT_EQ(DayIndexOfDate(31), 17);
    EXPECT_EQ(DayIndexOfDate(40), 0);
    EXPECT_EQ(GetPeriodStartDate(), QDate(2027, 1, 15));
    EXPECT_EQ(WeekdayOfDay(1), 6);  // a Friday
    EXPECT_EQ(FixedWeekdayOffset(Value::null()), 0);
    EXPECT_EQ(FixedWeekdayOffset(Value(0)), 0);
    EXPECT_EQ(FixedWeekdayOffset(Value(1)), 6);
    EXPECT_EQ(DateOfDay(18), QDate(2027, 2, 1));
}

TEST_F(LookupsTest, AutoAdjustExcludedDays)
{
    gModel.Holiday_Flag[3] = 1;  // 17 January, a Sunday
    gSettings.自動調整除外曜日 = QStringLiteral("00000001");
    EXPECT_TRUE(IsAutoAdjustExcludedDay(1));
    EXPECT_FALSE(IsAutoAdjustExcludedDay(3));
    gSettings.自動調整除外曜日 = QStringLiteral("1");
    EXPECT_TRUE(IsAutoAdjustExcludedDay(3));
    EXPECT_FALSE(IsAutoAdjustExcludedDay(1));
    EXPECT_TRUE(IsAutoAdjustExcludedDay(10));  // 24 January, a Sunday
    gSettings.自動調整除外曜日 = QString();
    EXPECT_FALSE(IsAutoAdjustExcludedDay(3));
}

TEST_F(LookupsTest, PeriodOverflowsIntoTheNextYear)
{
    SetPeriod(2026, 12, 21, 21);
    EXPECT_EQ(gModel.基準開始日付, QDate(2026, 12, 21));
    EXPECT_EQ(gModel.終了日付, QDate(2027, 1, 20));
    EXPECT_EQ(gModel.Day_Cnt, 31);
    SetPeriod(2027, 2, 1, 1);
    EXPECT_EQ(gModel.Day_Cnt, 28);
    SetPeriod(2024, 2, 1, 10);
    EXPECT_EQ(gModel.Day_Cnt, 29);
    EXPECT_EQ(gModel.作成開始日付, QDate(2024, 2, 10));
}

TEST_F(LookupsTest, TalliesFollowEveryCell)
{
    集計配列再定義();
    EXPECT_EQ(gModel.Member_Sum.colUpper(), 34);
    EXPECT_EQ(gModel.Member_Sum.rowUpper(), 4);
    gModel.Holiday_Flag[5] = 1;
    メンバー集計設定(1, 3, 5, 1);  // a rest kind: its column and column 32 only
    EXPECT_FLOAT_EQ(gModel.Member_Sum(1, 3), 1);
    EXPECT_FLOAT_EQ(gModel.Member_Sum(1, 32), 1);
    EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], 0);
    EXPECT_FLOAT_EQ(gModel.Member_Sum_K[1], 0);
    メンバー集計設定(1, 2, 5, 1);  // half day on a holiday
    EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], 0.5f);
    EXPECT_FLOAT_EQ(gModel.Member_Sum_K[1], 1);
    EXPECT_FLOAT_EQ(gModel.Member_Hours[1], 4);
    メンバー集計設定(1, 1, 6, 1);
    EXPECT_FLOAT_EQ(gModel.Member_Hours[1], 11.5f);  // 7.5 hours stay 7.5
    メンバー集計設定(1, 1, 6, -1);
    メンバー集計設定(1, 2, 5, -1);
    メンバー集計設定(1, 3, 5, -1);
    for (int c = 0; c <= 34; ++c) EXPECT_FLOAT_EQ(gModel.Member_Sum(1, c), 0) << c;
    EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], 0);
    EXPECT_FLOAT_EQ(gModel.Member_Hours[1], 0);
    EXPECT_FLOAT_EQ(gModel.Member_Sum_K[1], 0);
    // Display codes have no column of their own: column 32 only.
    メンバー集計設定(1, 200, 5, 1);
    メンバー集計設定(1, 999, 5, 1);
    EXPECT_FLOAT_EQ(gModel.Member_Sum(1, 32), 2);
    メンバー集計設定(500, 1, 5, 1);  // a row outside the table is ignored
}

TEST_F(LookupsTest, AllocateAndClear)
{
    EXPECT_EQ(gModel.Member_Sum.colUpper(), 35);
    EXPECT_EQ(gModel.Time_Table.rowUpper(), 151);
    EXPECT_EQ(gModel.Time_Table.colUpper(), 32);
    EXPECT_EQ(gModel.Time_Table_Prev.colUpper(), 31);
    gModel.Time_Table(1, 0) = 5;
    gModel.Time_Table(1, 32) = 6;
    gModel.Time_Table(1, 31) = 7;
    gModel.Time_Table(4, 3) = 8;  // beyond Mem_Cnt
    gModel.Member_Sum(1, 35) = 1;
    gModel.Member_Sum(0, 0) = 3;
    gModel.Member_DaySum[1] = 2;
    gModel.Time_Table_Prev(2, 31) = 4;
    ClearCounterArrays();
    EXPECT_FLOAT_EQ(gModel.Member_Sum(1, 35), 1);
    EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], 2);
    ClearWorkArrays();
    EXPECT_EQ(gModel.Time_Table(1, 0), 5);
    EXPECT_EQ(gModel.Time_Table(1, 32), 6);
    EXPECT_EQ(gModel.Time_Table(1, 31), 0);
    EXPECT_EQ(gModel.Time_Table(4, 3), 8);
    EXPECT_FLOAT_EQ(gModel.Member_Sum(1, 35), 0);
    EXPECT_FLOAT_EQ(gModel.Member_Sum(0, 0), 0);
    EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], 0);
    ClearPrevPeriodArray();
    EXPECT_EQ(gModel.Time_Table_Prev(2, 31), 0);
    // Reserve tables follow the counts of the moment.
    EXPECT_EQ(gModel.Reserve_Table.rowUpper(), 4);
    EXPECT_EQ(gModel.Fuka_Table.colUpper(), 32);
    // With no members only Member_Sum(0, 0) changes.
    gModel.Mem_Cnt = 0;
    gModel.Time_Table(1, 1) = 9;
    gModel.Member_Sum(0, 0) = 3;
    ClearWorkArrays();
    EXPECT_EQ(gModel.Time_Table(1, 1), 9);
    EXPECT_FLOAT_EQ(gModel.Member_Sum(0, 0), 0);
}

// The one-walk look-up answers as MemberIndexOfId does, whatever the ID
// cells hold: whole numbers (a repeated ID gives its first row), a number
// with a fraction, a text, an empty cell.
TEST_F(LookupsTest, MemberRowsByIdAnswersAsTheWalkOfTheTable)
{
    struct Case {
        const char* what;
        int row;
        Value id;
    };
    const std::vector<qint32> asked = {101, 2000000000, -4, 0, 5, 7, 102, -1};
    for (const Case& c : {Case{"as loaded", 1, Value(101)}, Case{"a repeated ID", 2, Value(101)},
                          Case{"a repeated ID later", 3, Value(101)}, Case{"a real", 2, Value(7.0)},
                          Case{"a fraction", 2, Value(7.5)}, Case{"a text", 3, Value(QStringLiteral("7"))},
                          Case{"an empty cell", 2, Value()}, Case{"a null", 1, Value::null()}}) {
        SCOPED_TRACE(c.what);
        const Value kept = gModel.Member_Table(c.row, mcol::ID);
        gModel.Member_Table(c.row, mcol::ID) = c.id;
        const MemberRowsById rowOf(gModel);
        for (const qint32 id : asked) EXPECT_EQ(rowOf(id), MemberIndexOfId(id)) << id;
        gModel.Member_Table(c.row, mcol::ID) = kept;
    }
    gModel.Member_Table(2, mcol::ID) = Value(101);
    EXPECT_EQ(MemberRowsById(gModel)(101), 1);
    gModel.Member_Table(2, mcol::ID) = Value(QStringLiteral("7"));
    EXPECT_EQ(MemberRowsById(gModel)(7), 2);
}
