#include "common/clipboard.h"
#include "common/colour_ui.h"
#include "common/control_utils_ui.h"
#include "common/flex_grid_ui.h"
#include "common/grid_data.h"
#include "common/grid_utils.h"
#include "common/colour_codes.h"
#include "platform/ui/tab_text.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyleOptionViewItem>

namespace ros::test {
namespace {

class GridTest : public StateFixture {};

// A grid of 1 fixed row and column plus rows × cols data cells, every data
// cell "." so writes show.
GridData dotted(int rows, int cols)
{
    GridData g(rows + 1, cols + 1);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) g.setTextMatrix(r, c, r == 0 || c == 0 ? QStringLiteral("H") : QStringLiteral("."));
    return g;
}

QStringList rowsOf(const GridData& g)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) {
        QString line;
        for (int c = 0; c < g.Cols(); ++c) line += g.TextMatrix(r, c).isEmpty() ? QStringLiteral("_") : g.TextMatrix(r, c);
        out << line;
    }
    return out;
}

void select(GridData& g, int r1, int c1, int r2, int c2)
{
    g.setRow(r1);
    g.setCol(c1);
    g.setRowSel(r2);
    g.setColSel(c2);
}

TEST_F(GridTest, RepeatFillWritesTheSelectionAndCurrentCellCollapsesIt)
{
    GridData g = dotted(3, 3);
    g.setFillStyle(GridData::Fill::Repeat);
    select(g, 1, 1, 2, 2);
    g.setText(QStringLiteral("x"));
    g.setCellBackColor(255);
    EXPECT_EQ(rowsOf(g), (QStringList{"HHHH", "Hxx.", "Hxx.", "H..."}));
    EXPECT_EQ(g.backColour(2, 2), 255);
    g.setRow(3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 1);
    g.setFillStyle(GridData::Fill::Single);
    select(g, 3, 1, 3, 3);
    g.setText(QStringLiteral("y"));
    EXPECT_EQ(rowsOf(g).last(), QStringLiteral("Hy.."));
    // Growing keeps the contents; reads outside are empty, writes ignored.
    g.setRows(6);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("x"));
    EXPECT_EQ(g.TextMatrix(9, 9), QString());
    g.setTextMatrix(9, 9, QStringLiteral("z"));
    EXPECT_EQ(g.Rows(), 6);
}

TEST_F(GridTest, PasteTilesOnlyExactMultiplesAndNeverWritesHeadersOrOutside)
{
    {  // 1 × 1 into a 3 × 4 selection fills all twelve cells
        GridData g = dotted(4, 5);
        select(g, 1, 1, 3, 4);
        EXPECT_EQ(FlexPasteText(g, QStringLiteral("A"), QString(), 999), 12);
        EXPECT_EQ(rowsOf(g), (QStringList{"HHHHHH", "HAAAA.", "HAAAA.", "HAAAA.", "H....."}));
    }
    {  // 2 × 2 into 3 × 4 (not a multiple) pastes once at the current cell
        GridData g = dotted(4, 5);
        select(g, 1, 1, 3, 4);
        FlexPasteText(g, QStringLiteral("a\tb\r\nc\td"), QString(), 999);
        EXPECT_EQ(rowsOf(g), (QStringList{"HHHHHH", "Hab...", "Hcd...", "H.....", "H....."}));
    }
    {  // 2 × 2 into 4 × 4 tiles twice each way
        GridData g = dotted(4, 4);
        select(g, 1, 1, 4, 4);
        FlexPasteText(g, QStringLiteral("a\tb\r\nc\td"), QString(), 999);
        EXPECT_EQ(rowsOf(g), (QStringList{"HHHHH", "Habab", "Hcdcd", "Habab", "Hcdcd"}));
    }
    {  // a block reaching beyond the grid, more columns than the grid
        GridData g = dotted(2, 2);
        select(g, 2, 2, 2, 2);
        FlexPasteText(g, QStringLiteral("1\t2\t3\t4\t5\r\n6\t7"), QString(), 999);
        EXPECT_EQ(rowsOf(g), (QStringList{"HHH", "H..", "H.1"}));
    }
    {  // a selection made upwards pastes once; the header row is never written
        GridData g = dotted(2, 2);
        g.setRow(0);
        g.setCol(0);
        FlexPasteText(g, QStringLiteral("p\tq\r\nr\ts"), QString(), 999);
        EXPECT_EQ(rowsOf(g), (QStringList{"HHH", "Hs.", "H.."}));
    }
    {  // Accept "×": "×" and empty values pass, "○" is skipped; MaxCols 2
        GridData g = dotted(1, 5);
        select(g, 1, 1, 1, 1);
        FlexPasteText(g, QStringLiteral("×\t\t○\t×\t×"), QStringLiteral("×"), 999);
        EXPECT_EQ(rowsOf(g).last(), QStringLiteral("H×_.××"));
        GridData h = dotted(1, 5);
        select(h, 1, 1, 1, 1);
        FlexPasteText(h, QStringLiteral("1\t2\t3\t4\t5"), QString(), 2);
        EXPECT_EQ(rowsOf(h).last(), QStringLiteral("H12..."));
    }
    {  // an empty grid and an empty text write nothing
        GridData g(0, 0);
        EXPECT_EQ(FlexPasteText(g, QStringLiteral("a"), QString(), 999), 0);
        GridData h = dotted(1, 1);
        EXPECT_EQ(FlexPasteText(h, QString(), QString(), 999), 0);
    }
}

// Text copied from other programs ends its lines with LF, CR LF or CR, and a
// spreadsheet ends the last line too: the same 2 × 2 block whatever the
// line ends, and the cell under the block keeps its value.
TEST_F(GridTest, PasteSplitsAtEveryLineEndAndDropsTheLastOne)
{
    const char* texts[] = {"a\tb\nc\td", "a\tb\r\nc\td\r\n", "a\tb\rc\td\r", "a\tb\nc\td\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        GridData g = dotted(3, 3);
        select(g, 1, 1, 1, 1);
        EXPECT_EQ(FlexPasteText(g, QString::fromUtf8(text), QString(), 999), 4);
        EXPECT_EQ(rowsOf(g), (QStringList{"HHHH", "Hab.", "Hcd.", "H..."}));
    }
    {  // one value from a spreadsheet: "5" stored, not "5\n"
        GridData g = dotted(2, 2);
        select(g, 1, 1, 1, 1);
        EXPECT_EQ(FlexPasteText(g, QStringLiteral("5\r\n"), QString(), 999), 1);
        EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("5"));
        EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("."));
    }
    {  // a copied empty cell empties one cell; an empty last line is kept
        GridData g = dotted(3, 1);
        select(g, 1, 1, 1, 1);
        EXPECT_EQ(FlexPasteText(g, QStringLiteral("\n"), QString(), 999), 1);
        EXPECT_EQ(rowsOf(g), (QStringList{"HH", "H_", "H.", "H."}));
        GridData h = dotted(3, 1);
        select(h, 1, 1, 1, 1);
        EXPECT_EQ(FlexPasteText(h, QStringLiteral("x\n\n"), QString(), 999), 2);
        EXPECT_EQ(rowsOf(h), (QStringList{"HH", "Hx", "H_", "H."}));
    }
    {  // lines at CR LF, CR or LF, whichever the copying program wrote; none
       // after the last line end, none in the empty text
        GridData g = dotted(4, 1);
        select(g, 1, 1, 1, 1);
        EXPECT_EQ(FlexPasteText(g, QStringLiteral("a\r\n\rb\n"), QString(), 999), 3);
        EXPECT_EQ(rowsOf(g), (QStringList{"HH", "Ha", "H_", "Hb", "H."}));
        EXPECT_EQ(FlexPasteText(g, QString(), QString(), 999), 0);
    }
}

// A paste reads no line of the text below the grid: the lines that land
// from the current row down, and one more that tells whether any was left
// (a block taller than the grid is never tiled), whatever the text holds
// after them. Tens of thousands of lines copied from another program cost
// what the grid's rows cost.
TEST_F(GridTest, APasteReadsNoLineOfTheTextBelowTheGrid)
{
    QString tall;
    for (int i = 0; i < 20'000; ++i) tall += QStringLiteral("%1\t%1\r\n").arg(i % 10);
    const struct {
        const char* what;
        int rows, fromRow;
        QStringList after;
    } cases[] = {
        {"from the first row", 3, 1, {"HHH", "H00", "H11", "H22"}},
        {"from the last row", 3, 3, {"HHH", "H..", "H..", "H00"}},
        {"from the header row", 2, 0, {"HHH", "H11", "H22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridData g = dotted(c.rows, 2);
        select(g, c.fromRow, 1, c.fromRow, 1);
        const qint64 before = TabTextLinesRead();
        FlexPasteText(g, tall, QString(), 999);
        EXPECT_LE(TabTextLinesRead() - before, c.rows - c.fromRow + 1 + 1) << "lines read";
        EXPECT_EQ(rowsOf(g), c.after);
    }
}

TEST_F(GridTest, CopyOfABlockSelectedEitherWayAndPasteThroughTheClipboard)
{
    GridData g = dotted(3, 3);
    g.setTextMatrix(1, 1, QStringLiteral("a"));
    g.setTextMatrix(2, 2, QStringLiteral("d"));
    select(g, 2, 2, 1, 1);
    FlexCopy(g);
    EXPECT_EQ(ClipboardGetTextRetry(), QStringLiteral("a\t.\r\n.\td"));
    select(g, 1, 1, 2, 2);
    EXPECT_EQ(FlexSelectionText(g), QStringLiteral("a\t.\r\n.\td"));
    select(g, 2, 2, 3, 3);
    FlexPaste(g, true, QString(), 999);
    EXPECT_EQ(rowsOf(g), (QStringList{"HHHH", "Ha..", "H.a.", "H..d"}));
}

TEST_F(GridTest, ColumnAtXSizesAndTextOfAllGrids)
{
    gApp.TwipsPerPixelX = 15;
    GridData g(3, 10);
    for (int c = 0; c < 10; ++c) g.setColWidth(c, 600);  // 40 px
    g.setLeftCol(4);
    EXPECT_EQ(GridColAtX(g, 90, 100), 0);    // left of the grid
    EXPECT_EQ(GridColAtX(g, 200, 100), 5);   // inside the second scrollable column on screen
    EXPECT_EQ(GridColAtX(g, 5000, 100), 9);  // right of every column
    EXPECT_FLOAT_EQ(GridTotalWidth(g), 6000);
    g.setRowHeight(1, 0);
    EXPECT_FLOAT_EQ(GridTotalHeight(g), 2 * GridData::kDefaultRowHeight);

    GridData a(2, 2);
    a.setTextMatrix(0, 0, QStringLiteral("x"));
    a.setRowHeight(1, 0);  // hidden rows count here
    GridData b(1, 1);
    a.setRow(1);
    EXPECT_EQ(FlexGridsToText({&a, &b}), QStringLiteral("x\t\t\r\n\t\t\r\n\t\r\n"));
    EXPECT_EQ(a.Row(), 1);
}

TEST_F(GridTest, HighlightComplementsHeaderCellsAndASecondCallRestores)
{
    GridData g(4, 6);
    g.setTextMatrix(2, 0, QStringLiteral("002 山田"));
    g.setTextMatrix(0, 4, QStringLiteral("4日"));
    g.setBackColour(2, 0, RgbValue(255, 255, 204));
    g.setForeColour(0, 4, RgbValue(255, 0, 0));
    HighlightGridRowCol(g, 2, 4, 3);
    EXPECT_EQ(g.backColour(2, 0), RgbValue(0, 0, 51));
    EXPECT_EQ(g.foreColour(0, 4), RgbValue(0, 255, 255));
    EXPECT_EQ(g.backColour(0, 4), 16777214);  // unset (0) clamps to 1 first
    HighlightGridRowCol(g, 2, 4, 3);
    EXPECT_EQ(g.backColour(2, 0), RgbValue(255, 255, 204));
    EXPECT_EQ(g.foreColour(0, 4), RgbValue(255, 0, 0));
    // Empty header cells are left alone; a zero-wide column 0 moves to 1.
    g.setColWidth(0, 0);
    g.setTextMatrix(3, 1, QStringLiteral("x"));
    HighlightGridRowCol(g, 3, 5, 3);
    EXPECT_NE(g.backColour(3, 1), 0);
    EXPECT_EQ(g.backColour(0, 5), 0);
    EXPECT_TRUE(g.Redraw());
}

TEST_F(GridTest, CellMarksFrameTheAbbreviationColour)
{
    GridData g(3, 3);
    g.setTextMatrix(1, 1, QStringLiteral("日"));
    g.setRow(1);
    g.setCol(1);
    GridSetCellMark(g, 9, 3);
    EXPECT_EQ(g.cellMark(1, 1).markColour, ColorCodeToRgb(9));
    EXPECT_EQ(g.cellMark(1, 1).lineWidth, 3);
    EXPECT_EQ(g.CellAlignment(), GridData::CenterTop);
    GridRepaintMarks(g, 0);  // code 0 removes every mark
    EXPECT_EQ(g.cellMark(1, 1).markColour, 0);
    EXPECT_NE(g.backColour(1, 1), 0);
}

TEST_F(GridTest, WidgetSelectsWithKeysAndMouseAndScrolls)
{
    FlexGrid grid;
    grid.resize(300, 200);
    GridData& d = grid.data();
    d.setRows(40);
    d.setCols(30);
    d.setRow(1);
    d.setCol(1);
    int moves = 0;
    grid.onRowColChange = [&] { ++moves; };
    grid.show();
    QApplication::processEvents();
    auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(&grid, &e);
    };
    key(Qt::Key_Down);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(d.Row(), 2);
    EXPECT_EQ(d.Col(), 1);
    EXPECT_EQ(d.ColSel(), 3);
    EXPECT_EQ(moves, 1);
    key(Qt::Key_Up);
    key(Qt::Key_Up);  // never into the fixed row
    EXPECT_EQ(d.Row(), 1);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(d.Row(), 39);
    EXPECT_EQ(d.Col(), 29);
    EXPECT_GT(d.TopRow(), 1);  // scrolled to show it
    EXPECT_GT(d.LeftCol(), 1);
    EXPECT_FALSE(grid.cellRect(39, 29).isEmpty());

    // A handler that takes a key stops the default move.
    grid.onKeyDown = [](QKeyEvent* e) { return e->key() == Qt::Key_Left; };
    key(Qt::Key_Left);
    EXPECT_EQ(d.Col(), 29);

    d.setTopRow(1);
    d.setLeftCol(1);
    const QRect cell = grid.cellRect(3, 2);
    ASSERT_FALSE(cell.isEmpty());
    int clicks = 0;
    grid.onClick = [&] { ++clicks; };
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), grid.viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, cell.center(), grid.viewport()->mapToGlobal(cell.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
    EXPECT_EQ(d.Row(), 3);
    EXPECT_EQ(d.Col(), 2);
    EXPECT_EQ(clicks, 1);
    int r = -1, c = -1;
    EXPECT_TRUE(grid.cellAt(cell.center(), &r, &c));
    EXPECT_EQ(r, 3);
    // A hidden column has no rectangle.
    d.setColWidth(2, 0);
    EXPECT_TRUE(grid.cellRect(3, 2).isEmpty());
    grid.grab();  // paints without trouble
}

// The shortcut menu acts on the current cell: a right-click on a cell makes
// it current before the menu's handler runs; inside the selection the block
// stays; on a fixed cell or beside the cells nothing moves.
TEST_F(GridTest, ARightClickMovesTheCurrentCellBeforeTheMenu)
{
    FlexGrid grid;
    grid.resize(400, 300);
    GridData& d = grid.data();
    d.setRows(6);
    d.setCols(4);
    d.setFixedRows(1);
    d.setFixedCols(1);
    d.setRow(1);
    d.setCol(1);
    grid.show();
    QApplication::processEvents();
    QPoint seenByMenu(-1, -1);
    grid.onMouseDown = [&](QMouseEvent* e) {
        if (e->button() == Qt::RightButton) seenByMenu = QPoint(d.Col(), d.Row());
    };
    auto rightClick = [&](const QPoint& at) {
        seenByMenu = QPoint(-1, -1);
        QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(QPointF(at)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(QPointF(at)), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &release);
    };
    rightClick(grid.cellRect(4, 3).center());
    EXPECT_EQ(seenByMenu, QPoint(3, 4));
    EXPECT_EQ(d.selTop(), 4);
    EXPECT_EQ(d.selRight(), 3);

    // Inside a selected block: the block stays for copy and cut.
    d.setRow(2);
    d.setCol(1);
    d.setRowSel(3);
    d.setColSel(2);
    rightClick(grid.cellRect(3, 2).center());
    EXPECT_EQ(seenByMenu, QPoint(1, 2));
    EXPECT_EQ(d.selBottom(), 3);
    EXPECT_EQ(d.selRight(), 2);

    // A header cell, the grid's empty area and a point outside: no move,
    // the menu still sees a real cell.
    for (const QPoint& at : {grid.cellRect(0, 2).center(), grid.cellRect(2, 0).center(), QPoint(395, 295), QPoint(-3, 5)}) {
        rightClick(at);
        EXPECT_EQ(d.Row(), 2);
        EXPECT_EQ(d.Col(), 1);
        EXPECT_EQ(d.selBottom(), 3);
    }
}

TEST_F(GridTest, AnimationsListsAndCombos)
{
    gApp.TwipsPerPixelX = 15;
    gApp.TwipsPerPixelY = 15;
    QWidget parent;
    parent.resize(600, 400);
    QWidget* panel = new QWidget(&parent);
    panel->setGeometry(100, 10, 10, 50);
    parent.show();
    const qint64 start = clock_.msecs();
    AnimateWidth(panel, 0, 3000, 200, false);
    EXPECT_EQ(PxToTwipsX(panel->width()), 2850);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GE(clock_.msecs() - start, 200);  // the steps waited on the fake clock
    AnimateWidth(panel, 3000, 0, 100, true);
    EXPECT_EQ(panel->width(), 0);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->isEnabled());

    QLabel* label = new QLabel(QStringLiteral("試行回数 ＋"), &parent);
    label->setGeometry(10, 10, 120, 20);
    QWidget* frame = new QWidget(&parent);
    frame->setGeometry(0, 0, 200, 100);
    frame->hide();
    ToggleExpandFrame(label, frame, QStringLiteral(" ＋"), QStringLiteral(" －"));
    EXPECT_EQ(label->text(), QStringLiteral("試行回数 －"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->height(), 100);
    EXPECT_EQ(frame->y(), 32);
    ToggleExpandFrame(label, frame, QStringLiteral(" ＋"), QStringLiteral(" －"));
    EXPECT_EQ(label->text(), QStringLiteral("試行回数 ＋"));
    EXPECT_FALSE(frame->isVisible());

    QComboBox combo;
    ComboBoxSetItems(&combo, QStringLiteral("3\r\n12\r\n7"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(ComboBoxMaxNumber(&combo), 12);
    EXPECT_EQ(ComboBoxFindText(&combo, QStringLiteral("8")), -1);
    EXPECT_EQ(ListFindIndex(&combo, QStringLiteral("8")), 0);
    EXPECT_EQ(ListFindIndex(&combo, QStringLiteral("7")), 2);
    combo.clear();
    EXPECT_EQ(ComboBoxMaxNumber(&combo), -1);
    QListWidget list;
    list.addItems({QStringLiteral("A"), QStringLiteral("b")});
    EXPECT_EQ(ListBoxFindText(&list, QStringLiteral("B")), -1);  // case-sensitive
    EXPECT_EQ(ListBoxFindText(&list, QStringLiteral("b")), 1);
    list.resize(100, 80);
    ListBoxSetHExtent(&list, 2);
    EXPECT_EQ(list.itemDelegate()->sizeHint(QStyleOptionViewItem(), list.model()->index(0, 0)).width(), 300);
    ListBoxSetTabStops(&list, {10, 20});
    list.addItem(QStringLiteral("名前\t回数"));
    list.show();
    list.grab();  // draws with the stops
}

}  // namespace
}  // namespace ros::test
