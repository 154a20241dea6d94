// The staffing window on the ward sample: the daily grid and each of the
// five tabs, written to <build>/screenshots/staffing_*.png, and the fifth
// tab after a save refused for an empty cell of its minimum-count grid
// (staffing_min_count_refused.png): the grid has the focus, the empty
// cell of rule 35 current and in view; and the grid as the screen shows it
// once the window is active again after the refusal's box, before any key
// (staffing_min_count_refused_grid.png): the empty cell marked.
#include "common/flex_grid_ui.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "editors/requirements/min_count_rules.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/shift_kinds.h"
#include "pictures/picture_path.h"
#include "support/lunar_calendar.h"

#include <QApplication>
#include <QScreen>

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
    ShowMinimumCountRules(w, 35, 3);
    w.cmd閉じる_Click(0);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.minCountGrid());
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("staffing_min_count_refused.png"))));
    w.unloadSavingSize();
}

// What the window has painted, not a fresh painting: the screen's copy of
// the grid (offscreen, the window's backing store).
TEST_F(StaffingPicture, MinimumCountGridOnScreenAfterTheRefusal)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    frm要員設定 w;
    ShowMinimumCountRules(w, 35, 3);
    BoxInFront box(w);
    w.cmd閉じる_Click(0);
    QApplication::processEvents();
    box.close();
    FlexGrid* g = w.minCountGrid();
    ASSERT_EQ(QApplication::focusWidget(), g);
    const QRect at(g->mapTo(&w, QPoint(0, 0)), g->size());
    const QImage shown = w.screen()->grabWindow(w.winId(), at.x(), at.y(), at.width(), at.height()).toImage();
    ASSERT_FALSE(shown.isNull());
    ASSERT_TRUE(shown.save(PicturePath(QStringLiteral("staffing_min_count_refused_grid.png"))));
    w.unloadSavingSize();
}

}  // namespace
}  // namespace ros::test
