#include "optimise/weight_window_runs.h"

#include "common/not_built.h"

#include <QString>

namespace ros {

WeightWindowRuns& weightWindowRuns()
{
    static WeightWindowRuns runs{
        [](int) { NotBuilt(QStringLiteral("最適化（勤務交換）")); },
        [](int) { NotBuilt(QStringLiteral("最適化（休み交換）")); },
        [](int) { NotBuilt(QStringLiteral("ランダム入替")); },
    };
    return runs;
}

}  // namespace ros
