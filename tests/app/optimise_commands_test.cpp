// The optimiser's menu items and the analysis commands its windows open,
// as the program wires them.
#include "app/commands.h"
#include "app/optimise_commands_ui.h"
#include "engine/warnings.h"
#include "optimise/analysis_links.h"
#include "optimise/best_shift_store.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

namespace ros::test {
namespace {

class OptimiseCommandsTest : public StateFixture {
protected:
    ~OptimiseCommandsTest() override
    {
        ClearCommands();
        setAnalysisCommandRunner(nullptr);
        setResultLists(nullptr);
        setBestShiftListOpener(nullptr);
    }
    ScriptedUi ui_;
};

TEST_F(OptimiseCommandsTest, MenuItemsAndAnalysisLinksAreWired)
{
    ClearCommands();
    InstallOptimiserCommands();
    EXPECT_TRUE(IsCommandWired(QStringLiteral("mnuOptimize")));
    EXPECT_TRUE(IsCommandWired(QStringLiteral("mnuRestoreBestTimeTable")));

    // The restore with nothing stored says so.
    ui_.answerMsg(answer::Ok, QStringLiteral("データがありません！"));
    EXPECT_TRUE(RunCommand(QStringLiteral("mnuRestoreBestTimeTable")));

    // A link opens the analysis command when it is wired, and tells that it
    // is missing otherwise.
    int ran = 0;
    RegisterCommand(QStringLiteral("mnuChkYoin"), [&](int) { ++ran; });
    RunAnalysisCommand(QStringLiteral("mnuChkYoin"));
    EXPECT_EQ(ran, 1);
    ui_.answerMsg(answer::Ok, QStringLiteral("mnuChkFlexYoin"));
    RunAnalysisCommand(QStringLiteral("mnuChkFlexYoin"));
    EXPECT_EQ(ui_.pending(), 0u);
}

}  // namespace
}  // namespace ros::test
