/*
 * Holds one replaceable callback for the whole process; an empty one is not called, and the wait
 * goes on.
 */
#include "platform/ui/window_wait_ui.h"

#include <utility>

namespace ros {

namespace {
WindowWaitBound& bound()
{
    static WindowWaitBound b;
    return b;
}
}  // namespace

void SetWindowWaitBound(WindowWaitBound b) { bound() = std::move(b); }

bool WindowWaitEnds(QWidget* window, qint64 waitedMs)
{
    const WindowWaitBound& b = bound();
    return b && b(window, waitedMs);
}

}  // namespace ros
