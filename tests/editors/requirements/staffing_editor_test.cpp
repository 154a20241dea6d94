// The staffing window's logic on the ward sample: what it shows, the
// summary against the demand analysis, typing and saving the daily grid,
// the quick fill, the combination rules through a save and the engine's
// reader, the texts of tab 5, and that 保存 is whole or nothing.
#include "common/colour_codes.h"
#include "support/build_paths.h"
#include "common/grid_utils.h"
#include "common/lunar.h"
#include "common/state.h"
#include "editors/conditions/ward_sample.h"
#include "editors/requirements/staffing_editor.h"
#include "engine/demand_analysis.h"
#include "model/comb_rules.h"
#include "model/count_rules.h"
#include "model/creation_conditions.h"
#include "model/groups.h"
#include "model/problem.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/lookups.h"
#include "model/requirements_loader.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/db/recordset.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "store/settings.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace ros::test {
namespace {

// Drives the staffing editor's logic without a window: each test gets a fresh copy of the ward
// sample and an editor loaded on it, calls the editor's key, paste and click handlers, then reads
// its fields and the tables behind Cn(). gFlags.DataChanged ties the steps together: 0 after a
// load, -1 once there is an unsaved edit, 1 after a save. Answers for message boxes are queued in
// ui before the call that opens them. A test that changes tables by SQL builds a second editor
// afterwards, because ed has already read its data in SetUp.
class Staffing : public WardSampleFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it copies and opens the database and reads the kinds and members,
        // on which the load at the end of this method depends.
        WardSampleFixture::SetUp();
        // The lunar table the program carries beside itself.
        QDir().mkpath(gPaths.MyPath + QStringLiteral("/parts"));
        // QFile::copy creates no folders, so the mkpath above has to come before it.
        QFile::copy(BuildAppDir(u"/parts/lunar-solar-calendar.txt"),
                    gPaths.MyPath + QStringLiteral("/parts/lunar-solar-calendar.txt"));
        // Stands between the copy and the load, so that the calendar is read from the file just
        // put in place when load() fills the 六曜 row.
        resetLunarCalendar();
        ed.load();
    }
    // The grid row of a shift kind by its abbreviation.
    int rowOf(const QString& abbr) { return ShiftPosOf(LookupShiftNoByAbbr(abbr)) + 3; }
    // Selects the cell and reports the selection change before the first key, as a click would.
    // That makes the first digit start a new number: typing 1 and 2 gives "12", and a second call
    // with 5 on the same cell gives "5", not "125".
    void type(int row, int col, std::initializer_list<int> keys)
    {
        ed.daily.setRow(row);
        ed.daily.setCol(col);
        ed.dailySelChange();
        for (int k : keys) ed.dailyKeyDown(k, false);
    }
    // Stored needs as text, one "No,日,人数;" per row, so a kind 2 asking 5 people on day 5 reads
    // "2,5,5;". The argument goes in front of the ORDER BY and must therefore be a complete WHERE
    // clause; an empty result means that no row matches.
    QString requirementRows(const QString& where = QString())
    {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT \"No\", \"日\", \"人数\" FROM \"T_Work_要員\" ") + where +
                          QStringLiteral(" ORDER BY \"No\", \"日\""));
        QString out;
        for (int r = 0; r < rs.rows(); ++r)
            out += rs.cell(r, 0).toText() + QLatin1Char(',') + rs.cell(r, 1).toText() + QLatin1Char(',') + rs.cell(r, 2).toText() + QLatin1Char(';');
        return out;
    }
    // Every table and setting a save writes.
    QString everything()
    {
        // Tables read by rowid show their rows in stored order. Contents are compared, not the
        // rowids themselves, so a save that deletes rows and inserts the same ones in the same
        // order still compares equal.
        QString out = dump(QStringLiteral("T_Work_要員"), QStringLiteral("rowid")) + dump(QStringLiteral("T_Work_組み合せ条件")) +
                      dump(QStringLiteral("T_Work_組み合せ条件_Sub"), QStringLiteral("rowid")) +
                      dump(QStringLiteral("T_Work_組み合せ条件_Group")) + dump(QStringLiteral("T_曜日別条件"));
        for (const char* k : {"確保条件緩和", "要員設定タブNo", "曜日別条件使用_禁止", "努力目標使用_必須", "個人条件_勤務回数下限",
                              "個人条件_フレックス要員_0", "個人条件_フレックス要員_1", "個人条件_フレックス要員_優先"})
            out += GetDt(QStringLiteral("T_基本設定"), QString::fromUtf8(k)).debugText() + QLatin1Char('|');
        return out;
    }
    // Constructed together with the fixture, before SetUp has opened a database; its data arrive
    // with load().
    StaffingEditor ed;
    // Holds the queued answers and records the boxes shown. A test checks pending() for 0 to prove
    // that the boxes it expected really came.
    ScriptedUi ui;
};

// Checks the freshly loaded grid first, then compares the summary labels with what the engine's
// own analysis computes from the stored tables.
TEST_F(Staffing, WardOpensWithItsGridColoursAndTheDemandAnalysisFigures)
{
    const GridData& g = ed.daily;
    ASSERT_EQ(gModel.Day_Cnt, 31);
    // Eight shift kinds below the heading rows, and one column per day beside the label column.
    EXPECT_EQ(g.Rows(), 8 + reqrow::FirstShift);
    EXPECT_EQ(g.Cols(), 32);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("六曜"));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("稼働可能人数"));
    const qint32 holiday = ColorCodeToRgb(12);
    for (int d = 1; d <= 31; ++d) {
        // Column d stands for the start date plus d - 1 days, so column 1 is the start date
        // itself.
        const QDate date = gModel.基準開始日付.addDays(d - 1);
        // Qt counts Monday as 1 and Sunday as 7, so 6 and above is the weekend.
        const bool weekend = date.dayOfWeek() >= 6;
        // Days 1 and 11 are the two holidays of this month that fall on weekdays; without them the
        // weekend test alone would miss two coloured columns.
        const bool expected = d == 1 || d == 11 || weekend;
        EXPECT_EQ(g.foreColour(0, d) == holiday, expected) << d;
        EXPECT_FALSE(g.TextMatrix(2, d).isEmpty()) << d;
    }
    // Shift labels: number, abbreviation, name, in the kinds' colours.
    EXPECT_TRUE(g.TextMatrix(reqrow::FirstShift, 0).contains(QLatin1Char(':')));
    EXPECT_NE(g.backColour(reqrow::FirstShift, 0), 0);

    // 30 members times 31 days.
    EXPECT_EQ(ed.lbl総人日数, QStringLiteral("930"));
    // Fills gModel from the database before BuildProblem uses it, so the expected figure does not
    // come from the editor's grid.
    作業配列初期化();
    要員設定読込();
    EXPECT_EQ(ed.lbl要求人数, QString::number(ComputeAnalyzeStat(BuildProblem(), 0).要求人員総数));
    EXPECT_EQ(ed.lbl要求人数, QStringLiteral("567"));
    EXPECT_EQ(ed.lbl可働人数, QStringLiteral("568"));
    // 567 of 568 is 0.9982, shown with one decimal.
    EXPECT_EQ(ed.lbl要求率, QStringLiteral("99.8%"));
    // A colour code, not an RGB value: 15 is the ordinary background, and 12 appears when the
    // ratio passes 100 %.
    EXPECT_EQ(ed.ratioBack, 15);
    EXPECT_TRUE(ed.quickFillEnabled);
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_EQ(ed.selectedTab, 1);
}

// Follows one number from the keys through the summary into the table.
TEST_F(Staffing, TypingBuildsANumberAndSaveStoresTheRow)
{
    const int r = rowOf(ShiftAbbr(2));
    type(r, 5, {Qt::Key_1, Qt::Key_2});
    EXPECT_EQ(ed.daily.TextMatrix(r, 5), QStringLiteral("12"));
    // The same cell is selected anew, so this digit replaces the 12 instead of being added to it.
    type(r, 5, {Qt::Key_5});
    EXPECT_EQ(ed.daily.TextMatrix(r, 5), QStringLiteral("5"));
    EXPECT_EQ(gFlags.DataChanged, -1);
    // The summary follows the typing without a call to 集計表示: the day's need drops from 9 to 5,
    // which makes the total 563.
    EXPECT_EQ(ed.lbl要求人数.toInt(), 567 - 4);  // 日勤 of day 5 needed 9

    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    // A save leaves 1, not 0, so that the caller can tell stored changes from no changes at all.
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(requirementRows(QStringLiteral("WHERE \"No\" = 2 AND \"日\" = 5")), QStringLiteral("2,5,5;"));
}

// Writes straight into the grid and recomputes by hand, to see the mark on a day and the colour of
// the ratio both appear and go away again.
TEST_F(Staffing, ADayAskingMoreThanItsMembersIsMarkedAndTheRatioTurnsRed)
{
    GridData& g = ed.daily;
    const int r = ShiftPosOf(2) + 3;
    const int available = g.TextMatrix(reqrow::Available, 3).toInt();
    EXPECT_EQ(g.backColour(reqrow::Available, 3), 0);
    // A rest kind's row counts for nothing.
    int restRow = 0;
    // The loop runs on to the end, so restRow is the row of the last rest kind; the value 0 would
    // mean that the ward has none.
    for (int p = 1; p <= gModel.Type_Cnt; ++p)
        if (IsRestShift(ShiftNoAt(p))) restRow = p + 3;
    ASSERT_GT(restRow, 0);
    g.setTextMatrix(restRow, 3, QStringLiteral("99"));
    // setTextMatrix passes by the key handlers, so nothing is recounted until this call. The 99 on
    // the rest kind must leave the total at 567.
    ed.集計表示();
    EXPECT_EQ(ed.lbl要求人数, QStringLiteral("567"));
    EXPECT_EQ(g.backColour(reqrow::Available, 3), 0);
    // This kind alone now asks for everyone available on day 3, and the needs of the other kinds
    // on that day push the sum above it.
    g.setTextMatrix(r, 3, QString::number(available));
    ed.集計表示();
    EXPECT_EQ(g.backColour(reqrow::Available, 3), 0xFF80FF);
    // Back to a small need: the mark has to be taken away by the next count, not just set once.
    g.setTextMatrix(r, 3, QStringLiteral("1"));
    ed.集計表示();
    EXPECT_EQ(g.backColour(reqrow::Available, 3), 0);
    // Over 100 %: on colour code 12; nothing required: empty.
    for (int d = 1; d <= 31; ++d) g.setTextMatrix(r, d, QStringLiteral("30"));
    // 30 people on 31 days are 930 for this kind alone, against 568 可働, so the ratio is well above
    // 100 %.
    ed.集計表示();
    // Val reads the leading number and stops at the percent sign.
    EXPECT_GT(vb::Val(ed.lbl要求率), 100);
    EXPECT_EQ(ed.ratioBack, 12);
    for (int row = reqrow::FirstShift; row < g.Rows(); ++row)
        for (int d = 1; d <= 31; ++d) g.setTextMatrix(row, d, QString());
    // With no need left there is no ratio to show: the label is empty rather than "0%", and the
    // background returns to 15.
    ed.集計表示();
    EXPECT_EQ(ed.lbl要求率, QString());
    EXPECT_EQ(ed.ratioBack, 15);
}

TEST_F(Staffing, EnterWalksDownThenToTheNextDay)
{
    GridData& g = ed.daily;
    const int last = g.Rows() - 1;
    // From the last kind's row on day 5 the cursor goes to the first kind on day 6, skipping the
    // heading rows.
    type(last, 5, {Qt::Key_Return});
    EXPECT_EQ(g.Row(), reqrow::FirstShift);
    EXPECT_EQ(g.Col(), 6);
    // After the last day there is no next column, so the cursor wraps to day 1.
    type(last, 31, {Qt::Key_Return});
    EXPECT_EQ(g.Col(), 1);
    // Moving the cursor is not an edit and must not make キャンセル ask.
    EXPECT_EQ(gFlags.DataChanged, 0);
}

TEST_F(Staffing, PastedNumbersAreStoredRoundedHalfToEven)
{
    GridData& g = ed.daily;
    const int r = reqrow::FirstShift;
    g.setRow(r);
    g.setCol(1);
    // The leading tab leaves day 1 empty, so the numbers land on days 2 to 5. Both 1.5 and 2.5 are
    // stored as 2, -1 is kept, and the 0 of day 5 gives no row at all, as the expected text below
    // shows.
    ed.dailyPaste(QStringLiteral("\t1.5\t2.5\t-1\t0\r\n"));
    // A block larger than the grid is clipped at its edges.
    g.setRow(g.Rows() - 1);
    // Starting on day 30 of the last row, the block of two lines by four cells has room for its 7
    // and 8 alone; the rest falls outside the grid.
    g.setCol(30);
    ed.dailyPaste(QStringLiteral("7\t8\t9\t10\r\n7\t8\t9\t10\r\n"));
    EXPECT_EQ(g.TextMatrix(g.Rows() - 1, 31), QStringLiteral("8"));
    ui.allowAnyMsg();
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    const qint32 no = ShiftNoAt(1);
    const QString w = QStringLiteral("WHERE \"No\" = %1 AND \"日\" <= 5").arg(no);
    EXPECT_EQ(requirementRows(w), QStringLiteral("%1,2,2;%1,3,2;%1,4,-1;").arg(no));
}

// A need the grid cannot store is refused where it comes in, the paste
// whole, with a box naming its cells; one typed past what a count holds is
// named by 保存, which stores nothing. Nothing is dropped without a word.
TEST_F(Staffing, TextThatIsNoNeedIsRefusedWithItsCellNamed)
{
    // 夜 is followed by the 明け row, which the case with two pasted lines relies on when it names
    // its faulty cell.
    const int r = rowOf(QStringLiteral("夜"));
    const QString before = everything();
    struct Case {
        const char* pasted;
        const char* named;  // the cell's text the box names; "" when taken
        const char* kept;   // day 5 and 6 afterwards
    };
    // In the kept column the two cells are joined by "|", so a lone "|" means that both stayed
    // empty. Accepted text keeps its fraction in the grid (1.5); rounding happens when it is
    // saved.
    const Case cases[] = {
        {"日", "1月5日 の 夜勤（夜）「日」", "|"},
        {"夜", "1月5日 の 夜勤（夜）「夜」", "|"},
        {"3\t夜", "1月6日 の 夜勤（夜）「夜」", "|"},         // a block with one: nothing of it
        {"2\r\n日\t1", "1月5日 の 明け（明）「日」", "|"},  // the next row's text refuses the block
        {"1e9", "1月5日 の 夜勤（夜）「1e9」", "|"},
        {"99999", "1月5日 の 夜勤（夜）「99999」", "|"},
        {"😀", "1月5日 の 夜勤（夜）「😀」", "|"},
        {"1人", "1月5日 の 夜勤（夜）「1人」", "|"},
        {"夜\v1", "1月5日 の 夜勤（夜）「夜\u240B1」", "|"},  // a control character shown as its picture
        {"２\t 3 ", "", "2|3"},  // full-width and blanks: kept as the number
        // Text past the grid's last day lands nowhere and refuses nothing.
        {"4\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t日", "", "4|"},
        {"1.5\t-1", "", "1.5|-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Both cells are emptied first, so that what stands in them afterwards can come from this
        // paste alone.
        ed.daily.setTextMatrix(r, 5, QString());
        ed.daily.setTextMatrix(r, 6, QString());
        ed.daily.setRow(r);
        ed.daily.setCol(5);
        // Reset for each case: a refused paste must leave the flag at 0, an accepted one sets it
        // to -1.
        gFlags.DataChanged = 0;
        const bool refused = *c.named != 0;
        if (refused) ui.answerMsg(answer::Ok, QString::fromUtf8(c.named));
        ed.dailyPaste(QString::fromUtf8(c.pasted));
        EXPECT_EQ(ui.pending(), 0u);
        if (refused) {
            EXPECT_EQ(ui.messages().back().title, QStringLiteral("貼り付けエラー"));
        }
        EXPECT_EQ(ed.daily.TextMatrix(r, 5) + QLatin1Char('|') + ed.daily.TextMatrix(r, 6), QString::fromUtf8(c.kept));
        EXPECT_EQ(gFlags.DataChanged, refused ? 0 : -1);
    }
    // A long cell is quoted by its start, as every message quotes a value.
    const QString pasted = QStringLiteral("夜") + QString(300, u'x');
    // The expected text cuts the value twice, first to what a grid cell holds and then to what a
    // message quotes.
    ui.answerMsg(answer::Ok, QStringLiteral("1月5日 の 夜勤（夜）「") + QuotedValue(pasted.left(kGridCellChars)) + QStringLiteral("」"));
    ed.dailyPaste(pasted);
    EXPECT_EQ(ui.pending(), 0u);
    // 夜 takes up one of the quoted characters, so the run of x in the box has to be shorter than
    // kQuotedChars.
    EXPECT_FALSE(ui.messages().back().prompt.contains(QString(kQuotedChars, u'x')));
    // Digits typed past what a need holds: 保存 names the cell, makes it
    // current, and stores nothing.
    type(r, 7, {Qt::Key_4, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0});
    // Moves the cursor away from the faulty row, so that finding it there afterwards proves that
    // the refused save put it back.
    ed.daily.setRow(reqrow::FirstShift);
    ui.answerMsg(answer::Ok, QStringLiteral("1月7日 の 夜"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("「40000」"))) << ui.messages().back().prompt.toStdString();
    EXPECT_EQ(ed.daily.Row(), r);
    EXPECT_EQ(ed.daily.Col(), 7);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(gFlags.DataChanged, -1);
    // Replaces the 40000, after which the same save goes through.
    type(r, 7, {Qt::Key_4});
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    const QString w = QStringLiteral("WHERE \"No\" = %1 AND \"日\" BETWEEN 5 AND 7").arg(ShiftNoAt(r - 3));
    // Days 5 and 6 still hold the 1.5 and -1 of the last accepted paste, since the refused ones
    // after it wrote nothing; 1.5 is stored as 2.
    EXPECT_EQ(requirementRows(w), QStringLiteral("%1,5,2;%1,6,-1;%1,7,4;").arg(ShiftNoAt(r - 3)));
}

// 保存's check reaches every cell of the daily grid, the last kind's row
// and the last day included, and takes a count up to 32767: one past it is
// named and nothing is stored; the bound itself is stored.
TEST_F(Staffing, TheSaveCheckReachesTheLastCellAndTakesCountsUpTo32767)
{
    const int lastRow = ed.daily.Rows() - 1;
    const int lastDay = ed.daily.Cols() - 1;
    ASSERT_GT(lastRow, reqrow::FirstShift);
    ASSERT_EQ(lastDay, gModel.Day_Cnt);
    // The bound is the same on both sides: 32767 and -32767 are stored, 32768 and -32768 are
    // refused. Corner cells are used because a loop ending one row or one column early would miss
    // them.
    const struct {
        int row, col;
        const char* text;
        bool stored;
    } cases[] = {
        {lastRow, lastDay, "32768", false}, {lastRow, 1, "32768", false},  {reqrow::FirstShift, lastDay, "32768", false},
        {lastRow, lastDay, "-32768", false}, {lastRow, lastDay, "32767", true}, {lastRow, lastDay, "-32767", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.col) + " " + c.text);
        const QString before = everything();
        const QString text = QString::fromUtf8(c.text);
        ed.daily.setTextMatrix(c.row, c.col, text);
        // Set by hand, because writing to the grid directly does not report an edit.
        gFlags.DataChanged = -1;
        // On a refusal the box must quote the text of the cell between the corner brackets.
        ui.answerMsg(answer::Ok, c.stored ? QStringLiteral("保存完了") : QStringLiteral("「") + text + QStringLiteral("」"));
        EXPECT_EQ(ed.cmd閉じる_Click(0), c.stored);
        EXPECT_EQ(ui.pending(), 0u);
        if (c.stored) {
            const QString w = QStringLiteral("WHERE \"No\" = %1 AND \"日\" = %2").arg(ShiftNoAt(c.row - 3)).arg(c.col);
            EXPECT_EQ(requirementRows(w), QStringLiteral("%1,%2,%3;").arg(ShiftNoAt(c.row - 3)).arg(c.col).arg(text));
        } else {
            EXPECT_EQ(ui.messages().back().title, QStringLiteral("入力エラー"));
            EXPECT_EQ(ed.daily.Row(), c.row);
            EXPECT_EQ(ed.daily.Col(), c.col);
            EXPECT_EQ(everything(), before);
        }
        // Clears the cell for the next case, which would otherwise be refused because of this
        // one's leftover value.
        ed.daily.setTextMatrix(c.row, c.col, QString());
    }
}

TEST_F(Staffing, RowsForDaysOrKindsThatNoLongerExistAreDroppedAtTheNextSave)
{
    // Day 32 lies past the 31 days of the month, 27 is a kind the ward does not have, and the
    // third row has no kind at all.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_要員\" VALUES (2, 32, 4), (27, 3, 4), (NULL, 3, 4)"));
    // A second editor is needed, since ed was loaded before these rows were inserted.
    StaffingEditor again;
    again.load();
    ui.allowAnyMsg();
    ASSERT_TRUE(again.cmd閉じる_Click(0));
    // The grid has no cell for such rows, so once the save has written the table from the grid,
    // none of them is left.
    EXPECT_EQ(requirementRows(QStringLiteral("WHERE \"日\" > 31 OR \"No\" = 27 OR \"No\" IS NULL")), QString());
}

// Every edit that 保存 would store makes キャンセル ask.
TEST_F(Staffing, EveryStorableEditMakesCancelAsk)
{
    struct Edit {
        const char* name;
        std::function<void(StaffingEditor&)> run;
    };
    // One entry for each way of editing. Those that ask a question of their own, the quick fill
    // and clearing a row, queue its answer first; the ones on the fifth tab select that tab before
    // they touch its grids.
    const std::vector<Edit> edits = {
        {"digit", [&](StaffingEditor& e) { e.daily.setRow(5); e.daily.setCol(3); e.dailyKeyDown(Qt::Key_4, false); }},
        {"Delete", [&](StaffingEditor& e) { e.daily.setRow(5); e.daily.setCol(3); e.dailyKeyDown(Qt::Key_Delete, false); }},
        {"paste", [](StaffingEditor& e) { e.dailyPaste(QStringLiteral("3")); }},
        {"quick fill", [&](StaffingEditor& e) { ui.answerMsg(answer::Ok, QStringLiteral("簡単転記")); e.cmd簡単転記_Click(); }},
        {"member ticked", [](StaffingEditor& e) { e.tickMember(1, 3, true); }},
        {"day condition", [](StaffingEditor& e) { e.setDayCond(2, 1, true); }},
        {"switch", [](StaffingEditor& e) { e.setDayCondUse(0, true); }},
        {"effort box", [](StaffingEditor& e) { e.setGroupEffort(3, true); }},
        {"day-condition field", [](StaffingEditor& e) { e.setPersonDayCond(2, QStringLiteral("A")); }},
        {"typed count", [](StaffingEditor& e) { e.setPersonCount(2, QStringLiteral("2")); }},
        {"cleared row", [&](StaffingEditor& e) { ui.answerMsg(answer::Ok, QStringLiteral("クリア")); e.clearPersonRow(0); }},
        {"flexible paste", [](StaffingEditor& e) { e.selectTab(5); e.flexPaste(QStringLiteral("2")); }},
        {"minimum-count Delete", [](StaffingEditor& e) { e.selectTab(5); e.minCountKeyDown(Qt::Key_Delete, false); }},
    };
    // A new editor per edit: its load() takes the flag back to 0, so the -1 checked below is
    // caused by this edit and not by the previous one.
    for (const Edit& edit : edits) {
        StaffingEditor e;
        e.load();
        ASSERT_EQ(gFlags.DataChanged, 0) << edit.name;
        edit.run(e);
        EXPECT_EQ(gFlags.DataChanged, -1) << edit.name;
        // Answering キャンセル to the question keeps the editor open and the edit marked as unsaved.
        ui.answerMsg(answer::Cancel, QStringLiteral("保存せずに終了しますか？"));
        EXPECT_FALSE(e.cmd閉じる_Click(1)) << edit.name;
        ASSERT_EQ(ui.pending(), 0u) << edit.name;
        EXPECT_EQ(gFlags.DataChanged, -1) << edit.name;
    }
}

TEST_F(Staffing, CancelAfterAnEditLosesNothingStored)
{
    const QString before = everything();
    ed.dailyKeyDown(Qt::Key_5, false);
    ui.answerMsg(answer::Ok, QStringLiteral("保存せずに終了しますか？"));
    EXPECT_TRUE(ed.cmd閉じる_Click(1));
    // The discarded edit takes its mark with it; the flag is back at the value it had when the
    // editor was loaded.
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_EQ(everything(), before);
    // Without edits it closes at once and leaves DataChanged as it was.
    StaffingEditor again;
    again.load();
    gFlags.DataChanged = 1;  // the planned-days-off editor saved meanwhile
    EXPECT_TRUE(again.cmd閉じる_Click(1));
    EXPECT_EQ(gFlags.DataChanged, 1);
}

// Runs the quick fill in its three modes: 1 by weekday or holiday, 2 by day of the week, 3 by 六曜.
// The tables are changed by SQL between the runs, and modes 2 and 3 are run in new editors.
TEST_F(Staffing, QuickFillByModeWithTheHolidayOverride)
{
    // Sets the mode and whether the holiday column wins over the column of the weekday; the second
    // value matters in mode 2.
    auto setMode = [](int mode, int override) {
        Cn().execute(QStringLiteral("UPDATE \"T_休日\" SET \"指定区分\" = ?1, \"要員曜日指定休日指定\" = ?2"), {Value(mode), Value(override)});
    };
    // The texts of one day from the first kind downwards, joined by "/", with empty cells kept as
    // empty parts.
    auto column = [&](StaffingEditor& e, int d) {
        QStringList l;
        for (int r = reqrow::FirstShift; r < e.daily.Rows(); ++r) l << e.daily.TextMatrix(r, d);
        return l.join(QLatin1Char('/'));
    };
    // Mode 1 on the ward: the column of the kinds with a row.
    ui.answerMsg(answer::Ok, QStringLiteral("休日・平日の最少要員数"));
    ASSERT_TRUE(ed.cmd簡単転記_Click());
    QString weekday, weekend;
    for (int d = 1; d <= 31; ++d) {
        const QDate date = gModel.基準開始日付.addDays(d - 1);
        // Later days overwrite earlier ones, so one sample of each sort of day remains after the
        // loop.
        if (d == 1 || d == 11 || date.dayOfWeek() >= 6) weekend = column(ed, d);
        else weekday = column(ed, d);
    }
    // Leaves out the kinds without a number, so the expected texts below list just the five that
    // have one.
    auto nonEmpty = [](const QString& col) {
        QStringList out;
        for (const QString& v : col.split(QLatin1Char('/')))
            if (!v.isEmpty()) out << v;
        return out.join(QLatin1Char('/'));
    };
    // These add up to 21 on the 19 ordinary days, and the weekend column to 14 on the 12 weekend
    // days and holidays: 399 + 168 = 567, the same total the ward opens with.
    EXPECT_EQ(nonEmpty(weekday), QStringLiteral("3/9/3/3/3"));
    EXPECT_EQ(nonEmpty(weekend), QStringLiteral("2/4/2/3/3"));
    EXPECT_EQ(gFlags.DataChanged, -1);

    // Mode 2: Sunday's numbers on a Sunday holiday unless holidays override.
    Cn().execute(QStringLiteral("UPDATE \"T_休平日要人数\" SET \"日\" = 1, \"月\" = 4, \"休日\" = 9"));
    int holidayMonday = 0;
    for (int d = 1; d <= 31; ++d)
        if (gModel.基準開始日付.addDays(d - 1).dayOfWeek() == 1 && gModel.Holiday_Flag[static_cast<size_t>(d)] > 0 && d == 11)
            holidayMonday = d;
    // Guards the cases below, which need day 11 to be both a Monday and a holiday; a changed
    // sample would fail here first.
    ASSERT_EQ(holidayMonday, 11);
    struct Case {
        int override;
        QString mondayHoliday;
    };
    // Without the override the holiday on a Monday takes the 4 of the Monday column, with it the 9
    // of the holiday column.
    for (const Case& c : {Case{0, QStringLiteral("4")}, Case{1, QStringLiteral("9")}}) {
        setMode(2, c.override);
        StaffingEditor e;
        e.load();
        ui.answerMsg(answer::Ok, QStringLiteral("曜日別"));
        ASSERT_TRUE(e.cmd簡単転記_Click());
        const int r = ShiftPosOf(2) + 3;
        EXPECT_EQ(e.daily.TextMatrix(r, 11), c.mondayHoliday) << c.override;
        // A week later and no holiday, so the override makes no difference here.
        EXPECT_EQ(e.daily.TextMatrix(r, 18), QStringLiteral("4"));  // an ordinary Monday
    }

    // Mode 3: the 仏滅 and 大安 columns; a kind without a row becomes empty.
    setMode(3, 0);
    Cn().execute(QStringLiteral("UPDATE \"T_休平日要人数\" SET \"先勝\" = 1, \"友引\" = 1, \"先負\" = 1, \"仏滅\" = 5, \"大安\" = 6, \"赤口\" = 1"));
    const qint32 first = ShiftNoAt(1);
    // Takes away the numbers of the first kind, so that the fill finds no row for it.
    Cn().execute(QStringLiteral("DELETE FROM \"T_休平日要人数\" WHERE \"勤務種別\" = ?1"), {Value(first)});
    StaffingEditor e;
    e.load();
    const int row = ShiftPosOf(ShiftNoAt(2)) + 3;
    // An old value in the row of that kind: it has to be emptied by the fill, not left standing.
    e.daily.setTextMatrix(reqrow::FirstShift, 1, QStringLiteral("8"));
    ui.answerMsg(answer::Ok, QStringLiteral("六曜"));
    ASSERT_TRUE(e.cmd簡単転記_Click());
    for (int d = 1; d <= 31; ++d) {
        // The expected number is chosen by the name the grid itself shows for the day. 5 and 6
        // differ from the 1 in the other four columns, so a mixed-up column would be noticed.
        const QString rk = e.daily.TextMatrix(reqrow::Rokuyo, d);
        if (rk == QStringLiteral("仏滅")) {
            EXPECT_EQ(e.daily.TextMatrix(row, d), QStringLiteral("5")) << d;
        }
        if (rk == QStringLiteral("大安")) {
            EXPECT_EQ(e.daily.TextMatrix(row, d), QStringLiteral("6")) << d;
        }
        EXPECT_EQ(e.daily.TextMatrix(reqrow::FirstShift, d), QString()) << d;
    }
}

// The question comes before any cell is written, so キャンセル leaves both the cell and the flag as
// they were.
TEST_F(Staffing, QuickFillCancelledChangesNothing)
{
    const QString before = ed.daily.TextMatrix(reqrow::FirstShift + 1, 3);
    ui.answerMsg(answer::Cancel, QStringLiteral("簡単転記"));
    EXPECT_FALSE(ed.cmd簡単転記_Click());
    EXPECT_EQ(ed.daily.TextMatrix(reqrow::FirstShift + 1, 3), before);
    EXPECT_EQ(gFlags.DataChanged, 0);
}

// Reads the rules into gModel before and after a save that edits nothing, and expects the engine
// to find the same rules both times.
TEST_F(Staffing, TheWardsRulesLoadAndSurviveASaveForTheEngine)
{
    auto ticked = [&](int row) {
        int n = 0;
        for (const MemberEntry& m : ed.person[static_cast<size_t>(row)].members) n += m.ticked ? 1 : 0;
        return n;
    };
    EXPECT_FALSE(ed.person[0].shift.isEmpty());
    EXPECT_FALSE(ed.person[5].shift.isEmpty());
    EXPECT_GT(ticked(0), 0);
    EXPECT_GT(ticked(5), 0);
    EXPECT_EQ(ed.person[0].tickedLabel, QString::number(ticked(0)));
    // Just the rows 0 and 5 carry a rule in the ward sample; the other eight open empty.
    for (int r : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(ed.person[static_cast<size_t>(r)].shift.isEmpty()) << r;

    作業配列初期化();
    要員設定読込();
    // Copies, not references: the second 要員設定読込 below refills the tables in gModel.
    const auto ng = gModel.CombNg_Table;
    const auto must = gModel.CombMust_Table;
    const QString members = dump(QStringLiteral("T_Work_組み合せ条件_Sub"), QStringLiteral("rowid"));
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(dump(QStringLiteral("T_Work_組み合せ条件_Sub"), QStringLiteral("rowid")), members);
    // Empty rows are stored too, so the tables have a fixed size after a save: 10 person rules and
    // 40 group rules.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_組み合せ条件\"")).toInt64(), 10);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_組み合せ条件_Group\"")).toInt64(), 40);
    要員設定読込();
    ASSERT_EQ(gModel.CombNg_Table.size(), ng.size());
    for (size_t i = 0; i < ng.size(); ++i) {
        EXPECT_EQ(gModel.CombNg_Table[i].勤務, ng[i].勤務) << i;
        EXPECT_EQ(gModel.CombNg_Table[i].人数, ng[i].人数) << i;
        EXPECT_EQ(gModel.CombNg_Table[i].Member, ng[i].Member) << i;
    }
    for (size_t i = 0; i < must.size() && i < gModel.CombMust_Table.size(); ++i)
        EXPECT_EQ(gModel.CombMust_Table[i].Member, must[i].Member) << i;
}

// Checks the limits of the count and where the refusal leads: to the right tab, row and field.
TEST_F(Staffing, ARuleAskingMoreThanItsTickedMembersIsRefusedAndNothingWritten)
{
    const QString before = everything();
    // A valid edit elsewhere, so that a save which wrote the grid before finding the fault would
    // show up in everything().
    ed.dailyKeyDown(Qt::Key_9, false);
    PersonRow& p = ed.person[1];
    ed.setPersonShift(1, ShiftNameOfNo(ShiftNoAt(2)));
    for (int i = 0; i < 3; ++i) ed.tickMember(1, i, true);
    // Four people out of three ticked members can never come together.
    ed.setPersonCount(1, QStringLiteral("4"));
    ui.answerMsg(answer::Ok, QStringLiteral("メンバー組み合わせ「禁止」条件(人以上・・・)"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("人数入力不正"));
    EXPECT_EQ(ed.selectedTab, 1);
    EXPECT_EQ(ed.faultField.row, 1);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(gFlags.DataChanged, -1);
    // Three of three, and "0", pass.
    p.count = QStringLiteral("3");
    // The check returns true when it finds a fault, so false means that the rules may be saved.
    EXPECT_FALSE(ed.組合せ条件入力チェック());
    p.count = QStringLiteral("0");
    EXPECT_FALSE(ed.組合せ条件入力チェック());
    // A group row of No 11..25 without a group: a 禁止 row, focus on the group.
    GroupRuleRow& g = ed.group[12];
    // Index 12 is the rule with No 13. It gets a shift and a count but no group, which is the
    // fault to be found.
    g.shift = ShiftNameOfNo(ShiftNoAt(2));
    g.count = QStringLiteral("2");
    // Leaves the tab of the faulty rule, so that the check has to bring tab 1 back.
    ed.selectTab(3);
    ui.answerMsg(answer::Ok, QStringLiteral("グループ組み合わせ「禁止」"));
    EXPECT_TRUE(ed.組合せ条件入力チェック());
    EXPECT_EQ(ed.selectedTab, 1);
    EXPECT_EQ(ed.faultField.field, QStringLiteral("group"));
}

// A person rule saved with the count "0" keeps its shift and members and
// is not in use: the engine refuses none of its members.
TEST_F(Staffing, APersonRuleOfNoPeopleIsStoredAndRefusesNothing)
{
    const qint32 shift = ShiftNoAt(2);
    // Row 1 on the screen is stored as No 2, which is why the queries and CombNg_Table below use
    // 2.
    ed.setPersonShift(1, ShiftNameOfNo(shift));
    for (int i = 0; i < 3; ++i) ed.tickMember(1, i, true);
    ed.setPersonCount(1, QStringLiteral("0"));
    ui.allowAnyMsg();
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務\" || ',' || \"人数\" FROM \"T_Work_組み合せ条件\" WHERE \"No\" = 2")).toText(),
              QString::number(shift) + QStringLiteral(",0"));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_組み合せ条件_Sub\" WHERE \"No\" = 2")).toInt64(), 3);

    作業配列初期化();
    要員設定読込();
    // The table is indexed by the No of the rule, and its members are counted from 1.
    const CombCond& rule = gModel.CombNg_Table[2];
    ASSERT_EQ(rule.人数, 0);
    ASSERT_EQ(rule.memberCount(), 3);
    // The ward's own rules left out.
    for (size_t i = 1; i < gModel.CombNg_Table.size(); ++i)
        if (i != 2) gModel.CombNg_Table[i].勤務 = 0;
    // Called after the other rules have been taken out, so that what it prepares reflects the
    // changed table.
    PrepareRuleTables();
    std::vector<int> rows;
    // The rule holds member IDs, while Time_Table and the check want the row of a member.
    for (int e = 1; e <= rule.memberCount(); ++e) rows.push_back(MemberIndexOfId(rule.Member[static_cast<size_t>(e)]));
    for (int d : {1, 15}) {
        // Two of the three members already work the shift. If 0 were taken as a real limit, the
        // third would be refused here, and so would the first on the empty day that follows.
        gModel.Time_Table(rows[0], d) = shift;
        gModel.Time_Table(rows[1], d) = shift;
        EXPECT_EQ(組合せ禁止判定(rows[2], shift, d), 0) << d;
        EXPECT_EQ(組合せ禁止判定(rows[0], shift, d + 1), 0) << d + 1;
    }
}

TEST_F(Staffing, AnyShiftAndTheGroupStarSurviveASave)
{
    // 999 is the stored number for any shift and any group, which the editor shows as "*".
    Cn().execute(QStringLiteral("UPDATE \"T_Work_組み合せ条件\" SET \"勤務\" = 999 WHERE \"No\" = 1"));
    // Deleted first, so that the rule inserted next is the one row with this No.
    Cn().execute(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件_Group\" WHERE \"No\" = 3"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\") VALUES (3, 999, 2, 999)"));
    StaffingEditor e;
    e.load();
    EXPECT_EQ(e.person[0].shift, QStringLiteral("*"));
    EXPECT_EQ(e.group[2].shift, QStringLiteral("*"));
    EXPECT_EQ(e.group[2].group, QStringLiteral("*"));
    EXPECT_EQ(e.group[2].groupTip, QStringLiteral("999 *"));
    ui.allowAnyMsg();
    ASSERT_TRUE(e.cmd閉じる_Click(0));
    // The star goes back as 999; the character itself is not stored.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務\" FROM \"T_Work_組み合せ条件\" WHERE \"No\" = 1")).toInt64(), 999);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務\" || ',' || \"グループ\" FROM \"T_Work_組み合せ条件_Group\" WHERE \"No\" = 3")).toText(),
              QStringLiteral("999,999"));
}

TEST_F(Staffing, TheAlternativeGroupIsCarriedThroughASaveAndAMove)
{
    // The sample's table lacks this column, so the test adds it before the rule is inserted.
    Cn().execute(QStringLiteral("ALTER TABLE \"T_Work_組み合せ条件_Group\" ADD COLUMN \"代替Grp\" int"));
    Cn().execute(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件_Group\" WHERE \"No\" = 5"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\", \"代替Grp\", \"努力\")"
                                " VALUES (5, 2, 1, 1, 2, 1)"));
    StaffingEditor e;
    e.load();
    ASSERT_FALSE(e.group[4].shift.isEmpty());
    // Row 4 is the fifth on screen; down goes to group row 10.
    e.グループ条件行強調(4);
    // The 禁止 list shows the rows 0 to 4 and goes on with 10, because 5 to 9 belong to the other
    // list. The next row below 4 is therefore 10, not 5.
    EXPECT_EQ(e.moveGroupRow(0, +1), 10);
    EXPECT_TRUE(e.group[10].effort);
    EXPECT_EQ(e.group[10].altNo, 2);
    // The highlight travels with the rule, so a second move would carry the same rule on.
    EXPECT_EQ(e.group[10].back, 0xFFE0E0);
    EXPECT_EQ(e.group[4].back, 0);
    EXPECT_TRUE(e.group[4].shift.isEmpty());
    EXPECT_EQ(gFlags.DataChanged, -1);
    ui.allowAnyMsg();
    ASSERT_TRUE(e.cmd閉じる_Click(0));
    // Row 10 is stored as No 11, with its alternative group and its effort mark.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"代替Grp\" || ',' || \"努力\" FROM \"T_Work_組み合せ条件_Group\" WHERE \"No\" = 11")).toText(),
              QStringLiteral("2,1"));
}

TEST_F(Staffing, MovingGroupRowsFollowsTheDisplayOrder)
{
    struct Case {
        int kind, from, dir, to;
    };
    // The result is -1 where the list ends, at its top as well as at its bottom, and for a
    // direction of 0.
    for (const Case& c : {Case{0, 2, 1, 3}, Case{0, 4, 1, 10}, Case{0, 24, 1, -1}, Case{0, 0, -1, -1}, Case{1, 5, -1, -1},
                          Case{1, 9, 1, 25}, Case{1, 25, -1, 9}, Case{0, 3, 0, -1}}) {
        EXPECT_EQ(AdjacentRow(GroupDisplayOrder(c.kind), c.from, c.dir), c.to) << c.from << " " << c.dir;
    }
    EXPECT_EQ(ed.moveGroupRow(0, 1), -1);  // no highlighted row
}

TEST_F(Staffing, DayConditionsAreStoredByColumnPosition)
{
    // Row 2 is stored as No 3. Columns count from Sunday as 0, so 1 is Monday and 5 is Friday; a
    // tick is stored as -1.
    ed.setDayCond(2, 1, true);
    ed.setDayCond(2, 5, true);
    ui.allowAnyMsg();
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"日曜\"||','||\"月曜\"||','||\"火曜\"||','||\"水曜\"||','||\"木曜\"||','||\"金曜\"||','||\"土曜\""
                                         " FROM \"T_曜日別条件\" WHERE \"No\" = 3")).toText(),
              QStringLiteral("0,-1,0,0,0,-1,0"));
}

TEST_F(Staffing, MemberListsSortAsTextAndTheLastOrderFlips)
{
    // Sorted as text, so a longer number can come before a shorter one: "10" stands before "9".
    ed.メンバー一覧並替(0, 2);
    const auto& a = ed.person[0].members;
    for (size_t i = 1; i < a.size(); ++i) EXPECT_LE(QString::number(a[i - 1].id), QString::number(a[i].id));
    // The last order is shared by the lists, so the second click on this head turns it round
    // although it is made in another list.
    ed.メンバー一覧並替(1, 2);  // the same head in another list: descending
    const auto& b = ed.person[1].members;
    for (size_t i = 1; i < b.size(); ++i) EXPECT_GE(QString::number(b[i - 1].id), QString::number(b[i].id));
}

// Spells out the stored texts to the last tab, because the engine's readers split them by
// position.
TEST_F(Staffing, FlexibleAndMinimumCountTextsAreStoredByteForByte)
{
    ed.selectTab(5);
    // Tabs count from 0 here, so 4 is the fifth tab; its grids are set up when the tab is first
    // selected.
    ASSERT_TRUE(ed.tabInitialised(4));
    GridData& a = ed.flexGrid(0);
    ASSERT_EQ(a.Rows(), 8);
    ASSERT_EQ(a.Cols(), 32);
    const qint32 work = ShiftNoAt(2);
    a.setTextMatrix(1, 1, QStringLiteral("2"));
    a.setTextMatrix(2, 1, QString::number(work));
    // "01" is stored as "1" and the "0" on day 2 as an empty cell, which the expected text below
    // shows.
    a.setTextMatrix(7, 1, QStringLiteral("01"));
    a.setTextMatrix(1, 2, QStringLiteral("0"));
    GridData& m = ed.minCount;
    m.setTextMatrix(1, 1, ShiftAbbr(work));
    m.setTextMatrix(1, 2, QStringLiteral("1"));
    m.setTextMatrix(1, 3, QStringLiteral("3"));
    ui.allowAnyMsg();
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    // Each cell is followed by a tab, so an empty line of 31 days is 31 tabs, and one with a
    // single digit on day 1 has 30 more after its own.
    const QString tabs30(30, QLatin1Char('\t'));
    const QString tabs31(31, QLatin1Char('\t'));
    const QString expectA = QStringLiteral("2\t") + tabs30 + QStringLiteral("\r\n") + QString::number(work) + QStringLiteral("\t") + tabs30 +
                            QStringLiteral("\r\n") + tabs31 + QStringLiteral("\r\n") + tabs31 + QStringLiteral("\r\n\r\n\r\n1\t") + tabs30 +
                            QStringLiteral("\r\n");
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_0")).toText(), expectA);
    const QString emptyGrid = QString(tabs31 + QStringLiteral("\r\n")).repeated(4) + QStringLiteral("\r\n\r\n") + tabs31 + QStringLiteral("\r\n");
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_2")).toText(), emptyGrid);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限")).toText(),
              ShiftAbbr(work) + QStringLiteral("\t1\t3\t\r\n"));
    // The engine's readers answer from the stored texts, as the creation
    // conditions load them.
    gSettings.個人条件_勤務回数下限 = NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限")));
    gSettings.個人条件_フレックス要員[0] = NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_0")));
    FlexTable t;
    フレックス条件表作成(t, 0);
    EXPECT_EQ(t(0, 0), QStringLiteral("2"));  // line 0 the total, day 1 at 0
    EXPECT_EQ(t(1, 0), QString::number(work));
    EXPECT_EQ(t(6, 0), QStringLiteral("1"));
    int inGroup = 0;
    // Finds the first member of group 1, the group the stored rule names; the minimum of 3 must
    // hold for that member.
    for (int r = 1; r <= gModel.Mem_Cnt && inGroup == 0; ++r)
        if (IsMemberInGroup(NullToZero(gModel.Member_Table(r, mcol::ID)), 1)) inGroup = r;
    ASSERT_GT(inGroup, 0);
    EXPECT_EQ(勤務回数下限取得(work, NullToZero(gModel.Member_Table(inGroup, mcol::ID))), 3);
    // Reading the text back gives the same grid.
    StaffingEditor e;
    e.load();
    e.selectTab(5);
    EXPECT_EQ(e.flexGrid(0).TextMatrix(7, 1), QStringLiteral("1"));
    EXPECT_EQ(e.minCount.TextMatrix(1, 1), ShiftAbbr(work));
    EXPECT_EQ(e.minCount.TextMatrix(1, 0), QStringLiteral("1"));
    // The heading, the one rule, and an empty row for the next entry.
    EXPECT_EQ(e.minCount.Rows(), 3);
}

TEST_F(Staffing, ARestKindInAFlexibleGridRefusesTheWholeSave)
{
    const QString before = everything();
    ed.selectTab(5);
    ed.flexGrid(0).setTextMatrix(1, 1, QStringLiteral("2"));
    ed.flexGrid(0).setTextMatrix(2, 1, QString::number(ShiftNoAt(2)));
    qint32 rest = 0;
    for (int p = 1; p <= gModel.Type_Cnt; ++p)
        if (IsRestShift(ShiftNoAt(p))) rest = ShiftNoAt(p);
    ASSERT_GT(rest, 0);
    // Grids 0 and 1 are both filled, but the fault is in grid 1: the refusal has to find it behind
    // a valid grid.
    ed.flexGrid(1).setTextMatrix(2, 4, QString::number(rest));
    ed.dailyKeyDown(Qt::Key_9, false);
    // Moves to another tab, so that the failed save must bring the fifth one back and select the
    // faulty grid.
    ed.selectTab(2);
    ui.answerMsg(answer::Ok, QStringLiteral("フレックス要員のデータに保存出来ないデータがあります。"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(ed.selectedTab, 5);
    EXPECT_EQ(ed.flexSelected, 1);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(gFlags.DataChanged, -1);
}

TEST_F(Staffing, MinimumCountRulesAreCheckedAndEmptyRowsSkipped)
{
    ed.selectTab(5);
    const QString abbr = ShiftAbbr(ShiftNoAt(2));
    struct Case {
        QString a, g, n;
        int faultCol;  // 0 = accepted
    };
    // Each entry is one rule as abbreviation, group and count, with the column the cursor must
    // land on when the rule is refused.
    const std::vector<Case> cases = {
        {abbr, QStringLiteral("1"), QStringLiteral("3"), 0},
        {abbr, QStringLiteral("1"), QString(), 3},
        {QStringLiteral("ＸＹ"), QStringLiteral("1"), QStringLiteral("3"), 1},
        {abbr, QStringLiteral("77"), QStringLiteral("3"), 2},
        // Group 0 (members without a group) and "*" (999, every group) are
        // groups a rule may name; negative and fractional numbers are not.
        {abbr, QStringLiteral("0"), QStringLiteral("3"), 0},
        {abbr, QStringLiteral("999"), QStringLiteral("3"), 0},
        {abbr, QStringLiteral("-1"), QStringLiteral("3"), 2},
        {abbr, QStringLiteral("1.5"), QStringLiteral("3"), 2},
        {abbr, QStringLiteral("1"), QStringLiteral("32"), 3},
        {abbr, QStringLiteral("1"), QStringLiteral("abc"), 3},
        // 「*」 is every active member; text that is no number nor 「*」
        // would stop a run: refused, as is a count with text after it.
        {abbr, QStringLiteral("*"), QStringLiteral("3"), 0},
        {abbr, QStringLiteral("abc"), QStringLiteral("3"), 2},
        {abbr, QStringLiteral("**"), QStringLiteral("3"), 2},
        {abbr, QStringLiteral("1"), QStringLiteral("3x"), 3},
        {abbr, QString(), QStringLiteral("3"), 2},
    };
    for (const Case& c : cases) {
        GridData& m = ed.minCount;
        m.setRows(5);
        for (int r = 1; r < 5; ++r)
            for (int col = 1; col <= 3; ++col) m.setTextMatrix(r, col, QString());
        // Row 1 filled, row 2 empty, row 3 the case.
        m.setTextMatrix(1, 1, abbr);
        m.setTextMatrix(1, 2, QStringLiteral("1"));
        m.setTextMatrix(1, 3, QStringLiteral("2"));
        // The case stands below an empty row. The message still has to say row 3, so it names the
        // row on the screen and not the second filled one.
        m.setTextMatrix(3, 1, c.a);
        m.setTextMatrix(3, 2, c.g);
        m.setTextMatrix(3, 3, c.n);
        // An empty cell: the text of its own; a wrong value: what is wrong.
        const bool empty = c.a.isEmpty() || c.g.isEmpty() || c.n.isEmpty();
        if (c.faultCol != 0)
            ui.answerMsg(answer::Ok, empty ? QStringLiteral("「勤務回数下限設定」に、未入力データがあります！\r\n3 行目")
                                           : QStringLiteral("「勤務回数下限設定」の 3 行目に、保存出来ないデータがあります！"));
        QString text;
        const int result = ed.勤務回数下限検査(text);
        if (c.faultCol == 0) {
            EXPECT_EQ(result, 0);
            // The empty row leaves no line in the text, and the group is kept as typed, so "*"
            // stays "*".
            EXPECT_EQ(text, abbr + QStringLiteral("\t1\t2\t\r\n") + abbr + QLatin1Char('\t') + c.g + QStringLiteral("\t3\t\r\n"));
        } else {
            EXPECT_EQ(result, -1) << c.a.toStdString() << c.g.toStdString() << c.n.toStdString();
            EXPECT_EQ(ed.minCount.Row(), 3);
            EXPECT_EQ(ed.minCount.Col(), c.faultCol);
            if (empty) {
                EXPECT_EQ(ui.messages().back().prompt, QStringLiteral("「勤務回数下限設定」に、未入力データがあります！\r\n3 行目"));
            }
        }
    }
}

TEST_F(Staffing, ASaveSaysGroupZeroCountsNobodyAndRefusesAGroupThatIsGone)
{
    const QString abbr = ShiftAbbr(ShiftNoAt(2));
    // A rule on group 0 is stored, with a note that it reaches nobody.
    ed.selectTab(5);
    GridData& m = ed.minCount;
    m.setTextMatrix(1, 1, abbr);
    m.setTextMatrix(1, 2, QStringLiteral("0"));
    m.setTextMatrix(1, 3, QStringLiteral("2"));
    // Two boxes in this order: the note about group 0 does not stop the save, and 保存完了 follows it.
    ui.answerMsg(answer::Ok, QStringLiteral("グループ 0（グループなし）")).answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(std::any_of(ui.messages().begin(), ui.messages().end(),
                            [](const MsgBoxRequest& r) { return r.prompt.contains(QStringLiteral("の 1 行目はグループ 0")); }));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限")).toText(), abbr + QStringLiteral("\t0\t2\t\r\n"));

    // A stored rule whose group was deleted since: the editor shows it and
    // refuses to save it until it is mended; the window stays open.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限"), Value(abbr + QStringLiteral("\t77\t3\t\r\n")));
    // Taken after the rule with the missing group has been planted, so the refused save is
    // compared with that state.
    const QString before = everything();
    StaffingEditor e;
    e.load();
    e.selectTab(5);
    EXPECT_EQ(e.minCount.TextMatrix(1, 2), QStringLiteral("77"));
    ui.answerMsg(answer::Ok, QStringLiteral("該当のグループ番号が存在しない"));
    EXPECT_FALSE(e.cmd閉じる_Click(0));
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(e.minCount.Row(), 1);
    EXPECT_EQ(e.minCount.Col(), 2);
    EXPECT_EQ(everything(), before);
    e.minCount.setTextMatrix(1, 2, QStringLiteral("999"));
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    EXPECT_TRUE(e.cmd閉じる_Click(0)) << "\"*\" needs no note";
    EXPECT_EQ(ui.pending(), 0u);
    // 「*」 itself is no group 0: stored as typed, without the note.
    e.minCount.setTextMatrix(1, 2, QStringLiteral("*"));
    // Remembers how many boxes have been shown, so that an extra note would be counted even though
    // it has no queued answer.
    const size_t told = ui.messages().size();
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    EXPECT_TRUE(e.cmd閉じる_Click(0));
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(ui.messages().size(), told + 1) << "only 保存完了";
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限")).toText(), abbr + QStringLiteral("\t*\t3\t\r\n"));
}

TEST_F(Staffing, TheMinimumCountListGrowsOnlyUnderACompleteRow)
{
    ed.selectTab(5);
    GridData& m = ed.minCount;
    ASSERT_EQ(m.Rows(), 3);  // the numbered row 1 and an empty row 2
    EXPECT_EQ(m.TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(m.TextMatrix(2, 0), QString());
    ed.minCountClick(1);
    EXPECT_EQ(m.Rows(), 3);  // row 1 is not the last row
    ed.minCountClick(2);     // row 1 incomplete
    EXPECT_EQ(m.Rows(), 3);
    // "x" is no abbreviation of the ward: the list grows when the cells are filled, and whether
    // they are valid is checked at the save.
    m.setTextMatrix(1, 1, QStringLiteral("x"));
    m.setTextMatrix(1, 2, QStringLiteral("1"));
    m.setTextMatrix(1, 3, QStringLiteral("1"));
    ed.minCountClick(2);
    EXPECT_EQ(m.Rows(), 4);
    EXPECT_EQ(m.TextMatrix(2, 0), QStringLiteral("2"));
}

TEST_F(Staffing, FlexibleDigitsAppendUntilTheCellChanges)
{
    ed.selectTab(5);
    GridData& g = ed.flexGrid(0);
    g.setRow(1);
    g.setCol(1);
    ed.flexSelChange(0);
    ed.flexKeyDown(0, Qt::Key_1, false);
    ed.flexKeyDown(0, Qt::Key_2, false);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("12"));
    g.setTextMatrix(2, 1, QStringLiteral("5"));
    ed.flexKeyDown(0, Qt::Key_Return, false);
    // Return has moved the cursor down to row 2, where the 3 is added to the 5 already there.
    ed.flexKeyDown(0, Qt::Key_3, false);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("53"));
    g.setRow(7);
    g.setCol(31);
    // From the last row of the last day the cursor wraps to the first cell.
    ed.flexKeyDown(0, Qt::Key_Return, false);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
}

TEST_F(Staffing, TheDialogsOfTabFiveWriteTheCellAndMarkTheWindow)
{
    ed.selectTab(5);
    struct Case {
        const char* name;
        int grid;  // 0 flex A, 3 the minimum-count grid
        int row, col;
        const char* dialog;
        Value answer;
        QString expected;  // the cell afterwards
        bool changed;
    };
    const QString abbr = ShiftAbbr(ShiftNoAt(2));
    // The row or column decides which dialog opens. The shift list answers with two fields: "0"
    // for taken or "1" for cancelled, then an index from 0, so "0\t1" is the second kind. The
    // other list signals a cancel with false, while an empty text is a real answer that clears the
    // cell and counts as an edit.
    const std::vector<Case> cases = {
        {"total", 0, 1, 3, "frm入力_リスト", Value(QStringLiteral("3")), QStringLiteral("3"), true},
        {"total cancelled", 0, 1, 4, "frm入力_リスト", Value(false), QString(), false},
        {"shift", 0, 2, 3, "frm入力_リストボックス", Value(QStringLiteral("0\t1")), QString::number(ShiftNoAt(2)), true},
        {"shift cancelled", 0, 3, 3, "frm入力_リストボックス", Value(QStringLiteral("1\t1")), QString(), false},
        {"group", 0, 7, 3, "frmグループ", Value(2), QStringLiteral("2"), true},
        {"abbreviation", 3, 1, 1, "frm入力_略称", Value(abbr), abbr, true},
        {"group number", 3, 1, 2, "frmグループ", Value(1), QStringLiteral("1"), true},
        {"every member", 3, 1, 2, "frmグループ", Value(999), QStringLiteral("999"), true},
        {"empty minimum", 3, 1, 3, "frm入力_リスト", Value(QString()), QString(), true},
    };
    for (const Case& c : cases) {
        gFlags.DataChanged = 0;
        ui.answerDecision(QString::fromUtf8(c.dialog), c.answer);
        GridData& g = c.grid == 3 ? ed.minCount : ed.flexGrid(c.grid);
        g.setRow(c.row);
        g.setCol(c.col);
        if (c.grid == 3) {
            ed.勤務回数下限入力(c.col);
        } else {
            // フレックス要員入力 takes no argument; it works on the grid named here and on that grid's
            // current cell.
            ed.flexCurrent = c.grid;
            ed.フレックス要員入力();
        }
        EXPECT_EQ(g.TextMatrix(c.row, c.col), c.expected) << c.name;
        EXPECT_EQ(gFlags.DataChanged, c.changed ? -1 : 0) << c.name;
        EXPECT_EQ(ui.pending(), 0u) << c.name;
    }
}

TEST_F(Staffing, AWriteRefusedDuringSaveStoresNothingAndKeepsTheWindowOpen)
{
    // ABORT undoes the failing statement but leaves earlier ones of a transaction standing.
    // Unchanged tables therefore prove that the save itself takes back what it had already
    // written.
    Cn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"T_Work_組み合せ条件_Group\" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString before = everything();
    ed.dailyKeyDown(Qt::Key_9, false);
    // Together with the digit above, this gives the save changes for more than one table.
    ed.setDayCond(0, 0, true);
    // The text raised by the trigger has to reach the user in the box.
    ui.answerMsg(answer::Ok, QStringLiteral("refused"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(gFlags.DataChanged, -1);
}

TEST_F(Staffing, StartTabAndWatchCondition)
{
    struct Case {
        int stored, tab;
    };
    // Stored tab numbers outside the range, 0 and 9 here, open the first tab. The fifth tab is set
    // up at the load just when it is the one that opens.
    for (const Case& c : {Case{0, 1}, Case{5, 5}, Case{9, 1}}) {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("要員設定タブNo"), Value(c.stored));
        StaffingEditor e;
        e.load();
        EXPECT_EQ(e.selectedTab, c.tab) << c.stored;
        EXPECT_EQ(e.tabInitialised(4), c.tab == 5) << c.stored;
        EXPECT_EQ(gFlags.DataChanged, 0);
    }
    ui.answerInput(QStringLiteral("340 , 5 , 2 , -1"));
    EXPECT_TRUE(ed.cmdWatch_Click());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptWatch")).toText(), QStringLiteral("340 , 5 , 2 , -1"));
    EXPECT_EQ(ui.inputRequests().back().title, QStringLiteral("ウォッチ条件"));
    // The second argument stands for キャンセル in the input box. It must not be confused with an empty
    // text that was confirmed, which clears the stored condition further down.
    ui.answerInput(QString(), true);
    EXPECT_FALSE(ed.cmdWatch_Click());
    // One character over the limit of 20 is refused; the 16 characters stored above were within
    // it.
    ui.answerInput(QString(21, QLatin1Char('1')));
    ui.answerMsg(answer::Ok, QStringLiteral("20文字"));
    EXPECT_FALSE(ed.cmdWatch_Click());
    // Neither the cancelled nor the refused input has touched the stored text, blanks included.
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptWatch")).toText(), QStringLiteral("340 , 5 , 2 , -1"));
    ui.answerInput(QString());
    EXPECT_TRUE(ed.cmdWatch_Click());
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptWatch"))), QString());
}

}  // namespace
}  // namespace ros::test
