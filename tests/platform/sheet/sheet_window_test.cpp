// The roster window, offscreen: it renders a 30-member, 31-day roster (a
// PNG under the build folder), edits go through protection and raise the
// events, selection drives the highlight, copy and paste are tab-separated.
#include "platform/os/error.h"
#include "support/build_paths.h"
#include "platform/sheet/sheet_window_ui.h"
#include "support/sample_roster.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ros::xl {
namespace {

// Let the event loop run the edits queued for after the editor (a few
// passes: a zero timer may need one to arm and one to fire).
void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class SheetWindowTest : public ::testing::Test {
protected:
    SheetWindowTest() : book(app.addWorkbook(QStringLiteral("shift.xlsm"))), sheet(test::buildSampleRoster(book)) {}
    // The colour of a cell's top-left inside corner (clear of its text and
    // borders) as the window shows it.
    QColor pixelOf(SheetWindow& w, const QImage& shot, int row, int col)
    {
        SheetPane* main = w.pane(SheetPane::Main);
        const QRect r = main->visualRect(w.model().index(row - 1, col - 1));
        const QPoint p = main->viewport()->mapTo(&w, r.topLeft() + QPoint(4, 4));
        return shot.pixelColor(p);
    }
    Application app;
    Workbook& book;
    Worksheet& sheet;
};

TEST_F(SheetWindowTest, RendersTheRosterSheetToPng)
{
    SheetWindow w(app, book);
    w.resize(1500, 1000);
    w.show();
    sheet.userSelect(sheet.cells(14, 15));  // member 5, day 12: the highlight follows
    QApplication::processEvents();
    w.flush();
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = QDir(BuildBinaryDir()).filePath(QStringLiteral("roster_window.png"));
    EXPECT_TRUE(shot.save(file));

    // frozen panes at D10: a top, a left and a corner pane
    EXPECT_TRUE(w.pane(SheetPane::Corner)->isVisible());
    EXPECT_TRUE(w.pane(SheetPane::Top)->isVisible());
    EXPECT_TRUE(w.pane(SheetPane::Left)->isVisible());
    EXPECT_TRUE(w.pane(SheetPane::Main)->isRowHidden(8));     // row 9 lives in the top panes
    EXPECT_FALSE(w.pane(SheetPane::Top)->isRowHidden(8));
    EXPECT_TRUE(w.pane(SheetPane::Main)->isColumnHidden(2));  // column C in the left panes

    // shift colours: a night cell, a rest cell; the highlighted row
    const int nightDay = [&] {
        for (int d = 1; d <= 31; ++d)
            if (sheet.text(11, d + 3) == QStringLiteral("夜") && d + 3 != 15) return d + 3;
        return 0;
    }();
    ASSERT_GT(nightDay, 0);
    const QColor plainNight = pixelOf(w, shot, 11, nightDay);
    EXPECT_EQ(plainNight, QColor(189, 215, 238));
    EXPECT_EQ(pixelOf(w, shot, 14, 4), QColor(255, 255, 153));   // row of the selection, highlighted
    EXPECT_EQ(pixelOf(w, shot, 30, 15), QColor(255, 255, 153));  // and its column
    EXPECT_EQ(sheet.value(4, 4 + 31 + 12), Value(5));           // 行番号 followed the selection
    EXPECT_EQ(sheet.value(5, 4 + 31 + 12), Value(12));          // 列番号
    EXPECT_EQ(w.nameBoxText(), QStringLiteral("O14"));
    EXPECT_TRUE(w.statusText().startsWith(QStringLiteral("準備完了")));

    // the background picture shows through cells without a fill, under the
    // gridlines; the same sheet at 75 % without frozen panes
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(230, 240, 255));
    const QString tilePath = QDir(BuildBinaryDir()).filePath(QStringLiteral("roster_background.png"));
    ASSERT_TRUE(tile.save(tilePath));
    sheet.setBackgroundPicture(tilePath);
    sheet.setZoom(75);
    sheet.unfreeze();
    w.flush();
    QApplication::processEvents();
    const QImage small = w.grab().toImage();
    EXPECT_TRUE(small.save(QDir(BuildBinaryDir()).filePath(QStringLiteral("roster_window_75.png"))));
    EXPECT_FALSE(w.pane(SheetPane::Top)->isVisible());
    EXPECT_EQ(pixelOf(w, small, 3, 2), QColor(230, 240, 255));  // an empty cell: the picture
    EXPECT_EQ(pixelOf(w, small, 11, nightDay), QColor(189, 215, 238));  // a filled cell covers it
    EXPECT_TRUE(w.tabsShown());
    EXPECT_EQ(w.tabNames().first(), QStringLiteral("人員配置表"));
}

TEST_F(SheetWindowTest, EditsGoThroughProtectionAndRaiseEvents)
{
    test::ScriptedUi ui;
    SheetWindow w(app, book);
    book.addName(QStringLiteral("前期勤務変更"), sheet.cells(2, 45));
    sheet.cells(2, 45).setLocked(false);
    sheet.protect();
    int changes = 0, triggers = 0;
    app.onSheetChange([&](Worksheet& s, const Range& target) {
        ++changes;
        if (intersect(target, s.workbook().name(QStringLiteral("前期勤務変更")))) ++triggers;
    });

    ui.answerMsg(answer::Ok, QStringLiteral("保護"));
    const Value before = sheet.value(10, 4);
    EXPECT_FALSE(w.userType(10, 4, QStringLiteral("夜")));
    EXPECT_EQ(sheet.value(10, 4), before);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ui.pending(), 0u);

    EXPECT_TRUE(w.userType(2, 45, QStringLiteral("1")));
    EXPECT_EQ(sheet.value(2, 45), Value(1));
    EXPECT_EQ(triggers, 1);

    sheet.unprotect();
    EXPECT_TRUE(w.userType(10, 4, QStringLiteral("夜")));
    EXPECT_EQ(sheet.text(10, 4), QStringLiteral("夜"));
    EXPECT_EQ(changes, 2);
    app.setEnableEvents(false);
    EXPECT_TRUE(w.userType(10, 4, QStringLiteral("日")));
    EXPECT_EQ(changes, 2);
    app.setEnableEvents(true);

    // an edit committed by the cell editor takes effect once the editor has
    // closed, and is an edit even when the value is the same
    ASSERT_TRUE(w.model().setData(w.model().index(9, 3), QStringLiteral("日"), Qt::EditRole));
    EXPECT_EQ(changes, 2);
    settle();
    EXPECT_EQ(changes, 3);

    // a handler's error is shown as "number description", never thrown out
    const int id = app.onSheetChange([](Worksheet&, const Range&) { throw RosError(err::ApplicationDefined, QStringLiteral("失敗")); });
    ui.answerMsg(answer::Ok, QStringLiteral("1004 失敗"));
    EXPECT_FALSE(w.userType(10, 4, QStringLiteral("夜")));
    EXPECT_EQ(ui.pending(), 0u);
    app.disconnect(id);
}

TEST_F(SheetWindowTest, SelectionCopyPasteAndDisplayOptions)
{
    SheetWindow w(app, book);
    w.show();
    int selections = 0;
    app.onSheetSelectionChange([&](Worksheet&, const Range&) { ++selections; });
    ASSERT_TRUE(w.userSelect(10, 4, 11, 5));
    EXPECT_GE(selections, 1);
    EXPECT_EQ(sheet.selection().address(), QStringLiteral("$D$10:$E$11"));
    w.copySelection();
    const QString expected = sheet.block(10, 4, 11, 5).toTabText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // arrow keys move from the scrolled pane into the frozen rows
    ASSERT_TRUE(w.userSelect(10, 4));
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(w.pane(SheetPane::Main), &up);
    EXPECT_EQ(sheet.activeRow(), 9);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(w.pane(SheetPane::Main), &left);
    EXPECT_EQ(sheet.activeColumn(), 3);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.pane(SheetPane::Main), &enter);
    EXPECT_EQ(sheet.activeRow(), 10);  // Enter moves down

    // typing in a cell: the application is busy while the editor is open;
    // Enter commits, moves down, and the edit applies
    ASSERT_TRUE(w.userSelect(20, 10));
    const QString before = sheet.text(20, 10);
    ASSERT_NE(before, QStringLiteral("有"));
    SheetPane* mainPane = w.pane(SheetPane::Main);
    mainPane->edit(w.model().index(19, 9));
    auto* editor = mainPane->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(app.isBusy());
    editor->setText(QStringLiteral("有"));
    QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &commit);
    EXPECT_EQ(sheet.text(20, 10), before);  // not before the editor has closed
    settle();
    EXPECT_FALSE(app.isBusy());
    EXPECT_EQ(sheet.text(20, 10), QStringLiteral("有"));
    EXPECT_EQ(sheet.activeRow(), 21);

    // paste at the active cell; a block over the sheet's edge is clipped
    ASSERT_TRUE(w.userSelect(60, 2));
    EXPECT_TRUE(w.userPasteText(QStringLiteral("a\tb\r\n1\t\"x\ty\"\r\n")));
    EXPECT_EQ(sheet.value(60, 3), Value(QStringLiteral("b")));
    EXPECT_EQ(sheet.value(61, 2), Value(1));
    EXPECT_EQ(sheet.value(61, 3), Value(QStringLiteral("x\ty")));
    Worksheet& small = book.addSheet(QStringLiteral("小"), 20, 6);
    book.activate(small);
    w.flush();
    ASSERT_TRUE(w.userSelect(19, 5));
    EXPECT_TRUE(w.userPasteText(QStringLiteral("1\t2\t3\n4\t5\t6\n7\t8\t9\n")));
    EXPECT_EQ(small.value(20, 6), Value(5));
    EXPECT_EQ(small.usedRows(), 20);
    book.activate(sheet);

    // screen updating off: the grid is not repainted until it comes back
    app.setScreenUpdating(false);
    sheet.cells(60, 2).setValue(Value(QStringLiteral("途中")));
    EXPECT_FALSE(w.pane(SheetPane::Main)->updatesEnabled());
    app.setScreenUpdating(true);
    w.flush();
    EXPECT_TRUE(w.pane(SheetPane::Main)->updatesEnabled());

    // display options of the application and the workbook
    app.setDisplayFormulaBar(false);
    app.setDisplayStatusBar(true);
    app.setStatusBar(QStringLiteral("作成中 3/10"));
    book.setDisplayWorkbookTabs(false);
    w.flush();
    EXPECT_FALSE(w.tabsShown());
    EXPECT_TRUE(w.statusText().startsWith(QStringLiteral("作成中 3/10")));
    app.resetStatusBar();
    sheet.setDisplayHeadings(false);
    sheet.setZoom(150);
    w.flush();
    EXPECT_TRUE(w.statusText().startsWith(QStringLiteral("準備完了")));
    EXPECT_FALSE(w.pane(SheetPane::Corner)->verticalHeader()->isVisible());
    EXPECT_EQ(w.pane(SheetPane::Main)->columnWidth(3), w.columnPixels(4));
    EXPECT_GT(w.columnPixels(4), 25);

    // a shape with a click handler is one of the workbook's buttons
    int clicked = 0;
    Shape button;
    button.name = QStringLiteral("btn");
    button.row = 12;
    button.column = 8;
    button.text = QStringLiteral("★更新");
    button.onClick = [&] {
        ++clicked;
        sheet.buttonWrite(sheet.cells(2, 45), Value(true));
    };
    sheet.addShape(button);
    w.flush();
    QApplication::processEvents();
    SheetPane* main = w.pane(SheetPane::Main);
    const QRect r = main->shapeRect(*sheet.shape(QStringLiteral("btn")));
    ASSERT_FALSE(r.isEmpty());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), main->viewport()->mapToGlobal(QPointF(r.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main->viewport(), &press);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(sheet.value(2, 45), Value(true));
}

// A ragged text (a first line of 200,001 cells, then 200,000 lines of one)
// on a sheet of the roster's size lands as a small block does, clipped at
// the sheet's edges: its lines to the last row, its first line to the last
// column, the block's cells right of a short line emptied. A cell takes
// 32767 characters; the status bar says when one was cut.
TEST_F(SheetWindowTest, ARaggedPasteLandsClippedToTheSheet)
{
    SheetWindow w(app, book);
    Worksheet& roster = book.addSheet(QStringLiteral("名簿大"), 228, 153);
    book.activate(roster);
    w.flush();
    roster.setValue(2, 2, Value(QStringLiteral("前")));
    roster.setValue(228, 153, Value(QStringLiteral("端")));
    ASSERT_TRUE(w.userSelect(1, 1));
    constexpr int n = 200000;
    ASSERT_TRUE(w.userPasteText(QStringLiteral("a\t").repeated(n) + QStringLiteral("a") + QStringLiteral("\na").repeated(n)));
    EXPECT_EQ(roster.value(1, 153), Value(QStringLiteral("a")));
    EXPECT_EQ(roster.value(228, 1), Value(QStringLiteral("a")));
    EXPECT_EQ(roster.value(2, 2), Value()) << "inside the block, right of a short line";
    EXPECT_EQ(roster.value(228, 153), Value()) << "the block's last cell";
    EXPECT_EQ(roster.usedRows(), 228);
    EXPECT_EQ(roster.usedColumns(), 153);
    EXPECT_FALSE(w.statusText().contains(QStringLiteral("切り捨て")));

    ASSERT_TRUE(w.userSelect(5, 5));
    ASSERT_TRUE(w.userPasteText(QString(40000, u'x') + QStringLiteral("\ty\r\n")));
    EXPECT_EQ(roster.value(5, 5).toText(), QString(32767, u'x'));
    EXPECT_EQ(roster.value(5, 6), Value(QStringLiteral("y")));
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("32767 文字を超える部分）は切り捨てました"))) << w.statusText().toStdString();
    book.activate(sheet);
}

TEST_F(SheetWindowTest, RendersABlockAsAPicture)
{
    sheet.setZoom(75);  // a picture is drawn at 100 %
    book.activate(book.sheet(QStringLiteral("DB")));  // of any sheet, shown or not
    const QImage pic = SheetWindow::renderPicture(sheet.range(QStringLiteral("A3:AN44")));
    ASSERT_FALSE(pic.isNull());
    EXPECT_TRUE(pic.save(QDir(BuildBinaryDir()).filePath(QStringLiteral("roster_picture.png"))));
    int w = 0, h = 0;
    for (int c = 1; c <= 40; ++c) w += int(std::lround(sheet.columnWidth(c) * 7 + 5));
    for (int r = 3; r <= 44; ++r) h += int(std::lround(sheet.rowHeight(r) * 96.0 / 72.0));
    EXPECT_EQ(pic.width(), w);
    EXPECT_EQ(pic.height(), h);
    // the header block's grey fill at the top-left of A7; no gridlines in
    // the empty unfilled cells of row 3
    int y7 = 0;
    for (int r = 3; r < 7; ++r) y7 += int(std::lround(sheet.rowHeight(r) * 96.0 / 72.0));
    EXPECT_EQ(pic.pixelColor(4, y7 + 4), QColor(242, 242, 242));
    int y10 = y7;
    for (int r = 7; r < 10; ++r) y10 += int(std::lround(sheet.rowHeight(r) * 96.0 / 72.0));
    int xD = 0;
    for (int c = 1; c < 4; ++c) xD += int(std::lround(sheet.columnWidth(c) * 7 + 5));
    EXPECT_EQ(pic.pixelColor(xD + 4, y10 + 4), QColor(Qt::white));  // D10 is selected: not marked in a picture
    const int colA = int(std::lround(sheet.columnWidth(1) * 7 + 5));
    EXPECT_EQ(pic.pixelColor(colA - 1, 3), QColor(Qt::white));
    EXPECT_TRUE(SheetWindow::renderPicture(sheet.range(QStringLiteral("A3"))).width() > 0);
    sheet.range(QStringLiteral("B:B")).setColumnsHidden(true);
    EXPECT_TRUE(SheetWindow::renderPicture(sheet.range(QStringLiteral("B3:B4"))).isNull());
}

// An option cell linked to a check box: the box shows the cell's value,
// a click writes the other value as a user edit, the cell itself shows no
// text; pictures of the sheet leave the box and the buttons out.
TEST_F(SheetWindowTest, ALinkedCheckBoxAndButtonsAreTheScreensOnly)
{
    sheet.setValue(2, 45, Value(false));
    sheet.cells(2, 45).setNumberFormat(QStringLiteral(";;;"));
    sheet.cells(2, 45).setLocked(false);
    EXPECT_EQ(sheet.cells(2, 45).text(), QString());
    EXPECT_EQ(sheet.value(2, 45), Value(false));
    Shape box;
    box.name = QStringLiteral("旧暦・六曜表示");
    box.row = 12;
    box.column = 8;
    box.width = 120;
    box.height = 18;
    box.text = box.name;
    box.lineVisible = false;
    box.checkBox = true;
    box.linkRow = 2;
    box.linkColumn = 45;
    box.printObject = false;
    sheet.addShape(box);
    int changes = 0;
    app.onSheetChange([&](Worksheet&, const Range& r) { changes += r.row() == 2 && r.column() == 45; });
    sheet.protect();

    SheetWindow w(app, book);
    w.resize(900, 600);
    w.show();
    w.flush();
    QApplication::processEvents();
    SheetPane* main = w.pane(SheetPane::Main);
    const QRect r = main->shapeRect(*sheet.shape(box.name));
    ASSERT_FALSE(r.isEmpty());
    const QImage off = main->viewport()->grab().toImage();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), main->viewport()->mapToGlobal(QPointF(r.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main->viewport(), &press);
    EXPECT_EQ(sheet.value(2, 45), Value(true));
    EXPECT_EQ(changes, 1);
    QApplication::processEvents();
    const QImage on = main->viewport()->grab().toImage();
    EXPECT_NE(off.copy(r), on.copy(r));  // the tick is drawn
    QApplication::sendEvent(main->viewport(), &press);
    EXPECT_EQ(sheet.value(2, 45), Value(false));

    // The picture of the block is the same with or without the box.
    const Range block = sheet.range(QStringLiteral("A10:AH20"));
    const QImage with = SheetWindow::renderPicture(block);
    sheet.shape(box.name)->visible = false;
    const QImage without = SheetWindow::renderPicture(block);
    EXPECT_EQ(with, without);
    // a shape that is printed does show
    sheet.shape(box.name)->visible = true;
    sheet.shape(box.name)->printObject = true;
    EXPECT_NE(SheetWindow::renderPicture(block), without);
}

// The close box minimises the window: it stays shown to the window
// manager, the application visible and minimised. Each way back (the
// window un-minimised as the activator does it, or the application's own
// window-state write of the display settings) shows it as it was before,
// the application saying so; a window shown again after the application
// was made invisible makes it visible.
TEST_F(SheetWindowTest, TheCloseBoxMinimisesAndEveryWayBackShowsTheWindowAsItWas)
{
    struct WayBack {
        const char* name;
        std::function<void(SheetWindow&, int before)> run;
    };
    const WayBack ways[] = {
        {"the window un-minimised",
         [](SheetWindow& w, int) {
             w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
             w.show();
         }},
        {"the application's window state written",
         [this](SheetWindow& w, int before) {
             app.setWindowState(before);
             w.flush();
         }},
    };
    for (const int before : {window::Normal, window::Maximized})
        for (const WayBack& way : ways) {
            SCOPED_TRACE(testing::Message() << way.name << ", before " << before);
            app.setVisible(false);
            SheetWindow w(app, book);
            app.setWindowState(before);
            app.setVisible(true);
            w.flush();
            ASSERT_TRUE(w.isVisible());
            ASSERT_EQ(w.isMaximized(), before == window::Maximized);

            EXPECT_FALSE(w.close());  // the close box, as the window manager's close does
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.isMinimized());
            EXPECT_TRUE(app.isVisible());
            EXPECT_EQ(app.windowState(), window::Minimized);

            way.run(w, before);
            w.flush();
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.isMinimized());
            EXPECT_EQ(w.isMaximized(), before == window::Maximized);
            EXPECT_TRUE(app.isVisible());
            EXPECT_EQ(app.windowState(), before);
        }

    SheetWindow w(app, book);
    w.show();
    app.setVisible(false);
    w.flush();
    ASSERT_FALSE(w.isVisible());
    w.show();
    EXPECT_TRUE(app.isVisible());
    w.flush();
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace ros::xl
