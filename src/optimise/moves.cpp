#include "optimise/moves.h"

#include "model/day_counting.h"
#include "engine/pass_progress.h"
#include "engine/pass_support.h"
#include "model/count_limits.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace ros {

OptimiseRun::OptimiseRun(const Problem& problem, Roster& roster, RunContext& context)
    : p(problem), r(roster), c(context), obj(problem, roster), stop_(&context.StopFlag)
{
    for (size_t n = 0; n < restSmall_.size(); ++n) {
        restSmall_[n] = isRest(p.rules, static_cast<qint32>(n));
        kindBit_[n] = bitOf(kindOf(p.rules, static_cast<qint32>(n)).pos);
    }
    const auto covers = [&](const Array2<qint32>& t) {
        return t.rowUpper() >= problem.Mem_Rows && t.colUpper() >= problem.Day_Cnt;
    };
    direct_ = covers(roster.Time_Table) && covers(roster.Reserve_Table) && covers(problem.Fuka_Table);
    // As the check reads the required patterns: each mask as one kind.
    for (size_t i = 1; i < p.rules.hissu.size(); ++i)
        for (const qint32 mask : {p.rules.hissu[i].d1, p.rules.hissu[i].d2}) {
            const qint32 n = BitIndexOf(mask);
            if (n >= 1 && n <= 31) inPattern_[static_cast<size_t>(n)] = true;
        }
}

inline qint32 OptimiseRun::cellOf(const Array2<qint32>& t, int m, int d) const
{
    // Tables known to hold every member and day are read without a bound
    // check; otherwise a cell outside one reads 0.
    return direct_ && m >= 1 && m <= p.Mem_Rows ? t(m, d) : t.get(m, d, 0);
}

inline qint32 OptimiseRun::kindBitOf(qint32 s) const
{
    return s >= 0 && s <= 31 ? kindBit_[static_cast<size_t>(s)] : bitOf(kindOf(p.rules, s).pos);
}

inline OptimiseRun::OwnCell OptimiseRun::ownCell(int d, int a) const
{
    OwnCell own;
    own.s = cellOf(r.Time_Table, a, d);
    own.fixed = (own.s >= 1 && own.s <= 31 && inPattern_[static_cast<size_t>(own.s)]) || cellOf(r.Reserve_Table, a, d) > 0;
    own.impossible = cellOf(p.Fuka_Table, a, d);
    if (own.s > 0) own.bit = kindBitOf(own.s);
    return own;
}

inline bool OptimiseRun::partnerRefused(const OwnCell& a, int d, int b) const
{
    if (a.fixed) return true;
    const qint32 sB = cellOf(r.Time_Table, b, d);
    if (sB >= 1 && sB <= 31 && inPattern_[static_cast<size_t>(sB)]) return true;
    if (cellOf(r.Reserve_Table, b, d) > 0) return true;
    // After the exchange a holds sB and b holds a's shift.
    if (sB > 0 && (a.impossible & kindBitOf(sB)) != 0) return true;
    return a.s > 0 && (cellOf(p.Fuka_Table, b, d) & a.bit) != 0;
}

bool OptimiseRun::ownCellRefused(int d, int a) const { return d >= 1 && d <= p.Day_Cnt && ownCell(d, a).fixed; }

bool OptimiseRun::surelyRefused(int d, int a, int b) const
{
    if (d < 1 || d > p.Day_Cnt) return false;
    return partnerRefused(ownCell(d, a), d, b);
}

bool OptimiseRun::overPlanAfter(int m, int partner, int d1, int d2) const
{
    // Tallies of another shape are counted afresh by the exchange.
    if (!TalliesShaped(p, r, m)) return false;
    // A cell's day value as the tallies count it; false where it does not
    // add exactly (the exchange then counts the rows afresh).
    const auto value = [&](qint32 s, float& v) {
        v = 0;
        if (s <= 0) return true;
        const KindFacts& k = kindOf(p.rules, s);
        if (!k.exactTally) return false;
        if (k.pos != 0) v = k.dayValue;
        return true;
    };
    // As the exchange tallies each day: the cell given away taken out,
    // then the partner's cell counted in.
    float sum = r.Member_DaySum[static_cast<size_t>(m)];
    for (const int d : {d1, d2}) {
        if (d == 0) continue;
        float out = 0, in = 0;
        if (!value(r.Time_Table(m, d), out) || !value(r.Time_Table(partner, d), in)) return false;
        if (out != 0) sum += -1.0f * out;
        if (in != 0) sum += 1.0f * in;
    }
    const float planned = PlannedDaysOf(p, c, m);
    if (DaysAdjustOn(p, c)) return planned < static_cast<float>(p.Day_Cnt) && planned - sum < 0.0f;
    return planned - sum < 0.0f;
}

bool OptimiseRun::refusedUnmade(int a, int b, int d1, int d2)
{
    return overPlanAfter(a, b, d1, d2) || overPlanAfter(b, a, d1, d2) || cellsRefuse(a, b, d1, d2);
}

bool OptimiseRun::cellsRefuse(int a, int b, int d1, int d2)
{
    swapCells(a, b, d1);
    if (d2 != 0) swapCells(a, b, d2);
    const bool refused = d2 != 0 ? cellRulesRefuse({d1, d2}, a, b) : cellRulesRefuse({d1}, a, b);
    if (d2 != 0) swapCells(a, b, d2);
    swapCells(a, b, d1);
    return refused;
}

bool OptimiseRun::cellRulesRefuse(std::initializer_list<int> ds, int a, int b) const
{
    const RuleTables& rt = p.rules;
    const int limit = p.settings.週間勤務日数上限;
    const int base = p.settings.基点曜日 + 1;
    // As the check reads a cell: days outside the period are empty.
    const auto cell = [&](int m, int d) { return d < 0 || d > p.Day_Cnt ? 0 : r.Time_Table.get(m, d, 0); };
    for (const int d : ds) {
        for (const int m : {a, b}) {
            const qint32 s = cell(m, d);
            if ((dayBeforeMask(rt, cell(m, d - 1)) & bitOf(s)) != 0) return true;
            if ((dayBeforeMask(rt, s) & bitOf(cell(m, d + 1))) != 0) return true;
            if (連続勤務日数超過判定(p, r, c, WorkRunLength(p, r, m, d, s, -1), m) != 0) return true;
            // The weekly limit refuses a new work cell whatever the planned days say.
            if (limit != 0 && isWork(rt, s) && WeeklyCount(p, r, m, d, base, 0, 0) > limit) return true;
        }
    }
    return false;
}

bool OptimiseRun::allowed(SwapMode mode, int d, int a, int b, int pairedDay)
{
    qint32 reason = 0;
    return 入替可否判定(p, r, c, mode, d, a, b, reason, pairedDay) == 0;
}

void OptimiseRun::rawExchange(int a, int b, int d) { 勤務入替(p, r, a, b, d); }

float OptimiseRun::trialScore(int a, int b, int d1, int d2, float bound, bool firstTaken)
{
    if (obj.quick()) return obj.trialScore(a, b, d1, d2, bound, firstTaken);
    // Made on the cells alone, told, scored, undone and told again.
    swapCells(a, b, d1);
    if (d2 != 0) swapCells(a, b, d2);
    exchanged(a, b, d1, d2);
    const float x = score();
    if (d2 != 0) swapCells(a, b, d2);
    swapCells(a, b, d1);
    exchanged(a, b, d1, d2);
    return x;
}

void OptimiseRun::yield() { YieldToEvents(c); }
bool OptimiseRun::restOther(qint32 s) const { return isRest(p.rules, s); }

namespace {
// Members and days the moves may touch.
int members(const OptimiseRun& o) { return std::min(o.p.Mem_Rows, o.r.Time_Table.rowUpper()); }
int lastDay(const OptimiseRun& o) { return std::min(o.p.Day_Cnt, o.r.Time_Table.colUpper()); }
int firstDay(const OptimiseRun& o) { return std::max(1, o.p.StartIdx); }
}  // namespace

float 勤務交換最良(OptimiseRun& o, int m, int d, float s)
{
    const int M = members(o);
    if (m < 1 || m >= M || d < firstDay(o) || d > lastDay(o)) return s;
    // A cell that no exchange may move: no partner to try.
    if (o.ownCellRefused(d, m)) return s;
    // The partners worth a trial: another cell, not surely refused, and
    // not settled by the objective's first bound against s, asked of them
    // all at once. The best only falls below s, so a trial settled
    // against s is settled against it too.
    const size_t rows = static_cast<size_t>(M) + 1;
    if (o.spared.size() < rows) {
        o.spared.resize(rows);
        o.partners.resize(rows);
        o.settled.resize(rows);
    }
    int n = 0;
    const OptimiseRun::OwnCell own = o.ownCell(d, m);
    for (int j = m + 1; j <= M; ++j) {
        const bool other = own.s != o.r.Time_Table(j, d) && !o.partnerRefused(own, d, j);
        o.spared[static_cast<size_t>(j)] = !other;
        if (other) o.partners[static_cast<size_t>(n++)] = j;
    }
    o.obj.sameDaySettled(m, d, o.partners.data(), n, s, o.settled.data());
    for (int i = 0; i < n; ++i)
        if (o.settled[static_cast<size_t>(i)]) o.spared[static_cast<size_t>(o.partners[static_cast<size_t>(i)])] = 1;
    float best = s;
    int partner = 0;
    for (int j = m + 1; j <= M; ++j) {
        // A trial takes well under a microsecond: events every 16 of them.
        if (((j - m) & 15) == 1) o.yield();
        if (o.stopped()) break;
        if (o.spared[static_cast<size_t>(j)]) continue;
        // An exchange counts when the check allows it and it scores below
        // the best so far: the score is the cheaper question, so it comes
        // first, as a trial that changes nothing, and the check (which
        // reads the tallies) is asked only of an exchange that would count.
        // Until a partner counts, the first bound was taken above against the same best.
        const float x = o.trialScore(m, j, d, 0, best, best == s);
        if (x < best && !o.refusedUnmade(m, j, d)) {
            o.rawExchange(m, j, d);
            if (o.allowed(SwapMode::DayCounts, d, m, j)) {
                best = x;
                partner = j;
            }
            o.rawExchange(m, j, d);
        }
    }
    if (partner == 0 || !(best < s)) return s;
    o.exchange(m, partner, d);
    ++o.kept;
    return best;
}

namespace {
// Bits of the days first..last on which member m rests (bit d for day d).
quint64 restDays(const OptimiseRun& o, int m, int first, int last)
{
    quint64 bits = 0;
    for (int d = first; d <= last; ++d)
        if (o.rest(m, d)) bits |= quint64{1} << d;
    return bits;
}
}  // namespace

float 休み勤務交換(OptimiseRun& o, int p, int q, bool scoring, float b)
{
    float best = b;
    const int M = members(o), first = firstDay(o), last = lastDay(o);
    if (p < 1 || p > M || q < first || q > last || !o.rest(p, q)) return best;
    if (last >= 63) return best;
    // Nobody can take a rest that no exchange may move.
    if (o.ownCellRefused(q, p)) return best;
    const quint64 span = ((quint64{1} << (last + 1)) - 1) & ~((quint64{1} << first) - 1);
    // The objective's rest days are the roster's whenever a day list is
    // read: every exchange kept below is told to it at once.
    const bool quick = o.obj.quick();
    // The days whose cell of p no exchange may move, read again after p's
    // cells change.
    const auto lockedDays = [&] {
        quint64 bits = 0;
        for (int d = first; d <= last; ++d)
            if (o.ownCellRefused(d, p)) bits |= quint64{1} << d;
        return bits;
    };
    quint64 lockedP = lockedDays();
    // p's own cell on q, read again after p's cells change.
    OptimiseRun::OwnCell ownQ = o.ownCell(q, p);
    for (int i = 1; i <= M && !o.stopped(); ++i) {
        if (i == p || o.rest(i, q)) continue;
        // The days c on which p works and i rests, in order; day q itself
        // would exchange twice (no change). A kept exchange changes the
        // cells of both on q and c, so the days still to come are read again.
        const auto daysAfter = [&](int c0) -> quint64 {
            const quint64 later = span & ~((quint64{2} << c0) - 1);
            const quint64 restP = quick ? o.obj.restDays(p) & span : restDays(o, p, first, last);
            const quint64 restI = quick ? o.obj.restDays(i) & span : restDays(o, i, first, last);
            const quint64 days = ~restP & restI & later & ~(quint64{1} << q) & ~lockedP;
            return days == 0 || o.partnerRefused(ownQ, q, i) ? 0 : days;
        };
        // Days whose trial surely does not score below the best are not
        // tried: asked of the whole list at once, again after a kept
        // exchange (until then neither the roster nor the best changes).
        const auto worth = [&](quint64 days) {
            return scoring && days != 0 && quick ? days & ~o.obj.restWorkSettled(p, i, q, days, best) : days;
        };
        // The days left by that list were put to the trials' first bound
        // against the same best: it is not asked again.
        const bool screened = scoring && quick;
        quint64 todo = worth(daysAfter(0));
        while (todo != 0 && !o.stopped()) {
            const int c = std::countr_zero(todo);
            todo &= todo - 1;
            if (o.surelyRefused(c, p, i)) continue;
            // With scoring, kept when it scores below the best and the
            // check allows both days; the score is the cheaper question: it
            // comes first, as a trial that changes nothing. Without, kept
            // when the check allows it. The check reads the tallies, so the
            // exchange is made in full only for it, after the quick refusals.
            const float x = scoring ? o.trialScore(p, i, q, c, best, screened) : 0.0f;
            bool keep = false;
            if ((!scoring || x < best) && !o.refusedUnmade(p, i, q, c)) {
                o.rawExchange(p, i, q);
                o.rawExchange(p, i, c);
                keep = o.allowed(SwapMode::DayCounts, q, p, i, c) && o.allowed(SwapMode::DayCounts, c, p, i, q);
                if (!keep) {
                    o.rawExchange(p, i, c);
                    o.rawExchange(p, i, q);
                }
            }
            if (keep) {
                o.exchanged(p, i, q, c);
                if (scoring) {
                    best = x;
                    ++o.kept;
                }
                lockedP = lockedDays();
                ownQ = o.ownCell(q, p);
                todo = worth(daysAfter(c));
            }
        }
    }
    return best;
}

float 最適化ループ(OptimiseRun& o, int n, int m, int d, bool scoring, float s)
{
    float best = s;
    const int M = members(o);
    for (int k = 1; k <= n; ++k) {
        if (m != 0) {
            const float x = 休み勤務交換(o, m, d, scoring, best);
            if (x < best) best = x;
        } else {
            if (M < 1) break;
            const int row = std::clamp(static_cast<int>(1.0f + static_cast<float>(M) * o.c.rnd(o.c.乱数系列)), 1, M);
            for (int e = firstDay(o); e <= lastDay(o); ++e) {
                o.yield();
                休み勤務交換(o, row, e, scoring, 0);
            }
        }
    }
    return best;
}

bool 連続休み分割(OptimiseRun& o)
{
    bool changed = false;
    const int M = members(o), first = firstDay(o), last = lastDay(o);
    const qint32 limit = o.p.settings.連続休み日数上限;
    for (int d = first; d <= last && !o.stopped(); ++d) {
        for (int m = 1; m <= M && !o.stopped(); ++m) {
            if (!o.rest(m, d) || RestRunLength(o.p, o.r, m, d) <= limit) continue;
            bool done = false;
            for (int k = 1; k <= M && !done; ++k) {
                if (k == m || o.rest(k, d)) continue;
                for (int c = first; c <= last && !done; ++c) {
                    o.yield();
                    if (c == d || o.r.Time_Table(m, c) != o.r.Time_Table(k, d) || !o.rest(k, c)) continue;
                    o.exchange(m, k, d);
                    o.exchange(m, k, c);
                    if (o.allowed(SwapMode::Plain, c, m, k, d) && o.allowed(SwapMode::NoRestRun, d, m, k, c)) {
                        done = changed = true;
                    } else {
                        o.exchange(m, k, c);
                        o.exchange(m, k, d);
                    }
                }
            }
        }
    }
    return changed;
}

float OptimizePass(OptimiseRun& o, int L, float s)
{
    ++o.passes;
    const int first = firstDay(o);
    L = std::min(L, lastDay(o));
    if (o.progress) {
        o.progress->message(QStringLiteral("最適化しています・・"));
        o.progress->range(std::max(0, first - 1), std::max({1, first + 1, L}));
    }
    float score = s;
    // A split changes the roster without scoring it: the reference is then
    // the score of the roster as it stands, so no exchange kept below can
    // end above it.
    if (連続休み分割(o)) score = o.score();
    if (L < first) return score;
    std::vector<int> order(static_cast<size_t>(L + 1), 0);
    for (int p = first; p <= L; ++p) order[static_cast<size_t>(p)] = p;
    const int span = L - first + 1;
    for (int k = 0; k < 30; ++k) {
        const int x = std::clamp(static_cast<int>(o.c.rnd(o.c.乱数系列) * static_cast<float>(span)) + first, first, L);
        const int y = std::clamp(static_cast<int>(o.c.rnd(o.c.乱数系列) * static_cast<float>(span)) + first, first, L);
        std::swap(order[static_cast<size_t>(x)], order[static_cast<size_t>(y)]);
    }
    const int M = members(o);
    for (int p = first; p <= L; ++p) {
        o.yield();
        const int d = order[static_cast<size_t>(p)];
        if (o.stopped()) break;
        for (int m = 1; m <= M; ++m) {
            o.yield();
            if (o.stopped()) break;
            const float x = 勤務交換最良(o, m, d, score);
            if (x < score) score = x;
        }
        if (o.progress) o.progress->value(p);
    }
    return score;
}

float OptimizeLoop(OptimiseRun& o, int n, int L, bool a, float s0)
{
    if (o.stopped()) return 0;
    if (n <= 0) {
        QString text;
        // Without passes only the day adjustment runs.
        if (o.adjust && DaysAdjustOn(o.p, o.c) && WorkDayDeviationReport(o.p, o.r, text) > 0 && o.c.StaffSecured) {
            o.adjust();
            o.obj.reset(o.p, o.r);
        }
        return 0;
    }
    if (o.progress) {
        o.progress->range(0, std::max(1, n * L));
        o.progress->value(0);
    }
    float score = s0 > 0 ? s0 : o.score();
    int i = 0;
    bool go = true;
    do {
        if (o.c.StaffSecured && o.c.CreateResult != 1) {
            int r = 0;
            if (!a && o.adjust) {
                r = o.adjust();
                o.obj.reset(o.p, o.r);
                score = o.score();
            }
            if (r == 0) {
                o.c.CreateResult = 1;
            } else {
                最適化ループ(o, 20, 0, 0, false, 0);
                score = o.score();
            }
        }
        ++i;
        const float next = OptimizePass(o, L, score);
        if (std::fabs(score - next) < 0.1f) go = false;
        score = next;
        if (o.stopped()) i = n;
    } while (go && i < n);
    return score;
}

namespace {
// The repetition's notice: the text, and the counter when there is more
// than one repetition.
void announce(OptimiseRun& o, const QString& text, int i, int n)
{
    if (o.notice) o.notice(n > 1 ? text + QString::number(i) + QLatin1Char('/') + QString::number(n) : text);
}
}  // namespace

float OptimizeShiftSwapCore(OptimiseRun& o)
{
    float score = o.score();
    if (o.progress) {
        o.progress->message(QStringLiteral("最適化(勤務交換)中"));
        o.progress->range(1, std::max(1, members(o)));
    }
    if (!o.stopped()) announce(o, QStringLiteral("最適化(勤務交換)中・・・"), 1, 1);
    for (int m = 1; m <= members(o) && !o.stopped(); ++m) {
        if (o.progress) o.progress->value(m);
        for (int d = firstDay(o); d <= lastDay(o) && !o.stopped(); ++d) {
            const float x = 勤務交換最良(o, m, d, score);
            if (x < score) score = x;
            o.yield();
        }
    }
    return score;
}

float OptimizeDayOffSwapCore(OptimiseRun& o, int n, bool thenShiftSwap)
{
    if (o.p.Type_Cnt + o.p.Mem_Cnt <= 0 || n <= 0) return 0;
    float score = o.score();
    if (o.progress) {
        o.progress->message(QStringLiteral("最適化(休み交換)中"));
        o.progress->range(1, std::max(1, members(o)));
    }
    for (int i = 1; i <= n && !o.stopped(); ++i) {
        announce(o, QStringLiteral("最適化(休み交換)中・・・"), i, n);
        const float x = score;
        for (int m = 1; m <= members(o) && !o.stopped(); ++m) {
            for (int d = firstDay(o); d <= lastDay(o) && !o.stopped(); ++d) {
                o.yield();
                score = 最適化ループ(o, 1, m, d, true, score);
            }
            if (o.progress) o.progress->value(m);
        }
        if (!(score < x)) break;
    }
    if (thenShiftSwap) score = OptimizeShiftSwapCore(o);
    return score;
}

float RunOptimizationCore(OptimiseRun& o, int n)
{
    float s = o.score();
    for (int i = 1; i <= n; ++i) {
        s = o.score();
        announce(o, QStringLiteral("最適化(勤務交換)中・・・"), i, n);
        OptimizeLoop(o, 1, o.p.Day_Cnt, false, s);
        if (o.score() == s || o.stopped()) break;
    }
    return s;
}

}  // namespace ros
