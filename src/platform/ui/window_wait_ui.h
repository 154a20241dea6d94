// A bound on the waits for a window (ShowAndWait and ShowAndWaitVisible).
// The program waits for a window as long as it stands; the tests set a
// bound, so that a window that never goes (its close refused, the step
// that was to close it never run) fails its test with the window it
// waited for instead of holding the test until its time runs out.
#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

namespace ros {

// Asked at each turn of a wait with the window waited for and how long it
// has been waited for on the clock in use: true ends the wait as if the
// window had gone.
using WindowWaitBound = std::function<bool(QWidget* window, qint64 waitedMs)>;
void SetWindowWaitBound(WindowWaitBound bound);
// Whether the wait for the window ends at this turn (never without a bound).
bool WindowWaitEnds(QWidget* window, qint64 waitedMs);

}  // namespace ros
