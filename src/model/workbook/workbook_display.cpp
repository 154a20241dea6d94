#include "model/workbook/workbook_display.h"

#include "model/workbook/workbook_handles.h"
#include "platform/os/error.h"

namespace ros {

void Cal(bool screenUpdating, bool calcAutomatic, bool enableEvents)
{
    xl::Application* app = xlApp;
    if (!app) return;
    try {
        if (app->enableEvents() != enableEvents) app->setEnableEvents(enableEvents);
    } catch (...) {
    }
    try {
        const int want = calcAutomatic ? xl::calc::Automatic : xl::calc::Manual;
        if (app->calculation() != want) app->setCalculation(want);
    } catch (...) {
    }
    try {
        if (app->screenUpdating() != screenUpdating) app->setScreenUpdating(screenUpdating);
    } catch (...) {
    }
}

}  // namespace ros
