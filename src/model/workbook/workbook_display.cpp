/*
 * Writes the application's three switches, comparing each with its present value first. Cal
 * translates a yes or no into the calculation mode, and DisplayRestore uses Cal to turn all three
 * on, whatever they were before.
 */
#include "model/workbook/workbook_display.h"

#include "common/notices.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/error.h"

namespace ros {

void SetWorkbookSwitches(bool screenUpdating, int calculation, bool enableEvents)
{
    xl::Application* app = xlApp;
    if (!app) return;
    try {
        // Each switch has its own try, so one that fails does not keep the others from being
        // written.
        if (app->enableEvents() != enableEvents) app->setEnableEvents(enableEvents);
    } catch (...) {
    }
    try {
        if (app->calculation() != calculation) app->setCalculation(calculation);
    } catch (...) {
    }
    try {
        if (app->screenUpdating() != screenUpdating) app->setScreenUpdating(screenUpdating);
    } catch (...) {
    }
}

void Cal(bool screenUpdating, bool calcAutomatic, bool enableEvents)
{
    SetWorkbookSwitches(screenUpdating, calcAutomatic ? xl::calc::Automatic : xl::calc::Manual, enableEvents);
}

DisplayRestore::~DisplayRestore()
{
    try {
        DspSplashMsg(QString());
        Cal(true, true, true);
    } catch (...) {
    }
}

}  // namespace ros
