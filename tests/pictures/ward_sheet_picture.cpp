// The roster sheet of the ward sample after a full refresh, as a planner
// sees it, written to <build>/screenshots/ward_refresh.png; and after Delete
// on a range and on a cell (ward_delete.png).
#include "model/workbook/workbook_display.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/workbook_refresh.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

namespace ros::test {
namespace {

class WardSheetPicture : public WardRefreshFixture {};

TEST_F(WardSheetPicture, RefreshedRosterSheet)
{
    leapMarch();
    storeFebruary();
    startUp();
    強制情報更新(true);
    kindsInTurn(false);
    Cal(true, true, false);
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1400, 800);
    w.show();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("ward_refresh.png"))));
}

// The ward's January, every kind in turn, reserved cells framed and the
// rest colour a light orange (for the picture; the ward's own is white),
// after Delete on three members by five days around a reserved cell and on
// one 夜 of the fourth member: the emptied cells in the rest colour as the
// refresh paints an empty cell, the reserved one still framed.
TEST_F(WardSheetPicture, RosterSheetAfterDelete)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("休み色"), Value(39));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"), Value(3));
    startUp();
    強制情報更新(true);
    kindsInTurn(true);
    Cal(true, true, true);
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1400, 800);
    w.show();
    QApplication::processEvents();
    int rm = 0, rd = 0;
    for (int m = 1; m <= gModel.Mem_Rows && rm == 0; ++m)
        for (int d = 3; d <= 10 && rm == 0; ++d)
            if (gModel.Reserve_Flag(m, d) != 0) rm = m, rd = d;
    ASSERT_GT(rm, 0);
    const xl::Range table = named("Time_Table");
    const auto pressDelete = [&](const xl::Range& from, const xl::Range& to) {
        ASSERT_TRUE(w.userSelect(from.row(), from.column(), to.row(), to.column()));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(w.pane(xl::SheetPane::Main), &del);
    };
    pressDelete(table.cell(rm, rd - 2), table.cell(rm + 2, rd + 2));
    int nd = rd + 4;
    while (nd <= gModel.Day_Cnt && table.cell(rm + 3, nd).text() != QStringLiteral("夜")) ++nd;
    ASSERT_LE(nd, gModel.Day_Cnt);
    pressDelete(table.cell(rm + 3, nd), table.cell(rm + 3, nd));
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("ward_delete.png"))));
}

}  // namespace
}  // namespace ros::test
