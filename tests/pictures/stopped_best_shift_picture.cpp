// The roster sheet of the ward after a best-shift run on a month with a
// stored roster, stopped (停止, 「中止しますか？」 はい) in its second try and
// the restore question answered いいえ: the stored roster in its own
// colours, written to <build>/screenshots/best_shift_stopped.png.
#include "model/workbook/workbook_display.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"
#include "sheet_runs/run_end_fixture.h"

#include <QImage>

namespace ros::test {
namespace {

class StoppedBestShiftPicture : public RunEndFixture {};

TEST_F(StoppedBestShiftPicture, RosterKeptAfterTheRestoreAnsweredNo)
{
    saveRosterOfARun();
    if (HasFatalFailure()) return;
    const QString stored = memoryRoster();
    bestShiftOn();
    stopAtTry(2);
    endUi_.restoreAnswer = answer::No;
    cmd勤務表作成_Click();
    ASSERT_TRUE(endUi_.asked(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")));
    ASSERT_EQ(memoryRoster(), stored);
    ASSERT_EQ(MispaintedCells(), QStringList());
    Cal(true, true, false);
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1600, 1000);
    w.show();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("best_shift_stopped.png"))));
}

}  // namespace
}  // namespace ros::test
