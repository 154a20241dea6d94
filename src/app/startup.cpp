#include "app/startup.h"

#include "model/workbook/database_switch.h"

#include "app/app_window.h"
#include "app/menu_state.h"
#include "app/peers.h"
#include "app/workbook_events.h"
#include "common/folders.h"
#include "common/backup_settings.h"
#include "common/files.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/processes.h"
#include "common/program_end.h"
#include "common/random_series.h"
#include "common/setup_check.h"
#include "common/share_path.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "common/sysinfo.h"
#include "common/text_utils.h"
#include "maintenance/backup.h"
#include "maintenance/save_question.h"
#include "maintenance/stored_periods.h"
#include "model/model_state.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/clock.h"
#include "platform/os/conf_txt.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/base_settings.h"
#include "store/connections.h"
#include "store/unreadable_rows.h"
#include "store/db_release.h"
#include "store/recordset_access.h"
#include "common/logs.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/sample_chooser.h"
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace ros {

StartupState gStart;

namespace {

const QString kCrLf2 = QStringLiteral("\r\n\r\n");

// A fatal condition: its box has been shown (or is left to the exit).
struct FatalExit {
    bool boxShown = true;
    QString why;  // the log's line, when not the generic one
};
// The database is in use: end at once, without the exit's clean-up.
struct EndAtOnce {};

QString bootStamp() { return clock().now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")); }

bool isOn(const Value& v)
{
    if (v.isNull() || v.isEmpty()) return false;
    bool ok = false;
    const double d = v.toReal(&ok);
    return ok ? d != 0 : v.toText().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// Before the in-use check has passed, the logs may be another instance's:
// what this start wrote is forgotten and only its end is appended.
void endLogs(const QString& why)
{
    const bool refused = LogsHeld();
    if (refused) DropHeldLogs();
    if (why.isEmpty()) return;
    const QString line = QString(why).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    LogOut((refused ? QStringLiteral("起動中止: ") : QStringLiteral("起動エラー: ")) + line);
    if (!refused) LogBoot(QStringLiteral("起動エラー: ") + line);
}

// error: the log's line, and the box's text when no box has been shown.
void fatalExit(bool boxShown, const QString& error)
{
    endLogs(error.isEmpty() ? QStringLiteral("致命的な条件のため終了しました") : error);
    // The workbook application stays as it is; the status notice goes.
    DspSplashMsg(QString());
    if (!boxShown && !error.isEmpty()) MsgBox(error + kCrLf2, btn::OkOnly, TiTle());
    // The process ends without running destructors: a lock taken by the
    // in-use check is given up (its file removed) here.
    CloseAllCn();
    ReleaseAllDbLocks();
    EndProgram(1);
}

const QString kStopCheckFolder = QStringLiteral("フォルダが読み取り専用のメディアにないか、書き込みが許可されているかをお確かめ下さい。"
                                                "プログラムを停止します。");

// The shared folder holds the backups and the password file: a start that
// could make no backup of the database, and a password that could not be
// changed, would put the database at risk unseen. (A password file that
// is missing there has been refused already.)
void sharedFolderWritable()
{
    const struct {
        QString folder, what, cannot;
    } folders[] = {{gPaths.SharePath, QStringLiteral("共有フォルダ"), QStringLiteral("データベースのバックアップとパスワードファイルを書けない")},
                   {BackupFolder(), QStringLiteral("バックアップのフォルダ"), QStringLiteral("データベースのバックアップを作れない")}};
    for (const auto& [folder, what, cannot] : folders) {
        if (!QFileInfo(folder).isDir()) continue;  // the backup folder is made when first needed
        const int error = durable::CreateRefused(folder);
        if (error == 0) continue;
        const QString why = what + QStringLiteral("に書き込めません（") + FolderRefusalText(error) + QStringLiteral("）。");
        MsgBox(QDir::toNativeSeparators(folder) + kCrLf2 + why +
                   QStringLiteral("\r\n") + cannot + QStringLiteral("ため、起動できません。") + kCrLf2 +
                   kStopCheckFolder,
               btn::OkOnly, QStringLiteral("書き込めないフォルダ"));
        throw FatalExit{true, why + u' ' + QDir::toNativeSeparators(folder)};
    }
}

// Steps 23 and 24: the base database file.
void findBaseDatabase()
{
    const QDir base(gPaths.BaseDbPath);
    const QString mde = gStart.Db_File + QStringLiteral(".mde");
    const QString mdb = gStart.Db_File + QStringLiteral(".mdb");
    if (QFileInfo(base.filePath(mde)).isFile()) {
        gPaths.DbNameOrg = mde;
    } else if (QFileInfo(base.filePath(mdb)).isFile()) {
        gPaths.DbNameOrg = mdb;
    } else {
        MsgBox(QDir::toNativeSeparators(base.filePath(mde)) + kCrLf2 + QStringLiteral("が見つかりません！"), btn::OkOnly,
               QStringLiteral("データベース無し"));
        throw FatalExit{};
    }
    gStart.DbNameDefault = gPaths.DbNameOrg;
    LogBoot(QStringLiteral("If Dir(BaseDbPath & '\\' & Db_File & '.mde') <> '' Then"));
    gPaths.DbName = gPaths.DbNameOrg;
    LogBoot(QStringLiteral("DbName = DbNameOrg"));
}

// The newest backup of the base database, as a line for a message.
QString newestBackupLine()
{
    const QString folder = BackupFolder();
    // A copy as the backup list names it: never an unfinished or refused
    // one ("….mde.part"), a link or a second name of the database.
    const QString newest = NewestBackup(folder);
    if (newest.isEmpty()) return QStringLiteral("バックアップはありません（") + QDir::toNativeSeparators(folder) + QStringLiteral("）。");
    return QStringLiteral("最新のバックアップ: ") + QDir::toNativeSeparators(newest) + QStringLiteral("（") +
           QFileInfo(newest).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QStringLiteral("）");
}

// Step 29: the test open of the base database.
void testOpenBaseDatabase()
{
    const QString file = BaseDbFile();
    db::OpenResult r = CnOpenCheck(file, gPaths.Db_Password);
    LogBoot(QStringLiteral("Rc = CnOpenCheck(BaseDbPath & '\\' & DbNameOrg, Db_Password)"));
    if (r.status == db::OpenStatus::WrongPassword) {
        // No key opens the file: a password file that disagrees with the
        // database, or a first page that is damaged; the engine cannot
        // tell the two apart, so the user is told both, with the backup.
        LogOut(QStringLiteral("パスワードが一致しないか、ファイルが壊れています: ") + QDir::toNativeSeparators(file));
        const int a = MsgBox(QStringLiteral("パスワードが一致しないか、ファイルが壊れています。") + kCrLf2 + QDir::toNativeSeparators(file) +
                                 kCrLf2 + newestBackupLine() + kCrLf2 +
                                 QStringLiteral("パスワードファイルのパスワードを変更する場合：「はい」\r\n"
                                                "ファイルが壊れている場合は「いいえ」を選び、バックアップから復元して下さい。"),
                             btn::YesNo | btn::Exclamation | btn::DefaultButton2 | btn::SystemModal, TiTle());
        if (a == answer::Yes) AppShowDbPasswordDialog();
        MsgBox(QStringLiteral("再度、起動して下さい。"), btn::OkOnly, QStringLiteral("再起動要"));
        throw FatalExit{};
    }
    r = CnOpenCheck(file, gPaths.Db_Password);
    LogBoot(QStringLiteral("strRc = CnOpenCheck(BaseDbPath & '\\' & DbNameOrg, Db_Password)"));
    if (!r.ok()) {
        QString reason = r.message.isEmpty() ? db::statusName(r.status) : r.message;
        if (r.status == db::OpenStatus::Damaged)
            reason = QStringLiteral("データベースが壊れています（整合性の検査に失敗しました）。\r\n") + r.message.section(QLatin1Char('\n'), 0, 2) +
                     kCrLf2 + newestBackupLine();
        LogOut(QStringLiteral("ログインエラー: ") + QDir::toNativeSeparators(file) + QStringLiteral(" ") +
               QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        MsgBox(reason + kCrLf2 + QStringLiteral("データベース: ") + kCrLf2 + QStringLiteral(" ") +
                   QDir::toNativeSeparators(file) + kCrLf2 + QStringLiteral("を開けませんでした。\r\n") + TiTle() +
                   QStringLiteral("を一旦終了します。"),
               btn::OkOnly, QStringLiteral("ログインエラー"));
        throw FatalExit{};
    }
}

// The start-up backup. No folder to hold the copies ends the start, as a
// backup folder that cannot be written does; a copy that failed is told
// once, with the newest copy there is, and the start goes on.
void backupAtStart()
{
    const BackupOnStartResult r = BackupOnStart(gStart.Db_File);
    if (!r.folderError.isEmpty()) {
        MsgBox(r.folderError + QStringLiteral("\r\nデータベースのバックアップを作れないため、起動できません。") + kCrLf2 +
                   QStringLiteral("ファイルとフォルダをお確かめ下さい。プログラムを停止します。"),
               btn::OkOnly, QStringLiteral("バックアップのフォルダ"));
        throw FatalExit{true, QString(r.folderError).replace(QStringLiteral("\r\n"), QStringLiteral(" "))};
    }
    if (r.copyError.isEmpty()) return;
    MsgBox(QStringLiteral("起動時のバックアップを作成できませんでした。") + kCrLf2 + r.copyError + kCrLf2 +
               QStringLiteral("今回の起動では新しいバックアップはありません。") + QStringLiteral("\r\n") + newestBackupLine() + kCrLf2 +
               QStringLiteral("ディスクをお確かめ下さい。起動は続けます。"),
           btn::OkOnly | btn::Exclamation, QStringLiteral("バックアップエラー"));
}

// Steps 34 to 44: the workbook application, the roster workbook and its
// window.
void startWorkbook()
{
    // The in-process workbook application and its roster workbook are made
    // together; nothing is loaded from a file.
    TimeStamp(QStringLiteral("エクセル起動 Start"));
    OpenRosterWorkbook();
    LogBoot(QStringLiteral("Set xlApp = GetXlApp"));
    Cal(false, false, false);
    gStart.ExcelVer = QStringLiteral("Rostario sheet ") + ProgramVersion();
    LogBoot(QStringLiteral("ExcelName = SetExcelName(MyPath)"));
    xlApp->setVisible(true);
    SetWorkbookTabs(gFlags.DebugMode);
    DoEvents();
    TimeStamp(QStringLiteral("エクセル起動 End"));
    xlBook->activate(*xlSheet);
    WriteDbCells(*xlSheet, GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("概要"), true).toText());
    xlSheet->setBackgroundPicture(QString());
    LogBoot(QStringLiteral("SetBackgroundPicture FileName:=''"));
    appWindow().showRosterWindow();
    DoEvents();
}

// Step 48: a log viewer menu is disabled while its log is missing.
void logMenus()
{
    const QDir log(LogFolder());
    const std::pair<const char*, const char*> menus[] = {{"mnu実行結果ログ表示", "log_result.txt"},
                                                         {"mnu実行結果注意ログ表示", "log_warning.txt"},
                                                         {"mnu設定条件値ログ表示", "log_analyze.txt"}};
    for (const auto& [menu, file] : menus)
        if (!QFileInfo::exists(log.filePath(QString::fromUtf8(file))))
            mainWindow().SetMenuEnabled(QString::fromUtf8(menu), false);
}

// Step 50: the environment and the starting database.
void environmentAndStartingDatabase(const QString& commandLine)
{
    const QString prime = QStringLiteral("T_PrimeData");
    PutDt(prime, QStringLiteral("CurDate"), Value(clock().now()));
    PutDt(prime, QStringLiteral("AppPath"), Value(QDir::toNativeSeparators(gPaths.MyPath)));
    PutDt(prime, QStringLiteral("MyVer"), Value(MyVersion()));
    PutDt(prime, QStringLiteral("WinVer"), Value(GetWinVer()));
    PutDt(prime, QStringLiteral("ExcelVer"), Value(gStart.ExcelVer));
    PutDt(prime, QStringLiteral("Win64"), Value(IsWin64()));
    LogBoot(QStringLiteral("PutDt 'T_PrimeData', 'Win64', IsWin64"));
    DoEvents();
    LogHeader(clock().msecs() - gStart.bootStartMs);
    AppフラグNo基準設定();
    LogBoot(QStringLiteral("Call フラグNo基準設定"));
    TimeStamp(QStringLiteral("起動完了"));
    DoEvents();
    DspBootSplash(QString());
    SheetProtect(xlSheet, true);

    QString name;
    bool stored = false;  // the name written by the load itself
    gStart.FileName = commandLine;
    if (!commandLine.isEmpty()) {
        name = commandLine;
        LogBoot(QStringLiteral("FileName = Command_Param"));
    } else if (isOn(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB自動起動"), true))) {
        name = GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), true).toText();
        LogBoot(QStringLiteral("tmp = NullToSpc(GetDtFromBase('T_設定値', '前回使用DB'))"));
    }
    name = StripQuotes(name);
    if (!name.isEmpty()) {
        gStart.SamplePath = InProgramFolder(SampleFolderName());
        TimeStamp(QStringLiteral("作成例の読込 Start"));
        // A load that fails keeps the saved name: the sample may open at
        // the next start (a file being copied, a share not yet mounted).
        if (Sub_mnu作成例の読込(name)) {
            stored = true;
        } else {
            LogOut(QStringLiteral("前回使用DB を読み込めませんでした（名前は保存したままです）: ") + name);
            name = GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), true).toText();
        }
        LogBoot(QStringLiteral("Sub_mnu作成例の読込 FileName"));
        TimeStamp(QStringLiteral("作成例の読込 End"));
    }
    // A failed write has shown its box: the start goes on.
    if (!stored) (void)PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), Value(name));
}

// The auto-load of the newest stored month, and the option put on again.
// A fault of the database's file met on the way ends the start with one
// box: the step that failed, what became of the database (the load is
// whole or not at all: a month loaded, or nothing), and what to do.
void autoLoadAtStart()
{
    const QString autoLoad = QStringLiteral("最新シフト自動読込");
    QDate loaded;
    try {
        TimeStamp(autoLoad + QStringLiteral(" Start"));
        AppLoadLatestStoredPeriod(&loaded);
        LogBoot(QStringLiteral("Call frm既存シフト読込.cmd読み込み_Click"));
        TimeStamp(autoLoad + QStringLiteral(" End"));
        PutDt(QStringLiteral("T_設定値"), autoLoad, Value(true));
    } catch (const RosError& e) {
        if (FileFaultOf(e) == db::FileFault::None) throw;
        const QString step = QStringLiteral("起動時の最新シフト表の自動読込");
        const QString again = FileFaultAdvice(e) + QStringLiteral("プログラムをもう一度起動して下さい。プログラムを終了します。");
        const QString text =
            loaded.isValid()
                ? LoadedMonthFaultBoxText(step + QStringLiteral("で、") + LoadedMonthText(loaded), e,
                                          QStringLiteral("「起動時に自動読込」の設定は保存されていないことがあります。\r\n\r\n") + again)
                : FileFaultBoxText(step + QStringLiteral("中に"), e,
                                   QStringLiteral("保存済みのシフト表は読み込んでいません。データベースは自動読込の前のままで、"
                                                  "自動読込による変更はありません。\r\n\r\n") +
                                       again);
        DspSplashMsg(QString());
        MsgBox(text, btn::OkOnly | btn::Critical, autoLoad);
        throw FatalExit{true, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))};
    }
}

void runSteps(const QString& commandLine)
{
    gStart.bootStartMs = clock().msecs();
    // Until the in-use check has passed, the logs may be those of another
    // instance that is running: nothing here may empty them.
    HoldLogs();
    gApp.ProcStatus = QStringLiteral("Booting");
    gStart.ShowExtra = true;
    while (gPaths.MyPath.size() > 1 && (gPaths.MyPath.endsWith(QLatin1Char('/')) || gPaths.MyPath.endsWith(QLatin1Char('\\'))))
        gPaths.MyPath.chop(1);
    const QDir my(InProgramFolder(QString()));
    gFlags.DebugMode = QFileInfo(my.filePath(QStringLiteral("debug"))).isFile();
    CheckSetupDone();
    const QString version = MyVersion();
    LogBoot(QStringLiteral("MyVersion = 'Ver' & App.Major & '.' & App.Minor & App.Revision"));
    gStart.InitMsg = TiTle() + QStringLiteral("　") + version;
    LogBoot(QStringLiteral("InitMsg = TiTle & '　' & MyVersion"));
    // Closed once the start has gone far enough, and on every way out of
    // it (a start that ends leaves no window behind).
    ScopedNotice boot(gStart.InitMsg + QStringLiteral(" 起動中"), NoticeForm::Boot);
    TimeStamp(QStringLiteral("起動開始"), true);
    DoEvents();
    LogOut(QStringLiteral("起動"), true);
    LogBoot(QStringLiteral("-- Start Init ") + bootStamp() + QStringLiteral("--"), true);

    gPaths.DbDriver = QStringLiteral("auto");
    ReadConfTxt();
    // Twips per pixel stay at the design's 15; the window works in pixels.
    SetProcessPriority(128);  // raising is not done on this platform
    LogBoot(QStringLiteral("Call SetProcessPriority(HIGH_PRIORITY_CLASS)"));

    const QString os = GetWinName();
    if (os == QStringLiteral("Win3.1") || os == QStringLiteral("Win9x")) {
        MsgBox(QStringLiteral("申し訳ありません!\r\n") + os + QStringLiteral("には対応しておりません。"), btn::OkOnly,
               QStringLiteral("未対応"));
        throw FatalExit{};
    }
    if (IsWin64()) LogBoot(QStringLiteral("Call SetRegistry"));  // no data source to register here

    TimeStamp(QStringLiteral("共有フォルダチェック"));
    gPaths.SharePath = my.filePath(QStringLiteral("Shift"));
    LogBoot(QStringLiteral("SharePath = MyPath & '\\Shift'"));
    if (QFileInfo::exists(SharePathFile())) {
        QString folder;
        const int rc = ShareFileRead(folder);
        LogBoot(QStringLiteral("ngRc = ShareFileRead(strRc)"));
        if (rc != 0) {
            MsgBox(QStringLiteral("share_path.txt に設定されている共有パス") + kCrLf2 + QStringLiteral("　") + folder + kCrLf2 +
                       QStringLiteral("をお確かめ下さい。") + kCrLf2 + QStringLiteral("プログラムを停止します。"),
                   btn::OkOnly | btn::SystemModal, QStringLiteral("無効な共有パス"));
            throw FatalExit{};
        }
        if (!folder.isEmpty()) gPaths.SharePath = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    }

    gPaths.BaseDbPath = InShareFolder(QStringLiteral("App_Data"));
    gPaths.DbPath = gPaths.BaseDbPath;
    gStart.SamplePath = my.filePath(QStringLiteral("作成例"));
    LogBoot(QStringLiteral("SamplePath = MyPath & '\\作成例'"));
    findBaseDatabase();

    // The password file is read (or made with the factory password) only
    // once the database is known to exist, so that a missing shared folder
    // gets its own message and no stray file.
    const QString passFile = DbPassFile();
    const bool passExisted = QFileInfo::exists(passFile);
    QString passWhy;
    gPaths.Db_Password = GetDbPassword(passFile, &passWhy);
    if (gPaths.Db_Password.isEmpty()) {
        const QString what =
            passExisted ? QStringLiteral("パスワードファイルを読めません。") : QStringLiteral("パスワードファイルを作れません。");
        LogOut(what + u' ' + QDir::toNativeSeparators(passFile) + u' ' + passWhy);
        MsgBox(QDir::toNativeSeparators(passFile) + kCrLf2 + what + (passWhy.isEmpty() ? QString() : kCrLf + passWhy) + kCrLf2 +
                   QStringLiteral("ファイルとフォルダをお確かめ下さい。プログラムを停止します。"),
               btn::OkOnly, QStringLiteral("パスワードファイル"));
        throw FatalExit{};
    }

    sharedFolderWritable();

    gStart.PcName = ComputerName();
    LogBoot(QStringLiteral("PcName = ComputerName"));
    switch (CheckDbUse(BaseDbFile())) {
    case DbUse::Free: break;
    case DbUse::InUse: {
        const QString text = DbInUseMessage(BaseDbFile());
        endLogs(text);
        // The running instance's windows are on the screen: this start's
        // window, raised every second while the box waits, would stay over
        // its sheet once the running instance raises its own windows over
        // the box. The box alone tells the refusal, above the running
        // instance's windows (another program's, which come to the front
        // as it works: its roster window at a click, its progress windows
        // during a run).
        DspBootSplash(QString());
        MsgBoxRequest box;
        box.kind = MsgBoxRequest::Kind::Platform;
        box.prompt = text;
        box.buttons = btn::OkOnly;
        box.title = QStringLiteral("使用中");
        box.stayOnTop = true;
        ui().msgBox(box);
        throw EndAtOnce{};
    }
    case DbUse::CannotLock:
        // Nobody else can hold a lock that cannot be made, but the database
        // is never used unlocked: the start ends before anything writes it.
    {
        const QString text = DbUnlockableMessage(BaseDbFile());
        MsgBox(text + kCrLf2 + kStopCheckFolder, btn::OkOnly, QStringLiteral("書き込めないフォルダ"));
        throw FatalExit{true, text};
    }
    }
    CommitHeldLogs();
    // With the lock held: what a restore or an import cut off left beside
    // the database and in the backup folder is ours to clear.
    RemoveInterruptedLeftovers(BaseDbFile(), BackupFolder());
    // A password change cut off: finished or dropped, so that the database
    // opens with a password in a password file.
    if (const QString key = FinishInterruptedPasswordChange(BaseDbFile()); !key.isEmpty()) gPaths.Db_Password = key;
    // The test open comes first: it rolls back a journal left by a crash,
    // so that the backup is of the repaired database, and it refuses a
    // damaged file before anything copies or writes it.
    testOpenBaseDatabase();
    backupAtStart();

    if (AppAddTableField() != 0) throw FatalExit{};
    LogBoot(QStringLiteral("Call AddTableField"));
    AppReadPrimeData();
    InitWorkAndRandom();
    // Stored values the loaders cannot read are named once, nothing deleted.
    ReportUnreadableRows(gModel.作成年, gModel.作成月);
    KillFile(InProgramFolder(QStringLiteral("Shift/sample.EXE")), false);
    LogBoot(QStringLiteral("KillFile MyPath & '\\Shift\\sample.EXE'"));

    startWorkbook();
    TimeStamp(QStringLiteral("強制情報更新 Start"));
    強制情報更新(true);
    TimeStamp(QStringLiteral("強制情報更新 End"));
    App更新履歴消去();
    LogBoot(QStringLiteral("Call 更新履歴消去"));
    DoEvents();

    appWindow().setCaption(gStart.InitMsg);
    mainWindow().SetMenuCaption(QStringLiteral("mnu作成例の読込"), SampleFolderName() + QStringLiteral("の読込"));
    LogBoot(QStringLiteral("mnu作成例の読込.Caption = FOLDER_SAMPLE & 'の読込'"));
    DoEvents();
    logMenus();
    mainWindow().InitMenu(0);
    LogBoot(QStringLiteral("Call InitMenu"));
    DoEvents();

    const QString autoLoad = QStringLiteral("最新シフト自動読込");
    const bool latestAtFirst = isOn(GetDt(QStringLiteral("T_設定値"), autoLoad, true));
    // A sample named on the command line is opened (or its refusal told)
    // whatever the workplace's own auto-load says; the latest period is
    // then that of the database the step leaves current.
    if (!latestAtFirst || !StripQuotes(commandLine).isEmpty()) environmentAndStartingDatabase(commandLine);
    if (isOn(GetDt(QStringLiteral("T_設定値"), autoLoad, true))) {
        DspBootSplash(QString());
        autoLoadAtStart();
    }

    mainWindow().SetMenuChecked(QStringLiteral("mnuNoRandomize"), gRun.乱数系列 < 0);
    gRun.乱数系列 = SetRandomSeries(gRun.乱数系列, false);
    gStart.表示位置 = GetDt(QStringLiteral("T_設定値"), QStringLiteral("表示位置"), true).toText();
    CloseDb();
    LogBoot(QStringLiteral("Call CloseDb"));

    mainWindow().SetMenuEnabled(QStringLiteral("cmd勤務表作成"), true);
    LogBoot(QStringLiteral("SetCtrlFocus Me"));
    appWindow().showMain();
    LogBoot(QStringLiteral("Me.Visible = True"));
    appWindow().fitHeight();
    SetForm();
    LogBoot(QStringLiteral("Call SetForm"));
    DoEvents();
    appWindow().setWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
    LogBoot(QStringLiteral("Call 最前面表示(Me.hWnd)"));
    // The workbook's events reach the main window's handlers from here on.
    BindWorkbookEvents();
    Cal(true, true, true);
    LogBoot(QStringLiteral("-- End Init ") + bootStamp() + QStringLiteral("---"));
    TellLostLogsAtStart();
    gApp.ProcStatus.clear();
}

}  // namespace

StartupOutcome RunStartup(const QString& commandLine)
{
    try {
        runSteps(commandLine);
        return StartupOutcome::Idle;
    } catch (const FatalExit& f) {
        fatalExit(f.boxShown, f.why);
    } catch (const EndAtOnce&) {
        endLogs(QString());
        ReleaseAllDbLocks();  // none of ours may stay beside the other's database
        EndProgram(1);
        return StartupOutcome::InUse;
    } catch (const RosError& e) {
        fatalExit(false, e.text());
    } catch (const std::exception& e) {
        fatalExit(false, QString::fromLocal8Bit(e.what()));
    }
    return StartupOutcome::Fatal;
}

int ReadConfTxt()
{
    // A Conf.txt that cannot be read whole (a folder, a pipe, a device, a
    // file far too large) may hold the keys of the database: the start
    // ends rather than go on without them.
    const QString path = InProgramFolder(QStringLiteral("Conf.txt"));
    const ConfTxt conf = ConfTxt::read(path);
    if (!conf.error().isEmpty()) {
        LogOut(QStringLiteral("Conf.txt を読めません: ") + QDir::toNativeSeparators(path) + u' ' + conf.error());
        MsgBox(QDir::toNativeSeparators(path) + kCrLf2 + QStringLiteral("設定ファイルを読めません。") + conf.error() + QStringLiteral("。") +
                   kCrLf2 + QStringLiteral("ファイルをお確かめ下さい。プログラムを停止します。"),
               btn::OkOnly | btn::SystemModal, QStringLiteral("設定ファイル"));
        throw FatalExit{};
    }
    if (!conf.exists()) return 1;
    ReadDbDriver();
    // Text after a second "=" on the line is not part of the value.
    const qsizetype eq = gPaths.DbDriver.indexOf(QLatin1Char('='));
    if (eq >= 0) gPaths.DbDriver = gPaths.DbDriver.left(eq).trimmed();
    return 0;
}

QPoint FormPosition(const QString& position, const QSize& window, const QSize& screen, const QPoint& current)
{
    const int mx = 2, my = 5;
    const int w = window.width(), h = window.height(), sw = screen.width(), sh = screen.height();
    if (position == QStringLiteral("左上")) return QPoint(0, 0);
    if (position == QStringLiteral("右上")) return QPoint(sw - w - mx, 0);
    if (position == QStringLiteral("左下")) return QPoint(0, sh - h - my);
    if (position == QStringLiteral("右下")) return QPoint(sw - w - mx, sh - h - my);
    if (position == QStringLiteral("中央")) return QPoint((sw - w) / 2, (sh - h) / 2);
    return current;
}

void SetForm()
{
    AppWindow& w = appWindow();
    const QPoint none(-1, -1);
    const QPoint p = FormPosition(gStart.表示位置, w.windowPixels(), w.screenPixels(), none);
    if (p != none) w.moveTo(p);
    const int alpha = gSettings.透明度;
    if (alpha < 0 || alpha > 255)
        throw RosError(5, QStringLiteral("透明度 %1 は 0 から 255 の範囲にありません。").arg(alpha));
    w.setOpacity(alpha);
}

void InitWorkAndRandom()
{
    LoadModel(LoadWhat::WorkArrays);
    RandomizeSeries();
}

bool Sub_mnu作成例の読込(QString& fileName)
{
    // Another workplace on the sheet: an unsaved roster is asked about first.
    if (!SaveQuestionBeforeReplacing()) return false;
    if (fileName.isEmpty()) {
        fileName = ChooseSampleDatabase();
        if (fileName.isEmpty()) return false;
    }
    const auto notASample = [&] {
        MsgBox(fileName + kCrLf2 + QStringLiteral("は ") + SampleFolderName() +
                   QStringLiteral(" フォルダ内のファイル名ではありません。\r\nフォルダ名を含まないファイル名を指定して下さい。"),
               btn::OkOnly, QStringLiteral("ファイル名"));
        return false;
    };
    if (!IsBareFileName(fileName)) return notASample();
    const QString folder = InProgramFolder(SampleFolderName());
    if (!QFileInfo(QDir(folder).filePath(fileName)).isFile()) {
        MsgBox(fileName + QStringLiteral("は「") + SampleFolderName() + QStringLiteral("」フォルダには存在しません！"), btn::OkOnly,
               QStringLiteral("ファイル無し"));
        return false;
    }
    // A symbolic link of the folder that leads out of it is no sample: the
    // file it names is never opened, let alone written.
    if (!IsFileInsideFolder(folder, fileName)) {
        LogOut(QStringLiteral("作成例の読込: ") + fileName + QStringLiteral(" は ") + SampleFolderName() +
               QStringLiteral(" フォルダの外を指しています"));
        MsgBox(fileName + kCrLf2 + QStringLiteral("は ") + SampleFolderName() +
                   QStringLiteral(" フォルダの外のファイルを指すリンクです。\r\n作成例として読み込めるのは ") + SampleFolderName() +
                   QStringLiteral(" フォルダ内のファイルだけです。"),
               btn::OkOnly, QStringLiteral("ファイル名"));
        return false;
    }
    // The switch, the sample's month and their boxes are a run: nothing
    // starts or is edited inside it.
    const RunHold run{QString()};
    gStart.SamplePath = folder;
    const bool booting = gApp.ProcStatus == QStringLiteral("Booting");
    // Once the sample is in use its month is on the sheet: a fault of the
    // database's file from there on is told as what it is (the sample open,
    // the month shown, what was not done or not stored), in one box at the
    // end, never as a failed 作成例の読込. At start the start-up tells it.
    bool switched = false;
    std::optional<RosError> fault;
    const auto afterSwitch = [&](const RosError& e) {
        if (booting || !switched || FileFaultOf(e) == db::FileFault::None) return false;
        LogOut(QStringLiteral("作成例の読込: ") + e.text());
        if (!fault) fault = e;
        return true;
    };
    {
        // Closed by the load on its way, and however the switch ends.
        ScopedNotice notice(QStringLiteral("しばらくお待ち下さい・・"));
        // What a cut-off import or table import left beside the sample.
        RemoveInterruptedLeftovers(QDir(folder).filePath(fileName));
        try {
            if (!ReopenDatabase(folder, fileName, &switched)) return false;
        } catch (const RosError& e) {
            if (!afterSwitch(e)) throw;
        }
    }
    QDate latest;  // the sample's newest stored month, once it is on the sheet
    // The switch ran to its end: the sheet shows the sample's month as the
    // sample stores it.
    const bool openedWhole = !fault.has_value();
    // The auto-load step did not run to its end: the newest month not
    // loaded, or (loaded) the option not put on again after it.
    bool autoLoadLeft = fault.has_value();
    if (!fault) {
        try {
            ReportUnreadableRows(gModel.作成年, gModel.作成月);
            if (isOn(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込"), true))) {
                // At start the start-up's own next step loads the sample's latest
                // period: loading it here as well would do it twice.
                if (!booting) AppLoadLatestStoredPeriod(&latest);
            } else if (!booting) {
                MsgBox(QStringLiteral("作成済みシフト表は[ファイル]メニューの、[シフト表読込]から表示できます。"),
                       btn::OkOnly | btn::SystemModal, QStringLiteral("作成例読込完了"));
            }
        } catch (const RosError& e) {
            if (!afterSwitch(e)) throw;
            autoLoadLeft = true;
        }
    }
    // The sample is open; when its name cannot be kept for the next start
    // the box has said so and the stored name stays as it was.
    bool nameLeft = false;
    try {
        if (!PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), Value(gPaths.DbName)))
            LogOut(QStringLiteral("前回使用DB を保存できませんでした: ") + gPaths.DbName);
    } catch (const RosError& e) {
        if (!afterSwitch(e)) throw;
        nameLeft = true;
    }
    if (fault) {
        const QString sample = QStringLiteral("作成例「") + fileName + QStringLiteral("」を開");
        const QString month = QStringLiteral("きました。シートは%1年%2月").arg(gModel.作成年).arg(gModel.作成月);
        const QString loaded =
            latest.isValid() ? sample + QStringLiteral("き、") + LoadedMonthText(latest)
            : openedWhole    ? sample + month + QStringLiteral("で、作成例を開いたときのとおりです。")
                             : sample + month + QStringLiteral("です。");
        QStringList left;
        if (autoLoadLeft && latest.isValid()) left << QStringLiteral("「起動時に自動読込」の設定は保存されていません。");
        else if (autoLoadLeft && openedWhole)
            // The newest stored month may be the one shown (with its stored
            // roster, as the open shows it): whether a later one is stored
            // is not known.
            left << QStringLiteral("保存済みの最新のシフト表の自動読込は終わっていません。シートの月より後の月のシフト表が保存されていれば、"
                                   "データベースが読めるようになってから、[ファイル]メニューの[シフト表読込]から表示できます。");
        else if (autoLoadLeft)
            left << QStringLiteral("保存済みのシフト表は読み込んでいません。データベースが読めるようになってから、"
                                   "[ファイル]メニューの[シフト表読込]から表示できます。");
        if (nameLeft) left << QStringLiteral("次回の起動時にこの作成例を開く設定は保存されていません。");
        MsgBox(LoadedMonthFaultBoxText(loaded, *fault, left.join(QStringLiteral("\r\n"))), btn::OkOnly | btn::Exclamation,
               TiTle());
    }
    Cal(true, true, true);
    if (!booting) appWindow().setWindowOrder(false);
    return true;
}

void Sub_mnu既定のデータベース()
{
    if (!SaveQuestionBeforeReplacing()) return;
    if (MsgBox(QStringLiteral("既定のデータベースに戻します。\r\nよろしいですか？"), btn::OkCancel | btn::SystemModal,
               QStringLiteral("既定のデータベース")) != answer::Ok)
        return;
    // A run: nothing starts or is edited inside the switch.
    const RunHold run{QString()};
    ScopedNotice notice(QStringLiteral("しばらくお待ち下さい・・"));
    {
        // Whole or not at all: a load that fails leaves the sample in use
        // with its lock, the month and the workbook as they were.
        DatabaseSwitch to(gPaths.BaseDbPath, gPaths.DbNameOrg);
        if (xlSheet) {
            WriteDbCells(*xlSheet, QString());
            xlSheet->setBackgroundPicture(QString());
        }
        LoadModel(LoadWhat::DefaultDatabase);
        to.done();
    }
    ReleaseDbLocksExcept({BaseDbFile()});  // the sample's lock
    TimeStamp(QStringLiteral("強制情報更新"));
    App更新履歴消去();
    TimeStamp(QStringLiteral("更新履歴消去"));
    if (xlApp) xlApp->setEnableEvents(true);
    mainWindow().InitMenu(0);
    appWindow().setCaption(TiTle());
    if (!PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), Value(QString())))
        LogOut(QStringLiteral("前回使用DB を保存できませんでした（既定のデータベース）"));
    Cal(true, true, true);
    appWindow().setWindowOrder(false);
    notice.close();
}

}  // namespace ros
