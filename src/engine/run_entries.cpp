/*
 * Keeps one process-wide maker, from which a run context gets its own optimiser on first request.
 */
#include "engine/run_entries.h"

namespace ros {

namespace {
OptimiserMaker gMaker = nullptr;
quint64 gMakerChanges = 0;
}  // namespace

std::unique_ptr<OptimiserHooks> MakeOptimiser()
{
    if (gMaker) return gMaker();
    return std::make_unique<OptimiserHooks>();
}

OptimiserHooks& optimiser(RunContext& c)
{
    if (!c.optimiserPart) c.optimiserPart = MakeOptimiser();
    // Unchecked downcast: optimiserPart must hold an OptimiserHooks.
    return static_cast<OptimiserHooks&>(*c.optimiserPart);
}

void setOptimiserMaker(OptimiserMaker m)
{
    gMaker = m;
    // Also counts nullptr and reinstalling the same maker.
    ++gMakerChanges;
}

quint64 OptimiserMakerChanges() { return gMakerChanges; }

}  // namespace ros
