// The one seam through which the program asks the user anything: message
// boxes, input boxes, file and folder dialogs and the decisions of the
// program's own dialogs. The program installs the real windows; tests
// install a scripted answerer, so no test ever blocks on a dialog.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QStringList>

namespace ros {

// Answers of a message box, numbered as the platform numbers them.
namespace answer {
constexpr int None = 0;  // closed without a button, or the countdown ran out
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace answer

// Button-set and flag values of the buttons argument.
namespace btn {
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;  // platform box only
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
constexpr int SystemModal = 4096;
}  // namespace btn

// One message-box request: MyMsgBox's whole parameter list. The platform's
// plain message box (MsgBox) uses prompt, buttons and title only.
struct MsgBoxRequest {
    enum class Kind { Own, Platform };
    Kind kind = Kind::Own;
    QString prompt;
    int buttons = 0;
    QString title;
    int width = 0;   // pixels; 0 keeps the design size
    int height = 0;
    int waitMs = 0;  // countdown; 0 or less = none
    QString text1;
    qint32 colour1 = -1;
    QString text2;
    qint32 colour2 = -1;
    QString text3;
    qint32 colour3 = -1;
    qint32 mode = -1;  // 1 = plain text box, else rich text with highlights
    // The platform box stays above every other window, another program's
    // too: for a box that no window of the program's own stands under.
    bool stayOnTop = false;
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool secret = false;  // a password: the typed text is not shown
};

struct FileDialogRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString title;
    QString initialDir;
    QString fileName;    // proposed name (save) or preselected file
    QString filter;      // Qt filter text: "CSV (*.csv);;All (*)"
    QString defaultExt;  // added on save when the name has none
    // Open: several files may be chosen; the answer is then their full
    // paths joined by NUL characters.
    bool multiple = false;
    // The filter shown first, counted from 1 in the filter text (0: the
    // first one).
    int filterIndex = 0;
    // When set, receives the number (from 1) of the filter the user chose;
    // left as it is when the dialog is cancelled.
    int* chosenFilter = nullptr;
    // Folder: the dialog offers no "new folder" command.
    bool noNewFolder = false;
};

class Ui {
public:
    virtual ~Ui() = default;
    // Answer 0..7 (see answer::).
    virtual int msgBox(const MsgBoxRequest& r) = 0;
    // The text entered; cancelled = true when the user cancelled.
    virtual QString inputBox(const InputBoxRequest& r, bool* cancelled) = 0;
    // The chosen path; empty when cancelled.
    virtual QString fileDialog(const FileDialogRequest& r) = 0;
    // The decision of one of the program's own dialogs, named by the dialog
    // (for example "frm分析結果"): the real implementation shows the window,
    // a scripted one answers from its script.
    virtual Value decide(const QString& dialog, const Value& request) = 0;
};

// The seam in use. Until the program installs its windows it is a plain
// answerer that writes each question to the error stream and takes the
// default answer (the default button), so that nothing ever blocks.
Ui& ui();
void setUi(Ui* u);

class ScopedUi {
public:
    explicit ScopedUi(Ui* u);
    ~ScopedUi();
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

private:
    Ui* previous_;
};

// For a command that drives another window unattended (publishing loads
// the editors to copy their tables and pictures): while it lives, nothing
// that window asks is shown. Each message box is answered with its
// default button and its title and text are kept for the command's own
// report; an input box is cancelled, a file dialog chooses nothing and a
// dialog's decision is Empty.
class UnattendedUi final : public Ui {
public:
    UnattendedUi();
    ~UnattendedUi() override;
    UnattendedUi(const UnattendedUi&) = delete;
    UnattendedUi& operator=(const UnattendedUi&) = delete;

    int msgBox(const MsgBoxRequest& r) override;
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override;
    QString fileDialog(const FileDialogRequest& r) override;
    Value decide(const QString& dialog, const Value& request) override;

    // What the boxes said, one entry per box: "title: text" (the title
    // left out when empty), line breaks kept.
    const QStringList& said() const { return said_; }

private:
    ScopedUi scope_;
    QStringList said_;
};

// Convenience wrappers.
// The platform's message box (MsgBox): prompt, buttons, title.
int MsgBox(const QString& prompt, int buttons = btn::OkOnly, const QString& title = QString());

// The answer that a box's default button gives (first, second or third
// button of its set).
int defaultAnswer(int buttons);
// The answers of a button set, left to right.
QList<int> answersOf(int buttons);

}  // namespace ros
