#include "common/state.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "model/shift_kinds.h"
#include "store/schema_ops.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/ward_data.h"
#include "support/workplace_fixture.h"

#include <QFile>

using namespace ros;
using namespace ros::test;

namespace {

class LoaderCasesTest : public WorkplaceFixture {
protected:
    LoaderCasesTest() { fillWard(cn()); }
    void load()
    {
        ReadPrimeData();
        作業配列初期化();
        要員設定読込();
    }
    FakeMainWindow window_;
};

}  // namespace

TEST_F(LoaderCasesTest, SettingEdgeCases)
{
    put("T_設定値", "許容適用再試行回数", "2");
    put("T_基本設定", "週間勤務日数上限", 0);
    put("T_基本設定", "予定休み日数区分", 1);
    exec(QStringLiteral("UPDATE \"T_名簿\" SET \"グループNo\" = 77 WHERE \"ID\" = 105"));
    ReadPrimeData();
    EXPECT_EQ(gSettings.許容適用再試行回数, 2);
    const QString log = LogText(QStringLiteral("log_analyze.txt"));
    EXPECT_FALSE(log.contains(QStringLiteral("週間勤務日数上限")));
    EXPECT_FALSE(log.contains(QStringLiteral("基点曜日")));
    // Planned figures given as work days: a member without a row has the
    // whole period off and no work days.
    const int r103 = MemberIndexOfId(103);
    EXPECT_EQ(cellNumber(gModel.Member_Table(r103, mcol::予定休み)), 31);
    EXPECT_FLOAT_EQ(gModel.Member_PlanDays[static_cast<size_t>(r103)], 0);
    const int r101 = MemberIndexOfId(101);  // 9 work days
    EXPECT_FLOAT_EQ(gModel.Member_PlanDays[static_cast<size_t>(r101)], 9);
    // A group that no longer exists.
    const int r105 = MemberIndexOfId(105);
    EXPECT_EQ(gModel.Member_Table(r105, mcol::グループNo), Value(-1));
    EXPECT_EQ(gModel.Member_Table(r105, mcol::グループ名), Value(QString()));
    // Weekday-fixed reservations: the period starts on Monday 21 December.
    put("T_PrimeData", "不可予約_曜日固定", Value::null());
    EXPECT_EQ(GetFixedWeekdayOffset(), 0);
    put("T_PrimeData", "不可予約_曜日固定", 1);
    EXPECT_EQ(GetFixedWeekdayOffset(), 2);
}

TEST_F(LoaderCasesTest, UnconvertibleSettingReachesTheCaller)
{
    // An empty field reads as 0 and says so in the log.
    put("T_設定値", "試行回数", Value::null());
    put("T_基本設定", "勤務集中", Value::null());
    ReadPrimeData();
    EXPECT_EQ(gSettings.試行回数, 0);
    EXPECT_FALSE(gSettings.Sw_勤務集中);
    EXPECT_TRUE(LogText(QStringLiteral("log.txt")).contains(QStringLiteral("試行回数 が空です")));
    // Text where a number belongs and an empty rest symbol reach the caller
    // (a number out of range does not: it is brought into range).
    struct Case {
        const char* table;
        const char* column;
        Value value;
        long number;
    } cases[] = {
        {"T_設定値", "試行回数", Value("十"), 13},
        {"T_基本設定", "過去累計使用", Value("たぶん"), 13},
        {"T_基本設定", "休み記号", Value::null(), 94},
    };
    for (const Case& c : cases) {
        WorkplaceFixture::exec(QStringLiteral("SAVEPOINT c"));
        WorkplaceFixture::exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?1").arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column)),
                               {c.value});
        try {
            ReadPrimeData();
            ADD_FAILURE() << c.column << ": no error";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), c.number) << c.column;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.column))) << c.column;
        }
        WorkplaceFixture::exec(QStringLiteral("ROLLBACK TO c"));
        WorkplaceFixture::exec(QStringLiteral("RELEASE c"));
    }
}

TEST_F(LoaderCasesTest, FailedTableStopsTheLoad)
{
    exec(QStringLiteral("DROP VIEW IF EXISTS \"Q_Member_Scdl\""));
    exec(QStringLiteral("ALTER TABLE \"T_グループ\" RENAME TO \"T_グループ_old\""));
    ScriptedUi ui;
    ui.allowAnyMsg();
    gModel.Grp_Cnt = 9;
    ReadPrimeData();
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_GE(ui.messages().size(), 1u);
    EXPECT_EQ(gModel.Grp_Cnt, 9);  // groups and later steps were not loaded
}

TEST_F(LoaderCasesTest, RowsBeyondTheLimitsAndWithoutKeys)
{
    // Kinds 9..40 (more than 31), members 201..350 (more than 151 active),
    // a member without ID, requirement rows for a missing kind, a day
    // beyond the table and a Null kind, a rule row numbered 11, a rule
    // member who does not exist.
    db::Transaction tx(cn());
    for (int no = 9; no <= 40; ++no)
        exec(QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\", \"並び順\") VALUES (?1, ?2, ?2, 1, 50)"),
             {no, QStringLiteral("K%1").arg(no)});
    for (int id = 201; id <= 350; ++id)
        exec(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"並び順\", \"氏名\", \"グループNo\") VALUES (?1, 0, 500, 'x', 3)"), {id});
    exec(QStringLiteral("INSERT INTO \"T_Work_要員\" (\"No\", \"日\", \"人数\") VALUES (99, 3, 5), (2, 40, 1), (NULL, 3, 1), (2, -1, 1)"));
    exec(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Sub\" (\"No\", \"Id\") VALUES (2, 999999), (11, 101), (NULL, 102)"));
    // A rule row without a number is possible only in a table left without
    // its key (rows that repeat a number keep it so).
    ASSERT_EQ(schema::DropPrimaryKey(cn(), QStringLiteral("T_Work_組み合せ条件_Group")), 0);
    exec(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\") VALUES (41, 1, 1, 2), (NULL, 1, 1, 2), (3, 1, 1, 55)"));
    tx.commit();
    ScriptedUi ui;
    load();
    EXPECT_EQ(gModel.Type_Cnt, 31);
    EXPECT_EQ(gModel.Type_Table.rowUpper(), 31);
    // At most 150 members, as the roster sheet holds; the log says how many
    // are active and from which ID on they were not loaded.
    EXPECT_EQ(gModel.Mem_Cnt, 150);
    EXPECT_EQ(MemberIdOf(150), 323);  // 27 with a lower display order come first
    EXPECT_EQ(ActiveMembersAtLoad(), 180);
    const QString log = LogText(QStringLiteral("log.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral("31 種を超えています")));
    EXPECT_TRUE(log.contains(QStringLiteral("シフト対象のメンバーは 150 人までです（シフト対象: 180 人）"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ID=324 以降は読み込んでいません"))) << log.toStdString();
    EXPECT_EQ(MemberLimitRefusal(), MemberLimitText(180));
    EXPECT_TRUE(log.contains(QStringLiteral("勤務種別のない要員設定")));
    EXPECT_TRUE(log.contains(QStringLiteral("日付が範囲外")));
    EXPECT_TRUE(log.contains(QStringLiteral("No=41")));
    EXPECT_EQ(gModel.Require_Table(0, 3), 13);  // the missing kind adds nothing
    EXPECT_EQ(gModel.CombNg_Table[2].memberCount(), 0);
    // A group rule over a group that does not exist has no members.
    ASSERT_EQ(gModel.CombNg_Table.size(), 7u);
    EXPECT_EQ(gModel.CombNg_Table[6].memberCount(), 0);
    EXPECT_EQ(ui.messages().size(), 0u);
}

TEST_F(LoaderCasesTest, GroupCyclesAndRulesForEveryGroup)
{
    exec(QStringLiteral("UPDATE \"T_グループ\" SET \"包含Grp\" = '2' WHERE \"グループNo\" = 1"));
    exec(QStringLiteral("UPDATE \"T_グループ\" SET \"包含Grp\" = '3' WHERE \"グループNo\" = 2"));
    exec(QStringLiteral("UPDATE \"T_グループ\" SET \"包含Grp\" = '1' WHERE \"グループNo\" = 3"));
    exec(QStringLiteral("DELETE FROM \"T_グループ\" WHERE \"グループNo\" = 4"));
    exec(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件_Group\""));
    exec(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\", \"条件No\", \"努力\")"
                        " VALUES (2, 4, 2, 999, 'A', 0), (12, 1, 1, 1, NULL, NULL), (13, 1, 0, 1, '', 0)"));
    load();
    for (qint32 g : {1, 2, 3}) {
        NumberCollection c;
        EXPECT_EQ(CollectSubGroups(g, c), 3) << g;
    }
    // Group rule 2 over every group: three member rules, one per group, with
    // the members of that group alone (from the stored query).
    const auto& ng = gModel.CombNg_Table;
    // 6: rule 2 for groups 1, 2, 3; 9: rule 12 (prohibition 7); rule 13 is
    // not in use.
    ASSERT_EQ(ng.size(), 10u);
    EXPECT_EQ(ng[6].memberCount(), 0);   // nobody has main group 1
    EXPECT_EQ(ng[7].memberCount(), 4);   // the leaders
    EXPECT_EQ(ng[8].memberCount(), 18);  // nurses 105..124 without 110 and 120
    for (int r = 6; r <= 8; ++r) {
        EXPECT_EQ(ng[static_cast<size_t>(r)].勤務, 4);
        EXPECT_EQ(ng[static_cast<size_t>(r)].人数, 2);
        EXPECT_EQ(ng[static_cast<size_t>(r)].条件No, QStringLiteral("A"));
    }
    // Rule 12 over group 1 covers groups 1, 2 and 3 through the cycle; the
    // auxiliary group 3 of member 125 does not make it a member of group 1.
    EXPECT_EQ(gModel.CombNgGrp_Table[7].グループ, 1);
    EXPECT_EQ(ng[9].memberCount(), 22);
    EXPECT_EQ(ng[9].条件No, QString());
}
