#include "engine/pass_support.h"

#include "common/state.h"
#include "model/model_state.h"
#include "model/workbook/roster_colouring.h"
#include "model/run_context.h"
#include "model/workbook/workbook_handles.h"

namespace ros {

void YieldToEvents(RunContext& ctx)
{
    if (ctx.host) ctx.host->poll(ctx);
}

void WriteRosterRange()
{
    if (!xlBook) return;
    const RosterModel& m = gModel;
    WriteAbbrArray(m.Time_Table, NamedRange(QStringLiteral("Time_Table")).resize(m.Mem_Rows, m.Day_Cnt));
}

}  // namespace ros
