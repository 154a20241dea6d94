// The exit on a full disk: the failures of the snapshot and of the
// compaction are told in one box, and a lost snapshot ends the process
// with a non-zero code. The exit on a signal, and the end when the
// display goes away.
#include "app/display_loss.h"
#include "app/shutdown.h"
#include "app/signal_exit.h"
#include "common/logs.h"
#include "common/state.h"
#include "store/db_release.h"
#include "common/program_end.h"
#include "maintenance/snapshots.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/workbook.h"
#include "store/connections.h"
#include "fake_app_window.h"
#include "support/faulty_vfs.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace ros::test {
namespace {

class ExitFailureTest : public WorkplaceFixture {
protected:
    ExitFailureTest() : end_([this](int code) { codes.push_back(code); })
    {
        put("T_PrimeData", "作成年", Value(2026));
        put("T_PrimeData", "作成月", Value(4));
        put("T_PrimeData", "基準開始日", Value(1));
        put("T_PrimeData", "作成開始日", Value(1));
        put("T_PrimeData", "月日数", Value(30));
        put("T_基本設定", "勤務集中", Value(false));
        put("T_休日", "平日勤務集中", Value(0));
        gModel.作成年 = 2026;
        gModel.作成月 = 4;
        OpenRosterWorkbook();
    }
    ~ExitFailureTest() override { ReleaseXlApps(); }

    static QByteArray digest(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    std::vector<int> codes;
    ScopedEndProgramHandler end_;
    FakeMainWindow window;
    FakeAppWindow app;
};

TEST_F(ExitFailureTest, AFullDiskIsToldOnceAndALostSnapshotEndsWithANonZeroCode)
{
    struct Case {
        const char* what;
        ScopedDiskFault::Mode disk;
        int code;
        bool snapshotKept;
        const char* told;  // part of the one box; nullptr: no box
    } cases[] = {
        {"free disk", ScopedDiskFault::Mode::Free, 0, true, nullptr},
        // Room for the snapshot, not for the copy that compaction writes.
        {"no room to compact", ScopedDiskFault::Mode::Little, 0, true, "最適化（圧縮）できませんでした"},
        {"disk full", ScopedDiskFault::Mode::Full, 1, false, "スナップショットを保存できませんでした"},
    };
    const QString file = CurrentDbFile();
    const QString snapshot = SnapshotPrefix(2026, 4) + QStringLiteral("T_名簿");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        codes.clear();
        app.closed = false;
        if (!xlApp) OpenRosterWorkbook();
        ASSERT_FALSE(OpenCn());
        Cn().execute(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(snapshot));
        CloseAllCn();
        const QByteArray before = digest(file);

        ScriptedUi ui;
        ui.allowAnyMsg();
        {
            ScopedDiskFault disk(QString(), c.disk);
            // The snapshot writes less than the file's size; compaction
            // writes the whole file twice (its journal and the new file).
            disk.setBytesLeft(QFileInfo(file).size() * 3 / 2);
            EXPECT_TRUE(cmd閉じる_Click());
            if (c.disk != ScopedDiskFault::Mode::Free) {
                EXPECT_GT(disk.faults(), 0);
            }
        }
        EXPECT_EQ(codes, std::vector<int>{c.code});
        EXPECT_TRUE(app.closed);
        if (c.told) {
            ASSERT_EQ(ui.messages().size(), 1u);
            const MsgBoxRequest& box = ui.messages().front();
            EXPECT_EQ(box.title, QStringLiteral("終了処理"));
            EXPECT_TRUE(box.prompt.contains(QString::fromUtf8(c.told))) << box.prompt.toStdString();
            if (c.disk == ScopedDiskFault::Mode::Full) {
                // Both failed: one box names both, and the file compacted.
                EXPECT_TRUE(box.prompt.contains(QStringLiteral("最適化（圧縮）できませんでした")));
                EXPECT_TRUE(box.prompt.contains(QDir::toNativeSeparators(file)));
            }
        } else {
            EXPECT_TRUE(ui.messages().empty());
        }

        // Nothing is lost: the database opens, and holds the snapshot only
        // when it could be written.
        db::Connection cn;
        ASSERT_TRUE(cn.open(file, gPaths.Db_Password).ok());
        EXPECT_EQ(cn.hasTable(snapshot), c.snapshotKept);
        EXPECT_EQ(cn.scalar(QStringLiteral("PRAGMA quick_check")).toText(), QStringLiteral("ok"));
        cn.close();
        if (c.disk == ScopedDiskFault::Mode::Full) {
            EXPECT_EQ(digest(file), before);
        }
    }
}

// SIGTERM and SIGHUP take the close button's way out with nobody there to
// answer: the save question is answered No, the snapshot kept, the lock
// given up, a log line says why; no question reaches the screen.
TEST_F(ExitFailureTest, ATerminationSignalEndsTheWayTheCloseButtonDoes)
{
    ASSERT_TRUE(InstallSignalExit());
    const QString file = CurrentDbFile();
    const QString snapshot = SnapshotPrefix(2026, 4) + QStringLiteral("T_名簿");
    const QString log = QDir(LogFolder()).filePath(QStringLiteral("log.txt"));
    int seen = SignalExitsSeen();
    for (int sig : {SIGTERM, SIGHUP}) {
        const QString name = sig == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGHUP");
        SCOPED_TRACE(name.toStdString());
        codes.clear();
        app.closed = false;
        QFile::remove(log);
        if (!xlApp) OpenRosterWorkbook();
        ASSERT_FALSE(OpenCn());
        Cn().execute(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(snapshot));
        ASSERT_FALSE(ChkUsingDb(file));
        // An unsaved roster count where the save question reads it: the
        // close button would ask.
        xl::Application counts;
        xl::Workbook& book = counts.addWorkbook(QStringLiteral("shift.xlsm"));
        xl::Worksheet& sheet = book.addSheet(QStringLiteral("人員配置表"));
        book.addName(QStringLiteral("shift_データ数"), sheet.range(QStringLiteral("B2")));
        sheet.range(QStringLiteral("B2")).setValue(Value(12));
        xlSheet = &sheet;
        gApp.ShiftUnsaved = true;

        ScriptedUi ui;  // expects nothing
        ASSERT_EQ(::kill(::getpid(), sig), 0);
        // The handler only wrote to the pipe: the loop runs the exit.
        for (int i = 0; i < 100 && codes.empty(); ++i) QCoreApplication::processEvents();
        EXPECT_EQ(SignalExitsSeen(), ++seen);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_TRUE(app.closed);
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_FALSE(gApp.ShiftUnsaved);  // answered No: nothing saved
        EXPECT_FALSE(HoldsDbLock(file));
        EXPECT_FALSE(QFile::exists(DbLockPath(file)));
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(said.contains(name + QStringLiteral(" を受け取りました。シフトを保存せずに終了処理をします。"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("「保存確認」に応答"))) << said.toStdString();
        db::Connection cn;
        ASSERT_TRUE(cn.open(file, gPaths.Db_Password).ok());
        EXPECT_TRUE(cn.hasTable(snapshot));
    }
    // The test binary ends on these signals again.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

// The display gone under a creation run (a logout): the window system
// layer warns and would end the process from inside the run. The watch
// ends it first, and without the exit's steps: a line in the log, the
// transaction under way rolled back, the lock given up, exit code 1, no
// question, no snapshot, the windows left alone. A warning while the
// display is there, or from another thread, changes nothing.
TEST_F(ExitFailureTest, ALostDisplayEndsAtOnceWithTheWriteUnderWayRolledBack)
{
    bool lost = false;
    const DisplayLossWatch watch([&lost] { return lost; });
    const QString file = CurrentDbFile();
    const QString snapshot = SnapshotPrefix(2026, 4) + QStringLiteral("T_名簿");
    const QString log = QDir(LogFolder()).filePath(QStringLiteral("log.txt"));
    ASSERT_FALSE(OpenCn());
    Cn().execute(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(snapshot));
    ASSERT_FALSE(ChkUsingDb(file));
    QFile::remove(log);
    ScriptedUi ui;  // expects nothing

    qWarning("a warning with the display there");
    lost = true;
    std::thread other([] { qWarning("a warning of another thread"); });
    other.join();
    EXPECT_TRUE(codes.empty());

    gCreation.running = true;
    {
        CnTransaction tx;
        Cn().execute(QStringLiteral("CREATE TABLE lost_display_probe(x)"));
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(codes, std::vector<int>{1});
    }
    gCreation.running = false;
    EXPECT_FALSE(Cn().isOpen());
    EXPECT_FALSE(HoldsDbLock(file));
    EXPECT_FALSE(QFile::exists(DbLockPath(file)));
    EXPECT_FALSE(app.closed);
    EXPECT_TRUE(ui.messages().empty());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("画面との接続が切れました（ログオフなど）。シフト表作成を中断し、シフトを保存せずに終了します。")))
        << said.toStdString();
    db::Connection cn;
    ASSERT_TRUE(cn.open(file, gPaths.Db_Password).ok());
    EXPECT_FALSE(cn.hasTable(QStringLiteral("lost_display_probe")));
    EXPECT_FALSE(cn.hasTable(snapshot));
    EXPECT_EQ(cn.scalar(QStringLiteral("PRAGMA integrity_check")).toText(), QStringLiteral("ok"));
}

// The display gone with nothing under way: the exit's copy of the live
// condition tables, under the month the database holds (an editor's change
// of the period whose refresh failed leaves the month before loaded: May
// committed, April on the sheet), told in the log. With a transaction open
// and nothing else under way (a load or a save showing its progress), no
// copy is taken or told: the transaction is rolled back as its connection
// closes.
TEST_F(ExitFailureTest, ALostDisplaysCopyIsOfTheDatabasesMonthAndNeverTakenInsideATransaction)
{
    const QString file = CurrentDbFile();
    const QString log = QDir(LogFolder()).filePath(QStringLiteral("log.txt"));
    const QString april = SnapshotPrefix(2026, 4) + QStringLiteral("T_PrimeData");
    const QString may = SnapshotPrefix(2026, 5) + QStringLiteral("T_PrimeData");
    for (const bool transaction : {true, false}) {
        SCOPED_TRACE(transaction ? "a transaction open" : "nothing under way");
        ASSERT_FALSE(OpenCn());
        for (const QString& t : {april, may}) Cn().execute(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t));
        Cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 5, \"月日数\" = 31"));
        ASSERT_EQ(gModel.作成月, 4);
        ASSERT_FALSE(ChkUsingDb(file));
        QFile::remove(log);
        ScriptedUi ui;  // expects nothing
        codes.clear();
        if (transaction) {
            CnTransaction tx;
            Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = '途中'"));
            EndOnLostDisplay();
        } else {
            EndOnLostDisplay();
        }
        EXPECT_EQ(codes, std::vector<int>{1});
        EXPECT_FALSE(Cn().isOpen());
        EXPECT_FALSE(HoldsDbLock(file));
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(f.readAll());
        EXPECT_EQ(said.contains(QStringLiteral("画面の切断: 今期の条件のスナップショットを保存しました。")), !transaction) << said.toStdString();
        db::Connection cn;
        ASSERT_TRUE(cn.open(file, gPaths.Db_Password).ok());
        EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\" WHERE \"氏名\" = '途中'")).toInt64(), 0);
        EXPECT_FALSE(cn.hasTable(april));
        EXPECT_EQ(cn.hasTable(may), !transaction);
        if (!transaction) {
            EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"作成月\" FROM \"%1\"").arg(may)).toInt64(), 5);
        }
    }
}

}  // namespace
}  // namespace ros::test
