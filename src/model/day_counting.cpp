/*
 * Measures runs, weekly totals, patterns and deviations by walking a member's day cells and
 * sorting each shift into work or rest through p.rules. The backward walks share runBefore, which
 * decides whether a run crosses into the previous period; the forward walks from a given day stop
 * at Day_Cnt. WorkRunLength and WeeklyCount also look through empty days after d with
 * CellWithReservedChains, which asks ChainFollowUps what a reserved chain will put there. The rule
 * tables must therefore be built before these functions are called. The short overloads at the end
 * run the same code on gModel.
 */
#include "model/day_counting.h"

#include "common/state.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"

#include <algorithm>

namespace ros {

namespace {

inline qint32 cell(const Roster& r, int m, int d) { return r.Time_Table.get(m, d, 0); }
inline qint32 prev(const Problem& p, int m, int j) { return p.Time_Table_Prev.get(m, j, 0); }
// Only the row is checked, not the day, and row 0 passes.
inline bool rowOk(const Roster& r, int m) { return m >= 0 && m <= r.Time_Table.rowUpper(); }

// Consecutive days before d (down to day 1) for which test holds, then the
// previous period from index 1 when every day 1..d-1 held and the switch
// is on.
template <class Test>
int runBefore(const Problem& p, const Roster& r, int m, int d, Test test)
{
    int count = 0;
    int e = d - 1;
    for (; e >= 1; --e) {
        if (!test(cell(r, m, e))) break;
        ++count;
    }
    // e falls below 1 only when no day broke the run, or when d is 1 and there was nothing to
    // walk. With d = 3, days 1 and 2 matching and the previous period matching at indexes 1 and 2
    // but not 3, the result is 2 + 2 = 4.
    if (e < 1 && p.Sw_初期値使用) {
        const int last = p.Time_Table_Prev.colUpper();
        for (int j = 1; j <= last; ++j) {
            if (!test(prev(p, m, j))) break;
            ++count;
        }
    }
    return count;
}

// The forms that take the kind as text compare with this one only; any other text is treated as
// work runs.
const QString kRestKind = QStringLiteral("休み");

}  // namespace

int RestRunLength(const Problem& p, const Roster& r, int m, int d)
{
    if (!rowOk(r, m)) return 0;
    const RuleTables& k = p.rules;
    const int last = p.Day_Cnt;
    int count = 0;
    for (int e = d + 1; e <= last; ++e) {
        if (!isRest(k, cell(r, m, e))) break;
        ++count;
    }
    // The 1 is day d, whatever its cell holds. With rests on days 3, 4 and 6, work on 2 and 7, and
    // d = 5, this is 1 + 1 + 2 = 4.
    return count + 1 + runBefore(p, r, m, d, [&](qint32 x) { return isRest(k, x); });
}

int RestRunBefore(const Problem& p, const Roster& r, int m, int d)
{
    // The day itself still counts for a row outside the table, so the answer is 1 here, where the
    // full-length functions give 0.
    if (!rowOk(r, m)) return 1;
    const RuleTables& k = p.rules;
    return 1 + runBefore(p, r, m, d, [&](qint32 x) { return isRest(k, x); });
}

int WorkRunBefore(const Problem& p, const Roster& r, int m, int d)
{
    if (!rowOk(r, m)) return 1;
    const RuleTables& k = p.rules;
    return 1 + runBefore(p, r, m, d, [&](qint32 x) { return isWork(k, x); });
}

int WorkRunAfter(const Problem& p, const Roster& r, int m, int d)
{
    if (!rowOk(r, m)) return 1;
    const RuleTables& k = p.rules;
    int count = 0;
    for (int e = d + 1; e <= p.Day_Cnt; ++e) {
        if (!isWork(k, cell(r, m, e))) break;
        ++count;
    }
    return 1 + count;
}

int PastShiftRun(const Problem& p, const Roster& r, int m, int d, qint32 s)
{
    // Without the test for 0, a stretch of empty days would count as a run.
    if (s == 0 || !rowOk(r, m)) return 0;
    return runBefore(p, r, m, d, [s](qint32 x) { return x == s; });
}

int ReservedRestRunAfter(const Problem& p, const Roster& r, int m, int d)
{
    const RuleTables& k = p.rules;
    int count = 0;
    for (int e = d + 1; e <= p.Day_Cnt; ++e) {
        const qint32 v = r.Reserve_Table.get(m, e, 0);
        // 0 means no reservation and ends the run before the rest test is asked about it.
        if (v == 0 || !isRest(k, v)) break;
        ++count;
    }
    return count;
}

int ChainFollowUps(const Problem& p, int m, qint32 s, qint32* f, int cap)
{
    const RuleTables& r = p.rules;
    // Entry 0 of hissu is not a pair, so a size of 1 means there are no required pairs. The range
    // 1..31 keeps the shift within a 32-bit mask.
    if (r.hissu.size() <= 1 || s <= 0 || s > 31) return 0;
    qint32 cur = bitOf(s);
    int n = 0;
    // cap also ends chains that lead back to themselves: pairs 5→6 and 6→5 would otherwise never
    // finish. With pairs 5→6 and 6→7, s = 5 gives f[1] = 6, f[2] = 7 and returns 2.
    while (n < cap) {
        const size_t e = NextChainPair(r.hissu, cur, std::max(m, 0));
        if (e == 0) break;
        cur = r.hissu[e].d2;
        // Filling starts at f[1], so the caller's buffer needs cap + 1 entries.
        f[++n] = ShiftNoOfBit(cur);
    }
    return n;
}

qint32 CellWithReservedChains(const Problem& p, const Roster& r, int m, int e, int floor)
{
    const qint32 x = cell(r, m, e);
    if (x != 0 || p.rules.hissu.size() <= 1) return x;
    constexpr int kCap = 40;
    // A chain that uses each pair once is no longer than the number of pairs, so looking further
    // back is pointless; kCap keeps the buffer below at a fixed size.
    const int reach = std::min<int>(kCap, static_cast<int>(p.rules.hissu.size()) - 1);
    for (int j = 1; j <= reach; ++j) {
        const int start = e - j;
        // Walks back over empty days to the nearest filled one and gives up at floor. With day 10
        // reserved as 5, days 11 and 12 empty, pairs 5→6 and 6→7 and floor 8, e = 12 finds the
        // start at j = 2 and returns f[2] = 7.
        if (start <= floor || start < 1) return 0;
        const qint32 c = cell(r, m, start);
        if (c == 0) continue;
        // The nearest filled day decides alone: if it is not reserved, no earlier day is tried.
        if (r.Reserve_Table.get(m, start, 0) == 0) return 0;
        qint32 f[kCap + 1];
        const int n = ChainFollowUps(p, m, c, f, kCap);
        return j <= n ? f[j] : 0;
    }
    return 0;
}

int WorkRunLength(const Problem& p, const Roster& r, int m, int d, qint32 s, qint32 kind)
{
    if (!rowOk(r, m)) return 0;
    const RuleTables& k = p.rules;
    auto match = [&](qint32 x) { return kind > 0 ? x == kind : isWork(k, x); };
    // A work run also reaches through the follow-ups that the fill will
    // place after a reserved chain start (夜 reserved: its 明 counts).
    const bool chains = kind <= 0 && k.hissu.size() > 1;
    int count = 0;
    for (int e = d + 1; e <= p.Day_Cnt; ++e) {
        const qint32 x = cell(r, m, e);
        // d is passed as floor, so the shift now standing on d can never act as the chain start;
        // its place is taken by the candidate s.
        if (!match(chains && x == 0 ? CellWithReservedChains(p, r, m, e, d) : x)) break;
        ++count;
    }
    // Days before d are taken as they stand, without follow-ups.
    count += runBefore(p, r, m, d, match);
    // For a single shift the days on both sides are added up even when s is another shift. For
    // work runs a rest on d gives 0 whatever surrounds it; -1 is answered before isRest because it
    // is a marker, not a shift number.
    if (kind > 0) return s == kind ? count + 1 : count;
    if (s == -1) return count + 1;
    if (isRest(k, s)) return 0;
    return count + 1;
}

int WeekStartDay(const Problem& p, int d, int& b)
{
    if (b == 0) b = 1;
    const RuleTables& k = p.rules;
    // The table covers day indexes 0 to 33; other days get their weekday from the date.
    const int w = (d >= 0 && d < 34) ? k.weekday[static_cast<size_t>(d)] : WeekdayOf(DateOfDay(p, d));
    // If day 10 is a Wednesday (4), base 1 gives 10 - 3 = 7, the Sunday. Base 6 lies later in the
    // week, so it gives 10 - 7 + 2 = 5, the Friday before.
    return w >= b ? d - (w - b) : d - 7 + (b - w);
}

int WeeklyCount(const Problem& p, const Roster& r, int m, int d, int b, qint32 kind, qint32 flag)
{
    if (!rowOk(r, m)) return 0;
    const RuleTables& k = p.rules;
    auto counts = [&](qint32 x) { return isWork(k, x) && (kind == 0 || x == kind); };
    const int s = WeekStartDay(p, d, b);
    const int last = p.Day_Cnt;
    int n = 0;
    // Days after d count the follow-ups the fill will place after a
    // reserved chain start.
    const bool chains = kind == 0 && k.hissu.size() > 1;
    for (int day = s; day <= s + 6; ++day) {
        // d is left out here because flag decides below how it counts. Days after the period add
        // nothing, so a last week can be shorter than seven days.
        if (day > last || day == d) continue;
        // Day 0 is index 1 of the previous period and day -1 is index 2, hence 1 - day. When the
        // week starts exactly on day 0, that day is read from column 0 of the roster instead.
        qint32 x = (s < 0 && day <= 0) ? prev(p, m, 1 - day) : cell(r, m, day);
        if (chains && x == 0 && day > d) x = CellWithReservedChains(p, r, m, day, d);
        if (counts(x)) ++n;
    }
    if (flag == -1) {
        const qint32 x = cell(r, m, d);
        if (kind == 0 ? isWork(k, x) : x == kind) ++n;
    } else if (kind == 0) {
        ++n;
    }
    return n;
}

int CountPattern(const Problem& p, const Roster& r, qint32 id, int d, qint32 s, const qint32* pattern, int n)
{
    // Takes the member's ID, not a row as the other functions here do.
    const int m = MemberIndexOfId(p, id);
    if (m < 0 || n <= 0 || pattern == nullptr) return -1;
    constexpr int kLen = 50;
    qint32 seq[kLen + 1] = {};
    // Puts the past in calendar order: seq[1] is ten days before day 1 and seq[10] the day before
    // it, so day 1 stands at 11 and day d at d + 10.
    for (int q = 1; q <= 10; ++q) seq[q] = prev(p, m, 11 - q);
    const int last = p.Day_Cnt;
    for (int day = 1; day <= last && day + 10 <= kLen; ++day) seq[day + 10] = cell(r, m, day);
    // Written after the roster cells, so the candidate replaces whatever stands on d.
    if (d + 10 >= 1 && d + 10 <= kLen) seq[d + 10] = s;
    // Positions outside the line read as 0, so a pattern that ends in empty days can match across
    // the end of the period.
    auto at = [&](int q) -> qint32 { return (q >= 1 && q <= kLen) ? seq[q] : 0; };
    const int tail = n - 1;
    // With the previous period in use a match may start up to tail days
    // before day 1 as long as it reaches day 1; without it, on day 1.
    int q = p.Sw_初期値使用 ? 11 - tail : 11;
    int count = 0;
    while (q <= last + 10) {
        bool hit = true;
        for (int i = 0; i <= tail && hit; ++i) hit = pattern[i] == at(q + i);
        if (hit) {
            ++count;
            q += tail + 1;
        } else {
            ++q;
        }
    }
    return count;
}

int CountRestRuns(const Problem& p, const Roster& r, int L, int m)
{
    if (!rowOk(r, m)) return 0;
    const RuleTables& k = p.rules;
    bool open = false;
    int count = 0;
    for (int day = 1; day <= p.Day_Cnt; ++day) {
        if (isWork(k, cell(r, m, day))) {
            open = false;
            continue;
        }
        // Each run is measured once, on its first day; open stays set until the next work day.
        if (open) continue;
        // A run touching day 1 includes the previous period when the switch is on: rests on days 1
        // and 2 after one rest day before them have length 3, so L = 2 does not count them.
        const int len = RestRunLength(p, r, m, day);
        if (L == 0 || len == L) ++count;
        open = true;
    }
    return count;
}

int RunCountOfMember(const Problem& p, const Roster& r, int m, bool restRuns, int L, int start, int end, qint32 min)
{
    if (!rowOk(r, m)) return 0;
    const RuleTables& k = p.rules;
    // With the switch off, start has no effect and counting begins at day 1.
    const int ref = p.Sw_初期値使用 ? (start > 0 ? start : 0) : 1;
    if (end > r.Time_Table.colUpper()) end = r.Time_Table.colUpper();
    bool resting = isRest(k, cell(r, m, ref));
    // A reference day inside the period belongs to the first run; day 0
    // (the previous period) does not.
    int j = ref >= 1 ? 1 : 0;
    int work = 0, rest = 0;
    for (int e = ref + 1; e <= end; ++e) {
        const bool dayRest = isRest(k, cell(r, m, e));
        if (dayRest == resting) {
            ++j;
            continue;
        }
        // A change of kind closes the run that ended the day before. For work, work, rest, work
        // from day 1 with L = 2 and a large min, the first two days count as one work run, the
        // single rest does not match, and the last work day is still open.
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

qint32 RunCountAll(const Problem& p, const Roster& r, const QString& kind, int L, int start, int& end)
{
    if (end == 0) end = p.Day_Cnt;
    const bool restRuns = kind == kRestKind;
    qint32 sum = 0;
    // min 31 leaves in practice only the exact length L, though a run of 31 days or more would
    // also count.
    for (int m = 1; m <= p.Mem_Rows; ++m) sum += RunCountOfMember(p, r, m, restRuns, L, start, end, 31);
    return sum;
}

int CountWorkDays(const Problem& p, const Roster& r, int m)
{
    if (!rowOk(r, m)) return 0;
    const RuleTables& k = p.rules;
    int n = 0;
    for (int day = 1; day <= p.Day_Cnt; ++day)
        if (isWork(k, cell(r, m, day))) ++n;
    return n;
}

int CountOnShift(const Problem& p, const Roster& r, int d, const QString& g, qint32 s)
{
    const qint32 group = g.isEmpty() ? 0 : vb::ValLong(g);
    int n = 0;
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        // With s = 0 this counts the members whose day is still empty.
        if (cell(r, m, d) != s) continue;
        if (!g.isEmpty() && !IsMemberInGroup(p, MemberIdOf(p, m), group)) continue;
        ++n;
    }
    return n;
}

float WorkDayDeviation(const Problem& p, const Roster& r, int m)
{
    const size_t i = static_cast<size_t>(m);
    if (m < 0 || i >= p.Member_PlanDays.size()) return 0;
    const float planned = p.Member_PlanDays[i];
    // A plan as long as the period itself is not judged and counts as no deviation.
    if (planned == static_cast<float>(p.Day_Cnt)) return 0;
    const float done = i < r.Member_DaySum.size() ? r.Member_DaySum[i] : 0.0f;
    const float dev = planned - done;
    if (dev >= 0) return dev;
    const float allow = i < p.Member_Allow.size() ? p.Member_Allow[i] : 0.0f;
    // The tolerance applies only to days above plan, and the excess is reported as a flat -1. With
    // plan 20 and tolerance 1, 18 days give 2, 21 days give 0 and 22 days give -1.
    return dev + allow >= 0 ? 0.0f : -1.0f;
}

namespace {
QString single(float v) { return QString::number(static_cast<double>(v), 'g', 7); }
}  // namespace

float WorkDayDeviationReport(const Problem& p, const Roster& r, QString& text)
{
    int below = 0, above = 0;
    const QString crlf = QStringLiteral("\r\n");
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        const float v = WorkDayDeviation(p, r, m);
        if (v < 0) --below;
        if (v > 0) ++above;
        if (v == 0) continue;
        const size_t i = static_cast<size_t>(m);
        const float daySum = i < r.Member_DaySum.size() ? r.Member_DaySum[i] : 0.0f;
        const float plan = i < p.Member_PlanDays.size() ? p.Member_PlanDays[i] : 0.0f;
        // The report speaks of rest days, which keeps the sign of the deviation: in 31 days with
        // 18 worked and 20 planned, the rests are 13 against 11, shown as 2 and (13/11).
        const qint32 actualRest = vb::CInt(static_cast<double>(p.Day_Cnt) - static_cast<double>(daySum));
        const float plannedRest = static_cast<float>(p.Day_Cnt) - plan;
        text += crlf + PadLeftB(QString::number(m), 3) + QLatin1Char(' ') +
                PadLeftB(QString::number(MemberIdOf(p, m)), 8) + QStringLiteral(" : ") +
                PadLeftB(single(static_cast<float>(actualRest) - plannedRest), 3) + QStringLiteral("   (") +
                PadLeftB(QString::number(actualRest), 2) + QLatin1Char('/') + PadRightB(single(plannedRest), 2) +
                QLatin1Char(')');
    }
    if (!text.isEmpty())
        text = QStringLiteral(" No       Id :  ± (実績/予定)") + crlf + QStringLiteral("------------------------------") + text;
    // Negative deviations take precedence: two members over plan and five short of it return -2,
    // and the five appear only in the text.
    return below < 0 ? static_cast<float>(below) : static_cast<float>(above);
}

void RecountStatistics(const Problem& p, Roster& r)
{
    // The tallies re-created at zero (集計配列再定義 on this roster).
    const int rows = p.Mem_Rows + 1;
    r.Member_Sum.redim(rows, lim::SumColsRedefined, 0.0f);
    r.Member_DaySum.assign(static_cast<size_t>(rows) + 1, 0.0f);
    r.Member_Sum_K.assign(static_cast<size_t>(rows) + 1, 0.0f);
    // Starts from the holiday work already on record instead of zero, so it has to be set before
    // the cells are tallied.
    for (int m = 0; m <= rows; ++m) r.Member_Sum_K[static_cast<size_t>(m)] = PastHolidayWork(p, m);
    r.Member_Hours.assign(static_cast<size_t>(rows) + 1, 0.0f);
    for (int m = 1; m <= p.Mem_Rows && m <= r.Time_Table.rowUpper(); ++m)
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            const qint32 s = r.Time_Table(m, d);
            // Only positive shift numbers are tallied; empty cells add nothing.
            if (s > 0) TallyCell(p, r, m, s, d, 1);
        }
}

// --- on the loaded model

int RestRunLength(int m, int d) { return RestRunLength(CurrentProblem(), gModel, m, d); }
int RestRunBefore(int m, int d) { return RestRunBefore(CurrentProblem(), gModel, m, d); }
int WorkRunBefore(int m, int d) { return WorkRunBefore(CurrentProblem(), gModel, m, d); }
int WorkRunAfter(int m, int d) { return WorkRunAfter(CurrentProblem(), gModel, m, d); }
int PastShiftRun(int m, int d, qint32 s) { return PastShiftRun(LoadedProblem(), gModel, m, d, s); }
int ReservedRestRunAfter(int m, int d) { return ReservedRestRunAfter(CurrentProblem(), gModel, m, d); }
int WorkRunLength(int m, int d, qint32 s, qint32 kind) { return WorkRunLength(CurrentProblem(), gModel, m, d, s, kind); }
int WeekStartDay(int d, int& b) { return WeekStartDay(CurrentProblem(), d, b); }
int WeeklyCount(int m, int d, int b, qint32 kind, qint32 flag)
{
    return WeeklyCount(CurrentProblem(), gModel, m, d, b, kind, flag);
}
int CountPattern(qint32 id, int d, qint32 s, const qint32* pattern, int n)
{
    return CountPattern(LoadedProblem(), gModel, id, d, s, pattern, n);
}
int CountRestRuns(int L, int m) { return CountRestRuns(CurrentProblem(), gModel, L, m); }
int RunCountOfMember(int m, bool restRuns, int L, int start, int end, qint32 min)
{
    return RunCountOfMember(CurrentProblem(), gModel, m, restRuns, L, start, end, min);
}
int RunCountOfMember(int m, const QString& kind, int L, int start, int end, qint32 min)
{
    return RunCountOfMember(CurrentProblem(), gModel, m, kind == kRestKind, L, start, end, min);
}
qint32 RunCountAll(const QString& kind, int L, int start, int& end)
{
    return RunCountAll(CurrentProblem(), gModel, kind, L, start, end);
}
int CountWorkDays(int m) { return CountWorkDays(CurrentProblem(), gModel, m); }
int CountOnShift(int d, const QString& g, qint32 s) { return CountOnShift(LoadedProblem(), gModel, d, g, s); }
float WorkDayDeviation(int m) { return WorkDayDeviation(LoadedProblem(), gModel, m); }
float WorkDayDeviationReport(QString& text) { return WorkDayDeviationReport(LoadedProblem(), gModel, text); }

void RecountStatistics(int) { RecountStatistics(CurrentProblem(), gModel); }

}  // namespace ros
