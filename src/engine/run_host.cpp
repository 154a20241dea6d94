/*
 * Gives the base host's default answers and finds a context's host, falling back to one shared
 * static quiet host.
 */
#include "engine/run_host.h"

#include "platform/ui/ui.h"

namespace ros {

int RunHost::ask(const QString&, int buttons, const QString&) { return defaultAnswer(buttons); }
void RunHost::clearStop(RunContext& c) { c.StopFlag = false; }

RunHost& HostOf(RunContext& c)
{
    if (RunHost* h = dynamic_cast<RunHost*>(c.host)) return *h;
    static RunHost quiet;
    return quiet;
}

}  // namespace ros
