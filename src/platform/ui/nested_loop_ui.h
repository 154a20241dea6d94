// The nested loops of the windows. A menu, dialog or box run with exec()
// runs a message loop of its own on the stack of the handler that opened
// it, and that loop delivers everything else: a click on another window
// (the main window's 閉じる while the roster sheet's context menu is
// open), a signal's exit, a timer. A command of another window that
// destroys the window the loop belongs to would free the menu or dialog
// (its child) under its own exec(), and the handler that opened it would
// return into a destroyed widget.
//
// So no window is destroyed while a nested loop of its own runs:
//
// - Every menu, dialog or box run with exec() runs inside a NestedLoop
//   (ExecMenu and ExecDialog make one). The loop belongs to the menu or
//   dialog and to every widget above it by parents: its parent, the
//   window of that, a window that owns that one.
// - DestroyWindow(w) deletes a window in which no nested loop runs at
//   once. One in which a loop runs is hidden at once, the menus whose
//   loops run in it are closed (a menu holds nothing typed), and it is
//   deleted once the last of those loops has returned, when the handler
//   that opened it has returned too (a delete posted then). A dialog's
//   loop is left to its end: what the planner types there is not lost.
// - A window that deletes itself on close (Qt::WA_DeleteOnClose) is kept
//   while a loop runs in it, and deleted once the loop has returned
//   (window_handlers_ui.h).
#pragma once

#include <QPointer>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace ros {

class NestedLoop {
public:
    // The loop that `box` (a menu, a dialog, a message box, or the window
    // a static dialog function opens its dialog on) runs while this lives.
    explicit NestedLoop(QWidget* box);
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    QPointer<QWidget> box_;
};

// menu.exec(at) and dialog.exec() inside a NestedLoop.
QAction* ExecMenu(QMenu& menu, const QPoint& at);
int ExecDialog(QDialog& dialog);

// Whether a nested loop runs whose box is `w` or a widget below it (a
// child, a window it owns).
bool NestedLoopRunsIn(const QWidget* w);
// The number of nested loops running now (any window's).
int NestedLoopsRunning();

// Deletes `window` now, or, when a nested loop runs in it, as the header
// says: hidden now, its menus closed, deleted after its last loop.
void DestroyWindow(QWidget* window);
// Closes the menus whose loops run in `w` (their exec() returns nothing
// chosen once the loop is back).
void CloseMenusIn(const QWidget* w);

// Called each time a nested loop has returned (an empty function removes
// it); it must not throw. The windows' guard keeps its windows by it.
void SetNestedLoopEndHook(std::function<void()> hook);

}  // namespace ros
