// The roster window's cell editor, offscreen. Its four panes share one
// delegate, and Qt hands an editor's pointer to each of them and to the
// delegate's queued close: only the pane that opened the editor commits and
// closes it, once (keys typed faster than the events they post: Return,
// then a move before the queued close). An editor left open when the
// program starts a command of its own is ended first, its edit run before
// the command (and after the window lost the focus to the command's
// click, what that close queued); one left as it opened writes nothing.
// A button of the sheet clicked while a cell is typed in sees the cell.
#include "platform/sheet/sheet_window_ui.h"
#include "support/qt_warnings.h"
#include "support/sample_roster.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ros::xl {
namespace {

// A cell of the scrolled pane (members from row 10, days from column D).
constexpr int kRow = 12, kCol = 6;

void settleEdits()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class SheetCellEditorTest : public ::testing::Test {
protected:
    SheetCellEditorTest() : book(app.addWorkbook(QStringLiteral("shift.xlsm"))), sheet(test::buildSampleRoster(book))
    {
        app.onSheetChange([this](Worksheet&, const Range& r) {
            if (r.row() == kRow && r.column() == kCol) edits << sheet.text(kRow, kCol);
        });
    }
    // The window shown and active, the cell's editor open in the scrolled
    // pane with the focus.
    QLineEdit* openEditor(SheetWindow& w)
    {
        w.resize(900, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        w.flush();
        QApplication::processEvents();
        SheetPane* main = w.pane(SheetPane::Main);
        const QModelIndex at = w.model().index(kRow - 1, kCol - 1);
        main->setCurrentIndex(at);
        main->edit(at);
        auto* e = qobject_cast<QLineEdit*>(main->indexWidget(at));
        if (e) e->setFocus();
        return e;
    }
    static void press(QWidget* to, Qt::Key key, const QString& text = QString())
    {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &k);
    }
    static bool anyEditorOpen(SheetWindow& w)
    {
        const QModelIndex at = w.model().index(kRow - 1, kCol - 1);
        for (auto role : {SheetPane::Corner, SheetPane::Top, SheetPane::Left, SheetPane::Main})
            if (w.pane(role)->indexWidget(at)) return true;
        return false;
    }
    QStringList notBelonging() const { return warnings.containing(QStringLiteral("does not belong")); }

    test::QtWarnings warnings;
    Application app;
    Workbook& book;
    Worksheet& sheet;
    // The cell's text at each edit of it the sheet told.
    QStringList edits;
};

TEST_F(SheetCellEditorTest, ReturnThenAMoveBeforeTheQueuedCloseWritesOnceAndClosesOnce)
{
    for (const bool deletesFirst : {false, true}) {
        SCOPED_TRACE(deletesFirst ? "deletes sent ahead of the queue" : "in order");
        edits.clear();
        SheetWindow w(app, book);
        QLineEdit* e = openEditor(w);
        ASSERT_NE(e, nullptr);
        e->setText(QStringLiteral("夜"));
        press(e, Qt::Key_Return);  // the delegate's close is queued
        press(e, Qt::Key_Down);    // the pane commits and closes the editor itself
        EXPECT_FALSE(anyEditorOpen(w));
        if (deletesFirst) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settleEdits();
        EXPECT_EQ(edits, QStringList{QStringLiteral("夜")});
        EXPECT_EQ(notBelonging(), QStringList());
        EXPECT_GT(sheet.activeRow(), kRow);
        EXPECT_EQ(sheet.activeColumn(), kCol);
        sheet.setValue(kRow, kCol, Value());
    }
}

// What the program's commands call first (RunCommand through the main
// window's endRosterCellEdit): the edit is run before it returns, once.
TEST_F(SheetCellEditorTest, AnEditorLeftOpenIsEndedBeforeTheProgramsCommand)
{
    const QString before = sheet.text(kRow, kCol);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NE(before, QStringLiteral("夜"));
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> type;
        bool windowLostTheFocus;  // to the command's click, before the command
        QStringList edits;
    };
    const auto typed = [](QLineEdit* e) { e->setText(QStringLiteral("夜")); };
    const auto nothing = [](QLineEdit*) {};
    const auto sameAgain = [before](QLineEdit* e) {
        e->selectAll();
        press(e, Qt::Key_unknown, before);
    };
    const Case cases[] = {
        {"typed", typed, false, {QStringLiteral("夜")}},
        {"typed, the window lost the focus", typed, true, {QStringLiteral("夜")}},
        {"left as it opened", nothing, false, {}},
        {"left as it opened, the window lost the focus", nothing, true, {}},
        {"its own text typed again", sameAgain, false, {before}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edits.clear();
        SheetWindow w(app, book);
        QWidget other;  // the main window
        other.show();
        QLineEdit* e = openEditor(w);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->text(), before);
        c.type(e);
        if (c.windowLostTheFocus) QApplication::setActiveWindow(&other);
        EXPECT_TRUE(edits.isEmpty()) << "nothing is written before the cell is left";

        const bool ended = w.commitPendingEdit();
        EXPECT_EQ(ended, !c.edits.isEmpty() || !c.windowLostTheFocus);
        EXPECT_EQ(edits, c.edits) << "before the command";
        EXPECT_FALSE(anyEditorOpen(w));
        settleEdits();
        EXPECT_EQ(edits, c.edits) << "nothing more after it";
        EXPECT_EQ(sheet.text(kRow, kCol), c.edits.isEmpty() ? before : c.edits.last());
        EXPECT_EQ(notBelonging(), QStringList());
        EXPECT_FALSE(app.isBusy());
        sheet.setValue(kRow, kCol, Value(before));
    }
}

// A button of the sheet (its click is a command of the workbook) clicked
// while a cell is typed in: the click takes the focus from the editor, and
// the button finds the cell written.
TEST_F(SheetCellEditorTest, ASheetButtonSeesTheCellBeingTypedIn)
{
    QStringList seen;
    const Shape button{.name = QStringLiteral("★更新"), .row = 3, .column = 8, .width = 64, .text = QStringLiteral("★更新"),
                       .onClick = [&] { seen << sheet.text(kRow, kCol); }};
    sheet.addShape(button);
    SheetWindow w(app, book);
    QLineEdit* e = openEditor(w);
    ASSERT_NE(e, nullptr);
    e->setText(QStringLiteral("夜"));
    SheetPane* top = w.pane(SheetPane::Top);
    const QRect r = top->shapeRect(*sheet.shape(button.name));
    ASSERT_FALSE(r.isEmpty());
    // The press gives the pane the focus first, as a click does.
    top->setFocus(Qt::MouseFocusReason);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(r.center()), top->viewport()->mapToGlobal(QPointF(r.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top->viewport(), &click);
    EXPECT_EQ(seen, QStringList{QStringLiteral("夜")});
    EXPECT_EQ(edits, QStringList{QStringLiteral("夜")});
    settleEdits();
    EXPECT_EQ(edits, QStringList{QStringLiteral("夜")});
    EXPECT_FALSE(anyEditorOpen(w));
}

}  // namespace
}  // namespace ros::xl
