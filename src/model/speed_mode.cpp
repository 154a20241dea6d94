/*
 * Switches screen updating, events and automatic calculation off during bulk work and restores the
 * recorded settings when the outermost nested call ends.
 */
#include "model/speed_mode.h"

#include "model/workbook_handles.h"
#include "platform/sheet/sheet_format.h"

namespace ros {

namespace {
struct SpeedRecord {
    bool screenUpdating = true;
    bool events = true;
    int calculation = xl::calc::Automatic;
} gRecord;
// Nested speed modes (a loader that calls a writer) keep the state found by
// the outermost one.
int gDepth = 0;
}  // namespace

void ExcelSpeedOn()
{
    if (!xlApp) return;
    if (gDepth++ > 0) return;
    gRecord.screenUpdating = xlApp->screenUpdating();
    xlApp->setScreenUpdating(false);
    gRecord.events = xlApp->enableEvents();
    xlApp->setEnableEvents(false);
    gRecord.calculation = xlApp->calculation();
    xlApp->setCalculation(xl::calc::Manual);
}

void ExcelSpeedOff()
{
    if (!xlApp) return;
    if (gDepth > 0 && --gDepth > 0) return;
    xlApp->setEnableEvents(gRecord.events);
    xlApp->setCalculation(gRecord.calculation);
    xlApp->setScreenUpdating(gRecord.screenUpdating);
}

bool ExcelSpeedActive() { return gDepth > 0; }

void ExcelSpeedReset()
{
    if (gDepth == 0) return;
    // Depth 1 makes the next call the outermost exit, however many levels are open. Without an
    // application that call returns early, so the depth is cleared separately afterwards.
    gDepth = 1;
    ExcelSpeedOff();
    gDepth = 0;
}

}  // namespace ros
