// The tally window filled from the ward sample's stored months, written to
// <build>/screenshots/tally_list.png (勤務時間クロス集計 over October to
// December) and tally_grid.png (one member's shift rows).
#include "reports/tally_window_ui.h"

#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/ward_refresh.h"
#include "pictures/picture_path.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QTabBar>

namespace ros::test {
namespace {

class TallyPictures : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        gModel.作成年 = 2026;
        gModel.作成月 = 10;
        gModel.基準開始日 = 1;
        勤務種別読込();
    }
};

TEST_F(TallyPictures, ListAndGridTabs)
{
    frm集計 w;
    w.Form_Load();
    w.show();
    w.Timer_Bigin_Timer();
    w.TabStrip1->setCurrentIndex(3);
    w.DTP[3][1]->setDate(QDate(2026, 12, 31));
    w.LstV_ColumnClick(3, 3);
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("tally_list.png"))));

    w.TabStrip1->setCurrentIndex(1);
    w.cmb個人別->setCurrentIndex(4);
    w.cmb個人別_Click();
    w.ApplyColumnWidths(1);
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("tally_grid.png"))));
    w.close();
}

}  // namespace
}  // namespace ros::test
