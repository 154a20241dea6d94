#include "common/window_activation.h"

namespace ros {

namespace {
std::function<void()>& activator()
{
    static std::function<void()> fn;
    return fn;
}
}  // namespace

void ActivateExcelWindow()
{
    if (activator()) activator()();
}

void SetExcelWindowActivator(std::function<void()> fn) { activator() = std::move(fn); }

}  // namespace ros
