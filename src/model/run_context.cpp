#include "model/run_context.h"

#include "common/random_series.h"
#include "model/judge_script.h"
#include "platform/os/rnd.h"

#include <utility>

namespace ros {

namespace {
RunContext gAdapterContext;
int gScopeDepth = 0;

// The counters of a RunState from one to the other; the message text is
// exchanged, not copied, so neither side shares (and later detaches) it.
void takeCounters(RunState& to, RunState& from)
{
    to.TrialNo = from.TrialNo;
    to.RetryNo = from.RetryNo;
    to.BestTryNo = from.BestTryNo;
    to.StaffSecured = from.StaffSecured;
    to.CreateResult = from.CreateResult;
    to.乱数系列 = from.乱数系列;
    std::swap(to.ShortageMsg, from.ShortageMsg);
}
}  // namespace

float RunContext::rnd(qint32 arg)
{
    VbRandom& gen = random ? *random : seriesGenerator();
    if (乱数系列 < 0) return gen.rnd();
    return gen.rnd(arg > 0 ? static_cast<float>(arg) : 1.0f);
}

RunContext RunContextFromGlobals()
{
    RunContext ctx;
    static_cast<RunState&>(ctx) = gRun;
    ctx.StopFlag = gFlags.StopFlag;
    ctx.judge = CurrentJudgeScript();
    ctx.random = &seriesGenerator();
    return ctx;
}

void StoreRunContext(const RunContext& ctx)
{
    gRun = ctx;
    gFlags.StopFlag = ctx.StopFlag;
}

RunContext& CurrentRunContext() { return gAdapterContext; }

RunScope::RunScope()
{
    if (gScopeDepth++ > 0) return;
    RunContext& c = gAdapterContext;
    takeCounters(c, gRun);
    c.StopFlag = gFlags.StopFlag;
    c.judge = CurrentJudgeScript();
    c.random = &seriesGenerator();
}

RunScope::~RunScope()
{
    if (--gScopeDepth > 0) return;
    // The checks change only the message and may raise the stop flag; what
    // the globals got meanwhile (a script writing gFlags) stays.
    RunContext& c = gAdapterContext;
    std::swap(gRun.ShortageMsg, c.ShortageMsg);
    gFlags.StopFlag = gFlags.StopFlag || c.StopFlag;
}

}  // namespace ros
