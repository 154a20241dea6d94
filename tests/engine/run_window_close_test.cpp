// The close of a run's own window (a close request of the window system)
// is that window's stop button: the processing and the optimisation window
// ask 中止しますか？ as their 中止 does and go away only with their run; once
// the processing window's stop is taken, a close is refused with a box that
// names the run. The analysis window's close is its 中止.
#include "common/main_busy.h"
#include "engine/run_progress.h"
#include "engine/run_windows_ui.h"
#include "sheet_runs/host.h"
#include "sheet_runs/progress.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/window_keys.h"

#include <QPushButton>

namespace ros::test {
namespace {

class RunWindowCloseTest : public StateFixture {
protected:
    RunWindowCloseTest()
    {
        resetModel();
        gSettings.作成時間上限 = 30;
        gCreation.StartTick = clock_.msecs();
        InstallRunWindows();
    }
    ~RunWindowCloseTest() override
    {
        processingPanel().unload();
        optimisePanel().unload();
        setProcessingView(nullptr);
        setOptimiseView(nullptr);
    }
    ScriptedUi ui_;
};

TEST_F(RunWindowCloseTest, TheProcessingWindowsCloseIsItsStopButton)
{
    const RunHold hold(QStringLiteral("シフト表作成"), RunStop::StopRequest);
    sheetRunHost().loadProcessing();
    processingPanel().show();
    frm処理中* w = processingWindow();
    ASSERT_NE(w, nullptr);
    ui_.answerMsg(answer::No, QStringLiteral("中止しますか？"));
    ASSERT_TRUE(PressCloseBox(w));
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_TRUE(w->isVisible());
    ui_.answerMsg(answer::Yes, QStringLiteral("中止の確認"));
    PressCloseBox(w);
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_FALSE(w->cmd中止->isEnabled());
    // The run is stopping: nothing more to ask.
    ui_.answerMsg(answer::Ok, QStringLiteral("「シフト表作成」を中止しています。"));
    PressCloseBox(w);
    EXPECT_EQ(processingWindow(), w);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RunWindowCloseTest, TheOptimisationWindowsCloseIsItsStopButton)
{
    optimisePanel().load(sheetRunHost());
    frm最適化* w = optimiseWindow();
    ASSERT_NE(w, nullptr);
    ui_.answerMsg(answer::No, QStringLiteral("中止しますか？"));
    ASSERT_TRUE(PressCloseBox(w));
    EXPECT_FALSE(gFlags.StopFlag);
    ui_.answerMsg(answer::Yes, QStringLiteral("中止確認"));
    PressCloseBox(w);
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_EQ(optimiseWindow(), w);
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
}  // namespace ros::test
