#include "engine/pass_support.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "model/model_state.h"
#include "model/roster_colouring.h"
#include "model/run_context.h"
#include "model/workbook_handles.h"
#include "platform/os/clock.h"

namespace ros {

void YieldToEvents(RunContext& ctx)
{
    static qint64 last = 0;
    const qint64 now = clock().msecs();
    if (now - last >= 10 || now < last) {
        last = now;
        DoEvents();
    }
    if (gFlags.StopFlag) ctx.StopFlag = true;
}

void WriteRosterRange()
{
    if (!xlBook) return;
    const RosterModel& m = gModel;
    WriteAbbrArray(m.Time_Table, NamedRange(QStringLiteral("Time_Table")).resize(m.Mem_Rows, m.Day_Cnt));
}

}  // namespace ros
