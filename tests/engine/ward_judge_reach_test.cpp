// Creation runs on the ward sample with judgement scripts whose answer for
// one member reads other members' cells: the finished roster keeps no cell
// the script refuses (but those the reservations force), and a script over
// a member the roster does not hold, over every member or refusing every
// cell ends with its message or with the reservations alone.
#include "common/state.h"
#include "engine/run_creation.h"
#include "engine/run_host.h"
#include "engine/scans.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "optimise/optimiser.h"
#include "platform/os/rnd.h"
#include "platform/os/value_utils.h"
#include "platform/script/watchdog.h"
#include "script/judge_engine.h"
#include "sheet_runs/loaded_creation.h"
#include "store/settings.h"
#include "support/busy_machine.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace ros::test {
namespace {

// The host of the runs: answers nothing, and stops the run at its
// stopAt-th poll (the time limit of a run that cannot succeed).
class ReachRunHost final : public RunHost {
public:
    // Zero means no limit. The value also gates the counter below, so polls stays at 0 in runs
    // without a limit.
    int stopAt = 0;
    // Counts on across runs of one host, since nothing here sets it back; a test that made a
    // second limited run would have to reset it first.
    int polls = 0;
    void poll(RunContext& c) override
    {
        // The increment sits behind the stopAt test on purpose. With stopAt 200 the first 199
        // polls change nothing; the 200th and every later one raise StopFlag, so the request
        // stands even if the run polls again before it ends.
        if (stopAt > 0 && ++polls >= stopAt) c.StopFlag = true;
    }
};

// What one run leaves behind, handed back by value: the roster as the run filled it, the context
// with its result and failure fields, and the end record. The context still points to the
// fixture's host, so it must not outlive the fixture.
struct ReachRun {
    Roster roster;
    RunContext c;
    CreationEnd end;
};

// The ward's kinds (the sample's numbers): 日勤 2, 夜勤 4; its groups:
// leaders 1, nurses 2, assistants 3.
constexpr qint32 kDay = 2, kNight = 4;

// Prepares the sample ward once per test and then lets a test make many runs from it. load() fills
// ward_ and start_; withScript() and run() work on copies of them, so neither a script nor a
// finished roster of one case reaches the next.
class WardJudgeReachTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        // The base fixture may skip or fail the test, and a return inside it does not end this
        // function. Without this check the steps below would run on a ward that was never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        強制情報更新(false);
        InstallOptimiser();
        InstallJudgeScript();
        // A time limit no evaluation reaches on a busy machine (a helper's
        // start counts in it); the test of the limit sets its own.
        SetScriptTimeoutMs(kHangMs);
        // A starting value for the global context that run() copies; run() then overwrites the
        // series in its own copy, so the tests choose their series without touching the global.
        gRun.乱数系列 = -1;
        load();
    }
    void TearDown() override
    {
        // The engines go first, while the judge is still installed. Judge and timeout are settings
        // that outlive the fixture, so both are put back before the base fixture takes down the
        // rest.
        ReleaseScriptCtl();
        SetJudgeScript(nullptr);
        SetScriptTimeoutMs(0);
        WardRefreshFixture::TearDown();
    }
    // Reads the ward into ward_ and start_. A test that changes the stored members has to call it
    // again, as both are copies that do not follow the store.
    void load()
    {
        const qint32 first = loadForCreation();
        ward_ = BuildProblem();
        // The first value comes from loadForCreation() and is needed here, so the load has to
        // precede the settings; BuildProblem() stands between them because the settings are
        // written into its result.
        ReadCreationSettings(ward_, first);
        start_ = CurrentRoster();
    }
    // Returns a copy of the ward with the script switched on. The text is converted into strings
    // of its own, so the caller's buffer may be a temporary that dies after the call.
    Problem withScript(const char* lang, const char* text) const
    {
        Problem p = ward_;
        p.settings.UserScriptUse = 1;
        p.settings.UserScriptLang = QString::fromUtf8(lang);
        p.settings.UserScript = QString::fromUtf8(text);
        return p;
    }
    // Makes one creation run over a copy of the loaded roster. Each call has new engines, a new
    // random source and the same starting cells, so two calls differ only by the problem, the
    // series and what host_ has counted.
    ReachRun run(const Problem& p, qint32 series)
    {
        // The engines start afresh, as at the start of every creation run.
        ReleaseScriptCtl();
        ReachRun out;
        // Lives only as long as this call, while the context that points to it is returned; hence
        // the pointer is cleared before the return.
        VbRandom random;
        out.c = RunContextFromGlobals();
        out.c.乱数系列 = series;
        out.c.random = &random;
        // The host goes in twice, through the context and as an argument below; both must name the
        // same object or the poll count would be split.
        out.c.host = &host_;
        out.roster = start_;
        out.end = RunCreation(p, out.roster, out.c, host_);
        // Clears the pointer to the local random source. Code that uses the returned context
        // later, such as scriptRefusals(), would otherwise hold a dangling pointer.
        out.c.random = nullptr;
        return out;
    }
    // The cells of the roster the script refuses, asked as the rule scans
    // ask (the cell emptied), but the reserved ones and those a sequence
    // requires.
    static int scriptRefusals(const Problem& p, ReachRun& run)
    {
        // Walks the finished roster and puts each work cell to the script again. The roster is
        // changed during the walk and put back cell by cell, so it is the same after the call as
        // before.
        int n = 0;
        Roster& r = run.roster;
        for (int m = 1; m <= p.Mem_Rows; ++m)
            for (int d = 1; d <= p.Day_Cnt; ++d) {
                const qint32 s = r.Time_Table.get(m, d, 0);
                // Empty cells and rest kinds are passed over; only work shifts are put to the
                // script here.
                if (s <= 0 || IsRestShift(p, s)) continue;
                // Two tables are looked at because a cell may be fixed by the problem or by the
                // roster; either one is enough to leave it out, as the run had no free choice
                // there.
                if (p.Reserve_Flag.get(m, d, 0) != 0 || r.Reserve_Table.get(m, d, 0) != 0) continue;
                // The cell is emptied so that a counting rule does not count the asker. Under
                // "refuse when two others hold this shift", a day with exactly two assistants
                // would read 2 and be refused; with one of them emptied it reads 1 and passes.
                r.Time_Table.set(m, d, 0);
                // Any text that is not empty counts as a refusal, so a script error here would
                // raise the count too and not pass unseen.
                if (!RunJudgeKinmu(p, r, run.c, 1, m, d, s).isEmpty()) ++n;
                // Puts the shift back before the next question, which must see the whole finished
                // roster with only its own cell empty.
                r.Time_Table.set(m, d, s);
            }
        return n;
    }
    // The ID must belong to a member of the problem. An unknown ID gives a negative index, which
    // is not checked here, so the rules call it only with IDs the ward holds.
    static qint32 cellOf(const Problem& p, const Roster& r, qint32 id, int d)
    {
        return r.Time_Table.get(MemberIndexOfId(p, id), d, 0);
    }
    static qint32 groupOf(const Problem& p, int m) { return static_cast<qint32>(cellInt(p.Member_Table(m, mcol::グループNo))); }

    // One object for all runs of a test. A stopAt set by a test holds until that test ends; the
    // next test gets a new fixture and so a new host.
    ReachRunHost host_;
    Problem ward_;
    // The roster as loaded, never handed to a run itself: run() copies it first.
    Roster start_;
};

TEST_F(WardJudgeReachTest, RulesOverOtherMembersLeaveNoCellTheyRefuse)
{
    // The cells that break the rule, counted from the roster alone.
    using Broken = std::function<int(const Problem&, const Roster&)>;
    // Works from the cells alone and calls no script function, so a mistake in the script's view
    // of other members cannot hide itself. Day shifts of group 3 count when 2001 holds anything
    // but a day shift, an empty cell included.
    const Broken assistantsBeside2001 = [](const Problem& p, const Roster& r) {
        int n = 0;
        for (int m = 1; m <= p.Mem_Rows; ++m)
            for (int d = 1; d <= p.Day_Cnt; ++d)
                if (groupOf(p, m) == 3 && r.Time_Table.get(m, d, 0) == kDay && cellOf(p, r, 2001, d) != kDay) ++n;
        return n;
    };
    // The same condition as in the script texts: either 2001 is not on days or 2002 is. It is
    // refused when one half holds, so the assistant's cell depends on two other members at once.
    const Broken assistantsBeside2001Without2002 = [](const Problem& p, const Roster& r) {
        int n = 0;
        for (int m = 1; m <= p.Mem_Rows; ++m)
            for (int d = 1; d <= p.Day_Cnt; ++d)
                if (groupOf(p, m) == 3 && r.Time_Table.get(m, d, 0) == kDay &&
                    (cellOf(p, r, 2001, d) != kDay || cellOf(p, r, 2002, d) == kDay))
                    ++n;
        return n;
    };
    // The assistants beyond two on one work shift of a day.
    const Broken assistantsPerShift = [](const Problem& p, const Roster& r) {
        int n = 0;
        for (int d = 1; d <= p.Day_Cnt; ++d)
            for (qint32 s = 1; s <= 31; ++s) {
                if (IsRestShift(p, s)) continue;
                int on = 0;
                for (int m = 1; m <= p.Mem_Rows; ++m)
                    if (groupOf(p, m) == 3 && r.Time_Table.get(m, d, 0) == s) ++on;
                // Only the excess counts: four assistants on one shift add 2, while one assistant
                // adds 0 and cannot make up for another shift's excess.
                n += std::max(0, on - 2);
            }
        return n;
    };
    // Each entry pairs a script with a count written independently in C++. An entry's count must
    // state the same limit as its script, so the two are to be changed together.
    const struct {
        const char* name;
        const char* lang;
        const char* text;
        Broken broken;
    } cases[] = {
        {"an assistant's day shift only beside 2001's", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 2 And グループ番号() = 3 And 勤務番号(2001) <> 2 Then JudgeKinmu = -1\n"
         "End Function\n",
         assistantsBeside2001},
        {"the same in JavaScript", "JavaScript",
         "function JudgeKinmu() {\n"
         "    if (勤務番号() == 2 && グループ番号() == 3 && 勤務番号(2001) != 2) return -1;\n"
         "    return 0;\n"
         "}\n",
         assistantsBeside2001},
        {"an assistant's day shift only beside a leader's", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 2 And グループ番号() = 3 And 勤務人数(2, 1) = 0 Then JudgeKinmu = -1\n"
         "End Function\n",
         [](const Problem& p, const Roster& r) {
             // Looks for a leader on days first and walks the assistants only if none was found;
             // the leader test in the second loop's condition skips that walk otherwise.
             int n = 0;
             for (int d = 1; d <= p.Day_Cnt; ++d) {
                 bool leader = false;
                 for (int m = 1; m <= p.Mem_Rows; ++m)
                     leader = leader || (groupOf(p, m) == 1 && r.Time_Table.get(m, d, 0) == kDay);
                 for (int m = 1; m <= p.Mem_Rows && !leader; ++m)
                     if (groupOf(p, m) == 3 && r.Time_Table.get(m, d, 0) == kDay) ++n;
             }
             return n;
         }},
        {"an assistant's day shift only the day after a leader's", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 2 And グループ番号() = 3 And 勤務人数(2, 1, -1) = 0 Then JudgeKinmu = -1\n"
         "End Function\n",
         [](const Problem& p, const Roster& r) {
             int n = 0;
             // Starts at day 2 because the day before day 1 lies outside the days walked here.
             // What the script says about day 1 is still covered by the refusal count after the
             // run.
             for (int d = 2; d <= p.Day_Cnt; ++d) {
                 bool leader = false;
                 for (int m = 1; m <= p.Mem_Rows; ++m)
                     leader = leader || (groupOf(p, m) == 1 && r.Time_Table.get(m, d - 1, 0) == kDay);
                 for (int m = 1; m <= p.Mem_Rows && !leader; ++m)
                     if (groupOf(p, m) == 3 && r.Time_Table.get(m, d, 0) == kDay) ++n;
             }
             return n;
         }},
        {"an assistant's day shift only the day after 2002's", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 2 And グループ番号() = 3 And 前日勤務(1, 2002) <> 2 Then JudgeKinmu = -1\n"
         "End Function\n",
         [](const Problem& p, const Roster& r) {
             int n = 0;
             for (int m = 1; m <= p.Mem_Rows; ++m)
                 for (int d = 2; d <= p.Day_Cnt; ++d)
                     if (groupOf(p, m) == 3 && r.Time_Table.get(m, d, 0) == kDay && cellOf(p, r, 2002, d - 1) != kDay)
                         ++n;
             return n;
         }},
        {"no leader's night two days after 2002's", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 4 And グループ番号() = 1 And 前日勤務(2, 2002) = 4 Then JudgeKinmu = -1\n"
         "End Function\n",
         [](const Problem& p, const Roster& r) {
             int n = 0;
             // Starts at day 3, the first day whose cell two days earlier is inside the month: day
             // 3 looks at day 1.
             for (int m = 1; m <= p.Mem_Rows; ++m)
                 for (int d = 3; d <= p.Day_Cnt; ++d)
                     if (groupOf(p, m) == 1 && r.Time_Table.get(m, d, 0) == kNight && cellOf(p, r, 2002, d - 2) == kNight)
                         ++n;
             return n;
         }},
        {"at most two assistants on one shift a day, the kind by a nested call", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If グループ番号() = 3 And 出勤判定(勤務番号()) Then\n"
         "        If 勤務人数(勤務番号(), 3) >= 2 Then JudgeKinmu = -1\n"
         "    End If\n"
         "End Function\n",
         assistantsPerShift},
        {"the same in JavaScript", "JavaScript",
         "function JudgeKinmu() {\n"
         "    if (グループ番号() == 3 && 出勤判定(勤務番号()) && 勤務人数(勤務番号(), 3) >= 2) return -1;\n"
         "    return 0;\n"
         "}\n",
         assistantsPerShift},
        {"a nurse's night beside leader 1001's at most twice, the nurse by a nested call", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 4 And グループ番号() = 2 And 組合せ回数(4, ID番号(), 1001) > 2 Then JudgeKinmu = -1\n"
         "End Function\n",
         [](const Problem& p, const Roster& r) {
             int n = 0;
             for (int m = 1; m <= p.Mem_Rows; ++m) {
                 if (groupOf(p, m) != 2) continue;
                 // The nights both hold are counted per nurse, so one nurse's spare nights do not
                 // offset another's excess. Four shared nights with 1001 add 2, two add 0.
                 int both = 0;
                 for (int d = 1; d <= p.Day_Cnt; ++d)
                     if (r.Time_Table.get(m, d, 0) == kNight && cellOf(p, r, 1001, d) == kNight) ++both;
                 n += std::max(0, both - 2);
             }
             return n;
         }},
        {"an assistant's day shift only while 2001 holds one and 2002 does not", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 2 And グループ番号() = 3 And (勤務番号(2001) <> 2 Or 勤務番号(2002) = 2) Then JudgeKinmu = -1\n"
         "End Function\n",
         assistantsBeside2001Without2002},
        {"the same in JavaScript", "JavaScript",
         "function JudgeKinmu() {\n"
         "    if (勤務番号() == 2 && グループ番号() == 3 && (勤務番号(2001) != 2 || 勤務番号(2002) == 2)) return -1;\n"
         "    return 0;\n"
         "}\n",
         assistantsBeside2001Without2002},
        {"2001 and 2002 on at most three day shifts together", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 2 And (ID番号() = 2001 Or ID番号() = 2002) And 組合せ回数(2, 2001, 2002) > 3 Then JudgeKinmu = -1\n"
         "End Function\n",
         [](const Problem& p, const Roster& r) {
             int both = 0;
             for (int d = 1; d <= p.Day_Cnt; ++d)
                 if (cellOf(p, r, 2001, d) == kDay && cellOf(p, r, 2002, d) == kDay) ++both;
             // Gives the days above the limit: five shared day shifts give 2, three or fewer give
             // 0.
             return both > 3 ? both - 3 : 0;
         }},
    };
    for (const auto& rule : cases) {
        SCOPED_TRACE(rule.name);
        const Problem p = withScript(rule.lang, rule.text);
        // Two random series per rule, so that a rule is not kept merely by the luck of one
        // sequence of draws. Each run starts from the same loaded roster.
        for (const qint32 series : {-1, -2}) {
            SCOPED_TRACE(series);
            ReachRun r = run(p, series);
            // the questions about the other members' cells are answered
            // from the earlier answers as well
            EXPECT_GT(ScriptMemoHits(), 0);
            // A day above 0 marks a run given up because the script failed. It is checked apart
            // from the result, so a script error is not mistaken for a ward that could not be
            // staffed.
            EXPECT_EQ(r.c.scriptFailedDay, 0);
            EXPECT_FALSE(r.end.partial);
            EXPECT_EQ(r.c.CreateResult, 1);
            // Two separate views of the same roster: this one counts from the cells in C++, the
            // next asks the script again. A script function that misread other members could
            // satisfy the second but not this one.
            EXPECT_EQ(rule.broken(p, r.roster), 0);
            EXPECT_EQ(scriptRefusals(p, r), 0);
        }
    }
}

// Rules that refuse a required chain's follow-up (夜 → 明 → 公): a shift on
// a day off at most six times a month, an assistant's day shift while
// leader 1001 holds 明 the next day, and a few of the same family. The run
// never starts a chain that it cannot finish: no 夜 without its 明, no 明
// without its 公, no cell the script refuses, and the month staffed.
TEST_F(WardJudgeReachTest, RulesOverAChainsFollowUpBreakNoChain)
{
    // In these texts 夜 is kind 4, 明 is 5 and 公 is 6. The difficulty is that a rule may allow the 夜
    // and refuse a later cell of its chain, so the chain has to be judged as a whole before its
    // first cell is placed.
    const struct {
        const char* name;
        const char* lang;
        // Only the expression that refuses; the loop wraps it in a function of the right language.
        // It must use that language's operators, such as "=" and "And" against "==" and "&&".
        const char* condition;
    } cases[] = {
        {"work on days off at most six times", "VBScript",
         "出勤判定(勤務番号()) And 休平日() <> 0 And 勤務日数(0, 10) > 6"},
        {"the same in JavaScript", "JavaScript", "出勤判定(勤務番号()) && 休平日() != 0 && 勤務日数(0, 10) > 6"},
        {"no assistant's day shift before leader 1001's 明", "VBScript",
         "勤務番号() = 2 And グループ番号() = 3 And 翌日勤務(1, 1001) = 5"},
        {"the same in JavaScript", "JavaScript", "勤務番号() == 2 && グループ番号() == 3 && 翌日勤務(1, 1001) == 5"},
        {"three members off on Sundays", "VBScript",
         "(ID番号() = 2005 Or ID番号() = 2017 Or ID番号() = 1003) And 曜日() = 1 And 出勤判定(勤務番号())"},
        {"at most five work days a week", "VBScript", "出勤判定(勤務番号()) And 週間勤務日数(0, 1) > 5"},
    };
    for (const auto& rule : cases) {
        SCOPED_TRACE(rule.name);
        const bool vbs = QString::fromUtf8(rule.lang) == QStringLiteral("VBScript");
        const QString text =
            vbs ? QStringLiteral("Function JudgeKinmu()\n    JudgeKinmu = 0\n    If %1 Then JudgeKinmu = -1\nEnd Function\n")
                      .arg(QString::fromUtf8(rule.condition))
                : QStringLiteral("function JudgeKinmu() {\n    if (%1) return -1;\n    return 0;\n}\n")
                      .arg(QString::fromUtf8(rule.condition));
        // The temporary byte array lives until the end of this statement, which is long enough
        // because withScript() converts the text to its own string.
        const Problem p = withScript(rule.lang, text.toUtf8().constData());
        for (const qint32 series : {-1, -2, -3}) {
            SCOPED_TRACE(series);
            ReachRun r = run(p, series);
            EXPECT_EQ(r.c.scriptFailedDay, 0);
            EXPECT_FALSE(r.end.partial);
            // A fatal check, unlike those above: without a finished roster the pattern and
            // staffing checks below would only report follow-on failures.
            ASSERT_EQ(r.c.CreateResult, 1);
            // An empty text means no required sequence is broken; otherwise the text itself is
            // printed as the reason.
            const QString broken = HissuPatternScan(p, r.roster, r.c, true);
            EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
            EXPECT_EQ(scriptRefusals(p, r), 0);
            // Shows that the rules were not kept simply by leaving days short of staff.
            int shortfall = 0;
            for (int d = 1; d <= p.Day_Cnt; ++d)
                for (int k = 1; k <= p.Type_Cnt; ++k) {
                    // k is a row of the kinds table and s the shift number stored in that row. The
                    // requirements are read by k and the roster's cells by s; the two must not be
                    // exchanged.
                    const qint32 s = static_cast<qint32>(cellInt(p.Type_Table(k, tcol::No)));
                    int on = 0;
                    for (int m = 1; m <= p.Mem_Rows; ++m) on += r.roster.Time_Table.get(m, d, 0) == s ? 1 : 0;
                    // A need of 3 with 2 on adds 1. A surplus adds 0, so one overstaffed day
                    // cannot cover another day's gap.
                    shortfall += std::max(0, p.Require_Table.get(k, d, 0) - on);
                }
            EXPECT_EQ(shortfall, 0);
        }
    }
}

TEST_F(WardJudgeReachTest, ARuleOverAMemberTheRosterDoesNotHoldEndsWithItsMessage)
{
    // The marker is filled with the member's ID before the text reaches the engine, so both cases
    // below ask the same question of different missing members.
    const char* const overId =
        "Function JudgeKinmu()\n"
        "    JudgeKinmu = 0\n"
        "    If 勤務番号() = 2 And 勤務番号(%1) <> 2 Then JudgeKinmu = -1\n"
        "End Function\n";
    const auto expectAbandoned = [&](const Problem& p) {
        // A copy, not a reference, taken before the run; comparing the global roster with itself
        // afterwards would prove nothing.
        const Array2<qint32> loaded = CurrentRoster().Time_Table;
        ReachRun r = run(p, -1);
        // The run has to stop, name the day of the failure and have a message for the user. This
        // differs from an ordinary refusal, which leaves the failed day at 0.
        EXPECT_TRUE(r.c.StopFlag);
        EXPECT_GT(r.c.scriptFailedDay, 0);
        EXPECT_TRUE(ScriptAbandonedText(p, r.c).startsWith(QStringLiteral("判定スクリプトがエラーになったため、シフト表の作成を中止しました")));
        EXPECT_TRUE(CurrentRoster().Time_Table == loaded) << "the loaded roster is left as it was";
    };
    {
        SCOPED_TRACE("a member not in the workplace");
        // Confirms the case is what it claims: were 9999 a member, the script would run without
        // error and the test would check something else.
        ASSERT_LT(MemberIndexOfId(ward_, 9999), 0);
        expectAbandoned(withScript("VBScript", QString::fromUtf8(overId).arg(9999).toUtf8().constData()));
    }
    {
        SCOPED_TRACE("a member excluded from the roster");
        // The order matters: the store is changed, the held information refreshed, then the ward
        // loaded again. Otherwise ward_ would still hold 2001, which the check below would catch.
        sql(QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = 1 WHERE \"ID\" = 2001"));
        強制情報更新(false);
        load();
        ASSERT_LT(MemberIndexOfId(ward_, 2001), 0);
        expectAbandoned(withScript("VBScript", QString::fromUtf8(overId).arg(2001).toUtf8().constData()));
    }
}

TEST_F(WardJudgeReachTest, NestedCallsThatFailOrGoThreeDeep)
{
    {
        // The inner call names a member the workplace does not have: its
        // box is shown once, the outer call reads the empty value as no ID
        // (the candidate itself), and the run goes on to its roster.
        SCOPED_TRACE("an inner call over a member not in the workplace");
        ASSERT_LT(MemberIndexOfId(ward_, 9999), 0);
        // The messages pile up over the test, so the place where this run's begin is noted and
        // only later ones are counted.
        const size_t shown = ui_.messages().size();
        // The refusal can never come true: with the empty value read as the candidate itself, the
        // outer call gives 2, as the first half demands, and 2 is not 4. The run can therefore
        // finish with an unrestricted roster.
        const Problem p = withScript("VBScript",
                                     "Function JudgeKinmu()\n"
                                     "    JudgeKinmu = 0\n"
                                     "    If 勤務番号() = 2 And 勤務番号(勤務番号(9999)) = 4 Then JudgeKinmu = -1\n"
                                     "End Function\n");
        ReachRun r = run(p, -1);
        int boxes = 0;
        for (size_t i = shown; i < ui_.messages().size(); ++i)
            if (ui_.messages()[i].title.startsWith(QStringLiteral("関数エラー"))) {
                ++boxes;
                EXPECT_TRUE(ui_.messages()[i].prompt.contains(QStringLiteral("パラメータ：9999")));
            }
        // One box although the script is asked about many cells; a box for every question would
        // make the run unusable.
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(r.c.scriptFailedDay, 0);
        EXPECT_EQ(r.c.CreateResult, 1);
        // Comes after the boxes are counted, since it asks the script again and could otherwise
        // disturb the count.
        EXPECT_EQ(scriptRefusals(p, r), 0);
    }
    {
        // Three calls deep: an assistant's work shift refused beside two
        // others on the kind that another member of the same shift held
        // the day before (the asker's own the day before when none).
        SCOPED_TRACE("three calls deep");
        const Problem p = withScript("JavaScript",
                                     "function JudgeKinmu() {\n"
                                     "    if (グループ番号() == 3 && 出勤判定(勤務番号()) &&\n"
                                     "        勤務人数(前日勤務(1, 勤務ID(勤務番号())), 3) >= 3) return -1;\n"
                                     "    return 0;\n"
                                     "}\n");
        for (const qint32 series : {-1, -2}) {
            SCOPED_TRACE(series);
            ReachRun r = run(p, series);
            EXPECT_EQ(r.c.scriptFailedDay, 0);
            EXPECT_EQ(r.c.CreateResult, 1);
            EXPECT_EQ(scriptRefusals(p, r), 0);
        }
    }
}

TEST_F(WardJudgeReachTest, ARuleOverEveryMember)
{
    // The tenth day shift is still allowed, as the script then sees nine others; the eleventh sees
    // ten and is refused. The limit in the roster is therefore 10, not 9.
    const Problem p = withScript("VBScript",
                                 "Function JudgeKinmu()\n"
                                 "    JudgeKinmu = 0\n"
                                 "    If 勤務番号() = 2 And 勤務人数(2, \"*\") >= 10 Then JudgeKinmu = -1\n"
                                 "End Function\n");
    ReachRun r = run(p, -1);
    EXPECT_EQ(r.c.scriptFailedDay, 0);
    EXPECT_EQ(r.c.CreateResult, 1);
    EXPECT_EQ(scriptRefusals(p, r), 0);
    // Counts every cell, reserved ones included, so it also relies on the ward's reservations not
    // putting more than ten members on days by themselves.
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        int n = 0;
        for (int m = 1; m <= p.Mem_Rows; ++m)
            if (r.roster.Time_Table.get(m, d, 0) == kDay) ++n;
        EXPECT_LE(n, 10) << "day " << d;
    }
}

TEST_F(WardJudgeReachTest, ARuleThatRefusesEveryCell)
{
    const Problem p = withScript("VBScript", "Function JudgeKinmu()\n    JudgeKinmu = -1\nEnd Function\n");
    // No cycle staffs a day: the time limit ends the run with its
    // furthest cycle.
    host_.stopAt = 200;
    // The end must be partial while the failed day stays 0: refusing every cell is a valid answer,
    // not a script error, and only the host's limit ends the run.
    ReachRun r = run(p, -1);
    EXPECT_EQ(r.c.scriptFailedDay, 0);
    EXPECT_TRUE(r.end.partial);
    // The reservations stand; no other cell holds a work shift.
    int reserved = 0;
    for (int m = 1; m <= p.Mem_Rows; ++m)
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            const qint32 want = p.Reserve_Flag.get(m, d, 0);
            const qint32 s = r.roster.Time_Table.get(m, d, 0);
            // A cell the problem reserves must hold exactly the reserved kind, even though the
            // script refuses it. Cells fixed only in the roster's own table fall through both
            // branches and are not checked.
            if (want != 0) {
                ++reserved;
                EXPECT_EQ(s, want) << "member " << m << " day " << d;
            } else if (r.roster.Reserve_Table.get(m, d, 0) == 0) {
                EXPECT_TRUE(s <= 0 || IsRestShift(p, s)) << "member " << m << " day " << d << ": " << s;
            }
        }
    // Guards against an empty proof: without any reservation in the sample the equality check
    // above would never have run.
    EXPECT_GT(reserved, 0);
}

// The script judge, counting what it is asked after it first failed.
class CountingJudge final : public JudgeScript {
public:
    // Keeps the pointer without owning it, so the wrapped judge has to outlive this object.
    explicit CountingJudge(JudgeScript* inner) : inner_(inner) {}
    int failures = 0;
    int askedAfter = 0;
    QString judge(int m, int d, qint32 s, Value* raw) override { return count(inner_->judge(m, d, s, raw)); }
    QString judgeOn(const Problem& p, const Roster& r, int m, int d, qint32 s, Value* raw) override
    {
        return count(inner_->judgeOn(p, r, m, d, s, raw));
    }
    QString judgeInRun(const Problem& p, const Roster& r, const RunContext& c, int m, int d, qint32 s,
                       Value* raw) override
    {
        return count(inner_->judgeInRun(p, r, c, m, d, s, raw));
    }
    // Passed on without counting, because it returns no verdict; counting it would show questions
    // after a failure that never asked the script for an answer.
    void changeReach(const Problem& p, const Roster& r, int m, int d, qint32 before, qint32 after,
                     JudgeReach& reach) override
    {
        inner_->changeReach(p, r, m, d, before, after, reach);
    }

private:
    // Looks at the earlier failures before adding the present one, so the failing question is not
    // counted as asked after itself. The answers fine, error, fine leave failures at 1 and
    // askedAfter at 1. The verdict passes through unchanged.
    QString count(const QString& verdict)
    {
        if (failures > 0) ++askedAfter;
        if (verdict == QLatin1String("##Error##")) ++failures;
        return verdict;
    }
    JudgeScript* inner_;
};

// A clock for the script's watchdog that moves a quarter second at every
// reading: a script that never ends reaches its limit at once.
struct TickingTime {
    // Atomic, so that readings from different threads each move the clock by a full step.
    std::atomic<qint64> ms{0};
    // Returns the value after the step: 250, 500 and so on. A limit of 5000 ms is thus used up in
    // 20 readings, however little real time has passed.
    qint64 operator()() { return ms += 250; }
};

TEST_F(WardJudgeReachTest, AScriptThatFailsIsAskedNothingMoreAndToldOnce)
{
    const struct {
        const char* name;
        const char* lang;
        const char* text;
        // A part of the expected report text, chosen loosely where the exact error may vary.
        const char* error;  // in the report (the clock's ticks may end the doubling first)
    } cases[] = {
        {"an endless loop after an error it goes on from", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    On Error Resume Next\n"
         "    x = 1 / 0\n"
         "    Do While Err.Number <> 0\n"
         "        y = y + 1\n"
         "    Loop\n"
         "End Function\n",
         "9001"},
        {"a doubling string", "VBScript",
         "Function JudgeKinmu()\n"
         "    s = \"ab\"\n"
         "    Do\n"
         "        s = s & s\n"
         "    Loop\n"
         "End Function\n",
         "(x"},
        {"a division by zero on night shifts", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 4 Then JudgeKinmu = 1 / 0\n"
         "End Function\n",
         "11(xB)"},
        {"an endless loop in a catch", "JavaScript",
         "function JudgeKinmu() {\n"
         "    try { throw new Error(\"x\"); } catch (e) { for (;;) { } }\n"
         "    return 0;\n"
         "}\n",
         "9001"},
        // asked only about a 明 with its 夜 before it and its 公 after it:
        // inside the question about a required chain, its cells on trial
        {"a division by zero on a chain's 明", "VBScript",
         "Function JudgeKinmu()\n"
         "    JudgeKinmu = 0\n"
         "    If 勤務番号() = 5 Then\n"
         "        If 前日勤務(1) = 4 And 翌日勤務(1) = 6 Then JudgeKinmu = 1 / 0\n"
         "    End If\n"
         "End Function\n",
         "11(xB)"},
        {"an endless loop on a chain's 明", "JavaScript",
         "function JudgeKinmu() {\n"
         "    if (勤務番号() == 5 && 前日勤務(1) == 4 && 翌日勤務(1) == 6) for (;;) { }\n"
         "    return 0;\n"
         "}\n",
         "9001"},
        {"a pattern that backtracks, asked until the limit", "JavaScript",
         "function JudgeKinmu() {\n"
         "    var t = \"aaaaaaaaaaaaaaaaaaaaaaaaaa!\";\n"
         "    for (;;) if (/^(a+)+$/.test(t)) return -1;\n"
         "}\n",
         "9001"},
    };
    // Shared, because the clock holds an atomic and cannot be copied, while the lambda that reads
    // it can; all copies of the lambda then move one and the same clock.
    auto ticks = std::make_shared<TickingTime>();
    Watchdog::instance().setTimeSource([ticks] { return (*ticks)(); });
    // Replaces the long limit from SetUp(), which would take far more of the clock's steps to
    // reach.
    SetScriptTimeoutMs(5000);
    // Wraps the judge that SetUp() installed. The wrapper is a local, so it must be uninstalled
    // before the test returns.
    CountingJudge judge(CurrentJudgeScript());
    SetJudgeScript(&judge);
    for (const auto& rule : cases) {
        SCOPED_TRACE(rule.name);
        // Cleared for each case, as one judge serves all of them and an earlier failure would
        // count every later question as asked after it.
        judge.failures = judge.askedAfter = 0;
        const size_t shown = ui_.messages().size();
        const Array2<qint32> loaded = CurrentRoster().Time_Table;
        const Problem p = withScript(rule.lang, rule.text);
        ReachRun r = run(p, -1);
        // Exactly one failure and nothing after it: the run has to stop at the first error, also
        // when it strikes while a chain is being tried.
        EXPECT_EQ(judge.failures, 1);
        EXPECT_EQ(judge.askedAfter, 0) << "the judge was asked again after it failed";
        EXPECT_TRUE(r.c.StopFlag);
        EXPECT_GT(r.c.scriptFailedDay, 0);
        EXPECT_TRUE(ScriptAbandonedText(p, r.c).startsWith(QStringLiteral("判定スクリプトがエラーになったため、シフト表の作成を中止しました")));
        // one report, naming the error
        int reports = 0;
        // Starts at the count noted before the run, so the reports of earlier cases do not enter.
        for (size_t i = shown; i < ui_.messages().size(); ++i)
            if (ui_.messages()[i].title.contains(QStringLiteral("スクリプト実行結果"))) {
                ++reports;
                EXPECT_TRUE(ui_.messages()[i].prompt.contains(QString::fromUtf8(rule.error)))
                    << ui_.messages()[i].prompt.toStdString();
            }
        EXPECT_EQ(reports, 1);
        EXPECT_TRUE(CurrentRoster().Time_Table == loaded) << "the loaded roster is left as it was";
    }
    // The checks in the loop do not leave the test when they fail, so this is still reached. It
    // drops the pointer to the local judge before that object is destroyed.
    SetJudgeScript(nullptr);
    // The watchdog is one object for the whole process; left in place, the racing clock would cut
    // short the scripts of later tests.
    Watchdog::instance().setTimeSource(nullptr);
}

}  // namespace
}  // namespace ros::test
