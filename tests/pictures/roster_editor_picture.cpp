// The roster and group editor on the ward sample: both tabs, written to
// <build>/screenshots/roster_*.png.
#include "common/state.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "editors/settings/roster_editor_ui.h"
#include "pictures/picture_path.h"

#include <QApplication>

namespace ros::test {
namespace {

class RosterEditorPicture : public WardSampleFixture {};

TEST_F(RosterEditorPicture, BothTabs)
{
    ScriptedUi quiet;
    quiet.allowAnyMsg();
    gDialog.StartTabNo = 1;
    frm名簿設定 w;
    ASSERT_TRUE(w.load());
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("roster_members.png"))));
    w.showTab(2);
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("roster_groups.png"))));
}

}  // namespace
}  // namespace ros::test
