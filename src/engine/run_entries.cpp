#include "engine/run_entries.h"

#include "model/count_rules.h"
#include "engine/creation_state.h"
#include "model/model_state.h"

namespace ros {

namespace {
OptimiserHooks* gHooks = nullptr;

}  // namespace

OptimiserHooks& optimiser()
{
    static OptimiserHooks defaults;
    return gHooks ? *gHooks : defaults;
}

void setOptimiser(OptimiserHooks* h) { gHooks = h; }

double OptimiserHooks::OptimizeDayOffSwap(const Problem&, Roster&, RunContext&, RunHost&, int passes, bool)
{
    if (passes > 0) NotBuiltOncePerRun(QStringLiteral("最適化（休み交換）"));
    return 0;
}

double OptimiserHooks::RunOptimization(const Problem&, Roster&, RunContext&, RunHost&, int passes)
{
    if (passes > 0) NotBuiltOncePerRun(QStringLiteral("最適化（勤務交換）"));
    return 0;
}

QString OptimiserHooks::BestShiftValue(int) const { return QString(); }
QString OptimiserHooks::BestShiftMark(int) const { return QString(); }
bool OptimiserHooks::LoadBestShift(int) { return false; }
void OptimiserHooks::ShowBestShiftList() { NotBuiltOncePerRun(QStringLiteral("ベストシフトリスト")); }


double OptimiserHooks::OptimizeLoop(const Problem&, Roster&, RunContext&, RunHost&, int limit, int, bool, double startScore)
{
    if (limit > 0) NotBuiltOncePerRun(QStringLiteral("最適化ループ"));
    return startScore;
}

double OptimiserHooks::最適化ループ(const Problem&, Roster&, RunContext&, RunHost&, int limit, int, int, bool, double startScore)
{
    if (limit > 0) NotBuiltOncePerRun(QStringLiteral("最適化ループ"));
    return startScore;
}

double OptimiserHooks::RunOptimizationReported(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes)
{
    return RunOptimization(p, r, c, host, passes);
}

void OptimiserHooks::ベストシフト追加(const Problem&, const Roster&, RunContext&, RunHost&) {}

QString OptimiserHooks::分散値レポート(const Problem&, const Roster&, qint64, const QString& hint)
{
    NotBuiltOncePerRun(QStringLiteral("分散値レポート"));
    return hint;
}

QString OptimiserHooks::荷重パラメータ表示(const Problem&) { return QString(); }

}  // namespace ros
