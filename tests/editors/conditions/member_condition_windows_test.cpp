// The reservation window on the ward sample: a changed border colour makes
// キャンセル ask, and only OK closes it. What all the member × day windows
// share is tested over the four of them in
// tests/editors/requirements/grid_windows_test.cpp.
#include "common/flex_grid_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "model/lookups.h"
#include "ward_sample.h"

#include <QApplication>

namespace ros::test {
namespace {

class MemberConditionWindows : public WardSampleFixture {};

TEST_F(MemberConditionWindows, ReservationsOpenFilledAndCancelAsksAfterABorderChange)
{
    ScriptedUi ui;
    frm予約勤務 w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.grid()->data().TextMatrix(MemberIndexOfId(1001), 4), QStringLiteral("日"));
    EXPECT_EQ(gFlags.SubDataChanged, 0);
    w.editor().setBorder(QStringLiteral("12"));
    ui.answerMsg(answer::Cancel, QStringLiteral("変更を保存せずに終了しますか？"));
    w.cmd閉じる_Click(1);
    EXPECT_TRUE(w.isVisible());
    ui.answerMsg(answer::Ok, QStringLiteral("変更を保存せずに終了しますか？"));
    w.cmd閉じる_Click(1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(gFlags.SubDataChanged, 0);
}

}  // namespace
}  // namespace ros::test
