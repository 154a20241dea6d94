// The roster sheet of the ward sample after a full refresh, as a planner
// sees it, written to <build>/screenshots/ward_refresh.png.
#include "common/workbook_display.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook_refresh.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"

#include <QImage>

namespace ros::test {
namespace {

class WardSheetPicture : public WardRefreshFixture {};

TEST_F(WardSheetPicture, RefreshedRosterSheet)
{
    leapMarch();
    storeFebruary();
    startUp();
    強制情報更新(true);
    // Every kind and the rest in turn, read back by a second refresh.
    const xl::Range table = named("Time_Table");
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
    強制情報更新(false);
    Cal(true, true, false);
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1400, 800);
    w.show();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("ward_refresh.png"))));
}

}  // namespace
}  // namespace ros::test
