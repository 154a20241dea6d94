/*
 * Keeps one shared table of run callbacks, whose starting entries only pass their run's name to
 * NotBuilt until replaced.
 */
#include "optimise/weight_window_runs.h"

#include "common/not_built.h"

namespace ros {

WeightWindowRuns& weightWindowRuns()
{
    static WeightWindowRuns runs{
        [](int) { NotBuilt(WeightWindowRunName(0)); },
        [](int) { NotBuilt(WeightWindowRunName(1)); },
        [](int) { NotBuilt(WeightWindowRunName(2)); },
    };
    return runs;
}

QString WeightWindowRunName(int i)
{
    // Any index but 0 and 1, even a negative one, gets the last name.
    switch (i) {
    case 0: return QStringLiteral("最適化（勤務交換）");
    case 1: return QStringLiteral("最適化（休み交換）");
    default: return QStringLiteral("ランダム入替");
    }
}

}  // namespace ros
