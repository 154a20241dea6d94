/*
 * Turns one flag into the workbook's updating and calculation switches, then runs waiting
 * messages.
 */
#include "model/workbook/cal_events.h"

#include "common/stop_wait.h"
#include "model/workbook/workbook_display.h"
#include "platform/sheet/sheet_format.h"

namespace ros {

void CalDoEvents(bool& flag)
{
    SetWorkbookSwitches(flag, flag ? xl::calc::Automatic : xl::calc::Manual, false);
    DoEvents();
}

}  // namespace ros
