#include "model/run_context.h"

#include "common/random_series.h"
#include "common/state.h"
#include "model/judge_script.h"
#include "model/problem.h"
#include "common/stop_wait.h"
#include "platform/os/clock.h"
#include "platform/os/rnd.h"
#include "platform/os/vb.h"

#include <algorithm>
#include <cassert>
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

VbRandom& RunContext::series()
{
    assert(random && "a run draws from a series of its own (RunContext::random)");
    return random ? *random : spareSeries;
}

float RunContext::rnd(qint32 arg)
{
    VbRandom& gen = series();
    if (乱数系列 < 0) return gen.rnd();
    return gen.rnd(arg > 0 ? static_cast<float>(arg) : 1.0f);
}

namespace {
template <class T>
void shuffle(RunContext& ctx, std::vector<T>& v, qint32 n)
{
    if (v.empty()) return;
    n = std::min<qint32>(n, static_cast<qint32>(v.size()) - 1);
    if (n <= 0) return;
    const float span = static_cast<float>(n);
    for (qint32 k = 0; k < 2 * n; ++k) {
        qint32 a = 1 + static_cast<qint32>(vb::Int(span * ctx.rnd(ctx.乱数系列)));
        qint32 b = 1 + static_cast<qint32>(vb::Int(span * ctx.rnd(ctx.乱数系列)));
        a = std::clamp(a, 1, n);
        b = std::clamp(b, 1, n);
        std::swap(v[static_cast<size_t>(a)], v[static_cast<size_t>(b)]);
    }
}
}  // namespace

void Shuffle16(RunContext& ctx, std::vector<qint16>& values, qint32 n) { shuffle(ctx, values, n); }
void Shuffle32(RunContext& ctx, std::vector<qint32>& values, qint32 n) { shuffle(ctx, values, n); }

void RandomPermutation16(RunContext& ctx, std::vector<qint16>& values, qint32 n)
{
    if (n <= 0) return;
    if (static_cast<qint32>(values.size()) < n + 1) values.resize(static_cast<size_t>(n) + 1);
    for (qint32 i = 1; i <= n; ++i) values[static_cast<size_t>(i)] = static_cast<qint16>(i);
    Shuffle16(ctx, values, n);
}

bool DaysAdjustOn(const Problem& p, const RunContext& c) { return p.settings.Sw_勤務日数調整 && !c.daysAdjustOff; }

namespace {
class ProcessYieldImpl final : public RunYield {
public:
    void poll(RunContext& c) override
    {
        const qint64 now = clock().msecs();
        if (now - c.lastYield >= 10 || now < c.lastYield) {
            c.lastYield = now;
            DoEvents();
        }
        if (gFlags.StopFlag) c.StopFlag = true;
    }
};

RunYield* gAdapterYield = nullptr;
}  // namespace

RunYield& ProcessYield()
{
    static ProcessYieldImpl y;
    return gAdapterYield ? *gAdapterYield : y;
}

void setAdapterYield(RunYield* y) { gAdapterYield = y; }

RunContext RunContextFromGlobals()
{
    RunContext ctx;
    static_cast<RunState&>(ctx) = gRun;
    ctx.StopFlag = gFlags.StopFlag;
    ctx.judge = CurrentJudgeScript();
    ctx.random = &seriesGenerator();
    ctx.host = &ProcessYield();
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
    // The adapters work on the loaded model, whose checks draw from the
    // process's series.
    c.random = &seriesGenerator();
    c.host = &ProcessYield();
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
