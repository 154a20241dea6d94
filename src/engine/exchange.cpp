/*
 * Hands a member's shifts to others by trying one swap at a time: 入替実行 counts and reports a swap
 * only once TrySwap accepts it, and the ExchangeOut functions call it for each day and candidate
 * until one stands.
 */
#include "engine/exchange.h"

#include "model/run_context.h"

namespace ros {

bool 入替実行(const Problem& p, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b, SwapKept kept)
{
    if (a == b) return false;
    qint32 reason = 0;
    if (!TrySwap(p, r, c, mode, d, a, b, reason)) return false;
    ++c.exchanges;
    if (kept) kept(a, b, d);
    return true;
}

}  // namespace ros

#include "model/groups.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/model_types.h"
#include "platform/os/vb.h"

#include <algorithm>

namespace ros {

void ExchangeOutMember(const Problem& p, Roster& r, RunContext& c, int m, int from, int to, qint32 g, SwapKept kept)
{
    if (m < 1 || m > p.Mem_Rows || m > r.Time_Table.rowUpper()) return;
    const int step = to >= from ? 1 : -1;
    const int last = std::min(to, p.Day_Cnt);
    for (int d = from; step > 0 ? d <= last : d >= last; d += step) {
        // Skips rather than stops, since a walk may begin outside the period and step into it.
        if (d < 1 || d > p.Day_Cnt) continue;
        if (r.Time_Table(m, d) == 0) continue;
        for (int k = 1; k <= p.Mem_Rows; ++k) {
            if (k == m || r.Time_Table(k, d) != 0) continue;
            const qint32 own = static_cast<qint32>(cellInt(p.Member_Table.get(k, mcol::グループNo)));
            if (g != -1 && own == g) continue;
            // A refusal moves on to the next candidate; when none is accepted, m keeps the cell.
            if (入替実行(p, r, c, SwapMode::DayCounts, d, m, k, kept)) break;
        }
    }
}

void ExchangeOutGroup(const Problem& p, Roster& r, RunContext& c, qint32 g, int from, int to, SwapKept kept)
{
    NumberCollection members;
    GetGroupMembers(p, g, members);
    // Passing g on keeps members whose main group is g from receiving the cells.
    for (qint32 id : members.items()) ExchangeOutMember(p, r, c, MemberIndexOfId(p, id), from, to, g, kept);
}

}  // namespace ros
