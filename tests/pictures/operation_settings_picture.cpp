// The operation-settings window on the ward sample, one picture per tab,
// written to <build>/screenshots/operation_settings_tab<k>.png.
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
}

}  // namespace
}  // namespace ros::test
