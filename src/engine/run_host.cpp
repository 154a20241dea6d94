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

void setRunHost(RunHost* h) { gHost = h; }
void setFallbackRunHost(RunHost* h) { gFallback = h; }

RunHost& headlessRunHost()
{
    static HeadlessHost h;
    return h;
}

}  // namespace ros
