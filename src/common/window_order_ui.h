// The order of the program's windows, kept by one owner: the roster window
// at the bottom, the main window above it, every other window above the
// window it came from. A window stays above another as its window (its
// transient parent, WM_TRANSIENT_FOR on X11, which window managers keep
// above). SetWindowOwner is the one place that names a window's owner, and
// it refuses an owner that would make the window stand above itself,
// directly or through others: Qt walks that chain whenever a modal window
// shows, and a circle in it would hold the program for good.
// User-interface thread only.
#pragma once

class QWidget;

namespace ros {

// The program's main window (the command window beside the roster).
void SetMainFormWindow(QWidget* w);
QWidget* MainFormWindow();
// The roster window the other windows float over (nullptr: none). It is
// the bottom of the order: it never becomes a window of another, and an
// owner named for it before (when it showed before it was registered) is
// taken back.
void SetOrderRosterWindow(QWidget* w);
QWidget* RosterWindow();

// w (its window) becomes a window of `owner` (its window): kept above it.
// False, and w left as it was, where that is refused: no window or the
// same one, w the roster window, or `owner` standing above w already
// (directly or through others) or on a chain that does not end.
bool SetWindowOwner(QWidget* w, QWidget* owner);
// Whether the chain of windows above which `w` stands (its parent's or
// owner's window, and theirs) ends; for every top-level window of the
// program with nullptr.
bool OwnerChainsEnd(const QWidget* w = nullptr);

// bottom false: w becomes a window of the roster window (a window other
// than the main window: of the main window, which stays above the roster
// window) and comes to the front (it may be activated); bottom true: w
// goes behind the other windows without being activated.
void 最前面表示(QWidget* w, bool bottom);
// The windows 最前面表示 put above the roster window back above it (in
// the order they were put there), after the roster window came forward:
// also at every click on the roster window and whenever it becomes active
// (the window manager brings it to the front then).
void RaiseWindowsAboveRoster();

// The watch on the application (once): the roster window's clicks and
// activation raise the windows kept above it, and a window that shows
// while some chain of owners does not end has that circle cut (the window
// shows where the window manager puts it) before Qt walks it.
void InstallWindowOrder();

}  // namespace ros
