#include "app/database_commands.h"

#include "common/text_utils.h"
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/peers.h"
#include "app/startup.h"
#include "common/folders.h"
#include "common/common_dialogs.h"
#include "common/files.h"
#include "common/main_busy.h"
#include "common/state.h"
#include "maintenance/backup.h"
#include "maintenance/save_question.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/os/jdate.h"
#include "platform/ui/ui.h"
#include "platform/os/error.h"
#include "store/connections.h"
#include "store/database_month.h"
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>

namespace ros {

namespace {

const QString kCopyHint = QStringLiteral("補足：このメッセージボックスの文言は、Ctrl+C でコピー出来ます。\r\n"
                                         "　　　メモ帳などへ貼り付け可。");

std::function<int()>& fullReset()
{
    static std::function<int()> f;
    return f;
}

QString title() { return QStringLiteral("ロスタリオ"); }

// Why the chosen file cannot take the sample ("" when it can).
QString refusedTarget(const QString& target)
{
    const QFileInfo t(target);
    const QFileInfo current(CurrentDbFile());
    if (t.absoluteFilePath() == current.absoluteFilePath() ||
        (t.exists() && current.exists() && t.canonicalFilePath() == current.canonicalFilePath()))
        return target + kCrLf + kCrLf + QStringLiteral("使用中のデータベースには保存できません。");
    if (t.exists())
        return target + kCrLf + kCrLf + QStringLiteral("同じ名前のファイルが既に存在します。別の名前を指定して下さい。");
    const QFileInfo folder(t.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return target + kCrLf + kCrLf + QStringLiteral("このフォルダには書き込めません。");
    return QString();
}

}  // namespace

void Sub_mnu作成例に保存()
{
    const QString sampleDir = InProgramFolder(SampleFolderName());
    const QString proposed = QDir(sampleDir).filePath(QStringLiteral("無題_") +
                                                     jdate::format(clock().now(), QStringLiteral("yyyymmddhhnn")) +
                                                     QStringLiteral(".mde"));
    const QString target = SaveFileDialog(proposed, 0, QStringLiteral("作成例の保存(名前を付けて)"),
                                          QStringLiteral("MDEファイル(*.mde)") + QChar(0) + QStringLiteral("*.mde"));
    if (target.isEmpty()) return;
    QString why = refusedTarget(target);
    if (!why.isEmpty()) {
        MsgBox(why, btn::OkOnly | btn::Exclamation, QStringLiteral("作成例の保存"));
        return;
    }
    QString failure;
    if (AppSaveShiftData(true, true, &failure) != 0) {
        MsgBox(QStringLiteral("シフト表を保存できませんでした。作成例は保存されていません。") +
                   (failure.isEmpty() ? QString() : kCrLf + kCrLf + failure),
               btn::OkOnly | btn::Critical, QStringLiteral("作成例の保存"));
        return;
    }
    // Our connections closed, the file copied through a temporary file and
    // never over an existing one; they open again on their next use.
    CloseAllCn();
    why = MyFileCopy(CurrentDbFile(), target, false);
    if (!why.isEmpty()) {
        MsgBox(why, btn::OkOnly | btn::Critical, QStringLiteral("作成例の保存"));
        return;
    }
    MsgBox(QStringLiteral("保存完了"), btn::OkOnly, title());
}

QDate NewWorkplacePeriod()
{
    const QDate today = clock().now().date();
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

QString NewDatabaseBackupName()
{
    // Named after the file that is open: the default database gives
    // bk_shift_db_…, a sample its own name.
    return QStringLiteral("bk_") + QFileInfo(CurrentDbFile()).completeBaseName() + u'_' +
           jdate::format(clock().now(), QStringLiteral("yyyymmdd_hhnn")) + QStringLiteral(".mde");
}

void Sub_mnu新規作成()
{
    // An unsaved roster is stored first (はい), so that the backup below
    // keeps it with the stored months.
    if (!SaveQuestionBeforeReplacing()) return;
    // The command works on the file that is open, the default database or
    // a sample; the questions name it, and the backup carries its name.
    const QString current = CurrentDbFile();
    const bool sample = QFileInfo(current).absoluteFilePath() != QFileInfo(BaseDbFile()).absoluteFilePath();
    const QString which = sample ? QStringLiteral("現在開いている作成例") : QStringLiteral("現在のデータベース（既定のデータベース）");
    // The safety copy takes the next free name when one of the same minute
    // is there, as the other backups do.
    const QString backupDir = InShareFolder(QStringLiteral("BackUp"));
    const QString plain = QDir(backupDir).filePath(NewDatabaseBackupName());
    QString name = QFileInfo(FreeBackupName(plain)).fileName();
    const QString first = QStringLiteral("現在のデータベースを初期化して新規作成状態にします。") + kCrLf + kCrLf + which + kCrLf +
                          kCrLf + QStringLiteral("　") + QDir::toNativeSeparators(current) + kCrLf + kCrLf +
                          QStringLiteral("が初期化されます。") + kCrLf + kCrLf + QStringLiteral("現在のデータベースは、") + kCrLf +
                          kCrLf + name + QStringLiteral("　の名前で、") + kCrLf + kCrLf +
                          QDir::toNativeSeparators(backupDir) + QStringLiteral("　フォルダに保存されます。") + kCrLf + kCrLf +
                          QStringLiteral("実行してよろしいですか？") + kCrLf + kCrLf + kCopyHint;
    if (MsgBox(first, btn::OkCancel | btn::DefaultButton2, title()) != answer::Ok) return;
    if (MsgBox(QStringLiteral("本当に、宜しいですね？") + kCrLf + kCrLf + QStringLiteral("初期化するファイル：") +
                   QDir::toNativeSeparators(current),
               btn::OkCancel | btn::DefaultButton2, QStringLiteral("再確認")) != answer::Ok)
        return;
    // From here to its last box the command is a run: nothing starts or is
    // edited inside it.
    const RunHold run{QString()};
    CloseAllCn();
    // The safety copy is the way back: written and synced whole, never
    // over another file, before anything is reset.
    QString why = ReadyBackupFolder(backupDir);
    if (why.isEmpty()) {
        // (a name taken while the questions were open: the next free one)
        name = QFileInfo(FreeBackupName(plain)).fileName();
        why = MyFileCopy(current, QDir(backupDir).filePath(name), false);
    }
    if (!why.isEmpty()) {
        MsgBox(why + kCrLf + kCrLf + QStringLiteral("バックアップを作成できないため、初期化は行いませんでした。"),
               btn::OkOnly | btn::Critical, QStringLiteral("バックアップエラー"));
        return;
    }
    if (!fullReset()) {
        MsgBox(QStringLiteral("初期化失敗！"), btn::OkOnly, title());
        return;
    }
    // The reset and the settings that follow it (the creation priority it
    // sets, the new workplace's period) in one transaction: cut off at any
    // moment, the database is the one before or the one after, whole.
    try {
        db::Connection& cn = OpenedCn();
        db::Transaction tx(cn);
        if (fullReset()() != 0) {
            MsgBox(QStringLiteral("初期化失敗！"), btn::OkOnly, title());
            return;
        }
        // The initialisation leaves a period long past; the new workplace
        // starts on the month the shipped empty workplace would. The month
        // the workplace was on is kept with the whole database in the
        // safety copy, not in the new one.
        const QDate firstMonth = NewWorkplacePeriod();
        ChangeDatabaseMonth(cn, LeftMonth::NoCopy, [&] {
            const QString prime = QStringLiteral("T_PrimeData");
            PutDt(prime, QStringLiteral("作成年"), Value(firstMonth.year()));
            PutDt(prime, QStringLiteral("作成月"), Value(firstMonth.month()));
            PutDt(prime, QStringLiteral("月日数"), Value(firstMonth.daysInMonth()));
        });
        tx.commit();
    } catch (const RosError& e) {
        // Nothing of the reset was kept: the sheet and the settings are
        // read back from the database as it stayed.
        MsgBox(QStringLiteral("初期化に失敗しました。データベースは初期化前のままです。") + kCrLf + kCrLf + e.text(),
               btn::OkOnly | btn::Critical, title());
        mnul強制情報更新_Click();
        return;
    }
    // The roster on the sheet was asked about before the reset.
    ForcedRefreshAfterAsking();
    if (xlApp) RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.基本情報設定"));
    MsgBox(QStringLiteral("初期化完了"), btn::OkOnly, title());
    // The backup window puts a copy back as the default database only: a
    // sample's copy goes back by hand.
    const QString back = sample
        ? QStringLiteral("初期化前の作成例に戻したい場合は、プログラムを終了してから、") + kCrLf + kCrLf + QStringLiteral("　") +
              QDir::toNativeSeparators(QDir(backupDir).filePath(name)) + kCrLf + kCrLf + QStringLiteral("を") + kCrLf + kCrLf +
              QStringLiteral("　") + QDir::toNativeSeparators(current) + kCrLf + kCrLf +
              QStringLiteral("に上書きコピーしてください。") + kCrLf +
              QStringLiteral("（[バックアップと復元]の[復元]は、既定のデータベースとして復元します。）") + kCrLf + kCrLf + kCopyHint
        : QStringLiteral("初期化前のデータベースに戻したい場合は、") + kCrLf +
              QStringLiteral("[オプション]メニュー → [バックアップと復元]から、") + kCrLf + kCrLf + name + kCrLf + kCrLf +
              QStringLiteral("を選択して[復元]を行ってください。") + kCrLf + kCrLf + kCopyHint;
    MsgBox(back, btn::OkOnly, QStringLiteral("元に戻す方法"));
}

void SetFullResetEntry(std::function<int()> f)
{
    fullReset() = std::move(f);
    if (fullReset()) RegisterCommand(QStringLiteral("mnu新規作成"), [](int) { Sub_mnu新規作成(); });
}

void InstallDatabaseCommands()
{
    RegisterCommand(QStringLiteral("mnu作成例に保存"), [](int) { Sub_mnu作成例に保存(); });
    if (fullReset()) RegisterCommand(QStringLiteral("mnu新規作成"), [](int) { Sub_mnu新規作成(); });
}

}  // namespace ros
