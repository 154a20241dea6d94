#include "engine/run_entries.h"

namespace ros {

namespace {

OptimiserMaker gMaker = nullptr;

std::unique_ptr<OptimiserHooks> make(bool windowsView)
{
    if (gMaker) return gMaker(windowsView);
    return std::make_unique<OptimiserHooks>();
}

std::unique_ptr<OptimiserHooks>& windowsView()
{
    static std::unique_ptr<OptimiserHooks> view;
    return view;
}

}  // namespace

OptimiserHooks& optimiser(RunContext& c)
{
    if (!c.optimiserPart) c.optimiserPart = make(false);
    return static_cast<OptimiserHooks&>(*c.optimiserPart);
}

OptimiserHooks& optimiser()
{
    std::unique_ptr<OptimiserHooks>& v = windowsView();
    if (!v) v = make(true);
    return *v;
}

void setOptimiserMaker(OptimiserMaker m)
{
    gMaker = m;
    windowsView().reset();
}

}  // namespace ros
