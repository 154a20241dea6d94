#include "engine/work_day_adjust.h"

#include "engine/problem_facts.h"
#include "engine/creation.h"
#include "engine/exchange.h"

#include "model/day_counting.h"
#include "engine/pass_support.h"
#include "engine/run_host.h"
#include "engine/swap_check.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace ros {

namespace {

// The weekdays (and, with an eighth 1, the ordinary days) the automatic
// adjustment leaves alone.
bool excludedDay(const Problem& p, int d)
{
    const QString& mask = p.settings.自動調整除外曜日;
    const int w = d >= 0 && d < 34 ? p.rules.weekday[static_cast<size_t>(d)] : 0;
    if (w >= 1 && w <= mask.size() && mask.at(w - 1) == QLatin1Char('1')) return true;
    if (mask.size() >= 8 && mask.at(7) == QLatin1Char('1')) return !IsHolidayDay(p, d);
    return false;
}

// The members working on each of the adjustable days, by the day's place
// 1..31 after the first adjustable day.
using DayWorking = std::array<int, 32>;

void countWorking(const Problem& p, const Roster& r, DayWorking& working)
{
    const int first = std::max(1, p.StartIdx);
    const int n = std::clamp(p.Day_Cnt - first + 1, 0, 31);
    working.fill(0);
    for (int i = 1; i <= n; ++i)
        for (int m = 1; m <= p.Mem_Cnt; ++m)
            if (isWork(p.rules, r.Time_Table.get(m, first + i - 1, 0))) ++working[static_cast<size_t>(i)];
}

// The adjustable days in a shuffled order, then by their surplus of working
// members over the requirement, ascending. With working, the counts kept by
// the caller stand for a recount of the roster.
void buildDays(const Problem& p, const Roster& r, RunContext& c, CandidateDays& out, const DayWorking* working = nullptr)
{
    const int first = std::max(1, p.StartIdx);
    const int n = std::clamp(p.Day_Cnt - first + 1, 0, 31);
    DayWorking counted;
    if (!working) {
        countWorking(p, r, counted);
        working = &counted;
    }
    out.n = n;
    for (int i = 1; i <= n; ++i) out.day[static_cast<size_t>(i)] = first + i - 1;
    for (int k = 0; k < 3 * n; ++k) {
        const int x = static_cast<int>(std::floor(static_cast<float>(n) * c.rnd(c.乱数系列))) + 1;
        const int y = static_cast<int>(std::floor(static_cast<float>(n) * c.rnd(c.乱数系列))) + 1;
        std::swap(out.day[static_cast<size_t>(x)], out.day[static_cast<size_t>(y)]);
    }
    int low = 0, high = 0;
    for (int i = 1; i <= n; ++i) {
        const int d = out.day[static_cast<size_t>(i)];
        const qint32 v = (*working)[static_cast<size_t>(d - first + 1)] - p.Require_Table.get(0, d, 0);
        out.surplus[static_cast<size_t>(i)] = v;
        if (i == 1 || v < low) low = v;
        if (i == 1 || v > high) high = v;
    }
    // Ascending by surplus, stable: equal surpluses keep the shuffled order.
    // Surpluses lie in a narrow band, so the days are counted into buckets;
    // a wide band (a requirement far off the staff) takes the insertion sort.
    constexpr int kBuckets = 64;
    if (n > 1 && static_cast<qint64>(high) - low < kBuckets) {
        std::array<int, kBuckets + 1> start{};
        for (int i = 1; i <= n; ++i) ++start[static_cast<size_t>(out.surplus[static_cast<size_t>(i)] - low + 1)];
        for (int b = 1; b <= kBuckets; ++b) start[static_cast<size_t>(b)] += start[static_cast<size_t>(b - 1)];
        const std::array<qint32, 33> day = out.day, surplus = out.surplus;
        for (int i = 1; i <= n; ++i) {
            const qint32 v = surplus[static_cast<size_t>(i)];
            const size_t to = static_cast<size_t>(++start[static_cast<size_t>(v - low)]);
            out.day[to] = day[static_cast<size_t>(i)];
            out.surplus[to] = v;
        }
        return;
    }
    for (int i = 2; i <= n; ++i)
        for (int j = i; j > 1 && out.surplus[static_cast<size_t>(j)] < out.surplus[static_cast<size_t>(j - 1)]; --j) {
            std::swap(out.surplus[static_cast<size_t>(j)], out.surplus[static_cast<size_t>(j - 1)]);
            std::swap(out.day[static_cast<size_t>(j)], out.day[static_cast<size_t>(j - 1)]);
        }
}

// The placement tests a..e for member i, shift s, day d.
bool mayPlace(const Problem& p, Roster& r, RunContext& c, int i, qint32 s, int d, bool avoidSingles, bool firstPass,
              QString& why)
{
    const RosterSettings& st = p.settings;
    if (r.Time_Table.get(i, d, -1) != 0) return false;
    {
        r.Time_Table(i, d) = s;
        const bool refused = (IsHolidayDay(p, d) && (st.Sw_休日対象外 || st.Sw_平日勤務集中)) ||
                             WeeklyLimitRefuses(p, r, c, i, d, s) || excludedDay(p, d);
        r.Time_Table(i, d) = 0;
        if (refused) return false;
    }
    if (不可理由(p, r, c, s, d, i, p.Day_Cnt, why, true) != 0) return false;
    if (avoidSingles && isWork(p.rules, s) && SingleDayRisk(p, r, i, d)) return false;
    if (firstPass && st.連続休み日数上限 != 0 && RestRunLength(p, r, i, d) <= st.連続休み日数上限) return false;
    return true;
}

}  // namespace

float RemainingWorkDays(const Problem& p, const Roster& r, int m)
{
    const float planned = ValueAtOrZero(p.Member_PlanDays, m);
    if (planned == static_cast<float>(p.Day_Cnt)) return 0;
    return planned - ValueAtOrZero(r.Member_DaySum, m);
}

int CandidateDayList(const Problem& p, const Roster& r, RunContext& c, CandidateDays& out)
{
    buildDays(p, r, c, out);
    return out.n;
}

int CandidateDayAt(const Problem& p, const Roster& r, RunContext& c, int k)
{
    CandidateDays days;
    buildDays(p, r, c, days);
    if (k < 1 || k > days.n) return -1;
    return days.day[static_cast<size_t>(k)];
}

bool SingleDayRisk(const Problem& p, const Roster& r, int m, int d)
{
    return WorkRunBefore(p, r, m, d) == 1 || WorkRunAfter(p, r, m, d) == 1 || RestRunLength(p, r, m, d) == 1;
}

int AdjustWorkDays(const Problem& p, Roster& r, RunContext& c, bool avoidSingles, const std::vector<qint32>& kinds,
                   PassProgress* progress)
{
    if (!DaysAdjustOn(p, c) || c.StopFlag) return 0;
    const QString caption = QStringLiteral("勤務日数調整中・・");
    if (progress) {
        progress->message(caption);
        progress->range(0, std::max(1, p.Mem_Cnt));
    }
    YieldToEvents(c);
    const bool notices = p.settings.経過表示 >= 1;
    RunHost& host = HostOf(c);
    if (notices) host.notice(QStringLiteral("勤務日数調整中"));
    if (kinds.size() <= 1) return 0;

    QString why;
    const QString total = QStringLiteral("/") + QString::number(p.Mem_Cnt);
    CandidateDays days;
    // Only the placements below change the roster here: the day counts are
    // taken once and kept as cells are placed.
    DayWorking working;
    countWorking(p, r, working);
    const int first = std::max(1, p.StartIdx);
    for (int pass = 1; pass <= 2 && !c.StopFlag; ++pass) {
        for (int i = 1; i <= p.Mem_Cnt && !c.StopFlag; ++i) {
            const QString head = pass == 1 ? caption : QStringLiteral("勤務日数・・残調整中・・");
            if (pass == 1 && progress) progress->value(i);
            if (notices) host.notice(head + PadLeftB(QString::number(i), 2) + total);
            if (pass == 2 && progress) progress->value(i);
            for (size_t e = 1; e < kinds.size(); ++e) {
                const qint32 s = kinds[e];
                // Each day is tried once for this member and kind; the order
                // is rebuilt after every placement, and a day refused stays
                // refused (so a new shuffle cannot hide a day never tried).
                quint64 tried = 0;
                bool fresh = false;
                int k = 1;
                while (RemainingWorkDays(p, r, i) > 0) {
                    if (!fresh) {
                        buildDays(p, r, c, days, &working);
                        fresh = true;
                        k = 1;
                    }
                    while (k <= days.n && ((tried >> days.day[static_cast<size_t>(k)]) & 1u) != 0) ++k;
                    if (k > days.n) break;
                    const int d = days.day[static_cast<size_t>(k)];
                    tried |= quint64(1) << d;
                    if (mayPlace(p, r, c, i, s, d, avoidSingles, pass == 1, why)) {
                        // The cell was empty (mayPlace asks for that).
                        working[static_cast<size_t>(d - first + 1)] += (isWork(p.rules, s) ? 1 : 0) - (isWork(p.rules, 0) ? 1 : 0);
                        r.Time_Table(i, d) = s;
                        TallyCell(p, r, i, s, d, 1);
                        fresh = false;
                    }
                }
                YieldToEvents(c);
                if (c.StopFlag) break;
            }
        }
    }
    if (notices) host.notice(QString());
    QString text;
    return static_cast<int>(WorkDayDeviationReport(p, r, text));
}

void 勤務日数過不足一覧(const Problem& p, const Roster& r, RunContext& c, Array2<qint32>& table)
{
    const int n = p.Mem_Cnt;
    if (table.rowUpper() < n || table.colUpper() < 2) table.redim(std::max(n, 1), 2);
    for (int m = 1; m <= n; ++m) {
        table(m, 1) = m;
        table(m, 2) = vb::CInt(static_cast<double>(PlannedDaysOf(p, c, m) - ValueAtOrZero(r.Member_DaySum, m)));
    }
    // Descending, stable (equal gaps keep the member order), in the run's
    // buffers: nothing is allocated once they have grown.
    if (n <= 1) return;
    std::vector<std::pair<qint32, int>>& rows = c.creation.levelOrder;  // (gap, member), from 1
    if (static_cast<int>(rows.size()) < n + 1) rows.resize(static_cast<size_t>(n) + 1);
    for (int m = 1; m <= n; ++m) rows[static_cast<size_t>(m)] = {table(m, 2), m};
    SortByKeyDescending(rows, c.creation.levelMerge, n);
    for (int i = 1; i <= n; ++i) {
        table(i, 1) = rows[static_cast<size_t>(i)].second;
        table(i, 2) = rows[static_cast<size_t>(i)].first;
    }
}

bool 勤務日数平準化(const Problem& p, Roster& r, RunContext& c, Array2<qint32>& table, void (*kept)(int, int, int))
{
    bool result = false;
    const int n = p.Mem_Cnt;
    // The list depends only on the tallies, which only a kept exchange
    // changes (a refused one puts them back to the bit): it is made again
    // only then, with the same steps as making it at every (k, d).
    bool stale = true;
    for (int k = 1; k <= n - 1; ++k) {
        for (int d = p.StartIdx; d <= p.Day_Cnt && !c.StopFlag; ++d) {
            if (stale) {
                勤務日数過不足一覧(p, r, c, table);
                stale = false;
            }
            if (std::abs(table(1, 2) - table(n, 2)) <= 1) break;
            const int a = table(1, 1);
            const int j = n - k + 1;
            const int b = table(j, 1);
            if (table(1, 2) - table(j, 2) < 1) return result;
            if (r.Time_Table.get(a, d, -1) == 0 && r.Time_Table.get(b, d, 0) != 0 &&
                入替実行(p, r, c, SwapMode::DayCounts, d, a, b, kept)) {
                result = true;
                stale = true;
            }
        }
    }
    return result;
}

bool 勤務日数平準化(const Problem& p, Roster& r, RunContext& c)
{
    Array2<qint32> table(std::max(p.Mem_Cnt, 1), 2);
    return 勤務日数平準化(p, r, c, table);
}

}  // namespace ros
