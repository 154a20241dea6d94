#include "store/sample_chooser.h"

#include "common/text_utils.h"
#include "common/folders.h"
#include "common/files.h"
#include "common/state.h"
#include "platform/db/connection.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/os/message_text.h"
#include "platform/ui/ui.h"
#include "store/base_settings.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ros {

namespace {

QString settingsTable() { return QStringLiteral("T_設定値"); }

// The folder's last-modified time to the millisecond; invalid when it is
// missing.
QDateTime folderTime(const QString& folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() ? fi.lastModified() : QDateTime();
}

bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString SampleFolderPath() { return InProgramFolder(QStringLiteral("rezevu")); }

QStringList ListSampleFiles(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return {};
    dir.setNameFilters({QStringLiteral("*.md?")});
    // Without QDir::CaseSensitive the pattern ignores case.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    // Only what can be picked is listed: a name with a control character,
    // or a link that leads out of the folder, is no sample.
    names.removeIf([&](const QString& name) { return !IsFileInsideFolder(folder, name); });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString ReadSampleDescription(const QString& file)
{
    db::Connection cn;
    const db::OpenResult r = cn.open(file, gPaths.Db_Password, db::OpenMode::ReadOnly);
    switch (r.status) {
    case db::OpenStatus::Ok: break;
    case db::OpenStatus::Missing: return QStringLiteral("【ファイルが見つかりません】");
    case db::OpenStatus::WrongPassword:
        return QStringLiteral("【現在のデータベースパスワードでは開けません。別のパスワードのデータベースか、壊れたファイルです。】");
    case db::OpenStatus::NotADatabase:
        return QStringLiteral("【") + r.message + QStringLiteral("】");
    case db::OpenStatus::Damaged: return QStringLiteral("【データベースが壊れています】");
    case db::OpenStatus::Other: return QStringLiteral("【データベースを開けません: ") + r.message + QStringLiteral("】");
    }
    try {
        if (!cn.hasTable(QStringLiteral("T_PrimeData"))) return QStringLiteral("【説明のないデータベースです (T_PrimeData がありません)】");
        return cn.scalar(QStringLiteral("SELECT \"説明\" FROM \"T_PrimeData\"")).toText();
    } catch (const RosError& e) {
        return QStringLiteral("【説明を読めません: ") + e.description() + QStringLiteral("】");
    }
}

// ---- the chooser ------------------------------------------------------------

SampleChooser::SampleChooser() : folder_(SampleFolderPath()) {}

QString SampleChooser::selectedName() const
{
    return selected_ >= 0 && selected_ < names_.size() ? names_.at(selected_) : QString();
}

void SampleChooser::select(int index)
{
    selected_ = index >= 0 && index < names_.size() ? index : -1;
    description_ = selected_ < 0 ? QString() : ReadSampleDescription(QDir(folder_).filePath(names_.at(selected_)));
}

void SampleChooser::listDbFiles()
{
    folder_ = SampleFolderPath();
    const QString keep = selectedName();
    names_ = ListSampleFiles(folder_);
    selected_ = -1;
    const int again = keep.isEmpty() ? -1 : static_cast<int>(names_.indexOf(keep));
    if (again >= 0)
        select(again);
    else
        description_.clear();
}

void SampleChooser::load()
{
    selected_ = -1;
    listDbFiles();
    select(static_cast<int>(names_.indexOf(GetDtFromBase(settingsTable(), QStringLiteral("前回使用DB"), true).toText())));
    autoStart_ = GetDtFromBase(settingsTable(), QStringLiteral("前回使用DB自動起動"), true).toBool();
    watched_ = false;
}

bool SampleChooser::tick()
{
    const QString folder = SampleFolderPath();
    const QDateTime now = folderTime(folder);
    // The folder's time alone misses a change made within one step of the
    // file system's clock after the last look; the names catch that.
    if (watched_ && now == seenDate_ && folder == folder_ && ListSampleFiles(folder) == names_) return false;
    listDbFiles();
    seenDate_ = now;
    watched_ = true;
    return true;
}

bool SampleChooser::refuseInUse(const QString& name, const QString& what) const
{
    const QString file = QDir(folder_).filePath(name);
    if (!samePath(file, CurrentDbFile()) && !IsFileLocked(file)) return false;
    MsgBox(name + QStringLiteral(" は使用中のため") + what + QStringLiteral("できません。"), btn::OkOnly | btn::Exclamation, TiTle());
    return true;
}

bool SampleChooser::deleteSelected()
{
    const QString name = selectedName();
    if (name.isEmpty()) return false;
    if (MsgBox(name + QStringLiteral(" を削除します。よろしいですか？"), btn::OkCancel | btn::DefaultButton2,
               QStringLiteral("削除確認")) != answer::Ok)
        return false;
    bool deleted = false;
    if (!refuseInUse(name, QStringLiteral("削除"))) {
        // The one file by its name: a name is never read as a wildcard.
        const QString file = QDir(folder_).filePath(name);
        deleted = QFileInfo::exists(file) && durable::Remove(file);
        if (!deleted)
            MsgBox(FileErrorText(QFileInfo::exists(file) ? err::PermissionDenied : err::FileNotFound), btn::OkOnly, TiTle());
        else
            LogOut(QStringLiteral("作成例削除 ") + name);
    }
    load();
    if (names_.isEmpty()) description_.clear();
    return deleted;
}

bool SampleChooser::renameSelected()
{
    const QString oldName = selectedName();
    if (oldName.isEmpty()) return false;
    const int oldIndex = selected_;
    if (refuseInUse(oldName, QStringLiteral("名前を変更"))) return false;
    QString proposal = oldName;
    for (;;) {
        InputBoxRequest in;
        in.prompt = QStringLiteral("変更後のファイル名を入力して下さい。");
        in.title = QStringLiteral("ファイル名変更");
        in.defaultText = proposal;
        bool cancelled = false;
        const QString newName = ui().inputBox(in, &cancelled);
        if (cancelled || newName.isEmpty()) return false;
        if (newName == oldName) return false;  // nothing to change

        // A bare name stays inside the folder; an existing file is never
        // replaced.
        const QString target = QDir(folder_).filePath(newName);
        if (!IsBareFileName(newName)) {
            MsgBox(QStringLiteral("リネームに失敗しました。入力したファイル名の文字を確認して下さい。"), btn::OkOnly, TiTle());
            proposal = newName;
            continue;
        }
        const QFileInfo existing(target);
        if (existing.exists() || existing.isSymLink()) {
            MsgBox(QuotedValue(newName) + QStringLiteral(" は既にあります。") + kCrLf + QStringLiteral("別のファイル名を入力して下さい。"), btn::OkOnly,
                   TiTle());
            proposal = newName;
            continue;
        }
        if (MsgBox(oldName + QStringLiteral(" を") + kCrLf + QuotedValue(newName) + kCrLf + QStringLiteral("に変更します。よろしいですか？"),
                   btn::OkCancel | btn::DefaultButton2, QStringLiteral("リネーム確認")) != answer::Ok)
            return false;
        if (MyFileMove(QDir(folder_).filePath(oldName), target).isEmpty()) {
            LogOut(QStringLiteral("作成例名前変更 ") + oldName + QStringLiteral(" -> ") + newName);
            load();
            select(oldIndex);
            return true;
        }
        MsgBox(QStringLiteral("リネームに失敗しました。入力したファイル名の文字を確認して下さい。"), btn::OkOnly, TiTle());
        proposal = newName;
    }
}

void SampleChooser::openFolder() const { OpenFolder(SampleFolderPath()); }

QString SampleChooser::ok()
{
    gApp.InputList = selectedName();
    // A failure has shown its box; the choice stands.
    (void)PutDtToBase(settingsTable(), QStringLiteral("前回使用DB自動起動"), Value(autoStart_));
    return gApp.InputList;
}

void SampleChooser::cancel() { gApp.InputList.clear(); }

QString ChooseSampleDatabase()
{
    gApp.InputList.clear();
    const Value chosen = ui().decide(QStringLiteral("frm作成例"), Value());
    gApp.InputList = chosen.toText();
    return gApp.InputList;
}

}  // namespace ros
