// The sheet runs' hooks into the layers below: the host a run reaches
// without the main form, the best-shift list's restore onto the sheet and
// the weights window's runs.
#include "sheet_runs/install.h"

#include "engine/run_host.h"
#include "optimise/best_shift_restore.h"
#include "optimise/weight_window_runs.h"
#include "sheet_runs/host.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace ros {
namespace {

// Each test leaves the hooks as the test main installs them.
class SheetRunsInstallTest : public test::StateFixture {
protected:
    ~SheetRunsInstallTest() override
    {
        setRunHost(nullptr);
        installSheetRuns();
    }
};

TEST_F(SheetRunsInstallTest, ARunReachesTheInstalledHostElseTheFallbackElseTheHeadlessHost)
{
    RunHost installed, fallback;
    setRunHost(nullptr);
    setFallbackRunHost(nullptr);
    EXPECT_EQ(&runHost(), &headlessRunHost());
    setFallbackRunHost(&fallback);
    EXPECT_EQ(&runHost(), &fallback);
    setRunHost(&installed);
    EXPECT_EQ(&runHost(), &installed);
    setRunHost(nullptr);
    EXPECT_EQ(&runHost(), &fallback);
}

TEST_F(SheetRunsInstallTest, WithoutTheMainFormARunReachesTheSheetHost)
{
    setRunHost(nullptr);
    setFallbackRunHost(nullptr);
    installSheetRuns();
    EXPECT_EQ(&runHost(), &sheetRunHost());
}

TEST_F(SheetRunsInstallTest, TheBestShiftListRestoresThroughTheInstalledSteps)
{
    // Nothing installed: the restore tells that it is missing and restores
    // nothing.
    setBestShiftRestore({});
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("ベストシフト復元"));
        EXPECT_FALSE(RestoreBestShiftCandidate(2));
        FinishRestoredRoster(QStringLiteral("失敗"));
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_EQ(ui.messages().size(), 1u);
    }
    // Installed: both steps go through, the restore's answer kept.
    std::vector<QString> calls;
    setBestShiftRestore({[&](int n) {
                             calls.push_back(QString::number(n));
                             return true;
                         },
                         [&](const QString& outcome) { calls.push_back(outcome); }});
    EXPECT_TRUE(RestoreBestShiftCandidate(3));
    FinishRestoredRoster(QStringLiteral("成功"));
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("3"), QStringLiteral("成功")}));
}

TEST_F(SheetRunsInstallTest, TheSheetRunsRestoreFailsQuietlyWithoutCandidates)
{
    installSheetRuns();
    test::ScriptedUi ui;
    EXPECT_FALSE(RestoreBestShiftCandidate(1));
    EXPECT_TRUE(ui.messages().empty());
}

// The weights window's runs are the optimiser's runs on the loaded model
// once the sheet runs are installed: asked for no trials they return at
// once without a word, where a run not installed tells that it is missing.
TEST_F(SheetRunsInstallTest, TheWeightsWindowRunsTheInstalledRuns)
{
    installSheetRuns();
    test::ScriptedUi ui;
    weightWindowRuns().RunOptimization(0);
    weightWindowRuns().OptimizeDayOffSwap(0);
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace ros
