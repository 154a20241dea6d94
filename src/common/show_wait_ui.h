// Showing a window modeless while the caller waits for it.
#pragma once

class QWidget;

namespace ros {

// Shows w modeless and returns once it is gone: closed (not merely hidden),
// a dialog ended by done() (accept, reject, Esc), or destroyed. Waits in
// 10 ms slices with the message loop running.
void ShowAndWait(QWidget* w);
// Shows w modeless and returns once it is no longer visible (hidden,
// closed or destroyed); polls every 100 ms. Such a window leaves the main
// window free: while it is waited for, the planner's commands start beside
// the command that waits (MainWindowFree, common/main_busy.h).
void ShowAndWaitVisible(QWidget* w);
// Hides w (hide) or closes it; a null window is ignored.
void HideOrUnload(QWidget* w, bool hide);

}  // namespace ros
