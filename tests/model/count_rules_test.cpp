/*
 * Tests the rules on how often and by whom a shift is worked: upper and lower counts, the reading
 * of the lower-count list, flexible staff conditions and priority groups. The tests write cells
 * and settings into the global model and ask the rule functions directly. Upper limits and
 * priority groups go through PrepareRuleTables first, whereas the lower-count and flexible staff
 * texts are changed between calls without it. The two exchange rules judge the grid as it stands
 * after the exchange, so the cells are set to the result before the question is asked.
 */
#include "model/count_rules.h"

#include "model/rules_fixture.h"
#include "platform/os/error.h"
#include "platform/os/message_text.h"

namespace ros::test {
namespace {

using namespace kind;

class CountRulesTest : public RulesFixture {};

TEST_F(CountRulesTest, UpperCountIsReachedAtTheLimit)
{
    setUpper(夜, 2);
    PrepareRuleTables();
    put(1, 3, 夜);
    // The last argument is a day to leave out of the count, and -1 leaves none out. One night of
    // two still allows another; the second one reaches the limit and turns the answer to true.
    EXPECT_FALSE(回数上限超過判定(1, 夜, -1));
    put(1, 7, 夜);
    EXPECT_TRUE(回数上限超過判定(1, 夜, -1));
    // Without day 7 only the night on day 3 counts, which is 1 of 2. This lets a caller judge a
    // shift that is to be moved away from that day.
    EXPECT_FALSE(回数上限超過判定(1, 夜, 7)) << "the left-out day is not counted";
    EXPECT_FALSE(回数上限超過判定(1, 日, -1));
    EXPECT_EQ(メンバー勤務回数(1, 夜), 2);
    EXPECT_EQ(メンバー勤務回数_除外日(1, 夜, 3), 1);
}

TEST_F(CountRulesTest, LowerCountLinesApplyToTheirOwnGroupOnly)
{
    // A base of 1 for each kind makes a fallback visible: a result of 1 means that no line of the
    // list applied.
    for (int p = 1; p <= gModel.Type_Cnt; ++p) gModel.Type_Table(p, tcol::回数下限) = Value(1);
    // A line holds shift name, group and minimum, separated by tabs. The function takes the
    // member's ID and finds the group itself.
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t1\t3\r\n日\t2\t2\r\n");
    EXPECT_EQ(勤務回数下限取得(夜, 101), 3) << "member 1 is in group 1";
    EXPECT_EQ(勤務回数下限取得(日, 101), 1) << "the group-2 line does not reach group 1";
    EXPECT_EQ(勤務回数下限取得(日, 102), 2);
    EXPECT_EQ(勤務回数下限取得(夜, 102), 1);
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t1\t3\r\n\r\n夜\t1\t5");
    EXPECT_EQ(勤務回数下限取得(夜, 101), 3) << "the list ends at the first empty line";
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t1\t3\r\n夜\t1\t4");
    EXPECT_EQ(勤務回数下限取得(夜, 101), 4) << "the last line wins";
    // The group text is converted when the minimum is asked for, so a bad line stops the caller at
    // that moment.
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\tx\t3");
    // A plain try block is used because the error number has to be checked as well as the throw.
    try {
        勤務回数下限取得(夜, 101);
        ADD_FAILURE() << "a group that is no number raises";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::TypeMismatch);
    }
}

TEST_F(CountRulesTest, LowerCountLinesForEveryGroupNoGroupAndAGroupGone)
{
    for (int p = 1; p <= gModel.Type_Cnt; ++p) gModel.Type_Table(p, tcol::回数下限) = Value(1);
    const struct {
        const char* lines;
        qint32 id;
        int minimum;
        const char* why;
    } cases[] = {
        {"夜\t*\t3", 101, 3, "「*」 reaches group 1"},
        {"夜\t*\t3", 102, 3, "「*」 reaches group 2"},
        {"夜\t999\t3", 101, 3, "\"*\" reaches group 1"},
        {"夜\t999\t3", 102, 3, "\"*\" reaches group 2"},
        {"夜\t0\t3", 101, 1, "group 0 (no group) counts nobody"},
        {"夜\t7\t3", 102, 1, "a group that no longer exists counts nobody"},
        {"夜\t999\t3\r\n夜\t2\t2", 102, 2, "a later line on a group wins over \"*\""},
        {"夜\t999\t3\r\n夜\t2\t2", 101, 3, "... and leaves the other groups on \"*\""},
    };
    for (const auto& c : cases) {
        gSettings.個人条件_勤務回数下限 = QString::fromUtf8(c.lines);
        EXPECT_EQ(勤務回数下限取得(夜, c.id), c.minimum) << c.why;
    }
    // 「*」 is every active member, one without a group too.
    gModel.Member_Table(5, mcol::グループNo) = Value(-1);
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t*\t3");
    EXPECT_EQ(勤務回数下限取得(夜, 105), 3);
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t1\t3");
    EXPECT_EQ(勤務回数下限取得(夜, 105), 1);
}

TEST_F(CountRulesTest, MinimumCountFieldsReadAsTheRunReadsThem)
{
    const struct {
        const char* field;
        bool groupOk;
        qint32 group;
        bool countOk;
        int count;
    } cases[] = {
        {"*", true, 999, false, 0},   {" * ", true, 999, false, 0}, {"999", true, 999, true, 999},
        {"0", true, 0, true, 0},      {"77", true, 77, true, 77},   {" 3 ", true, 3, true, 3},
        {"2.5", true, 2, true, 2},    {"abc", false, 0, false, 0},  {"", false, 0, false, 0},
        {"3x", false, 0, false, 0},   {"**", false, 0, false, 0},   {"inf", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        const QString f = QString::fromUtf8(c.field);
        // No row expects -5, so a reader that reports success without writing its result fails the
        // comparison.
        qint32 g = -5;
        int n = -5;
        EXPECT_EQ(ReadMinimumGroup(f, g), c.groupOk) << c.field;
        // The result is compared on success only; what a refused field leaves in it is not fixed
        // here.
        if (c.groupOk) {
            EXPECT_EQ(g, c.group) << c.field;
        }
        EXPECT_EQ(ReadMinimumCount(f, n), c.countOk) << c.field;
        if (c.countOk) {
            EXPECT_EQ(n, c.count) << c.field;
        }
    }
}

TEST_F(CountRulesTest, MinimumCountFaultsNameEachRowThatWouldStopARun)
{
    EXPECT_TRUE(MinimumCountFaults(QString()).isEmpty());
    EXPECT_TRUE(MinimumCountFaults(QStringLiteral("夜\t*\t3\t\r\n日\t999\t2\t\r\n日\t0\t1\t\r\n夜\t77\t1\t\r\n")).isEmpty())
        << "「*」, 999, 0 and a group gone all read";
    // Rows are numbered from 1 and two faults in one row are joined in one line. Row 6 also has a
    // bad group, but row 5 is empty and ends the list.
    const QString faults =
        MinimumCountFaults(QStringLiteral("夜\t*\t3\t\r\n日\tabc\t2\t\r\n夜\t1\t\t\r\n日\t\tx\t\r\n\r\n夜\tzz\t1\r\n"));
    EXPECT_EQ(faults, QStringLiteral("　2 行目（日）：Grp番号 「abc」 は番号でも「*」でもありません\r\n"
                                     "　3 行目（夜）：下限回数 （空欄） は数字ではありません\r\n"
                                     "　4 行目（日）：Grp番号 （空欄） は番号でも「*」でもありません、下限回数 「x」 は数字ではありません\r\n"))
        << "rows after the list's end (the empty line) are not read";
    // A field is quoted by its start, a control character as its picture.
    EXPECT_EQ(MinimumCountFaults(QStringLiteral("夜\u0007\t") + QString(300, u'9') + QStringLiteral("x\t3\t\r\n")),
              QStringLiteral("　1 行目（夜\u2407）：Grp番号 「") + QString(kQuotedChars, u'9') + QStringLiteral("…」 は番号でも「*」でもありません\r\n"));
    EXPECT_TRUE(MinimumCountRefusalText(faults).contains(faults));
    EXPECT_TRUE(MinimumCountRefusalText(QString()).isEmpty());
}

TEST_F(CountRulesTest, FlexibleStaffConditions)
{
    FlexTable t;
    EXPECT_EQ(フレックス条件表作成(t, -1), 0);
    // Condition A: on day 10 one of 夜/日 held by group 1.
    QString lines[8];
    // Builds a row of 30 tab-separated cells with the value in the cell of day d. Day 10 is cell
    // 9, so nine tabs stand before it.
    auto dayCells = [](int d, const QString& v) {
        QStringList cells;
        for (int i = 0; i < 30; ++i) cells << (i == d - 1 ? v : QString());
        return cells.join(QLatin1Char('\t'));
    };
    lines[0] = dayCells(10, QStringLiteral("1"));
    lines[1] = dayCells(10, QString::number(夜));
    lines[2] = dayCells(10, QString::number(日));
    lines[6] = dayCells(10, QStringLiteral("1"));
    QStringList all;
    for (const QString& l : lines) all << l;
    gSettings.個人条件_フレックス要員[0] = all.join(QStringLiteral("\r\n"));
    EXPECT_EQ(フレックス条件表作成(t, -1), 1);
    EXPECT_EQ(フレックス条件表作成(t, 0), 7);
    EXPECT_EQ(t(1, 9), QString::number(夜));

    // Members 1 and 3 are in group 1, 2 is not. After an exchange member 2
    // holds the night and member 1 the rest: the listed shift left the group.
    put(2, 10, 夜);
    EXPECT_TRUE(フレックス違反判定(10, 1, 2));
    EXPECT_FALSE(フレックス違反判定(10, 1, 3)) << "within the group";
    EXPECT_FALSE(フレックス違反判定(11, 1, 2)) << "no group on that day";
    // The reverse outcome: member 1 of the group holds the night and member 2 has nothing, so the
    // condition is kept.
    put(2, 10, 0);
    put(1, 10, 夜);
    EXPECT_FALSE(フレックス違反判定(10, 1, 2));

    // Without line 6 the condition never applies.
    lines[6].clear();
    all.clear();
    for (const QString& l : lines) all << l;
    gSettings.個人条件_フレックス要員[0] = all.join(QStringLiteral("\r\n"));
    // Restores the grid that was a violation above, so the changed answer comes from the missing
    // line alone.
    put(1, 10, 0);
    put(2, 10, 夜);
    EXPECT_FALSE(フレックス違反判定(10, 1, 2));
}

TEST_F(CountRulesTest, PriorityGroups)
{
    // Nights go to group 1 first.
    for (int p = 1; p <= gModel.Type_Cnt; ++p)
        if (cellInt(gModel.Type_Table(p, tcol::No)) == 夜) gModel.Type_Table(p, tcol::優先GRP) = Value(QStringLiteral("1"));
    PrepareRuleTables();  // the priority groups are compiled with the rule tables
    // After the exchange the outsider (2) holds the night the group member (1) had.
    put(2, 10, 夜);
    put(1, 10, 日);
    EXPECT_TRUE(優先割当違反判定(10, 1, 2));
    // The order of the two members does not matter, so the function must look at both cells to see
    // who holds the night.
    EXPECT_TRUE(優先割当違反判定(10, 2, 1));
    put(3, 10, 夜);
    EXPECT_FALSE(優先割当違反判定(10, 1, 3)) << "both in the group";
    put(4, 10, 日);
    EXPECT_FALSE(優先割当違反判定(10, 2, 4)) << "both outside";
}

}  // namespace
}  // namespace ros::test
