// The staffing window on the ward sample: the daily grid and each of the
// five tabs, written to <build>/screenshots/staffing_*.png, and the fifth
// tab after a save refused for an empty cell of its minimum-count grid
// (staffing_min_count_refused.png): the grid has the focus, the empty
// cell of rule 35 current and in view.
#include "common/flex_grid_ui.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "editors/requirements/min_count_rules.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/shift_kinds.h"
#include "pictures/picture_path.h"
#include "support/lunar_calendar.h"

#include <QApplication>

namespace ros::test {
namespace {

class StaffingPicture : public WardSampleFixture {};

TEST_F(StaffingPicture, GridAndTabs)
{
    UseShippedLunarCalendar();
    ScriptedUi ui;
    ui.allowAnyMsg();
    frm要員設定 w;
    w.resize(1400, 900);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("staffing_window.png"))));
    ASSERT_TRUE(w.dailyGrid()->grab().toImage().save(PicturePath(QStringLiteral("staffing_grid.png"))));
    for (int tab = 1; tab <= 5; ++tab) {
        w.selectTab(tab);
        QApplication::processEvents();
        ASSERT_TRUE(w.tabPage(tab - 1)->grab().toImage().save(PicturePath(QStringLiteral("staffing_tab%1.png").arg(tab))));
    }
    w.unloadSavingSize();
}

TEST_F(StaffingPicture, MinimumCountRefusedForAnEmptyCell)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    frm要員設定 w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    w.selectTab(5);
    FillMinimumCountRules(w.minCountGrid()->data(), ShiftAbbr(ShiftNoAt(2)), 35, 3);
    w.cmd閉じる_Click(0);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.minCountGrid());
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("staffing_min_count_refused.png"))));
    w.unloadSavingSize();
}

}  // namespace
}  // namespace ros::test
