// The helper program of the kill tests: it performs one operation of the
// program on the workplace database of a given folder and kills itself at
// a chosen moment of change (kill/kill_vfs.h). Never run on its own; the
// kill tests start it with
//   ROS_KILL_OP   the operation (see run() below)
//   ROS_KILL_DIR  the folder: shift_db.mde, and the source in src/
//   ROS_KILL_AT   -1: the preparations only; 0: the whole operation; k > 0:
//                 killed at the k-th moment of change of the operation
// and read "ROS_KILL_STEPS=n" (the moments the operation had) on its output.
#include "app/ward_run.h"
#include "kill/kill_vfs.h"
#include "maintenance/sibling_import.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "maintenance/table_maintenance.h"
#include "store/small_queries.h"

#include <QDir>

#include <cstdio>

namespace ros::test {
namespace {

class KillChild : public WardRunFixture {
protected:
    void SetUp() override
    {
        InstallKillCounter();  // before any connection: every one counts
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        dir_ = qEnvironmentVariable("ROS_KILL_DIR");
        ASSERT_FALSE(dir_.isEmpty());
        CloseAllCn();
        gPaths.DbPath = dir_;
        gPaths.DbName = QStringLiteral("shift_db.mde");
        QString file = CurrentDbFile();
        ASSERT_FALSE(OpenCn(file));
    }
    QString source() const { return QDir(dir_).filePath(QStringLiteral("src/集計.mdb")); }

    QString dir_;
};

TEST_F(KillChild, Run)
{
    const QString op = qEnvironmentVariable("ROS_KILL_OP");
    const long at = qEnvironmentVariable("ROS_KILL_AT").toLong();
    std::function<void()> run;
    StoredPeriodForm periods;
    ImportSource src;
    QString error;
    if (op.startsWith(QStringLiteral("import"))) {
        startUp();
        強制情報更新(true);
        run = [&] {
            ui_.answerFile(QDir(dir_).filePath(QStringLiteral("src")));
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
            run = [&] { EXPECT_TRUE(periods.cmd読み込み_Click()); };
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
    } else {
        FAIL() << "unknown operation " << op.toStdString();
    }
    if (at < 0) return;
    ArmKillAt(at);
    run();
    CloseAllCn();
    std::printf("ROS_KILL_STEPS=%ld\n", KillStepsCounted());
    std::fflush(stdout);
}

}  // namespace
}  // namespace ros::test
