// The windows a command shows and waits for: Esc never leaves one hidden
// while its caller still waits for it (the main window would stay disabled
// for good). Esc either closes the window, ending the wait, or leaves it
// on the screen for its own buttons.
#include "common/show_wait_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/roster_editor_ui.h"
#include "fake_app_window.h"
#include "maintenance/backup_window_ui.h"
#include "maintenance/stored_period_window_ui.h"
#include "model/ward_refresh.h"
#include "optimise/weights_window_ui.h"
#include "reports/site_windows_ui.h"
#include "reports/tally_window_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ros::test {
namespace {

class WaitedWindows : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
    }
    FakeAppWindow app;
};

template <class W>
QWidget* shown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<W*>(w) && w->isVisible()) return w;
    return nullptr;
}

TEST_F(WaitedWindows, EscNeverLeavesAWindowHiddenWhileItsCallerWaits)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<QWidget*()> find;
        bool escCloses;  // else the window ignores Esc and stays
        // How a user closes it then: the title bar's close box.
        std::function<void(QWidget*)> close = [](QWidget* w) { w->close(); };
    };
    const Case cases[] = {
        {"集計表", [] { ShowTallyWindow(); }, shown<frm集計>, true},
        {"バックアップと復元", [] { ShowBackupWindow(); }, shown<frmバックアップ>, true},
        {"名簿設定", [] { ShowRosterEditor(); }, shown<frm名簿設定>, true},
        {"要員設定", [] { ShowStaffingEditor(); }, shown<frm要員設定>, true},
        {"最適化", [] { ShowOptimiseWeights(0); }, shown<frm最適化荷重設定>, true},
        {"シフト表読込", [] { ShowStoredPeriodWindow(); }, shown<frm既存シフト読込>, true},
        {"公開用HTML生成", [] { ShowPublishingWindow(); }, shown<frm公開用HTML作成>, true},
    };
    int current = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = ++current;
        QPointer<QWidget> win;
        bool hiddenWhileWaiting = false, closedByHand = false;
        const qint64 t = clock_.msecs();
        clock_.at(t + 500, [&, n] {
            if (n != current) return;
            win = c.find();
            if (!win) return;
            QWidget* target = win->focusWidget() ? win->focusWidget() : win.data();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &esc);
        });
        // Still waiting long after Esc: hidden is the fault; on the
        // screen, the title bar's close box ends it.
        clock_.at(t + 5000, [&, n] {
            if (n != current || !win) return;
            hiddenWhileWaiting = !win->isVisible();
            closedByHand = true;
            c.close(win);
        });
        c.show();
        EXPECT_TRUE(win.isNull() || !win->isVisible()) << "the wait ended with the window on the screen";
        EXPECT_FALSE(hiddenWhileWaiting);
        EXPECT_EQ(closedByHand, !c.escCloses);
        EXPECT_LT(clock_.msecs(), t + (c.escCloses ? 5000 : 6000));
    }
}

// A dialog ended by done() (an OK button's accept) ends the wait too, not
// only a close.
TEST_F(WaitedWindows, ADialogEndedByAcceptEndsTheWait)
{
    QDialog d;
    const qint64 t = clock_.msecs();
    clock_.at(t + 300, [&] { d.accept(); });
    clock_.at(t + 5000, [&] { d.close(); });  // only when the wait went on
    ShowAndWait(&d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_LT(clock_.msecs(), t + 1000);
}

}  // namespace
}  // namespace ros::test
