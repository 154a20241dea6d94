#include "engine/run_host.h"

#include "platform/ui/ui.h"

namespace ros {

namespace {
RunHost* gHost = nullptr;
RunHost* gFallback = nullptr;

class HeadlessHost final : public RunHost {};
}  // namespace

int RunHost::ask(const QString&, int buttons, const QString&) { return defaultAnswer(buttons); }
void RunHost::clearStop(RunContext& c) { c.StopFlag = false; }

RunHost& runHost()
{
    if (gHost) return *gHost;
    return gFallback ? *gFallback : headlessRunHost();
}

// The adapters' context yields to the host a run would get.
void setRunHost(RunHost* h)
{
    gHost = h;
    setAdapterYield(gHost ? gHost : gFallback);
}

void setFallbackRunHost(RunHost* h)
{
    gFallback = h;
    setAdapterYield(gHost ? gHost : gFallback);
}

RunHost& HostOf(RunContext& c)
{
    RunHost* h = dynamic_cast<RunHost*>(c.host);
    return h ? *h : headlessRunHost();
}

RunHost& headlessRunHost()
{
    static HeadlessHost h;
    return h;
}

}  // namespace ros
