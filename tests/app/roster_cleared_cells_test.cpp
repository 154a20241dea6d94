// Cells the planner empties on the roster sheet of the ward sample — Delete
// on a cell and on a range, Backspace in a cell's editor, a paste of empty
// cells, in the roster and in the previous period — are painted as 強制更新
// paints an empty cell: the sheet after the edits is, cell by cell, what the
// colouring of 強制更新 makes of it and, in the roster, what the whole
// 強制更新 shows (but in a reserved cell, where it puts the reservation
// back). A reserved cell keeps its frame; the roster is marked unsaved.
#include "app/editor_frame.h"
#include "app/workbook_events.h"
#include "common/colour_codes.h"
#include "fake_app_window.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/workbook_display.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ros::test {
namespace {

using namespace ros::book;

// The lines of one dump that the other lacks ("-" before, "+" after): empty
// when the two show the same cells.
QString changed(const QString& before, const QString& after)
{
    const QStringList a = before.split(QLatin1Char('\n')), b = after.split(QLatin1Char('\n'));
    QString out;
    for (const QString& l : a)
        if (!b.contains(l)) out += QStringLiteral("-") + l + QLatin1Char('\n');
    for (const QString& l : b)
        if (!a.contains(l)) out += QStringLiteral("+") + l + QLatin1Char('\n');
    return out;
}

class ClearedCellsTest : public WardRefreshFixture {
protected:
    void TearDown() override
    {
        UnbindWorkbookEvents();
        WardRefreshFixture::TearDown();
    }
    // The ward's January with the rest symbol and the previous period's use
    // as the case says, a rest colour no kind has, reserved cells framed,
    // and every member's month a run of kinds (the reserved shifts kept).
    void start(const QString& restSymbol, bool prevUsed)
    {
        UnbindWorkbookEvents();
        SetCloseDbWorkbookHook(nullptr);
        ReleaseXlApps();
        resetModel();
        ChangeFlagsClear();
        ASSERT_FALSE(OpenCn());
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("休み記号"), Value(restSymbol));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("休み色"), Value(kRestColour));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"), Value(3));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(prevUsed ? -1 : 0));
        startUp();
        強制情報更新(true);
        kindsInTurn(true);
        gApp.ProcStatus.clear();
        Cal(true, true, true);
        BindWorkbookEvents();
        gApp.ShiftUnsaved = false;
    }
    // Text, fill, font colour and frame of every cell of the member rows in
    // columns c1..c2 that shows anything.
    QString cells(int c1, int c2)
    {
        QString out;
        QTextStream t(&out);
        DumpCells(t, sheet(), rFirstMember, c1, rFirstMember + gModel.Mem_Rows - 1, c2, true);
        return out;
    }
    // The roster's cells but the reserved ones (the refresh puts the
    // reserved shift back into a reserved cell).
    QString unreserved()
    {
        QStringList lines = cells(cFirstDay, cFirstDay + gModel.Day_Cnt - 1).split(QLatin1Char('\n'));
        lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("frame")); });
        return lines.join(QLatin1Char('\n'));
    }
    QString memberRows() { return cells(cFirstDay, cLastDay) + cells(cFirstPrev, cPrevLast); }
    static void key(QWidget* to, int k, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
    }
    // A roster cell (member row m, day d) that holds the kind given and is
    // not reserved, at or after day `from`.
    std::pair<int, int> cellHolding(const QString& abbr, int from)
    {
        for (int m = 1; m <= gModel.Mem_Rows; ++m)
            for (int d = from; d <= gModel.Day_Cnt; ++d)
                if (gModel.Reserve_Flag(m, d) == 0 && named("Time_Table").cell(m, d).text() == abbr) return {m, d};
        ADD_FAILURE() << "no " << abbr.toStdString();
        return {1, from};
    }

    static constexpr int kRestColour = 39;
    FakeAppWindow app_;
};

TEST_F(ClearedCellsTest, EmptiedCellsArePaintedAsTheForcedRefreshPaintsAnEmptyCell)
{
    const struct {
        const char* what;
        const char* restSymbol;
        bool prevUsed;
    } cases[] = {
        {"the factory's empty rest symbol", "", true},
        {"a rest symbol", "・", true},
        {"a rest symbol, the previous period not used", "・", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(QString::fromUtf8(c.restSymbol), c.prevUsed);
        if (HasFatalFailure()) return;
        const xl::Range table = named("Time_Table");
        const xl::Color restFill = ColorCodeToRgb(kRestColour);
        // A reserved cell in the middle of the range to be deleted.
        int rm = 0, rd = 0;
        for (int m = 1; m <= gModel.Mem_Rows && rm == 0; ++m)
            for (int d = 3; d <= gModel.Day_Cnt - 2 && rm == 0; ++d)
                if (gModel.Reserve_Flag(m, d) != 0 && m + 2 <= gModel.Mem_Rows) rm = m, rd = d;
        ASSERT_GT(rm, 0);
        const xl::Border frame = table.cell(rm, rd).format().edges[xl::Top];
        ASSERT_EQ(frame.weight, xl::weight::Thick) << "reserved cells framed";
        const auto [nm, nd] = cellHolding(QStringLiteral("夜"), 10);
        ASSERT_NE(table.cell(nm, nd).format().fill, restFill);

        xl::SheetWindow w(*xlApp, *xlBook);
        w.resize(1200, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        ScriptedUi edits;
        edits.allowAnyMsg();  // the warning about an edit of the previous period
        xl::SheetPane* pane = w.pane(xl::SheetPane::Main);

        // Delete on a range of three members by five days around the
        // reserved cell, and on one cell.
        const xl::Range first = table.cell(rm, rd - 2);
        ASSERT_TRUE(w.userSelect(first.row(), first.column(), first.row() + 2, first.column() + 4));
        key(pane, Qt::Key_Delete);
        EXPECT_TRUE(gApp.ShiftUnsaved) << "a cleared cell is an edit of the roster";
        EXPECT_EQ(table.cell(rm, rd).format().edges[xl::Top], frame) << "the reserved cell keeps its frame";
        ASSERT_TRUE(w.userSelect(table.cell(nm, nd).row(), table.cell(nm, nd).column()));
        key(pane, Qt::Key_Delete);
        EXPECT_EQ(table.cell(nm, nd).text(), QString::fromUtf8(c.restSymbol));
        EXPECT_EQ(table.cell(nm, nd).format().fill, restFill) << "no longer the colour of 夜";

        // Backspace takes the letter out of the cell being edited (F2);
        // Enter leaves it empty.
        const auto [bm, bd] = cellHolding(QStringLiteral("早"), 12);
        ASSERT_TRUE(w.userSelect(table.cell(bm, bd).row(), table.cell(bm, bd).column()));
        key(pane, Qt::Key_F2);
        auto* editor = pane->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->text(), QStringLiteral("早"));
        key(editor, Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(editor->text(), QString());
        key(editor, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_EQ(table.cell(bm, bd).text(), QString::fromUtf8(c.restSymbol));
        EXPECT_EQ(table.cell(bm, bd).format().fill, restFill);

        // A paste of three empty cells.
        const auto [pm, pd] = cellHolding(QStringLiteral("遅"), 15);
        ASSERT_TRUE(w.userSelect(table.cell(pm, pd).row(), table.cell(pm, pd).column()));
        EXPECT_TRUE(w.userPasteText(QStringLiteral("\t\t")));

        // The previous period's last three days of two members whose last
        // day shows a kind in its colours (typed there first while the
        // period's data are not used), and 先月_末日 beside them.
        const xl::Range prev = named("先月_結果");
        const auto lastDay = [&](int m) { return sheet().cells(prev.cell(m, 31).row(), cPrevLast); };
        int cleared = 0;
        for (int m = 1; m <= gModel.Mem_Rows && cleared < 2; ++m) {
            if (!c.prevUsed) {
                ASSERT_TRUE(w.userType(prev.cell(m, 31).row(), prev.cell(m, 31).column(), QStringLiteral("夜")));
            }
            const xl::Color fill = prev.cell(m, 31).format().fill;
            if (fill == xl::kNone || fill == restFill) continue;
            ASSERT_TRUE(w.userSelect(prev.cell(m, 29).row(), prev.cell(m, 29).column(), prev.cell(m, 31).row(),
                                     prev.cell(m, 31).column()));
            key(pane, Qt::Key_Delete);
            EXPECT_EQ(prev.cell(m, 31).format().fill, c.prevUsed ? restFill : xl::kNone);
            EXPECT_EQ(lastDay(m).format().fill, c.prevUsed ? restFill : xl::kNone)
                << "先月_末日 follows the emptied last day";
            ++cleared;
        }
        EXPECT_EQ(cleared, 2);

        // The colouring step of 強制更新 changes nothing on the sheet as the
        // edits left it; the whole 強制更新 (which reads the previous period
        // back from the database) shows the roster as it is.
        const QString edited = memberRows(), editedRoster = unreserved();
        勤務色設定();
        EXPECT_EQ(changed(edited, memberRows()), QString());
        ScriptedUi refresh;
        refresh.answerMsg(answer::Ok, QStringLiteral("強制更新完了"));
        mnul強制情報更新_Click();
        EXPECT_EQ(refresh.pending(), 0u);
        EXPECT_EQ(changed(editedRoster, unreserved()), QString());
        EXPECT_EQ(table.cell(rm, rd).text(), ShiftAbbr(gModel.Reserve_Table(rm, rd))) << "the reservation back";
        EXPECT_EQ(table.cell(rm, rd).format().edges[xl::Top], frame);
        w.close();
    }
}

}  // namespace
}  // namespace ros::test
