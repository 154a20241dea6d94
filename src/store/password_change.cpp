#include "store/password_change.h"

#include "common/folders.h"
#include "common/files.h"
#include "common/state.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "store/password_file.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace ros {

namespace {

struct Rekeyed {
    QString file;
    QString fromKey;
};

// Whether the file opens and reads with the key.
bool readsWith(const QString& file, const QString& key)
{
    db::Connection cn;
    if (!cn.open(file, key).ok()) return false;
    try {
        cn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        return true;
    } catch (const RosError&) {
        return false;
    }
}

// Rekey the open connection's file and close it; then check with a new
// connection that the file reads with the new key, since the engine can
// report success for a rekey it could not write (another connection
// reading the file).
void rekeyAndCheck(db::Connection& cn, const QString& newKey)
{
    const QString file = cn.path();
    cn.rekey(newKey);
    cn.close();
    if (!readsWith(file, newKey))
        throw RosError(db::dberr::Busy, QStringLiteral("ファイルを書き換えられませんでした（他の接続が使用中です）。"));
}

// Why an opened file may not be rekeyed: a key of ours opened it (every
// page it reads carries the key's check), but a page that fails the quick
// integrity check would be rewritten damaged under the new key. Empty when
// the file is sound.
QString whyNotOurs(db::Connection& cn)
{
    try {
        if (!cn.quickCheck().isEmpty()) return QStringLiteral("ファイルが壊れています");
    } catch (const RosError& e) {
        return e.description();
    }
    return QString();
}

// Put the files back on their old keys, newest change first. The files
// that could not be put back are returned (and logged).
QStringList rekeyBack(const std::vector<Rekeyed>& done, const QString& newPassword)
{
    QStringList failed;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        db::Connection cn;
        const db::OpenResult r = cn.open(it->file, newPassword);
        QString why = r.ok() ? QString() : r.message;
        if (r.ok()) {
            try {
                rekeyAndCheck(cn, it->fromKey);
            } catch (const RosError& e) {
                why = e.text();
            }
        }
        if (!why.isEmpty()) {
            failed << QFileInfo(it->file).fileName();
            LogOut(QStringLiteral("パスワード変更の取り消しに失敗: ") + it->file + u' ' + why.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        }
    }
    return failed;
}

// A change that failed: the files it rekeyed go back to their old keys;
// a DbPass that the store had replaced already (only its folder's sync
// failed) gets the old password back, synced, unless the base database
// stayed on the new one. The new password's own file stays only while the
// base database is on the new password and DbPass does not name it: the
// next start then finishes the change. The error tells what state the
// files are left in.
[[noreturn]] void failAfterRollback(const RosError& e, const std::vector<Rekeyed>& done, const QString& oldPassword,
                                    const QString& newPassword, const QString& what)
{
    QStringList left = rekeyBack(done, newPassword);
    const QString baseName = QFileInfo(BaseDbFile()).fileName();
    const bool baseOnNew = readsWith(BaseDbFile(), newPassword);
    if (baseOnNew && !left.contains(baseName)) left.prepend(baseName);
    QString stored = ReadDbPassword(DbPassFile());
    QString passFileFailure;
    if (!baseOnNew && stored == newPassword && oldPassword != newPassword) {
        try {
            SaveDbPassword(oldPassword);
        } catch (const RosError& again) {
            passFileFailure = again.text();
            LogOut(QStringLiteral("パスワード変更の取り消しでパスワードファイルを戻せません: ") +
                   QString(passFileFailure).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        }
        // A store whose folder's sync failed has replaced the file all the same.
        stored = ReadDbPassword(DbPassFile());
    }
    const bool passFileOnNew = stored == newPassword;
    if (!baseOnNew || passFileOnNew) {
        if (QString why; !durable::Remove(DbPassPendingFile(), &why))
            LogOut(QStringLiteral("パスワード変更の一時ファイルを削除できません: ") + QDir::toNativeSeparators(DbPassPendingFile()) + u' ' + why);
    }
    QString text = what + QStringLiteral("\r\n") + e.text() + QStringLiteral("\r\n\r\n");
    if (left.isEmpty() && !passFileOnNew) {
        // Every file on its old key again and DbPass naming it.
        text += QStringLiteral("パスワードは変更されていません。");
    } else {
        QStringList state;
        if (!left.isEmpty()) state << QStringLiteral("新しいパスワードのまま残ったファイル: ") + left.join(QStringLiteral("、"));
        if (!baseOnNew && passFileOnNew)
            state << QStringLiteral("データベースは元のパスワードに戻しましたが、パスワードファイル（DbPass）は新しいパスワードのままです。\r\n") +
                         passFileFailure;
        else if (baseOnNew)
            state << (passFileOnNew ? QStringLiteral("パスワードファイル（DbPass）は新しいパスワードです。")
                                    : QStringLiteral("パスワードの変更は次回の起動時に完了します。"));
        text += state.join(QStringLiteral("\r\n"));
    }
    throw RosError(e.number(), text);
}

}  // namespace

QStringList PasswordChangeFiles()
{
    QStringList files{BaseDbFile()};
    QDir samples(InProgramFolder(QStringLiteral("rezevu")));
    samples.setNameFilters({QStringLiteral("*.md?")});
    samples.setFilter(QDir::Files);
    samples.setSorting(QDir::Name | QDir::IgnoreCase);
    // A link leading out of the folder is no sample: its target is never
    // rekeyed. A file is rekeyed once, under its own name rather than a
    // link's.
    const QFileInfoList entries = samples.entryInfoList();
    QStringList seen{QFileInfo(files.first()).canonicalFilePath()};
    for (const QFileInfo& fi : entries)
        if (!fi.isSymLink()) seen << fi.canonicalFilePath();
    for (const QFileInfo& fi : entries) {
        if (!IsFileInsideFolder(samples.absolutePath(), fi.fileName())) continue;
        const QString canonical = fi.canonicalFilePath();
        if (fi.isSymLink() ? seen.contains(canonical) : canonical == seen.first()) continue;
        if (fi.isSymLink()) seen << canonical;
        files << fi.absoluteFilePath();
    }
    return files;
}

PasswordChangeResult ChangeDatabasePassword(const QString& oldPassword, const QString& newPassword)
{
    PasswordChangeResult result;
    if (newPassword.isEmpty())
        throw RosError(err::InvalidProcedureCall, QStringLiteral("新しいパスワードを入力して下さい。"));
    CloseDb();  // none of our connections may hold a file while it is rekeyed

    const QStringList files = PasswordChangeFiles();
    std::vector<Rekeyed> done;
    QString entered;  // the current password the user gave for the base database
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        const QString name = QFileInfo(file).fileName();
        const bool base = i == 0;
        if (IsFileLocked(file)) {
            if (base)
                throw RosError(err::PermissionDenied,
                               name + QStringLiteral(" は他のユーザーが使用中です。パスワードは変更されていません。"));
            result.skipped << name + QStringLiteral("（使用中）");
            continue;
        }
        db::Connection cn;
        db::OpenResult r = cn.open(file, oldPassword);
        QString from = r.ok() ? oldPassword : QString();
        if (!r.ok() && r.status == db::OpenStatus::WrongPassword) {
            if (!entered.isEmpty() && cn.open(file, entered).ok()) {
                from = entered;
            } else if (cn.open(file, newPassword).ok()) {
                result.changed << file;  // keyed with the new password already
                continue;
            } else if (base) {
                InputBoxRequest q;
                q.title = TiTle();
                q.prompt = name + QStringLiteral(" は旧パスワードで開けません（パスワードが違うか、ファイルが壊れています）。\r\n\r\n") +
                           name + QStringLiteral(" の現在のデータベースパスワードを入力して下さい。");
                q.secret = true;
                bool cancelled = false;
                entered = ui().inputBox(q, &cancelled);
                if (cancelled) {
                    result.cancelled = true;
                    return result;
                }
                r = cn.open(file, entered);
                if (r.ok()) from = entered;
            }
        }
        if (from.isEmpty()) {
            if (base) throw RosError(OpenError(r).number(), name + QStringLiteral(" を開けません。") + OpenError(r).description() +
                                                                QStringLiteral("\r\n\r\nパスワードは変更されていません。"));
            result.skipped << name + QStringLiteral("（") + db::statusName(r.status) + QStringLiteral("）");
            continue;
        }
        // Only a sound workplace database of ours is rekeyed.
        const QString notOurs = whyNotOurs(cn);
        if (!notOurs.isEmpty()) {
            cn.close();
            if (base)
                failAfterRollback(RosError(err::Database + 11, notOurs), done, oldPassword, newPassword,
                                  name + QStringLiteral(" のパスワードは変更できません。"));
            result.skipped << name + QStringLiteral("（") + notOurs + QStringLiteral("）");
            continue;
        }
        // The new password in its own file before the first file takes it:
        // whenever the change is cut off, each key a database may be under
        // is in a password file.
        if (done.empty()) {
            try {
                SaveDbPasswordTo(DbPassPendingFile(), newPassword);
            } catch (const RosError& e) {
                cn.close();
                failAfterRollback(e, done, oldPassword, newPassword, QStringLiteral("パスワードファイルを書けませんでした。"));
            }
        }
        try {
            rekeyAndCheck(cn, newPassword);
        } catch (const RosError& e) {
            cn.close();
            failAfterRollback(e, done, oldPassword, newPassword, name + QStringLiteral(" のパスワードを変更できませんでした。"));
        }
        done.push_back({file, from});
        result.changed << file;
    }

    try {
        SaveDbPassword(newPassword);
    } catch (const RosError& e) {
        failAfterRollback(e, done, oldPassword, newPassword, QStringLiteral("パスワードファイルを書けませんでした。"));
    }
    gPaths.Db_Password = newPassword;
    // DbPass holds the new password: the change is done.
    if (QString why; !durable::Remove(DbPassPendingFile(), &why))
        LogOut(QStringLiteral("パスワード変更の一時ファイルを削除できません: ") + QDir::toNativeSeparators(DbPassPendingFile()) + u' ' + why);
    return result;
}

QString FinishInterruptedPasswordChange(const QString& database)
{
    RemoveDbPassTemporaries(QFileInfo(DbPassFile()).absolutePath());
    const QString pendingFile = DbPassPendingFile();
    if (!QFileInfo::exists(pendingFile) && !QFileInfo(pendingFile).isSymLink()) return QString();
    const QString stored = ReadDbPassword(DbPassFile());
    const QString pending = ReadDbPassword(pendingFile);
    const auto drop = [&](const QString& why) {
        QString failure;
        const bool ok = durable::Remove(pendingFile, &failure);
        LogOut(QStringLiteral("中断されたパスワード変更: ") + why +
               (ok ? QStringLiteral("一時ファイルを削除しました: ") : QStringLiteral("一時ファイルを削除できません: ")) +
               QDir::toNativeSeparators(pendingFile) + (ok ? QString() : u' ' + failure));
    };
    // The stored password first: a journal a cut rekey left is played
    // back under the key it was written with.
    if (!stored.isEmpty() && readsWith(database, stored)) {
        drop(QStringLiteral("データベースは元のパスワードのままです。"));
        return QString();
    }
    if (pending.isEmpty() || !readsWith(database, pending)) {
        LogOut(QStringLiteral("中断されたパスワード変更: データベースはどちらのパスワードでも開けません: ") + QDir::toNativeSeparators(database));
        return QString();
    }
    // The database took the new password: the change is carried to its
    // end (the samples still on the old key, then DbPass).
    gPaths.Db_Password = pending;
    try {
        const PasswordChangeResult r = ChangeDatabasePassword(stored, pending);
        LogOut(QStringLiteral("中断されたパスワード変更を完了しました。") +
               (r.skipped.isEmpty() ? QString() : QStringLiteral("変更していない作成例: ") + r.skipped.join(QStringLiteral("、"))));
    } catch (const RosError& e) {
        // The new password serves this run; the next start tries again.
        LogOut(QStringLiteral("中断されたパスワード変更を完了できません: ") + QString(e.text()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
    return pending;
}

void DbPasswordForm::load()
{
    stored_ = GetDbPassword(DbPassFile());
    accepted_ = false;
}

bool DbPasswordForm::checkOld(const QString& text)
{
    if (text == stored_) {
        accepted_ = true;
        MsgBox(QStringLiteral("パスワードOK"), btn::OkOnly | btn::SystemModal);
        return true;
    }
    MsgBox(QStringLiteral("旧パスワードが違います。\r\n\r\n注意：大/小文字も区別されます"), btn::OkOnly | btn::SystemModal);
    return false;
}

bool DbPasswordForm::refuseNewBeforeAccepted()
{
    if (accepted_) return false;
    MsgBox(QStringLiteral("旧パスワードを入力して下さい。"), btn::OkOnly | btn::SystemModal);
    return true;
}

DbPasswordForm::Go DbPasswordForm::change(const QString& newPassword, const QString& confirmation)
{
    if (!accepted_) {
        refuseNewBeforeAccepted();
        return Go::NotChanged;
    }
    if (newPassword.isEmpty()) {
        MsgBox(QStringLiteral("新しいパスワードを入力して下さい。"), btn::OkOnly | btn::SystemModal);
        return Go::EmptyNew;
    }
    if (confirmation != newPassword) {
        MsgBox(QStringLiteral("確認用パスワードが違います。"), btn::OkOnly | btn::SystemModal);
        return Go::Mismatch;
    }
    PasswordChangeResult r;
    try {
        r = ChangeDatabasePassword(stored_, newPassword);
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly | btn::Critical | btn::SystemModal, QStringLiteral("変更未完了"));
        return Go::NotChanged;
    }
    if (r.cancelled) return Go::NotChanged;
    stored_ = newPassword;
    QString text = QStringLiteral("変更完了！");
    if (!r.skipped.isEmpty())
        text += QStringLiteral("\r\n\r\n次の作成例は変更していません:\r\n") + r.skipped.join(QStringLiteral("\r\n"));
    MsgBox(text, btn::OkOnly | btn::SystemModal);
    return Go::Changed;
}

bool ShowDbPasswordDialog()
{
    return ui().decide(QStringLiteral("frmDbPassWord"), Value()).toBool();
}

}  // namespace ros
