// The backup manager window frmバックアップ ("バックアップ"): the two backup
// settings with "変更", the list of copies with the selected copy's date
// and comment, 復元, 削除, the manual copy 保存, 再読込, フォルダを開く, the help
// links and the two close buttons. The logic is BackupManager's.
#pragma once

#include "maintenance/backup_manager.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ros {

class frmバックアップ : public QDialog {
public:
    explicit frmバックアップ(QWidget* parent = nullptr);

    BackupManager& manager() { return manager_; }

    void Form_Load();
    void lstBackup_Click();
    void lstBackup_KeyDown(int keyCode);
    void cmdEdit_Click();
    void cmdCancel_Click();
    void txtComment_Change(const QString& text);
    // The comment cut to what a copy's name holds, and the window says so.
    void txtComment_Fit();
    void showCommentCut();
    void cmdSave_Click();
    void cmd復元_Click();
    void cmd削除_Click();
    void cmd保存_Click();
    void cmdRefresh_Click();
    void cmdOpenFolder_Click();
    void cmdClose_Click(int index);

    QTabWidget* TabStrip1 = nullptr;
    QGroupBox* Fr[2] = {nullptr, nullptr};
    QComboBox* cmbData[2] = {nullptr, nullptr};
    QPushButton* cmd保存 = nullptr;
    QLabel* lblSetting1 = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* Label26 = nullptr;
    QListWidget* lstBackup = nullptr;
    QLineEdit* txtSelect = nullptr;
    QPushButton* cmd復元 = nullptr;
    QPushButton* cmd削除 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdOpenFolder = nullptr;
    QGroupBox* frEdit = nullptr;
    QLineEdit* txtComment = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblBackup = nullptr;
    QPushButton* Label2 = nullptr;
    QPushButton* cmdClose[2] = {nullptr, nullptr};
    QTimer* Timer_Unload = nullptr;

protected:
    // Esc closes as the title bar's close box does, so the wait for the
    // window ends.
    void reject() override { close(); }
    void closeEvent(QCloseEvent* e) override;

private:
    // Show the manager's state: settings, list (selecting its selection),
    // the comment area and the buttons.
    void showState();
    void showSelection();

    BackupManager manager_;
    bool filling_ = false;
};

// The menu command's window: shown modeless and waited for until closed
// (the editor frame's show step).
void ShowBackupWindow();

}  // namespace ros
