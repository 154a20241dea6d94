// The re-adjustment window on the ward roster after a run: it follows the
// selected cell, its button proposes and applies, 戻す takes the exchanges
// back; the roster sheet's context menu opens it and offers it disabled
// while a command runs.
#include "ward_run.h"
#include "app/commands.h"
#include "app/main_form_ui.h"
#include "app/readjust_ui.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/connections.h"
#include "support/faulty_vfs.h"
#include "support/utf8_text.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace ros::test {
namespace {

class ReadjustWindowTest : public WardRunFixture {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        makeRosterByRun();
        if (HasFatalFailure()) return;
        ui_.allowAnyMsg(false);
    }
    void TearDown() override
    {
        if (frm再調整* w = ReadjustWindow()) delete w;
        ClearCommands();
        WardRefreshFixture::TearDown();
    }
};

TEST_F(ReadjustWindowTest, FollowsTheSelectionProposesAppliesAndUndoes)
{
    const qint32 day = ShiftNoOfName(S("日勤"));
    int m = 0, d = 0;
    for (int dd = 1; dd < gModel.Day_Cnt && !m; ++dd)
        for (int mm = 1; mm <= gModel.Mem_Rows; ++mm)
            if (gModel.Time_Table(mm, dd) == day && gModel.Reserve_Table(mm, dd) == 0) {
                m = mm;
                d = dd;
                break;
            }
    ASSERT_GT(m, 0);

    InstallReadjustMenu(sheet());
    InstallReadjustMenu(sheet());  // once only
    const xl::ContextMenuItem* item = nullptr;
    int items = 0;
    for (const xl::ContextMenuItem& i : sheet().contextMenuItems())
        if (i.caption == S("スケジュール再調整")) {
            item = &i;
            ++items;
        }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(items, 1);
    EXPECT_TRUE(item->enabled());
    bool enabledWhileBusy = true;
    RegisterCommand(S("busy"), [&](int) { enabledWhileBusy = item->enabled(); });
    RunCommand(S("busy"));
    EXPECT_FALSE(enabledWhileBusy);

    item->action();
    frm再調整* w = ReadjustWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), S("スケジュール再調整"));
    sheet().userSelect(NamedRange(S("Time_Table")).cell(m, d));
    w->Timer1_Timer();
    EXPECT_EQ(w->txt勤務名->text(), S("日勤"));
    EXPECT_EQ(w->txtID->text(), QString::number(MemberIdOf(m)));
    EXPECT_FALSE(w->txtTargetDay->text().isEmpty());
    EXPECT_FALSE(w->cmd戻す->isEnabled());

    const Array2<qint32> before = gModel.Time_Table;
    ui_.answerMsg(answer::Ok, S("再調整")).answerMsg(answer::Ok, S("入れ替えますか？"));
    w->cmd再調整->click();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_TRUE(w->cmd戻す->isEnabled());
    EXPECT_EQ(gModel.Time_Table(m, d), 0);
    EXPECT_TRUE(w->Timer1.isActive()) << "the timer follows the selection again";

    // The proposal as the planner sees it, beside the window.
    {
        xl::SheetWindow sheetWindow(*xlApp, *xlBook);
        sheetWindow.resize(1100, 700);
        sheetWindow.show();
        sheetWindow.flush();
        w->show();
        const QImage left = sheetWindow.grab().toImage();
        const QImage right = w->grab().toImage();
        QImage shot(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter p(&shot);
        p.drawImage(0, 0, left);
        p.drawImage(left.width(), 0, right);
        p.end();
        EXPECT_TRUE(shot.save(PicturePath(S("readjust_window.png"))));
    }

    w->cmd戻す->click();
    EXPECT_FALSE(w->cmd戻す->isEnabled());
    EXPECT_TRUE(gModel.Time_Table == before);
    w->cmd閉じる->click();
    QApplication::processEvents();
}

// The window's first load failing (a disk that cannot be read) leaves no
// window behind for a later open to show unloaded: the next open, on a
// sound disk, loads.
TEST_F(ReadjustWindowTest, AWindowWhoseLoadFailedIsNotKept)
{
    ASSERT_FALSE(gCreation.ReadjustLoaded);
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        CloseAllCn();
        EXPECT_THROW(ShowReadjustWindow(), RosError);
        disk.setMode(ScopedDiskFault::Mode::Free);
    }
    EXPECT_EQ(ReadjustWindow(), nullptr);
    EXPECT_FALSE(gCreation.ReadjustLoaded);
    ShowReadjustWindow();
    ASSERT_NE(ReadjustWindow(), nullptr);
    EXPECT_TRUE(gCreation.ReadjustLoaded);
}

TEST_F(ReadjustWindowTest, TheExitUnloadsTheWindow)
{
    frm勤務管理 form;
    ShowReadjustWindow();
    ASSERT_NE(ReadjustWindow(), nullptr);
    EXPECT_EQ(&ShowReadjustWindow(), ReadjustWindow()) << "one window at a time";
    form.closeMain();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ReadjustWindow(), nullptr);
}

}  // namespace
}  // namespace ros::test
