#include "model/workbook/cal_events.h"

#include "common/stop_wait.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_format.h"

namespace ros {

void CalDoEvents(bool& flag)
{
    if (xlApp) {
        xlApp->setScreenUpdating(flag);
        xlApp->setCalculation(flag ? xl::calc::Automatic : xl::calc::Manual);
        xlApp->setEnableEvents(false);
    }
    DoEvents();
}

}  // namespace ros
