// The helper program of the kill tests: it performs one operation of the
// program on the workplace database of a given folder and kills itself at
// a chosen moment of change (kill/kill_vfs.h). Never run on its own; the
// kill tests start it with
//   ROS_KILL_OP   the operation (see run() below)
//   ROS_KILL_DIR  the folder: shift_db.mde, and the source in src/
//   ROS_KILL_DB   the database's path in the folder (default shift_db.mde)
//   ROS_KILL_SHARE the shared folder (its BackUp, its password file) in the
//                 folder (default the folder itself)
//   ROS_KILL_AT   -1: the preparations only; 0: the whole operation; k > 0:
//                 killed at the k-th moment of change of the operation
// and read "ROS_KILL_STEPS=n" (the moments the operation had) on its output.
// Run on a failing disk (ROS_SYSFAULT set, support/syscall_fault.cpp), or
// with the database locked during the creation run (ROS_KILL_RUN_LOCK), it
// prints what the operation did and said: "ROS_KILL_DONE=1" or 0, and each
// box it showed as "ROS_KILL_BOX=title|text" (its lines joined by " / ");
// the creation run adds "ROS_KILL_SHEET_BEFORE=1" or 0 (the sheet shows the
// roster from before the run) and "ROS_KILL_CREATION_CALLS=n" (the calls
// the failing disk had counted when the run had made its roster, before it
// left it; -1 when it never got there);
// the operations of the copies (new_database, backup, restore,
// restore_no_base) and the password change through its window
// (password_form) then let every box through.
// With ROS_KILL_PAUSE set it takes the database's lock as the program's
// start does, and at the chosen moment, and again once the operation is
// over, it pauses instead (kill/kill_vfs.h) while the test looks at it.
// Started with ROS_KILL_HOLD=file instead, it is a second program: it
// takes the lock of that database as the program's start does and says
// "HELD" or "IN USE" (with ROS_KILL_HOLD_WAIT set, it then waits for a line
// on its input before it ends).
#include "app/ward_run.h"
#include "app/database_commands.h"
#include "common/backup_settings.h"
#include "common/clipboard.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/reservation_editor.h"
#include "editors/settings/roster_editor.h"
#include "kill/kill_vfs.h"
#include "maintenance/backup_manager.h"
#include "maintenance/maintenance_commands.h"
#include "maintenance/sibling_import.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "maintenance/table_maintenance.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/small_queries.h"
#include "store/upgrade.h"
#include "support/text_clipboard.h"

#include <QDir>

#include <cstdio>
#include <memory>
#include <string>

namespace ros::test {
namespace {

// The calls the failing disk has counted so far, from its report.
long reportedCalls()
{
    QFile f(qEnvironmentVariable("ROS_SYSFAULT_REPORT"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return QString::fromUtf8(f.readAll()).section(QStringLiteral("calls="), 1).section(u' ', 0, 0).toLong();
}
// Those counted when the creation run had made its roster (its step
// "candidates", after the run's last look at the file's faults).
long gCreationCalls = -1;
// Every cell of the sheet's roster block as the sheet shows it (read
// whole: a run that failed may leave the model's sizes as they were not).
QStringList shownRoster()
{
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    QStringList out;
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c) out << t.cell(r, c).text();
    return out;
}

// The second program (ROS_KILL_HOLD), run as a test of its own so that
// every global of the program is made before it takes the lock.
TEST(KillSecondProgram, Run)
{
    const QByteArray file = qgetenv("ROS_KILL_HOLD");
    if (file.isEmpty()) GTEST_SKIP() << "only as the second program of the kill tests";
    const QString name = QString::fromLocal8Bit(file);
    gPaths.MyPath = QFileInfo(name).absolutePath();  // its log beside the file
    const bool inUse = ChkUsingDb(name);
    std::printf(inUse ? "IN USE\n" : "HELD\n");
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("ROS_KILL_HOLD_WAIT"))
        for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
        }
    ::_exit(0);
}

class KillChild : public WardRunFixture {
protected:
    void SetUp() override
    {
        InstallKillCounter();  // before any connection: every one counts
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        dir_ = qEnvironmentVariable("ROS_KILL_DIR");
        ASSERT_FALSE(dir_.isEmpty());
        QString rel = qEnvironmentVariable("ROS_KILL_DB");
        if (rel.isEmpty()) rel = QStringLiteral("shift_db.mde");
        db_ = QDir(dir_).filePath(rel);
        share_ = QDir(dir_).filePath(qEnvironmentVariable("ROS_KILL_SHARE"));
        // The shared-folder switch starts on the fixture's own database.
        if (qEnvironmentVariable("ROS_KILL_OP") == QStringLiteral("share_switch")) return;
        CloseAllCn();
        gPaths.DbPath = QFileInfo(db_).absolutePath();
        gPaths.DbName = QFileInfo(db_).fileName();
        QString file = CurrentDbFile();
        ASSERT_FALSE(OpenCn(file));
    }
    QString source() const { return QDir(dir_).filePath(QStringLiteral("src/集計.mdb")); }
    // The workplace folder as the base: its database, backups and password
    // file.
    void folderAsBase()
    {
        gPaths.SharePath = share_;
        gPaths.BaseDbPath = QFileInfo(db_).absolutePath();
        gPaths.DbNameOrg = QFileInfo(db_).fileName();
    }
    // The database as an older release left it, once per folder: the
    // names without their key, the next-day table missing.
    void olderSchema()
    {
        const QString marker = QDir(dir_).filePath(QStringLiteral("older"));
        if (QFile::exists(marker)) return;
        CloseAllCn();
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(db_, gPaths.Db_Password).ok());
            cn.execute(QStringLiteral("CREATE TABLE k AS SELECT * FROM \"T_名簿\"; DROP TABLE \"T_名簿\";"
                                      "CREATE TABLE \"T_名簿\" AS SELECT * FROM k; DROP TABLE k;"
                                      "DROP TABLE \"T_翌日不可勤務\";"));
        }
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString dir_;
    QString db_;
    QString share_;
    TextClipboard board_;
    ScopedClipboardAccess clipboard_{&board_};
};

TEST_F(KillChild, Run)
{
    const QString op = qEnvironmentVariable("ROS_KILL_OP");
    const long at = qEnvironmentVariable("ROS_KILL_AT").toLong();
    const bool faulty = qEnvironmentVariableIsSet("ROS_SYSFAULT");
    bool done = false;
    bool sheetAsBefore = false;
    std::function<void()> run;
    StoredPeriodForm periods;
    ImportSource src;
    QString error;
    std::unique_ptr<BackupManager> backups;
    RosterEditor members;
    std::unique_ptr<ReservationEditor> reservations;
    DbPasswordForm passwordForm;
    if (op.startsWith(QStringLiteral("import"))) {
        startUp();
        強制情報更新(true);
        // import_unreadable: a source that cannot be read is refused before
        // the question.
        run = [&] {
            ui_.answerFile(QDir(dir_).filePath(QStringLiteral("src")));
            if (op != QStringLiteral("import_unreadable"))
                ui_.answerMsg(answer::Ok, QStringLiteral("カレンドラからデータをインポートします"));
            ImportData();
        };
    } else if (op == QStringLiteral("table") || op == QStringLiteral("all_tables")) {
        ASSERT_EQ(PrepareImportSource(source(), src, &error), SourceCheck::Ok) << error.toStdString();
        if (op == QStringLiteral("table")) {
            run = [&] { EXPECT_EQ(ImportTable(QStringLiteral("T_名簿"), src, &error), 0) << error.toStdString(); };
        } else {
            run = [&] {
                const QStringList tables = {QStringLiteral("T_グループ"), QStringLiteral("T_名簿"), QStringLiteral("T_勤務種別表"),
                                            QStringLiteral("T_勤務表"), QStringLiteral("T_Work_要員")};
                EXPECT_EQ(ImportAllTables(tables, src, {}, &error), 0) << error.toStdString();
            };
        }
    } else if (op == QStringLiteral("period_load") || op == QStringLiteral("period_delete")) {
        startUp();
        強制情報更新(true);
        periods.Form_Load();
        ASSERT_FALSE(periods.rows().empty());
        periods.select(0);
        if (op == QStringLiteral("period_load")) {
            // On a failing disk the load may fail: its box is what the
            // planner reads.
            run = [&] {
                if (faulty) ui_.allowAnyMsg(true);
                done = periods.cmd読み込み_Click();
                if (!faulty) {
                    EXPECT_TRUE(done);
                }
            };
        } else {
            run = [&] {
                ui_.answerMsg(answer::Ok, QStringLiteral("の勤務データを削除します。"));
                periods.cmd削除_Click();
            };
        }
    } else if (op == QStringLiteral("save_after_run")) {
        makeRosterByRun();
        if (HasFatalFailure()) return;
        run = [] { EXPECT_EQ(SaveShiftData(true, true), 0); };
    } else if (op == QStringLiteral("creation_run")) {
        // シフト表作成 on the ward as started and refreshed; on a failing
        // disk its boxes are what the planner reads. ROS_KILL_RUN_LOCK:
        // another connection holds the database from the run's start,
        // "exclusive" (nothing gets through) or "reserved" (reads do,
        // writes do not).
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
        gRun.乱数系列 = -1;
        startUp();
        強制情報更新(false);
        const QString lock = qEnvironmentVariable("ROS_KILL_RUN_LOCK");
        if (faulty || !lock.isEmpty()) ui_.allowAnyMsg(true);
        run = [&, lock] {
            db::Connection other;
            if (!lock.isEmpty()) {
                ASSERT_TRUE(other.open(db_, gPaths.Db_Password).ok());
                other.execute(lock == QStringLiteral("exclusive") ? QStringLiteral("BEGIN EXCLUSIVE")
                                                                  : QStringLiteral("BEGIN IMMEDIATE"));
            }
            ui_.answerDecision(QStringLiteral("frm分析結果"), Value());
            const QStringList shownBefore = shownRoster();
            setCreationStepCheck([](const char* step) {
                if (QByteArrayView(step) == "candidates") gCreationCalls = reportedCalls();
            });
            cmd勤務表作成_Click();
            setCreationStepCheck(nullptr);
            // A run the failure ended before its analysis was not asked.
            if (faulty || !lock.isEmpty()) ui_.dropPending();
            // the run's roster kept, marked unsaved
            done = gRun.CreateResult == 1 && gApp.ShiftUnsaved;
            sheetAsBefore = shownRoster() == shownBefore;
            if (!lock.isEmpty()) other.rollback();
        };
    } else if (op == QStringLiteral("exit")) {
        startUp();
        強制情報更新(true);
        run = [] {
            // The exit's two writes: the period's snapshot, then the
            // compaction of the closed database.
            EXPECT_EQ(SaveShiftData(true, false), 0);
            CloseAllCn();
            EXPECT_EQ(CompactDb(CurrentDbFile()), QString());
        };
    } else if (op == QStringLiteral("restore") || op == QStringLiteral("restore_no_base")) {
        // The clinic's copy in the backup folder over the ward, or
        // (restore_no_base) into the default database's place where no
        // database is.
        folderAsBase();
        if (op == QStringLiteral("restore_no_base")) {
            CloseAllCn();
            ASSERT_TRUE(QFile::remove(db_));
        }
        const QString copy = QDir(BackupFolder()).filePath(QStringLiteral("shift_db_20240101_0000.mde"));
        QDir().mkpath(BackupFolder());
        if (!QFile::exists(copy)) {
            ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/クリニック_10名.mdb"), copy));
        }
        backups = std::make_unique<BackupManager>();
        backups->LoadBackupSetting();
        ASSERT_TRUE(backups->Select(QFileInfo(copy).fileName()));
        run = [&] {
            if (faulty) ui_.allowAnyMsg(true);
            ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
            done = backups->cmd復元_Click();
            if (!faulty) {
                EXPECT_TRUE(done);
            }
        };
    } else if (op == QStringLiteral("backup")) {
        // The manual backup of the backup window.
        folderAsBase();
        backups = std::make_unique<BackupManager>();
        backups->LoadBackupSetting();
        run = [&] {
            if (faulty) ui_.allowAnyMsg(true);
            ui_.answerMsg(answer::Ok, QStringLiteral("手動バックアップ完了！"));
            done = backups->cmdSave_Click();
            if (!faulty) {
                EXPECT_TRUE(done);
            }
        };
    } else if (op == QStringLiteral("password")) {
        folderAsBase();
        SaveDbPassword(gPaths.Db_Password);
        run = [] {
            const PasswordChangeResult r = ChangeDatabasePassword(gPaths.Db_Password, QStringLiteral("kill-new-key"));
            EXPECT_FALSE(r.cancelled);
        };
    } else if (op == QStringLiteral("password_form")) {
        // In the program folder's own layout: the samples of its rezevu
        // change too. The change through the window's events, which show
        // its boxes.
        folderAsBase();
        gPaths.MyPath = dir_;
        passwordForm.load();
        ASSERT_TRUE(passwordForm.checkOld(ReadDbPassword(DbPassFile())));
        run = [&] {
            if (faulty) ui_.allowAnyMsg(true);
            done = passwordForm.change(QStringLiteral("kill-new-key"), QStringLiteral("kill-new-key")) == DbPasswordForm::Go::Changed;
        };
    } else if (op == QStringLiteral("share_switch")) {
        // To the folder whose App_Data holds a database of an older release.
        olderSchema();
        if (HasFatalFailure()) return;
        startUp();
        run = [&] {
            ui_.answerFile(dir_);
            ui_.answerMsg(answer::Ok, QStringLiteral("共有ファイルパスの更新"));
            EXPECT_TRUE(ChooseSharedFolder());
        };
    } else if (op == QStringLiteral("upgrade")) {
        olderSchema();
        if (HasFatalFailure()) return;
        run = [] { EXPECT_EQ(AddTableField(), 0); };
    } else if (op == QStringLiteral("new_database")) {
        // 新規作成 on the folder's database: its safety copy in BackUp, the
        // reset and the new workplace's settings.
        startUp();
        強制情報更新(true);
        gPaths.SharePath = share_;
        SetFullResetEntry([] { return 全て初期化(true); });
        run = [&] {
            ui_.allowAnyMsg(true);
            ui_.answerMsg(answer::Ok, QStringLiteral("新規作成状態にします")).answerMsg(answer::Ok, QStringLiteral("本当に"));
            Sub_mnu新規作成();
            done = ShownInABox(ui_, QStringLiteral("初期化完了"));
        };
    } else if (op == QStringLiteral("members")) {
        // Every member renamed and five added, pasted into the members'
        // editor and saved by closing it.
        startUp();
        QString table = QStringLiteral("ID\t氏名\t予定休み数\r\n");
        {
            db::Recordset ids;
            ids.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"ID\""));
            for (; !ids.eof(); ids.moveNext())
                table += ids.value(0).toText() + QStringLiteral("\t改名 ") + ids.value(0).toText() + QStringLiteral("\t7\r\n");
        }
        for (int id = 9001; id <= 9005; ++id) table += QStringLiteral("%1\t新人 %1\t3\r\n").arg(id);
        board_.content = table;
        gDialog.StartTabNo = 1;
        ASSERT_TRUE(members.Form_Load());
        run = [&] {
            ui_.answerMsg(answer::Ok, QStringLiteral("追加・更新確認"));
            members.cmdPaste_Click();
            EXPECT_TRUE(members.cmdClose_Click());
        };
    } else if (op == QStringLiteral("reservation_save")) {
        // 予約勤務設定 with a reserved shift typed, 保存 pressed, and the
        // window closed (after キャンセル when the save failed), which stores
        // its size.
        startUp();
        強制情報更新(true);
        reservations = std::make_unique<ReservationEditor>();
        reservations->load();
        reservations->grid.setTextMatrix(1, 9, ShiftAbbr(ShiftNoAt(2)));
        gFlags.DataChanged = -1;
        run = [&] {
            ui_.allowAnyMsg(true);
            done = reservations->cmd閉じる_Click(0);
            SaveFormSize(2, 15285, 9735);
        };
    } else {
        FAIL() << "unknown operation " << op.toStdString();
    }
    if (at < 0) return;
    const bool pause = qEnvironmentVariableIsSet("ROS_KILL_PAUSE");
    if (pause) {
        ASSERT_FALSE(ChkUsingDb(db_));
        ArmPauseAt(at);
    } else {
        ArmKillAt(at);
    }
    run();
    CloseAllCn();
    if (pause) PauseHere();
    std::printf("ROS_KILL_STEPS=%ld\n", KillStepsCounted());
    std::string fileSteps;
    for (const long k : KillFileSteps()) fileSteps += (fileSteps.empty() ? "" : ",") + std::to_string(k);
    std::printf("ROS_KILL_FILE_STEPS=%s\n", fileSteps.c_str());
    if (faulty || qEnvironmentVariableIsSet("ROS_KILL_RUN_LOCK")) {
        std::printf("ROS_KILL_DONE=%d\n", done ? 1 : 0);
        if (op == QStringLiteral("creation_run")) {
            std::printf("ROS_KILL_SHEET_BEFORE=%d\n", sheetAsBefore ? 1 : 0);
            std::printf("ROS_KILL_CREATION_CALLS=%ld\n", gCreationCalls);
        }
        for (const MsgBoxRequest& m : ui_.messages())
            std::printf("ROS_KILL_BOX=%s|%s\n", m.title.toUtf8().constData(),
                        QString(m.prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toUtf8().constData());
    }
    std::fflush(stdout);
}

}  // namespace
}  // namespace ros::test
