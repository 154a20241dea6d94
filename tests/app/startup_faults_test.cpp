// Start-ups on a program folder that a crash, a second instance, a damaged
// file or a full disk has left behind: each ends with a clear message that
// names the file, and nothing of the database, its backups or the running
// instance's logs is lost.
#include "app/main_form_ui.h"
#include "app/commands.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/backup_settings.h"
#include "common/program_end.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "common/notices_ui.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "platform/os/durable_files.h"
#include "support/faulty_vfs.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "platform/ui/ui.h"
#include "program_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <functional>
#include <memory>

namespace ros::test {
namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Overwrite part of page `page` (from 1) with bytes no key produced.
void damagePage(const QString& file, int page)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * 1024 + 100));
    QByteArray junk(200, '\0');
    for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 37 + 11) & 0xff);
    f.write(junk);
}

// Every row of every table, in a fixed order: two databases with the same
// dump hold the same data.
QString dump(const QString& file)
{
    db::Connection cn;
    const auto r = cn.open(file, DefaultDbPassword());
    if (!r.ok()) return QStringLiteral("<does not open: ") + r.message + QLatin1Char('>');
    QString out;
    for (const QString& t : cn.tables()) {
        out += t + QLatin1Char('\n');
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM ") + db::quoteIdent(t) + QStringLiteral(" ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i) out += rs.value(i).toText() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Rows enough that a large rewrite spills pages to the file.
void addFiller(const QString& file)
{
    db::Connection cn;
    ASSERT_TRUE(cn.open(file, DefaultDbPassword()).ok());
    cn.execute(QStringLiteral("CREATE TABLE ros_filler(a INTEGER, b TEXT)"));
    cn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                              " INSERT INTO ros_filler SELECT i, hex(randomblob(40)) FROM n"));
    cn.execute(QStringLiteral("DELETE FROM ros_filler WHERE a % 2 = 0"));  // free pages to reuse
}

// A kill in the middle of a large write (as the exit's compaction makes):
// the file holds part of the new pages and a hot journal the old ones.
void tearDatabase(const QString& file)
{
    const QString torn = file + QStringLiteral(".torn");
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(file, DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("PRAGMA cache_size = 2"));
        cn.begin();
        cn.execute(QStringLiteral("CREATE TABLE ros_filler2 AS SELECT * FROM ros_filler; DROP TABLE ros_filler;"
                                  " CREATE TABLE ros_filler(a INTEGER, b TEXT, c INTEGER);"
                                  " INSERT INTO ros_filler SELECT a, b, 1 FROM ros_filler2; DROP TABLE ros_filler2;"
                                  " UPDATE \"T_設定値\" SET \"透明度\" = 17"));
        ASSERT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
        ASSERT_TRUE(QFile::copy(file, torn));
        ASSERT_TRUE(QFile::copy(file + QStringLiteral("-journal"), torn + QStringLiteral("-journal")));
        cn.rollback();
    }
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(torn, file));
    ASSERT_TRUE(QFile::rename(torn + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
}

class StartupFaultTest : public StateFixture {
protected:
    StartupFaultTest() : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        ResetLogState();
        gStart = StartupState();
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~StartupFaultTest() override
    {
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        ClearCommands();
    }
    // Between the cases of a table: the program of the case before closed
    // and its folder emptied.
    void startAfresh()
    {
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
    }
    QString base() const { return baseDbFile(tmp_.path()); }
    QString backupFolder() const { return path(QStringLiteral("Shift/BackUp")); }
    QString log(const char* name) const { return path(QStringLiteral("log/") + QString::fromUtf8(name)); }
    // A box whose title or text holds every part.
    static bool shown(const ScriptedUi& ui, const QStringList& parts)
    {
        for (const auto& m : ui.messages()) {
            bool all = true;
            for (const QString& p : parts) all = all && (m.prompt.contains(p) || m.title.contains(p));
            if (all) return true;
        }
        return false;
    }
    static QString boxes(const ScriptedUi& ui)
    {
        QString s;
        for (const auto& m : ui.messages()) s += QStringLiteral("[") + m.title + QStringLiteral("] ") + m.prompt + QLatin1Char('\n');
        return s;
    }

    struct Commands {
        Commands() { InstallMainCommands(); }
    };
    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    Commands commands_;
    frm勤務管理 form;
};

// A kill during the exit's compaction leaves a torn file with a hot
// journal. The start repairs the database and backs it up: the backup
// opens and holds what the repaired database holds.
TEST_F(StartupFaultTest, TheBackupAfterATornExitIsTheRepairedDatabase)
{
    makeProgramFolder(tmp_.path(), false);
    addFiller(base());
    const QString committed = dump(base());  // what the repair gives back
    tearDatabase(base());
    // Without its journal the torn file is damaged: a plain copy of it is
    // no backup.
    const QString plain = path(QStringLiteral("plain_copy.mde"));
    ASSERT_TRUE(QFile::copy(base(), plain));
    EXPECT_EQ(CnOpenCheck(plain, DefaultDbPassword()).status, db::OpenStatus::Damaged);

    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle) << boxes(ui).toStdString();
    EXPECT_FALSE(QFile::exists(base() + QStringLiteral("-journal")));
    const QStringList copies = QDir(backupFolder()).entryList({QStringLiteral("*.mde")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QDir(backupFolder()).filePath(copies.first());
    const db::OpenResult r = CnOpenCheck(copy, DefaultDbPassword());
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(dump(copy), committed);
}

// A second instance, in debug mode or not, and a start that ends before
// the in-use check: the running instance's logs are left as they were,
// and only the refusal is appended to log.txt.
TEST_F(StartupFaultTest, ARefusedStartLeavesTheRunningInstancesLogsAndOnlyAppendsItsRefusal)
{
    struct Case {
        const char* name;
        bool debug;
        bool inUse;  // else: no database at all (refused before the check)
        StartupOutcome outcome;
        const char* title;
    };
    const Case cases[] = {
        {"in use", false, true, StartupOutcome::InUse, "使用中"},
        {"in use, debug mode", true, true, StartupOutcome::InUse, "使用中"},
        {"no database", false, false, StartupOutcome::Fatal, "データベース無し"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        exitCodes.clear();
        ResetLogState();
        if (c.inUse) makeProgramFolder(tmp_.path(), false);
        if (c.debug) writeBytes(path(QStringLiteral("debug")), QByteArray());
        std::unique_ptr<QLockFile> other;
        if (c.inUse) {
            other = std::make_unique<QLockFile>(DbLockPath(base()));  // as the running instance holds it
            ASSERT_TRUE(other->tryLock(0));
        }
        QDir().mkpath(path(QStringLiteral("log")));
        const QByteArray runLog = "2026/04/01 08:00:00,起動\r\n2026/04/01 08:00:05,勤務表作成 開始\r\n";
        const QByteArray bootLog = "-- Start Init 2026/04/01 08:00:00--\r\n    1 PcName = ComputerName\r\n";
        const QByteArray stamps = "00:00.000       0 起動開始\r\n";
        writeBytes(log("log.txt"), runLog);
        writeBytes(log("log_boot.txt"), bootLog);
        writeBytes(log("TimeStamp.txt"), stamps);

        ScriptedUi ui;
        ui.allowAnyMsg();
        EXPECT_EQ(RunStartup(QString()), c.outcome);
        ASSERT_EQ(exitCodes.size(), 1u);
        EXPECT_NE(exitCodes[0], 0);
        EXPECT_TRUE(shown(ui, {QString::fromUtf8(c.title)})) << boxes(ui).toStdString();
        EXPECT_FALSE(shown(ui, {QStringLiteral("ChkUsingDb")}));  // no debug-mode pass
        EXPECT_FALSE(HoldsDbLock(base()));
        EXPECT_EQ(readBytes(log("log_boot.txt")), bootLog);
        EXPECT_EQ(readBytes(log("TimeStamp.txt")), stamps);
        const QByteArray after = readBytes(log("log.txt"));
        ASSERT_TRUE(after.startsWith(runLog)) << after.toStdString();
        const QString added = QString::fromUtf8(after.mid(runLog.size()));
        EXPECT_EQ(added.count(QStringLiteral("\r\n")), 1) << added.toStdString();
        EXPECT_TRUE(added.contains(QStringLiteral("起動中止"))) << added.toStdString();
        if (c.inUse) {
            EXPECT_TRUE(added.contains(QStringLiteral("データベースは使用中です"))) << added.toStdString();
            // The in-use box names the lock file and its holder.
            EXPECT_TRUE(shown(ui, QStringList{QDir::toNativeSeparators(DbLockPath(base())),
                                              QString::number(QCoreApplication::applicationPid())}))
                << boxes(ui).toStdString();
        }
    }
}

// A start refused as in use takes its start-up window away before its box:
// raised every second while the box waits, it would stay over the running
// instance's sheet once that instance raises its windows over the box. The
// box itself stays above every window.
TEST_F(StartupFaultTest, ARefusedStartClosesItsStartUpWindowBeforeItsBox)
{
    // Whether the start-up window was up when each box came, and whether
    // the box was to stay above the other windows.
    struct Box {
        QString title;
        bool bootWindowUp = false;
        bool stayOnTop = false;
    };
    class BootWindowAtBoxUi final : public Ui {
    public:
        std::vector<Box> boxes;
        int msgBox(const MsgBoxRequest& r) override
        {
            boxes.push_back({r.title, noticeWindows().isLoaded(NoticeForm::Boot), r.stayOnTop});
            return answer::Ok;
        }
        QString inputBox(const InputBoxRequest&, bool* cancelled) override
        {
            if (cancelled) *cancelled = true;
            return QString();
        }
        QString fileDialog(const FileDialogRequest&) override { return QString(); }
        Value decide(const QString&, const Value&) override { return Value(); }
    };
    makeProgramFolder(tmp_.path(), false);
    QLockFile other(DbLockPath(base()));  // as the running instance holds it
    ASSERT_TRUE(other.tryLock(0));
    QtNoticeWindows notices;
    setNoticeWindows(&notices);
    BootWindowAtBoxUi ui;
    {
        ScopedUi scope(&ui);
        EXPECT_EQ(RunStartup(QString()), StartupOutcome::InUse);
    }
    setNoticeWindows(nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("使用中"));
    EXPECT_FALSE(ui.boxes[0].bootWindowUp) << "the start-up window was up under the box";
    // Above the running instance's windows, which come to the front as it
    // works (the desktop test DesktopInUseBoxStaysAbove watches it there).
    EXPECT_TRUE(ui.boxes[0].stayOnTop);
    EXPECT_EQ(notices.window(NoticeForm::Boot), nullptr);
}

// A first page that no key opens (random bytes over it) may be a wrong
// password or a damaged file (a text file is neither: see the start-up
// tests of the three cases): the
// start says both and names the newest backup; the password change is one
// choice, and the change refuses a file no key opens.
TEST_F(StartupFaultTest, ADamagedFirstPageIsNamedAsOneOfTwoPossibilitiesAndNeverRekeyed)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"random bytes over page 1",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             QByteArray junk(1024, '\0');
             for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 131 + 7) & 0xff);
             file.write(junk);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        exitCodes.clear();
        ReleaseAllDbLocks();
        makeProgramFolder(tmp_.path(), false);
        gPaths.SharePath = path(QStringLiteral("Shift"));
        QDir().mkpath(backupFolder());
        const QString backup = QDir(backupFolder()).filePath(QStringLiteral("shift_db_20260401_0800.mde"));
        ASSERT_TRUE(QFile::copy(base(), backup));
        c.damage(base());
        GetDbPassword(path(QStringLiteral("Shift/DbPass")));  // the password file as a start leaves it
        const QByteArray damaged = readBytes(base());
        const QByteArray passFile = readBytes(path(QStringLiteral("Shift/DbPass")));

        ScriptedUi ui;
        ui.allowAnyMsg();  // the question's default is "no": no password change
        EXPECT_EQ(RunStartup(QString()), StartupOutcome::Fatal);
        EXPECT_TRUE(shown(ui, {QStringLiteral("パスワードが一致しないか、ファイルが壊れています"), QDir::toNativeSeparators(base()),
                               QDir::toNativeSeparators(backup)}))
            << boxes(ui).toStdString();
        EXPECT_FALSE(shown(ui, {QStringLiteral("データベースパスワードが一致しません")}));
        EXPECT_TRUE(shown(ui, {QStringLiteral("再度、起動して下さい。")}));
        EXPECT_TRUE(ui.decisions().empty());  // the change was not forced on the user
        EXPECT_EQ(readBytes(base()), damaged);
        EXPECT_EQ(QDir(backupFolder()).entryList({QStringLiteral("*.mde")}, QDir::Files).size(), 1);  // no copy of it

        // Chosen anyway, the change asks for the file's password and, since
        // no key opens the file, rekeys nothing and keeps the password file.
        ReleaseAllDbLocks();
        gPaths.MyPath = tmp_.path();
        gPaths.BaseDbPath = path(QStringLiteral("Shift/App_Data"));
        gPaths.DbNameOrg = QStringLiteral("shift_db.mde");
        ScriptedUi change;
        change.answerInput(QStringLiteral("a guess"));
        EXPECT_THROW(ChangeDatabasePassword(DefaultDbPassword(), QStringLiteral("新しい")), RosError);
        EXPECT_TRUE(change.inputRequests().empty() ||
                    change.inputRequests()[0].prompt.contains(QStringLiteral("パスワードが違うか、ファイルが壊れています")));
        EXPECT_EQ(readBytes(base()), damaged);
        EXPECT_EQ(readBytes(path(QStringLiteral("Shift/DbPass"))), passFile);
    }
}

// The start-up backup that the disk refuses is told once, with the error,
// the file and the newest copy there is, and the start goes on; the
// earlier copy stays. Refused at the copy's sync, nothing of it is left; a
// copy that does not read back (its reads fail) and cannot be removed
// either is left under its temporary name, which the box says is no
// backup: it is never named as the newest copy, and its cause is said in
// Japanese.
TEST_F(StartupFaultTest, AStartUpBackupThatFailsIsToldOnceAndTheStartGoesOn)
{
    struct Case {
        const char* name;
        durable::Step step;  // the step of the file layer that fails in BackUp
        bool unreadable;     // the copy's reads fail
        std::vector<const char*> says;
        bool left;  // the refused copy stays under its temporary name
    };
    const Case cases[] = {
        {"the copy's sync", durable::Step::SyncFile, false, {"57 デバイス I/O エラーです。"}, false},
        {"no read-back, no removal", durable::Step::Remove, true,
         {"整合性の検査に失敗しました: 3010 ディスクの読み書きに失敗しました（disk I/O error）",
          "読み戻せないコピーを削除できませんでした: 57 デバイス I/O エラーです。", "このファイルはバックアップとして扱われず"},
         true},
    };
    static durable::Step failing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ResetLogState();
        gStart = StartupState();
        exitCodes.clear();
        makeProgramFolder(tmp_.path(), false);
        QDir().mkpath(backupFolder());
        const QString earlier = QDir(backupFolder()).filePath(QStringLiteral("shift_db_20260301_0800.mde"));
        ASSERT_TRUE(QFile::copy(base(), earlier));
        {
            QFile f(earlier);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
        }
        failing = c.step;
        durable::SetFaultHook([](durable::Step step, const QByteArray& p) { return step == failing && p.contains("/BackUp/") ? EIO : 0; });
        ScriptedUi ui;
        ui.allowAnyMsg();
        {
            std::unique_ptr<ScopedDiskFault> unreadable;
            if (c.unreadable) unreadable = std::make_unique<ScopedDiskFault>(QStringLiteral("/BackUp/"), ScopedDiskFault::Mode::Unreadable);
            EXPECT_EQ(RunStartup(QString()), StartupOutcome::Idle);
        }
        durable::SetFaultHook(nullptr);
        EXPECT_TRUE(exitCodes.empty());
        ASSERT_EQ(ui.messages().size(), 1u) << boxes(ui).toStdString();
        const MsgBoxRequest& told = ui.messages().front();
        EXPECT_EQ(told.title, QStringLiteral("バックアップエラー"));
        QStringList parts = {QStringLiteral("起動時のバックアップを作成できませんでした。"), QDir::toNativeSeparators(backupFolder()),
                             QStringLiteral("最新のバックアップ: ") + QDir::toNativeSeparators(earlier) + QStringLiteral("（2026/03/01 08:00）"),
                             QStringLiteral("起動は続けます。")};
        for (const char* said : c.says) parts << QString::fromUtf8(said);
        for (const QString& part : parts) EXPECT_TRUE(told.prompt.contains(part)) << told.prompt.toStdString();
        const QStringList files = QDir(backupFolder()).entryList({QStringLiteral("*.mde*")}, QDir::Files);
        ASSERT_EQ(files.size(), c.left ? 2 : 1) << files.join(u' ').toStdString();
        EXPECT_TRUE(files.contains(QFileInfo(earlier).fileName()));
        if (c.left) {
            const QStringList temporary = QDir(backupFolder()).entryList({QStringLiteral("*.mde.part")}, QDir::Files);
            ASSERT_EQ(temporary.size(), 1) << files.join(u' ').toStdString();
            const QString part = QDir(backupFolder()).filePath(temporary.front());
            EXPECT_TRUE(told.prompt.contains(QDir::toNativeSeparators(part))) << told.prompt.toStdString();
            EXPECT_FALSE(told.prompt.contains(QStringLiteral("最新のバックアップ: ") + QDir::toNativeSeparators(part))) << told.prompt.toStdString();
        }
    }
}

// A file in the backup folder's place ends the start with its name (as a
// backup folder that cannot be written does), the file untouched.
TEST_F(StartupFaultTest, ABackupFolderThatIsAFileEndsTheStartWithItsName)
{
    makeProgramFolder(tmp_.path(), false);
    writeBytes(backupFolder(), "a file in the way");
    ScriptedUi ui;
    ui.allowAnyMsg();
    EXPECT_EQ(RunStartup(QString()), StartupOutcome::Fatal);
    EXPECT_TRUE(shown(ui, {QStringLiteral("バックアップのフォルダ"), QDir::toNativeSeparators(backupFolder()),
                               QStringLiteral("バックアップのフォルダの位置にファイルがあります。"), QStringLiteral("起動できません")}))
        << boxes(ui).toStdString();
    EXPECT_EQ(readBytes(backupFolder()), QByteArray("a file in the way"));
    EXPECT_TRUE(CnOpenCheck(base(), DefaultDbPassword()).ok());
}

// A full disk at start: the box and the logs give the cause and the file,
// never a savepoint that was not there.
TEST_F(StartupFaultTest, AFullDiskAtStartIsToldAsSuchWithTheFile)
{
    makeProgramFolder(tmp_.path(), false);
    ScriptedUi ui;
    ui.allowAnyMsg();
    {
        ScopedDiskFault full(tmp_.path());
        EXPECT_EQ(RunStartup(QString()), StartupOutcome::Fatal);
        EXPECT_GT(full.faults(), 0);
    }
    ASSERT_EQ(exitCodes.size(), 1u);
    EXPECT_NE(exitCodes[0], 0);
    EXPECT_TRUE(shown(ui, {QStringLiteral("ディスクがいっぱいです"), QDir::toNativeSeparators(base())})) << boxes(ui).toStdString();
    EXPECT_FALSE(shown(ui, {QStringLiteral("savepoint")})) << boxes(ui).toStdString();
    const QString runLog = QString::fromUtf8(readBytes(log("log.txt")));
    EXPECT_TRUE(runLog.contains(QStringLiteral("ディスクがいっぱいです")) && runLog.contains(QDir::toNativeSeparators(base())))
        << runLog.toStdString();
    // The database is as it was: it opens and is sound.
    EXPECT_TRUE(CnOpenCheck(base(), DefaultDbPassword()).ok());
}

// A damaged data page: the base database is refused at start with its
// name (before any backup or write); a damaged sample is refused before
// the switch, and the current database stays.
TEST_F(StartupFaultTest, ADamagedDataPageIsRefusedByNameBeforeUseAndTheCurrentDatabaseStays)
{
    const QString sample = path(QStringLiteral("rezevu/ward.mde"));
    struct Case {
        const char* name;
        bool baseDamaged;
        const char* commandLine;  // the sample named at start
        bool menu;                // the sample chosen from the menu after the start
    };
    const Case cases[] = {
        {"base database at start", true, "", false},
        {"sample on the command line", false, "ward.mde", false},
        {"sample from the menu", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        exitCodes.clear();
        makeProgramFolder(tmp_.path(), true);
        const QString victim = c.baseDamaged ? base() : sample;
        const qint64 pages = QFileInfo(victim).size() / 1024;
        damagePage(victim, static_cast<int>(pages - 2));
        ASSERT_EQ(CnOpenCheck(victim, DefaultDbPassword()).status, db::OpenStatus::Damaged);
        const QByteArray damaged = readBytes(victim);

        ScriptedUi ui;
        ui.allowAnyMsg();
        const StartupOutcome out = RunStartup(QString::fromUtf8(c.commandLine));
        if (c.menu) {
            ASSERT_EQ(out, StartupOutcome::Idle);
            QString name = QStringLiteral("ward.mde");
            EXPECT_FALSE(Sub_mnu作成例の読込(name));
        }
        EXPECT_TRUE(shown(ui, {QStringLiteral("壊れています"), QDir::toNativeSeparators(victim)})) << boxes(ui).toStdString();
        EXPECT_EQ(readBytes(victim), damaged);  // never written, snapshotted or compacted
        if (c.baseDamaged) {
            EXPECT_EQ(out, StartupOutcome::Fatal);
            EXPECT_TRUE(QDir(backupFolder()).entryList({QStringLiteral("*.mde")}, QDir::Files).isEmpty());
        } else {
            EXPECT_EQ(out, StartupOutcome::Idle);
            EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
            EXPECT_EQ(QDir(gPaths.DbPath), QDir(path(QStringLiteral("Shift/App_Data"))));
        }
    }
}

}  // namespace
}  // namespace ros::test
