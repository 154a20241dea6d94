/*
 * Holds the process-wide roster model and sizes, fills and clears its arrays. SetPeriod derives
 * the dates and Day_Cnt; AllocateReserveTables sizes its tables from Day_Cnt and Mem_Rows, so both
 * must be set before it runs. The allocating functions set arrays up at fixed capacity or at the
 * member count, whereas the Clear functions zero cells in place within the bounds the arrays
 * already have. In both groups the holiday tally Member_Sum_K restarts from PastHolidayWork rather
 * than from zero.
 */
#include "model/model_state.h"

#include "common/state.h"

namespace ros {

RosterModel gModel;
RosterSettings& gSettings = gModel.settings;

void resetModel()
{
    // Assigns into the existing object, so gSettings and other references to gModel stay bound;
    // the values they show go back to the defaults.
    gModel = RosterModel();
}

void SetPeriod(qint32 year, qint32 month, qint32 startDay, qint32 creationStartDay)
{
    RosterModel& m = gModel;
    m.作成年 = year;
    m.作成月 = month;
    m.基準開始日 = startDay;
    m.作成開始日 = creationStartDay;
    // Day and month numbers outside their ranges run on into the
    // neighbouring months and years, as calendar arithmetic does.
    auto dateOf = [](qint32 y, qint32 mo, qint32 d) -> QDate {
        if (y < 100 || y > 9999) return QDate();
        // Counts months from year 0 so that overflow carries into the year: 2024 with month 13
        // gives 24300, which splits into year 2025, month 1.
        const qint64 months = static_cast<qint64>(y) * 12 + (mo - 1);
        const int yy = static_cast<int>(months / 12);
        const int mm = static_cast<int>(months % 12) + 1;
        return QDate(yy, mm, 1).addDays(d - 1);
    };
    m.基準開始日付 = dateOf(year, month, startDay);
    m.作成開始日付 = dateOf(year, month, creationStartDay);
    // The day before the same start day one month on. Start day 1 passes 0 here, which addDays
    // turns into the last day of the period's own month.
    m.終了日付 = dateOf(year, month + 1, startDay - 1);
    int days = 0;
    if (m.基準開始日付.isValid() && m.終了日付.isValid())
        days = static_cast<int>(m.基準開始日付.daysTo(m.終了日付)) + 1;
    // The arrays hold 31 days; a period cannot be longer or empty.
    if (days > lim::Days) days = lim::Days;
    if (days < 0) days = 0;
    m.Day_Cnt = days;
}

namespace {
// The holiday tallies start at the past holiday work.
void startHolidayTally(const Problem& p, std::vector<float>& k, size_t n)
{
    k.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) k[i] = PastHolidayWork(p, static_cast<int>(i));
}
}  // namespace

void 集計配列初期化()
{
    RosterModel& m = gModel;
    m.Member_Sum.redim(lim::MemberRows, lim::SumCols, 0.0f);
    m.Member_DaySum.assign(lim::MemberRows + 1, 0.0f);
    startHolidayTally(m, m.Member_Sum_K, lim::MemberRows + 1);
    m.Member_Hours.assign(lim::MemberRows + 1, 0.0f);
    // The past holiday work stays: the previous-period loader fills it
    // once, and the reads of the roster that reset the tallies come later.
    if (m.Member_HolPast.empty()) m.Member_HolPast.redim(lim::MemberRows, lim::DayCols, 0.0f);
}

void 作業配列初期化()
{
    RosterModel& m = gModel;
    m.Member_Flag.assign(lim::MemberRows + 1, 0);
    // Wipes the past holiday work unconditionally, whereas 集計配列初期化, called below, allocates this
    // table only when it is empty and so leaves it alone here.
    m.Member_HolPast.redim(lim::MemberRows, lim::DayCols, 0.0f);
    m.Member_HolPastDays.assign(lim::MemberRows + 1, 0.0f);
    集計配列初期化();
    m.Holiday_Flag.assign(lim::DayCols + 1, 0);
    m.Require_Table.redim(lim::DayCols, lim::DayCols, 0);
    m.Time_Table.redim(lim::MemberRows, lim::DayCols, 0);
    m.Time_Table_Prev.redim(lim::MemberRows, lim::Days, 0);
    m.曜日別条件.redim(8, 7, 0);
}

void 集計配列再定義()
{
    RosterModel& m = gModel;
    // One row beyond Mem_Rows; the vectors below take one element more because index 0 counts too.
    // Member_HolPast is not touched.
    const int rows = m.Mem_Rows + 1;
    m.Member_Sum.redim(rows, lim::SumColsRedefined, 0.0f);
    m.Member_DaySum.assign(static_cast<size_t>(rows) + 1, 0.0f);
    startHolidayTally(m, m.Member_Sum_K, static_cast<size_t>(rows) + 1);
    m.Member_Hours.assign(static_cast<size_t>(rows) + 1, 0.0f);
}

namespace {
// The member rows 1..Mem_Cnt that an array of that many rows holds.
int rowsIn(const Problem& p, int rowUpper) { return p.Mem_Cnt < rowUpper ? p.Mem_Cnt : rowUpper; }
int rowsIn(int rowUpper) { return rowsIn(gModel, rowUpper); }
void setAt(std::vector<float>& v, int i, float x)
{
    // An index outside the vector is ignored, which lets the clearing loops run to Mem_Cnt even
    // when a vector is shorter.
    if (i >= 0 && static_cast<size_t>(i) < v.size()) v[static_cast<size_t>(i)] = x;
}
void zeroAt(std::vector<float>& v, int i) { setAt(v, i, 0.0f); }
}  // namespace

void ClearWorkArrays(const Problem& p, Roster& m)
{
    const int tt = rowsIn(p, m.Time_Table.rowUpper());
    // Stops at day 31, so the spare column 32 keeps its content, as does column 0, where the loop
    // below never goes.
    const int lastDay = m.Time_Table.colUpper() < lim::Days ? m.Time_Table.colUpper() : lim::Days;
    for (int i = 1; i <= tt; ++i)
        for (int d = 1; d <= lastDay; ++d) m.Time_Table(i, d) = 0;
    const int ms = rowsIn(p, m.Member_Sum.rowUpper());
    for (int i = 1; i <= ms; ++i)
        for (int c = 1; c <= m.Member_Sum.colUpper(); ++c) m.Member_Sum(i, c) = 0;
    for (int i = 1; i <= p.Mem_Cnt; ++i) {
        setAt(m.Member_Sum_K, i, PastHolidayWork(p, i));
        zeroAt(m.Member_DaySum, i);
        zeroAt(m.Member_Hours, i);
    }
    // The loops start at row 1 and column 1, so this corner cell needs its own reset.
    if (!m.Member_Sum.empty()) m.Member_Sum(0, 0) = 0;
}
void ClearWorkArrays() { ClearWorkArrays(gModel, gModel); }

void ClearCounterArrays(const Problem& p, Roster& m)
{
    const int ms = rowsIn(p, m.Member_Sum.rowUpper());
    // Member_Sum is first allocated with 35 columns, and column 35 then survives this call, though
    // ClearWorkArrays zeroes it. The shifts in Time_Table, Member_DaySum and Member_Hours are kept
    // as well.
    const int lastCol = m.Member_Sum.colUpper() < 34 ? m.Member_Sum.colUpper() : 34;
    for (int i = 1; i <= ms; ++i)
        for (int c = 1; c <= lastCol; ++c) m.Member_Sum(i, c) = 0;
    for (int i = 1; i <= p.Mem_Cnt; ++i) setAt(m.Member_Sum_K, i, PastHolidayWork(p, i));
}
void ClearCounterArrays() { ClearCounterArrays(gModel, gModel); }

void ClearPrevPeriodArray()
{
    RosterModel& m = gModel;
    const int rows = rowsIn(m.Time_Table_Prev.rowUpper());
    for (int i = 1; i <= rows; ++i)
        for (int c = 1; c <= m.Time_Table_Prev.colUpper(); ++c) m.Time_Table_Prev(i, c) = 0;
}

void AllocateReserveTables()
{
    RosterModel& m = gModel;
    // One row and one column beyond the counts: a period of 30 days gets columns up to 31.
    m.Reserve_Table.redim(m.Mem_Rows + 1, m.Day_Cnt + 1, 0);
    m.Reserve_Flag.redim(m.Mem_Rows + 1, m.Day_Cnt + 1, 0);
    m.Fuka_Table.redim(m.Mem_Rows + 1, m.Day_Cnt + 1, 0);
}

void AllocateCombTables()
{
    RosterModel& m = gModel;
    // Gives indexes 0 to 5 and discards rules held before; a default record has 人数 0, which marks
    // its slot as not in use.
    m.CombNg_Table.assign(6, CombCond());
    m.CombMust_Table.assign(6, CombCond());
    m.CombNgGrp_Table.assign(lim::CombGroupRules + 2, CombGrpCond());
    m.CombMustGrp_Table.assign(lim::CombGroupRules + 2, CombGrpCond());
}

}  // namespace ros
