// The seam answered by real windows: plain Qt dialogs, and the program's own
// windows for the decisions they register.
#pragma once

#include "platform/ui/ui.h"

#include <QHash>
#include <QList>

#include <functional>

class QInputDialog;
class QMessageBox;
class QPushButton;
class QWidget;

namespace ros {

// The platform message box of a request, ready to be shown: caption, icon,
// buttons (added in the order of *answers) and default button. The prompt
// is plain text: a name from data or the file system is never read as
// markup. A long run without a place to break (a file name, a path) may
// break across lines, so that the box stays narrower than the screen;
// Ctrl+C copies the prompt as given (its selected part where one is).
// A prompt taller than the screen leaves for it scrolls in a frame of that
// height, so that the box and its buttons stay on the screen.
// Esc and the close box press the escape button: Cancel where the set has
// one, else No, else Abort; the only button of a one-button set.
void SetUpMessageBox(QMessageBox& box, const MsgBoxRequest& r, QList<QPushButton*>* buttons, QList<int>* answers);
// The answer Esc gives for a button set (answer::None: no button is).
int escapeAnswer(int buttons);
// The input dialog of a request, ready to be shown; its prompt is plain
// text too, and wraps as a message box's does.
void SetUpInputDialog(QInputDialog& dlg, const InputBoxRequest& r);

// The window that asks: the modal window in front; else the active window,
// unless a shown window of the program is kept on top and the active one is
// not (nor does it stand above such a window): that window then; else the
// active window (nullptr: none, the focus on its way between two windows).
// A box opens centred over it and stays above it. The box is a child of it
// made on the heap: a window closed and deleted while its box is open
// takes the box with it, and the answer is then None.
QWidget* AskingWindow();

// Keeps a box that asks (a message box, an input box, a dialog of the
// seam) the active window from the moment it shows until it is answered:
// it raises and activates itself as it shows, and again whenever the
// active window becomes another window of the program (a click on a window
// it blocks, a late raise of the main window or an editor, the focus a
// closing window hands back) while it is the modal window in front. A
// window above it (its menu, a box of its own) and another program's
// window are left alone. Its keys (Return, Esc, Tab) then reach it. The
// keeper is a child of the box and goes with it.
void KeepActiveWhileShown(QWidget* box);
// Whether a box kept so stands on the screen now: the program activates
// no other window of its own meanwhile.
bool BoxAsks();

class QtUi : public Ui {
public:
    using Decider = std::function<Value(const Value&)>;

    int msgBox(const MsgBoxRequest& r) override;
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override;
    QString fileDialog(const FileDialogRequest& r) override;
    Value decide(const QString& dialog, const Value& request) override;

    // A window that answers a named decision registers itself here.
    void setDecider(const QString& dialog, Decider d) { deciders_.insert(dialog, std::move(d)); }
    // The message box of the program (replaces the plain QMessageBox).
    void setMsgBox(std::function<int(const MsgBoxRequest&)> f) { ownMsgBox_ = std::move(f); }

private:
    QHash<QString, Decider> deciders_;
    std::function<int(const MsgBoxRequest&)> ownMsgBox_;
};

}  // namespace ros
