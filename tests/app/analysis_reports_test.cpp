// The nine report commands of "シフト表解析": the texts of the two run
// reports against golden files, and on the ward roster after a run the box
// each command shows (text, title, size and mode), with one finding forced
// where the ward has none.
#include "ward_run.h"
#include "app/analysis_commands.h"
#include "app/commands.h"
#include "app/fake_app_window.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "support/utf8_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>

namespace ros::test {
namespace {

QString golden(const char* name)
{
    QFile f(dataPath(S("app/") + S(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

class RunReportTextTest : public StateFixture {
protected:
    RunReportTextTest()
    {
        resetModel();
        gModel.基準開始日付 = QDate(2027, 1, 4);  // a Monday
        gModel.Mem_Cnt = gModel.Mem_Rows = 12;
        gModel.Day_Cnt = 31;
        gModel.Member_Table.redim(12, 8);
        gModel.Member_Table(1, 1) = Value(101);
        gModel.Member_Table(1, 2) = Value(S("山田 花子"));
        gModel.Member_Table(12, 1) = Value(7);
        gModel.Member_Table(12, 2) = Value(S("佐藤"));
        gSettings.連続勤務日数上限 = 5;
        gSettings.Fazy_連続勤務日数 = 1;
        gSettings.試行回数 = 3;
        gSettings.連続休み日数上限 = 3;
    }
    ~RunReportTextTest() override { resetModel(); }
};

TEST_F(RunReportTextTest, WorkAndRestRunsWithWeekdayDatesAcrossTheMonthEnd)
{
    const std::vector<WorkRunEntry> work = {{1, 6, 3}, {12, 12, 15}};
    EXPECT_EQ(WorkRunReportText(work, 2), golden("work_run_report.txt"));
    // The count is what the scan found: an allocated row beyond it is not
    // a run.
    EXPECT_EQ(WorkRunReportText(work, 0), QString());
    const std::vector<OffRunEntry> off = {{S("12:7　佐藤"), 4, 27, 12}, {S("1:101　山田 花子"), 9, 1, 1}};
    EXPECT_EQ(OffRunReportText(off, 1), golden("rest_run_report.txt"));
}

class AnalysisReportsTest : public WardRunFixture {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        makeRosterByRun();
        if (HasFatalFailure()) return;
    }
    const MsgBoxRequest& last() const { return ui_.messages().back(); }
};

TEST_F(AnalysisReportsTest, EachReportShowsItsBoxWithTheTitleSizeAndModeOfItsOutcome)
{
    const QString suffix = S(" - Ctrl+C でコピー可");
    struct Case {
        void (*command)();
        const char* empty;  // the text of a clean roster
        const char* title;  // without the suffix
        bool suffixAlways;  // the suffix also on the clean text
        int width, emptyWidth;
        int mode, emptyMode;
    } cases[] = {
        {Sub_mnuChkYoin, "要員確保不足はありません！", "要員確保調査", true, 500, 500, -1, -1},
        {Sub_mnuChkWorkLowLimit, "勤務回数下限未満はありません！", "勤務回数下限調査", true, 500, 500, -1, -1},
        {Sub_mnuChkWorkLowLimitGrp, "勤務回数下限未満はありません！", "勤務回数下限調査", true, 500, 500, -1, -1},
        {Sub_mnuChkDayOffCnt, "連続休み日数の超過はありません！", "連続休み日数超過解析", true, 500, 500, -1, -1},
        {Sub_mnuChkKinsiPattern, "違反はありません！", "連続勤務禁止パターン解析", false, 700, 300, 1, -1},
        {Sub_mnuChkHissuPattern, "違反はありません！", "連続勤務必須パターン解析", false, 750, 300, -1, -1},
        {Sub_mnuChkFlexYoin, "不足無し", "フレックス要員割当解析", false, 300, 300, -1, -1},
    };
    for (const Case& c : cases) {
        const size_t before = ui_.messages().size();
        c.command();
        ASSERT_GT(ui_.messages().size(), before) << c.title;
        const MsgBoxRequest& m = last();
        EXPECT_EQ(m.kind, MsgBoxRequest::Kind::Own) << c.title;
        EXPECT_EQ(m.height, 400) << c.title;
        EXPECT_EQ(m.buttons, btn::OkOnly) << c.title;
        const bool clean = m.prompt == S(c.empty);
        const bool suffixed = c.suffixAlways || !clean;
        EXPECT_EQ(m.title, S(c.title) + (suffixed && c.title != S("フレックス要員割当解析") ? suffix : QString()))
            << c.title;
        EXPECT_EQ(m.width, clean ? c.emptyWidth : c.width) << c.title;
        EXPECT_EQ(m.mode, clean ? c.emptyMode : c.mode) << c.title;
    }

    // The mandatory-member check: its own titles, plain text with findings.
    Sub_mnuHissuMember();
    if (last().title == S("正常結果")) {
        EXPECT_EQ(last().prompt, S("必須メンバー不足は生じていません。"));
        EXPECT_EQ(last().mode, -1);
    } else {
        EXPECT_EQ(last().title, S("不足発生") + suffix);
        EXPECT_TRUE(last().prompt.startsWith(S("メンバー必須条件検査結果\r\n\r\n")));
        EXPECT_EQ(last().mode, 1);
    }
    EXPECT_EQ(last().width, 300);
}

TEST_F(AnalysisReportsTest, ForcedFindingsAreReportedAndTheRosterStaysAsItWas)
{
    const Array2<qint32> before = gModel.Time_Table;
    // Every work run longer than one day is over a limit of one.
    PutDt(S("T_基本設定"), S("連続勤務日数上限"), Value(1));
    PutDt(S("T_基本設定"), S("連続休み日数上限"), Value(1));
    Sub_mnuChkDayOnCnt();
    EXPECT_EQ(last().title, S("連続勤務日数超過発生 - Ctrl+C でコピー可"));
    EXPECT_EQ(last().width, 500);
    EXPECT_EQ(last().height, 400);
    EXPECT_TRUE(last().prompt.startsWith(S("連続勤務日数上限超過（予約以外）：1日\r\n　一日超過許可：")));
    EXPECT_TRUE(last().prompt.contains(QRegularExpression(S("\\d\\d\\(.\\)～\\d\\d\\(.\\)"))));

    Sub_mnuChkDayOffCnt();
    EXPECT_EQ(last().title, S("連続休み日数超過解析 - Ctrl+C でコピー可"));
    EXPECT_TRUE(last().prompt.startsWith(S("自動割当の休みから始まる超過連続数\r\n")));
    EXPECT_TRUE(gModel.Time_Table == before);

    // A clean work-run scan answers with the platform's box.
    PutDt(S("T_基本設定"), S("連続勤務日数上限"), Value(31));
    Sub_mnuChkDayOnCnt();
    EXPECT_EQ(last().kind, MsgBoxRequest::Kind::Platform);
    EXPECT_EQ(last().prompt, S("連続勤務日数の超過はありません！"));
    EXPECT_EQ(last().title, S("ロスタリオ"));
}

TEST_F(AnalysisReportsTest, OneForcedFindingEachIsShownWithTheFindingsTitleAndSize)
{
    const xl::Range t = NamedRange(S("Time_Table"));
    const qint32 night = ShiftNoOfName(S("夜勤")), after = ShiftNoOfName(S("明け"));
    // Day 2 emptied by hand: staffing short.
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        if (gModel.Reserve_Table(m, 2) == 0) t.cell(m, 2).setValue(Value());
    // A night shift without the day after it.
    bool cut = false;
    for (int d = 4; d < gModel.Day_Cnt && !cut; ++d)
        for (int m = 1; m <= gModel.Mem_Rows && !cut; ++m)
            if (gModel.Time_Table(m, d) == night && gModel.Time_Table(m, d + 1) == after) {
                t.cell(m, d + 1).setValue(Value());
                cut = true;
            }
    ASSERT_TRUE(cut);
    sql(S("UPDATE \"T_勤務種別表\" SET \"回数下限\" = 25 WHERE \"勤務名\" = '遅番'"));
    QStringList lines;
    for (int i = 0; i <= 7; ++i) {
        QStringList fields;
        for (int d = 1; d <= 31; ++d)
            fields << (i == 0 ? S("30") : i == 1 ? QString::number(ShiftNoOfName(S("日勤"))) : QString());
        lines << fields.join(QLatin1Char('\t'));
    }
    PutDt(S("T_基本設定"), S("個人条件_フレックス要員_0"), Value(lines.join(S("\r\n"))));

    const QString suffix = S(" - Ctrl+C でコピー可");
    const struct {
        void (*command)();
        const char* title;
        int width;
    } cases[] = {
        {Sub_mnuChkYoin, "要員確保調査 - Ctrl+C でコピー可", 500},
        {Sub_mnuChkHissuPattern, "連続勤務必須パターン解析 - Ctrl+C でコピー可", 750},
        {Sub_mnuChkWorkLowLimit, "勤務回数下限調査 - Ctrl+C でコピー可", 500},
        {Sub_mnuChkFlexYoin, "フレックス要員割当解析", 300},
    };
    for (const auto& c : cases) {
        c.command();
        EXPECT_EQ(last().title, S(c.title));
        EXPECT_EQ(last().width, c.width) << c.title;
        EXPECT_EQ(last().height, 400) << c.title;
    }
    EXPECT_TRUE(last().prompt.startsWith(S("       要求 不足     Grp  勤務番号\r\n") + QString(34, QLatin1Char('-'))));
}

TEST_F(AnalysisReportsTest, ReportsFromTheMenuRestoreTheWindowOrderExceptTheMandatoryMemberCheck)
{
    InstallMainCommands();
    FakeAppWindow app;
    app.topMost = false;
    EXPECT_TRUE(RunCommand(S("mnuHissuMember")));
    EXPECT_FALSE(app.topMost) << "no window-order step";
    EXPECT_TRUE(RunCommand(S("mnuChkYoin")));
    EXPECT_TRUE(app.topMost);
    // With "バックグラウンドで実行" checked the window goes to the bottom.
    window_.SetMenuChecked(S("mnuBackGround"), true);
    EXPECT_TRUE(RunCommand(S("mnuChkKinsiPattern")));
    EXPECT_FALSE(app.topMost);
    ClearCommands();
}

}  // namespace
}  // namespace ros::test
