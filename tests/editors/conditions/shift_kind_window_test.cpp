// The window itself on the ward sample: it opens on the stored tab with
// its grids filled, refuses the title bar's close, and 閉じる without
// edits asks nothing and stores the tab and the size.
#include "common/flex_grid_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/conditions/shift_kind_table.h"
#include "ward_sample.h"

#include <QApplication>

namespace ros::test {
namespace {

class ShiftKindWindowUi : public WardSampleFixture {};

TEST_F(ShiftKindWindowUi, OpensFilledAndClosesOnlyThroughItsButton)
{
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"勤務種別タブNo\" = 2"));
    ScriptedUi ui;
    frm勤務種別 w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.editor().tab, 2);
    EXPECT_EQ(w.kindGrid()->data().TextMatrix(4, kcol::略称), QStringLiteral("夜"));
    EXPECT_FALSE(w.close());  // the title bar's close box does nothing
    EXPECT_TRUE(w.isVisible());
    w.selectTab(1);
    w.cmd閉じる_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務種別タブNo\" FROM \"T_基本設定\"")).toInt64(), 1);
    EXPECT_EQ(gFlags.DataChanged, 0);
}

}  // namespace
}  // namespace ros::test
