// The creation run on its own state: two workplaces (the ward, and a
// second one with other kind names, fewer staff required, flexible staff,
// best-shift mode and a judgement script) created in one process alone,
// one after the other, interleaved on two threads and one inside the
// other's poll, each giving the roster and candidates of its run alone;
// and the loaded model and the best-shift list untouched by all of it.
#include "common/state.h"
#include "engine/flex_staff.h"
#include "engine/run_creation.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "model/compiled_rules.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimiser.h"
#include "platform/os/error.h"
#include "platform/os/rnd.h"
#include "script/judge_engine.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/loaded_optimiser.h"
#include "store/settings.h"
#include "support/busy_machine.h"

#include <QDir>
#include <QStringList>

#include <functional>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace ros;
using namespace ros::test;

namespace {

// Two runs that take strict turns: a run hands the turn over at every poll
// of its host and waits until it has it back, so exactly one runs at a
// time; a finished run gives the turn away for good.
class Turns {
public:
    void waitFor(int me)
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return turn_ == me; });
    }
    void pass(int me)
    {
        std::unique_lock<std::mutex> l(m_);
        ++polls_[me];
        const int other = 1 - me;
        if (done_[other]) return;
        turn_ = other;
        ++handovers_;
        cv_.notify_all();
        cv_.wait(l, [&] { return turn_ == me; });
    }
    void finish(int me)
    {
        std::lock_guard<std::mutex> l(m_);
        done_[me] = true;
        turn_ = 1 - me;
        cv_.notify_all();
    }
    int polls(int who) const { return polls_[who]; }
    int handovers() const { return handovers_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int turn_ = 0;
    bool done_[2] = {false, false};
    int polls_[2] = {0, 0};
    int handovers_ = 0;
};

// The headless host of the tests: takes its turn at every poll when it
// runs beside another run; stops the run once it kept `candidates`
// best-shift candidates, or at its stopAt-th poll; throws at its
// throwAt-th; runs `nested` at its nestAt-th poll and `watch` at each.
class TestHost final : public RunHost {
public:
    Turns* turns = nullptr;
    int me = 0;
    int candidates = 0;
    int stopAt = 0;
    int throwAt = 0;
    int nestAt = 0;
    std::function<void()> nested;
    std::function<void(int poll)> watch;
    int polls = 0;
    // The pass of each demand analysis the run asked for.
    std::vector<int> analysed;
    QString analyseDemand(const Problem&, int bestTryNo) override
    {
        analysed.push_back(bestTryNo);
        return QString();
    }
    void poll(RunContext& c) override
    {
        ++polls;
        if (watch) watch(polls);
        if (polls == throwAt) throw RosError(9, QStringLiteral("インデックスが有効範囲にありません。"));
        if (polls == stopAt) c.StopFlag = true;
        if (candidates > 0 && optimiser(c).BestShiftCount() >= candidates) c.StopFlag = true;
        if (polls == nestAt && nested) nested();
        if (turns) turns->pass(me);
    }
};

// A run's own series and context, yielding to host.
struct OwnState {
    VbRandom series;
    RunContext c;
    explicit OwnState(RunHost& host)
    {
        c = RunContextFromGlobals();
        c.乱数系列 = -1;
        c.random = &series;
        c.host = &host;
    }
};

struct Outcome {
    Roster roster;
    qint32 result = 0;
    bool secured = false;
    // The cells of the run's best-shift candidates.
    std::vector<Array2<qint32>> candidates;
};

Outcome outcomeOf(const Roster& r, RunContext& c)
{
    Outcome o{r, c.CreateResult, c.StaffSecured, {}};
    for (int k = 1; k <= optimiser(c).BestShiftCount(); ++k) o.candidates.push_back(*optimiser(c).BestShiftCells(k));
    return o;
}

Outcome runAlone(const Problem& p, const Roster& start, RunHost& host)
{
    OwnState s(host);
    Roster r = start;
    RunCreation(p, r, s.c, host);
    return outcomeOf(r, s.c);
}

QString cells(const Problem& p, const Roster& r)
{
    QString out;
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        for (int d = 1; d <= p.Day_Cnt; ++d) out += QString::number(r.Time_Table.get(m, d, 0)) + QLatin1Char(' ');
        out += QLatin1Char('\n');
    }
    return out;
}

void expectSame(const Problem& p, const Outcome& got, const Outcome& alone, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(cells(p, got.roster), cells(p, alone.roster));
    EXPECT_TRUE(got.roster == alone.roster) << "tallies too";
    EXPECT_EQ(got.result, alone.result);
    EXPECT_EQ(got.secured, alone.secured);
    EXPECT_EQ(got.candidates, alone.candidates);
}

// The member row the second workplace's judgement script keeps off work on
// the 15th.
constexpr int kScriptedMember = 3;

class RunCreationTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        強制情報更新(false);
        InstallOptimiser();
        InstallJudgeScript();
        gRun.乱数系列 = -1;
        const qint32 first = loadForCreation();
        ward_ = BuildProblem();
        ReadCreationSettings(ward_, first);
        start_ = CurrentRoster();
        // The second workplace: the ward's kinds under other names and
        // abbreviations, one person fewer wherever a kind needs more than
        // one, nine on 早番 or 日勤 on every weekday (one more than those
        // two need), best-shift mode and a judgement script that keeps
        // one member off work on the 15th.
        sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"勤務名\" = '第二' || \"勤務名\", \"略称\" = \"略称\" || '2'"));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_0"), Value(WeekdayFlexText(9, 1, 2)));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("フレックス試行回数"), Value(3));
        強制情報更新(false);
        const qint32 otherFirst = loadForCreation();
        other_ = BuildProblem();
        ReadCreationSettings(other_, otherFirst);
        otherStart_ = CurrentRoster();
        for (int d = 1; d <= other_.Day_Cnt; ++d) {
            qint32 total = 0;
            for (int k = 1; k <= other_.Type_Cnt; ++k) {
                const qint32 n = other_.Require_Table.get(k, d, 0);
                if (n > 1) other_.Require_Table(k, d) = n - 1;
                total += other_.Require_Table.get(k, d, 0);
            }
            other_.Require_Table(0, d) = total;
        }
        other_.settings.ベストシフト = 1;
        other_.settings.UserScriptUse = 1;
        other_.settings.UserScriptLang = QStringLiteral("VBScript");
        other_.settings.UserScript =
            QStringLiteral("Function JudgeKinmu()\n  If ID番号() = %1 And 日() = 15 Then JudgeKinmu = -1\nEnd Function")
                .arg(MemberIdOf(other_, kScriptedMember));
    }
    // The second workplace's host: the run ends after two candidates.
    static void twoCandidates(TestHost& h) { h.candidates = 2; }

    Problem ward_, other_;
    Roster start_, otherStart_;
};

TEST_F(RunCreationTest, TheTwoWorkplacesDiffer)
{
    EXPECT_NE(ShiftAbbr(ward_, 1), ShiftAbbr(other_, 1));
    EXPECT_EQ(ward_.settings.ベストシフト, 0);
    EXPECT_EQ(ward_.settings.UserScriptUse, 0);
    EXPECT_TRUE(ward_.rules.flexSource[0].isEmpty());
    EXPECT_FALSE(other_.rules.flexSource[0].isEmpty());

    TestHost host;
    twoCandidates(host);
    const Outcome b = runAlone(other_, otherStart_, host);
    ASSERT_EQ(b.candidates.size(), 2u);
    // Each pass's analysis knows its pass (the window comes to the front
    // in the first only).
    ASSERT_GE(host.analysed.size(), 2u);
    for (size_t i = 0; i < host.analysed.size(); ++i) EXPECT_EQ(host.analysed[i], static_cast<int>(i) + 1);
    // The script kept its member off work on the 15th in every candidate.
    const int day15 = [&] {
        for (int d = 1; d <= other_.Day_Cnt; ++d)
            if (DayOfMonthOf(other_, d) == 15) return d;
        return 0;
    }();
    ASSERT_GT(day15, 0);
    // The flexible staff are there on the weekdays.
    for (const Array2<qint32>& t : b.candidates) {
        EXPECT_TRUE(IsRestShift(other_, t.get(kScriptedMember, day15, 0))) << t.get(kScriptedMember, day15, 0);
        Roster candidate = otherStart_;
        candidate.Time_Table = t;
        RecountStatistics(other_, candidate);
        EXPECT_EQ(フレックス割当チェック(other_, candidate), QString());
    }
}

TEST_F(RunCreationTest, TwoWorkplacesAloneInTurnAndInterleaved)
{
    const Roster loaded = CurrentRoster();
    const qint32 shownBefore = shownBestShifts().BestShift_Cnt;

    TestHost ha, hb;
    twoCandidates(hb);
    const Outcome a = runAlone(ward_, start_, ha);
    const Outcome b = runAlone(other_, otherStart_, hb);
    ASSERT_EQ(a.result, 1);
    ASSERT_TRUE(a.secured);
    ASSERT_EQ(b.candidates.size(), 2u);
    EXPECT_TRUE(a.candidates.empty());
    ASSERT_NE(cells(ward_, a.roster), cells(other_, b.roster)) << "the two workplaces make different rosters";
    ASSERT_NE(a.roster.Time_Table, b.candidates[0]);

    // One after the other, twice over: the same rosters.
    for (int round = 0; round < 2; ++round) {
        TestHost ha2, hb2;
        twoCandidates(hb2);
        expectSame(ward_, runAlone(ward_, start_, ha2), a, "ward after the other");
        expectSame(other_, runAlone(other_, otherStart_, hb2), b, "other after the ward");
    }

    // Interleaved: two threads strictly alternating at every poll.
    Turns turns;
    TestHost hostA, hostB;
    hostA.turns = hostB.turns = &turns;
    hostB.me = 1;
    twoCandidates(hostB);
    OwnState sa(hostA), sb(hostB);
    Roster ra = start_, rb = otherStart_;
    std::thread ta([&] {
        turns.waitFor(0);
        RunCreation(ward_, ra, sa.c, hostA);
        turns.finish(0);
    });
    std::thread tb([&] {
        turns.waitFor(1);
        RunCreation(other_, rb, sb.c, hostB);
        turns.finish(1);
    });
    ta.join();
    tb.join();
    EXPECT_GT(turns.polls(0), 100);
    EXPECT_GT(turns.polls(1), 100);
    EXPECT_GT(turns.handovers(), 100) << "the runs really took turns";
    expectSame(ward_, outcomeOf(ra, sa.c), a, "ward interleaved");
    expectSame(other_, outcomeOf(rb, sb.c), b, "other interleaved");

    // No run reached the loaded model or the list the windows show.
    EXPECT_TRUE(CurrentRoster() == loaded);
    EXPECT_EQ(shownBestShifts().BestShift_Cnt, shownBefore);
}

// Each run whole inside the other's tenth poll: both rosters as alone.
TEST_F(RunCreationTest, ARunInsideAnotherRunsPolls)
{
    // Workplace 0 the ward, 1 the second one with its two candidates.
    const Problem* problems[2] = {&ward_, &other_};
    const Roster* starts[2] = {&start_, &otherStart_};
    const auto hostFor = [](int w, TestHost& h) {
        if (w == 1) twoCandidates(h);
    };
    Outcome alone[2];
    for (int w = 0; w < 2; ++w) {
        TestHost h;
        hostFor(w, h);
        alone[w] = runAlone(*problems[w], *starts[w], h);
    }
    for (int outerW = 0; outerW < 2; ++outerW) {
        const int innerW = 1 - outerW;
        SCOPED_TRACE(outerW == 0 ? "the second inside the ward" : "the ward inside the second");
        TestHost outer, inner;
        hostFor(outerW, outer);
        hostFor(innerW, inner);
        Outcome in;
        outer.nestAt = 10;
        outer.nested = [&] { in = runAlone(*problems[innerW], *starts[innerW], inner); };
        const Outcome out = runAlone(*problems[outerW], *starts[outerW], outer);
        ASSERT_GE(outer.polls, 10);
        expectSame(*problems[outerW], out, alone[outerW], "outer");
        expectSame(*problems[innerW], in, alone[innerW], "inner");
    }
}

TEST_F(RunCreationTest, AStopAtAPollEndsTheRunThereAndLeavesTheModel)
{
    const Roster loaded = CurrentRoster();
    TestHost host;
    host.stopAt = 40;
    OwnState s(host);
    Roster r = start_;
    const CreationEnd end = RunCreation(ward_, r, s.c, host);
    // The stop ends the try loop at its next poll at the latest.
    EXPECT_LE(host.polls, 41);
    EXPECT_TRUE(s.c.StopFlag);
    EXPECT_FALSE(end.failed);
    EXPECT_NE(s.c.CreateResult, 1);
    EXPECT_TRUE(CurrentRoster() == loaded);
}

// Bad input: the run ends cleanly, and until a publish the loaded model,
// the roster sheet and the best-shift list are as they were, at every poll
// of the run and after it.
class RunCreationBadInputTest : public RunCreationTest {
protected:
    // Runs p from start with host, checking the loaded state at every
    // 50th of its first 5000 polls and then at every 1000th (at full
    // density, support/busy_machine.h, at every 50th throughout: a long
    // run polls a million times); what the run threw, if anything.
    QString runWatched(const Problem& p, const Roster& start, TestHost& host, Outcome& out)
    {
        const Roster loaded = CurrentRoster();
        const Array2<Value> sheet = named("Time_Table").values();
        const qint32 shown = shownBestShifts().BestShift_Cnt;
        const int later = SweepStride(50, 1000);
        int checks = 0;
        host.watch = [&](int poll) {
            if (poll % (poll <= 5000 ? 50 : later) != 1) return;
            ++checks;
            EXPECT_TRUE(CurrentRoster() == loaded) << "at poll " << poll;
            EXPECT_TRUE(named("Time_Table").values() == sheet) << "at poll " << poll;
        };
        QString thrown;
        OwnState st(host);
        Roster r = start;
        try {
            RunCreation(p, r, st.c, host);
        } catch (const RosError& e) {
            thrown = e.text();
        }
        out = outcomeOf(r, st.c);
        EXPECT_GT(checks, 0);
        EXPECT_TRUE(CurrentRoster() == loaded);
        EXPECT_TRUE(named("Time_Table").values() == sheet);
        EXPECT_EQ(shownBestShifts().BestShift_Cnt, shown);
        return thrown;
    }
    // The ward with its kinds changed by the statements, loaded as a run
    // loads it.
    Problem wardWith(const QStringList& change, Roster& start)
    {
        for (const QString& statement : change) sql(statement);
        強制情報更新(false);
        const qint32 first = loadForCreation();
        Problem p = BuildProblem();
        ReadCreationSettings(p, first);
        start = CurrentRoster();
        return p;
    }
};

TEST_F(RunCreationBadInputTest, AHostThatFailsPartWay)
{
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second workplace" : "ward");
        TestHost host;
        host.throwAt = 200;
        twoCandidates(host);
        Outcome out;
        EXPECT_EQ(runWatched(second ? other_ : ward_, second ? otherStart_ : start_, host, out),
                  QStringLiteral("9 インデックスが有効範囲にありません。"));
        EXPECT_EQ(host.polls, 200);
    }
}

TEST_F(RunCreationBadInputTest, AStopAtTheFirstPollAndAtTheLast)
{
    TestHost whole;
    Outcome full;
    ASSERT_EQ(runWatched(ward_, start_, whole, full), QString());
    ASSERT_EQ(full.result, 1);
    const int last = whole.polls;

    TestHost first;
    first.stopAt = 1;
    Outcome out;
    EXPECT_EQ(runWatched(ward_, start_, first, out), QString());
    EXPECT_LE(first.polls, 2) << "the run ends at its next poll at the latest";
    EXPECT_NE(out.result, 1);

    // The last poll falls in the optimiser's last pass, which takes a stop
    // back: the run ends with the roster it made.
    TestHost atLast;
    atLast.stopAt = last;
    EXPECT_EQ(runWatched(ward_, start_, atLast, out), QString());
    EXPECT_EQ(atLast.polls, last);
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(out.secured);
}

// Thirty-one kinds (the ward's eight and twenty-three rest kinds more) and
// a single kind (日勤 alone, with the conditions that named the others
// gone as the editors take them away). Both keep the second workplace's
// flexible staff on 早番 or 日勤 (1 or 2), placed ahead of each day's fill:
// with 早番 gone the condition asks for 日勤 alone, and no cell may get the
// number 早番 had.
TEST_F(RunCreationBadInputTest, ThirtyOneKindsAndOneKind)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_0"), Value(WeekdayFlexText(9, 1, 2)));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_優先"), Value(1));
    QString more;
    for (int no = 9; no <= 31; ++no)
        more += (more.isEmpty() ? QString() : QStringLiteral(", ")) +
                QStringLiteral("(%1, '休%1', 'K%1', 0, 0, 15, %1)").arg(no);
    const struct {
        const char* name;
        QStringList change;
        int kinds;
    } cases[] = {
        {"31 kinds",
         {QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\", \"勤務時間\", \"色\", \"並び順\") "
                         "VALUES ") + more},
         31},
        {"1 kind",
         {QStringLiteral("DELETE FROM \"T_勤務種別表\" WHERE \"No\" <> 2"),
          QStringLiteral("DELETE FROM \"T_休平日要人数\" WHERE \"勤務種別\" <> 2"),
          QStringLiteral("DELETE FROM \"T_Work_予約\" WHERE \"勤務\" <> 2"),
          QStringLiteral("DELETE FROM \"T_Work_組み合せ条件_Sub\""), QStringLiteral("DELETE FROM \"T_Work_組み合せ条件\""),
          QStringLiteral("DELETE FROM \"T_DayBefore_Table\""), QStringLiteral("DELETE FROM \"T_HissuPattern\""),
          QStringLiteral("DELETE FROM \"T_KinsiPattern\"")},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Roster start;
        const Problem p = wardWith(c.change, start);
        ASSERT_EQ(p.Type_Cnt, c.kinds);
        ASSERT_TRUE(p.flexPriority);
        TestHost host;
        Outcome out;
        EXPECT_EQ(runWatched(p, start, host, out), QString());
        EXPECT_GT(host.polls, 0);
        // Whatever the run made holds the workplace's kinds only.
        for (int m = 1; m <= p.Mem_Rows; ++m)
            for (int d = 1; d <= p.Day_Cnt; ++d) {
                const qint32 v = out.roster.Time_Table.get(m, d, 0);
                EXPECT_TRUE(v <= 0 || kindOf(p.rules, v).pos > 0) << "member row " << m << ", day " << d << ": " << v;
            }
        // Whatever the run made, its tallies follow its cells.
        Roster recounted = out.roster;
        RecountStatistics(p, recounted);
        EXPECT_TRUE(recounted == out.roster);
    }
}

}  // namespace
