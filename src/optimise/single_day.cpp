/*
 * Finds exchanges between two members that remove isolated single work days or single rest days,
 * lists them as text and carries out a chosen list. The two searches try each exchange on the
 * roster itself and undo it at once, so the roster comes back unchanged and the candidates are
 * independent of one another. Carrying them out does change the roster step by step, so each entry
 * is checked again and the refused ones are returned.
 */
#include "optimise/single_day.h"
#include "optimise/text_internal.h"

#include "model/day_counting.h"
#include "engine/pass_support.h"
#include "engine/swap_check.h"
#include "model/count_limits.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace ros {

namespace {

using optimise_text::crlf;

bool restAt(const Problem& pr, const Roster& r, int m, int d) { return isRest(pr.rules, r.Time_Table(m, d)); }
// The smaller of the problem's count and the array's bound keeps the loops inside the roster;
// lastDayOf does the same for days.
int memberCount(const Problem& pr, const Roster& r) { return std::min(pr.Mem_Cnt, r.Time_Table.rowUpper()); }
int lastDayOf(const Problem& pr, const Roster& r) { return std::min(pr.Day_Cnt, r.Time_Table.colUpper()); }

// On true the exchange stays in the roster, and the caller has to undo it.
bool allowedAfter(const Problem& pr, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b)
{
    qint32 reason = 0;
    return TrySwap(pr, r, c, mode, d, a, b, reason);
}

// Tells whether a day can leave a run: a run of 1 disappears, a run of 2 would leave a single day
// behind, and from 3 up taking an end day leaves at least 2.
bool runOk(int n) { return n == 1 || n >= 3; }

}  // namespace

// For a member m with a one-day work run on day d, looks for a partner p resting that day and a
// later day q on which m rests, so that work moves from d to q. The first pair that passes is
// taken, giving at most one entry for each d and m.
std::vector<SingleDaySwap> 単日勤務入替候補(const Problem& pr, Roster& r, RunContext& c)
{
    std::vector<SingleDaySwap> out;
    const int M = memberCount(pr, r), D = lastDayOf(pr, r);
    // The first and last days are left out, so a day under test has a neighbour on both sides.
    for (int d = 2; d <= D - 1; ++d)
        for (int m = 1; m <= M; ++m) {
            if (restAt(pr, r, m, d) || WorkRunLength(pr, r, m, d, -1, 0) != 1) continue;
            bool found = false;
            for (int p = m + 1; p <= M && !found; ++p) {
                if (!restAt(pr, r, p, d) || !runOk(RestRunLength(pr, r, p, d))) continue;
                if (!allowedAfter(pr, r, c, SwapMode::Plain, d, m, p)) continue;
                勤務入替(pr, r, m, p, d);  // undo: the tests run on the untouched roster
                for (int q = d + 1; q <= D - 1 && !found; ++q) {
                    if (!restAt(pr, r, m, q) || !runOk(RestRunLength(pr, r, m, q)) ||
                        !runOk(WorkRunLength(pr, r, m, q, -1, 0)))
                        continue;
                    if (!allowedAfter(pr, r, c, SwapMode::Plain, q, m, p)) continue;
                    勤務入替(pr, r, m, p, q);
                    out.push_back({d, q, m, p});
                    found = true;
                }
            }
        }
    return out;
}

std::vector<SingleDaySwap> 単日休み入替候補(const Problem& pr, Roster& r, RunContext& c)
{
    std::vector<SingleDaySwap> out;
    const int M = memberCount(pr, r), D = lastDayOf(pr, r);
    for (int d = 2; d <= D - 1; ++d)
        for (int m = 1; m <= M; ++m) {
            if (!restAt(pr, r, m, d) || restAt(pr, r, m, d - 1) || restAt(pr, r, m, d + 1)) continue;
            for (int p = m + 1; p <= M; ++p) {
                if (restAt(pr, r, p, d)) continue;
                if (!allowedAfter(pr, r, c, SwapMode::DayCounts, d, m, p)) continue;
                勤務入替(pr, r, m, p, d);
                // A single rest needs one day only, so q is 0.
                out.push_back({d, 0, m, p});
                break;
            }
        }
    return out;
}

QString 入替一覧テキスト(const Problem& pr, const std::vector<SingleDaySwap>& list, bool work)
{
    QString t;
    for (const SingleDaySwap& s : list) {
        t += PadLeftB(QString::number(s.d), 2) + QStringLiteral("日");
        if (work) t += QStringLiteral(" & ") + PadLeftB(QString::number(s.q), 2) + QStringLiteral("日");
        t += QStringLiteral(" : ") + crlf + PadLeftB(QString::number(MemberIdOf(pr, s.m)), 8) + QStringLiteral(" ⇔ ") +
             PadLeftB(QString::number(MemberIdOf(pr, s.p)), 8) + crlf;
    }
    return t;
}

std::vector<SingleDaySwap> 単日入替実行(const Problem& pr, Roster& r, RunContext& c,
                                       const std::vector<SingleDaySwap>& list, bool work)
{
    std::vector<SingleDaySwap> refused;
    const int M = memberCount(pr, r), D = lastDayOf(pr, r);
    for (const SingleDaySwap& s : list) {
        // The ranges are tested first, because the cell tests after it index the roster. For work,
        // m must still work and p rest on day d, with m resting on q; otherwise m must rest and p
        // work on d.
        const bool inside = s.m >= 1 && s.m <= M && s.p >= 1 && s.p <= M && s.m != s.p && s.d >= 1 && s.d <= D &&
                            (!work || (s.q >= 1 && s.q <= D && s.q != s.d));
        // The cells must still be as they were listed.
        bool ok = inside && restAt(pr, r, s.m, s.d) != work && restAt(pr, r, s.p, s.d) == work &&
                  (!work || restAt(pr, r, s.m, s.q));
        if (ok) {
            const SwapMode mode = work ? SwapMode::Plain : SwapMode::DayCounts;
            // Both days are exchanged before either is judged, so each verdict sees the finished
            // pair; the other day is passed along, or 0 when there is none.
            勤務入替(pr, r, s.m, s.p, s.d);
            if (work) 勤務入替(pr, r, s.m, s.p, s.q);
            qint32 reason = 0;
            ok = 入替可否判定(pr, r, c, mode, s.d, s.m, s.p, reason, work ? s.q : 0) == 0 &&
                 (!work || 入替可否判定(pr, r, c, mode, s.q, s.m, s.p, reason, s.d) == 0);
            if (!ok) {
                // Repeating the exchanges in reverse order restores the cells, so a refused entry
                // leaves no trace for the entries after it.
                if (work) 勤務入替(pr, r, s.m, s.p, s.q);
                勤務入替(pr, r, s.m, s.p, s.d);
            }
        }
        if (!ok) refused.push_back(s);
    }
    return refused;
}

}  // namespace ros
