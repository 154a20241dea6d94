// Where the windows a planner opens from the roster come on a small screen
// (1024 x 768 with frames) and on a larger one (1600 x 1000): wholly on the
// screen with their title bar, above the main window (which stays above
// the roster window), and a 保存完了 box over the editor that saved.
#include "common/colour_ui.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/ward_sample.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/result_lists_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "small_screen/rect_text.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace ros::test {
namespace {

class WindowOrder : public WardSampleFixture {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        ASSERT_EQ(RectText(QGuiApplication::primaryScreen()->geometry()), "0,0 1024x768");
        InstallWindowPlacement();
        // The roster window on the left, the main window on the right kept
        // above it, as the program opens them.
        roster_.setWindowTitle(QStringLiteral("人員配置表"));
        roster_.resize(760, 700);
        roster_.move(0, 0);
        SetRosterWindow(&roster_);
        roster_.show();
        main_.setWindowTitle(QStringLiteral("ロスタリオ"));
        main_.resize(200, 600);
        main_.move(800, 40);
        SetMainFormWindow(&main_);
        main_.show();
        最前面表示(&main_, false);
        QApplication::processEvents();
        // The planner works on the sheet: the roster window is active.
        QApplication::setActiveWindow(&roster_);
    }
    void TearDown() override
    {
        RemoveWindowPlacement();
        SetWindowFrameSource({});
        SetWindowAreaOverride(QRect());
        SetMainFormWindow(nullptr);
        SetRosterWindow(nullptr);
        WardSampleFixture::TearDown();
    }
    QRect area() const { return WindowArea(); }
    // Wholly on the screen with its title bar, above the main window.
    void expectOnScreenAboveMain(QWidget* w, const char* what)
    {
        const QRect f = w->frameGeometry();
        EXPECT_TRUE(area().contains(f)) << what << ": frame " << RectText(f) << " on " << RectText(area());
        EXPECT_GT(w->geometry().top(), f.top()) << what << ": the title bar is above the window";
        EXPECT_LT(w->width(), area().width()) << what;
        EXPECT_LT(w->height(), area().height()) << what;
        ASSERT_TRUE(w->windowHandle());
        const QWindow* p = w->windowHandle()->transientParent();
        // A window of the main window, or of a window of it: above it.
        bool aboveMain = false;
        for (; p; p = p->transientParent())
            if (p == main_.windowHandle()) aboveMain = true;
        EXPECT_TRUE(aboveMain) << what << ": not above the main window";
        // Told to the window system as a window of its opener: X11 window
        // managers learn it only for dialogs.
        EXPECT_EQ(w->windowHandle()->type(), Qt::Dialog) << what;
    }
    QWidget roster_;
    QWidget main_;
};

TEST_F(WindowOrder, ListsOpenedFromTheRosterComeAboveTheMainWindowOnBothScreens)
{
    for (const QRect screen : {QRect(0, 0, 1024, 768), QRect(0, 0, 1600, 1000), QRect(0, 0, 800, 600)}) {
        SCOPED_TRACE(RectText(screen));
        SetWindowAreaOverride(screen);
        // 全警告チェック's list, as its command opens it.
        auto* list = new frmリスト結果;
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->Form_Load();
        CentreOnMainWindow(list);
        list->Fill(QStringLiteral("全警告チェック"), {QStringLiteral("1日\t早番 不足")});
        list->show();
        QApplication::processEvents();
        expectOnScreenAboveMain(list, "全警告チェック");
        list->close();

        QApplication::setActiveWindow(&roster_);
        const BestShiftStore none;
        frmベストシフトリスト best(none);
        best.Form_Load();
        best.show();
        QApplication::processEvents();
        expectOnScreenAboveMain(&best, "ベストシフト一覧");
        best.close();
    }
}

TEST_F(WindowOrder, TheImpossibleShiftEditorKeepsItsTitleBarOnTheSmallScreen)
{
    // Stored larger than the screen: the window takes what the screen has
    // room for, its frame included.
    SaveFormSize(3, PxToTwipsX(1400), PxToTwipsY(1000));
    const struct {
        bool mainShown;
        QRect screen;  // empty: the real one
    } cases[] = {{true, {}}, {false, {}}, {true, QRect(0, 0, 800, 600)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainShown);
        SCOPED_TRACE(RectText(c.screen));
        SetWindowAreaOverride(c.screen);
        main_.setVisible(c.mainShown);
        QApplication::processEvents();
        frm不可勤務 w;
        w.show();
        QApplication::processEvents();
        const QRect f = w.frameGeometry();
        // Wholly on the screen, 800 pixels wide included (its help link
        // ends the second row, so the buttons' row fits)
        EXPECT_TRUE(area().contains(f)) << RectText(f);
        EXPECT_GT(w.geometry().top(), f.top()) << "the title bar";
        EXPECT_GE(w.geometry().top(), area().top()) << RectText(w.geometry());
        EXPECT_NE(w.size(), area().size()) << "not the screen's size";
        w.hide();
    }
}

TEST_F(WindowOrder, ASaveDoneBoxComesOverTheEditorThatSaved)
{
    QtUi qtUi;
    ScopedUi scoped(&qtUi);
    QDialog editor;
    editor.setWindowTitle(QStringLiteral("要員設定"));
    editor.resize(600, 400);
    editor.move(20, 60);
    editor.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(&editor);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        seen = true;
        const QRect f = box->frameGeometry();
        EXPECT_TRUE(editor.frameGeometry().contains(f.center())) << RectText(f) << " over " << RectText(editor.frameGeometry());
        EXPECT_FALSE(main_.frameGeometry().contains(f.center())) << "not at the main window";
        EXPECT_TRUE(area().contains(f)) << RectText(f);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
        if (box->isVisible()) box->done(0);
    });
    EXPECT_EQ(MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal), answer::Ok) << "Esc answers an OK box with OK";
    EXPECT_TRUE(seen);
}

// Every window a planner opens, on the three screens: wholly on the
// screen with its title bar, above the main window, the reservation editor
// no wider than an 800-pixel screen.
TEST_F(WindowOrder, TheEditorsAndListsFitEachScreenAboveTheMainWindow)
{
    SaveFormSize(3, PxToTwipsX(1400), PxToTwipsY(1000));
    for (const QRect screen : {QRect(0, 0, 800, 600), QRect(0, 0, 1024, 768), QRect(0, 0, 1600, 1000)}) {
        SCOPED_TRACE(RectText(screen));
        SetWindowAreaOverride(screen);
        QApplication::setActiveWindow(&main_);
        frm不可勤務 impossible;
        impossible.show();
        QApplication::processEvents();
        expectOnScreenAboveMain(&impossible, "不可勤務設定");
        impossible.hide();
        frm予約勤務 reservations;
        reservations.show();
        QApplication::processEvents();
        expectOnScreenAboveMain(&reservations, "予約勤務設定");
        EXPECT_LE(reservations.minimumSizeHint().width(), 800 - 2 * 6) << "予約勤務設定 fits 800 pixels";
        reservations.hide();
    }
}

// A window manager whose frame is thicker than the main window's (which,
// of fixed size, has a thinner one): the window is shown with the largest
// frame known, and placed again with its own once it is framed, its title
// bar on the screen.
TEST_F(WindowOrder, AWindowFramedThickerThanGuessedIsPlacedAgainWithItsTitleBarOnTheScreen)
{
    const QMargins fixedFrame(2, 20, 2, 2);
    const QMargins rosterFrame(2, 20, 2, 6);
    const QMargins thick(4, 38, 4, 12);
    QWidget* framing = nullptr;  // the window not framed yet
    bool framed = false;
    SetWindowFrameSource([&](const QWidget* w) -> QMargins {
        if (w == &main_) return fixedFrame;
        if (w == &roster_) return rosterFrame;
        if (w == framing) return framed ? thick : QMargins();
        return rosterFrame;
    });
    SaveFormSize(3, PxToTwipsX(1400), PxToTwipsY(1000));
    for (const QRect screen : {QRect(0, 0, 800, 600), QRect(0, 0, 1024, 768)}) {
        SCOPED_TRACE(RectText(screen));
        SetWindowAreaOverride(screen);
        QApplication::setActiveWindow(&main_);
        frm不可勤務 w;
        framing = &w;
        framed = false;
        w.show();
        QApplication::processEvents();
        // Shown with the roster window's frame, the larger one known.
        EXPECT_TRUE(screen.contains(w.geometry().marginsAdded(rosterFrame))) << RectText(w.geometry());
        EXPECT_GE(w.geometry().top() - rosterFrame.top(), screen.top()) << "the title bar on the screen";
        // The window manager frames it: the move it reports places it again.
        framed = true;
        QMoveEvent moved(w.pos(), w.pos());
        QApplication::sendEvent(&w, &moved);
        const QRect f = w.geometry().marginsAdded(thick);
        EXPECT_TRUE(screen.contains(f)) << "frame " << RectText(f);
        EXPECT_GE(w.geometry().top() - thick.top(), screen.top()) << "the title bar on the screen";
        w.hide();
        framing = nullptr;
    }
    SetWindowFrameSource({});
}

// The window manager brings a window the user clicks to the front, and
// keeps no plain window above another: a click on the sheet (or the roster
// window coming to the front by its title bar) raises the main window and
// the windows kept above the roster window again at once, the roster
// window keeping the focus, on the 800 x 600 screen where the two overlap
// (the main window's ファイル menu over the sheet's right part). A main
// window put behind the others (バックグラウンド) stays behind.
TEST_F(WindowOrder, AClickOnTheSheetLeavesTheMainWindowAboveTheRosterWindow)
{
    SetWindowAreaOverride(QRect(0, 0, 800, 600));
    roster_.setGeometry(0, 24, 640, 540);
    main_.move(601, 373);
    QDialog kept;
    kept.setWindowTitle(QStringLiteral("スケジュール再調整"));
    kept.show();
    最前面表示(&kept, false);
    QApplication::processEvents();
    // The order of the windows as the window manager keeps it: the one
    // clicked comes to the front, then each window the program raises.
    struct Stacking : QObject {
        std::vector<QWidget*> order;  // bottom first
        void toFront(QWidget* w)
        {
            order.erase(std::remove(order.begin(), order.end(), w), order.end());
            order.push_back(w);
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::ZOrderChange) toFront(static_cast<QWidget*>(o));
            return false;
        }
        bool above(QWidget* a, QWidget* b) const
        {
            return std::find(order.begin(), order.end(), a) > std::find(order.begin(), order.end(), b);
        }
    };
    const auto click = [&] {
        const QPoint at(300, 120);
        QMouseEvent press(QEvent::MouseButtonPress, at, roster_.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, roster_.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(roster_.windowHandle(), &press);
        QApplication::sendEvent(roster_.windowHandle(), &release);
    };
    const auto titleBar = [&] {
        QApplication::setActiveWindow(&main_);
        QApplication::setActiveWindow(&roster_);
    };
    const struct {
        const char* what;
        bool background;
        std::function<void()> bringRoster;
    } cases[] = {
        {"a click on the sheet", false, click},
        {"the roster window brought to the front by its title bar", false, titleBar},
        {"a click on the sheet, the main window behind the others", true, click},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        最前面表示(&main_, c.background);
        if (c.background) 最前面表示(&kept, false);
        QApplication::setActiveWindow(&roster_);
        Stacking stacking;
        stacking.order = {&main_, &kept, &roster_};  // the window manager raised the roster window
        const std::vector<QWidget*> windows = stacking.order;
        for (QWidget* w : windows) w->installEventFilter(&stacking);
        c.bringRoster();
        for (QWidget* w : windows) w->removeEventFilter(&stacking);
        EXPECT_EQ(stacking.above(&main_, &roster_), !c.background);
        EXPECT_TRUE(stacking.above(&kept, &roster_));
        EXPECT_EQ(QApplication::activeWindow(), &roster_) << "the sheet keeps the focus";
    }
    最前面表示(&main_, false);
}

}  // namespace
}  // namespace ros::test
