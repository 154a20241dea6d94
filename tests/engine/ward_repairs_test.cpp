// The repairs and reports on a ward variant of the ward sample (January
// 2027, random series -1): a flexible-staff condition of five on 早番+日勤
// on weekdays, 回数下限 2 for 遅番, a group minimum for 夜勤 and the
// leaders' priority on 日勤.
#include "common/state.h"
#include "engine/count_minimum.h"
#include "model/day_counting.h"
#include "engine/flex_staff.h"
#include "engine/pass_support.h"
#include "engine/priority_assign.h"
#include "engine/shift_reports.h"
#include "engine/warnings.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/run_context.h"
#include "model/roster.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/active_cell.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/recordset.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/repairs.h"
#include "sheet_runs/loaded_reports.h"

#include <QDir>
#include <QStringList>

using namespace ros;
using namespace ros::test;

namespace {

class WardRepairsTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
        gRun.乱数系列 = -1;
        // the repairs are tried on a roster the adjustments have not evened out
        withoutSampleAdjustments();
    }
    static qint32 kindNo(const char* name) { return ShiftNoOfName(QString::fromUtf8(name)); }
    static QString abbrOf(const char* name) { return ShiftAbbr(kindNo(name)); }
};

// With 個人条件_フレックス要員_優先 the attempt secures the flexible staff of
// each day before filling it, and the run ends the same way.
class WardRepairsRunTest : public WardRepairsTest, public ::testing::WithParamInterface<int> {};

TEST_P(WardRepairsRunTest, AfterARunCoverageAndFlexibleStaffHoldAndPriorityIsStable)
{
    startUp();
    ui_.answerDecision(QStringLiteral("frm分析結果"), Value());
    const qint32 leaders = GroupNoOfIndex(1);
    // The group minimum for 夜勤 names the leaders: the last group can never
    // work 夜勤 (impossible on every day), so a minimum there could never be
    // met and the report rightly keeps listing its members.
    sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"回数下限\" = 2 WHERE \"勤務名\" = '遅番'"));
    sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"優先GRP\" = ?1 WHERE \"勤務名\" = '日勤'"), {Value(QString::number(leaders))});
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限"),
          Value(abbrOf("夜勤") + QStringLiteral("\t") + QString::number(leaders) + QStringLiteral("\t2")));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_0"), Value(WeekdayFlexText(5, kindNo("早番"), kindNo("日勤"))));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_優先"), Value(GetParam()));
    for (const char* key : {"フレックス試行回数", "勤務下限Grp試行回数", "優先割当試行回数"})
        PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(key), Value(3));
    強制情報更新(false);

    cmd勤務表作成_Click();
    EXPECT_EQ(gRun.CreateResult, 1);
    ReloadConditions();
    EXPECT_EQ(要員確保状況(), QString());
    EXPECT_EQ(フレックス割当チェック(), QString());
    EXPECT_EQ(勤務回数下限不足(false, false), QString());
    EXPECT_EQ(勤務回数下限Grp不足(), QString());
    const Array2<qint32> before = gModel.Time_Table;
    優先割当処理();
    EXPECT_TRUE(gModel.Time_Table == before) << "a second priority pass changes nothing";
    const Roster kept = CurrentRoster();
    RecountStatistics();
    EXPECT_TRUE(kept == CurrentRoster());
}

INSTANTIATE_TEST_SUITE_P(FlexibleStaffFirst, WardRepairsRunTest, ::testing::Values(0, 1));

TEST_F(WardRepairsTest, ReleaseDialogues)
{
    startUp();
    ui_.answerDecision(QStringLiteral("frm分析結果"), Value());
    強制情報更新(false);
    cmd勤務表作成_Click();
    ReloadConditions();
    const RosterModel& md = gModel;
    auto held = [&](int m) {
        int n = 0;
        for (int d = 1; d <= md.Day_Cnt; ++d) n += md.Time_Table(m, d) != 0 ? 1 : 0;
        return n;
    };
    const int before = held(2);
    const Array2<qint32> start = md.Time_Table;

    const QString id = QString::number(MemberIdOf(2));
    QString wide = id;  // the ID in full-width digits
    for (QChar& c : wide) c = QChar(0xFF10 + (c.unicode() - u'0'));
    ui_.answerInput(QStringLiteral("99999"))
        .answerMsg(answer::Ok, QStringLiteral("入力IDが不正です！"))
        .answerInput(wide + QStringLiteral("　77"))
        .answerMsg(answer::Ok, QStringLiteral("グループ番号が不正です！"))
        .answerInput(wide + QStringLiteral(" "))
        .answerMsg(answer::Ok, QStringLiteral("完了"))
        .answerInput(QString(), true);
    ReleaseShiftsOfMember();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_LT(held(2), before) << "some shifts found an empty partner";
    for (int d = 1; d <= md.Day_Cnt; ++d) {
        if (md.Time_Table(2, d) == start(2, d)) continue;
        EXPECT_EQ(md.Time_Table(2, d), 0) << d;
    }
    const Roster kept = CurrentRoster();
    RecountStatistics();
    EXPECT_TRUE(kept == CurrentRoster());

    ui_.answerInput(QStringLiteral("77"))
        .answerMsg(answer::Ok, QStringLiteral("入力番号が不正です！"))
        .answerInput(QString(), true);
    ReleaseShiftsOfGroup();
    EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(WardRepairsTest, WeeklySurveyDialogue)
{
    startUp();
    ui_.answerInput(QStringLiteral("1 , 2 , 6"))
        .answerMsg(answer::Ok, QStringLiteral("週間勤務日数調査"))
        .answerInput(QStringLiteral("０ "))
        .answerMsg(answer::Cancel, QStringLiteral("週間勤務日数調査"));
    WeeklyWorkSurvey();
    EXPECT_EQ(ui_.pending(), 0u);
    ASSERT_GE(ui_.inputRequests().size(), 2u);
    EXPECT_EQ(ui_.inputRequests()[0].defaultText, QStringLiteral("0 , 1"));
    EXPECT_EQ(ui_.inputRequests()[1].defaultText, QStringLiteral("1 , 2 , 6")) << "the last answer is the next default";
    std::vector<MsgBoxRequest> boxes;
    for (const auto& r : ui_.messages())
        if (r.title.startsWith(QStringLiteral("週間勤務日数調査"))) boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral("勤務 1:") + ShiftAbbr(1) + QStringLiteral("  基点曜日 2:月　NG長:6日")))
        << boxes[0].prompt.left(40).toStdString();
    EXPECT_TRUE(boxes[1].prompt.startsWith(QStringLiteral("勤務 0:全勤務  基点曜日 1:日　NG長:0日")));
    EXPECT_EQ(boxes[0].mode, 1);
    EXPECT_EQ(boxes[0].width, 800);
    // Every member line is as wide as the day heading: columns aligned.
    const QStringList lines = boxes[0].prompt.split(QStringLiteral("\r\n"));
    const int width = gModel.Day_Cnt * 3 + 5;
    for (int i = 5; i < 5 + gModel.Mem_Rows && i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), width) << i;
}

TEST_F(WardRepairsTest, SheetCellInfoKeys)
{
    startUp();
    EXPECT_EQ(SheetCellInfo(QStringLiteral("ROW")).toText(), SheetCellInfo(QStringLiteral("row")).toText());
    EXPECT_EQ(SheetCellInfo(QStringLiteral("Col")).toText(), SheetCellInfo(QStringLiteral("col")).toText());
    EXPECT_TRUE(SheetCellInfo(QStringLiteral("other")).isEmpty());
    ClearTimeTableSheet();
    EXPECT_EQ(named("Time_Table").cell(1, 1).text(), gSettings.休み記号) << "empty cells get the rest symbol";
}

}  // namespace

// A minimum count's group or count that reads as no number (text, an empty
// field) refuses the run before it starts, naming the row: nothing is
// loaded, cleared or published, and no type mismatch is ever shown. 「*」
// (every active member) and 999 read, and the run's sheet ends equal to
// the roster it published, cell by cell.
TEST_F(WardRepairsTest, MinimumCountGroupsAreCheckedBeforeTheRunAndStarIsEveryMember)
{
    startWard();
    const QString night = abbrOf("夜勤"), day = abbrOf("日勤");
    const auto sheetCells = [&] {
        QStringList cells;
        for (int m = 1; m <= gModel.Mem_Rows; ++m)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) cells << named("Time_Table").cell(m, d).text();
        return cells;
    };
    const auto toldTypeMismatch = [&] {
        for (const MsgBoxRequest& r : ui_.messages())
            if (r.prompt.contains(QStringLiteral("型が一致しません"))) return true;
        return false;
    };
    const struct {
        const char* group;
        const char* count;
        const char* told;  // "" when the run goes on
    } cases[] = {
        {"abc", "2", "2 行目（%1）：Grp番号 「abc」"},
        {"", "2", "2 行目（%1）：Grp番号 （空欄）"},
        {"1", "x", "2 行目（%1）：下限回数 「x」"},
        {"1", "", "2 行目（%1）：下限回数 （空欄）"},
    };
    for (const auto& c : cases) {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限"),
              Value(day + QStringLiteral("\t*\t1\t\r\n") + night + QLatin1Char('\t') + QString::fromUtf8(c.group) +
                    QLatin1Char('\t') + QString::fromUtf8(c.count) + QStringLiteral("\t\r\n")));
        const QStringList before = sheetCells();
        const Roster kept = CurrentRoster();
        const size_t told = ui_.messages().size();
        cmd勤務表作成_Click();
        EXPECT_FALSE(LastRunPublished()) << c.group << "/" << c.count;
        EXPECT_EQ(sheetCells(), before) << c.group << "/" << c.count;
        EXPECT_TRUE(CurrentRoster() == kept);
        EXPECT_FALSE(toldTypeMismatch());
        ASSERT_GT(ui_.messages().size(), told);
        const QString refusal = ui_.messages()[told].prompt;
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.told).arg(night))) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QStringLiteral("1 行目"))) << "the 「*」 row reads";
    }

    // 「*」 and 999 both read: the run goes on and ends with the sheet equal
    // to the roster it made.
    for (const char* every : {"*", "999"}) {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限"),
              Value(day + QLatin1Char('\t') + QString::fromUtf8(every) + QStringLiteral("\t1\t\r\n")));
        ui_.answerDecision(QStringLiteral("frm分析結果"), Value());
        cmd勤務表作成_Click();
        EXPECT_TRUE(LastRunPublished()) << every;
        EXPECT_FALSE(toldTypeMismatch()) << every;
        for (int m = 1; m <= gModel.Mem_Rows; ++m)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                ASSERT_EQ(ShiftNoOfAbbr(named("Time_Table").cell(m, d).text()), gModel.Time_Table(m, d))
                    << every << " member row " << m << " day " << d;
        ReloadConditions();
        EXPECT_EQ(勤務回数下限Grp不足(), QString()) << every << ": every member holds a 日勤";
    }
}
