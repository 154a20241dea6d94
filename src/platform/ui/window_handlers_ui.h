// A window's handlers and its end. Two rules hold for every window of the
// program once the guard is installed (once per application, before the
// first window shows):
//
// - No click or key reaches a window that was on the screen and is no
//   longer: a press that came in the same pass as the window's close (Esc
//   and Space at once, a button clicked as the close box is pressed) runs
//   no handler of the closed window.
// - A window that deletes itself when closed (Qt::WA_DeleteOnClose) is not
//   deleted while a guarded handler (platform/ui/guarded_slot.h) that may
//   be its own runs: one that started after the window first showed; nor
//   while a nested loop of its own (platform/ui/nested_loop_ui.h: its
//   menu's, a dialog's it owns) runs, whatever handler opened it. The
//   waits inside a handler run the message loop, which carries out the
//   deletes posted inside it; a window closed during its own handler's
//   wait is kept until that handler has returned, then deleted. Shown
//   again meanwhile (a window kept for reuse), it is not deleted.
//
// A window's timers are its own business: a window whose timer must not
// run once it is closed stops it in its close.
#pragma once

namespace ros {

void InstallWindowHandlerGuard();

}  // namespace ros
