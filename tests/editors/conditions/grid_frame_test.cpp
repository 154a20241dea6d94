// The shared frame of the condition editors: stored window sizes, the flag
// colour, Enter navigation, cell marks and the member-by-day layout.
#include "editors/conditions/grid_frame.h"
#include "common/colour_codes.h"
#include "model/shift_kinds.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

// Checks the helper functions that the condition-editor grids share. Most tests build a small
// GridData, place the cursor with setRow and setCol, call one helper and read text, colours or
// cursor back from the grid. The layout and cancel tests also go through the globals gModel and
// gFlags, so their results depend on the loaded ward sample and on the flag set just before the
// call.
class GridFrame : public WardSampleFixture {};

TEST_F(GridFrame, StoredSizeBoundsAgainstASixthOfTheScreen)
{
    // The lower bounds are 19200 / 6 = 3200 and 14400 / 6 = 2400. Each dimension is bounded on its
    // own, and null or non-numeric text ends at the bound like a value that is too small.
    struct Case {
        Value w, h;
        qint32 ew, eh;
    } cases[] = {
        {Value(100), Value(9000), 3200, 9000},
        {Value::null(), Value::null(), 3200, 2400},
        {Value(12000), Value(100), 12000, 2400},
        {Value("abc"), Value(2400), 3200, 2400},
    };
    for (const Case& c : cases) {
        qint32 w = 0, h = 0;
        BoundFormSize(c.w, c.h, 19200, 14400, w, h);
        EXPECT_EQ(w, c.ew) << c.w.debugText().toStdString();
        EXPECT_EQ(h, c.eh) << c.h.debugText().toStdString();
    }
    // The bound holds across a save and a load: the width 100 comes back as 3200, while 7000 is
    // above 2400 and comes back unchanged.
    SaveFormSize(6, 100, 7000);
    qint32 w = 0, h = 0;
    LoadFormSize(6, w, h, 19200, 14400);
    EXPECT_EQ(w, 3200);
    EXPECT_EQ(h, 7000);
}

TEST_F(GridFrame, FlagColourTakesOnlyASingleBitAsAShift)
{
    // 8 is 1 << 3, a single bit that stands for kind number 4, so the index is that kind's colour
    // code.
    EXPECT_EQ(FlagColorIndex(8), ShiftColorCode(4));
    EXPECT_EQ(FlagColorIndex(8), 13);
    // 12 has two bits set, 0 has none and -4 is negative. None of them names a single kind, so
    // they share index 15.
    EXPECT_EQ(FlagColorIndex(12), 15);
    EXPECT_EQ(FlagColorIndex(0), 15);
    EXPECT_EQ(FlagColorIndex(-4), 15);
    EXPECT_EQ(FlagColorIndex((1 << 19) + 1), 15);
    EXPECT_EQ(FlagColorIndex(1 << 19), 12);  // number 20 names no kind
}

TEST_F(GridFrame, EnterMovesDownThenToTheNextColumn)
{
    GridData g(4, 3);
    // Rows run from 1 to 3 and columns from 1 to 2, as row 0 and column 0 are headers. Enter on
    // the last row goes to row 1 of the next column, and on the last cell it wraps to (1, 1).
    struct Step {
        int r, c, er, ec;
    } steps[] = {{1, 1, 2, 1}, {3, 1, 1, 2}, {3, 2, 1, 1}};
    for (const Step& s : steps) {
        g.setRow(s.r);
        g.setCol(s.c);
        EnterNavigate(g);
        EXPECT_EQ(g.Row(), s.er);
        EXPECT_EQ(g.Col(), s.ec);
    }
}

TEST_F(GridFrame, CtrlClickTogglesAMarkPlainClickClearsAll)
{
    GridData g(3, 4);
    int recoloured = 0, all = 0;
    auto recolour = [&](int r, int c) {
        ++recoloured;
        g.setBackColour(r, c, 0);
    };
    auto recolourAll = [&] { ++all; };
    g.setRow(1);
    g.setCol(2);
    // The two booleans are Ctrl and Shift; the 1 is the first column that may be marked, which is
    // why column 0 is refused below.
    EXPECT_TRUE(CellMarkingMouseUp(g, true, false, 1, recolour, recolourAll));
    EXPECT_TRUE(IsMarkedCell(g, 1, 2));
    EXPECT_TRUE(CellMarkingMouseUp(g, true, false, 1, recolour, recolourAll));
    EXPECT_FALSE(IsMarkedCell(g, 1, 2));
    // Two clicks but one call: marking does not use the callback, unmarking needs it to give the
    // cell its normal colour again.
    EXPECT_EQ(recoloured, 1);
    EXPECT_FALSE(CellMarkingMouseUp(g, true, true, 1, recolour, recolourAll));  // Ctrl+Shift
    g.setCol(0);
    EXPECT_FALSE(CellMarkingMouseUp(g, true, false, 1, recolour, recolourAll));  // not a day column
    EXPECT_TRUE(CellMarkingMouseUp(g, false, false, 1, recolour, recolourAll));
    EXPECT_EQ(all, 1);
    g.setRowSel(2);  // a drag selection leaves the marks
    EXPECT_FALSE(CellMarkingMouseUp(g, false, false, 1, recolour, recolourAll));
}

TEST_F(GridFrame, MemberByDayLayout)
{
    EXPECT_EQ(DayColumnWidth(270, QStringLiteral("1.6")), 432);
    EXPECT_EQ(DayColumnWidth(5, QStringLiteral("2.5")), 12);  // 12.5 to the even neighbour
    EXPECT_EQ(MemberHeaderText(7, QStringLiteral("山田")), QStringLiteral("007 　山田"));
    GridData g;
    MemberDayLayout l;
    l.idWidth = 400;
    l.nameWidth = 1200;
    LayoutMemberDayGrid(g, l, 1);
    // Row 0 holds the day headers, and two columns come before the days, so day d sits in column d
    // + 1.
    EXPECT_EQ(g.Rows(), gModel.Mem_Cnt + 1);
    EXPECT_EQ(g.Cols(), 2 + gModel.Day_Cnt);
    EXPECT_EQ(g.ColWidth(0), 1600);
    // 1 January 2027 is a Friday.
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("01金"));
    // 3 January 2027 is a Sunday and 2 January a Saturday. The second argument changes the
    // Saturday code from 40 to 12.
    EXPECT_EQ(DayHeaderColourCode(QDate(2027, 1, 3), 0), 44);
    EXPECT_EQ(DayHeaderColourCode(QDate(2027, 1, 2), 0), 40);
    EXPECT_EQ(DayHeaderColourCode(QDate(2027, 1, 2), 1), 12);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
}

TEST_F(GridFrame, HighlightFollowsThePressesAndTheSetting)
{
    GridData g(4, 4);
    for (int i = 1; i < 4; ++i) {
        g.setTextMatrix(0, i, QString::number(i));
        g.setTextMatrix(i, 0, QString::number(i));
        g.setBackColour(0, i, 0xE0E0E0);
        g.setBackColour(i, 0, 0xE0E0E0);
    }
    // A separate copy taken before the first press, so later header colours can be compared with
    // the unhighlighted ones.
    const GridData plain = g;
    RowColHighlight h;
    g.setRow(1);
    g.setCol(2);
    h.press(g, false);  // setting off: no colour changes
    EXPECT_EQ(g.backColour(0, 2), plain.backColour(0, 2));
    h.press(g, true);
    EXPECT_NE(g.backColour(0, 2), plain.backColour(0, 2));
    g.setRow(3);
    g.setCol(3);
    h.press(g, true);  // the first row and column come back
    EXPECT_EQ(g.backColour(0, 2), plain.backColour(0, 2));
    EXPECT_EQ(g.backColour(1, 0), plain.backColour(1, 0));
    EXPECT_NE(g.backColour(0, 3), plain.backColour(0, 3));
    EXPECT_EQ(h.row(), 3);
}

TEST_F(GridFrame, CancelAsksOnlyWithUnsavedChanges)
{
    // Cancel must leave both the window and the flag as they were; Ok drops the changes and resets
    // the flag to 0, whether it was -1 or 1.
    struct Case {
        qint32 changed;
        int answerGiven;  // 0: no question
        bool unloads;
        qint32 after;
    } cases[] = {{0, 0, true, 0}, {-1, answer::Cancel, false, -1}, {-1, answer::Ok, true, 0}, {1, answer::Ok, true, 0}};
    for (const Case& c : cases) {
        gFlags.DataChanged = c.changed;
        ScriptedUi ui;
        if (c.answerGiven) ui.answerMsg(c.answerGiven, QStringLiteral("変更を保存せずに終了しますか？"));
        EXPECT_EQ(ConfirmCancelClose(), c.unloads);
        EXPECT_EQ(gFlags.DataChanged, c.after);
    }
}

}  // namespace
}  // namespace ros::test
