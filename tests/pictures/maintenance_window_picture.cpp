// The maintenance window on the ward sample, each of its four tabs, written
// to <build>/screenshots/maintenance_tab<n>.png.
#include "common/state.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "maintenance/maintenance_window_ui.h"
#include "pictures/picture_path.h"

#include <QApplication>
#include <QTabWidget>

namespace ros::test {
namespace {

class MaintenanceWindowPicture : public WardSampleFixture {};

TEST_F(MaintenanceWindowPicture, FourTabs)
{
    ScriptedUi quiet;
    quiet.allowAnyMsg();
    for (int tab = 0; tab < 4; ++tab) {
        frm保守 w(tab);
        w.show();
        QApplication::processEvents();
        ASSERT_EQ(w.tabs()->currentIndex(), tab);
        ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("maintenance_tab%1.png").arg(tab + 1))));
    }
}

}  // namespace
}  // namespace ros::test
