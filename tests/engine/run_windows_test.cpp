// The logic of the run windows and the caption timer on the fake clock:
// remaining time, the time limit, the fade-in, the best-shift caption and
// the choice of the candidate to restore.
#include "common/state.h"
#include "engine/run_progress.h"
#include "model/model_state.h"
#include "optimise/best_shift_restore.h"
#include "sheet_runs/host.h"
#include "sheet_runs/progress.h"
#include "sheet_runs/run_controls.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

using namespace ros;
using namespace ros::test;

namespace {

TEST(RunWindowTexts, RemainingTimeAndLimit)
{
    // Minutes are cut and seconds rounded half to even, as 30.5 gives 30 and 31.5 gives 32.
    // Neither part is padded: 125 s reads 2:5.
    const struct {
        double seconds;
        const char* text;
    } remaining[] = {{90, "1:30"}, {29.6, "0:30"}, {30.5, "0:30"}, {31.5, "0:32"}, {125, "2:5"}, {0, "0:0"}};
    for (const auto& c : remaining) EXPECT_EQ(RemainingTimeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    EXPECT_EQ(LimitText(1), QStringLiteral("1"));
    EXPECT_EQ(LimitText(1.5f), QStringLiteral("1.5"));
    EXPECT_EQ(LimitText(0.5f), QStringLiteral("0.5"));
    EXPECT_EQ(LimitText(30), QStringLiteral("30"));
}

TEST(RunWindowTexts, FadeOfTheOptimisationWindow)
{
    // Nothing shows for the first second, then the value climbs by one per 4 ms, rounded half to
    // even: 1002 ms is 0.5 and gives 0, 1006 ms is 1.5 and gives 2. After 250 at 2000 ms it jumps
    // to the full 255.
    const struct {
        qint64 ms;
        int alpha;
    } fade[] = {{0, 0}, {1000, 0}, {1002, 0}, {1006, 2}, {1500, 125}, {2000, 250}, {2001, 255}, {5000, 255}};
    for (const auto& c : fade) EXPECT_EQ(FadeOpacity(c.ms), c.alpha) << c.ms;
}

class RunPanelTest : public StateFixture {
protected:
    RunPanelTest()
    {
        resetModel();
        // The limit counts from this tick, so it must come from the fake clock that the tests
        // advance.
        gCreation.StartTick = clock_.msecs();
    }
    // Only the processing panel is unloaded here; a test that loads the optimisation panel has to
    // unload it itself.
    ~RunPanelTest() override { processingPanel().unload(); }
    ScriptedUi ui_;
};

TEST_F(RunPanelTest, TimeLimitFiresAtTheFirstTickPastItAndOnce)
{
    gSettings.作成時間上限 = 1;
    ui_.answerMsg(answer::Ok, QStringLiteral("制限時間の1分が過ぎました！\r\n処理を中止します。"));
    ProcessingPanel& p = processingPanel();
    sheetRunHost().loadProcessing();
    clock_.advance(200);
    p.poll();
    EXPECT_EQ(p.remaining(), QStringLiteral("0:0"));  // 59.8 s left: 0 minutes, 60 mod 60 seconds
    // 59.8 s gone in all, still inside the one minute.
    clock_.advance(59600);
    p.poll();
    EXPECT_FALSE(gFlags.StopFlag);
    clock_.advance(400);  // 60.2 s gone
    p.poll();
    EXPECT_TRUE(gFlags.StopFlag);
    // Once the limit has struck, the text is 0:00 and not the unpadded 0:0 that a computed zero
    // gives.
    EXPECT_EQ(p.remaining(), QStringLiteral("0:00"));
    EXPECT_EQ(ui_.pending(), 0u);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("制限時間オーバー"));
    clock_.advance(10000);
    p.poll();
    EXPECT_EQ(ui_.messages().size(), 1u);  // the timer stays stopped
}

TEST_F(RunPanelTest, ZeroLimitStopsAtTheFirstTick)
{
    // Zero is a limit already reached, not the absence of one; even so nothing happens at 100 ms,
    // and the stop comes at 200 ms.
    gSettings.作成時間上限 = 0;
    ui_.allowAnyMsg();
    ProcessingPanel& p = processingPanel();
    sheetRunHost().loadProcessing();
    clock_.advance(100);
    p.poll();
    EXPECT_FALSE(gFlags.StopFlag);
    clock_.advance(100);
    p.poll();
    EXPECT_TRUE(gFlags.StopFlag);
}

TEST_F(RunPanelTest, StopButtonsAskFirst)
{
    // A panel no run loaded has nothing to stop and asks nothing.
    processingPanel().stopButton();
    optimisePanel().stopButton();
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_FALSE(gFlags.StopFlag);
    sheetRunHost().loadProcessing();
    optimisePanel().load(sheetRunHost());
    ui_.answerMsg(answer::No, QStringLiteral("中止しますか？"));
    processingPanel().stopButton();
    EXPECT_FALSE(gFlags.StopFlag);
    ui_.answerMsg(answer::Yes, QStringLiteral("中止の確認"));
    processingPanel().stopButton();
    EXPECT_TRUE(gFlags.StopFlag);
    // Cleared so that the next true can come only from the next button's own Yes.
    gFlags.StopFlag = false;
    ui_.answerMsg(answer::Yes, QStringLiteral("中止確認"));
    optimisePanel().stopButton();
    EXPECT_TRUE(gFlags.StopFlag);
    gFlags.StopFlag = false;
    ui_.answerMsg(answer::Yes, QStringLiteral("中止"));
    cmd停止_MouseUp();
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_EQ(ui_.messages().back().buttons & btn::DefaultButton2, btn::DefaultButton2);
    optimisePanel().unload();
}

TEST_F(RunPanelTest, OptimisationWindowFadesOnTheClock)
{
    OptimisePanel& o = optimisePanel();
    o.load(sheetRunHost());
    clock_.advance(900);
    o.poll();
    EXPECT_EQ(o.opacity(), 0);
    clock_.advance(600);
    // The advances add up: 900, 1500 and 2500 ms since the load give 0, 125 and 255.
    o.poll();
    EXPECT_EQ(o.opacity(), 125);
    clock_.advance(1000);
    o.poll();
    EXPECT_EQ(o.opacity(), 255);
    o.unload();
}

TEST_F(RunPanelTest, PassesReportThroughTheOptimisationWindow)
{
    PassProgress& p = runPassProgress();
    p.message(QStringLiteral("ランダム交換中"));
    p.range(1, 31);
    p.show();
    EXPECT_TRUE(optimisePanel().loaded());
    clock_.advance(1500);
    // No poll is needed: reporting a value brings the fade up to date by itself.
    p.value(10);
    EXPECT_EQ(optimisePanel().opacity(), 125);  // a pass over a second shows
    p.hide();
    EXPECT_FALSE(optimisePanel().loaded());
}

TEST(BestShiftCaption, Texts)
{
    // The first number is shown plus one. The time left is the limit in minutes less the elapsed
    // ms, rounded down: 30 - 61000/60000 is 28.98, shown as 28. It is not held at zero: 1 - 2
    // gives -1.
    EXPECT_EQ(BestShiftCaption(0, 0, 0, 30, 0, 1), QStringLiteral("★ ベストシフト 1th 残30"));
    EXPECT_EQ(BestShiftCaption(2, 1, 1, 30, 61000, -3), QStringLiteral("★ ベストシフト 3th ok=1 ?=1 残28 r=-3"));
    EXPECT_EQ(BestShiftCaption(0, 0, 0, 1, 120000, 5), QStringLiteral("★ ベストシフト 1th 残-1"));
}

TEST(BestShiftChoice, SmallestCleanThenSmallestThenFirst)
{
    using L = std::vector<std::pair<QString, QString>>;
    const QString q = QStringLiteral("?");
    // Answers are positions counted from 1. A candidate marked ? loses to an unmarked one, so 7
    // wins over 5.
    EXPECT_EQ(BestShiftChoice(L{{"5", q}, {"9", ""}, {"7", ""}}), 3);
    EXPECT_EQ(BestShiftChoice(L{{"5", q}, {"9", q}, {"4", q}}), 3);
    EXPECT_EQ(BestShiftChoice(L{{"7", ""}, {"7", ""}}), 1);
    // Compared as text, 1000000 would come before 999999; the order has to be numeric.
    EXPECT_EQ(BestShiftChoice(L{{"999999", ""}, {"1000000", ""}}), 1);
    // An empty list answers 1 too, so the answer does not prove that a candidate exists.
    EXPECT_EQ(BestShiftChoice(L{}), 1);
}

}  // namespace
