// The order of the program's windows, kept by one owner: the roster window
// at the bottom, the main window above it, every other window above the
// window it came from. A window stays above another as its window (its
// transient parent, WM_TRANSIENT_FOR on X11, which window managers keep
// above). Qt walks that chain of owners whenever a modal window shows, and
// at every change of an owner while one is up: a circle in it (a window
// standing above itself, directly or through others) holds the program
// for good.
//
// Two hands name owners. Qt names one itself from the widget parents: a
// window with a parent widget (QWidget(parent, Qt::Window), QDialog(parent))
// becomes a window of its parent's window when its native window is made,
// and again at every setParent(…, Qt::Window) and setWindowFlags of it.
// The order does not control that; a widget tree never loops, so Qt's
// owners alone make no circle. SetWindowOwner is the one place where this
// program names an owner otherwise, and it refuses an owner that would make
// a circle now or at Qt's next naming (the owner reaching the window by
// owners and parent widgets alike). What remains is a circle closed by Qt's
// hand afterwards (a window already below another given that one, or a
// window above it, as its parent widget: the roster or the main window
// given a parent, a window re-parented with Qt::Window): the watch cuts it
// as soon as Qt has named the owner (its ParentChange or WinIdChange),
// before the window shows. With a modal window up, though, Qt walks the
// new chain inside that very call, before the watch can act: no path may
// give such a window a parent widget. OwnersAndParentsEnd tells whether one
// could (the tests ask it after every command).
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
// same one, w the roster window, `owner` on a chain that does not end, or
// `owner` standing above w already (directly or through others) or coming
// to at Qt's next naming (through the windows of parent widgets too).
bool SetWindowOwner(QWidget* w, QWidget* owner);
// Whether the chain of windows above which `w` stands (its parent's or
// owner's window, and theirs) ends; for every top-level window of the
// program with nullptr.
bool OwnerChainsEnd(const QWidget* w = nullptr);
// Whether no window of the program could come to stand above itself: the
// owners as they are, together with the owners Qt names from the parent
// widgets at its next naming, make no circle.
bool OwnersAndParentsEnd();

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
// activation raise the windows kept above it, and a circle of owners is
// cut (its windows show where the window manager puts them) as a window
// shows, and as soon as Qt has named a window's owner from its parent
// widget (see above).
void InstallWindowOrder();

}  // namespace ros
