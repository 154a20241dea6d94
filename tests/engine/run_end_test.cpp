// How a creation run with automatic retry ends, on a small workplace of
// the rules fixture (seven members, April 2026, 夜 and 日 to staff every
// day): a kept complete pass is finished with the repairs and the
// optimiser before it is published, a run that never staffs every day ends
// with its furthest failed cycle, a judgement script that fails abandons
// the run, and a finished roster's rule count sees a required follow-up
// that a forbidden pattern stands in the way of.
#include "common/random_series.h"
#include "common/state.h"
#include "engine/count_minimum.h"
#include "engine/run_creation.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "engine/scans.h"
#include "model/judge_script.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "optimise/optimiser.h"
#include "platform/os/clock.h"
#include "platform/os/rnd.h"
#include "platform/ui/ui.h"
#include "sheet_runs/loaded_creation.h"
#include "support/roster_quality.h"
#include "support/scripted_ui.h"

#include <QDir>

#include <functional>

using namespace ros;
using namespace ros::test;

namespace {

constexpr int kMembers = 7;

// A headless host that records what a test needs and stops the run when
// told: at the poll after its n-th retry notice, or after its n-th failed
// cycle ("確保失敗！"), or at its n-th poll.
class EndHost final : public RunHost {
public:
    int stopAfterRetries = 0;
    int stopAfterFailedCycles = 0;
    int stopAtPoll = 0;
    int polls = 0;
    int retries = 0;
    int failedCycles = 0;
    bool stopNext = false;
    int clears = 0;
    // The whole roster as last shown, and as shown at each retry notice.
    Roster shown;
    std::vector<Roster> atRetry;
    QStringList notes;
    void poll(RunContext& c) override
    {
        ++polls;
        // A run that never gets where the test expects still ends.
        if (stopNext || (stopAtPoll > 0 && polls == stopAtPoll) || polls > 1000000) c.StopFlag = true;
    }
    // The stop at the poll after the n-th completed fill ("★★ 確保成功 ★★"):
    // the pass is complete and in its day-count repair then.
    int stopAfterSecured = 0;
    int secured = 0;
    void notice(const QString& text, qint32, qint32, qint32) override
    {
        if (text == QStringLiteral("★★ 確保成功 ★★") && ++secured == stopAfterSecured) stopNext = true;
    }
    void timedNotice(const QString&, qint32) override
    {
        atRetry.push_back(shown);
        if (++retries == stopAfterRetries) stopNext = true;
    }
    void setNote(const QString& text) override
    {
        notes << text;
        if (text == QStringLiteral("確保失敗！") && ++failedCycles == stopAfterFailedCycles) stopNext = true;
    }
    void showRoster(const Problem& p, const Roster& r, int from, int to) override
    {
        if (from <= 1 && to >= p.Day_Cnt) shown = r;
    }
    void clearStop(RunContext& c) override
    {
        ++clears;
        stopNext = false;
        RunHost::clearStop(c);
    }
};

class RunEndTest : public RulesFixture {
protected:
    RunEndTest() : RulesFixture(kMembers)
    {
        ui_.allowAnyMsg();
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        InstallOptimiser();
        gRun.乱数系列 = -1;
        RandomizeSeries();
        // 夜 once and 日 twice a day; everyone plans 20 work days but may
        // hold 夜 at most 5, 日 at most 10 and 半 at most 5 times (17.5
        // days), so that every complete pass has members with more days off
        // than planned and is retried.
        for (int d = 1; d <= gModel.Day_Cnt; ++d) require(d, 1, 2);
        setUpper(kind::夜, 5);
        setUpper(kind::日, 10);
        setUpper(kind::半, 5);
        gModel.Member_PlanDays.assign(lim::MemberRows + 1, 20.0f);
        gSettings.Sw_自動再挑戦 = true;
        gSettings.Sw_勤務日数調整 = true;
        gSettings.試行回数 = 5;
        gSettings.確保条件緩和 = 0;
    }
    // The optimiser is the process's: later tests find the one they install.
    ~RunEndTest() override { setOptimiserMaker(nullptr); }
    static void require(int d, int nights, int days)
    {
        gModel.Require_Table(ShiftPosOf(kind::夜), d) = nights;
        gModel.Require_Table(ShiftPosOf(kind::日), d) = days;
        gModel.Require_Table(0, d) = nights + days;
    }
    static Problem problem()
    {
        RecountStatistics();
        PrepareRuleTables();
        Problem p = BuildProblem();
        p.creation.均等化試行回数 = 1;
        p.creation.日数調整試行回数 = 1;
        p.creation.最適化休み回数 = 1;
        p.creation.最適化回数 = 1;
        p.creation.firstDay = 1;
        p.creation.background = true;
        return p;
    }
    // The run on its own series and context, from the loaded roster, with
    // the judgement script given.
    CreationEnd run(const Problem& p, Roster& r, RunContext& c, RunHost& host, JudgeScript* judge = nullptr)
    {
        series_ = VbRandom();
        c = RunContextFromGlobals();
        c.乱数系列 = -1;
        c.random = &series_;
        c.host = &host;
        c.judge = judge;
        r = CurrentRoster();
        return RunCreation(p, r, c, host);
    }
    static int onDay(const Problem& p, const Roster& r, qint32 s, int d)
    {
        int n = 0;
        for (int m = 1; m <= p.Mem_Rows; ++m) n += r.Time_Table.get(m, d, 0) == s ? 1 : 0;
        return n;
    }
    ScriptedUi ui_;
    VbRandom series_;
};

// The stop after a retry ends the later pass; the kept pass is put back and
// goes through the minimum-count repairs and the optimiser (which a pass
// that is retried never reaches): every day keeps its staffing, the
// group's minimum of 夜 holds, and the optimiser's exchanges moved cells.
TEST_F(RunEndTest, AKeptPassIsFinishedBeforeItIsPublished)
{
    // Group 1 (rows 1, 3, 5, 7) at least 5 夜 each.
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t1\t5");
    // Rows 1 and 2 plan fewer days than the kinds' limits allow, so the
    // kept pass is not held at every limit and its finishing steps have
    // room to exchange cells.
    gModel.Member_PlanDays[1] = 14.0f;
    gModel.Member_PlanDays[2] = 12.0f;
    const Problem p = problem();
    EndHost host;
    host.stopAfterRetries = 1;
    Roster r;
    RunContext c;
    const CreationEnd end = run(p, r, c, host);

    ASSERT_EQ(host.retries, 1);
    const Roster& kept = host.atRetry.front();
    EXPECT_FALSE(end.skipFinal);
    EXPECT_FALSE(end.partial);
    EXPECT_EQ(c.CreateResult, 1);
    EXPECT_TRUE(c.StaffSecured);
    EXPECT_GE(host.clears, 1) << "the stop is taken back for the finishing steps";
    EXPECT_TRUE(host.notes.contains(QStringLiteral("1回目の試行で完成したシフト表を仕上げ中")));
    EXPECT_TRUE(c.creation.restoredNote.startsWith(QStringLiteral("作成が途中で終了したため、1回目の試行で完成したシフト表")))
        << c.creation.restoredNote.toStdString();

    EXPECT_TRUE(勤務回数下限Grp不足(p, r).isEmpty()) << 勤務回数下限Grp不足(p, r).toStdString();
    EXPECT_TRUE(c.optimiser.seen) << "the optimiser ran on it";
    EXPECT_GT(c.optimiser.passes, 0);
    int moved = 0;
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        EXPECT_GE(onDay(p, r, kind::夜, d), 1) << "day " << d;
        EXPECT_GE(onDay(p, r, kind::日, d), 2) << "day " << d;
        for (int m = 1; m <= p.Mem_Rows; ++m) moved += r.Time_Table.get(m, d, 0) != kept.Time_Table.get(m, d, 0) ? 1 : 0;
    }
    EXPECT_GT(moved, 0);
    // The tallies follow the cells.
    Roster recounted = r;
    RecountStatistics(p, recounted);
    EXPECT_TRUE(recounted == r);
}

// A stop in the day-count repair of the second pass, which ranks no worse
// than the first (every pass is as far off the plans): the run still ends
// with a finished complete pass, never with nothing.
TEST_F(RunEndTest, AStopInALaterPassesRepairStillEndsWithAFinishedPass)
{
    const Problem p = problem();
    EndHost host;
    host.stopAfterSecured = 2;
    Roster r;
    RunContext c;
    const CreationEnd end = run(p, r, c, host);
    ASSERT_EQ(host.secured, 2);
    EXPECT_EQ(host.retries, 1);
    EXPECT_FALSE(end.skipFinal);
    EXPECT_EQ(c.CreateResult, 1);
    EXPECT_TRUE(c.StaffSecured);
    EXPECT_TRUE(c.creation.restoredNote.contains(QStringLiteral("回目の試行で完成したシフト表"))) << c.creation.restoredNote.toStdString();
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        EXPECT_GE(onDay(p, r, kind::夜, d), 1) << "day " << d;
        EXPECT_GE(onDay(p, r, kind::日, d), 2) << "day " << d;
    }
}

// A stop (or the time limit) in the day-count repair of the run's first
// and only complete pass: that pass is finished and published, never the
// roster from before the run.
TEST_F(RunEndTest, AStopInTheFirstPassesRepairFinishesAndShowsIt)
{
    const Problem p = problem();
    EndHost host;
    host.stopAfterSecured = 1;
    Roster r;
    RunContext c;
    const CreationEnd end = run(p, r, c, host);
    ASSERT_EQ(host.secured, 1);
    EXPECT_EQ(host.retries, 0);
    EXPECT_FALSE(end.skipFinal);
    EXPECT_FALSE(end.partial);
    EXPECT_EQ(c.CreateResult, 1);
    EXPECT_TRUE(c.StaffSecured);
    EXPECT_TRUE(host.notes.contains(QStringLiteral("1回目の試行で完成したシフト表を仕上げ中")));
    EXPECT_TRUE(c.optimiser.seen) << "the optimiser ran on it";
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        EXPECT_GE(onDay(p, r, kind::夜, d), 1) << "day " << d;
        EXPECT_GE(onDay(p, r, kind::日, d), 2) << "day " << d;
    }
    Roster recounted = r;
    RecountStatistics(p, recounted);
    EXPECT_TRUE(recounted == r) << "the tallies follow the cells";
}

// Every member impossible on day 5: no cycle gets past it. A stop after the
// third failed cycle publishes the furthest one: days 1 to 4 staffed cell
// by cell, day 5 short, nothing after it; a stop before any cycle ended
// has nothing to show.
TEST_F(RunEndTest, ARunWithoutACompletePassEndsWithItsFurthestCycle)
{
    for (int m = 1; m <= kMembers; ++m) gModel.Fuka_Table(m, 5) = bit(1) | bit(2) | bit(3) | bit(4) | bit(5);
    const Problem p = problem();
    {
        EndHost host;
        host.stopAfterFailedCycles = 3;
        Roster r;
        RunContext c;
        const CreationEnd end = run(p, r, c, host);
        EXPECT_EQ(host.failedCycles, 3);
        EXPECT_TRUE(end.partial);
        EXPECT_FALSE(end.failed);
        EXPECT_NE(c.CreateResult, 1);
        EXPECT_FALSE(c.StaffSecured);
        EXPECT_TRUE(c.creation.restoredNote.contains(QStringLiteral("4月5日で確保失敗"))) << c.creation.restoredNote.toStdString();
        for (int d = 1; d <= 4; ++d) {
            EXPECT_EQ(onDay(p, r, kind::夜, d), 1) << "day " << d;
            EXPECT_EQ(onDay(p, r, kind::日, d), 2) << "day " << d;
        }
        for (int d = 5; d <= p.Day_Cnt; ++d)
            for (int m = 1; m <= p.Mem_Rows; ++m) EXPECT_EQ(r.Time_Table.get(m, d, 0), 0) << m << " day " << d;
        Roster recounted = r;
        RecountStatistics(p, recounted);
        EXPECT_TRUE(recounted == r) << "the tallies follow the cells";
    }
    {
        EndHost host;
        host.stopAtPoll = 3;
        Roster r;
        RunContext c;
        const CreationEnd end = run(p, r, c, host);
        EXPECT_EQ(host.failedCycles, 0);
        EXPECT_FALSE(end.partial);
        EXPECT_TRUE(c.creation.restoredNote.isEmpty());
    }
}

// A host with the processing window's panel on the fake clock, as the
// program's host has it: the time limit and the panel's stop button raise
// the stop request the run hears at its next poll, and the panel keeps the
// grace the run grants the pass it finishes. Each poll moves the clock by
// step ms, and by graceStep after the test's act. At the poll after the
// first complete fill ("★★ 確保成功 ★★", the pass then in its day-count
// repair) or the first poll in the optimiser's exchanges, the test's act
// runs, after a line of the pass's own in each log. The result and warning
// logs are kept in memory as a pass leaves them.
class GraceHost final : public RunHost {
public:
    explicit GraceHost(FakeClock& clock) : clock_(clock), start_(clock.msecs()) {}
    ~GraceHost() override { panel.unload(); }
    ProcessingPanel panel;
    float limitMinutes = 60;
    qint64 step = 1, graceStep = 1;
    enum class When { Repair, Optimiser } when = When::Repair;
    std::function<void()> act;
    // The act run at the graceActAt-th poll of the grace.
    int graceActAt = 0;
    std::function<void()> graceAct;
    // The grace: how long and when granted (-1: never), and the stop
    // requests that came after it, with the clock of the first.
    qint64 grace = -1, grantedAt = -1;
    int stopsInGrace = 0;
    qint64 firstStopInGrace = -1;
    int polls = 0, pollsInGrace = 0;
    int barMax = 0, barValue = 0;
    bool cancelled = false;  // the optimiser's "最適化キャンセル"
    QStringList notes;
    Roster shown;
    QString result, warning;
    // The logs as they stood when the act ran.
    QString resultAtAct, warningAtAct;

    void loadProcessing() override { panel.load(*this, limitMinutes, start_); }
    void poll(RunContext& c) override
    {
        ++polls;
        if (grantedAt >= 0) ++pollsInGrace;
        clock_.advance(acted_ ? graceStep : step);
        const bool due = when == When::Repair ? secured_ : c.optimiser.seen;
        if (due && act) {
            // A line of each log that the pass wrote before the stop.
            logResult(QStringLiteral("停止前の結果の行\r\n"), false);
            logWarning(1, QStringLiteral("停止前の警告の行\r\n"), false);
            resultAtAct = result;
            warningAtAct = warning;
            auto a = std::move(act);
            act = nullptr;
            acted_ = true;
            a();
        }
        if (grantedAt >= 0 && pollsInGrace == graceActAt && graceAct) {
            auto a = std::move(graceAct);
            graceAct = nullptr;
            a();
        }
        panel.poll();
        if (requested_ || polls > 2000000) c.StopFlag = true;
    }
    void requestStop() override
    {
        requested_ = true;
        if (grantedAt >= 0 && stopsInGrace++ == 0) firstStopInGrace = clock_.msecs();
    }
    void clearStop(RunContext& c) override
    {
        requested_ = false;
        RunHost::clearStop(c);
    }
    void grantGrace(qint64 ms) override
    {
        grace = ms;
        grantedAt = clock_.msecs();
        panel.grantGrace(ms);
    }
    void wait(RunContext& c, qint64 ms) override
    {
        for (; ms > 0; ms -= 10) poll(c);
    }
    void notice(const QString& text, qint32, qint32, qint32) override
    {
        if (text == QStringLiteral("★★ 確保成功 ★★")) secured_ = true;
        if (text == QStringLiteral("最適化キャンセル")) cancelled = true;
    }
    void setNote(const QString& text) override { notes << text; }
    void setBar(int maximum, int value) override
    {
        barMax = maximum;
        barValue = value;
    }
    void showRoster(const Problem& p, const Roster& r, int from, int to) override
    {
        if (from <= 1 && to >= p.Day_Cnt) shown = r;
    }
    void startPassLogs() override
    {
        result.clear();
        warning.clear();
    }
    void logResult(const QString& text, bool truncate) override { result = truncate ? text : result + text; }
    void logWarning(int, const QString& text, bool truncate) override { warning = truncate ? text : warning + text; }
    void logWarningText(const QString& text) override { warning += text; }
    PassLogs passLogs() override
    {
        PassLogs logs;
        logs.kept = true;
        logs.result = result.toUtf8();
        logs.warning = warning.toUtf8();
        return logs;
    }
    void putBackPassLogs(const PassLogs& logs) override
    {
        if (!logs.kept) return;
        result = QString::fromUtf8(logs.result);
        warning = QString::fromUtf8(logs.warning);
    }

private:
    FakeClock& clock_;
    qint64 start_;
    bool requested_ = false;
    bool secured_ = false;
    bool acted_ = false;
};

class RunGraceTest : public RunEndTest {
protected:
    // The first pass finished, shown and published with its logs: every
    // day staffed, the tallies following the cells.
    void expectFirstPassFinished(const Problem& p, const Roster& r, const RunContext& c, const CreationEnd& end,
                                 const GraceHost& host)
    {
        EXPECT_FALSE(end.skipFinal);
        EXPECT_FALSE(end.partial);
        EXPECT_EQ(c.CreateResult, 1);
        EXPECT_TRUE(c.StaffSecured);
        EXPECT_EQ(c.BestTryNo, 1);
        EXPECT_TRUE(host.notes.contains(QStringLiteral("1回目の試行で完成したシフト表を仕上げ中")));
        EXPECT_TRUE(c.creation.restoredNote.startsWith(QStringLiteral("作成が途中で終了したため、1回目の試行で完成したシフト表")))
            << c.creation.restoredNote.toStdString();
        EXPECT_TRUE(host.shown == r) << "the roster shown is the one published";
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            EXPECT_GE(onDay(p, r, kind::夜, d), 1) << "day " << d;
            EXPECT_GE(onDay(p, r, kind::日, d), 2) << "day " << d;
        }
        Roster recounted = r;
        RecountStatistics(p, recounted);
        EXPECT_TRUE(recounted == r) << "the tallies follow the cells";
        // The pass's own logs, with what its finishing added.
        ASSERT_FALSE(host.resultAtAct.isEmpty());
        EXPECT_TRUE(host.result.startsWith(host.resultAtAct)) << host.result.toStdString();
        EXPECT_TRUE(host.warning.startsWith(host.warningAtAct)) << host.warning.toStdString();
    }
    // The limit of 1 minute passed at once: the panel's next tick stops the run.
    std::function<void()> passTheLimit()
    {
        return [this] { clock_.advance(61 * 1000); };
    }
    // The stop button, answered Yes.
    std::function<void()> pressStop(GraceHost& host)
    {
        return [this, &host] {
            ui_.answerMsg(answer::Yes, QStringLiteral("中止しますか"));
            host.panel.stopButton();
        };
    }
    int limitBoxes() const
    {
        int n = 0;
        for (const MsgBoxRequest& m : ui_.messages()) n += m.prompt.contains(QStringLiteral("制限時間の1分が過ぎました")) ? 1 : 0;
        return n;
    }
};

// The time limit and the stop button, in the first pass's day-count repair
// and in the optimiser's exchanges of its finishing steps: the run takes
// the stop back, grants the pass 30 seconds and finishes it whole (the
// repairs, the rest exchanges and the shift exchanges, none cancelled) in
// the some 20 seconds they take, then shows and publishes it with its logs.
TEST_F(RunGraceTest, AStopInTheFirstPassIsFinishedWithinTheGraceAndShown)
{
    const struct {
        const char* name;
        GraceHost::When when;
        bool limit;
    } cases[] = {
        {"time limit in the repair", GraceHost::When::Repair, true},
        {"stop button in the repair", GraceHost::When::Repair, false},
        {"time limit in the optimiser", GraceHost::When::Optimiser, true},
        {"stop button in the optimiser", GraceHost::When::Optimiser, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A pass that is not retried reaches its optimiser.
        gSettings.Sw_勤務日数調整 = k.when == GraceHost::When::Repair;
        const Problem p = problem();
        GraceHost host(clock_);
        host.limitMinutes = 1;
        // The finishing steps take some 20 seconds of the clock.
        host.graceStep = 10;
        host.when = k.when;
        host.act = k.limit ? passTheLimit() : pressStop(host);
        const int boxesBefore = limitBoxes();
        Roster r;
        RunContext c;
        const CreationEnd end = run(p, r, c, host);
        EXPECT_FALSE(host.act) << "the act ran";
        EXPECT_EQ(limitBoxes() - boxesBefore, k.limit ? 1 : 0);
        EXPECT_EQ(host.grace, 30000);
        EXPECT_GT(host.pollsInGrace, 0);
        EXPECT_EQ(host.stopsInGrace, 0) << "finished before the grace ended";
        EXPECT_FALSE(host.cancelled);
        EXPECT_EQ(host.barMax, 4);
        EXPECT_EQ(host.barValue, 4) << "every finishing step ran";
        EXPECT_GT(c.optimiser.passes, 0);
        expectFirstPassFinished(p, r, c, end, host);
    }
}

// The grace bounds the finishing: steps that take longer (each poll a
// second of the clock) are stopped when the 30 seconds are over, without a
// second box, and the pass as far as they took it is shown and published;
// the stop button in the grace ends them at once.
TEST_F(RunGraceTest, TheGraceEndsAFinishingThatTakesLonger)
{
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "stop button in the grace" : "the grace runs out");
        const Problem p = problem();
        GraceHost host(clock_);
        host.limitMinutes = 1;
        host.graceStep = 1000;
        host.act = passTheLimit();
        if (button) {
            host.graceActAt = 5;
            host.graceAct = pressStop(host);
        }
        const int boxesBefore = limitBoxes();
        Roster r;
        RunContext c;
        const CreationEnd end = run(p, r, c, host);
        EXPECT_EQ(limitBoxes() - boxesBefore, 1);
        ASSERT_EQ(host.grace, 30000);
        EXPECT_EQ(host.stopsInGrace, 1);
        const qint64 after = host.firstStopInGrace - host.grantedAt;
        if (button) {
            EXPECT_EQ(after, 5 * 1000) << "at once";
        } else {
            EXPECT_GE(after, 30000);
            EXPECT_LE(after, 30000 + host.graceStep);
        }
        // The run heard it: at most the polls of the step it was in.
        EXPECT_LE(host.pollsInGrace, after / host.graceStep + 50);
        EXPECT_LT(host.barValue, 4) << "the finishing was cut short";
        expectFirstPassFinished(p, r, c, end, host);
    }
}

// A judgement script that fails: the run stops, notes the member, day and
// shift of the first failure, and puts nothing back (neither a kept pass
// nor a failed cycle). One that fails on the first cell and one that fails
// later in the run.
class FailingJudge final : public JudgeScript {
public:
    int failFrom = 1;  // the call that fails first
    int calls = 0;
    QString judge(int, int, qint32, Value*) override { return ++calls >= failFrom ? QStringLiteral("##Error##") : QString(); }
};

TEST_F(RunEndTest, AFailingJudgementScriptAbandonsTheRun)
{
    gSettings.UserScriptUse = 1;
    const Problem p = problem();
    for (const int failFrom : {1, 2000}) {
        SCOPED_TRACE(failFrom);
        FailingJudge judge;
        judge.failFrom = failFrom;
        EndHost host;
        Roster r;
        RunContext c;
        const CreationEnd end = run(p, r, c, host, &judge);
        EXPECT_GE(judge.calls, failFrom);
        EXPECT_TRUE(c.StopFlag);
        EXPECT_GE(c.scriptFailedMember, 1);
        EXPECT_GE(c.scriptFailedDay, 1);
        EXPECT_GT(c.scriptFailedShift, 0);
        EXPECT_FALSE(end.partial);
        EXPECT_TRUE(c.creation.restoredNote.isEmpty());
        const QString text = ScriptAbandonedText(p, c);
        EXPECT_TRUE(text.startsWith(QStringLiteral("判定スクリプトがエラーになったため、シフト表の作成を中止しました")));
        EXPECT_TRUE(text.contains(QStringLiteral("M%1（ID %2）").arg(c.scriptFailedMember).arg(100 + c.scriptFailedMember)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("4月%1日").arg(c.scriptFailedDay))) << text.toStdString();
    }
}

// 夜 on day 12 with its 明 on 13; 公 required after 明 but 夜明公夜
// forbidden and 夜 on day 15: the missing 公 on 14 is left out of the
// menu's report, yet the finished roster's count has it.
TEST_F(RunEndTest, ARequiredFollowUpBehindAForbiddenPatternStillCounts)
{
    addHissu(1, bit(kind::夜), bit(kind::明));
    addHissu(2, bit(kind::明), bit(kind::公));
    addKinsi(1, {bit(kind::夜), bit(kind::明), bit(kind::公), bit(kind::夜)});
    put(1, 12, kind::夜);
    put(1, 13, kind::明);
    put(1, 14, kind::日);
    put(1, 15, kind::夜);
    put(1, 16, kind::明);
    put(1, 17, kind::公);
    gModel.Reserve_Flag(1, 15) = kind::夜;
    gModel.Reserve_Table(1, 15) = kind::夜;
    const Problem p = problem();
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    const QString menu = HissuPatternScan(p, r, c);
    const QString all = HissuPatternScan(p, r, c, true);
    EXPECT_EQ(menu, QString());
    ASSERT_EQ(bench::reportLines(all), 1) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("「明」の翌日「公」なし"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("禁止パターン"))) << all.toStdString();
    EXPECT_EQ(bench::reportLines(bench::RequiredPairsBroken()), 1);
    EXPECT_TRUE(r == CurrentRoster()) << "the scans leave the roster as it was";
}

}  // namespace
