// The demand analysis on the ward sample, as the first cycle of a creation
// attempt sees it after the conditions are loaded.
#include "engine/demand_analysis.h"
#include "model/requirements_loader.h"
#include "model/problem.h"
#include "model/ward_refresh.h"
#include "sheet_runs/loaded_demand_analysis.h"

using namespace ros;
using namespace ros::test;

namespace {

// January 2027: 19 working days needing 21 staff (早3 日9 遅3 夜3 明3) and
// 12 weekend and holiday days needing 14; 30 members with 362 planned days
// off and no day on which every kind is impossible; 30 tolerance days.
constexpr qint64 kRequired = 19 * 21 + 12 * 14;
constexpr double kPlannedOff = 362;
constexpr double kAvailable = 30 * 31 - 362;

class WardAnalysisTest : public WardRefreshFixture {};

TEST_F(WardAnalysisTest, FiguresOfTheWardSampleAndTheUnattendedDecision)
{
    OpenRosterWorkbook();
    ScriptedUi ui;
    ui.allowAnyMsg();
    // No window: the countdown's own ending decides.
    ui.answerDecision(QStringLiteral("frm分析結果"), Value());
    作業配列初期化();
    ReadPrimeData();
    要員設定読込();
    作成条件読込(false);
    ASSERT_EQ(gModel.Mem_Rows, 30);
    ASSERT_EQ(gModel.Day_Cnt, 31);
    const bool stop = RestDayAnalysis(BuildProblem());
    const AnalyzeStatRec& s = AnalyzeStat;
    // Figures checked by hand against the sample's tables.
    EXPECT_EQ(s.要求人員総数, kRequired);
    EXPECT_DOUBLE_EQ(s.既定休み総数, kPlannedOff);
    EXPECT_DOUBLE_EQ(s.動員可能人日, kAvailable);
    EXPECT_DOUBLE_EQ(s.要求率, static_cast<double>(kRequired) / kAvailable);
    EXPECT_DOUBLE_EQ(s.要求休み総数, 0);
    EXPECT_DOUBLE_EQ(s.許容日数計, 30);
    EXPECT_DOUBLE_EQ(s.許容込み要求率, static_cast<double>(kRequired) / (kAvailable + 30));
    EXPECT_DOUBLE_EQ(s.週間上限動員可能人日, -1);
    EXPECT_FALSE(stop);  // 99.8 %: the countdown starts the run
    EXPECT_EQ(stop, s.許容込み要求率 > 1);
    EXPECT_EQ(ui.decisions().size(), 1u);
}

}  // namespace
