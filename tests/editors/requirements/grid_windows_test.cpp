// The four member × day grid windows (impossible shifts, reservations,
// planned days off, the staffing grid) on the ward sample, offscreen: each
// opens filled, closes through キャンセル without a question when nothing
// was edited and gives the caller its own changed state back, has Esc and
// the close box do what キャンセル does (its question included), and stores
// its size when it closes if it has a stored size.
#include "common/flex_grid_ui.h"
#include "common/grid_utils.h"
#include "common/state.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/ward_sample.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/lookups.h"
#include "platform/os/value_utils.h"
#include "store/settings.h"
#include "support/lunar_calendar.h"
#include "support/window_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <memory>

namespace ros::test {
namespace {

struct GridWindowCase {
    const char* name;
    // Settings the window is opened with.
    std::function<void()> prepare;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<void(QDialog&)> cancel;
    // What the ward sample shows in the opened window.
    std::function<void(QDialog&)> expectFilled;
    // The window's row in T_書式_画面; 0 when its size is not stored.
    int formNo = 0;
    // The caller's changed state when the window opens.
    qint32 callerDataChanged = 0;
    // The grid Ctrl+V pastes into, the first cell a paste may land on and
    // the cells it takes of a line.
    std::function<FlexGrid*(QDialog&)> grid;
    int pasteRow = 1;
    int pasteCol = 1;
    int pasteCols = 999;
};

// Test names and failures show the window's name, not the case's bytes.
void PrintTo(const GridWindowCase& c, std::ostream* os) { *os << c.name; }

template <class W>
GridWindowCase windowCase(const char* name, int formNo, std::function<void(W&)> expectFilled)
{
    GridWindowCase c;
    c.name = name;
    c.prepare = [] {};
    c.open = [] { return std::unique_ptr<QDialog>(new W); };
    c.cancel = [](QDialog& w) { static_cast<W&>(w).cmd閉じる_Click(1); };
    c.expectFilled = [expectFilled](QDialog& w) { expectFilled(static_cast<W&>(w)); };
    c.formNo = formNo;
    if constexpr (requires(W& w) { w.grid(); }) c.grid = [](QDialog& w) { return static_cast<W&>(w).grid(); };
    return c;
}

GridWindowCase plannedDaysOff()
{
    GridWindowCase c = windowCase<frm予定休み>("PlannedDaysOff", 0, [](frm予定休み& w) {
        EXPECT_EQ(w.grid()->data().Rows(), 31);
        EXPECT_FALSE(w.grid()->data().TextMatrix(1, pdcol::日数).isEmpty());
    });
    c.callerDataChanged = -1;  // the caller's unsaved edits
    c.pasteCol = pdcol::日数;
    c.pasteCols = 2;
    return c;
}

GridWindowCase impossibleShifts()
{
    GridWindowCase c = windowCase<frm不可勤務>("ImpossibleShifts", 3, [](frm不可勤務& w) {
        EXPECT_EQ(w.grid()->data().TextMatrix(MemberIndexOfId(3001), 2), QStringLiteral("24"));
    });
    c.prepare = [] {
        Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"不可_NUM_FLAG\" = 1"));
        Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = 'フラグ入力'"));
    };
    c.pasteCol = 2;  // the first day
    return c;
}

GridWindowCase reservations()
{
    return windowCase<frm予約勤務>("Reservations", 2, [](frm予約勤務& w) {
        EXPECT_EQ(w.grid()->data().TextMatrix(MemberIndexOfId(1001), 4), QStringLiteral("日"));
        EXPECT_EQ(gFlags.SubDataChanged, 0);
    });
}

GridWindowCase staffing()
{
    GridWindowCase c = windowCase<frm要員設定>("Staffing", 4, [](frm要員設定& w) {
        EXPECT_EQ(w.dailyGrid()->data().Cols(), gModel.Day_Cnt + 1);
        EXPECT_GT(w.dailyGrid()->data().Rows(), 1);
    });
    c.grid = [](QDialog& w) { return static_cast<frm要員設定&>(w).dailyGrid(); };
    c.pasteRow = reqrow::FirstShift;
    return c;
}

class GridWindows : public WardSampleFixture, public ::testing::WithParamInterface<GridWindowCase> {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        if (HasFatalFailure()) return;
        // The staffing window reads the lunar calendar for its day conditions.
        UseShippedLunarCalendar();
        // No roster sheet is open here: the planned days off window would
        // read the stored months into it, which the sheet's tests cover.
        for (const char* column : {"初期値使用", "過去累計使用"})
            PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(column), Value(0));
        GetParam().prepare();
        gFlags.DataChanged = GetParam().callerDataChanged;
    }
    std::unique_ptr<QDialog> openShown()
    {
        std::unique_ptr<QDialog> w = GetParam().open();
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QString storedSize(int formNo)
    {
        return NullToSpc(GetDtWhere(QStringLiteral("T_書式_画面"), QStringLiteral("No"), Value(formNo), QStringLiteral("Width"))) +
               QLatin1Char('x') +
               NullToSpc(GetDtWhere(QStringLiteral("T_書式_画面"), QStringLiteral("No"), Value(formNo), QStringLiteral("height")));
    }
};

TEST_P(GridWindows, OpensFilledAndCancelClosesWithoutAQuestion)
{
    ScriptedUi strict;
    std::unique_ptr<QDialog> w = openShown();
    GetParam().expectFilled(*w);
    GetParam().cancel(*w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(strict.messages().empty());
    EXPECT_EQ(gFlags.DataChanged, GetParam().callerDataChanged) << "the caller finds its own state again";
}

// Esc and the close box run キャンセル: nothing edited, the window closes
// without a question and the caller finds its own changed state again;
// edited, キャンセル's question comes, and its キャンセル keeps the window open.
TEST_P(GridWindows, EscAndTheCloseBoxDoWhatCancelDoes)
{
    for (const char* how : kWaysToLeave) {
        SCOPED_TRACE(how);
        {
            ScriptedUi strict;
            gFlags.DataChanged = GetParam().callerDataChanged;
            std::unique_ptr<QDialog> w = openShown();
            PressToLeave(w.get(), how);
            EXPECT_FALSE(w->isVisible());
            EXPECT_TRUE(strict.messages().empty());
            EXPECT_EQ(gFlags.DataChanged, GetParam().callerDataChanged);
        }
        ScriptedUi ui;
        gFlags.DataChanged = GetParam().callerDataChanged;
        std::unique_ptr<QDialog> w = openShown();
        gFlags.DataChanged = -1;  // an edit not saved
        ui.answerMsg(answer::Cancel, QStringLiteral("保存せずに終了しますか？"));
        PressToLeave(w.get(), how);
        EXPECT_TRUE(w->isVisible()) << "the question's キャンセル keeps it open";
        ui.answerMsg(answer::Ok, QStringLiteral("保存せずに終了しますか？"));
        PressToLeave(w.get(), how);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(ui.pending(), 0u);
    }
}

// Enter belongs to the grids: one that reaches the window or a button
// presses nothing (the staffing window's 簡単転記 was the default button).
TEST_P(GridWindows, AStrayEnterPressesNoButton)
{
    ScriptedUi strict;
    std::unique_ptr<QDialog> w = openShown();
    const qint32 changed = gFlags.DataChanged;
    std::vector<QWidget*> targets{w.get()};
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled()) targets.push_back(b);
    for (QWidget* t : targets) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(t, &press);
        }
        EXPECT_TRUE(w->isVisible()) << t->objectName().toStdString();
    }
    EXPECT_TRUE(strict.messages().empty()) << (strict.messages().empty() ? std::string() : strict.messages().front().title.toStdString());
    EXPECT_EQ(gFlags.DataChanged, changed);
    GetParam().cancel(*w);
}

// A ragged text (a first line of 200,001 cells, then 200,000 lines of one)
// pasted with Ctrl+V lands clipped at the grid's edges, as a small block
// does: its first line to the right edge, its first cells down to the last
// row, and nothing beside them.
TEST_P(GridWindows, ARaggedPasteLandsClippedAtTheGridsEdges)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    std::unique_ptr<QDialog> w = openShown();
    const GridWindowCase& c = GetParam();
    FlexGrid* grid = c.grid(*w);
    GridData& g = grid->data();
    const int r0 = c.pasteRow, c0 = c.pasteCol;
    g.setRow(r0);
    g.setCol(c0);
    const QString beside = QStringLiteral("5");
    g.setTextMatrix(r0 + 1, c0 + 1, beside);
    constexpr int n = 200000;
    QString text = QStringLiteral("9\t").repeated(n) + QStringLiteral("9") + QStringLiteral("\n9").repeated(n);
    QApplication::clipboard()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(grid, &press);
    QApplication::clipboard()->clear();
    const int lastCol = std::min(g.Cols() - 1, c0 + c.pasteCols - 1);
    for (int col = c0; col <= lastCol; ++col) EXPECT_EQ(g.TextMatrix(r0, col), QStringLiteral("9")) << "column " << col;
    for (int row = r0; row < g.Rows(); ++row) EXPECT_EQ(g.TextMatrix(row, c0), QStringLiteral("9")) << "row " << row;
    EXPECT_EQ(g.TextMatrix(r0 + 1, c0 + 1), beside);
}

// The reservation table pasted from a spreadsheet: a ragged text is read
// as far as the grid goes (151 lines of an ID and 31 days, a cell as long
// as a text field), and a refused one shows at most the start of the
// clipboard in its box.
TEST_F(WardSampleFixture, ARaggedReservationTableIsReadAsFarAsTheGridGoes)
{
    ScriptedUi ui;
    frm予約勤務 w;
    w.show();
    QApplication::processEvents();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("cmdPaste"));
    ASSERT_NE(button, nullptr);
    constexpr int n = 300000;
    const int member = MemberIndexOfId(1001);
    QApplication::clipboard()->setText(QStringLiteral("1001\t日") + QString(n, u'\t') + QString(n, u'\n') +
                                      QString::number(MemberIdOf(member + 1)) + QStringLiteral("\t日"));
    ui.answerMsg(answer::Ok, QStringLiteral("転記します"));
    button->click();
    GridData& g = w.grid()->data();
    EXPECT_EQ(g.TextMatrix(member, 1), QStringLiteral("日"));
    EXPECT_EQ(g.TextMatrix(member, 2), QString());
    EXPECT_EQ(g.TextMatrix(member + 1, 1), QString()) << "read up to the first line without an ID";
    // A day that names no shift, as long as the text: refused, the box
    // naming the cell as a field holds it and showing the clipboard's start.
    QApplication::clipboard()->setText(QStringLiteral("1001\t") + QString(n, u'x') + QString(n, u'\t') + QString(n, u'\n'));
    ui.answerMsg(answer::Ok, QStringLiteral("以下のデータが不正です"));
    button->click();
    EXPECT_EQ(ui.pending(), 0u);
    ASSERT_FALSE(ui.messages().empty());
    const QString& shown = ui.messages().back().prompt;
    EXPECT_TRUE(shown.contains(QStringLiteral("1001\t\t") + QString(kGridCellChars, u'x') + QStringLiteral("\r\n")));
    EXPECT_LT(shown.size(), 30000);
    EXPECT_EQ(g.TextMatrix(member, 1), QStringLiteral("日")) << "nothing written";
    QApplication::clipboard()->clear();
    ui.allowAnyMsg();
    w.cmd閉じる_Click(1);
}

// Ctrl+V pastes where the shortcut menu has 貼り付け, Ctrl+C copies.
TEST_F(WardSampleFixture, PlannedDaysOffPastesAndCopiesOnTheirKeys)
{
    for (const char* column : {"初期値使用", "過去累計使用"})
        PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(column), Value(0));
    ScriptedUi quiet;
    quiet.allowAnyMsg();
    frm予定休み w;
    w.show();
    QApplication::processEvents();
    GridData& g = w.grid()->data();
    g.setRow(2);
    g.setCol(pdcol::日数);
    QApplication::clipboard()->setText(QStringLiteral("9\t2\r\n10\t1\r\n"));
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QApplication::sendEvent(w.grid(), &press);
    };
    key(Qt::Key_V);
    EXPECT_EQ(g.TextMatrix(2, pdcol::日数), QStringLiteral("9"));
    EXPECT_EQ(g.TextMatrix(2, pdcol::許容), QStringLiteral("2"));
    EXPECT_EQ(g.TextMatrix(3, pdcol::日数), QStringLiteral("10"));
    EXPECT_EQ(g.TextMatrix(3, pdcol::許容), QStringLiteral("1"));
    EXPECT_EQ(gFlags.DataChanged, -1) << "a paste is an edit";
    QApplication::clipboard()->clear();
    g.setRow(3);
    g.setCol(pdcol::日数);
    key(Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("10"));
    w.cmd閉じる_Click(1);
}

TEST_P(GridWindows, ItsSizeIsStoredWhenItCloses)
{
    ScriptedUi strict;
    const int no = GetParam().formNo;
    const QString before = no > 0 ? storedSize(no) : dump(QStringLiteral("T_書式_画面"));
    std::unique_ptr<QDialog> w = openShown();
    w->resize(700, 500);
    GetParam().cancel(*w);
    if (no == 0) {
        EXPECT_EQ(dump(QStringLiteral("T_書式_画面")), before) << "a fixed size: nothing stored";
        return;
    }
    EXPECT_EQ(storedSize(no), QStringLiteral("%1x%2").arg(w->width() * 15).arg(w->height() * 15)) << before.toStdString();
    // Opened again: the stored size.
    std::unique_ptr<QDialog> again = GetParam().open();
    EXPECT_EQ(again->size(), w->size());
    GetParam().cancel(*again);
}

INSTANTIATE_TEST_SUITE_P(MemberDayWindows, GridWindows,
                         ::testing::Values(plannedDaysOff(), impossibleShifts(), reservations(), staffing()),
                         [](const ::testing::TestParamInfo<GridWindowCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ros::test
