/*
 * Checks the built-in functions that scripts can call, using a small fixed roster whose results
 * can be worked out by hand. The fixture fills the global model before each test, and the case
 * tables then pass a name, an argument text, a member, a day and a candidate shift to the
 * evaluator and compare the returned text. Later tests compare two routes to the same answer:
 * loaded tables against a compiled problem, and plain text expansion against a template whose
 * calls were found once. Message boxes are answered by a scripted UI, which has to exist before
 * the call that may open one. Several tests change the period, the members or the run state after
 * the fixture has set them, so the order of statements inside a test matters.
 */
#include "script/builtins.h"

#include "common/state.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/shift_kinds.h"
#include "model/rules_fixture.h"
#include "support/scripted_ui.h"

namespace ros::test {
namespace {

using namespace kind;

// The roster of the built-in tables (April 2026, day 1 a Wednesday, day 5
// a Sunday; days 4 and 5 are holidays). Letters: D 日(1), N 夜(3),
// A 明(5, rest kind), O 公(2, rest kind), H 半(4), '.' empty.
//   member 1 (ID 101, group 1)  DDNA.ODDDN, previous period: D D . (day 0, -1, -2)
//   member 2 (ID 102, group 2)  NA.DDDD.O,  previous period: N
//   member 3 (ID 103, group 1)  D.DDDDDDDD
//   member 4 (ID 104, group 2)  empty
//   member 5 (ID 105, group 1)  D on every day
class BuiltinsTest : public RulesFixture {
protected:
    // googletest builds a new fixture object for each test, so the cells written here are set
    // again even though gModel and gRun are globals that outlive a test. Nearly every expected
    // value below depends on these cells; changing one letter of a roster string means working out
    // the affected rows again.
    BuiltinsTest()
    {
        fill(1, "DDNA.ODDDN");
        fill(2, "NA.DDDD.O");
        fill(3, "D.DDDDDDDD");
        fill(5, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
        // The second index counts back from the start of the period: 1 is day 0 and 2 is day -1.
        // Together with days 1 and 2 this gives member 1 four 日 in a row across the boundary,
        // which is what separates the "prev on" results from the "prev off" ones.
        gModel.Time_Table_Prev(1, 1) = 日;
        gModel.Time_Table_Prev(1, 2) = 日;
        gModel.Time_Table_Prev(2, 1) = 夜;
        // Indexed directly by day, with entry 0 unused, so 33 entries cover a month of 31 days.
        gModel.Holiday_Flag.assign(33, 0);
        gModel.Holiday_Flag[4] = gModel.Holiday_Flag[5] = 1;
        gModel.Holiday_List.redim(lim::HolidayListRows, 2);
        // Rows are the day plus 40, which leaves room for days before the period: day 4 is row 44
        // and day -2 is row 38. 休平日 called on day 5 with "-1" therefore reads 1, and with "-7"
        // reads 2.
        gModel.Holiday_List(40 + 4, 2) = 1;
        gModel.Holiday_List(40 - 2, 2) = 2;
        gModel.Member_Table(1, mcol::予定休み) = Value(8);
        gModel.Member_Table(2, mcol::予定休み) = Value(9.5);
        // The five sums add up to 31, so the average over five members is 6.2. Members without any
        // sum still count in the divisor.
        const float sums[] = {10, 10, 11, 0, 0};
        for (int k = 1; k <= 5; ++k) gModel.Member_Sum(k, 32) = sums[k - 1];
        // The times come back as decimal hours: 16:30 is 16.5 and 9:45 is 9.75.
        gModel.Type_Table(1, tcol::開始時刻) = Value::timeOfDay(QTime(16, 30));  // 夜 is No 3 at position 1
        gModel.Type_Table(1, tcol::終了時刻) = Value::timeOfDay(QTime(9, 45));
        // The row is the position of the kind in the type table, not its number, and the column is
        // the day. Asking for No 3 on day 5 finds this 4, while asking for No 1 gives 0.
        gModel.Require_Table(1, 5) = 4;
        gRun.TrialNo = 7;
        gRun.StaffSecured = true;
    }
    // Writes one letter per day from day 1 and stops at the end of the string, so days beyond it
    // keep what they held. A '.' does write: it sets the cell to 0.
    static void fill(int m, const char* days)
    {
        // Days start at 1 and the string at 0, hence d - 1.
        for (int d = 1; days[d - 1] != 0; ++d) {
            qint32 s = 0;
            switch (days[d - 1]) {
            case 'D': s = 日; break;
            case 'N': s = 夜; break;
            case 'A': s = 明; break;
            case 'O': s = 公; break;
            case 'H': s = 半; break;
            default: s = 0;
            }
            put(m, d, s);
        }
    }
    // Evaluates one call against the loaded tables. The names and arguments are UTF-8 literals,
    // and the context numbers travel as text, as the evaluator's string overload takes them.
    static QString eval(const char* name, const char* args, int m, int d, qint32 c)
    {
        return EvaluateBuiltin(QString::fromUtf8(name), QString::fromUtf8(args), QString::number(m),
                               QString::number(d), QString::number(c));
    }
};

// One call in its context (member m, day d, candidate kind c) with the text it must return. A row
// may stop after the on field, since error has a default.
struct Case {
    const char* name;
    const char* args;
    int m, d;
    qint32 c;
    const char* off;  // previous period not used
    const char* on;   // previous period used (nullptr: the same)
    bool error = false;  // the call ends in the error box
};

// Runs each row twice, first without and then with the previous period, so a row with nullptr also
// proves that the switch makes no difference to it.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        for (int on = 0; on <= 1; ++on) {
            const char* want = on && c.on ? c.on : c.off;
            SCOPED_TRACE(std::string(c.name) + "(" + c.args + ") m" + std::to_string(c.m) + " d" +
                         std::to_string(c.d) + " c" + std::to_string(c.c) + (on ? " prev on" : " prev off"));
            // Set before the call because the evaluator takes no argument for it; the choice
            // reaches it only through this global.
            gFlags.Sw_初期値使用 = on == 1;
            ScriptedUi ui;
            // The answer is queued before the call, since the box opens while the call runs. The
            // title ends right after the colon because the returned text is empty here.
            if (c.error) ui.answerMsg(answer::Ok, QStringLiteral("関数エラー　　戻り値："));
            EXPECT_EQ(EvaluateBuiltin(QString::fromUtf8(c.name), QString::fromUtf8(c.args), QString::number(c.m),
                                      QString::number(c.d), QString::number(c.c)),
                      QString::fromUtf8(want));
        }
    }
}

TEST_F(BuiltinsTest, LookupBuiltins)
{
    // Some rows pin down which input a call uses. 出勤判定 without an argument reads the empty cell of
    // day 5 and not the candidate 日, so it is false, whereas 開始時刻 without one takes the candidate
    // 夜. A quoted " 3 " is accepted as a number by 出勤判定, but グループ所属 does not match a quoted "1".
    // The argument of 週番号 is the weekday on which a week starts: day 5 is a Sunday, so it opens
    // week 2 with "1" but still belongs to week 1 with "2".
    runCases({
        {"年", "", 1, 5, 1, "2026", nullptr},
        {"月", "", 1, 30, 1, "4", nullptr},
        {"日", "", 1, 5, 1, "5", nullptr},
        {"曜日", "", 1, 5, 1, "1", nullptr},
        {"月日数", "", 1, 5, 1, "30", nullptr},
        {"週番号", "1", 1, 1, 1, "1", nullptr},
        {"週番号", "1", 1, 5, 1, "2", nullptr},
        {"週番号", "2", 1, 5, 1, "1", nullptr},
        {"週番号", "8", 1, 5, 1, "", nullptr, true},
        {"休平日", "-1", 1, 5, 1, "1", nullptr},
        {"休平日", "", 1, 5, 1, "0", nullptr},
        {"休平日", "-7", 1, 5, 1, "2", nullptr},
        {"休平日", "70", 1, 5, 1, "0", nullptr},
        {"休平日", "200", 1, 5, 1, "", nullptr, true},
        {"全要員確保成功", "", 1, 5, 1, "true", nullptr},
        {"試行回数", "", 1, 5, 1, "7", nullptr},
        {"開始時刻", "3", 1, 5, 1, "16.5", nullptr},
        {"開始時刻", "", 1, 5, 3, "16.5", nullptr},
        {"終了時刻", "3", 1, 5, 1, "9.75", nullptr},
        {"開始時刻", "0", 1, 5, 1, "0", nullptr},
        {"開始時刻", "abc", 1, 5, 1, "", nullptr, true},
        {"出勤判定", "", 1, 5, 1, "false", nullptr},
        {"出勤判定", "1", 1, 5, 1, "true", nullptr},
        {"出勤判定", "5", 1, 5, 1, "false", nullptr},
        {"出勤判定", "\" 3 \"", 1, 5, 1, "true", nullptr},
        {"必要人数", "3", 1, 5, 1, "4", nullptr},  // 夜 (No 3) stands at position 1
        {"必要人数", "1", 1, 5, 1, "0", nullptr},  // 日 (No 1) stands elsewhere
        {"必要人数", "0", 1, 5, 1, "0", nullptr},
        {"必要人数", "40", 1, 5, 1, "0", nullptr},
        {"ID番号", "", 2, 5, 1, "102", nullptr},
        {"ID番号", "", -1, 5, 1, "", nullptr, true},
        {"グループ番号", "", 2, 5, 1, "2", nullptr},
        {"グループ所属", "3,1", 1, 5, 1, "true", nullptr},
        {"グループ所属", "2", 1, 5, 1, "false", nullptr},
        {"グループ所属", "\"1\"", 1, 5, 1, "false", nullptr},
        {"グループ所属", "", 1, 5, 1, "false", nullptr},
        {"予定休み数", "", 1, 5, 1, "8", nullptr},
        {"予定休み数", "102", 1, 5, 1, "9.5", nullptr},
        {"予定休み数", "999", 1, 5, 1, "", nullptr, true},
        {"累計勤務日数", "", 3, 5, 1, "11", nullptr},
        {"累計平均勤務日数", "", 1, 5, 1, "6.2", nullptr},
        {"勤務id", "3", 1, 3, 1, "0", nullptr},  // Latin letters fold
        {"勤務ＩＤ", "3", 1, 3, 1, "", nullptr},  // full-width letters do not
        {"未知", "1", 1, 3, 1, "", nullptr},
    });
    // With no members the average has no divisor, and the call must end in the error box instead
    // of returning a number. This comes last because the rows above need the five members.
    gModel.Mem_Cnt = 0;
    runCases({{"累計平均勤務日数", "", 1, 5, 1, "", nullptr, true}});
}

TEST_F(BuiltinsTest, RosterReadingBuiltins)
{
    // The candidate takes part in some counts only. 勤務回数 of 日 is 6: days 1, 2, 7, 8 and 9 plus the
    // candidate on day 5. 勤務人数 reads the stored roster: "0,*" gives 2, as the cells of members 1
    // and 4 are empty. 勤務ID skips the asking member and returns the last holder: members 2, 3 and
    // 5 hold 日 on day 5, hence 105. 週間勤務日数 on day 2 covers days -2 to 4 and reaches into the
    // previous period whatever the switch says, giving 5.
    runCases({
        {"勤務番号", "", 1, 5, 1, "1", nullptr},
        {"勤務番号", "101,9", 1, 5, 4, "4", nullptr},
        {"勤務番号", "102", 1, 5, 1, "1", nullptr},
        {"勤務番号", "102,2", 1, 5, 1, "5", nullptr},
        {"勤務番号", "999", 1, 5, 1, "", nullptr, true},
        {"勤務ID", "1", 1, 5, 1, "105", nullptr},
        {"勤務ID", "3", 1, 3, 1, "0", nullptr},
        {"勤務ID", "1", 5, 3, 1, "103", nullptr},
        {"前日勤務", "1", 1, 5, 1, "5", nullptr},
        {"前日勤務", "1", 1, 1, 1, "1", nullptr},
        {"前日勤務", "31", 1, 1, 1, "0", nullptr},
        {"前日勤務", "32", 1, 1, 1, "0", nullptr},
        {"前日勤務", "1,102", 1, 5, 1, "1", nullptr},
        {"前日勤務", "1,999", 1, 5, 1, "", nullptr, true},
        {"翌日勤務", "1", 1, 5, 1, "2", nullptr},
        {"翌日勤務", "-2", 1, 5, 1, "3", nullptr},
        {"直近勤務", "", 1, 5, 1, "5", nullptr},
        {"直近勤務", ",1", 1, 5, 1, "2", nullptr},
        {"勤務人数", "", 1, 5, 1, "2", nullptr},
        {"勤務人数", ",*", 1, 5, 1, "3", nullptr},
        {"勤務人数", "1,2", 1, 5, 1, "1", nullptr},
        {"勤務人数", "0,*", 1, 5, 1, "2", nullptr},
        {"勤務人数", ",*,-1", 1, 1, 1, "2", nullptr},
        {"勤務人数", ",*,-40", 1, 5, 1, "", nullptr, true},
        {"割当済人数", "1", 1, 5, 1, "3", nullptr},
        {"割当済人数", "", 1, 5, 1, "2", nullptr},
        {"勤務回数", "1", 1, 5, 1, "6", nullptr},
        {"勤務回数", "1,1,5", 1, 5, 1, "3", nullptr},
        {"勤務回数", "1,7", 1, 5, 1, "6", nullptr},
        {"勤務回数", "0", 1, 5, 1, "8", nullptr},
        {"勤務回数", "1,6,2", 1, 5, 1, "0", nullptr},
        {"勤務日数", "1,10", 1, 5, 1, "1", nullptr},
        {"勤務日数", "1,8", 1, 5, 1, "0", nullptr},
        {"勤務日数", "0,10", 1, 5, 2, "0", nullptr},
        {"勤務日数", "1,1", 1, 5, 1, "1", nullptr},
        {"勤務日数", "1,0,102", 1, 5, 1, "4", nullptr},
        {"勤務日数", "1,0,999", 1, 5, 1, "", nullptr, true},
        {"勤務時間", "1", 1, 5, 1, "48", nullptr},
        {"勤務時間", "0", 1, 5, 1, "80", nullptr},
        {"勤務時間", "0", 1, 5, 2, "72", nullptr},
        {"週間勤務日数", "0,1", 1, 5, 1, "5", nullptr},
        {"週間勤務日数", "0,1", 1, 2, 1, "5", nullptr},
        {"週間勤務日数", "0,1", 1, 2, 2, "4", nullptr},
        {"週間勤務日数", "3", 1, 2, 1, "1", nullptr},
        {"休日勤務日数", "", 1, 5, 1, "1", nullptr},
        {"休日勤務日数", "", 1, 5, 2, "0", nullptr},
        {"休日勤務日数", "102", 1, 5, 1, "2", nullptr},
        {"休日勤務日数", "999", 1, 5, 1, "", nullptr, true},
        {"休日出勤超過日数人数", "1", 1, 5, 1, "3", nullptr},
        {"組合せ回数", "1,101,102", 1, 5, 1, "2", nullptr},
        {"組合せ回数", "1,102,103", 1, 5, 1, "4", nullptr},
        {"組合せ回数", "1,abc,102", 1, 5, 1, "", nullptr, true},
        {"組合せ回数", "1,101,999", 1, 5, 1, "", nullptr, true},
    });
}

TEST_F(BuiltinsTest, RunAndPatternBuiltins)
{
    // 連続勤務日数 on day 2 counts days 1 to 3, which is 3, and days 0 and -1 make it 5 when the
    // previous period is used. 連続休み日数 treats the asked day as free: days 4 to 6 give 3 despite the
    // candidate. パターン個数 of two 日 is 2 although days 7 to 9 hold two overlapping pairs, so these
    // add only one. 最小勤務間隔 of 日 on day 5 is 2, as day 7 is nearer than day 2; it is 30 when the
    // asked day does not hold the named kind.
    runCases({
        {"連続勤務日数", "", 1, 5, 1, "1", nullptr},
        {"連続勤務日数", "", 1, 2, 1, "3", "5"},
        {"連続勤務日数", ",3", 1, 2, 1, "1", nullptr},
        {"連続勤務日数", ",0", 1, 2, 2, "0", nullptr},
        {"連続勤務日数", "2", 1, 5, 1, "4", nullptr},
        {"連続勤務日数", "9", 1, 5, 1, "", nullptr, true},
        {"連続休み日数", "", 1, 5, 1, "3", nullptr},
        {"連続休み日数", "", 1, 2, 1, "1", nullptr},
        {"連休個数", "0", 1, 5, 1, "2", nullptr},
        {"連休個数", "3", 1, 5, 1, "1", nullptr},
        {"連休個数", "0,0", 1, 5, 1, "", nullptr, true},
        {"過去指定勤務連続数", "1,1,3", 1, 5, 1, "2", "4"},
        {"過去指定勤務連続数", "1", 1, 1, 1, "0", "2"},
        {"過去指定勤務連続数", "0,1,3", 1, 5, 1, "0", nullptr},
        {"過去指定勤務連続数", "1,1,40", 1, 5, 1, "", nullptr, true},
        {"パターン個数", "101,1,1,1", 1, 5, 1, "1", "2"},
        {"パターン個数", "101,1,1", 1, 5, 1, "2", nullptr},
        {"パターン個数", "105,1,0", 1, 5, 1, "1", nullptr},
        {"パターン個数", "999,1", 1, 5, 1, "-1", nullptr},
        {"パターン個数", "101", 1, 5, 1, "", nullptr},
        {"最小勤務間隔", "1", 1, 5, 1, "2", nullptr},
        {"最小勤務間隔", "1", 1, 5, 3, "30", nullptr},
        {"最小勤務間隔", "3,102", 1, 5, 3, "30", nullptr},
        {"最小勤務間隔", "3", 1, 1, 3, "2", nullptr},
        {"最小勤務間隔", "1", 2, 1, 1, "3", nullptr},
    });
}

// 勤務日数 by weekday counts every seventh day from the first of that
// weekday: the same as a count of every day by its own weekday, for every
// member, kind and day kind, the candidate on a Saturday and a Sunday.
TEST_F(BuiltinsTest, DayCountsByWeekdayMatchACountOfEveryDay)
{
    const QDate start = GetPeriodStartDate();
    // The weekday of each day is derived from this date, so an invalid start would make the
    // reference count meaningless.
    ASSERT_TRUE(start.isValid());
    const int days = LoadedProblem().Day_Cnt;
    // The range goes beyond the kinds in use on purpose: 8, 9 and 12 select no day in the
    // reference count, and the function must then return 0 as well.
    for (int dayKind = 0; dayKind <= 12; ++dayKind) {
        for (int k = 1; k <= 5; ++k) {
            for (const qint32 s : {0, 日, 夜}) {
                // Day 4 is a Saturday and day 5 a Sunday, the last and the first weekday number,
                // and both are holidays.
                for (const int d : {4, 5}) {
                    SCOPED_TRACE(testing::Message() << "kind " << dayKind << " member " << k << " shift " << s << " day " << d);
                    int want = 0;
                    for (int t = 1; t <= days; ++t) {
                        // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 and
                        // Saturday into 6, and adding 1 gives Sunday 1 to Saturday 7.
                        const int weekday = start.addDays(t - 1).dayOfWeek() % 7 + 1;  // Sunday 1
                        const bool hol = static_cast<size_t>(t) < gModel.Holiday_Flag.size() && gModel.Holiday_Flag[static_cast<size_t>(t)] != 0;
                        const bool selected = dayKind == 0 || (dayKind <= 7 && weekday == dayKind) ||
                                              (dayKind == 10 && hol) || (dayKind == 11 && !hol);
                        if (!selected) continue;
                        // Only member 1 is the asking member, so the candidate replaces the stored
                        // cell on that member's day d and nowhere else.
                        const qint32 cell = (k == 1 && t == d) ? 日 : gModel.Time_Table(k, t);
                        // Kind 0 does not mean the empty cell here: it counts every cell whose
                        // kind is not a rest kind.
                        if (s != 0 ? cell == s : !IsRestShift(cell)) ++want;
                    }
                    EXPECT_EQ(ScriptCountShiftDays(k, 1, d, 日, s, dayKind), want);
                }
            }
        }
    }
}

// 勤務時間 in a run reads the compiled kinds and adds whole 256ths where
// every kind's hours are such: the same text as the loaded tables' sum of
// each cell's hours in day order, for hours that are exact in 256ths and
// hours that are not, every member, kind and candidate. The value taken as
// a number (the call outermost) is written as that text too.
TEST_F(BuiltinsTest, TheMonthsHoursOfARunAreTheSumOfItsCellsHours)
{
    // Gives the otherwise empty member 4 a mix of kinds, including 半, which no other member's row
    // holds.
    fill(4, "HNDH.OANDH");
    const struct {
        // 7.75 is 1984/256 and 3.5 is 896/256, so such pairs can be added as whole units. 7.7, 0.1
        // and 0.3 have no exact 256th and must go the other way. The last pair adds a negative and
        // a large value.
        double night, half;  // 夜 (position 1) and 半 (position 5); 日 keeps 8
    } tables[] = {{16, 4}, {7.75, 3.5}, {7.7, 4}, {0.1, 0.3}, {-2.5, 1023.75}};
    const struct {
        int d;
        qint32 c;
    } contexts[] = {{5, 日}, {5, 0}, {3, 半}, {1, 夜}, {30, 公}};
    // The template holds three calls: one outermost call returning hours, one outermost call
    // returning a truth value, and an hours call nested as its argument.
    const BuiltinTemplate t(QStringLiteral("x = 勤務時間(0) & 出勤判定(勤務時間(1))"));
    ASSERT_TRUE(t.usable());
    for (const auto& tb : tables) {
        SCOPED_TRACE(testing::Message() << "夜 " << tb.night << " 半 " << tb.half);
        gModel.Type_Table(1, tcol::勤務時間) = Value(tb.night);
        gModel.Type_Table(5, tcol::勤務時間) = Value(tb.half);
        // The hours must be in the type table before the rule tables and the problem are built.
        // Building inside the loop gives each pair of hours a problem of its own.
        PrepareRuleTables();
        const Problem problem = BuildProblem();
        const Roster roster = CurrentRoster();
        // Holds pointers to the two locals above, so it must not be used beyond this pass of the
        // loop.
        const BuiltinSource run{&problem, &roster, nullptr};
        for (int m = 1; m <= 5; ++m)
            for (const auto& x : contexts) {
                const QString mt = QString::number(m), dt = QString::number(x.d), ct = QString::number(x.c);
                for (const char* s : {"0", "1", "3", "4", "2"}) {
                    SCOPED_TRACE(testing::Message() << "member " << m << " day " << x.d << " candidate " << x.c << " kind " << s);
                    // Without a source the call reads the loaded tables; this text is the
                    // reference for the compiled route in the next statement.
                    const QString loaded = EvaluateBuiltin(QStringLiteral("勤務時間"), QString::fromUtf8(s), mt, dt, ct);
                    EXPECT_EQ(EvaluateBuiltin(QStringLiteral("勤務時間"), QString::fromUtf8(s), mt, dt, ct, run), loaded);
                }
                std::vector<QString> texts, values;
                BuiltinTemplate::Numbers numbers;
                ASSERT_TRUE(t.evaluate(m, x.d, x.c, nullptr, run, texts));
                // Same calls as the line before, but here a value may stay a number, noted in
                // pending, instead of being written as text at once.
                ASSERT_TRUE(t.evaluate(m, x.d, x.c, nullptr, run, values, numbers));
                // Must stop the test on failure, since the lines below index all three entries.
                ASSERT_EQ(numbers.pending.size(), 3u);
                EXPECT_EQ(numbers.pending[0], 1) << "the outermost call's value is a number";
                EXPECT_EQ(numbers.pending[1] + numbers.pending[2], 0) << "a nested call's value is a text";
                // Asked while the first value is still a number, so the check has to work without
                // its text.
                EXPECT_TRUE(BuiltinTemplate::keepsShape(values, numbers));
                // Writes the pending number into values in place; only after this can the two
                // lists be compared.
                BuiltinTemplate::formatNumbers(values, numbers);
                EXPECT_EQ(values, texts);
            }
    }
}

// Numbers read from arguments: whole ones straight from their digits, the
// rest through the text's conversion, the same value either way.
TEST_F(BuiltinsTest, ArgumentNumbersReadTheLeadingNumber)
{
    const struct {
        const char* text;
        double value;
        bool negative;  // the sign of a zero
    } cases[] = {{"12", 12, false},          {" 007", 7, false},        {"+5", 5, false},
                 {"-0", 0, true},            {"-42x", -42, true},       {"\u30001", 1, false},
                 {"999999999999999", 999999999999999.0, false},     {"1234567890123456789", 1234567890123456789.0, false},
                 {"2.5", 2.5, false},        {"5.", 5, false},          {".5", 0.5, false},
                 {"-.25", -0.25, true},      {"1e3", 1, false},         {"abc", 0, false},
                 {"", 0, false},             {"- 3", 0, false}};
    for (const auto& c : cases) {
        const double v = LenientNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(v, c.value) << c.text;
        // A comparison with == treats 0 and -0 as equal, so the sign of "-0" needs a check of its
        // own.
        EXPECT_EQ(std::signbit(v), c.negative) << c.text;
    }
}

TEST_F(BuiltinsTest, WeekNumberCountsOnAcrossTheYearEnd)
{
    // The period runs from 21 December into January, so a day number no longer equals the day of
    // the month.
    SetPeriod(2026, 12, 21, 21);
    作業配列初期化();
    // day 15 of a period starting 21 December is 4 January
    EXPECT_EQ(eval("日", "", 1, 15, 1), QStringLiteral("4"));
    // Weeks are counted on from 1 December 2026, a Tuesday, with Sunday as the first day. 27
    // December opens week 5, which still holds 31 December (day 11), and 3 January opens week 6,
    // which holds 4 January (day 15).
    EXPECT_EQ(eval("週番号", "1", 1, 15, 1), QStringLiteral("6"));
    EXPECT_EQ(eval("週番号", "1", 1, 11, 1), QStringLiteral("5"));
    EXPECT_EQ(eval("勤務回数", "25,5,102", 1, 5, 1), QStringLiteral("0"));
}

TEST_F(BuiltinsTest, ErrorBoxShowsOncePerCallDuringACreationAttempt)
{
    ScriptedUi ui;
    // Exactly two answers for four statements that fail or reset: one box outside the attempt and
    // one inside it.
    ui.answerMsg(answer::Ok).answerMsg(answer::Ok);
    gRun.CreateResult = 0;  // outside a run every failing call shows its box
    // Day 99 lies outside the 30-day period, which is what makes the call fail.
    eval("勤務ID", "", 1, 99, 1);
    // Clears the record of boxes already shown, so the first failure inside the attempt can show
    // its box again.
    ResetBuiltinErrorBoxes();
    gRun.CreateResult = -1;
    EXPECT_EQ(eval("勤務ID", "", 1, 99, 1), QStringLiteral("0"));
    EXPECT_EQ(eval("勤務ID", "", 1, 99, 1), QStringLiteral("0"));  // logged, no box
    ASSERT_EQ(ui.messages().size(), 2u);
    // Entry 1 is the box from the attempt. There the failing call returns 0, and the title carries
    // that value.
    EXPECT_EQ(ui.messages()[1].title, QStringLiteral("関数エラー　　戻り値：0"));
    EXPECT_EQ(ui.messages()[1].prompt, QStringLiteral("関数の呼び出し形式に不備があります！\n\n関数名：勤務ID\nパラメータ："));
    // gRun outlives the test, so the state is set back to "no run" for whatever runs next.
    gRun.CreateResult = 0;
}

TEST_F(BuiltinsTest, ExpansionReplacesRecognisedCalls)
{
    // context: member 1, day 5, candidate 1
    const struct {
        // A letter or a quote directly before a name keeps it from being a call, while a digit or
        // an underscore does not: x1勤務ID(0) becomes x1104. The parenthesis must follow the name at
        // once. The first closing parenthesis ends the call even inside quotes, so 勤務ID(")") is
        // called with a lone quote, which reads as 0 and gives 104. An unclosed call leaves the
        // text as it was, including the complete call inside it.
        const char* text;
        const char* want;
    } cases[] = {
        {"x = 翌日勤務(1)", "x = 2"},
        {"x = 翌日勤務(1) + 前日勤務(1)", "x = 2 + 5"},
        {"x = 勤務人数(前日勤務(4),*)", "x = 3"},  // 前日勤務(4) is 1: members holding 日
        {"x = 勤務id(0)", "x = 104"},
        {"x = abc勤務ID(0)", "x = abc勤務ID(0)"},
        {"x = \"勤務ID(0)\"", "x = \"勤務ID(0)\""},
        {"x = x1勤務ID(0) & _勤務ID(0)", "x = x1104 & _104"},
        {"x = 勤務ID (0)", "x = 勤務ID (0)"},
        {"a = \\勤務ID(0) & 勤務ID(0)", "a = 27ZZ勤務ID(0) & 104"},
        {"a = \\累計勤務日数(1)", "a = 27ZZ累計6"},
        {"no call here", "no call here"},
        {"x = 勤務ID(0", "x = 勤務ID(0"},
        {"x = 勤務ID(\")\") & y", "x = 104\") & y"},
        {"x = 月日数() & 曜日() & 日()", "x = 30 & 1 & 5"},
        {"x = 勤務ID(0 & 日()", "x = 勤務ID(0 & 日()"},
        {"f(勤務番号())", "f(1)"},
        {"x = 旧暦変換(9)", "x = \"-3\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedUi ui;
        EXPECT_EQ(ExpandBuiltins(QString::fromUtf8(c.text), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1")),
                  QString::fromUtf8(c.want));
    }
    // The name is matched at the end of the text and the longest one wins: 勤務日数 is a name too, but
    // 連続勤務日数 is returned.
    EXPECT_EQ(MatchBuiltinName(u"x = 連続勤務日数"), QStringLiteral("連続勤務日数"));
    EXPECT_EQ(MatchBuiltinName(u"1休平日"), QStringLiteral("休平日"));
    EXPECT_EQ(MatchBuiltinName(u""), QString());
}

// The calls found once give, for every context, the expansion's text, and
// the same error boxes: through the constant text where the values keep
// the calls in place, through the expansion again (with the values already
// computed) where they do not.
TEST_F(BuiltinsTest, CallsFoundOnceGiveTheExpansionsTextAndBoxes)
{
    const struct {
        const char* text;
        // False where the values could not be told apart from the text around them: two calls with
        // nothing between them, or a text that already contains a slot character.
        bool usable;
    } cases[] = {
        {"x = 翌日勤務(1) + 前日勤務(1)", true},
        {"x = 勤務人数(前日勤務(4),*) - 勤務日数(0, 勤務番号(ID番号()))", true},
        {"x = 勤務id(0) & abc勤務ID(0) & \"勤務ID(0)\" & \"a 勤務ID(0)\"", true},
        {"a = \\勤務ID(0) & 勤務ID(0) & \\累計勤務日数(1)", true},
        {"x = 勤務ID(0", true},
        {"x = 勤務ID(\")\") & y", true},
        {"x = 月日数()曜日() & 日()", false},  // a call right after a call
        {"x = 出勤判定(1)日()", false},
        {"x = 旧暦変換(9) & 出勤判定(0)", true},
        {"x = 勤務ID() + パターン個数() + 1", true},  // an error box; an empty value
        {"' 翌日勤務(1)\nIf 曜日() = 1 Then\n  x = (勤務日数(1,\n 1))\nEnd If", true},
        {"x = \uE000 + 翌日勤務(1)", false},  // a slot character of its own
        // nested values amid blanks, quotes, text and empty values
        {"x = 勤務人数( 前日勤務(4) , \"*\" , 0) + 勤務人数(パターン個数(), 1)", true},
        {"x = 勤務番号( ID番号() ) & 予定休み数(  ID番号()\t) & 勤務日数(1, 出勤判定(1)-1)", true},
        {"x = 組合せ回数(勤務番号(), ID番号(), ID番号() ) & 勤務人数(勤務番号(), 1, -翌日勤務(1))", true},
    };
    const int contexts[][3] = {{1, 5, 1}, {2, 1, 3}, {3, 10, 0}, {5, 30, 2}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const BuiltinTemplate t(text);
        EXPECT_EQ(t.usable(), c.usable);
        for (const auto& x : contexts) {
            const QString m = QString::number(x[0]), d = QString::number(x[1]), k = QString::number(x[2]);
            QString got;
            size_t boxes = 0;
            {
                // Lives only in this block, so the boxes of the two routes are counted by separate
                // scripted UIs. The count has to be read before the block ends.
                ScriptedUi once;
                // Each route starts with a cleared record; otherwise a box shown by the first
                // could suppress the same box in the second.
                ResetBuiltinErrorBoxes();
                if (!t.usable()) {
                    got = ExpandBuiltins(text, m, d, k);
                } else {
                    std::vector<QString> values;
                    ASSERT_TRUE(t.evaluate(m, d, k, nullptr, BuiltinSource{}, values));
                    // Where a value would disturb the places of the calls, the constant text
                    // cannot be filled in, and the text is expanded again with the values already
                    // computed.
                    got = BuiltinTemplate::keepsShape(values) ? t.expand(values)
                                                              : t.expandAgain(values, m, d, k, nullptr, nullptr, BuiltinSource{});
                }
                boxes = once.messages().size();
            }
            ScriptedUi expanded;
            ResetBuiltinErrorBoxes();
            const QString want = ExpandBuiltins(text, m, d, k);
            EXPECT_EQ(got, want) << x[0] << "/" << x[1] << "/" << x[2];
            EXPECT_EQ(boxes, expanded.messages().size());
        }
    }
    // a position in the constant text as a position in the expanded one
    const BuiltinTemplate t(QStringLiteral("a\nx = 月日数() + 翌日勤務(1) + y"));
    std::vector<QString> values;
    ASSERT_TRUE(t.evaluate(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1"), nullptr, BuiltinSource{}, values));
    EXPECT_EQ(t.expand(values), QStringLiteral("a\nx = 30 + 2 + y"));
    EXPECT_EQ(t.expandedColumn(2, 5, values), 5);    // the first value
    EXPECT_EQ(t.expandedColumn(2, 9, values), 10);   // the second
    EXPECT_EQ(t.expandedColumn(2, 13, values), 14);  // y
    EXPECT_EQ(t.expandedColumn(1, 1, values), 1);
}

TEST_F(BuiltinsTest, ExpansionLimitsNestingAndHonoursTheStopFlag)
{
    QString deep;
    // Far deeper than the expansion allows, so it must end with an error instead of exhausting the
    // stack.
    for (int i = 0; i < 10000; ++i) deep += QStringLiteral("勤務ID(");
    deep += QString(10000, u')');
    ScriptError err;
    ExpandBuiltins(QStringLiteral("x = 1\n") + deep, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1"), &err);
    EXPECT_EQ(err.number, 1002);
    // The harmless first line is there to prove that the error carries the line of the nested call
    // and not a fixed 1.
    EXPECT_EQ(err.line, 2);
    // Already set before the call starts, so even a short text is stopped; the value of the flag
    // becomes the error number.
    std::atomic<int> stop{9001};
    ScriptError err2;
    ExpandBuiltins(QStringLiteral("勤務ID(1)"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1"), &err2, &stop);
    EXPECT_EQ(err2.number, 9001);
    EXPECT_TRUE(err2.fatal);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

TEST_F(BuiltinsTest, EveryBuiltinSurvivesAnEmptyOrOddModel)
{
    // member -1 (the tester's "*"), no members, no shift kinds, a 28-day
    // period, days outside the period: a value or the error box, never a
    // crash.
    ScriptedUi ui;
    ui.allowAnyMsg();
    // Covers no argument, a number too large for 32 bits, text, more arguments than a call takes,
    // an unpaired quote and wildcards.
    const char* const args[] = {"", "1", "-1", "999999999999", "abc", "1,2,3,4,5,6,7,8,9,10,11", "\"", "*,*,*"};
    // The rounds build on each other: the first uses the fixture's roster, the second shortens the
    // period, and the third removes members and kinds while the short period stays.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            SetPeriod(2026, 2, 1, 1);  // 28 days
            作業配列初期化();
        }
        if (round == 2) {
            gModel.Mem_Cnt = gModel.Mem_Rows = 0;
            gModel.Type_Cnt = 0;
            gModel.Type_Table.redim(0, lim::TypeCols);
        }
        for (const char* name : kBuiltinNames)
            for (const char* a : args)
                for (int m : {-1, 0, 1, 200})
                    for (int d : {-40, 0, 1, 28, 31, 99}) {
                        const QString v = EvaluateBuiltin(QString::fromUtf8(name), QString::fromUtf8(a),
                                                          QString::number(m), QString::number(d), QStringLiteral("1"));
                        // Error texts are shown in the box and not returned, so any result has to
                        // stay short whatever the input.
                        EXPECT_LT(v.size(), 64) << name;
                    }
    }
}

}  // namespace
}  // namespace ros::test
