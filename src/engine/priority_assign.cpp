#include "engine/priority_assign.h"

#include "common/notices.h"
#include "engine/random_swap.h"
#include "engine/work_day_adjust.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/workbook/roster_transfer.h"
#include "model/run_context.h"
#include "model/rule_tables.h"
#include "model/workbook/speed_mode.h"
#include "store/settings.h"

namespace ros {

namespace {

inline bool member(const RuleTables& k, int pos, int m)
{
    const auto& in = k.priorityIn[static_cast<size_t>(pos)];
    return m >= 0 && static_cast<size_t>(m) < in.size() && in[static_cast<size_t>(m)];
}

void keepOnSheet(int a, int b, int d) { UpdateSwappedCells(a, b, d); }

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
                    if (b == a || !member(k, pos, b) || r.Time_Table(b, d) == s) continue;
                    if (入替実行(p, r, c, SwapMode::DayCounts, d, a, b, kept)) {
                        ++made;
                        break;
                    }
                }
            }
        }
    }
    return made;
}

bool 優先GRP有無() { return 優先GRP有無(CurrentProblem()); }

void 優先割当処理()
{
    if (!優先GRP有無()) return;
    SpeedModeScope fast;
    RunScope scope;
    優先割当処理(CurrentProblem(), CurrentRoster(), scope.ctx(), &keepOnSheet);
}

void 優先割当調整()
{
    if (!優先GRP有無()) return;
    const int n = static_cast<int>(cellInt(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("優先割当試行回数"), true)));
    for (int i = 1; i <= n; ++i) {
        DspSplashMsg(QStringLiteral("優先割当処理中・・・・ ") + QString::number(i) + QStringLiteral("/") + QString::number(n));
        優先割当処理();
        RandomSwapPass(gModel.Day_Cnt, 1, false);
        勤務日数平準化(false);
    }
    DspSplashMsg(QString());
}

}  // namespace ros
