// The schedule re-adjustment on the ward roster after a run: a 日勤 cell
// turned into a rest is proposed, marked, applied and taken back; an empty
// cell, the last day, a cell outside the roster and a cancelled proposal
// change nothing; and the search itself leaves the roster as it found it,
// within its budget and its list of 100.
#include "ward_run.h"
#include "app/readjust.h"
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "support/utf8_text.h"

#include <QDir>

namespace ros::test {
namespace {

class ReadjustTest : public WardRunFixture {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        makeRosterByRun();
        if (HasFatalFailure()) return;
        ui_.allowAnyMsg(false);
        ctl_.load();
    }
    void select(int m, int d) { sheet().userSelect(NamedRange(S("Time_Table")).cell(m, d)); }
    // The first unreserved cell holding kind s before the last day.
    std::pair<int, int> cellOf(qint32 s)
    {
        for (int d = 1; d < gModel.Day_Cnt; ++d)
            for (int m = 1; m <= gModel.Mem_Rows; ++m)
                if (gModel.Time_Table(m, d) == s && gModel.Reserve_Table(m, d) == 0) return {m, d};
        return {0, 0};
    }
    xl::CellFormat format(int m, int d) { return NamedRange(S("Time_Table")).cell(m, d).format(); }

    ReadjustController ctl_;
};

TEST_F(ReadjustTest, ADayShiftBecomesARestAndCanBeTakenBack)
{
    const qint32 day = ShiftNoOfName(S("日勤"));
    const auto [m, d] = cellOf(day);
    ASSERT_GT(m, 0);
    select(m, d);
    ASSERT_TRUE(ctl_.tick());
    EXPECT_EQ(ctl_.selection().kindName, S("日勤"));
    EXPECT_EQ(ctl_.selection().cellText, ShiftAbbr(day));
    EXPECT_FALSE(ctl_.tick()) << "same cell, nothing read again";

    const Array2<qint32> before = gModel.Time_Table;
    const xl::CellFormat cellBefore = format(m, d);
    ui_.answerMsg(answer::Ok, S(" >を休みにしてスケジュールを再調整します！"))
        .answerMsg(answer::Ok, S("以下のように勤務を入れ替えて調整します"));
    ctl_.cmd再調整_Click();
    EXPECT_EQ(ui_.pending(), 0u);
    ASSERT_FALSE(ctl_.list().empty());
    EXPECT_EQ(ui_.messages().back().title, S("勤務調整"));
    EXPECT_TRUE(ctl_.canUndo());
    EXPECT_FALSE(gModel.Time_Table == before);
    EXPECT_TRUE(IsRestShift(gModel.Time_Table(m, d))) << "the selected shift is a rest now: " << gModel.Time_Table(m, d);
    // Applied: the proposal's blue fill and red borders stay on the sheet.
    for (const ReadjustEntry& e : ctl_.list())
        for (int r : {e.a, e.b}) {
            EXPECT_EQ(format(r, e.d).fill, readjust_colour::kProposalFill);
            EXPECT_EQ(format(r, e.d).edges[xl::Left].color, readjust_colour::kMarkBorder);
            EXPECT_EQ(NamedRange(S("Time_Table")).cell(r, e.d).text(), ShiftAbbr(gModel.Time_Table(r, e.d)));
        }
    const Roster applied = CurrentRoster();
    RecountStatistics();
    EXPECT_TRUE(applied == CurrentRoster()) << "the tallies follow the exchanges";

    ctl_.cmd戻す_Click();
    EXPECT_FALSE(ctl_.canUndo());
    EXPECT_TRUE(gModel.Time_Table == before);
    EXPECT_EQ(format(m, d).fill, cellBefore.fill);
    EXPECT_EQ(format(m, d).edges[xl::Top].color, readjust_colour::kPlainBorder);
}

TEST_F(ReadjustTest, AnEditOfTheSheetAfterTheWindowReadTheRosterIsKept)
{
    const auto [m, d] = cellOf(ShiftNoOfName(S("日勤")));
    ASSERT_GT(m, 0);
    // After the window read the roster, every empty cell of the day is
    // given a night shift by hand.
    const xl::Range t = NamedRange(S("Time_Table"));
    const QString night = ShiftAbbr(ShiftNoOfName(S("夜勤")));
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        if (t.cell(r, d).text().isEmpty()) t.cell(r, d).setValue(Value(night));
    auto dayTexts = [&](int day) {
        QStringList l;
        for (int r = 1; r <= gModel.Mem_Rows; ++r) l << t.cell(r, day).text();
        l.sort();
        return l;
    };
    const QStringList before = dayTexts(d), next = dayTexts(d + 1);
    select(m, d);
    ctl_.tick();
    ui_.allowAnyMsg(true);
    ctl_.cmd再調整_Click();
    // Exchanges only move the day's shifts between members: written from
    // the roster as edited, the day holds the same shifts as before.
    EXPECT_EQ(dayTexts(d), before);
    EXPECT_EQ(dayTexts(d + 1), next);
}

TEST_F(ReadjustTest, NothingChangesForAnEmptyCellTheLastDayOrACancel)
{
    const Array2<qint32> before = gModel.Time_Table;
    // An empty cell.
    int em = 0, ed = 0;
    for (int d = 1; d < gModel.Day_Cnt && !em; ++d)
        for (int m = 1; m <= gModel.Mem_Rows; ++m)
            if (gModel.Time_Table(m, d) == 0) {
                em = m;
                ed = d;
                break;
            }
    ASSERT_GT(em, 0);
    select(em, ed);
    ctl_.tick();
    ui_.answerMsg(answer::Ok, S("選択セルは空白(休み)です！"));
    ctl_.cmd再調整_Click();
    EXPECT_EQ(ui_.messages().back().title, S("無効"));

    // The last day of the period.
    int lm = 0;
    for (int m = 1; m <= gModel.Mem_Rows && !lm; ++m)
        if (gModel.Time_Table(m, gModel.Day_Cnt) > 0) lm = m;
    ASSERT_GT(lm, 0);
    select(lm, gModel.Day_Cnt);
    ctl_.tick();
    ui_.answerMsg(answer::Ok, S("再調整")).answerMsg(answer::Ok, S("調整失敗"));
    ctl_.cmd再調整_Click();

    // A proposal cancelled: roster and colours as before.
    const auto [m, d] = cellOf(ShiftNoOfName(S("日勤")));
    const xl::CellFormat cellBefore = format(m, d);
    select(m, d);
    ctl_.tick();
    ui_.answerMsg(answer::Ok, S("再調整")).answerMsg(answer::Cancel, S("入れ替えますか？"));
    ctl_.cmd再調整_Click();
    EXPECT_FALSE(ctl_.canUndo());
    EXPECT_EQ(format(m, d).fill, cellBefore.fill);
    EXPECT_TRUE(gModel.Time_Table == before);

    // The question itself cancelled.
    ui_.answerMsg(answer::Cancel, S("よろしいですか？"));
    ctl_.cmd再調整_Click();
    EXPECT_TRUE(gModel.Time_Table == before);
    EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(ReadjustTest, TheSearchLeavesTheRosterAsItFoundItWithinItsBounds)
{
    RunScope run;
    Roster& r = CurrentRoster();
    const Roster before = r;
    ReadjustSearch search(CurrentProblem(), r, run.ctx());
    int found = 0, tried = 0;
    for (int d = 1; d <= gModel.Day_Cnt + 1; d += 3)
        for (int m = 0; m <= gModel.Mem_Rows + 1; m += 2) {
            if (d < 1 || m < 1 || m > gModel.Mem_Rows || d > gModel.Day_Cnt || r.Time_Table(m, d) <= 0) {
                EXPECT_EQ(search.Search(d, m), 0) << "outside the roster or empty: " << m << "," << d;
                continue;
            }
            ++tried;
            const int p = search.Search(d, m);
            EXPECT_LE(search.list().size(), size_t(ReadjustSearch::kMaxEntries));
            EXPECT_LE(search.trials(), ReadjustSearch::kTrialBudget);
            if (p > 0) {
                ++found;
                EXPECT_FALSE(search.list().empty());
            } else {
                EXPECT_TRUE(search.list().empty());
            }
            ASSERT_TRUE(r == before) << "member " << m << " day " << d;
        }
    EXPECT_GT(tried, 10);
    EXPECT_GT(found, 0);
    EXPECT_EQ(search.Search(gModel.Day_Cnt, 1), 0) << "the last day";
}

}  // namespace
}  // namespace ros::test
