// frmMsgBox: the window behind MyMsgBox. Plain or rich text with up to
// three highlighted words, up to three buttons, a countdown that reads the
// program's clock, and the copy menu (すべて選択 Ctrl+A, コピー Ctrl+C).
#pragma once

#include "platform/ui/ui.h"

#include <QDialog>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace ros {

class QtUi;

class frmMsgBox : public QDialog {
public:
    explicit frmMsgBox(const MsgBoxRequest& r, QWidget* parent = nullptr);

    // The answer once the window has closed (0 until a button was pressed).
    int answer() const { return answer_; }

    // The countdown tick (every 100 ms while a countdown runs): reads the
    // clock, shows the whole seconds and closes the window at 0.
    void Timer_Wait_Timer();
    // Stops the countdown and empties its field (a click on the text or on
    // the window).
    void StopCountdown();
    bool countdownRunning() const;

    // The copy menu's two commands.
    void mnuSelectAll_Click();
    void mnuCopy_Click();

    // The box that shows the message (plain or rich).
    QWidget* messageBox() const;
    QTextEdit* richBox() const { return txtMsgBox_; }
    QPlainTextEdit* plainBox() const { return txtMsgPlane_; }
    QPushButton* button(int index) const;
    QLineEdit* timeField() const { return txtTime_; }
    QMenu* shortcutMenu() const { return mnuShortcut_; }

    // Esc and the close box: the escape button's answer (a box without
    // buttons closes with none).
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // The close box answers 0 and stores no size (Esc presses the set's
    // cancelling button instead).
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cmdClose_Click(int index);
    void applyHighlights();
    void layoutControls();
    void focusDefault();

    MsgBoxRequest req_;
    int answer_ = answer::None;
    int defaultIndex_ = 0;
    bool sizedOuter_ = false;
    qint64 startMs_ = 0;
    QTextEdit* txtMsgBox_ = nullptr;
    QPlainTextEdit* txtMsgPlane_ = nullptr;
    QFrame* frButton_ = nullptr;
    QPushButton* cmdClose_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* txtTime_ = nullptr;
    QTimer* timerWait_ = nullptr;
    QMenu* mnuShortcut_ = nullptr;
    QAction* mnuSelectAll_ = nullptr;
    QAction* mnuCopy_ = nullptr;
};

// Show the box modally and return its answer (what QtUi calls).
int ShowMyMsgBox(const MsgBoxRequest& r);

}  // namespace ros
