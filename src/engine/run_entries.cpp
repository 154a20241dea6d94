#include "engine/run_entries.h"

#include "engine/count_rules.h"
#include "engine/creation_state.h"
#include "model/model_state.h"

namespace ros {

namespace {
OptimiserHooks* gHooks = nullptr;

bool anyKindColumn(int col)
{
    const RosterModel& md = gModel;
    for (int k = 1; k <= md.Type_Cnt && k <= md.Type_Table.rowUpper(); ++k) {
        const Value& v = md.Type_Table.get(k, col);
        if (col == tcol::優先GRP ? !cellText(v).trimmed().isEmpty() : cellNumber(v) > 0) return true;
    }
    return false;
}
}  // namespace

OptimiserHooks& optimiser()
{
    static OptimiserHooks defaults;
    return gHooks ? *gHooks : defaults;
}

void setOptimiser(OptimiserHooks* h) { gHooks = h; }

double OptimiserHooks::OptimizeDayOffSwap(int passes, bool, bool)
{
    if (passes > 0) NotBuiltOncePerRun(QStringLiteral("最適化（休み交換）"));
    return 0;
}

double OptimiserHooks::RunOptimization(bool skip, int passes, bool)
{
    if (!skip && passes > 0) NotBuiltOncePerRun(QStringLiteral("最適化（勤務交換）"));
    return 0;
}

double OptimiserHooks::OptimizeLoop(int limit, int, int, int, bool, double startScore)
{
    if (limit > 0) NotBuiltOncePerRun(QStringLiteral("最適化ループ"));
    return startScore;
}

double OptimiserHooks::最適化ループ(int limit, int, int, int, double startScore)
{
    if (limit > 0) NotBuiltOncePerRun(QStringLiteral("最適化ループ"));
    return startScore;
}

QString OptimiserHooks::BestShiftValue(int) const { return QString(); }
QString OptimiserHooks::BestShiftMark(int) const { return QString(); }
bool OptimiserHooks::LoadBestShift(int) { return false; }
void OptimiserHooks::ShowBestShiftList() { NotBuiltOncePerRun(QStringLiteral("ベストシフトリスト")); }

QString OptimiserHooks::分散値レポート(qint64, const QString& hint)
{
    NotBuiltOncePerRun(QStringLiteral("分散値レポート"));
    return hint;
}

QString OptimiserHooks::荷重パラメータ表示() { return QString(); }

void フレックス要員調整(bool)
{
    FlexTable t;
    if (フレックス条件表作成(t, -1) <= 0) return;
    NotBuiltOncePerRun(QStringLiteral("フレックス要員調整"));
}

void フレックス要員調整処理(int)
{
    FlexTable t;
    if (フレックス条件表作成(t, -1) <= 0) return;
    NotBuiltOncePerRun(QStringLiteral("フレックス要員調整"));
}

void 優先割当調整()
{
    if (!anyKindColumn(tcol::優先GRP)) return;
    NotBuiltOncePerRun(QStringLiteral("優先割当調整"));
}

int 警告一覧作成(bool)
{
    NotBuiltOncePerRun(QStringLiteral("警告一覧"));
    return 0;
}

}  // namespace ros
