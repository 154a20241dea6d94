#include "model/problem.h"

#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "platform/os/value_utils.h"
#include "store/settings.h"

namespace ros {

void ReadRepairSettings(Problem& p)
{
    const auto whole = [](const char* column) {
        return static_cast<int>(cellInt(GetDt(QStringLiteral("T_基本設定"), QString::fromUtf8(column), true)));
    };
    SettingsReadScope oneRead;  // the four from one read of the row
    p.flexTries = whole("フレックス試行回数");
    p.minimumGroupTries = whole("勤務下限Grp試行回数");
    p.priorityTries = whole("優先割当試行回数");
    p.flexPriority = whole("個人条件_フレックス要員_優先") == 1;
}

Problem BuildProblem()
{
    // The rule tables are compiled afresh, so nothing a window changed in
    // the model without telling the rule tables can leave them stale.
    Problem p = LoadedProblem();
    p.rules = CompileRuleTables();
    p.assignableKinds = 割当勤務リスト作成();
    ReadRepairSettings(p);
    return p;
}

const Problem& CurrentProblem()
{
    RosterModel& m = gModel;
    m.Sw_初期値使用 = gFlags.Sw_初期値使用;
    if (RuleTablesStale(m.rules, m)) PrepareRuleTables();
    return m;
}

Roster& CurrentRoster() { return gModel; }

const Problem& LoadedProblem()
{
    gModel.Sw_初期値使用 = gFlags.Sw_初期値使用;
    return gModel;
}

void Publish(const Roster& roster) { static_cast<Roster&>(gModel) = roster; }

}  // namespace ros
