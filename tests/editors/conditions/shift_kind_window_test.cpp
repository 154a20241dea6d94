// The window itself on the ward sample: it opens on the stored tab with
// its grids filled, closes only through 閉じる (which Esc and the close box
// press, its 保存確認 included), and 閉じる without edits asks nothing and
// stores the tab and the size; a load that a failing disk ends leaves no
// notice on the screen.
#include "common/flex_grid_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/conditions/shift_kind_table.h"
#include "support/faulty_vfs.h"
#include "support/quiet_run.h"
#include "support/window_keys.h"
#include "ward_sample.h"

#include <QApplication>

namespace ros::test {
namespace {

class ShiftKindWindowUi : public WardSampleFixture {};

TEST_F(ShiftKindWindowUi, OpensFilledAndClosesOnlyThroughItsButton)
{
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"勤務種別タブNo\" = 2"));
    ScriptedUi ui;
    frm勤務種別 w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.editor().tab, 2);
    EXPECT_EQ(w.kindGrid()->data().TextMatrix(4, kcol::略称), QStringLiteral("夜"));
    EXPECT_FALSE(w.close());  // a close other than 閉じる's own is refused
    EXPECT_TRUE(w.isVisible());
    w.selectTab(1);
    w.cmd閉じる_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務種別タブNo\" FROM \"T_基本設定\"")).toInt64(), 1);
    EXPECT_EQ(gFlags.DataChanged, 0);
}

// Esc and the close box run 閉じる: with an edit its 保存確認 comes; its
// キャンセル keeps the window open on the tab, いいえ closes it without
// saving.
TEST_F(ShiftKindWindowUi, EscAndTheCloseBoxAskWhat閉じるAsks)
{
    for (const char* how : kWaysToLeave) {
        SCOPED_TRACE(how);
        ScriptedUi ui;
        frm勤務種別 w;
        w.show();
        QApplication::processEvents();
        const QString before = dump(QStringLiteral("T_勤務種別表"));
        w.kindGrid()->data().setTextMatrix(4, kcol::略称, QStringLiteral("N"));
        w.editor().setDirty(1);
        ui.answerMsg(answer::Cancel, QStringLiteral("変更を保存しますか？"));
        PressToLeave(&w, how);
        EXPECT_TRUE(w.isVisible());
        ui.answerMsg(answer::No, QStringLiteral("変更を保存しますか？"));
        PressToLeave(&w, how);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_EQ(dump(QStringLiteral("T_勤務種別表")), before) << "nothing saved";
    }
}

// Opened on a disk whose reads fail, its load ends in an error and its
// notice does not stay on the screen.
TEST_F(ShiftKindWindowUi, ALoadThatFailsLeavesNoNoticeOnTheScreen)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    QuietNotices notices;
    setNoticeWindows(&notices);
    bool failed = false;
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        CloseAllCn();  // the fault holds from the next open on
        try {
            frm勤務種別 w;
        } catch (const RosError&) {
            failed = true;
        }
    }
    setNoticeWindows(nullptr);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(notices.texts.contains(QStringLiteral("勤務種別表示中"))) << notices.texts.join(u',').toStdString();
    EXPECT_TRUE(notices.up().isEmpty()) << "left on the screen: " << notices.up().join(u',').toStdString();
}

}  // namespace
}  // namespace ros::test
