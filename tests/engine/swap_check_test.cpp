#include "engine/swap_check.h"

#include "engine/candidate_table.h"
#include "model/assignment_check.h"
#include "model/day_counting.h"
#include "engine/scans.h"
#include "model/count_limits.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rules_fixture.h"
#include "model/shift_kinds.h"
#include "script/judge_engine.h"
#include "sheet_runs/repairs.h"
#include "support/scripted_ui.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace ros::test {
namespace {

using namespace kind;

// The roster is set up as it stands after the exchange of members 1 (A)
// and 2 (B); each case names the mode, the day and the expected code.
struct SwapCase {
    const char* name;
    std::function<void()> setup;
    const char* mode;
    int d;
    qint32 expected;
};

constexpr int A = 1, B = 2;
constexpr qint32 onA = 1000 * A, onB = 1000000 * B, onBoth = onA + onB;

class SideJudge : public JudgeScript {
public:
    int refuses = 0;  // member row whose shift the script vetoes
    QString judge(int m, int, qint32, Value*) override
    {
        return m == refuses ? QStringLiteral("スクリプトによる制限") : QString();
    }
};

// A flexible-staff condition as its setting text holds it: line 1 the
// shift numbers of day d, line 6 the group of day d.
QString flexText(int d, qint32 shift, qint32 group)
{
    QStringList lines;
    for (int i = 0; i <= 7; ++i) {
        QStringList fields;
        for (int j = 0; j <= 31; ++j) fields << QString();
        if (i == 1) fields[d - 1] = QString::number(shift);
        if (i == 6) fields[d - 1] = QString::number(group);
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

class SwapCheckTest : public RulesFixture {
protected:
    void reset()
    {
        RulesFixture::setRosterMembers(5);
        作業配列初期化();
        AllocateReserveTables();
        AllocateCombTables();
        gModel.DayBefore_Table.assign(33, Value(0));
        gModel.Kinsi_Table.redim(0, 20);
        gModel.Hissu_Table.redim(0, 4);
        gModel.Kinsi_Cnt = gModel.Hissu_Cnt = 0;
        noCountLimitsDefaultSettings();
        gRun.CreateResult = 0;
        gFlags.StopFlag = false;
    }
    // reset() with a judgement script switched on.
    void resetWithScript(const char* lang, const char* text)
    {
        reset();
        gSettings.UserScriptUse = 1;
        gSettings.UserScriptLang = QString::fromUtf8(lang);
        gSettings.UserScript = QString::fromUtf8(text);
    }
    static void setLower(qint32 no, int lower)
    {
        gModel.Type_Table(ShiftPosOf(no), tcol::回数下限) = Value(lower);
    }

    // The roster after members A and B exchanged their cells of day 10.
    struct ExchangeCase {
        const char* name;
        std::function<void()> setup;
        qint32 expected;
        bool scanned;  // the scans report a cell the script refuses
    };
    // Each case under each script: the exchange check answers the case's
    // code and leaves the roster as it was; cell by cell, an allowed
    // exchange leaves no cell the script refuses unless one was refused
    // already, and a refused one would have left one.
    template <class Scripts>
    void checkExchanges(const Scripts& scripts, const std::vector<ExchangeCase>& cases)
    {
        InstallJudgeScript();
        ScriptedUi ui;  // no box may be shown
        for (const auto& script : scripts) {
            for (const ExchangeCase& c : cases) {
                SCOPED_TRACE(std::string(script.lang) + ": " + c.name);
                resetWithScript(script.lang, script.text);
                c.setup();
                RecountStatistics();
                PrepareRuleTables();
                const Array2<qint32> before = gModel.Time_Table;
                qint32 reason = -7;
                EXPECT_EQ(入替可否判定(QString(), 10, A, B, reason), c.expected == 0 ? 0 : -1);
                EXPECT_EQ(reason, c.expected);
                EXPECT_TRUE(gModel.Time_Table == before) << "the check changed the roster";
                int to = -1, from = -1;
                const QString found = RuleViolationScan(to, from);
                EXPECT_EQ(found.contains(QStringLiteral("不可:スクリプトによる制限")), c.scanned) << found.toStdString();
                EXPECT_FALSE(gFlags.StopFlag);
            }
        }
        SetJudgeScript(nullptr);
        EXPECT_TRUE(ui.messages().empty());
    }
};

TEST_F(SwapCheckTest, EachRuleRefusesWithItsCodeAndSide)
{
    SideJudge judge;
    const std::vector<SwapCase> cases = {
        {"both exchanged cells allowed", [] { put(A, 10, 夜); put(B, 10, 日); }, "勤務日数判定要", 10, 0},
        {"shift of a required pattern", [] { addHissu(1, bit(夜), bit(明)); put(B, 10, 明); }, "", 10, 10 + onBoth},
        {"required pattern mask of two kinds is skipped",
         [] { addHissu(1, bit(夜) | bit(日), bit(公)); put(A, 10, 日); }, "", 10, 0},
        {"impossible on B", [] { gModel.Fuka_Table(B, 10) = bit(2); put(B, 10, 日); }, "", 10, 20 + onB},
        {"empty cell is never impossible", [] { gModel.Fuka_Table(A, 10) = 0x1F; }, "", 10, 0},
        {"previous day forbids A's new shift", [] { forbidNext(夜, 日); put(A, 9, 夜); put(A, 10, 日); }, "", 10,
         30 + onA},
        {"day 1 reads the previous period's last day", [] { forbidNext(夜, 日); put(A, 0, 夜); put(A, 1, 日); }, "",
         1, 30 + onA},
        {"B's new shift forbids the next day", [] { forbidNext(夜, 日); put(B, 10, 夜); put(B, 11, 日); }, "", 10,
         31 + onB},
        {"the day after the period is empty", [] { forbidNext(夜, 日); put(B, 30, 夜); put(B, 31, 日); }, "", 30, 0},
        {"forbidden sequence through the previous day",
         [] { addKinsi(7, {bit(夜), bit(夜)}); putRun(A, 8, 9, 夜); }, "", 10, 40 + onA},
        {"forbidden sequence from the day", [] { addKinsi(7, {bit(日), bit(夜)}); put(B, 10, 日); put(B, 11, 夜); },
         "", 10, 41 + onB},
        {"work run too long", [] { gSettings.連続勤務日数上限 = 3; putRun(A, 7, 10, 日); }, "", 10, 50 + onA},
        {"a rest on the day ends the run", [] { gSettings.連続勤務日数上限 = 3; putRun(A, 7, 9, 日); putRun(A, 11, 13, 日); },
         "", 10, 0},
        {"planned hours exceeded after creation",
         [] {
             gRun.CreateResult = 1;
             gModel.Member_Table(A, mcol::予定総勤務時間) = Value(20);
             put(A, 3, 夜);
             put(A, 10, 日);
         },
         "勤務日数判定要", 10, 60 + onA},
        {"hour or day limit text during creation",
         [] { gModel.Member_PlanDays[B] = 1; put(B, 3, 日); put(B, 10, 日); }, "勤務日数判定要", 10, 61 + onB},
        {"planned days exceeded after creation",
         [] { gRun.CreateResult = 1; gModel.Member_PlanDays[A] = 1; put(A, 3, 日); put(A, 10, 日); },
         "勤務日数判定要", 10, 62 + onA},
        {"day rules only in their mode", [] { gModel.Member_PlanDays[B] = 1; put(B, 3, 日); put(B, 10, 日); }, "", 10,
         0},
        {"adjustment on: below plan and gave a work day away",
         [] {
             gSettings.Sw_勤務日数調整 = true;
             gRun.CreateResult = 1;
             gModel.Member_PlanDays[A] = 5;
             put(A, 3, 日);
             put(B, 10, 日);
         },
         "勤務日数判定要", 10, 65 + onA},
        {"adjustment on: a member planned every day is exempt",
         [] {
             gSettings.Sw_勤務日数調整 = true;
             gRun.CreateResult = 1;
             put(A, 3, 日);
             put(B, 10, 日);
         },
         "勤務日数判定要", 10, 0},
        {"adjustment on: above plan during creation",
         [] {
             gSettings.Sw_勤務日数調整 = true;
             gModel.Member_PlanDays[B] = 1;
             putRun(B, 3, 4, 日);
         },
         "勤務日数判定要", 10, 66 + onB},
        {"weekly limit with the day rules", [] { gSettings.週間勤務日数上限 = 3; putRun(A, 6, 8, 日); put(A, 10, 日); },
         "勤務日数判定要", 10, 67 + onA},
        {"B's cell reserved is told on A's row", [] { gModel.Reserve_Table(B, 10) = 日; put(B, 10, 日); }, "", 10,
         70 + onA},
        {"forbidden member combination",
         [] {
             CombCond& c = gModel.CombNg_Table[1];
             c.勤務 = 夜;
             c.人数 = 2;
             c.addMember(101);
             c.addMember(102);
             put(A, 10, 夜);
             put(B, 10, 夜);
         },
         "", 10, 80 + onA},
        {"required members missing",
         [] {
             CombCond& c = gModel.CombMust_Table[1];
             c.勤務 = 夜;
             c.人数 = 1;
             c.addMember(101);
             c.addMember(102);
             put(3, 10, 夜);
         },
         "", 10, 90 + onBoth},
        {"empty cell in a rest run over the limit", [] { gSettings.連続休み日数上限 = 2; put(B, 10, 日); }, "", 10,
         100 + onBoth},
        {"rest-run rule left out", [] { gSettings.連続休み日数上限 = 2; put(B, 10, 日); }, "連続休み判定不要", 10, 0},
        {"minimum interval", [] { put(A, 8, 半); put(A, 10, 半); }, "", 10, 110 + onA},
        {"upper count reached with the day", [] { setUpper(夜, 2); put(B, 3, 夜); put(B, 10, 夜); }, "", 10,
         130 + onB},
        {"lower count of the member who gave the shift away",
         [] {
             gRun.CreateResult = 1;
             setLower(夜, 2);
             put(B, 3, 夜);
             put(A, 10, 夜);
         },
         "", 10, 140 + onA},
        {"lower counts only after creation", [] { setLower(夜, 2); put(B, 3, 夜); put(A, 10, 夜); }, "", 10, 0},
        {"weekly limit without the day rules", [] { gSettings.週間勤務日数上限 = 3; putRun(A, 6, 8, 日); put(A, 10, 日); },
         "", 10, 150 + onA},
        {"user script vetoes B's shift",
         [&judge] {
             gSettings.UserScriptUse = 1;
             judge.refuses = B;
             put(B, 10, 日);
         },
         "", 10, 160 + onB},
        {"flexible-staff shift left its group",
         [] {
             gSettings.個人条件_フレックス要員[0] = flexText(10, 夜, 1);
             put(A, 10, 日);
             put(B, 10, 夜);
         },
         "", 10, 170 + onBoth},
        {"priority shift left its group",
         [] {
             gModel.Type_Table(ShiftPosOf(夜), tcol::優先GRP) = Value(QStringLiteral("1"));
             put(B, 10, 夜);
         },
         "", 10, 180 + onBoth},
    };
    SetJudgeScript(&judge);
    ScriptedUi ui;  // no box may be shown
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        judge.refuses = 0;
        c.setup();
        RecountStatistics();
        PrepareRuleTables();
        const Array2<qint32> before = gModel.Time_Table;
        qint32 reason = -7;
        const qint16 result = 入替可否判定(QString::fromUtf8(c.mode), c.d, A, B, reason);
        EXPECT_EQ(reason, c.expected);
        EXPECT_EQ(result, c.expected == 0 ? 0 : -1);
        EXPECT_TRUE(gModel.Time_Table == before) << "the check changed the roster";
        EXPECT_FALSE(gFlags.StopFlag);
    }
    SetJudgeScript(nullptr);
    EXPECT_TRUE(ui.messages().empty());
}

// A workplace's judgement function that reads more than the cell it is
// asked about: no day shift right after a night shift, and none in a month
// with two night shifts or more; in both languages.
struct ScriptText {
    const char* lang;
    const char* text;
};
const ScriptText kNeighbourScripts[] = {
    {"VBScript",
     "Function JudgeKinmu()\n"
     "    JudgeKinmu = 0\n"
     "    If 勤務番号() <> 1 Then Exit Function\n"
     "    If 前日勤務(1) = 3 Or 勤務日数(3) > 1 Then JudgeKinmu = -1\n"
     "End Function\n"},
    {"JavaScript",
     "function JudgeKinmu() {\n"
     "    if (勤務番号() != 1) return 0;\n"
     "    if (前日勤務(1) == 3 || 勤務日数(3) > 1) return -1;\n"
     "    return 0;\n"
     "}\n"},
};

TEST_F(SwapCheckTest, AnExchangeThatLeavesAnotherCellRefusedByTheScriptIsRefused)
{
    const std::vector<ExchangeCase> cases = {
        {"A's night shift before A's day shift", [] { put(A, 10, 夜); put(A, 11, 日); }, 160 + onA, true},
        {"B's night shift before B's day shift", [] { put(B, 10, 夜); put(B, 11, 日); }, 160 + onB, true},
        {"A's second night shift of the month, the day shift weeks away",
         [] { put(A, 3, 夜); put(A, 10, 夜); put(A, 25, 日); }, 160 + onA, true},
        {"B gives away its second night shift", [] { put(A, 10, 夜); put(B, 3, 夜); put(B, 25, 日); }, 0, false},
        {"a night shift before a rest", [] { put(A, 10, 夜); put(A, 11, 公); put(A, 25, 日); }, 0, false},
        {"another member's day shift after it", [] { put(A, 10, 夜); put(B, 11, 日); }, 0, false},
        {"a reserved day shift after it", [] {
             put(A, 10, 夜);
             put(A, 11, 日);
             gModel.Reserve_Flag(A, 11) = gModel.Reserve_Table(A, 11) = 日;
         },
         160 + onA, false},
        {"a reserved day shift the reservations refuse already", [] {
             for (const int d : {3, 5, 25}) {
                 put(A, d, d == 25 ? 日 : 夜);
                 gModel.Reserve_Flag(A, d) = gModel.Reserve_Table(A, d) = d == 25 ? 日 : 夜;
             }
             put(A, 10, 夜);
         },
         0, false},
    };
    checkExchanges(kNeighbourScripts, cases);
}

TEST_F(SwapCheckTest, APlacementThatLeavesAnotherCellRefusedByTheScriptIsRefused)
{
    InstallJudgeScript();
    ScriptedUi ui;
    for (const ScriptText& script : kNeighbourScripts) {
        SCOPED_TRACE(script.lang);
        reset();
        gSettings.UserScriptUse = 1;
        gSettings.UserScriptLang = QString::fromUtf8(script.lang);
        gSettings.UserScript = QString::fromUtf8(script.text);
        put(A, 11, 日);
        put(A, 25, 日);
        put(B, 3, 夜);
        put(B, 25, 日);
        RecountStatistics();
        PrepareRuleTables();
        const Array2<qint32> before = gModel.Time_Table;
        // A night shift on day 10 would refuse A's day shift of day 11.
        EXPECT_EQ(勤務可能判定(A, 夜, 10), QStringLiteral("不可:スクリプトによる制限"));
        QString why;
        EXPECT_EQ(不可理由(夜, 10, A, gModel.Day_Cnt, why), -1);
        EXPECT_EQ(why, QStringLiteral("ユーザースクリプト"));
        // One on day 20 leaves both day shifts allowed.
        EXPECT_EQ(勤務可能判定(A, 夜, 20), QString());
        // B's second night shift would refuse its day shift of day 25.
        EXPECT_EQ(勤務可能判定(B, 夜, 20), QStringLiteral("不可:スクリプトによる制限"));
        // The scans ask about the one cell.
        EXPECT_EQ(勤務可能判定(A, 夜, 10, 0, 1), QString());
        EXPECT_TRUE(gModel.Time_Table == before) << "the checks changed the roster";
        EXPECT_FALSE(gFlags.StopFlag);
    }
    SetJudgeScript(nullptr);
    EXPECT_TRUE(ui.messages().empty());
}

// The days a change is said to reach: every other day whose answer the
// change moves is among them, for random rosters and changes and a script
// of several built-ins.
TEST_F(SwapCheckTest, TheDaysAChangeReachesHoldEveryAnswerItMoves)
{
    InstallJudgeScript();
    ScriptedUi ui;
    // the neighbouring days alone, a count of some days, a week
    const char* const scripts[] = {
        "Function JudgeKinmu()\n"
        "    JudgeKinmu = 0\n"
        "    If 勤務番号() = 1 And (前日勤務(1) = 3 Or 翌日勤務(2) = 3) Then JudgeKinmu = -1\n"
        "End Function\n",
        "Function JudgeKinmu()\n"
        "    JudgeKinmu = 0\n"
        "    If 勤務番号() = 3 And 曜日() = 7 And 勤務日数(3, 7) > 1 Then JudgeKinmu = -1\n"
        "End Function\n",
        "Function JudgeKinmu()\n"
        "    JudgeKinmu = 0\n"
        "    If 勤務番号() = 4 And 週間勤務日数(4, 1) > 2 Then JudgeKinmu = -1\n"
        "End Function\n",
    };
    const qint32 kinds[] = {0, 日, 夜, 公, 半};
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
    };
    const int days = gModel.Day_Cnt;
    // The answer for member m's cell of day t, asked as the scans ask it.
    const auto answer = [&](int m, int t) {
        const qint32 s = gModel.Time_Table(m, t);
        gModel.Time_Table(m, t) = 0;
        const QString a = RunJudgeKinmu(1, m, t, s);
        gModel.Time_Table(m, t) = s;
        return a;
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        reset();
        gSettings.UserScriptUse = 1;
        gSettings.UserScriptLang = QStringLiteral("VBScript");
        gSettings.UserScript = QString::fromUtf8(script);
        int reached = 0, moved = 0;
        for (int round = 0; round < 80; ++round) {
            for (int m = 1; m <= 2; ++m)
                for (int t = 1; t <= days; ++t) gModel.Time_Table(m, t) = kinds[next(5)];
            RecountStatistics();
            PrepareRuleTables();
            const int m = 1 + next(2), d = 1 + next(days);
            const qint32 before = gModel.Time_Table(m, d), after = kinds[next(5)];
            std::vector<QString> was(static_cast<size_t>(days) + 1);
            for (int t = 1; t <= days; ++t) was[static_cast<size_t>(t)] = answer(m, t);
            gModel.Time_Table(m, d) = after;
            JudgeReach reach;
            CurrentJudgeScript()->changeReach(CurrentProblem(), CurrentRoster(), m, d, before, after, reach);
            const int n = reach.own;
            const int* list = reach.ownDays;
            if (n >= 0) ++reached;
            for (int t = 1; t <= days; ++t) {
                if (t == d || answer(m, t) == was[static_cast<size_t>(t)]) continue;
                ++moved;
                EXPECT_TRUE(n < 0 || std::find(list, list + n, t) != list + n)
                    << "member " << m << " day " << d << ": " << before << " -> " << after << " moved day " << t;
            }
        }
        // Both kinds of answer came up: some changes reach a few days only, and
        // some moved answers.
        EXPECT_GT(reached, 0);
        EXPECT_GT(moved, 0);
    }
    SetJudgeScript(nullptr);
    EXPECT_TRUE(ui.messages().empty());
}

// A judgement function that reads another member's cells: a day shift of
// group 1 (rows 3 and 5) only beside member 101's (row A) day shift, and
// a day shift of group 2 (rows B and 4) only while at most one member holds
// a night shift; in both languages.
const ScriptText kOtherMemberScripts[] = {
    {"VBScript",
     "Function JudgeKinmu()\n"
     "    JudgeKinmu = 0\n"
     "    If 勤務番号() <> 1 Then Exit Function\n"
     "    If グループ番号() = 1 And ID番号() <> 101 And 勤務番号(101) <> 1 Then JudgeKinmu = -1\n"
     "    If グループ番号() = 2 And 勤務人数(3, \"*\") > 1 Then JudgeKinmu = -1\n"
     "End Function\n"},
    {"JavaScript",
     "function JudgeKinmu() {\n"
     "    if (勤務番号() != 1) return 0;\n"
     "    if (グループ番号() == 1 && ID番号() != 101 && 勤務番号(101) != 1) return -1;\n"
     "    if (グループ番号() == 2 && 勤務人数(3, \"*\") > 1) return -1;\n"
     "    return 0;\n"
     "}\n"},
};

TEST_F(SwapCheckTest, AChangeThatLeavesAnotherMembersCellRefusedByTheScriptIsRefused)
{
    const std::vector<ExchangeCase> cases = {
        {"A gives its day shift away from a day on which member 3 holds one",
         [] { put(A, 10, 公); put(B, 10, 日); put(3, 10, 日); }, 160 + onA, true},
        {"member 3's day shift on another day", [] { put(A, 10, 公); put(B, 10, 日); put(A, 11, 日); put(3, 11, 日); },
         0, false},
        {"A takes the day shift beside member 3's", [] { put(A, 10, 日); put(B, 10, 公); put(3, 10, 日); }, 0, false},
        {"member 3's day shift refused before the exchange too", [] { put(A, 10, 夜); put(B, 10, 公); put(3, 10, 日); },
         0, true},
        // A's night shift moves to B: the day holds two nights before the
        // exchange as after it, so member 4's day shift was refused before
        // (each half undone alone would show one night or three)
        {"B takes A's night shift beside member 5's and member 4's day shift",
         [] { put(A, 10, 公); put(B, 10, 夜); put(5, 10, 夜); put(4, 10, 日); }, 0, true},
    };
    checkExchanges(kOtherMemberScripts, cases);
    InstallJudgeScript();
    ScriptedUi ui;
    for (const ScriptText& script : kOtherMemberScripts) {
        // A placement: member 3's night shift would be the day's second
        // beside member 4's day shift; the same on a day without one is
        // allowed, and so is member 1's day shift that member 3's needs.
        SCOPED_TRACE(script.lang);
        reset();
        gSettings.UserScriptUse = 1;
        gSettings.UserScriptLang = QString::fromUtf8(script.lang);
        gSettings.UserScript = QString::fromUtf8(script.text);
        put(5, 10, 夜);
        put(4, 10, 日);
        put(5, 12, 夜);
        put(3, 14, 日);
        RecountStatistics();
        PrepareRuleTables();
        const Array2<qint32> before = gModel.Time_Table;
        EXPECT_EQ(勤務可能判定(3, 夜, 10), QStringLiteral("不可:スクリプトによる制限"));
        QString why;
        EXPECT_EQ(不可理由(夜, 10, 3, gModel.Day_Cnt, why), -1);
        EXPECT_EQ(why, QStringLiteral("ユーザースクリプト"));
        EXPECT_EQ(勤務可能判定(3, 夜, 12), QString());
        EXPECT_EQ(勤務可能判定(A, 日, 14), QString());
        EXPECT_EQ(勤務可能判定(A, 夜, 14), QString()) << "member 3's day shift was refused before";
        EXPECT_TRUE(gModel.Time_Table == before) << "the checks changed the roster";
        EXPECT_FALSE(gFlags.StopFlag);
    }
    SetJudgeScript(nullptr);
    EXPECT_TRUE(ui.messages().empty());
}

// A rule of a third member that reads both members of an exchange: member
// 3's day shift only while A (101) holds the day shift and B (102) does
// not. Each half of the exchange undone alone leaves the rule broken too;
// only both undone show that the exchange broke it.
const ScriptText kBothMembersScripts[] = {
    {"VBScript",
     "Function JudgeKinmu()\n"
     "    JudgeKinmu = 0\n"
     "    If 勤務番号() = 1 And ID番号() = 103 And (勤務番号(101) <> 1 Or 勤務番号(102) = 1) Then JudgeKinmu = -1\n"
     "End Function\n"},
    {"JavaScript",
     "function JudgeKinmu() {\n"
     "    if (勤務番号() == 1 && ID番号() == 103 && (勤務番号(101) != 1 || 勤務番号(102) == 1)) return -1;\n"
     "    return 0;\n"
     "}\n"},
};

TEST_F(SwapCheckTest, AnExchangeIsCheckedWithBothCellsPutBack)
{
    const std::vector<ExchangeCase> cases = {
        {"A gives its day shift to B beside member 3's", [] { put(A, 10, 公); put(B, 10, 日); put(3, 10, 日); },
         160 + onA, true},
        {"B gives its day shift to A beside member 3's", [] { put(A, 10, 日); put(B, 10, 公); put(3, 10, 日); }, 0,
         false},
        {"member 3 rests", [] { put(A, 10, 公); put(B, 10, 日); }, 0, false},
    };
    checkExchanges(kBothMembersScripts, cases);
}

// A rule that counts the day's empty cells: a day shift refused while three
// members or more hold nothing that day. The cell asked about counts as
// the scans count it, emptied: asked with the new shift (or a rest) in it,
// it would be left out, and the check would let a day shift stand that the
// scan of the roster refuses.
const ScriptText kEmptyCellScripts[] = {
    {"VBScript",
     "Function JudgeKinmu()\n"
     "    JudgeKinmu = 0\n"
     "    If 勤務番号() = 1 And 勤務人数(0, \"*\") >= 3 Then JudgeKinmu = -1\n"
     "End Function\n"},
    {"JavaScript",
     "function JudgeKinmu() {\n"
     "    if (勤務番号() == 1 && 勤務人数(0, \"*\") >= 3) return -1;\n"
     "    return 0;\n"
     "}\n"},
};

TEST_F(SwapCheckTest, TheCellsOfAnExchangeAreAskedEmptiedAsTheScansAskThem)
{
    const std::vector<ExchangeCase> cases = {
        {"A takes B's day shift, B and member 3 left empty", [] { put(A, 10, 日); put(4, 10, 夜); put(5, 10, 公); },
         160 + onA, true},
        {"B takes A's day shift, A and member 3 left empty", [] { put(B, 10, 日); put(4, 10, 夜); put(5, 10, 公); },
         160 + onB, true},
        {"A takes B's day shift, B alone left empty",
         [] { put(A, 10, 日); put(3, 10, 公); put(4, 10, 夜); put(5, 10, 公); }, 0, false},
    };
    checkExchanges(kEmptyCellScripts, cases);
    // The display reason over a rest the shift would replace (the
    // work-hours adjustment places over one): the rest is not counted as
    // a cell held.
    InstallJudgeScript();
    ScriptedUi ui;
    for (const ScriptText& script : kEmptyCellScripts) {
        SCOPED_TRACE(script.lang);
        resetWithScript(script.lang, script.text);
        put(A, 10, 公);
        put(4, 10, 夜);
        put(5, 10, 夜);
        RecountStatistics();
        PrepareRuleTables();
        const Array2<qint32> before = gModel.Time_Table;
        QString why;
        EXPECT_EQ(不可理由(日, 10, A, gModel.Day_Cnt, why), -1);
        EXPECT_EQ(why, QStringLiteral("ユーザースクリプト"));
        EXPECT_TRUE(gModel.Time_Table == before) << "the check changed the roster";
        put(3, 10, 夜);
        RecountStatistics();
        EXPECT_EQ(不可理由(日, 10, A, gModel.Day_Cnt, why), 0) << why.toStdString();
        EXPECT_FALSE(gFlags.StopFlag);
    }
    SetJudgeScript(nullptr);
    EXPECT_TRUE(ui.messages().empty());
}

// The cells a change is said to reach: every cell of the member's other
// days and of the other members whose answer the change moves is among
// them, for random rosters and changes and scripts whose built-ins read
// other members' cells.
TEST_F(SwapCheckTest, TheCellsAChangeReachesHoldEveryAnswerItMovesOtherMembersIncluded)
{
    InstallJudgeScript();
    ScriptedUi ui;
    const char* const conditions[] = {
        "勤務番号() = 1 And 勤務番号(101) <> 1",
        "勤務番号() = 3 And 勤務番号(102, 12) = 3",
        "勤務番号() = 3 And (前日勤務(1, 102) = 3 Or 翌日勤務(2, 101) = 1)",
        "勤務番号() = 1 And 勤務人数(1, 1) >= 2",
        "勤務番号() = 1 And 勤務人数(, \"*\", -1) > 3",
        "勤務番号() = 3 And (勤務ID(3) > 0 Or 割当済人数(1) > 2)",
        "勤務番号() = 1 And 組合せ回数(1, 101, 102) > 1",
        "勤務番号() = 1 And (勤務回数(1, , , 101) > 6 Or 勤務日数(3, 0, 102) > 6)",
        "勤務番号() = 1 And (直近勤務(101) = 3 Or 連続勤務日数(1) > 3 Or パターン個数(101, 1, 1) > 2)",
        "勤務番号() = 1 And (最小勤務間隔(1, 102) < 3 Or 休日勤務日数(101) > 0)",
        // the runs of a member row (the asker's without one), the month's
        // hours, the members over a count of holidays
        "勤務番号() = 1 And (連続休み日数() > 1 Or 連続休み日数(2) > 2)",
        "勤務番号() = 1 And (連休個数(2) > 1 Or 連休個数(1, 1) > 3)",
        "勤務番号() = 3 And (過去指定勤務連続数(1) > 1 Or 過去指定勤務連続数(3, 2) > 0 Or 過去指定勤務連続数(1, , 12) > 1)",
        "勤務番号() = 1 And 勤務時間(0) > 150",
        "勤務番号() = 1 And 休日出勤超過日数人数(0) >= 2",
        // arguments known only when evaluated (the candidate's kind;
        // member 101 for group 1, 102 for group 2) to calls that read the
        // asking member's own cells alone
        "勤務番号() = 1 And (週間勤務日数(勤務番号(), 1) > 2 Or 最小勤務間隔(1, 10グループ番号()) < 3)",
        // and to calls that read other members' cells: the candidate's
        // kind, the asking member's ID, another member's found on the day,
        // a day known only when evaluated, three calls deep
        "出勤判定(勤務番号()) And 勤務人数(勤務番号(), 1) >= 2",
        "勤務番号() = 1 And 組合せ回数(1, ID番号(), 101) > 1",
        "勤務番号() = 1 And (勤務日数(勤務番号(), 0) > 5 Or 勤務回数(3, , , ID番号()) > 4)",
        "勤務番号() = 1 And 勤務番号(10グループ番号()) = 3",
        "勤務番号() = 3 And (前日勤務(1, 10グループ番号()) = 3 Or 前日勤務(グループ番号(), 101) = 1)",
        "勤務番号() = 1 And (勤務人数(1, グループ番号(), -勤務番号(101)) > 1 Or 直近勤務(ID番号(), 1) = 3)",
        "勤務番号() = 1 And 勤務人数(勤務番号(10グループ番号(), 日()), \"*\") > 2",
    };
    // The month's hours while 夜 has as many hours as 日: a change between
    // them, or between a rest and an empty cell, moves no sum of every
    // work kind, but it moves the sum of the one kind (given, the
    // candidate's own, or known only when evaluated).
    const char* const equalHours[] = {
        "出勤判定(勤務番号()) And 勤務時間(0) > 120",
        "勤務番号() = 1 And 勤務時間(1) > 48",
        "出勤判定(勤務番号()) And 勤務時間(勤務番号()) > 48",
        "勤務番号() = 1 And 勤務時間(グループ番号()) > 48",
        "勤務番号() = 1 And 勤務時間(4) + 勤務時間(2) > 24",
    };
    const qint32 kinds[] = {0, 日, 夜, 公, 半};
    quint32 seed = 4321;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
    };
    const int days = gModel.Day_Cnt;
    constexpr int members = 5;
    const auto answer = [&](int m, int t) {
        const qint32 s = gModel.Time_Table(m, t);
        gModel.Time_Table(m, t) = 0;
        const QString a = RunJudgeKinmu(1, m, t, s);
        gModel.Time_Table(m, t) = s;
        return a;
    };
    std::vector<const char*> all(std::begin(conditions), std::end(conditions));
    all.insert(all.end(), std::begin(equalHours), std::end(equalHours));
    const Value nightHours = gModel.Type_Table(1, tcol::勤務時間);  // 夜 is No 3 at position 1
    for (const char* condition : all) {
        SCOPED_TRACE(condition);
        const bool hours = std::find(std::begin(equalHours), std::end(equalHours), condition) != std::end(equalHours);
        gModel.Type_Table(1, tcol::勤務時間) = hours ? Value(8) : nightHours;
        reset();
        gModel.Holiday_Flag.assign(33, 0);
        gModel.Holiday_Flag[4] = gModel.Holiday_Flag[11] = gModel.Holiday_Flag[12] = 1;
        gSettings.UserScriptUse = 1;
        gSettings.UserScriptLang = QStringLiteral("VBScript");
        gSettings.UserScript = QStringLiteral("Function JudgeKinmu()\n    JudgeKinmu = 0\n    If %1 Then JudgeKinmu = -1\nEnd Function\n")
                                   .arg(QString::fromUtf8(condition));
        int listed = 0, moved = 0, none = 0;
        for (int round = 0; round < (hours ? 400 : 150); ++round) {
            for (int m = 1; m <= members; ++m)
                for (int t = 1; t <= days; ++t) gModel.Time_Table(m, t) = kinds[next(5)];
            RecountStatistics();
            PrepareRuleTables();
            // the members the scripts name (101, 102) and the day of the
            // month one names (12, a holiday too) more often than the others
            const int m = next(2) == 0 ? 1 + next(2) : 1 + next(members);
            const int d = next(4) == 0 ? 12 : 1 + next(days);
            const qint32 before = gModel.Time_Table(m, d), after = kinds[next(5)];
            std::vector<QString> was(static_cast<size_t>((members + 1) * (days + 1)));
            const auto at = [&](int k, int t) { return static_cast<size_t>(k * (days + 1) + t); };
            for (int k = 1; k <= members; ++k)
                for (int t = 1; t <= days; ++t) was[at(k, t)] = answer(k, t);
            gModel.Time_Table(m, d) = after;
            JudgeReach reach;
            CurrentJudgeScript()->changeReach(CurrentProblem(), CurrentRoster(), m, d, before, after, reach);
            if (reach.own >= 0 || reach.others >= 0) ++listed;
            if (reach.own == 0 && reach.others == 0) ++none;
            for (int k = 1; k <= members; ++k)
                for (int t = 1; t <= days; ++t) {
                    if ((k == m && t == d) || answer(k, t) == was[at(k, t)]) continue;
                    ++moved;
                    const bool own = k == m;
                    const int n = own ? reach.own : reach.others;
                    const int* list = own ? reach.ownDays : reach.otherDays;
                    EXPECT_TRUE(n < 0 || std::find(list, list + n, t) != list + n)
                        << "member " << m << " day " << d << ": " << before << " -> " << after << " moved member " << k
                        << " day " << t;
                }
        }
        // Some changes list their cells (of the member or of the others),
        // and some answers moved; with the hours, some changes reach
        // nothing.
        EXPECT_GT(listed, 0);
        EXPECT_GT(moved, 0);
        if (hours) {
            EXPECT_GT(none, 0);
        }
    }
    gModel.Type_Table(1, tcol::勤務時間) = nightHours;
    SetJudgeScript(nullptr);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SwapCheckTest, TriedExchangesKeepTalliesAsAFullRecountWould)
{
    reset();
    gSettings.連続勤務日数上限 = 2;
    gModel.Holiday_Flag.assign(33, 0);
    gModel.Holiday_Flag[10] = 1;
    putRun(A, 8, 9, 日);
    put(B, 10, 夜);
    put(B, 20, 半);
    put(3, 10, 半);
    RecountStatistics();
    PrepareRuleTables();
    const Problem problem = BuildProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    const Roster start = roster;
    qint32 reason = 0;

    EXPECT_FALSE(TrySwap(problem, roster, ctx, SwapMode::DayCounts, 10, A, B, reason));
    EXPECT_EQ(reason, 50 + onA) << "A would work three days running";
    EXPECT_TRUE(roster == start) << "a refused exchange leaves cells and tallies as they were";

    EXPECT_TRUE(TrySwap(problem, roster, ctx, SwapMode::DayCounts, 10, B, 3, reason));
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(roster.Time_Table(B, 10), 半);
    EXPECT_EQ(roster.Time_Table(3, 10), 夜);
    Roster recounted = roster;
    RecountStatistics(problem, recounted);
    EXPECT_TRUE(roster == recounted) << "the two members' tallies as a full recount gives them";
    EXPECT_TRUE(gModel.Time_Table == start.Time_Table) << "the loaded model is not touched";
}

TEST_F(SwapCheckTest, ReasonNamesAndSides)
{
    reset();
    struct NameCase {
        qint32 v;
        const char* name;
        qint32 code, second, first;
    };
    const NameCase cases[] = {
        {7 * 1000000 + 3 * 1000 + 10, "必須パターン", 10, 107, 103},
        {20, "不可勤務", 20, -1, -1},
        {2 * 1000000 + 31, "連続不可 翌日", 31, 102, -1},
        {1000 + 40, "禁止パターン 当日", 40, -1, 101},
        {61, "勤務日数超過", 61, -1, -1},
        {65, "勤務日数不足", 65, -1, -1},
        {67, "週間勤務日数", 67, -1, -1},
        {5 * 1000 + 70, "予約済み", 70, -1, 105},
        {120, "勤務不集中", 120, -1, -1},
        {130, "勤務回数 上限", 130, -1, -1},
        {180, "優先割り当て", 180, -1, -1},
        {999, "", 999, -1, -1},
        {9 * 1000 + 20, "不可勤務", 20, -1, -1},  // row 9 is no member
    };
    gModel.Mem_Cnt = gModel.Mem_Rows = 7;
    for (int i = 6; i <= 7; ++i) gModel.Member_Table(i, mcol::ID) = Value(100 + i);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.v);
        qint32 code = 0, second = 0, first = 0;
        EXPECT_EQ(理由コード名称(c.v, code, second, first), QString::fromUtf8(c.name));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(first, c.first);
    }
    static_assert(理由コード作成(10, 3, 7) == 7 * 1000000 + 3 * 1000 + 10);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

using namespace kind;

// A 31-day month with the most members the model holds: the last day and
// the last rows read nothing outside the arrays, and the column after the
// period (spare in Time_Table, missing in Reserve_Table) reads empty.
class FullMonthTest : public RulesFixture {
protected:
    FullMonthTest() : RulesFixture(150)
    {
        SetPeriod(2027, 1, 1, 1);
        作業配列初期化();
        AllocateReserveTables();
        集計配列再定義();
        PrepareRuleTables();
    }
};

TEST_F(FullMonthTest, LastDayAndLastRows)
{
    ASSERT_EQ(gModel.Day_Cnt, 31);
    forbidNext(夜, 日);
    for (int m = 1; m <= 150; ++m) put(m, 32, 日);  // beyond the period: never read
    put(149, 31, 夜);
    put(150, 31, 日);
    RecountStatistics();
    PrepareRuleTables();
    qint32 reason = -1;
    EXPECT_EQ(入替可否判定(QStringLiteral("勤務日数判定要"), 31, 149, 150, reason), 0);
    EXPECT_EQ(reason, 0);

    Array2<qint32> t(151, 7);
    for (int k = 1; k <= 150; ++k) t(k, 1) = 151 - k;
    BuildCandidateTable(t, 150, 31, 夜);
    EXPECT_EQ(t(1, 5) - t(1, 4), 1000) << "member 150: a rest run at the limit 0, no look-ahead on the last day";

    int to = -1, from = -1;
    EXPECT_EQ(RuleViolationScan(to, from), QString());
    EXPECT_EQ(to, 31);
}

}  // namespace
}  // namespace ros::test
