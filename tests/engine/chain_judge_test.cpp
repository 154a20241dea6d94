// A shift that starts a required chain (夜 → 明 → 公) is placed only when the
// judgement script allows the chain as a whole: each follow-up asked with
// the start in place, and the other cells the chain's cells reach asked
// again once for all of them; otherwise the start is refused with a reason
// of its own, in the check, in the day's fill and its report, and in the
// flexible-staff repair. An exchange never moves a chain's shifts and keeps
// a placed chain's follow-ups allowed. Small rosters of the rules fixture
// (April 2026: day 1 a Wednesday, Saturdays 4, 11, 18, 25) with 明 a work
// kind of one day, as on the ward, judged by the program's own VBScript.
#include "common/logs.h"
#include "common/random_series.h"
#include "common/state.h"
#include "engine/chain_fixture.h"
#include "engine/flex_staff.h"
#include "engine/swap_check.h"
#include "model/assignment_check.h"
#include "model/day_counting.h"
#include "model/judge_script.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "script/judge_engine.h"
#include "sheet_runs/repairs.h"
#include "support/creation_pieces.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>
#include <vector>

namespace ros::test {
namespace {

// Rows 1..4, IDs 101..104.
constexpr int kRowA = 1, kRowB = 2, kRowC = 3, kRowD = 4;

class ChainJudgeTest : public ChainRulesFixture {
protected:
    ChainJudgeTest() : ChainRulesFixture(4)
    {
        ui_.allowAnyMsg();
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        gRun.乱数系列 = -1;
        RandomizeSeries();
    }
    void SetUp() override
    {
        ChainRulesFixture::SetUp();
        InstallJudgeScript();
    }
    void TearDown() override
    {
        ReleaseScriptCtl();
        SetJudgeScript(nullptr);
        ChainRulesFixture::TearDown();
    }
    // A fresh roster of four members with 夜 → 明 → 公 required and the
    // VBScript rule "If <condition> Then JudgeKinmu = -1" in force.
    static void reset(const char* condition)
    {
        using namespace kind;
        ChainRulesFixture::reset(true, 4);
        gModel.Holiday_Flag.assign(33, 0);
        gSettings.試行回数 = 3;
        gSettings.UserScriptUse = 1;
        gSettings.UserScriptLang = QStringLiteral("VBScript");
        gSettings.UserScript = QStringLiteral("Function JudgeKinmu()\n    JudgeKinmu = 0\n    If ") +
                               QString::fromUtf8(condition) + QStringLiteral(" Then JudgeKinmu = -1\nEnd Function\n");
        gRun.乱数系列 = -1;
        addHissu(1, bit(夜), bit(明));
        addHissu(2, bit(明), bit(公));
    }
    // The check on the loaded model; the engine's form on a copy of the
    // roster answers the same, and neither changes the roster.
    static QString why(int m, qint32 s, int d)
    {
        const Array2<qint32> cells = gModel.Time_Table;
        const QString loaded = 勤務可能判定(m, s, d);
        EXPECT_TRUE(gModel.Time_Table == cells) << "the check changed the roster";
        Roster copy = CurrentRoster();
        RunContext ctx = RunContextFromGlobals();
        EXPECT_EQ(勤務可能判定(CurrentProblem(), copy, ctx, m, s, d), loaded);
        EXPECT_TRUE(copy == CurrentRoster()) << "the check changed the roster";
        return loaded;
    }
    static QString logText(const char* name)
    {
        QFile f(QDir(LogFolder()).filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    // Member m's days from..to as 'N' 夜, 'A' 明, 'O' 公, 'D' 日, '.' empty.
    static std::string rowOf(int m, int from, int to)
    {
        std::string out;
        for (int d = from; d <= to; ++d) {
            const qint32 s = gModel.Time_Table(m, d);
            out += s == kind::夜 ? 'N' : s == kind::明 ? 'A' : s == kind::公 ? 'O' : s == kind::日 ? 'D' : s == 0 ? '.' : '?';
        }
        return out;
    }

    ScriptedUi ui_;
};

const QString kRefusedOn2 = QStringLiteral("不可:連続必須パターン(3:夜)の2日目にスクリプトによる制限");

TEST_F(ChainJudgeTest, AChainStartIsRefusedWhenTheScriptRefusesItsChainWithTheStartInPlace)
{
    using namespace kind;
    struct Case {
        const char* name;
        const char* condition;
        std::function<void()> setup;
        int m;
        int d;
        const char* expected;  // for 夜
    };
    const std::vector<Case> cases = {
        {"明 refused on the chain's second day", "ID番号() = 101 And 勤務番号() = 5 And 日() = 10", [] {}, kRowA, 9,
         "不可:連続必須パターン(3:夜)の2日目にスクリプトによる制限"},
        {"the same a day earlier: 明 falls on day 9", "ID番号() = 101 And 勤務番号() = 5 And 日() = 10", [] {}, kRowA, 8,
         ""},
        {"another member, whom the rule leaves alone", "ID番号() = 101 And 勤務番号() = 5 And 日() = 10", [] {}, kRowB, 9,
         ""},
        {"明 refused only after 夜, on a Saturday", "勤務番号() = 5 And 前日勤務(1) = 3 And 曜日() = 7", [] {}, kRowA, 10,
         "不可:連続必須パターン(3:夜)の2日目にスクリプトによる制限"},
        {"明 after 夜 on a Friday", "勤務番号() = 5 And 前日勤務(1) = 3 And 曜日() = 7", [] {}, kRowA, 9, ""},
        {"another member's day shift that the 明 reaches",
         "ID番号() = 102 And 勤務番号() = 1 And 翌日勤務(1, 101) = 5", [] { put(kRowB, 9, 日); }, kRowA, 9,
         "不可:連続必須パターン(3:夜)の2日目にスクリプトによる制限"},
        {"no day shift there", "ID番号() = 102 And 勤務番号() = 1 And 翌日勤務(1, 101) = 5", [] { put(kRowB, 8, 日); },
         kRowA, 9, ""},
        {"another member's day shift that the 公 reaches",
         "ID番号() = 102 And 勤務番号() = 1 And 翌日勤務(2, 101) = 2", [] { put(kRowB, 9, 日); }, kRowA, 9,
         "不可:連続必須パターン(3:夜)の3日目にスクリプトによる制限"},
        {"夜 refused with its 明 in place", "勤務番号() = 3 And 翌日勤務(1) = 5 And 日() = 20", [] {}, kRowA, 20,
         "不可:連続必須パターン(3:夜)の1日目にスクリプトによる制限"},
        {"a 明 reserved on its day that the rule refuses anyway",
         "ID番号() = 101 And 勤務番号() = 5 And 日() = 10", [] { reserve(kRowA, 10, 明); }, kRowA, 9, ""},
        {"明 refused on every day, the chain starting on the last day", "勤務番号() = 5", [] {}, kRowA, 30, ""},
        {"明 refused on every day, on the last day but one", "勤務番号() = 5", [] {}, kRowA, 29,
         "不可:連続必須パターン(3:夜)の2日目にスクリプトによる制限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.condition);
        c.setup();
        ready();
        EXPECT_EQ(why(c.m, 夜, c.d), QString::fromUtf8(c.expected));
        // A shift that starts no chain is asked about itself alone.
        EXPECT_EQ(why(c.m, 日, c.d), QString());
        // Without the script nothing of it is asked.
        gSettings.UserScriptUse = 0;
        EXPECT_EQ(why(c.m, 夜, c.d), QString());
        EXPECT_FALSE(gFlags.StopFlag);
    }
    for (const auto& msg : ui_.messages()) ADD_FAILURE() << msg.title.toStdString() << ": " << msg.prompt.toStdString();

    // On a finished roster the follow-ups stand in place: the adjustment's
    // short reason refuses a 夜 that its 明 in place refuses to follow.
    reset("勤務番号() = 5 And 前日勤務(1) = 3 And 曜日() = 7");
    put(kRowA, 10, 明);
    put(kRowA, 11, 公);
    put(kRowA, 11 + 7, 明);
    put(kRowA, 12 + 7, 公);
    ready();
    EXPECT_EQ(shortWhy(kRowA, 夜, 9), QString());
    EXPECT_EQ(shortWhy(kRowA, 夜, 10 + 7), QStringLiteral("ユーザースクリプト"));
}

// The day's fill gives the 夜 only to a member whose chain the script
// allows, and lays that chain whole; when nobody may take it, the day fails
// and its report names the chain's reason for each member.
TEST_F(ChainJudgeTest, TheDaysFillPlacesOnlyAChainTheScriptAllows)
{
    using namespace kind;
    for (const qint32 series : {-1, -2, -3}) {
        SCOPED_TRACE(series);
        reset("ID番号() <> 104 And 勤務番号() = 5 And 日() = 10");
        gRun.乱数系列 = series;
        gModel.Require_Table(ShiftPosOf(夜), 9) = 1;
        ready();
        ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
        EXPECT_EQ(rowOf(kRowD, 8, 12), ".NAO.");
        for (const int m : {kRowA, kRowB, kRowC}) EXPECT_EQ(rowOf(m, 8, 12), ".....") << m;
    }

    // Member A alone may take it, but its 明 would refuse B's day shift.
    reset("ID番号() = 102 And 勤務番号() = 1 And 翌日勤務(1, 101) = 5");
    gModel.Require_Table(ShiftPosOf(夜), 9) = 1;
    put(kRowB, 9, 日);
    gModel.Fuka_Table(kRowB, 9) = bit(ShiftPosOf(夜));
    gModel.Fuka_Table(kRowC, 9) = bit(ShiftPosOf(夜));
    gModel.Fuka_Table(kRowD, 9) = bit(ShiftPosOf(夜));
    ready();
    EXPECT_EQ(AllocateDayOnModel(9, 1), 0);
    EXPECT_EQ(rowOf(kRowA, 8, 12), ".....");
    const QString report = logText("log_result.txt");
    EXPECT_TRUE(report.contains(QStringLiteral("  1:101→") + kRefusedOn2)) << report.toStdString();
    // Without B's day shift A takes it, with its chain.
    put(kRowB, 9, 0);
    ready();
    ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
    EXPECT_EQ(rowOf(kRowA, 8, 12), ".NAO.");
    EXPECT_TRUE(ui_.messages().empty());
}

// A chain start that stands on its day before the day's shifts are picked
// (a reservation) or that a required combination places gets its
// follow-ups at once: the script then refuses B's day shift beside A's 明,
// and the day shift goes to C.
TEST_F(ChainJudgeTest, AChainStartPlacedWithoutTheFillGetsItsFollowUpsBeforeTheDaysOtherShifts)
{
    using namespace kind;
    const struct {
        const char* name;
        std::function<void()> setup;
    } cases[] = {
        {"a reserved 夜", [] { reserve(kRowA, 9, 夜); }},
        {"a 夜 of a required combination",
         [] {
             CombCond c;
             c.勤務 = 夜;
             c.人数 = 1;
             c.addMember(101);
             gModel.CombMust_Table.push_back(c);
             gModel.Require_Table(ShiftPosOf(夜), 9) = 1;
             InvalidateRuleTables();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qint32 series : {-1, -2, -3, -4}) {
            SCOPED_TRACE(series);
            reset("ID番号() = 102 And 勤務番号() = 1 And 翌日勤務(1, 101) = 5");
            gRun.乱数系列 = series;
            gModel.Require_Table(ShiftPosOf(日), 9) = 1;
            gModel.Fuka_Table(kRowD, 9) = bit(ShiftPosOf(日));
            c.setup();
            ready();
            ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
            EXPECT_EQ(rowOf(kRowA, 8, 12), ".NAO.");
            EXPECT_EQ(rowOf(kRowB, 9, 9), ".");
            EXPECT_EQ(rowOf(kRowC, 9, 9), "D");
        }
    }
    EXPECT_TRUE(ui_.messages().empty());
}

// The follow-ups of a reserved chain start stand from the run's start, so
// that the script asked about an earlier day sees them: with 明 once a
// Monday-week, A's reserved 夜 on the 15th keeps its 明 on the 16th, and a
// 夜 on the 12th (its 明 on the 13th, the same week) is refused.
TEST_F(ChainJudgeTest, AReservedChainsFollowUpsStandFromTheRunsStart)
{
    using namespace kind;
    for (const qint32 series : {-1, -2, -3}) {
        SCOPED_TRACE(series);
        reset("勤務番号() = 5 And 週間勤務日数(5, 2) > 1");
        gRun.乱数系列 = series;
        reserve(kRowA, 15, 夜);
        gModel.Require_Table(ShiftPosOf(夜), 12) = 1;
        for (const int m : {kRowB, kRowC, kRowD}) gModel.Fuka_Table(m, 12) = bit(ShiftPosOf(夜));
        ready();
        LayReservedChainsOnModel();
        EXPECT_EQ(rowOf(kRowA, 15, 18), "NAO.");
        EXPECT_EQ(gModel.Reserve_Table(kRowA, 16), 明);
        EXPECT_EQ(AllocateDayOnModel(12, 1), 0);
        EXPECT_EQ(rowOf(kRowA, 12, 18), "...NAO.");
        // A week later the 夜 is A's.
        gModel.Require_Table(ShiftPosOf(夜), 19) = 1;
        for (const int m : {kRowB, kRowC, kRowD}) gModel.Fuka_Table(m, 19) = bit(ShiftPosOf(夜));
        ready();
        EXPECT_EQ(AllocateDayOnModel(19, 1), 1);
        EXPECT_EQ(rowOf(kRowA, 15, 22), "NAO.NAO.");
    }
    // Without a script nothing is laid ahead.
    reset("勤務番号() = 5 And 週間勤務日数(5, 2) > 1");
    gSettings.UserScriptUse = 0;
    reserve(kRowA, 15, 夜);
    ready();
    LayReservedChainsOnModel();
    EXPECT_EQ(rowOf(kRowA, 15, 17), "N..");
    EXPECT_TRUE(ui_.messages().empty());
}

// Both members of a full-team pair placed by the fill are judged with each
// other's chains in place: the script refuses B's 夜 beside A's 明 of the
// next day, so the pair cannot take the day, whichever the fill picks first.
TEST_F(ChainJudgeTest, APairsMembersAreJudgedWithEachOthersChainsInPlace)
{
    using namespace kind;
    const struct {
        const char* condition;
        int expected;
    } cases[] = {
        {"ID番号() = 102 And 勤務番号() = 3 And 翌日勤務(1, 101) = 5", 0},
        {"ID番号() = 103 And 勤務番号() = 3 And 翌日勤務(1, 101) = 5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        for (const qint32 series : {-1, -2, -3, -4, -5, -6}) {
            SCOPED_TRACE(series);
            reset(c.condition);
            gRun.乱数系列 = series;
            RandomizeSeries();
            CombCond pair;
            pair.勤務 = 夜;
            pair.人数 = 2;
            pair.条件No = QStringLiteral("休");  // the day is the fill's
            pair.addMember(101);
            pair.addMember(102);
            gModel.CombMust_Table.push_back(pair);
            gModel.曜日別条件使用[1] = 1;
            gModel.Require_Table(ShiftPosOf(夜), 9) = 2;
            gModel.Fuka_Table(kRowC, 9) = gModel.Fuka_Table(kRowD, 9) = bit(ShiftPosOf(夜));
            InvalidateRuleTables();
            ready();
            EXPECT_EQ(AllocateDayOnModel(9, 1), c.expected);
            for (const int m : {kRowA, kRowB}) EXPECT_EQ(rowOf(m, 9, 11), c.expected ? "NAO" : "...") << m;
        }
    }
    EXPECT_TRUE(ui_.messages().empty());
}

// The flexible-staff repair before a day's fill places a 夜 only where the
// script allows its chain.
TEST_F(ChainJudgeTest, TheFlexibleStaffRepairStartsNoChainTheScriptRefuses)
{
    using namespace kind;
    QStringList lines;
    for (int i = 0; i <= 7; ++i) {
        QStringList fields;
        for (int j = 0; j <= 31; ++j) fields << QString();
        if (i == 0) fields[8] = QStringLiteral("1");
        if (i == 1) fields[8] = QString::number(夜);
        lines << fields.join(QLatin1Char('\t'));
    }
    for (const qint32 series : {-1, -2, -3}) {
        SCOPED_TRACE(series);
        reset("ID番号() <> 103 And 勤務番号() = 5 And 日() = 10");
        gRun.乱数系列 = series;
        RandomizeSeries();
        gSettings.個人条件_フレックス要員[0] = lines.join(QStringLiteral("\r\n"));
        ready();
        RunScope scope;
        EXPECT_EQ(フレックス要員調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), 9, false, nullptr, true), 0);
        for (int m = 1; m <= 4; ++m) EXPECT_EQ(gModel.Time_Table(m, 9), m == kRowC ? 夜 : 0) << m;
    }
}

// An exchange never moves a shift of a required chain, and one that would
// leave a placed chain's 明 refused is refused itself.
TEST_F(ChainJudgeTest, AnExchangeKeepsAPlacedChainAllowed)
{
    using namespace kind;
    reset("ID番号() = 101 And 勤務番号() = 5 And 前日勤務(1, 102) = 1");
    reserve(kRowA, 9, 夜);
    reserve(kRowA, 10, 明);
    reserve(kRowA, 11, 公);
    put(kRowC, 9, 日);
    ready();
    const Array2<qint32> cells = gModel.Time_Table;
    qint32 reason = 0;
    // A's 夜 for B's empty day: a chain's shift stays where it is.
    EXPECT_EQ(入替可否判定(QString(), 9, kRowA, kRowB, reason), -1);
    EXPECT_EQ(reason % 1000, swaprule::必須パターン);
    // B's empty day for C's 日 would give B the day shift that refuses A's
    // 明.
    {
        RunScope scope;
        EXPECT_FALSE(TrySwap(CurrentProblem(), CurrentRoster(), scope.ctx(), SwapMode::Plain, 9, kRowB, kRowC, reason));
    }
    EXPECT_EQ(reason % 1000, swaprule::ユーザースクリプト);
    EXPECT_TRUE(gModel.Time_Table == cells);
    // The same exchange on a day the 明 does not read is made.
    put(kRowC, 12, 日);
    ready();
    {
        RunScope scope;
        EXPECT_TRUE(TrySwap(CurrentProblem(), CurrentRoster(), scope.ctx(), SwapMode::Plain, 12, kRowB, kRowC, reason));
    }
    EXPECT_EQ(gModel.Time_Table(kRowB, 12), 日);
    EXPECT_TRUE(ui_.messages().empty());
}

// A script that fails inside the chain's question ends the asking: the
// check refuses with the failure, notes it once, and leaves the roster as
// it was.
TEST_F(ChainJudgeTest, AFailureInsideTheChainsQuestionStopsTheRun)
{
    using namespace kind;
    reset("False");
    gSettings.UserScript = QStringLiteral("Function JudgeKinmu()\n"
                                          "    JudgeKinmu = 0\n"
                                          "    If 勤務番号() = 5 Then\n"
                                          "        If 前日勤務(1) = 3 Then JudgeKinmu = 1 / 0\n"
                                          "    End If\n"
                                          "End Function\n");
    ready();
    const Problem& problem = CurrentProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    ctx.judge = CurrentJudgeScript();
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, kRowA, 夜, 9), QStringLiteral("不可:##Error##"));
    EXPECT_TRUE(roster == CurrentRoster());
    EXPECT_TRUE(ctx.StopFlag);
    EXPECT_EQ(ctx.scriptFailedMember, kRowA);
    EXPECT_EQ(ctx.scriptFailedDay, 10);
    EXPECT_EQ(ctx.scriptFailedShift, 明);
    // Asked again, nothing runs: the same refusal, no second report.
    const size_t shown = ui_.messages().size();
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, kRowB, 夜, 12), QStringLiteral("不可:##Error##"));
    EXPECT_EQ(ui_.messages().size(), shown);
    EXPECT_EQ(ctx.scriptFailedDay, 10);
}

}  // namespace
}  // namespace ros::test
