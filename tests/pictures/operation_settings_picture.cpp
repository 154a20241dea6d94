// The operation-settings window on the ward sample, one picture per tab,
// written to <build>/screenshots/operation_settings_tab<k>.png, and
// 書式・動作設定 at the width the window opens with where no size is stored
// (760 pixels, on a screen of 1600 x 1000 too):
// operation_settings_tab3_opening.png.
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "editors/settings/operation_settings_ui.h"
#include "pictures/picture_path.h"

#include <QApplication>

namespace ros::test {
namespace {

class OperationSettingsPicture : public WardSampleFixture {};

TEST_F(OperationSettingsPicture, SevenTabs)
{
    ScriptedUi answers;
    answers.allowAnyMsg();
    frm動作設定 w;
    ASSERT_TRUE(w.loaded());
    w.resize(1100, 760);
    w.show();
    for (int k = 1; k <= OperationSettings::kTabCount; ++k) {
        ASSERT_TRUE(w.selectTab(k));
        QApplication::processEvents();
        ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("operation_settings_tab%1.png").arg(k))));
    }
    w.cmdClose_Click(0);

    SaveFormSize(5, 0, 0);
    frm動作設定 opening;
    ASSERT_TRUE(opening.loaded());
    opening.show();
    ASSERT_TRUE(opening.selectTab(3));
    QApplication::processEvents();
    ASSERT_TRUE(opening.grab().toImage().save(PicturePath(QStringLiteral("operation_settings_tab3_opening.png"))));
    opening.cmdClose_Click(0);
}

}  // namespace
}  // namespace ros::test
