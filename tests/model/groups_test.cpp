#include "model/groups.h"

#include "model_fixture.h"

using namespace ros;
using namespace ros::test;

namespace {
class GroupsTest : public ModelFixture {
protected:
    GroupsTest()
    {
        // 1 -> 2 -> 3 -> 1 is a cycle of inclusion.
        setGroups({{1, "病棟A", 3, "2"}, {2, "病棟B", -1, "3"}, {3, "病棟C", 5, "1"}, {4, "外来", 6, ""}});
        setMembers({
            {10, "甲", 3},
            {11, "乙", 4, "1"},
            {12, "丙", -1, "13"},
            {13, "丁", 2, " 4 , 1"},
            {14, "戊", -1},
        });
    }
    static std::vector<qint32> members(qint32 g)
    {
        NumberCollection c;
        GetGroupMembers(g, c);
        return c.items();
    }
};
}  // namespace

TEST_F(GroupsTest, ClosureStopsOnCycles)
{
    for (qint32 g : {1, 2, 3}) {
        NumberCollection c;
        EXPECT_EQ(CollectSubGroups(g, c), 3) << g;
        EXPECT_EQ(c.items().front(), g);
    }
    NumberCollection c;
    CollectSubGroups(1, c);
    EXPECT_EQ(c.items(), (std::vector<qint32>{1, 2, 3}));
    NumberCollection single;
    EXPECT_EQ(CollectSubGroups(4, single), 1);
    NumberCollection none;
    EXPECT_EQ(CollectSubGroups(77, none), 1);  // an unknown group is itself only
}

TEST_F(GroupsTest, Membership)
{
    // Group 1 covers 1, 2, 3: main groups 3 (甲) and 2 (丁), auxiliary 1 (乙, 丁).
    EXPECT_EQ(members(1), (std::vector<qint32>{11, 13, 10}));
    EXPECT_TRUE(IsMemberInGroup(10, 1));  // main group 3 is inside group 1
    EXPECT_TRUE(IsMemberInGroup(11, 1));  // auxiliary group 1
    EXPECT_FALSE(IsMemberInGroup(11, 2)); // auxiliary lists are not closed over
    EXPECT_FALSE(IsMemberInGroup(12, 3)); // "13" is not 3
    EXPECT_FALSE(IsMemberInGroup(12, 1));
    EXPECT_TRUE(IsMemberInGroup(13, 4));  // " 4 , 1" holds 4
    EXPECT_EQ(members(4), (std::vector<qint32>{11, 13}));
    for (qint32 id : {10, 11, 12, 13, 14}) EXPECT_FALSE(IsMemberInGroup(id, -1)) << id;
    EXPECT_TRUE(members(-1).empty());
    // "*" (999) is every active member, grouped or not; group 0 none.
    EXPECT_EQ(members(999), (std::vector<qint32>{10, 11, 12, 13, 14}));
    EXPECT_TRUE(IsMemberInGroup(14, 999));
    EXPECT_FALSE(IsMemberInGroup(99, 999)) << "no such member";
    EXPECT_TRUE(members(0).empty());
    EXPECT_FALSE(IsMemberInGroup(14, 0));
}

TEST_F(GroupsTest, NameAndColourLookups)
{
    EXPECT_EQ(GroupNameOf(999), QStringLiteral("*"));
    EXPECT_EQ(GroupNameOf(-5), QString());
    EXPECT_EQ(GroupNameOf(3), QStringLiteral("病棟C"));
    EXPECT_EQ(GroupNameOf(9), QStringLiteral("Err"));
    EXPECT_EQ(GroupNoOfName(QStringLiteral("*")), 999);
    EXPECT_EQ(GroupNoOfName(QString()), 0);
    EXPECT_EQ(GroupNoOfName(QStringLiteral("外来")), 4);
    EXPECT_EQ(GroupNoOfName(QStringLiteral("x")), -1);
    EXPECT_EQ(GroupPosOfName(QStringLiteral("病棟B")), 2);
    EXPECT_EQ(GroupColorCode(2), 15);  // no colour
    EXPECT_EQ(GroupColorCode(-1), 15);
    EXPECT_EQ(GroupColorCode(4), 6);
    EXPECT_EQ(GroupColorCode(9), 0);
    EXPECT_EQ(SubGroupListOf(1), QStringLiteral("2"));
    EXPECT_EQ(GroupNumbersOfList(QStringLiteral(" 4 , 1,,x5, -2 ,")), (std::vector<qint32>{4, 1, 0, -2}));
    EXPECT_TRUE(GroupNumbersOfList(QString()).empty());
}

TEST_F(GroupsTest, HolidayShiftCounts)
{
    setKinds({{1, "日勤", "日", 1, 8}, {2, "公休", "公", 0, 0}});
    作業配列初期化();
    gModel.Day_Cnt = 7;
    gModel.Holiday_Flag[1] = 1;
    gModel.Holiday_Flag[7] = 2;
    gModel.Time_Table(1, 1) = 1;
    gModel.Time_Table(1, 7) = 1;
    gModel.Time_Table(2, 1) = 2;
    gModel.Time_Table(3, 7) = 1;
    gModel.Time_Table(1, 3) = 1;  // a working day does not count
    EXPECT_EQ(HolidayShiftDays(1, 0, 1), 2);
    EXPECT_EQ(HolidayShiftDays(1, 7, 2), 0);  // a rest assumed on day 7
    EXPECT_EQ(HolidayShiftDays(3, 1, 1), 2);  // shift 1 assumed on day 1
    EXPECT_EQ(HolidayShiftDays(2, 1, 1), 1);
    EXPECT_EQ(HolidayShiftDays(1, 0, 0), 0);
    EXPECT_EQ(MostHolidayShiftMembers(), QStringLiteral("1,"));
    EXPECT_EQ(LeastHolidayShiftMembers(), QStringLiteral("2,4,5,"));
}
