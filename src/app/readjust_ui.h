// The re-adjustment window frm再調整 ("スケジュール再調整"): it follows the
// cell selected on the roster sheet, and its button turns that shift into
// a rest with a proposed chain of exchanges (readjust.h holds the logic).
// Opened from the roster window's context menu; kept on top, modeless, one
// at a time.
#pragma once

#include "app/readjust.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;


namespace ros {

namespace xl {
class Worksheet;
}

class frm再調整 : public QDialog {
public:
    explicit frm再調整(QWidget* parent = nullptr);

    void Form_Load();
    void Timer1_Timer();
    void cmd再調整_Click();
    void cmd戻す_Click();
    void cmd閉じる_Click();

    ReadjustController& controller() { return ctl_; }

    QLineEdit* txtTargetDay = nullptr;
    QLineEdit* txtID = nullptr;
    QLineEdit* txt氏名 = nullptr;
    QLineEdit* txt勤務名 = nullptr;
    QLineEdit* txtTarget = nullptr;
    QPushButton* cmd再調整 = nullptr;
    QPushButton* cmd戻す = nullptr;
    QPushButton* cmd閉じる = nullptr;
    QTimer Timer1;

protected:
    // The window follows the sheet while it is on the screen only.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool working_ = false;  // its own command asks or works
    void showSelection();
    ReadjustController ctl_;
};

// Show the window (created once, brought to the front afterwards).
frm再調整& ShowReadjustWindow();
// The open window, nullptr when there is none.
frm再調整* ReadjustWindow();
// The roster sheet's context item "スケジュール再調整", offered disabled
// while a command is busy.
void InstallReadjustMenu(xl::Worksheet& rosterSheet);

}  // namespace ros
