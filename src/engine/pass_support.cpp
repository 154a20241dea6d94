#include "engine/pass_support.h"

#include "model/run_context.h"

namespace ros {

void YieldToEvents(RunContext& ctx)
{
    if (ctx.host) ctx.host->poll(ctx);
}

}  // namespace ros
