#include "model/prime_loader.h"

#include "common/main_window_services.h"
#include "common/state.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/requirements_loader.h"
#include "model/shift_kinds.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/ward_data.h"
#include "support/workplace_fixture.h"

#include <QFile>

using namespace ros;
using namespace ros::test;

namespace {

class PrimeLoaderTest : public WorkplaceFixture {
protected:
    PrimeLoaderTest()
    {
        fillWard(cn());
    }
    FakeMainWindow window_;
    ScriptedUi ui_;
};

}  // namespace

TEST_F(PrimeLoaderTest, WardSampleLoadsInDisplayOrder)
{
    ReadPrimeData();
    const RosterModel& m = gModel;
    EXPECT_FALSE(gFlags.StopFlag);

    // Kinds ascending by 並び順, then No (公休 and 有給 share 並び順 9).
    ASSERT_EQ(m.Type_Cnt, 8);
    EXPECT_EQ(m.Type_Table(0, 0), Value(8));
    std::vector<qint32> order;
    for (int i = 1; i <= m.Type_Cnt; ++i) order.push_back(ShiftNoAt(i));
    EXPECT_EQ(order, (std::vector<qint32>{2, 1, 3, 4, 5, 8, 6, 7}));
    EXPECT_EQ(ShiftAbbr(4), QStringLiteral("夜"));
    EXPECT_FLOAT_EQ(ShiftHours(7), 7.5f);

    // Members by 並び順 (descending IDs here), those without one last by ID;
    // excluded members 110 and 120 are not loaded.
    ASSERT_EQ(m.Mem_Cnt, 30);
    EXPECT_EQ(m.Mem_Rows, 30);
    std::vector<qint32> ids;
    for (int i = 1; i <= m.Mem_Cnt; ++i) ids.push_back(MemberIdOf(i));
    std::vector<qint32> expected;
    for (int i = 32; i >= 1; --i)
        if (i != 3 && i != 10 && i != 15 && i != 20 && i != 31) expected.push_back(100 + i);
    expected.insert(expected.end(), {103, 115, 131});
    EXPECT_EQ(ids, expected);
    const int r101 = MemberIndexOfId(101);
    EXPECT_EQ(m.Member_Table(r101, mcol::グループ名), Value("リーダー"));
    EXPECT_FLOAT_EQ(m.Member_PlanDays[static_cast<size_t>(r101)], 22);
    EXPECT_FLOAT_EQ(m.Member_Allow[static_cast<size_t>(r101)], 0);
    const int r102 = MemberIndexOfId(102);
    EXPECT_FLOAT_EQ(m.Member_Allow[static_cast<size_t>(r102)], 1);
    const int r103 = MemberIndexOfId(103);  // no planned days off
    EXPECT_FLOAT_EQ(m.Member_PlanDays[static_cast<size_t>(r103)], 31);
    EXPECT_TRUE(IsMemberInGroup(125, 3));  // auxiliary group
    EXPECT_TRUE(IsMemberInGroup(104, 1));  // 病棟 includes the leaders

    // The period runs over the year end.
    EXPECT_EQ(m.基準開始日付, QDate(2026, 12, 21));
    EXPECT_EQ(m.終了日付, QDate(2027, 1, 20));
    EXPECT_EQ(m.Day_Cnt, 31);
    EXPECT_EQ(m.作成期間, QStringLiteral("１ヶ月"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成期間\" FROM \"T_PrimeData\"")), Value(QStringLiteral("１ヶ月")));
    EXPECT_EQ(m.Grp_Cnt, 4);
    EXPECT_EQ(GroupNameOf(3), QStringLiteral("看護師"));
    EXPECT_EQ(m.ColorPalette_Table(0, 0), Value(46));
    EXPECT_EQ(TextColorNoOf(0), 15);
    EXPECT_EQ(gSettings.許容適用再試行回数, 3);
    EXPECT_EQ(gSettings.休み記号, QStringLiteral("／"));
    EXPECT_EQ(gSettings.フラグNo基準, 1);  // no stored masks yet
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("SetMenuChecked mnuDebugRndChange %1").arg(false)));

    EXPECT_EQ(LogLines(QStringLiteral("log_analyze.txt")), (QStringList{
                                  QStringLiteral("作成時間上限\t5 分"),
                                  QStringLiteral("自動再挑戦\tTrue"),
                                  QStringLiteral("試行回数\t30"),
                                  QStringLiteral("許容適用再試行回数\t3"),
                                  QStringLiteral("経過表示\t1"),
                                  QStringLiteral("過去参照スパン\t3 ヶ月"),
                                  QStringLiteral("進行状況表示\t0"),
                                  QStringLiteral("過去累計使用\tTrue"),
                                  QStringLiteral("確保優先\t1"),
                                  QStringLiteral("勤務日数調整\tTrue"),
                                  QStringLiteral("週間勤務日数上限\t5"),
                                  QStringLiteral("基点曜日\t火曜日"),
                                  QStringLiteral("月日数\t31 日"),
                                  QStringLiteral("基準開始日付\t2026/12/21"),
                                  QStringLiteral("作成開始日付\t2026/12/21"),
                                  QStringLiteral("勤務種別\t8 種"),
                                  QStringLiteral("メンバー数\t30 人"),
                              }));
}

TEST_F(PrimeLoaderTest, RequirementsAndCombinationRules)
{
    ReadPrimeData();
    作業配列初期化();
    要員設定読込();
    const RosterModel& m = gModel;
    const int early = ShiftPosOf(2);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(m.Require_Table(early, 1), 3);
    EXPECT_EQ(m.Require_Table(ShiftPosOf(1), 1), 6);
    EXPECT_EQ(m.Require_Table(ShiftPosOf(1), 6), 4);  // Saturday 26 December
    EXPECT_EQ(m.Require_Table(0, 1), 13);
    EXPECT_EQ(m.Require_Table(0, 6), 11);
    // Person rule 1: the excluded member 110 is left out.
    ASSERT_GE(m.CombNg_Table.size(), 2u);
    const CombCond& ng = m.CombNg_Table[1];
    EXPECT_EQ(ng.人数, 2);
    EXPECT_EQ(ng.勤務, 4);
    EXPECT_EQ(ng.memberCount(), 2);
    EXPECT_EQ(ng.Member[1], 101);
    EXPECT_EQ(ng.Member[2], 102);
    // Group rule 26 (requirement) lands at 6 and is expanded to rule 6.
    EXPECT_EQ(m.CombMustGrp_Table[6].グループ, 2);
    ASSERT_EQ(m.CombMust_Table.size(), 7u);
    const CombCond& must = m.CombMust_Table[6];
    EXPECT_EQ(must.勤務, 2);
    EXPECT_EQ(must.努力, 1);
    EXPECT_EQ((std::vector<qint32>(must.Member.begin() + 1, must.Member.begin() + 1 + must.memberCount())),
              (std::vector<qint32>{104, 102, 101, 103}));
    const QStringList lines = LogLines(QStringLiteral("log_analyze.txt"));
    const QStringList tail = lines.mid(17);
    // 31 days: 3 + 2 + 2 every day, 6 on 23 weekdays and 4 on 8 weekend days.
    const int total = 31 * 7 + 23 * 6 + 8 * 4;
    // Planned work days: 20 members with 22 and 10 with 31.
    EXPECT_EQ(tail, (QStringList{
                        QStringLiteral("要求人員数\t%1 人").arg(total),
                        QStringLiteral("可働人員数\t750 人"),
                        QStringLiteral("人員要求率\t%1 %").arg(QString::number(total * 100.0 / 750, 'f', 1)),
                        QStringLiteral("組合せ禁止\t1 個"),
                        QStringLiteral("組合せ必須_Group\t1 個"),
                    }));
}
