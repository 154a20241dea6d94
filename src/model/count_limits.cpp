/*
 * Keeps the per-member tallies in step with an exchange of cells and tests planned hours, work
 * days, weekly days, consecutive days and shift intervals against their limits. The tests read the
 * tallies and the grid, so 勤務入替 must bring both up to date before the next test relies on them.
 * Exact kinds are adjusted in place, other kinds cause the two rows to be recounted, and
 * unsuitable shapes or days lead to a full recount. The tests leave the roster alone, and the
 * weekly one writes its report to the run context when it refuses. The forms at the end apply all
 * this to the loaded model.
 */
#include "model/count_limits.h"

#include "common/state.h"
#include "model/count_rules.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/run_context.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

const QString kHours = QStringLiteral("出勤時間オーバー");
const QString kDays = QStringLiteral("出勤日数オーバー");
// Sunday comes first, so weekday numbers 1..7 index it after subtracting 1. Each text is one
// UTF-16 unit, which the length given to fromRawData relies on.
const char16_t* const kWeekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// Digits of a non-negative number, at least width of them (zeros in front).
void appendNumber(QString& s, qint64 v, int width = 1)
{
    if (v < 0) {
        s += QLatin1Char('-');
        v = -v;
    }
    char buf[24];
    int n = 0;
    // Digits come out lowest first and are appended in reverse. The loop runs at least once, so 0
    // prints as "0", and 7 with width 2 becomes "07". The buffer limits width to 24.
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width) buf[n++] = '0';
    while (n > 0) s += QLatin1Char(buf[--n]);
}

}  // namespace

namespace {

// A cell whose tally adds and takes away exactly (not tallied, or a kind
// with exact hours and day value).
bool exactCell(const Problem& p, qint32 s) { return s <= 0 || kindOf(p.rules, s).exactTally; }

}  // namespace

bool TalliesShaped(const Problem& p, const Roster& r, int m)
{
    // A negative m turns into a huge index here, but the m >= 1 test comes first in the chain and
    // stops it before the vectors are compared.
    const size_t i = static_cast<size_t>(m);
    return m >= 1 && m <= p.Mem_Rows && r.Member_Sum.rowUpper() == p.Mem_Rows + 1 &&
           r.Member_Sum.colUpper() == lim::SumColsRedefined && i < r.Member_DaySum.size() &&
           i < r.Member_Sum_K.size() && i < r.Member_Hours.size() && m <= r.Time_Table.rowUpper();
}

bool RecountMemberTallies(const Problem& p, Roster& r, int m)
{
    const size_t i = static_cast<size_t>(m);
    // This must precede the clearing below, so that a refusal leaves the old tallies whole.
    if (!TalliesShaped(p, r, m)) return false;
    float* row = r.Member_Sum.row(m);
    std::fill(row, row + r.Member_Sum.colCount(), 0.0f);
    r.Member_DaySum[i] = r.Member_Hours[i] = 0.0f;
    // This tally starts from what PastHolidayWork returns, not from zero. Clearing it like the
    // others would lose that share.
    r.Member_Sum_K[i] = PastHolidayWork(p, m);
    for (int d = 1; d <= p.Day_Cnt && d <= r.Time_Table.colUpper(); ++d) {
        const qint32 s = r.Time_Table(m, d);
        if (s > 0) TallyCell(p, r, m, s, d, 1);
    }
    return true;
}

void 勤務入替(const Problem& p, Roster& r, int a, int b, int d)
{
    Array2<qint32>& t = r.Time_Table;
    // If either cell lies outside the grid, nothing is swapped and the tallies stay as they are.
    if (!t.inRange(a, d) || !t.inRange(b, d)) return;
    // Both old values are kept because the tallies must later be corrected by what each member
    // held before the swap.
    const qint32 sa = t(a, d), sb = t(b, d);
    std::swap(t(a, d), t(b, d));
    // An exchange of a member with itself also comes here: the in-place path assumes two different
    // rows and a day inside the counted period.
    if (a == b || d < 1 || d > p.Day_Cnt || !TalliesShaped(p, r, a) || !TalliesShaped(p, r, b)) {
        RecountStatistics(p, r);
        return;
    }
    // Hours of 7.75 are 1984/256 and leave a float sum without a trace. A value such as 0.1 is
    // rounded on each addition, so taking it away could leave a remainder that a recount would not
    // have.
    if (exactCell(p, sa) && exactCell(p, sb)) {
        // Every value exact: taking the old cells out and putting the new
        // ones in gives what a recount gives, in O(1).
        if (sa > 0) {
            TallyCell(p, r, a, sa, d, -1);
            TallyCell(p, r, b, sa, d, 1);
        }
        if (sb > 0) {
            TallyCell(p, r, b, sb, d, -1);
            TallyCell(p, r, a, sb, d, 1);
        }
        return;
    }
    // Only the two members' rows can change.
    RecountMemberTallies(p, r, a);
    RecountMemberTallies(p, r, b);
}

QString 出勤時間日数超過(const Problem& p, const Roster& r, const RunContext& ctx, qint32 s, int m, int, int e)
{
    const RuleTables& k = p.rules;
    const size_t i = static_cast<size_t>(m);
    QString out;
    const float planned = i < k.plannedHours.size() ? k.plannedHours[i] : 0.0f;
    if (planned > 0 && !DaysAdjustOn(p, ctx)) {
        const float hours = i < r.Member_Hours.size() ? r.Member_Hours[i] : 0.0f;
        // The hours of s are added on top of the tally. With 160 planned and 156 tallied, an
        // 8-hour shift gives 164 and is refused, while a 4-hour shift reaches exactly 160 and
        // passes.
        if (kindOf(k, s).hours + hours > planned) out = kHours;
    }
    // This runs even after the hours test has failed and overwrites its text, so the days message
    // wins when both limits are exceeded.
    if (static_cast<float>(CountWorkDays(p, r, m) + e) > PlannedDaysOf(p, ctx, m) && !p.settings.Sw_勤務時間調整)
        out = kDays;
    return out;
}

namespace {

// Whether the weekly test refuses member m on d, judged as a work day.
bool weeklyRefuses(const Problem& p, const Roster& r, const RunContext& ctx, int m, int d)
{
    const int limit = p.settings.週間勤務日数上限;
    if (limit == 0) return false;
    const size_t i = static_cast<size_t>(m);
    const float daySum = i < r.Member_DaySum.size() ? r.Member_DaySum[i] : 0.0f;
    const int base = p.settings.基点曜日 + 1;
    // Passing needs both parts. With a limit of 5, a weekly count of 6 refuses. With 20 planned
    // days and a day tally of 21, even a weekly count of 3 refuses.
    return !(PlannedDaysOf(p, ctx, m) - daySum >= 0 && WeeklyCount(p, r, m, d, base, 0, 0) <= limit);
}

}  // namespace

bool WeeklyLimitRefuses(const Problem& p, const Roster& r, const RunContext& ctx, int m, int d, qint32 s)
{
    if (p.settings.週間勤務日数上限 == 0 || !isWork(p.rules, s)) return false;
    return weeklyRefuses(p, r, ctx, m, d);
}

int 週間勤務日数判定(const Problem& p, const Roster& r, RunContext& ctx, int m, int d)
{
    const int limit = p.settings.週間勤務日数上限;
    // The judgement comes before the message is touched, so a passing test leaves an earlier
    // report in place.
    if (!weeklyRefuses(p, r, ctx, m, d)) return 0;
    const RuleTables& k = p.rules;
    const int base = p.settings.基点曜日 + 1;

    // The report of the attempt, rebuilt in place (no new buffer once it
    // has grown to the size of one such line).
    QString& msg = ctx.ShortageMsg;
    msg.resize(0);
    msg += QStringLiteral("週間勤務日数不可 基点=");
    // A base outside 1..7 is shown as Sunday, which keeps the array index in range. The test
    // itself has already used the unchanged base.
    const int w = base >= 1 && base <= 7 ? base : 1;
    msg += QString::fromRawData(reinterpret_cast<const QChar*>(kWeekdays[w - 1]), 1);
    msg += QStringLiteral(" 上限日数=");
    appendNumber(msg, limit);
    msg += QStringLiteral(" 日=");
    // Month 0 means the compiled calendar has no date for this day. The date is then worked out by
    // DateOfDay, and if that is invalid the field stays blank.
    if (d >= 0 && d < 34 && k.month[static_cast<size_t>(d)] > 0) {
        appendNumber(msg, k.month[static_cast<size_t>(d)], 2);
        msg += QLatin1Char('/');
        appendNumber(msg, k.dayOfMonth[static_cast<size_t>(d)], 2);
    } else {
        const QDate dt = DateOfDay(p, d);
        if (dt.isValid()) {
            appendNumber(msg, dt.month(), 2);
            msg += QLatin1Char('/');
            appendNumber(msg, dt.day(), 2);
        }
    }
    msg += QStringLiteral(" Mem_No=");
    appendNumber(msg, m);
    msg += QStringLiteral("\r\n");
    return -1;
}

int 週間勤務日数判定(const Problem& p, const Roster& r, RunContext& ctx, int m, int d, qint32 s)
{
    if (p.settings.週間勤務日数上限 == 0 || !isWork(p.rules, s)) return 0;
    return 週間勤務日数判定(p, r, ctx, m, d);
}

int 連続勤務日数超過判定(const Problem& p, const Roster& r, const RunContext& ctx, int n, int m)
{
    const int limit = p.settings.連続勤務日数上限;
    // With a limit of 5, a run of 5 passes here and a run of 7 is refused below. Only a run of 6
    // can reach the allowance. A limit of 0 or less switches the test off.
    if (limit <= 0 || n <= limit) return 0;
    if (n > limit + 1 || p.settings.Fazy_連続勤務日数 == 0) return -1;
    if (ctx.StaffSecured) return 0;
    const qint32 passes = p.settings.試行回数;
    const bool lateEnough =
        passes > 0 && static_cast<double>(ctx.TrialNo) / static_cast<double>(passes) >= 0.8;
    // Even late in the run, the extra day is granted only while RunCountOfMember returns 0 for
    // limit + 1.
    if (lateEnough && RunCountOfMember(p, r, m, false, limit + 1, 0, p.Day_Cnt, 31) == 0) return 0;
    return -1;
}

int 勤務最少間隔判定(const Problem& p, const Roster& r, qint32 s, int m, int d)
{
    const qint32 i = kindOf(p.rules, s).interval;
    // The interval is the smallest distance allowed. With 3, another s two days away refuses and
    // one three days away passes.
    if (i > 0 && NearestSameShiftDistance(p, r, m, s, d) < i) return -1;
    return 0;
}

// --- on the loaded model and gRun

void 勤務入替(int a, int b, int d) { 勤務入替(CurrentProblem(), CurrentRoster(), a, b, d); }

QString 出勤時間日数超過(qint32 s, int m, int d, int e)
{
    RunScope run;
    return 出勤時間日数超過(CurrentProblem(), CurrentRoster(), run.ctx(), s, m, d, e);
}

int 週間勤務日数判定(int m, int d)
{
    // The scope's context is passed as writable because a refusal stores its message there.
    RunScope run;
    return 週間勤務日数判定(CurrentProblem(), CurrentRoster(), run.ctx(), m, d);
}

int 連続勤務日数超過判定(int n, int m)
{
    RunScope run;
    return 連続勤務日数超過判定(CurrentProblem(), CurrentRoster(), run.ctx(), n, m);
}

int 勤務最少間隔判定(qint32 s, int m, int d) { return 勤務最少間隔判定(CurrentProblem(), CurrentRoster(), s, m, d); }

}  // namespace ros
