#include "common/colour_ui.h"
#include "common/main_busy.h"
#include "common/notices.h"
#include "common/notices_ui.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/window_keys.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace ros::test {
namespace {

class NoticeTest : public StateFixture {
protected:
    NoticeTest()
    {
        setNoticeWindows(&windows_);
        setProgressWindows(&progress_);
    }
    ~NoticeTest() override
    {
        setNoticeWindows(nullptr);
        setProgressWindows(nullptr);
    }
    frmSplash* splash() const { return static_cast<frmSplash*>(windows_.window(NoticeForm::Splash)); }
    static QColor textColour(QLabel* l) { return l->palette().color(QPalette::WindowText); }
    static QColor backColour(QWidget* w) { return w->palette().color(QPalette::Window); }

    QtNoticeWindows windows_;
    QtProgressWindows progress_;
};

TEST(NoticePlacement, WidthAndPlacesBySetting)
{
    resetState();
    EXPECT_EQ(NoticeWidthTwips(QString(10, QChar(u'中'))), 8400);
    EXPECT_EQ(NoticeWidthTwips(QStringLiteral("ab")), 2100);
    const QSize screen(28800, 16200);  // 1920 × 1080 px
    const QSize win(8400, 1275);
    const QPoint cur(111, 222);
    struct Case {
        int setting;
        PlaceKind kind;
        QPoint want;
    } cases[] = {
        {0, PlaceKind::Notice, QPoint(10200, 3582)},    // (16200-1275)*1.2/5 = 3582
        {0, PlaceKind::Progress, QPoint(10200, 7462)},  // (16200-1275)/2
        {1, PlaceKind::Notice, QPoint(28800 - 8400 - 750, 0)},
        {2, PlaceKind::Notice, QPoint(28800 - 8400 - 750, 16200 - 1275 - 750)},
        {3, PlaceKind::Progress, QPoint(0, 16200 - 1275 - 750)},
        {7, PlaceKind::Notice, cur},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceByProgressSetting(c.setting, screen, win, cur, c.kind), c.want) << c.setting;
}

TEST_F(NoticeTest, ShowsColoursAndClosesWithEmptyText)
{
    DspSplashMsg(QStringLiteral("処理中・・・"), 0, 0xFFFFC0);
    ASSERT_NE(splash(), nullptr);
    EXPECT_TRUE(splash()->isVisible());
    EXPECT_EQ(splash()->lblMsg()->text(), QStringLiteral("処理中・・・"));
    // ForeColor 0: the default green on pale green, BackColor unused.
    EXPECT_EQ(textColour(splash()->lblMsg()), ToQColor(kNoticeText));
    EXPECT_EQ(backColour(splash()), ToQColor(kNoticeBack));
    EXPECT_EQ(splash()->width(), TwipsToPxX(NoticeWidthTwips(QStringLiteral("処理中・・・"))));

    DspSplashMsg(QStringLiteral("★★ 全て終了しました ★★"), 0xFF0000, 0xFFFFC0);
    EXPECT_EQ(textColour(splash()->lblMsg()), QColor(0, 0, 255));
    EXPECT_EQ(backColour(splash()), QColor(0xC0, 0xFF, 0xFF));

    DspSplashMsg(QString());
    EXPECT_EQ(splash(), nullptr);
    DspSplashMsg(QString());  // harmless
    EXPECT_EQ(splash(), nullptr);
}

TEST_F(NoticeTest, BackgroundModeShowsNothingUnlessForced)
{
    gFlags.Sw_バックグラウンド = true;
    DspSplashMsg(QStringLiteral("更新中・・・"), 0, 0, 0, false, 255);
    EXPECT_EQ(splash(), nullptr);
    DspSplashMsg(QStringLiteral("更新中・・・"), 0, 0, 0, true, 255);
    ASSERT_NE(splash(), nullptr);
    EXPECT_TRUE(splash()->isVisible());
}

TEST_F(NoticeTest, PlacedFiftyPixelsFromTheRightAndBottom)
{
    gApp.進行状況表示 = 2;
    DspSplashMsg(QStringLiteral("解析中・・・・"));
    const QRect screen = ScreenRectPx();
    const QRect g = splash()->frameGeometry();
    EXPECT_EQ(screen.right() - g.right(), 50);
    EXPECT_EQ(screen.bottom() - g.bottom(), 50);
}

TEST_F(NoticeTest, WaitMsClosesTheNoticeAndReturnsOnlyThen)
{
    DspSplashMsg(QStringLiteral("試行 1 回目"), 0, 0, 2000);
    EXPECT_GE(clock_.msecs(), 2000);
    EXPECT_EQ(splash(), nullptr);
    // A notice closed meanwhile ends the wait early.
    clock_.at(clock_.msecs() + 300, [] { DspSplashMsg(QString()); });
    const qint64 before = clock_.msecs();
    DspSplashMsg(QStringLiteral("試行 2 回目"), 0, 0, 2000);
    EXPECT_LT(clock_.msecs() - before, 400);
}

TEST_F(NoticeTest, BootSplashCountsSecondsBlinksAndLeavesNoTimer)
{
    DspBootSplash(QStringLiteral("ロスタリオ　0.1.0 起動中"));
    auto* boot = static_cast<frmBootSplash*>(windows_.window(NoticeForm::Boot));
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(boot->timerRunning());
    const QColor first = textColour(boot->lblMsg());
    clock_.advance(3000);
    boot->Timer1_Timer();
    EXPECT_EQ(boot->lblTime()->text(), QStringLiteral("3"));
    EXPECT_NE(textColour(boot->lblMsg()), first);
    BootSplashProgress(QStringLiteral("00:01.234 ReadPrimeData"));
    EXPECT_EQ(boot->lblProgress()->text(), QStringLiteral("00:01.234 ReadPrimeData"));
    DspBootSplash(QString());
    EXPECT_EQ(windows_.window(NoticeForm::Boot), nullptr);  // the timer went with it
}

TEST_F(NoticeTest, ProgressWindowBarsCancelAndPlacement)
{
    gApp.進行状況表示 = 3;
    {
        ProgressWindow pw(true);
        frmPrgB* w = progress_.window(1);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->height(), TwipsToPxY(1050));
        pw.setRange(1, 0, 40);
        pw.setValue(1, 10);
        pw.setRange(2, 0, 5);
        pw.setValue(2, 5);
        pw.setName(QStringLiteral("不可勤務"));
        EXPECT_EQ(w->ProgB()->value(), 10);
        EXPECT_EQ(w->ProgB2()->value(), 5);
        EXPECT_EQ(w->lblName()->text(), QStringLiteral("不可勤務"));
        EXPECT_EQ(w->ProgB()->width(), w->width());
        EXPECT_EQ(w->cmdCancel()->geometry().right(), w->width() - 1);
        const QRect screen = ScreenRectPx();
        EXPECT_EQ(w->frameGeometry().left(), screen.left());
        EXPECT_EQ(screen.bottom() - w->frameGeometry().bottom(), 50);
        EXPECT_FALSE(gFlags.StopFlag);
        w->cmdCancel()->click();
        EXPECT_TRUE(gFlags.StopFlag);
        EXPECT_TRUE(w->isVisible());  // stays until its caller closes it
    }
    EXPECT_EQ(progress_.window(1), nullptr);
}

// The progress window's close (a close request of the window system) is
// its cancel button where the window shows one; the short window has none
// and refuses, naming the run. It stays until its caller closes it.
TEST_F(NoticeTest, ProgressWindowCloseIsItsCancelOrIsRefused)
{
    const RunHold hold(QStringLiteral("シフト表読込"));
    ScriptedUi ui;
    {
        ProgressWindow full(true);
        frmPrgB* w = progress_.window(1);
        ASSERT_NE(w, nullptr);
        w->show();
        ASSERT_TRUE(PressCloseBox(w));
        EXPECT_TRUE(gFlags.StopFlag);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(ui.messages().empty());
    }
    gFlags.StopFlag = false;
    {
        ProgressWindow bar(false);
        frmPrgB* w = progress_.window(2);
        ASSERT_NE(w, nullptr);
        w->show();
        ui.answerMsg(answer::Ok, QStringLiteral("「シフト表読込」を実行中のため、まだ終了できません。"));
        ASSERT_TRUE(PressCloseBox(w));
        EXPECT_FALSE(gFlags.StopFlag);
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(NoticeTest, MsgWaitCountsDownOrStops)
{
    {
        frmMsgWait w(QStringLiteral("休みが多過ぎる人が出ました。再挑戦！！"), 3000);
        w.show();
        EXPECT_EQ(w.lblTime()->text(), QStringLiteral("30"));
        clock_.advance(1000);
        w.Timer1_Timer();
        EXPECT_EQ(w.lblTime()->text(), QStringLiteral("20"));
        clock_.advance(2000);
        w.Timer1_Timer();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(gFlags.StopFlag);
    }
    {
        frmMsgWait w(QStringLiteral("再挑戦"), 3000);
        w.show();
        w.cmd中止()->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(gFlags.StopFlag);
    }
    gFlags.StopFlag = false;
    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frmMsgWait"), Value(true));
    EXPECT_TRUE(ShowMsgWait(QStringLiteral("再挑戦"), 3000));
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_EQ(MsgWaitTime(), 3000);
}

TEST_F(NoticeTest, ShowAndWaitReturnsWhenTheWindowClosesNotWhenItHides)
{
    QWidget editor;
    qint64 hiddenAt = -1;
    clock_.at(500, [&] {
        editor.hide();
        hiddenAt = clock_.msecs();
    });
    clock_.at(700, [&] { editor.show(); });
    clock_.at(1000, [&] { editor.close(); });
    ShowAndWait(&editor);
    EXPECT_GE(hiddenAt, 500);
    EXPECT_GE(clock_.msecs(), 1000);

    // A window that deletes itself on close ends the wait too.
    auto* self = new QWidget();
    self->setAttribute(Qt::WA_DeleteOnClose);
    clock_.at(clock_.msecs() + 200, [self] { self->close(); });
    ShowAndWait(self);

    // ShowAndWaitVisible returns as soon as the window hides itself.
    QWidget dialog;
    const qint64 start = clock_.msecs();
    clock_.at(start + 300, [&] { dialog.hide(); });
    ShowAndWaitVisible(&dialog);
    EXPECT_GE(clock_.msecs() - start, 300);
    EXPECT_LT(clock_.msecs() - start, 500);
}

// What an item view leaves behind after Return in a cell editor: its
// delegate's queued close of the editor, and the editor's deferred delete
// posted after it. The wait delivers them in that order, so the close
// finds the editor alive (sent first, the delete left it a deleted one).
TEST_F(NoticeTest, ShowAndWaitDeliversAQueuedCallBeforeTheDeletePostedAfterIt)
{
    for (const bool visibleWait : {false, true}) {
        QWidget window;
        QPointer<QObject> editor(new QObject);
        int calls = 0;
        bool aliveAtCall = false;
        const qint64 start = clock_.msecs();
        // Both posted while an event is handled (the key press), as the
        // view posts them.
        clock_.at(start + 100, [&] {
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    QMetaObject::invokeMethod(
                        &window,
                        [&] {
                            ++calls;
                            aliveAtCall = !editor.isNull();
                        },
                        Qt::QueuedConnection);
                    editor->deleteLater();
                },
                Qt::QueuedConnection);
        });
        clock_.at(start + 300, [&] { visibleWait ? window.hide() : (void)window.close(); });
        if (visibleWait)
            ShowAndWaitVisible(&window);
        else
            ShowAndWait(&window);
        EXPECT_EQ(calls, 1) << visibleWait;
        EXPECT_TRUE(aliveAtCall) << visibleWait;
        EXPECT_TRUE(editor.isNull()) << visibleWait;  // and deleted during the wait
    }
}

}  // namespace
}  // namespace ros::test
