#include "maintenance/backup_manager.h"

#include "common/text_utils.h"
#include "common/backup_settings.h"
#include "common/files.h"
#include "common/logs.h"
#include "common/main_busy.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "maintenance/backup.h"
#include "maintenance/save_question.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace ros {

namespace {

const QString kErrorTitle = QStringLiteral("バックアップエラー");
// A restore made whose refresh afterwards failed.
const QString kRestoredTitle = QStringLiteral("復元完了（画面の更新に失敗）");
// A restore made whose rename into the database's place may not last.
const QString kNotLastingTitle = QStringLiteral("復元完了（停電などで失われるおそれ）");
const QString kUpgradeFailedTitle = QStringLiteral("復元完了（データベースの更新に一部失敗）");
// Where no database is under the base's name, a restore sets nothing
// aside: the copy takes the empty place (as the restore itself decides).
const QString kNoBase = QStringLiteral("既定のデータベースの位置にデータベースはありません。");
const QString kCopyTakesItsPlace = QStringLiteral("バックアップをその位置に置きます（保存するデータベースはありません）。");

RestoreFaultHook& faultHook()
{
    static RestoreFaultHook h;
    return h;
}

QString fault(const QString& step)
{
    const RestoreFaultHook& h = faultHook();
    return h ? h(step) : QString();
}

// Length of the part a comment edit keeps: base name, "_", yyyymmdd_hhnn.
qsizetype keptLength(const QString& baseName) { return baseName.size() + 14; }

void showError(const QString& text) { MsgBox(text, btn::OkOnly | btn::Exclamation, kErrorTitle); }

// The lines of a restore's box when the copy's rename into the database's
// place may not last (reason: why); none when it lasts.
QString notLastingLines(const QString& copy, const QString& reason)
{
    if (reason.isEmpty()) return QString();
    return kCrLf + kCrLf + QStringLiteral("ただし、この置き換えは停電などで失われるおそれがあります: ") + reason + kCrLf +
           QStringLiteral("バックアップ [ ") + copy + QStringLiteral(" ] は [ BackUp ] フォルダにそのまま残っています。");
}

}  // namespace

void SetRestoreFaultHook(RestoreFaultHook hook) { faultHook() = std::move(hook); }

QString BackupBaseName() { return QStringLiteral("shift_db"); }

QStringList ListBackupNames(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return {};
    QStringList names = dir.entryList({QStringLiteral("*.mde")}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // A name of the database itself (left by a restore cut off) is no copy.
    const QString base = BaseDbFile(), current = CurrentDbFile();
    names.removeIf([&](const QString& n) {
        const QString file = dir.filePath(n);
        return IsSameFileAsDatabase(file, base) || IsSameFileAsDatabase(file, current);
    });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString MakeNewBackupName(const QString& baseName, const QDateTime& when)
{
    return baseName + u'_' + when.toString(QStringLiteral("yyyyMMdd_HHmm"));
}

QString BackupDateText(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})"));
    for (auto it = re.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt());
        if (d.isValid() && t.isValid())
            return m.captured(1) + u'/' + m.captured(2) + u'/' + m.captured(3) + u' ' + m.captured(4) + u':' +
                   m.captured(5);
    }
    return QString();
}

QString BackupCommentOf(const QString& name)
{
    if (name.size() <= 26) return QString();
    QString c = name.mid(22, name.size() - 26);
    if (c.startsWith(u'-') || c.startsWith(u'_')) c.remove(0, 1);
    return c;
}

bool CommentEditable(const QString& name, const QString& baseName)
{
    const QRegularExpression re(u'^' + QRegularExpression::escape(baseName) +
                                    QStringLiteral("_[0-9]{8}_[0-9]{4}.*\\.mde$"),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(name).hasMatch() && !BackupDateText(name.mid(baseName.size() + 1, 13)).isEmpty();
}

QString CommentedBackupName(const QString& name, const QString& baseName, const QString& comment)
{
    QString n = name.left(keptLength(baseName));
    if (!comment.isEmpty()) n += u'-' + comment;
    return n + QStringLiteral(".mde");
}

int CommentMostBytes(const QString& baseName)
{
    const QString kept = MakeNewBackupName(baseName, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    return std::max<int>(0, kMostNameBytes - int(kept.toUtf8().size()) - 1 - 4);  // "-", ".mde"
}

QString CommentThatFits(const QString& comment, const QString& baseName)
{
    const int most = CommentMostBytes(baseName);
    int bytes = 0;
    qsizetype end = 0;
    while (end < comment.size()) {
        // A pair of surrogates is one character of four bytes.
        const bool pair = comment[end].isHighSurrogate() && end + 1 < comment.size() && comment[end + 1].isLowSurrogate();
        const char16_t u = comment[end].unicode();
        const int size = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + size > most) break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return comment.left(end);
}

QString CommentLengthText(const QString& baseName)
{
    const int most = CommentMostBytes(baseName);
    return QStringLiteral("コメントはファイル名の一部になるため、%1バイト（半角英数字で%1文字、漢字・かなで%2文字）まで入ります。")
        .arg(most)
        .arg(most / 3);
}

bool CommentCharAllowed(QChar c)
{
    if (c.category() == QChar::Other_Control || c == QChar(0x7F)) return false;
    return !QStringLiteral("\\/:*?\"<>|").contains(c);
}

QString CommentCharRefusal()
{
    return QStringLiteral("ファイル名として使用するため、") + QStringLiteral("\\ / : * ? ") + u'"' + QStringLiteral(" < > |") +
           QStringLiteral(" は不可");
}

BackupManager::BackupManager() : BackupManager(BackupFolder(), BackupBaseName()) {}

BackupManager::BackupManager(QString folder, QString baseName) : folder_(std::move(folder)), baseName_(std::move(baseName))
{
}

QString BackupManager::pathOf(const QString& name) const { return QDir(folder_).filePath(name); }

void BackupManager::LoadBackupSetting()
{
    long minHours = 1, generations = 5;
    ReadBackupSettings(minHours, generations);
    minHoursText_ = u' ' + QString::number(minHours);
    generationsText_ = u' ' + QString::number(generations);
    lblDescription_ = QStringLiteral("取得：") + kCrLf + QStringLiteral("　起動時") + kCrLf + kCrLf + QStringLiteral("対象：") +
                      kCrLf + QStringLiteral("　前回の取得から") + kCrLf + QStringLiteral("　最小時間間隔以上経過") + kCrLf +
                      kCrLf + QStringLiteral("世代：") + kCrLf + QStringLiteral("　最古ファイルから削除") + kCrLf + kCrLf;
    SetCommentEditMode(false);
    ListBackupFiles();
}

void BackupManager::ListBackupFiles()
{
    files_ = ListBackupNames(folder_);
    newBackupName_ = MakeNewBackupName(baseName_, clock().now());
    if (files_.isEmpty()) {
        lblBackup_ = QStringLiteral("バックアップファイルは存在しません！");
    } else {
        lblBackup_ = QStringLiteral("復元するバックアップファイルを選択して、[ 復元 ] ボタンをクリックして下さい。") + kCrLf +
                     (QFileInfo::exists(BaseDbFile()) ? QStringLiteral("現在のデータベースは") + kCrLf + QStringLiteral("[ ") +
                                                            newBackupName_ + QStringLiteral("_x.mde ] として保存されます。")
                                                      : kNoBase + kCrLf + kCopyTakesItsPlace);
    }
    if (!selected_.isEmpty() && !files_.contains(selected_)) ClearSelection();
}

bool BackupManager::Select(const QString& name)
{
    if (name.isEmpty() || !files_.contains(name)) {
        ClearSelection();
        return false;
    }
    selected_ = name;
    dateText_ = BackupDateText(name);
    comment_ = BackupCommentOf(name);
    listTag_ = comment_;
    editable_ = CommentEditable(name, baseName_);
    if (!editable_) SetCommentEditMode(false);
    return true;
}

void BackupManager::ClearSelection()
{
    selected_.clear();
    dateText_.clear();
    comment_.clear();
    listTag_.clear();
    editable_ = false;
    editing_ = false;
}

void BackupManager::SetCommentEditMode(bool editing) { editing_ = editing && editable_; }

void BackupManager::cmdEdit_Click(const QString& commentTyped)
{
    if (selected_.isEmpty() || !editable_) return;
    if (!editing_) {
        SetCommentEditMode(true);
        return;
    }
    const QString comment = commentTyped.trimmed();
    if (!std::all_of(comment.begin(), comment.end(), CommentCharAllowed)) {
        MsgBox(CommentCharRefusal(), btn::OkOnly | btn::Exclamation, QStringLiteral("使用不可"));
        return;
    }
    if (CommentThatFits(comment, baseName_) != comment) {
        comment_ = comment;
        MsgBox(CommentLengthText(baseName_) + kCrLf + kCrLf + QStringLiteral("コメントを短くして下さい。"),
               btn::OkOnly | btn::Exclamation, QStringLiteral("使用不可"));
        return;
    }
    const QString newName = CommentedBackupName(selected_, baseName_, comment);
    if (newName != selected_) {
        // Never over an existing copy (the move refuses an existing target).
        const QString e = MyFileMove(pathOf(selected_), pathOf(newName));
        if (!e.isEmpty()) {
            LogOut(QStringLiteral("バックアップのコメント変更失敗 ") + e + u' ' + newName);
            comment_ = comment;
            showError(QStringLiteral("コメントを変更できませんでした（ファイル名を変えられません）。") + kCrLf + kCrLf + e +
                      kCrLf + QStringLiteral("新しい名前: ") + newName + kCrLf + kCrLf + QStringLiteral("バックアップ [ ") +
                      selected_ + QStringLiteral(" ] は元の名前のままです。"));
            return;
        }
    }
    ListBackupFiles();
    Select(newName);
    SetCommentEditMode(false);
}

void BackupManager::cmdCancel_Click()
{
    SetCommentEditMode(false);
    comment_ = listTag_;
}

bool BackupManager::cmdSave_Click()
{
    // The copies of this folder are those of the default database (the
    // restore puts one back as the default database): with a sample open,
    // the planner is told plainly which file is saved and which is not.
    const QString current = CurrentDbFile();
    if (QFileInfo(current).absoluteFilePath() != QFileInfo(BaseDbFile()).absoluteFilePath() &&
        MsgBox(QStringLiteral("手動バックアップは「既定のデータベース」") + kCrLf + kCrLf + QStringLiteral("　") +
                   QDir::toNativeSeparators(BaseDbFile()) + kCrLf + kCrLf + QStringLiteral("を保存します。") + kCrLf + kCrLf +
                   QStringLiteral("現在開いている作成例") + kCrLf + kCrLf + QStringLiteral("　") +
                   QDir::toNativeSeparators(current) + kCrLf + kCrLf + QStringLiteral("は保存されません。") + kCrLf + kCrLf +
                   QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::DefaultButton2, QStringLiteral("手動バックアップ")) != answer::Ok)
        return false;
    // The copy and its boxes are a run: nothing starts or is edited inside.
    const RunHold run{QString()};
    QString error;
    QString made;
    try {
        CloseDb();
        error = ReadyBackupFolder(folder_);
        if (error.isEmpty()) error = BackupDatabase(BaseDbFile(), pathOf(newBackupName_ + QStringLiteral(".mde")), gPaths.Db_Password, &made);
    } catch (const RosError& e) {
        error = e.text();
    }
    if (!error.isEmpty()) {
        LogOut(QStringLiteral("手動バックアップ失敗 ") + error);
        showError(error);
        return false;
    }
    ListBackupFiles();
    Select(QFileInfo(made).fileName());
    MsgBox(QStringLiteral("手動バックアップ完了！"), btn::OkOnly, TiTle());
    return true;
}

bool BackupManager::restoreSelected(QString& error, QString& notLasting)
{
    const QString base = BaseDbFile();
    const QString copy = pathOf(selected_);

    // Another installation working on the base database: no swap under it.
    const DbLockInfo lock = InspectDbLock(base);
    if (lock.kind == DbLockInfo::Kind::Live || lock.kind == DbLockInfo::Kind::Orphan ||
        lock.kind == DbLockInfo::Kind::OtherHost) {
        error = QStringLiteral("既定のデータベースは他で使用中のため、復元できません。") + kCrLf + kCrLf + DescribeDbLock(lock);
        return false;
    }

    CloseDb();
    // The base under our lock for the swap: taken now when we do not hold
    // it (and given up after), it follows the base to the restored file.
    const StepDbLock unlock(base);
    if (!HoldsDbLock(base) && ChkUsingDb(base)) {
        error = QStringLiteral("既定のデータベースは他で使用中のため、復元できません。") + kCrLf + kCrLf + DescribeDbLock(InspectDbLock(base));
        return false;
    }
    // What an earlier restore or import left when it was cut off.
    RemoveInterruptedLeftovers(base, folder_);
    // The chosen copy: under the current password, or under an older one
    // that the user gives (a copy made before a password change).
    QString key = gPaths.Db_Password;
    db::Connection src;
    db::OpenResult r = src.open(copy, key, db::OpenMode::ReadOnly);
    for (int tries = 0; r.status == db::OpenStatus::WrongPassword && tries < 3; ++tries) {
        InputBoxRequest q;
        q.prompt = QStringLiteral("[ ") + selected_ +
                   QStringLiteral(" ] は別のパスワードで保存されています。") + kCrLf +
                   QStringLiteral("保存したときのデータベースのパスワードを入力して下さい。");
        q.title = QStringLiteral("バックアップファイルの復元");
        q.secret = true;
        bool cancelled = false;
        const QString entered = ui().inputBox(q, &cancelled);
        if (cancelled) return false;  // nothing changed, nothing to report
        key = entered;
        r = src.open(copy, key, db::OpenMode::ReadOnly);
    }
    if (!r.ok()) {
        error = OpenError(r).text() + kCrLf + selected_;
        return false;
    }
    if (const QString qc = src.quickCheck(); !qc.isEmpty()) {
        error = QStringLiteral("バックアップファイルが壊れています。") + kCrLf + selected_ + kCrLf + qc.section(u'\n', 0, 0);
        return false;
    }

    // The copy beside the base, written and synced through the durable
    // file layer, keyed with the current password and checked, before
    // anything of the base is touched.
    const QString staged = RestoreStagingFile(base);
    durable::Remove(staged);
    struct RemoveStaged {
        QString path;
        ~RemoveStaged() { durable::Remove(path); }
    } removeStaged{staged};
    src.close();
    if (!durable::CopyFile(copy, staged, false)) {
        error = LastDurableFailureText();
        return false;
    }
    if (key != gPaths.Db_Password) {
        db::Connection s;
        const db::OpenResult sr = s.open(staged, key);
        if (!sr.ok()) throw OpenError(sr);
        s.rekey(gPaths.Db_Password);
    }
    {
        db::Connection s;
        const db::OpenResult sr = s.open(staged, gPaths.Db_Password);
        if (!sr.ok()) throw OpenError(sr);
        if (const QString qc = s.quickCheck(); !qc.isEmpty()) throw RosError(err::Database, qc.section(u'\n', 0, 0));
    }
    {
        QFile f(staged);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(GetFileDate(copy), QFileDevice::FileModificationTime);
    }
    if (const QString e = fault(QStringLiteral("staged")); !e.isEmpty()) {
        error = e;
        return false;
    }

    const QString aside = GetUniqueFileName(pathOf(newBackupName_ + QStringLiteral("_x")), QStringLiteral(".mde"));
    if (QFileInfo::exists(aside)) {
        error = FileErrorText(err::FileAlreadyExists) + u' ' + QFileInfo(aside).fileName();
        return false;
    }
    // The database keeps its name throughout: a second name for it first
    // (a link, or a whole copy), then the staged copy renamed over it in
    // one step. Cut off at any moment, the name holds the old or the new
    // database. (The copy's data were synced as it was written, a new key
    // by the engine; this sync keeps the file's time.)
    if (!durable::SyncFile(staged)) {
        error = LastDurableFailureText();
        return false;
    }
    const bool hadBase = QFileInfo::exists(base);
    if (hadBase && !durable::KeepSecondName(base, aside)) {
        error = QStringLiteral("現在のデータベースを [ ") + QFileInfo(aside).fileName() +
                QStringLiteral(" ] として保存できないため、復元しません。") + kCrLf + LastDurableFailureText();
        return false;
    }
    QString e = fault(QStringLiteral("moved"));
    bool renamed = false;
    QString reason;
    if (e.isEmpty()) {
        // The restored file takes the base's lock before it takes its name;
        // a step of the file layer that failed is said with its file.
        QString why;
        const durable::Failure before = durable::LastFailure();
        if (!ReplaceLockedDb(staged, base, &why, &renamed)) {
            const durable::Failure now = durable::LastFailure();
            const bool fileStep = now.error != before.error || now.path != before.path;
            reason = fileStep ? LastDurableFailureText() : why;
            e = QStringLiteral("バックアップを既定のデータベースの位置に置けません: ") + reason;
        }
    }
    if (!e.isEmpty() && renamed && !hadBase) {
        // Put in place where no database was, but not lasting (the
        // folder's sync failed). There is no database to go back to: the
        // copy stays under the database's name, where the next start opens
        // it, and the restore is done; the planner is told that a power cut
        // may undo it (the chosen copy stays in the backup folder).
        notLasting = reason.isEmpty() ? QStringLiteral("フォルダを同期できません。") : reason;
        LogOut(QStringLiteral("復元 ") + selected_ + QStringLiteral(" → ") + QDir::toNativeSeparators(base) +
               QStringLiteral("（既定のデータベースは無し。置き換えは停電などで失われるおそれ: ") + notLasting + QStringLiteral("）"));
        return true;
    }
    if (!e.isEmpty()) {
        error = e;
        if (renamed && hadBase) {
            // Put in place but not lasting (the folder's sync failed): the
            // database goes back under its name, as the restore is not
            // done. The box says where it is: under its name once the
            // rename back was made (its second name is then gone), even
            // when that rename's sync failed too; else still under its
            // second name, the copy under the database's.
            QString whyBack;
            bool back = false;
            const bool lasting = ReplaceLockedDb(aside, base, &whyBack, &back);
            error += kCrLf + kCrLf;
            if (back) {
                error += QStringLiteral("復元は行いませんでした。元のデータベースは既定のデータベースの位置に戻してあります。") + kCrLf +
                         QDir::toNativeSeparators(base);
                if (!lasting) error += kCrLf + kCrLf + QStringLiteral("ただし、この戻しも停電などで失われるおそれがあります: ") + whyBack;
                LogOut(QStringLiteral("復元の取り消し: 元のデータベースを戻しました ") + QDir::toNativeSeparators(base));
            } else {
                error += QStringLiteral("既定のデータベースの位置にはバックアップ [ ") + selected_ +
                         QStringLiteral(" ] が置かれたままで、元のデータベースに戻せませんでした: ") + whyBack + kCrLf +
                         QStringLiteral("元のデータベースは [ ") + QFileInfo(aside).fileName() +
                         QStringLiteral(" ] として [ BackUp ] フォルダに残っています。") + kCrLf + kCrLf +
                         QStringLiteral("プログラムを終了して、起動し直して下さい。");
                LogOut(QStringLiteral("復元の取り消し: 元のデータベースを戻せません ") + QDir::toNativeSeparators(aside) + u' ' + whyBack);
            }
            return false;
        }
        // The database was not replaced; its second name goes.
        if (hadBase) durable::Remove(aside);
        return false;
    }
    LogOut(QStringLiteral("復元 ") + selected_ + QStringLiteral(" → ") + QDir::toNativeSeparators(base) +
           (hadBase ? QStringLiteral("（元のデータベース ") + QFileInfo(aside).fileName() + QStringLiteral("）")
                    : QStringLiteral("（既定のデータベースは無し）")));
    return true;
}

bool BackupManager::cmd復元_Click()
{
    if (selected_.isEmpty()) return false;
    // The restore clears the sheet: an unsaved roster is stored first (はい:
    // with the database set aside as …_x.mde) or given up.
    if (!SaveQuestionBeforeReplacing()) return false;
    const QString base = BaseDbFile();
    const QString current = QFileInfo::exists(base)
                                ? QStringLiteral("現在のデータベースは [ ") + newBackupName_ +
                                      QStringLiteral("_x.mde ] として [ BackUp ] フォルダに保存されます。")
                                : kNoBase + kCrLf + QDir::toNativeSeparators(base) + kCrLf + kCopyTakesItsPlace;
    const QString prompt = QStringLiteral("バックアップデータベース [ ") + selected_ +
                           QStringLiteral(" ] を「既定のデータベース」として復元します。") + kCrLf + kCrLf + current + kCrLf + kCrLf +
                           QStringLiteral("よろしいですか？");
    if (MsgBox(prompt, btn::OkCancel | btn::Question | btn::DefaultButton2, QStringLiteral("バックアップファイルの復元")) !=
        answer::Ok)
        return false;
    // The restore, the sheet's refresh and their boxes are a run: nothing
    // starts or is edited inside.
    const RunHold run{QString()};
    const QString restored = selected_;
    QString error, notLasting;
    bool done = false;
    try {
        done = restoreSelected(error, notLasting);
    } catch (const RosError& e) {
        error = e.text();
    }
    if (!done) {
        if (!error.isEmpty()) {
            LogOut(QStringLiteral("復元失敗 ") + error);
            showError(error);
        }
        return false;
    }
    // The sheet gives way to the restored database: nothing on it is left
    // to store, however its refresh ends.
    gApp.ShiftUnsaved = false;
    // What the restored database's upgrade could not do is told in the
    // restore's one box, never in a box of its own before 復元完了.
    QString upgrade;
    const auto upgradeLines = [&upgrade] {
        return upgrade.isEmpty() ? QString() : kCrLf + kCrLf + QStringLiteral("ただし、") + upgrade;
    };
    try {
        ListBackupFiles();
        if (AddTableField(&upgrade) != 0) {
            // Opened by the restore's check, yet not now: nothing of the
            // sheet is refreshed.
            const QString why = std::exchange(upgrade, QString());
            throw RosError(err::Database, why);
        }
        Select(restored);
        if (xlBook && xlApp) {
            xlSheet = &xlBook->sheet(RosterSheetName());
            xlBook->activate(*xlSheet);
            RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務AllClear"));
            RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
            強制情報更新(false);
        }
    } catch (const RosError& e) {
        // The base is restored; what failed is the refresh of the sheet.
        LogOut(QStringLiteral("復元後の画面の更新に失敗 ") + restored + u' ' + e.text());
        MsgBox(QStringLiteral("バックアップ [ ") + restored + QStringLiteral(" ] は「既定のデータベース」として復元しました。") +
                   notLastingLines(restored, notLasting) + upgradeLines() + kCrLf + kCrLf +
                   (notLasting.isEmpty() && upgrade.isEmpty() ? QStringLiteral("ただし、") : QStringLiteral("また、")) +
                   QStringLiteral("復元後の画面の更新に失敗しました。") + kCrLf + e.text() + kCrLf + kCrLf +
                   QStringLiteral("プログラムを終了して、起動し直して下さい。"),
               btn::OkOnly | btn::Exclamation, kRestoredTitle);
        return true;
    }
    if (!notLasting.isEmpty()) {
        MsgBox(QStringLiteral("バックアップ [ ") + restored + QStringLiteral(" ] を「既定のデータベース」の位置に置きました。") + kCrLf +
                   QDir::toNativeSeparators(BaseDbFile()) + notLastingLines(restored, notLasting) + upgradeLines() + kCrLf +
                   kCrLf + QStringLiteral("プログラムを終了して、起動し直して下さい。"),
               btn::OkOnly | btn::Exclamation, kNotLastingTitle);
        return true;
    }
    if (!upgrade.isEmpty()) {
        LogOut(QStringLiteral("復元後のデータベースの更新で失敗あり ") + restored);
        MsgBox(QStringLiteral("バックアップ [ ") + restored + QStringLiteral(" ] は「既定のデータベース」として復元しました。") +
                   upgradeLines(),
               btn::OkOnly | btn::Exclamation, kUpgradeFailedTitle);
        return true;
    }
    MsgBox(QStringLiteral("復元完了！"), btn::OkOnly, TiTle());
    return true;
}

bool BackupManager::cmd削除_Click()
{
    if (selected_.isEmpty()) return false;
    if (MsgBox(selected_ + QStringLiteral(" を削除します。") + kCrLf + kCrLf + QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::Question | btn::DefaultButton2, QStringLiteral("バックファイル削除")) != answer::Ok)
        return false;
    // Exactly the file of the list, never a pattern.
    const QString path = pathOf(selected_);
    const QFileInfo fi(path);
    bool removed = false;
    if (fi.isFile() || fi.isSymLink()) removed = durable::Remove(path);
    if (!removed) LogOut(QStringLiteral("バックアップ削除失敗 ") + selected_);
    ListBackupFiles();
    ClearSelection();
    return removed;
}

bool BackupManager::cmd保存_Click(const QString& minHoursText, const QString& generationsText)
{
    const auto whole = [](const QString& t, double upper) {
        const double v = std::clamp(vb::Val(t), 1.0, upper);
        return static_cast<long>(vb::CLng64(v));
    };
    try {
        WriteBackupSettings(whole(minHoursText, 32767), whole(generationsText, 2147483647.0));
    } catch (const RosError& e) {
        showError(e.text());
        return false;
    }
    Wait(500);
    MsgBox(QStringLiteral("変更完了！"), btn::OkOnly, TiTle());
    return true;
}

}  // namespace ros
