/*
 * Measures runs, weeks, patterns and totals around a day of the roster in gModel, mostly for a
 * shift that is being considered for that day. The run questions look back through runBefore,
 * which joins the period to the previous one when gFlags.Sw_初期値使用 is on, and several count the
 * asked day without reading it. The work-day deviation and its report rest on the member sums
 * instead of the cells. RecountStatistics is the one that changes the model, passing the roster's
 * cells to the tallies again.
 */
#include "engine/day_counting.h"

#include "common/state.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/rule_tables.h"
#include "model/value_utils.h"
#include "platform/os/vb.h"

namespace ros {

namespace {

inline qint32 cell(int m, int d) { return gModel.Time_Table.get(m, d, 0); }
// Column j lies j days before day 1: column 1 is day 0, column 2 is day -1.
inline qint32 prev(int m, int j) { return gModel.Time_Table_Prev.get(m, j, 0); }
inline int prevLast() { return gModel.Time_Table_Prev.colUpper(); }
inline bool usePrev() { return gFlags.Sw_初期値使用; }
inline bool rowOk(int m) { return m >= 0 && m <= gModel.Time_Table.rowUpper(); }

// Consecutive days before d (down to day 1) for which test holds, then the
// previous period from index 1 when every day 1..d-1 held and the switch
// is on.
template <class Test>
int runBefore(int m, int d, Test test)
{
    int count = 0;
    int e = d - 1;
    for (; e >= 1; --e) {
        if (!test(cell(m, e))) break;
        ++count;
    }
    // A failed test leaves e at 1 or more, so the previous period is joined only to an unbroken
    // run; for d = 1 it is reached directly. With d = 3, days 1 and 2 matching and only column 1
    // matching before them, the count is 3.
    if (e < 1 && usePrev()) {
        for (int j = 1; j <= prevLast(); ++j) {
            if (!test(prev(m, j))) break;
            ++count;
        }
    }
    return count;
}

const QString kRestKind = QStringLiteral("休み");

}  // namespace

// Counts d as a rest day whatever it holds now, which gives the run that a rest on d would make.
// With rests on days 4, 6 and 7, asking for day 5 gives 2 + 1 + 1 = 4.
int RestRunLength(int m, int d)
{
    if (!rowOk(m)) return 0;
    const RuleTables& r = rules();
    const int last = gModel.Day_Cnt;
    int count = 0;
    for (int e = d + 1; e <= last; ++e) {
        if (!isRest(r, cell(m, e))) break;
        ++count;
    }
    return count + 1 + runBefore(m, d, [&](qint32 x) { return isRest(r, x); });
}

int RestRunBefore(int m, int d)
{
    if (!rowOk(m)) return 1;
    const RuleTables& r = rules();
    return 1 + runBefore(m, d, [&](qint32 x) { return isRest(r, x); });
}

int WorkRunBefore(int m, int d)
{
    if (!rowOk(m)) return 1;
    const RuleTables& r = rules();
    return 1 + runBefore(m, d, [&](qint32 x) { return isWork(r, x); });
}

// Looks no further than the period's last day. Both this and WorkRunBefore include d, so the whole
// run is their sum less 1: two work days before and three after give 3 + 4 - 1 = 6.
int WorkRunAfter(int m, int d)
{
    if (!rowOk(m)) return 1;
    const RuleTables& r = rules();
    int count = 0;
    for (int e = d + 1; e <= gModel.Day_Cnt; ++e) {
        if (!isWork(r, cell(m, e))) break;
        ++count;
    }
    return 1 + count;
}

// Unlike WorkRunBefore, this leaves d itself out. A shift of 0 is turned away because it would
// match cells that read as 0.
int PastShiftRun(int m, int d, qint32 s)
{
    if (s == 0 || !rowOk(m)) return 0;
    return runBefore(m, d, [s](qint32 x) { return x == s; });
}

int ReservedRestRunAfter(int m, int d)
{
    const RuleTables& r = rules();
    int count = 0;
    for (int e = d + 1; e <= gModel.Day_Cnt; ++e) {
        const qint32 v = gModel.Reserve_Table.get(m, e, 0);
        // The test for 0 comes first, so a day without a reservation ends the run whatever the
        // roster holds there.
        if (v == 0 || !isRest(r, v)) break;
        ++count;
    }
    return count;
}

int WorkRunLength(int m, int d, qint32 s, qint32 kind)
{
    if (!rowOk(m)) return 0;
    const RuleTables& r = rules();
    auto match = [&](qint32 x) { return kind > 0 ? x == kind : isWork(r, x); };
    int count = 0;
    for (int e = d + 1; e <= gModel.Day_Cnt; ++e) {
        if (!match(cell(m, e))) break;
        ++count;
    }
    count += runBefore(m, d, match);
    // With a kind given, d counts only if s is that kind; otherwise the matching days on both
    // sides are still added up. Two before and one after give 4 or 3.
    if (kind > 0) return s == kind ? count + 1 : count;
    // -1 stands for work on d without naming a shift, so it is settled before isRest is asked
    // about s.
    if (s == -1) return count + 1;
    if (isRest(r, s)) return 0;
    return count + 1;
}

int WeekStartDay(int d, int& b)
{
    // b is the caller's variable, so the default of 1 is written back to it.
    if (b == 0) b = 1;
    const RuleTables& r = rules();
    const int w = (d >= 0 && d < 34) ? r.weekday[static_cast<size_t>(d)] : WeekdayOf(DateOfDay(d));
    // Gives the latest day up to d whose weekday is b. For d = 10 on weekday 3 and b = 1 it is day
    // 8; on weekday 1 with b = 3 it is 10 - 7 + 2 = 5. Early in the period the result can be 0 or
    // negative.
    return w >= b ? d - (w - b) : d - 7 + (b - w);
}

int WeeklyCount(int m, int d, int b, qint32 kind, qint32 flag)
{
    if (!rowOk(m)) return 0;
    const RuleTables& r = rules();
    auto counts = [&](qint32 x) { return isWork(r, x) && (kind == 0 || x == kind); };
    const int s = WeekStartDay(d, b);
    const int last = gModel.Day_Cnt;
    int n = 0;
    for (int day = s; day <= s + 6; ++day) {
        if (day > last || day == d) continue;
        const qint32 x = (s < 0 && day <= 0) ? prev(m, 1 - day) : cell(m, day);
        if (counts(x)) ++n;
    }
    // The loop left d out, so it is settled here. Flag -1 counts what d holds now; any other flag
    // takes d as worked when no kind is asked for, and leaves it out when one is.
    if (flag == -1) {
        const qint32 x = cell(m, d);
        if (kind == 0 ? isWork(r, x) : x == kind) ++n;
    } else if (kind == 0) {
        ++n;
    }
    return n;
}

int CountPattern(qint32 id, int d, qint32 s, const qint32* pattern, int n)
{
    const int m = MemberIndexOfId(id);
    // -1 keeps an unknown member or an empty pattern apart from a pattern that never occurs, which
    // gives 0.
    if (m < 0 || n <= 0 || pattern == nullptr) return -1;
    constexpr int kLen = 50;
    qint32 seq[kLen + 1] = {};
    // Positions 1 to 10 take the last ten days of the previous period, oldest first, and day k
    // goes to position k + 10, so a pattern can run across the border.
    for (int p = 1; p <= 10; ++p) seq[p] = prev(m, 11 - p);
    const int last = gModel.Day_Cnt;
    for (int day = 1; day <= last && day + 10 <= kLen; ++day) seq[day + 10] = cell(m, day);
    // The shift in question is laid into the copy only; the roster stays as it is.
    if (d + 10 >= 1 && d + 10 <= kLen) seq[d + 10] = s;
    auto at = [&](int p) -> qint32 { return (p >= 1 && p <= kLen) ? seq[p] : 0; };
    const int tail = n - 1;
    // With the previous period in use a match may start up to tail days
    // before day 1 as long as it reaches day 1; without it, on day 1.
    int p = usePrev() ? 11 - tail : 11;
    int count = 0;
    while (p <= last + 10) {
        bool hit = true;
        for (int i = 0; i <= tail && hit; ++i) hit = pattern[i] == at(p + i);
        if (hit) {
            ++count;
            // Matches do not overlap: the search goes on behind the whole pattern, so two equal
            // shifts in a row are found once in a run of three.
            p += tail + 1;
        } else {
            ++p;
        }
    }
    return count;
}

int CountRestRuns(int L, int m)
{
    if (!rowOk(m)) return 0;
    const RuleTables& r = rules();
    bool open = false;
    int count = 0;
    for (int day = 1; day <= gModel.Day_Cnt; ++day) {
        if (isWork(r, cell(m, day))) {
            open = false;
            continue;
        }
        if (open) continue;
        // Measured once, on the first day of the run inside the period. The length includes rests
        // of the previous period when that is in use: one there and two here match L = 3, not L =
        // 2.
        const int len = RestRunLength(m, day);
        if (L == 0 || len == L) ++count;
        open = true;
    }
    return count;
}

int RunCountOfMember(int m, bool restRuns, int L, int start, int end, qint32 min)
{
    if (!rowOk(m)) return 0;
    const RuleTables& r = rules();
    // Without the previous period the walk begins at day 1 whatever start says; with it, a
    // negative start becomes 0.
    const int ref = usePrev() ? (start > 0 ? start : 0) : 1;
    if (end > gModel.Time_Table.colUpper()) end = gModel.Time_Table.colUpper();
    bool resting = isRest(r, cell(m, ref));
    // A reference day inside the period belongs to the first run; day 0
    // (the previous period) does not.
    int j = ref >= 1 ? 1 : 0;
    int work = 0, rest = 0;
    for (int e = ref + 1; e <= end; ++e) {
        const bool dayRest = isRest(r, cell(m, e));
        if (dayRest == resting) {
            ++j;
            continue;
        }
        // A run is counted when the kind changes after it, so one still open at end adds nothing.
        // For work, work, rest, work from day 1 with L = 2 and min = 31, the work count is 1.
        if (!resting) {
            if (j >= min || j == L) ++work;
        } else {
            if (j >= min || j == L) ++rest;
        }
        j = 1;
        resting = dayRest;
    }
    return restRuns ? rest : work;
}

int RunCountOfMember(int m, const QString& kind, int L, int start, int end, qint32 min)
{
    return RunCountOfMember(m, kind == kRestKind, L, start, end, min);
}

qint32 RunCountAll(const QString& kind, int L, int start, int& end)
{
    // end is the caller's variable and keeps the day filled in here.
    if (end == 0) end = gModel.Day_Cnt;
    const bool restRuns = kind == kRestKind;
    qint32 sum = 0;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) sum += RunCountOfMember(m, restRuns, L, start, end, 31);
    return sum;
}

int CountWorkDays(int m)
{
    if (!rowOk(m)) return 0;
    const RuleTables& r = rules();
    int n = 0;
    for (int day = 1; day <= gModel.Day_Cnt; ++day)
        if (isWork(r, cell(m, day))) ++n;
    return n;
}

int CountOnShift(int d, const QString& g, qint32 s)
{
    const qint32 group = g.isEmpty() ? 0 : static_cast<qint32>(vb::Val(g));
    int n = 0;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        if (cell(m, d) != s) continue;
        // The text decides whether to filter, not the number: an empty g takes everybody, while a
        // text that reads as 0 still asks for group 0.
        if (!g.isEmpty() && !IsMemberInGroup(MemberIdOf(m), group)) continue;
        ++n;
    }
    return n;
}

float WorkDayDeviation(int m)
{
    const RosterModel& md = gModel;
    const size_t i = static_cast<size_t>(m);
    if (m < 0 || i >= md.Member_PlanDays.size()) return 0;
    const float planned = md.Member_PlanDays[i];
    if (planned == static_cast<float>(md.Day_Cnt)) return 0;
    const float done = i < md.Member_DaySum.size() ? md.Member_DaySum[i] : 0.0f;
    const float dev = planned - done;
    if (dev >= 0) return dev;
    const float allow = i < md.Member_Allow.size() ? md.Member_Allow[i] : 0.0f;
    // Too few days come back as their number, too many only as a sign. With 20 planned and 22
    // done, an allowance of 2 gives 0 and an allowance of 1 gives -1.
    return dev + allow >= 0 ? 0.0f : -1.0f;
}

namespace {
QString single(float v) { return QString::number(static_cast<double>(v), 'g', 7); }
}  // namespace

float WorkDayDeviationReport(QString& text)
{
    const RosterModel& md = gModel;
    int below = 0, above = 0;
    const QString crlf = QStringLiteral("\r\n");
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        const float v = WorkDayDeviation(m);
        if (v < 0) --below;
        if (v > 0) ++above;
        if (v == 0) continue;
        const size_t i = static_cast<size_t>(m);
        const float daySum = i < md.Member_DaySum.size() ? md.Member_DaySum[i] : 0.0f;
        const float plan = i < md.Member_PlanDays.size() ? md.Member_PlanDays[i] : 0.0f;
        const qint32 actualRest = vb::CInt(static_cast<double>(md.Day_Cnt) - static_cast<double>(daySum));
        const float plannedRest = static_cast<float>(md.Day_Cnt) - plan;
        // The line speaks of rest days, so the sign turns: in 30 days with 20 planned and 22
        // worked, rest is 8 against 10, shown as -2.
        text += crlf + PadLeftB(QString::number(m), 3) + QLatin1Char(' ') +
                PadLeftB(QString::number(MemberIdOf(m)), 8) + QStringLiteral(" : ") +
                PadLeftB(single(static_cast<float>(actualRest) - plannedRest), 3) + QStringLiteral("   (") +
                PadLeftB(QString::number(actualRest), 2) + QLatin1Char('/') + PadRightB(single(plannedRest), 2) +
                QLatin1Char(')');
    }
    if (!text.isEmpty())
        text = QStringLiteral(" No       Id :  ± (実績/予定)") + crlf + QStringLiteral("------------------------------") + text;
    // Members over their allowance take precedence: two over and three short give -2, and the
    // three show only when nobody is over.
    return below < 0 ? static_cast<float>(below) : static_cast<float>(above);
}

void RecountStatistics(int)
{
    // The arrays are set up again before the loop, because each filled cell is then tallied from
    // scratch with a weight of 1.
    集計配列再定義();
    const Problem& p = CurrentProblem();
    RosterModel& md = gModel;
    for (int m = 1; m <= md.Mem_Rows && m <= md.Time_Table.rowUpper(); ++m)
        for (int d = 1; d <= md.Day_Cnt; ++d) {
            const qint32 s = md.Time_Table(m, d);
            if (s > 0) TallyCell(p, md, m, s, d, 1);
        }
}

}  // namespace ros
