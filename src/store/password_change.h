// Changing the database password inside the program: the new password is
// written to a file of its own beside DbPass, then every database the
// program opens (the base database and the samples of rezevu) is rekeyed
// to it, and only then is it stored in DbPass and its own file removed.
// When anything fails on the way, what was rekeyed is rekeyed back, so the
// password file and the databases never disagree; a change cut off is
// finished or dropped by the next start. Backups keep the key they were
// made with.
//
// The password-change dialog (frmDbPassWord) runs its events through
// DbPasswordForm; its window is in password_dialog_ui.
#pragma once

#include <QString>
#include <QStringList>

namespace ros {

// The files a change rekeys: the base database first, then every sample
// (*.md?) of the folder rezevu of the program folder, in name order. A link
// leading out of the folder is left out, and so is a link to a file that is
// listed already (each file is rekeyed once).
QStringList PasswordChangeFiles();

struct PasswordChangeResult {
    bool cancelled = false;  // the user gave up at the question for the current password
    QStringList changed;     // files keyed with the new password now
    QStringList skipped;     // samples left as they were: "name（reason）"
};

// Rekey every file of PasswordChangeFiles from its key to newPassword,
// then store newPassword in DbPass and make it Db_Password. Each file is
// expected under oldPassword; the base database, when it opens with neither
// the old nor the new password, asks once (input box, hidden text) for its
// current password, which then serves the samples too. A sample that
// opens with none of them, or is in use by another process, is skipped and
// listed. The program's connections are closed first.
//
// Raises (RosError) when the base database cannot be opened or is in use
// by another process (nothing changed), when a rekey fails, or when DbPass
// cannot be written: every file rekeyed so far is rekeyed back first.
PasswordChangeResult ChangeDatabasePassword(const QString& oldPassword, const QString& newPassword);

// At start, with the database's lock held and before it is opened: what a
// password change cut off left. The temporaries of password files are
// removed; then, when the new password's file (DbPassPendingFile) is
// there, the database is tried with the stored password first and then
// with the new one. Under the stored one the change never reached it and
// the file goes; under the new one the change is carried to its end
// (ChangeDatabasePassword: the samples, then DbPass) and the new password
// becomes Db_Password. Each step is logged, nothing is asked. The password
// the database opens with when it is the new one, else empty.
QString FinishInterruptedPasswordChange(const QString& database);

// The events of the password-change dialog, without its widgets.
class DbPasswordForm {
public:
    // Load: the stored password of the shared folder's DbPass.
    void load();
    bool accepted() const { return accepted_; }

    // cmdOK (and Enter in the old-password box): true when the text is the
    // stored password (case matters); the messages "パスワードOK" or the
    // refusal are shown.
    bool checkOld(const QString& text);
    // A key in the new-password box: before the old password is accepted
    // the message "旧パスワードを入力して下さい。" is shown and the answer
    // is true (the window empties both boxes and goes back to the old one).
    bool refuseNewBeforeAccepted();

    enum class Go {
        EmptyNew,   // "新しいパスワードを入力して下さい。": back to the new box
        Mismatch,   // "確認用パスワードが違います。": back to the confirmation
        Changed,    // "変更完了！": the window closes
        NotChanged  // cancelled or failed (shown): nothing changed, the window stays
    };
    // cmdGo(0): check the two boxes and change the password.
    Go change(const QString& newPassword, const QString& confirmation);

private:
    QString stored_;
    bool accepted_ = false;
};

// The launcher of the main window and of the start-up's wrong-password
// branch: shows the password-change dialog modally (the UI seam's decision
// "frmDbPassWord"). True when the password was changed.
bool ShowDbPasswordDialog();

}  // namespace ros
