// Enter and Esc in the program's windows. The small dialogs (pickers, input
// dialogs) have them as Qt's own dialogs do: Enter presses the focused
// button, or `ok` when the focus is elsewhere (a control that takes Enter
// for itself keeps it). Every window with a button that leaves it without
// going on (キャンセル, 閉じる) has Esc and the title bar's close box do
// what that button does: its own handler runs, its questions included, and
// the window stays open where the handler keeps it open. Editor windows,
// whose grids take Enter, have no button pressed by a stray Enter.
#pragma once

class QAbstractButton;
class QDialog;
class QPushButton;
class QWidget;

namespace ros {

void SetDialogKeys(QDialog* dialog, QPushButton* ok, QPushButton* cancel);
// Esc reaching `window` (no control of it took the key) clicks `cancel`;
// a close the user asks for (the close box, the window manager's close)
// is refused and clicks `cancel` right after, once the close under way
// has ended, so that a handler that closes the window itself closes it.
// The close box is shown. The program's own close() passes untouched.
// Calling it again names another button.
void SetCancelButton(QWidget* window, QAbstractButton* cancel);
void NoEnterButtons(QWidget* window);

}  // namespace ros
