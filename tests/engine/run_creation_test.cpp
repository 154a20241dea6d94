// The creation run on its own state: two workplaces (the ward and a
// variant of it with fewer staff required) created in one process alone,
// one after the other and interleaved through the host, each giving the
// roster of its run alone; and the loaded model untouched by all of it.
#include "common/state.h"
#include "engine/creation_run.h"
#include "engine/run_creation.h"
#include "engine/run_host.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/ward_refresh.h"
#include "optimise/optimiser.h"
#include "platform/os/rnd.h"
#include "sheet_runs/creation.h"

#include <QDir>

#include <condition_variable>
#include <mutex>
#include <thread>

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

// The headless host that takes its turn at every poll.
class TurnHost final : public RunHost {
public:
    TurnHost(Turns& t, int me) : turns_(t), me_(me) {}
    void poll(RunContext&) override { turns_.pass(me_); }

private:
    Turns& turns_;
    int me_;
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
};

Outcome runAlone(const Problem& p, const Roster& start, RunHost& host)
{
    OwnState s(host);
    Outcome o{start, 0, false};
    RunCreation(p, o.roster, s.c, host);
    o.result = s.c.CreateResult;
    o.secured = s.c.StaffSecured;
    return o;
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
        gRun.乱数系列 = -1;
        const qint32 first = loadForCreation();
        ward_ = BuildProblem();
        ReadCreationSettings(ward_, first);
        start_ = CurrentRoster();
        // The variant: one person fewer wherever a kind needs more than
        // one, so that its rosters differ from the ward's.
        variant_ = ward_;
        for (int d = 1; d <= variant_.Day_Cnt; ++d) {
            qint32 total = 0;
            for (int k = 1; k <= variant_.Type_Cnt; ++k) {
                const qint32 n = variant_.Require_Table.get(k, d, 0);
                if (n > 1) variant_.Require_Table(k, d) = n - 1;
                total += variant_.Require_Table.get(k, d, 0);
            }
            variant_.Require_Table(0, d) = total;
        }
    }
    Problem ward_, variant_;
    Roster start_;
};

TEST_F(RunCreationTest, TwoWorkplacesAloneInTurnAndInterleaved)
{
    RunHost& headless = headlessRunHost();
    const Roster loaded = CurrentRoster();

    const Outcome a = runAlone(ward_, start_, headless);
    const Outcome b = runAlone(variant_, start_, headless);
    ASSERT_EQ(a.result, 1);
    ASSERT_TRUE(a.secured);
    ASSERT_TRUE(b.secured);
    ASSERT_NE(cells(ward_, a.roster), cells(variant_, b.roster)) << "the two workplaces make different rosters";

    // One after the other, twice over: the same rosters.
    for (int round = 0; round < 2; ++round) {
        const Outcome a2 = runAlone(ward_, start_, headless);
        const Outcome b2 = runAlone(variant_, start_, headless);
        EXPECT_EQ(cells(ward_, a2.roster), cells(ward_, a.roster)) << round;
        EXPECT_TRUE(a2.roster == a.roster) << "tallies too";
        EXPECT_EQ(cells(variant_, b2.roster), cells(variant_, b.roster)) << round;
        EXPECT_TRUE(b2.roster == b.roster);
    }

    // Interleaved: two threads strictly alternating at every poll.
    Turns turns;
    TurnHost hostA(turns, 0), hostB(turns, 1);
    OwnState sa(hostA), sb(hostB);
    Roster ra = start_, rb = start_;
    std::thread ta([&] {
        turns.waitFor(0);
        RunCreation(ward_, ra, sa.c, hostA);
        turns.finish(0);
    });
    std::thread tb([&] {
        turns.waitFor(1);
        RunCreation(variant_, rb, sb.c, hostB);
        turns.finish(1);
    });
    ta.join();
    tb.join();
    EXPECT_GT(turns.polls(0), 100);
    EXPECT_GT(turns.polls(1), 100);
    EXPECT_GT(turns.handovers(), 100) << "the runs really took turns";
    EXPECT_EQ(cells(ward_, ra), cells(ward_, a.roster));
    EXPECT_TRUE(ra == a.roster);
    EXPECT_EQ(sa.c.CreateResult, a.result);
    EXPECT_EQ(cells(variant_, rb), cells(variant_, b.roster));
    EXPECT_TRUE(rb == b.roster);
    EXPECT_EQ(sb.c.CreateResult, b.result);

    // No run reached the loaded model.
    EXPECT_TRUE(CurrentRoster() == loaded);
}

// One run whole inside the other's polls (a nested run at A's tenth poll):
// both rosters as alone.
class NestingHost final : public RunHost {
public:
    std::function<void()> atTenth;
    int polls = 0;
    void poll(RunContext&) override
    {
        if (++polls == 10 && atTenth) atTenth();
    }
};

TEST_F(RunCreationTest, ARunInsideAnotherRunsPolls)
{
    RunHost& headless = headlessRunHost();
    const Outcome a = runAlone(ward_, start_, headless);
    const Outcome b = runAlone(variant_, start_, headless);

    NestingHost host;
    Outcome inner;
    host.atTenth = [&] { inner = runAlone(variant_, start_, headless); };
    const Outcome outer = runAlone(ward_, start_, host);
    ASSERT_GE(host.polls, 10);
    EXPECT_TRUE(outer.roster == a.roster);
    EXPECT_TRUE(inner.roster == b.roster);
}

// The run stops at the poll after a stop request, the roster left is the
// run's own: the loaded model is untouched.
class StopAtPoll final : public RunHost {
public:
    int stopAt = 0;
    int polls = 0;
    void poll(RunContext& c) override
    {
        if (++polls == stopAt) c.StopFlag = true;
    }
};

TEST_F(RunCreationTest, AStopAtAPollEndsTheRunThereAndLeavesTheModel)
{
    const Roster loaded = CurrentRoster();
    StopAtPoll host;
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

}  // namespace
