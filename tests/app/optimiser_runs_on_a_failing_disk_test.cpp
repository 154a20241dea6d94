// The three runs of the weights window (最適化（勤務交換）, （休み交換）,
// ランダム入替) on the ward with the planner's roster made and not stored,
// the workbook's events bound as the program binds them (the sheet's
// option cells are written as the run shows the roster), with the disk
// failing part-way: its reads after the first k, or its writes once the
// room left is used up. A run that met a failure ends with one box that
// tells it, never with its report (完了); on a sound disk the report alone.
#include "app/optimise_commands_ui.h"
#include "app/workbook_events.h"
#include "failing_disk.h"
#include "fake_app_window.h"
#include "optimise/weight_window_runs.h"
#include "optimise/weights_window_ui.h"
#include "store/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ros::test {
namespace {

const char* const kReportTitles[3] = {"完了", "完了", "ランダム入替完了"};

class OptimiserRunsOnAFailingDisk : public UnsavedWardRosterFixture, public ::testing::WithParamInterface<int> {
protected:
    void installCommands() override
    {
        ClearCommands();
        InstallMainCommands();
        InstallOptimiserCommands();
    }
    void SetUp() override
    {
        UnsavedWardRosterFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BindWorkbookEvents();
        keepStart();
    }
    void TearDown() override
    {
        UnbindWorkbookEvents();
        UnsavedWardRosterFixture::TearDown();
    }

    // The weights window opened by its menu (the weight it shows first
    // kept), that weight set to 88 and its run (three trials) clicked as
    // the planner clicks it. A window that stays open after a
    // refused write is closed on a sound disk (stayed set). The window's
    // start-up step and the last tick of its countdown are due at the
    // click, as a busy machine may have them: every event the click's
    // step pumps (a failed write's retries, the pause before the run)
    // delivers them.
    void runWindow(int run, bool* stayed, ScopedDiskFault* failing = nullptr)
    {
        *stayed = false;
        if (!failing) failing = disk();
        QTimer::singleShot(0, [this, run, stayed, failing] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* weights = dynamic_cast<frm最適化荷重設定*>(w);
                if (!weights || !weights->isVisible()) continue;
                shownWeight_ = weights->cmb最適化荷重[0]->currentText().trimmed();
                weights->Timer_Load->start(0);
                weights->lblTimeTag = 0;
                weights->Timer_Go->start(0);
                weights->cmb最適化荷重[0]->setEditText(QStringLiteral("88"));
                weights->cmd試行回数->setEditText(QStringLiteral("3"));
                weights->cmd最適化[static_cast<size_t>(run)]->click();
                if (!weights->isVisible()) continue;
                *stayed = true;
                if (failing) failing->setMode(ScopedDiskFault::Mode::Free);
                weights->close();
            }
        });
        RunCommand(QStringLiteral("mnuOptimize"), run);
    }

    FakeAppWindow app_;
    QString shownWeight_;
};

// A box that tells a failure of the disk as it is, and names the step.
bool TellsTheFailure(const QString& box)
{
    return box.contains(QStringLiteral("中にデータベース")) &&
           (box.contains(QStringLiteral("ディスクの読み書きに失敗しました")) || box.contains(QStringLiteral("ディスクがいっぱいです")));
}

TEST_P(OptimiserRunsOnAFailingDisk, ARunThatMetAFailureEndsWithOneBoxThatTellsItNeverWithItsReport)
{
    const int run = GetParam();
    const QString report = QString::fromUtf8(kReportTitles[run]);
    const QString weight = QStringLiteral("荷重_総勤務日数_今期");
    bool stayed = false;
    restoreStart();
    PutDt(QStringLiteral("T_基本設定"), weight, Value(77));
    keepStart();
    const DiskRun sound = runOnDisk(std::nullopt, true, [&] { runWindow(run, &stayed); });
    ASSERT_EQ(sound.faults, 0);
    ASSERT_GT(sound.reads, 0);
    // The window showed the stored weight, and its run stored the one set.
    EXPECT_EQ(shownWeight_, QStringLiteral("77"));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), weight).toText(), QStringLiteral("88"));
    {
        FailingDiskUi ui;
        // The report alone (its title), from the same start.
        restoreStart();
        const DiskRun again = runOnDisk(std::nullopt, true, [&] { runWindow(run, &stayed); });
        ASSERT_EQ(again.all.size(), 1) << again.all.join(u'\n').toStdString();
    }
    EXPECT_FALSE(stayed);
    // The reads: each of the first few, a spread, and each of the last
    // twenty (the run and its end).
    std::set<int> points;
    for (int k = 0; k < 4; ++k) points.insert(k);
    for (int k = 4; k < sound.reads; k += std::max(1, sound.reads / 12)) points.insert(k);
    for (int k = std::max(0, sound.reads - 20); k < sound.reads; ++k) points.insert(k);
    int failed = 0;
    for (const int reads : points) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads) + " of " + std::to_string(sound.reads));
        restoreStart();
        const DiskRun r = runOnDisk(reads, true, [&] { runWindow(run, &stayed); });
        if (r.faults == 0) continue;
        ++failed;
        ASSERT_EQ(r.prompts.size(), 1) << r.prompts.join(u'\n').toStdString();
        EXPECT_TRUE(TellsTheFailure(r.prompts.front())) << r.prompts.front().toStdString();
        EXPECT_FALSE(r.titles.contains(report)) << r.all.join(u'\n').toStdString();
        EXPECT_EQ(r.notices, QString());
        if (HasFailure()) return;
    }
    EXPECT_GT(failed, 0);
    // The writes: the room used up after so many KiB (the window's own
    // write of the weights, the trials, the sheet's option cells).
    failed = 0;
    for (const int kib : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 32, 48}) {
        SCOPED_TRACE("room for " + std::to_string(kib) + " KiB");
        restoreStart();
        FailingDiskUi ui;
        int faults = 0;
        {
            ScopedUi answers(&ui);
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Little);
            disk.setBytesLeft(kib * 1024);
            CloseAllCn();
            runWindow(run, &stayed, &disk);
            faults = disk.faults();
        }
        CloseAllCn();
        const QStringList& boxes = ui.quiet.prompts;
        if (faults == 0) {
            EXPECT_EQ(ui.quiet.titles, QStringList{report}) << boxes.join(u'\n').toStdString();
            continue;
        }
        ++failed;
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(TellsTheFailure(boxes.front())) << boxes.front().toStdString();
        EXPECT_FALSE(ui.quiet.titles.contains(report));
        if (HasFailure()) return;
    }
    EXPECT_GT(failed, 0);
}

// The window's own write of the weights (at a run's start, at its close)
// refused: one box of the window that names the step and the file, says
// the weights were not stored and the window keeps them, and what to do.
TEST_F(OptimiserRunsOnAFailingDisk, ARefusedWriteOfTheWeightsIsToldInTheWindowsOwnBox)
{
    FailingDiskUi ui;
    ScopedUi answers(&ui);
    OpenedCn();
    frm最適化荷重設定 w;
    w.Form_Load();
    const QString stored = w.cmb最適化荷重[0]->currentText().trimmed();
    w.cmb最適化荷重[0]->setEditText(stored == QStringLiteral("123") ? QStringLiteral("124") : QStringLiteral("123"));
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Full);
        CloseAllCn();
        OpenedCn();  // through the failing layer
        EXPECT_FALSE(w.WriteBoundRow());
        EXPECT_GT(disk.faults(), 0);
    }
    CloseAllCn();
    ASSERT_EQ(ui.quiet.prompts.size(), 1) << ui.quiet.prompts.join(u'\n').toStdString();
    const QString& box = ui.quiet.prompts.front();
    for (const char* part : {"最適化荷重設定の荷重の保存中にデータベースに書き込めませんでした。", "ファイル: ", "荷重は保存されていません",
                             "入力した荷重は画面に残っています。", "ディスクの空きを確かめてから、もう一度やり直して下さい。",
                             "シートのシフト表は変わっていません。"})
        EXPECT_TRUE(box.contains(QString::fromUtf8(part))) << part << "\nin: " << box.toStdString();
    EXPECT_EQ(TableText(QStringLiteral("T_基本設定")).contains(QStringLiteral("|123|")), stored == QStringLiteral("123"));
    // On a sound disk the same write stores it.
    OpenedCn();
    EXPECT_TRUE(w.WriteBoundRow());
}

INSTANTIATE_TEST_SUITE_P(EveryRun, OptimiserRunsOnAFailingDisk, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "ShiftExchange" : i.param == 1 ? "RestExchange" : "RandomSwap");
                         });

}  // namespace
}  // namespace ros::test
