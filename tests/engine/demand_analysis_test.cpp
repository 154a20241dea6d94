// The demand analysis and its window: figures, ratios with an empty
// denominator, warnings, and the window's decision on the fake clock.
#include "common/logs.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "engine/analysis_window_ui.h"
#include "engine/demand_analysis.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "sheet_runs/loaded_demand_analysis.h"
#include "support/scripted_ui.h"
#include "support/window_keys.h"
#include "support/workplace_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cmath>

using namespace ros;
using namespace ros::test;

namespace {

class DemandAnalysisTest : public WorkplaceFixture {
protected:
    // Kinds: 1 day (work), 2 night (work), 3 rest kind (区分 0).
    void setUpModel(int members, int days)
    {
        RosterModel& m = gModel;
        m.Type_Cnt = 3;
        m.Type_Table.redim(3, lim::TypeCols);
        m.Type_Table(0, 0) = Value(3);
        const double kinds[3] = {1, 1, 0};
        for (int i = 1; i <= 3; ++i) {
            m.Type_Table(i, tcol::No) = Value(i);
            m.Type_Table(i, tcol::区分) = Value(kinds[i - 1]);
        }
        m.Mem_Cnt = m.Mem_Rows = members;
        m.Day_Cnt = days;
        m.Require_Table.redim(32, 32);
        m.Fuka_Table.redim(members + 1, days + 1);
        m.Member_PlanDays.assign(152, static_cast<float>(days));
    }
    void require(int pos, int perDay)
    {
        for (int d = 1; d <= gModel.Day_Cnt; ++d) gModel.Require_Table(pos, d) = perDay;
    }
    void allImpossible(int member, int daysCount)
    {
        for (int d = 1; d <= daysCount; ++d) gModel.Fuka_Table(member, d) = 0x7;
    }
    // The figures of the loaded model with the stored tolerance days, where
    // the window reads them.
    static void analyse() { AnalyzeStat = ComputeAnalyzeStat(LoadedProblem(), StoredToleranceDays()); }
    void setWait(int ms)
    {
        exec(QStringLiteral("DELETE FROM \"T_動作_間\" WHERE \"間名\" = '自動開始'"));
        exec(QStringLiteral("INSERT INTO \"T_動作_間\" (\"間名\", \"時間\") VALUES ('自動開始', ?1)"), {Value(ms)});
    }
};

TEST_F(DemandAnalysisTest, FiguresTakeTheLargerOfPlannedOffAndImpossibleDays)
{
    setUpModel(2, 30);
    require(1, 1);  // 30
    require(2, 1);  // 30
    require(3, 5);  // rest kind: not counted
    gModel.Member_PlanDays[1] = 22;  // 8 planned off
    allImpossible(1, 10);            // 10 impossible -> 20 available
    gModel.Member_PlanDays[2] = 20;  // 10 planned off
    allImpossible(2, 8);             // 8 impossible -> 20 available
    exec(QStringLiteral("DELETE FROM \"T_Work_予定休み数\""));
    exec(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"許容日数\") VALUES (1, 3), (2, 2), (3, NULL)"));
    analyse();
    const AnalyzeStatRec& s = AnalyzeStat;
    EXPECT_EQ(s.要求人員総数, 60);
    EXPECT_DOUBLE_EQ(s.既定休み総数, 18);
    EXPECT_DOUBLE_EQ(s.要求休み総数, 18);
    EXPECT_DOUBLE_EQ(s.動員可能人日, 40);
    EXPECT_DOUBLE_EQ(s.許容日数計, 5);
    EXPECT_DOUBLE_EQ(s.要求率, 1.5);
    EXPECT_DOUBLE_EQ(s.許容込み要求率, 60.0 / 45.0);
    EXPECT_DOUBLE_EQ(s.週間上限動員可能人日, -1);
}

TEST_F(DemandAnalysisTest, RatiosAreSetOnEveryRunAndAnEmptyDenominatorMeansUnmeetable)
{
    setUpModel(1, 28);
    require(1, 1);
    allImpossible(1, 28);  // nothing available, staff required
    exec(QStringLiteral("DELETE FROM \"T_Work_予定休み数\""));
    AnalyzeStat.要求率 = 0.5;  // a stale figure of an earlier run must not survive
    analyse();
    EXPECT_TRUE(std::isinf(AnalyzeStat.要求率));
    EXPECT_GT(AnalyzeStat.許容込み要求率, 1);
    EXPECT_EQ(PercentText(AnalyzeStat.要求率), QStringLiteral("∞%"));
    // No staff required: both 0.
    require(1, 0);
    analyse();
    EXPECT_EQ(AnalyzeStat.要求率, 0);
    EXPECT_EQ(AnalyzeStat.許容込み要求率, 0);
}

TEST_F(DemandAnalysisTest, WeeklyLimitCapacity)
{
    setUpModel(10, 28);
    require(1, 1);
    gSettings.基点曜日 = 1;
    gSettings.週間勤務日数上限 = 5;
    analyse();
    EXPECT_DOUBLE_EQ(AnalyzeStat.週間上限動員可能人日, 200);
}

// Panel decisions: ratio 1.0 starts, 1.001 stops, 0.975 warns in magenta.
TEST_F(DemandAnalysisTest, PanelWarningsAndPreset)
{
    struct Case {
        double required, available;
        int preset;
        AnalysisPanel::Tone tone;
        const char* warning;
    } cases[] = {
        {1000, 1000, 0, AnalysisPanel::Tone::Magenta, "要求率が97%を超えているため、作成は微妙！"},
        {1001, 1000, 1, AnalysisPanel::Tone::Red, "要求率が100%を超えているため、作成は失敗します！"},
        {975, 1000, 0, AnalysisPanel::Tone::Magenta, "要求率が97%を超えているため、作成は微妙！"},
        {970, 1000, 0, AnalysisPanel::Tone::Normal, ""},
    };
    for (const Case& c : cases) {
        AnalyzeStatRec s;
        s.要求人員総数 = static_cast<qint64>(c.required);
        s.動員可能人日 = c.available;
        s.要求率 = s.許容込み要求率 = DemandRatio(c.required, c.available);
        AnalysisPanel p;
        p.load(s, 3000);
        EXPECT_EQ(p.preset(), c.preset) << c.required;
        EXPECT_EQ(p.warningTone(), c.tone) << c.required;
        EXPECT_EQ(p.warning(), QString::fromUtf8(c.warning)) << c.required;
        EXPECT_EQ(p.countdownKind(), c.preset ? QStringLiteral("中止まで ") : QStringLiteral("開始まで "));
        EXPECT_TRUE(p.rows()[6].value.isEmpty());  // no weekly limit
    }
    // A weekly warning replaces the plain one and decides too.
    AnalyzeStatRec s;
    s.要求人員総数 = 100;
    s.動員可能人日 = 200;
    s.要求率 = 0.5;
    s.許容日数計 = 4;
    s.許容込み要求率 = DemandRatio(100, 204);
    s.週間上限動員可能人日 = 99;
    AnalysisPanel p;
    p.load(s, 3000);
    EXPECT_EQ(p.preset(), 1);
    EXPECT_EQ(p.warning(), QStringLiteral("週間勤務日数上限からの要求率が100%を超えているため、作成は失敗します！"));
    EXPECT_EQ(p.rows()[3].value, QStringLiteral("200 (+4 許容日数計) "));
    EXPECT_EQ(p.rows()[4].value, QStringLiteral("50.0% (49.0%)"));
    EXPECT_EQ(p.rows()[6].value, QStringLiteral("99"));
    EXPECT_GT(s.週間上限要求率, 1);
}

TEST_F(DemandAnalysisTest, CountdownShowsSecondsAndEndsAt900msBeforeTheWait)
{
    AnalyzeStatRec s;
    s.要求人員総数 = 10;
    s.動員可能人日 = 100;
    s.要求率 = s.許容込み要求率 = 0.1;
    AnalysisPanel p;
    p.load(s, 3000);
    EXPECT_FALSE(p.tick());
    EXPECT_EQ(p.secondsText(), QStringLiteral("2秒"));
    int ticks = 1;
    while (!p.tick()) ++ticks;
    EXPECT_EQ(ticks + 1, 21);  // 2.1 s
    // A missing row (-1) closes at the first tick.
    p.load(s, -1);
    EXPECT_TRUE(p.tick());
}

TEST_F(DemandAnalysisTest, NoStaffAsksAndDoesNotCountDown)
{
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("要員設定数が０人"));
    AnalyzeStatRec s;
    AnalysisPanel p;
    p.load(s, 3000);
    EXPECT_TRUE(p.noStaff());
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.tick());
    EXPECT_TRUE(p.rows()[0].value.isEmpty());
    EXPECT_EQ(p.preset(), 0);
}

// The window itself on the fake clock: 1.001 stops once the countdown ends,
// 1.0 starts, a mouse press pauses until a button is pressed.
class AnalysisWindowTest : public DemandAnalysisTest {
protected:
    void figures(qint64 required, double available)
    {
        AnalyzeStat = AnalyzeStatRec();
        AnalyzeStat.要求人員総数 = required;
        AnalyzeStat.動員可能人日 = available;
        AnalyzeStat.要求率 = AnalyzeStat.許容込み要求率 = DemandRatio(static_cast<double>(required), available);
    }
    // Runs the timer ticks the fake clock passes; true when the window closed.
    bool runFor(frm分析結果& w, int ms)
    {
        for (int t = 0; t < ms; t += AnalysisPanel::kTimerMs) {
            if (!w.timer()->isActive()) return !w.isVisible() && w.result() == w.answer();
            clock_.advance(AnalysisPanel::kTimerMs);
            w.Timer1_Timer();
            if (!w.timer()->isActive()) return true;
        }
        return false;
    }
};

TEST_F(AnalysisWindowTest, DecisionAfterTheCountdown)
{
    setWait(3000);
    struct Case {
        qint64 required;
        int answer;
    } cases[] = {{1001, 1}, {1000, 0}};
    for (const Case& c : cases) {
        figures(c.required, 1000);
        frm分析結果 w;
        w.Form_Load();
        EXPECT_EQ(gDialog.DialogValue.toInt64(), c.answer);
        EXPECT_TRUE(w.timer()->isActive());
        EXPECT_FALSE(runFor(w, 2000));
        EXPECT_TRUE(runFor(w, 200));
        EXPECT_EQ(w.answer(), c.answer) << c.required;
        EXPECT_EQ(w.result(), c.answer);
    }
}

TEST_F(AnalysisWindowTest, MousePressPausesUntilAButton)
{
    setWait(3000);
    figures(1001, 1000);
    frm分析結果 w;
    w.show();
    w.Form_Load();
    runFor(w, 500);
    EXPECT_EQ(w.secondsLabel()->text(), QStringLiteral("2秒"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.valueLabel(4), &press);
    EXPECT_FALSE(w.timer()->isActive());
    EXPECT_TRUE(w.secondsLabel()->text().isEmpty());
    EXPECT_TRUE(w.pauseButton()->isEnabled());
    for (int i = 0; i < 50; ++i) w.Timer1_Timer();  // a stray tick does not close it
    EXPECT_TRUE(w.isVisible());
    w.endButton(0)->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.answer(), 0);
    EXPECT_EQ(gDialog.DialogValue.toInt64(), 0);
}

// A close request of the window system (the window shows no close box) is
// taken as 中止.
TEST_F(AnalysisWindowTest, TheCloseBoxIsTheStopButton)
{
    setWait(3000);
    figures(1000, 1000);
    frm分析結果 w;
    w.show();
    w.Form_Load();
    ASSERT_EQ(gDialog.DialogValue.toInt64(), 0);
    ASSERT_TRUE(PressCloseBox(&w));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.answer(), 1);
    EXPECT_EQ(w.result(), 1);
    EXPECT_EQ(gDialog.DialogValue.toInt64(), 1);
}

// As the run shows it: in the run's first pass the window comes to the
// front, modal; from the second pass of a best-shift run on it opens
// without asking for the focus, under the main window (a window of the
// roster window, not of the main window) and blocking nothing, so a click
// meant for 停止 reaches 停止 and the countdown goes on. (The offscreen
// platform activates every window it shows: that the window asks not to
// be is what can be seen here.)
TEST_F(AnalysisWindowTest, OnlyTheFirstPassBringsTheWindowToTheFront)
{
    setWait(3000);
    figures(900, 1000);
    LogAnalyzeText(QStringLiteral("試行回数"), QStringLiteral("1"), true);  // the details the window shows
    QWidget roster;
    roster.setWindowTitle(QStringLiteral("人員配置表"));
    roster.resize(600, 500);
    SetRosterWindow(&roster);
    roster.show();
    QWidget main;
    main.setWindowTitle(QStringLiteral("ロスタリオ"));
    main.resize(200, 400);
    auto* stop = new QPushButton(QStringLiteral("停止"), &main);
    int stopClicks = 0;
    QObject::connect(stop, &QPushButton::clicked, [&] { ++stopClicks; });
    SetMainFormWindow(&main);
    main.show();
    最前面表示(&main, false);
    main.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &main);

    QtUi qt;
    InstallAnalysisWindow(qt);
    ScopedUi seam(&qt);
    struct Seen {
        bool shown = false, modal = false, active = false, quiet = false, aboveMain = false, counting = false,
             stopReached = false;
    };
    for (const int pass : {1, 2, 3}) {
        SCOPED_TRACE(pass);
        gRun.BestTryNo = pass;
        Seen seen;
        QTimer::singleShot(0, [&] {
            QApplication::processEvents();
            frm分析結果* w = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* a = dynamic_cast<frm分析結果*>(t); a && a->isVisible()) w = a;
            if (!w) return;
            seen.shown = true;
            seen.modal = QApplication::activeModalWidget() == w;
            seen.active = QApplication::activeWindow() == w;
            seen.quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
            for (const QWindow* p = w->windowHandle()->transientParent(); p; p = p->transientParent())
                if (p == main.windowHandle()) seen.aboveMain = true;
            const int before = stopClicks;
            if (!QApplication::activeModalWidget()) stop->click();
            seen.stopReached = stopClicks > before;
            seen.counting = w->timer()->isActive();
            w->endButton(1)->click();
        });
        EXPECT_EQ(qt.decide(QStringLiteral("frm分析結果"), Value()).toInt64(), 1);
        ASSERT_TRUE(seen.shown);
        const bool first = pass == 1;
        EXPECT_EQ(seen.modal, first);
        EXPECT_TRUE(seen.active || !first);
        EXPECT_EQ(seen.quiet, !first);
        EXPECT_FALSE(seen.aboveMain && !first) << "a later pass's window stands above the main window";
        EXPECT_EQ(seen.stopReached, !first);
        EXPECT_TRUE(seen.counting) << "the countdown goes on";
        main.activateWindow();
        QApplication::processEvents();
    }
    gRun.BestTryNo = 0;
    SetMainFormWindow(nullptr);
    SetRosterWindow(nullptr);
}

// The roster window closed (the exit a signal runs) while a later pass's
// window waits on it, a window of the roster window: the roster window is
// hidden at once and deleted only once the wait is over, never under the
// analysis window, which keeps counting down and answers as it would.
TEST_F(AnalysisWindowTest, TheRosterWindowClosedUnderALaterPassWaitsForItsWindow)
{
    setWait(3000);
    figures(900, 1000);
    LogAnalyzeText(QStringLiteral("試行回数"), QStringLiteral("1"), true);  // the details the window shows
    QPointer<QWidget> roster = new QWidget;
    SetRosterWindow(roster);
    roster->show();
    QtUi qt;
    InstallAnalysisWindow(qt);
    ScopedUi seam(&qt);
    gRun.BestTryNo = 2;
    bool shownAfterClose = false, rosterKept = false;
    QTimer::singleShot(0, [&] {
        QApplication::processEvents();
        frm分析結果* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* a = dynamic_cast<frm分析結果*>(t); a && a->isVisible()) w = a;
        ASSERT_NE(w, nullptr);
        SetRosterWindow(nullptr);
        DestroyWindow(roster);
        rosterKept = roster && !roster->isVisible();
        shownAfterClose = w->isVisible() && w->timer()->isActive();
        w->endButton(1)->click();
    });
    EXPECT_EQ(qt.decide(QStringLiteral("frm分析結果"), Value()).toInt64(), 1);
    gRun.BestTryNo = 0;
    EXPECT_TRUE(rosterKept) << "the roster window went under the analysis window's wait";
    EXPECT_TRUE(shownAfterClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(roster.isNull()) << "the close did not complete";
    delete roster.data();
}

TEST_F(AnalysisWindowTest, RestDayAnalysisAnswersThroughTheSeam)
{
    setUpModel(1, 30);
    require(1, 1);
    {
        ScriptedUi ui;
        ui.answerDecision(QStringLiteral("frm分析結果"), Value(1));
        EXPECT_TRUE(RestDayAnalysis(LoadedProblem()));
        ui.answerDecision(QStringLiteral("frm分析結果"), Value(0));
        EXPECT_FALSE(RestDayAnalysis(LoadedProblem()));
    }
    // Without a window the countdown's own ending decides: 30 of 30 starts.
    EXPECT_FALSE(RestDayAnalysis(LoadedProblem()));
    require(2, 1);  // 60 of 30: stop
    EXPECT_TRUE(RestDayAnalysis(LoadedProblem()));
}

}  // namespace
