// The planned days-off and impossible-shift windows on the ward sample:
// they open filled, refuse a plain close and close through キャンセル
// without a question when nothing was edited.
#include "common/flex_grid_ui.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "model/lookups.h"
#include "ward_sample.h"

#include <QApplication>

namespace ros::test {
namespace {

class MemberConditionWindows : public WardSampleFixture {};

TEST_F(MemberConditionWindows, PlannedDaysOffOpensFilledAndClosesThroughCancel)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    gFlags.DataChanged = -1;  // the caller's unsaved edits
    frm予定休み w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.grid()->data().Rows(), 31);
    EXPECT_FALSE(w.grid()->data().TextMatrix(1, pdcol::日数).isEmpty());
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    w.cmd閉じる_Click(1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(gFlags.DataChanged, -1);
}

TEST_F(MemberConditionWindows, ImpossibleShiftsOpensFilledAndClosesThroughCancel)
{
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"不可_NUM_FLAG\" = 1"));
    Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = 'フラグ入力'"));
    ScriptedUi ui;
    frm不可勤務 w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.grid()->data().TextMatrix(MemberIndexOfId(3001), 2), QStringLiteral("24"));
    w.cmd閉じる_Click(1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.messages().empty());
}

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
