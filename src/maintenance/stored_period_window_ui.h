// The stored-period window frm既存シフト読込 ("既存シフト読込"): the list of
// stored periods (n, 開始日, 終了日, 件数, 条件データ), 読み込み, 削除, the
// auto-load option, 全期間表示 and 閉じる. The logic is StoredPeriodForm's.
#pragma once

#include "maintenance/stored_periods.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QWidget;

namespace ros {

class frm既存シフト読込 : public QDialog {
public:
    explicit frm既存シフト読込(QWidget* parent = nullptr);

    StoredPeriodForm& form() { return form_; }

    void Form_Load();
    void cmd読み込み_Click();
    void cmd削除_Click();
    void cmdDispAll_Click();
    void cmd閉じる_Click();

    QWidget* frBottom = nullptr;
    QPushButton* cmd閉じる = nullptr;
    QPushButton* cmd読み込み = nullptr;
    QPushButton* cmd削除 = nullptr;
    QCheckBox* chk最新シフト自動読込 = nullptr;
    QPushButton* cmdDispAll = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer_Unload = nullptr;
    QLabel* lblMsg = nullptr;
    QTreeWidget* ListV = nullptr;

protected:
    // Esc and the close box press 閉じる; a reject() that reaches the
    // window otherwise closes it through its unload step too (which keeps
    // the auto-load choice).
    void reject() override { close(); }
    void closeEvent(QCloseEvent* e) override;

private:
    void showState();
    void showList();
    void takeSelection();

    StoredPeriodForm form_;
    bool filling_ = false;
    size_t shownRows_ = static_cast<size_t>(-1);
    QString shownFirst_;
};

// The menu command's window: shown modeless and waited for until it is
// hidden or closed.
void ShowStoredPeriodWindow();

}  // namespace ros
