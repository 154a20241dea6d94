// A run on its own copy of the roster: the checks, the moves and whole
// optimiser runs on a Roster copied from the loaded model leave the model
// and the roster sheet as they were until Publish, which then makes the
// model the copy. And the load sequences read the sheet's roster back into
// the model. On the ward sample (30 members), answered through the UI seam.
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_optimiser.h"
#include "support/quiet_run.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/pass_progress.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/model_load.h"
#include "optimise/optimiser.h"
#include "optimise/reports.h"

#include <QDir>

using namespace ros;
using namespace ros::test;

namespace {

// The roster part of the loaded model.
const Roster& modelRoster() { return gModel; }

class CopiedRosterTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startWard();
        windows_ = std::make_unique<RunWindowsInstalled>(&runUi_, &view_, &notices_);
        InstallOptimiser();
        ResetOptimiserStats();
        // A created roster the optimiser has not worked on yet.
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化回数"), Value(0));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化休み回数"), Value(0));
        cmd勤務表作成_Click();
        ASSERT_EQ(gModel.Mem_Rows, 30);
        ResetOptimiserStats();
    }
    void TearDown() override
    {
        setOptimiserMaker(nullptr);
        windows_.reset();
        WardRefreshFixture::TearDown();
    }
    std::unique_ptr<RunWindowsInstalled> windows_;
    QuietRunUi runUi_;
    QuietView view_;
    QuietNotices notices_;
};

TEST_F(CopiedRosterTest, ChecksMovesAndOptimiserRunsLeaveModelAndSheetAloneUntilPublish)
{
    CollectCurrentStatus(true);
    const Problem p = BuildProblem();
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    c.host = &headlessRunHost();
    const Roster loaded = modelRoster();
    const QString sheetBefore = Snapshot(sheet(), gModel.Mem_Rows);
    ASSERT_EQ(sheetRoster(), memoryRoster());

    // The check lays chains on trial in its own roster and takes them back.
    int asked = 0;
    for (int m = 1; m <= p.Mem_Rows; m += 3)
        for (int d = p.StartIdx; d <= p.Day_Cnt; d += 2)
            for (int k = 1; k <= p.Type_Cnt; ++k) {
                勤務可能判定(p, r, c, m, ShiftNoAt(k), d);
                ++asked;
            }
    ASSERT_GT(asked, 0);
    EXPECT_TRUE(r == loaded);
    EXPECT_TRUE(modelRoster() == loaded);

    // A move changes the copy only.
    int a = 0, b = 0, day = 0;
    for (int d = p.StartIdx; d <= p.Day_Cnt && !day; ++d)
        for (int m = 2; m <= p.Mem_Rows && !day; ++m)
            if (r.Time_Table(1, d) != r.Time_Table(m, d)) a = 1, b = m, day = d;
    ASSERT_GT(day, 0);
    勤務入替(p, r, a, b, day);
    EXPECT_EQ(r.Time_Table(a, day), loaded.Time_Table(b, day));
    EXPECT_EQ(r.Time_Table(b, day), loaded.Time_Table(a, day));
    EXPECT_TRUE(modelRoster() == loaded);
    勤務入替(p, r, a, b, day);
    EXPECT_TRUE(r.Time_Table == loaded.Time_Table);

    // Whole optimiser runs, the headless host showing nothing.
    RunHost& host = headlessRunHost();
    optimiser(c).OptimizeDayOffSwap(p, r, c, host, 2, true);
    optimiser(c).RunOptimization(p, r, c, host, 2);
    EXPECT_GT(c.optimiser.keptExchanges, 0);
    EXPECT_FALSE(optimiserStats().seen) << "the runs count in their own context only";
    EXPECT_FALSE(r.Time_Table == loaded.Time_Table) << "the runs changed nothing: the test shows nothing";
    EXPECT_TRUE(modelRoster() == loaded);
    EXPECT_EQ(Snapshot(sheet(), gModel.Mem_Rows), sheetBefore);

    Publish(r);
    EXPECT_TRUE(modelRoster() == r);
}

// Each load that reads the roster brings the sheet's roster back into a
// model whose roster was emptied; the creation pass's load reads no roster.
TEST_F(CopiedRosterTest, LoadsReadTheSheetsRosterBackIntoTheModel)
{
    const QString shown = sheetRoster();
    ASSERT_EQ(memoryRoster(), shown);
    const struct {
        LoadWhat what;
        const char* name;
    } cases[] = {
        {LoadWhat::CurrentStatus, "CurrentStatus"}, {LoadWhat::Conditions, "Conditions"},
        {LoadWhat::Repair, "Repair"},               {LoadWhat::Adjustment, "Adjustment"},
        {LoadWhat::SingleDay, "SingleDay"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        LoadModel(LoadWhat::WorkArrays);
        ASSERT_NE(memoryRoster(), shown);
        LoadModel(t.what);
        ASSERT_EQ(gModel.Mem_Rows, 30);
        EXPECT_EQ(memoryRoster(), shown);
        EXPECT_EQ(sheetRoster(), shown);
    }
    LoadModel(LoadWhat::WorkArrays);
    LoadModel(LoadWhat::Creation);
    EXPECT_NE(memoryRoster(), shown);
}

}  // namespace
