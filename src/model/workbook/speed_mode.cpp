/*
 * Counts nested speed modes in one process-wide depth and record. The first On reads the three
 * switches before turning them off, and the Off that returns the depth to zero writes them back
 * through SetWorkbookSwitches.
 */
#include "model/workbook/speed_mode.h"

#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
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
    gRecord.events = xlApp->enableEvents();
    gRecord.calculation = xlApp->calculation();
    SetWorkbookSwitches(false, xl::calc::Manual, false);
}

void ExcelSpeedOff()
{
    if (!xlApp) return;
    // On, On, Off, Off runs the depth 1, 2, 1, 0: only the last call restores.
    if (gDepth > 0 && --gDepth > 0) return;
    SetWorkbookSwitches(gRecord.screenUpdating, gRecord.calculation, gRecord.events);
}

bool ExcelSpeedActive() { return gDepth > 0; }

void ExcelSpeedForget()
{
    gDepth = 0;
    gRecord = SpeedRecord();
}

void ExcelSpeedReset()
{
    if (gDepth == 0) return;
    // Whatever the depth, one Off now restores.
    gDepth = 1;
    ExcelSpeedOff();
    gDepth = 0;
}

}  // namespace ros
