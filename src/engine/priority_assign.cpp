/*
 * Moves shifts with a priority group from holders outside it to members inside it. The driver
 * repeats the pass, and each pass works kind by kind, then day by day, changing the roster only
 * through the exchange call. Between passes the roster is shaken and levelled, so a later pass can
 * meet different holders.
 */
#include "engine/priority_assign.h"

#include "engine/pass_support.h"
#include "engine/run_host.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rule_tables.h"
#include "platform/os/value_utils.h"

namespace ros {

namespace {

inline bool member(const RuleTables& k, int pos, int m)
{
    const auto& in = k.priorityIn[static_cast<size_t>(pos)];
    // A row beyond the kind's membership list counts as outside the group.
    return m >= 0 && static_cast<size_t>(m) < in.size() && in[static_cast<size_t>(m)];
}

}  // namespace

bool 優先GRP有無(const Problem& p)
{
    const RuleTables& k = p.rules;
    for (int pos = 1; pos <= p.Type_Cnt && static_cast<size_t>(pos) < k.hasPriority.size(); ++pos)
        if (k.hasPriority[static_cast<size_t>(pos)]) return true;
    return false;
}

int 優先割当処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept)
{
    if (!優先GRP有無(p)) return 0;
    const RuleTables& k = p.rules;
    int made = 0;
    for (int pos = 1; pos <= p.Type_Cnt && static_cast<size_t>(pos) < k.hasPriority.size(); ++pos) {
        if (!k.hasPriority[static_cast<size_t>(pos)] || static_cast<size_t>(pos) >= k.priorityIn.size()) continue;
        const qint32 s = static_cast<qint32>(cellInt(p.Type_Table.get(pos, tcol::No)));
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            for (int a = 1; a <= p.Mem_Cnt; ++a) {
                if (member(k, pos, a) || r.Time_Table(a, d) != s) continue;
                for (int b = 1; b <= p.Mem_Cnt; ++b) {
                    // A group member already on this shift is passed over, since trading equal
                    // shifts gains nothing: with rows 3 and 5 in the group and 3 on it, row 5 is
                    // tried.
                    if (b == a || !member(k, pos, b) || r.Time_Table(b, d) == s) continue;
                    if (入替実行(p, r, c, SwapMode::DayCounts, d, a, b, kept)) {
                        ++made;
                        // Row a has handed its shift over, so the search goes on with the next
                        // holder.
                        break;
                    }
                }
            }
        }
    }
    return made;
}

void 優先割当調整(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (!優先GRP有無(p)) return;
    const int n = p.priorityTries;
    // The stop flag is read here between tries; with zero tries no pass runs, but the roster is
    // still shown.
    for (int i = 1; i <= n && !c.StopFlag; ++i) {
        host.notice(QStringLiteral("優先割当処理中・・・・ ") + QString::number(i) + QStringLiteral("/") + QString::number(n));
        host.setSpeedMode(true);
        優先割当処理(p, r, c);
        host.setSpeedMode(false);
        ShakeAndLevel(p, r, c, host);
    }
    host.showRoster(p, r, 1, p.Day_Cnt);
    host.notice(QString());
}

}  // namespace ros
