#include "optimise/best_shift_restore.h"

#include "common/not_built.h"

#include <utility>

namespace ros {

namespace {
BestShiftRestoreSteps& steps()
{
    static BestShiftRestoreSteps s;
    return s;
}
}  // namespace

void setBestShiftRestore(BestShiftRestoreSteps s) { steps() = std::move(s); }

bool RestoreBestShiftCandidate(int n)
{
    if (steps().restore) return steps().restore(n);
    NotBuilt(QStringLiteral("ベストシフト復元"));
    return false;
}

void FinishRestoredRoster(const QString& outcome)
{
    if (steps().finish) steps().finish(outcome);
}

}  // namespace ros
