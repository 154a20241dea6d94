// Enter and Esc in the program's small dialogs (pickers, input dialogs), as
// Qt's own dialogs have them: Enter presses the focused button, or `ok`
// when the focus is elsewhere (a control that takes Enter for itself keeps
// it); Esc and the close box press `cancel`. And the opposite for editor
// windows, whose grids take Enter: no button is pressed by a stray Enter.
#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace ros {

void SetDialogKeys(QDialog* dialog, QPushButton* ok, QPushButton* cancel);
void NoEnterButtons(QWidget* window);

}  // namespace ros
