// The order of the windows: one owner names the window a window stands
// above and refuses a circle (a window above itself, directly or through
// others, also through the owners Qt names from parent widgets), the
// roster window stays at the bottom however it was placed before it was
// known, the main window stays above it, and a circle made behind the
// owner's back is cut before a modal window shows, or as soon as Qt closes
// it by naming an owner from a parent widget.
#include "common/window_order_ui.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ros::test {
namespace {

class WindowOrderOwner : public ::testing::Test {
protected:
    void SetUp() override
    {
        roster_.setWindowTitle(QStringLiteral("roster"));
        main_.setWindowTitle(QStringLiteral("main"));
        for (QWidget* w : {&roster_, &main_, &a_, &b_, &c_}) w->winId();
    }
    void TearDown() override
    {
        SetMainFormWindow(nullptr);
        SetRosterWindow(nullptr);
    }
    static QWindow* ownerOf(QWidget& w) { return w.windowHandle()->transientParent(); }
    QWidget roster_, main_, a_, b_, c_;
};

TEST_F(WindowOrderOwner, ACircleIsRefusedDirectlyAndThroughOthers)
{
    EXPECT_FALSE(SetWindowOwner(&a_, &a_)) << "a window above itself";
    EXPECT_FALSE(SetWindowOwner(nullptr, &a_));
    EXPECT_FALSE(SetWindowOwner(&a_, nullptr));
    ASSERT_TRUE(SetWindowOwner(&a_, &b_));
    EXPECT_FALSE(SetWindowOwner(&b_, &a_)) << "two windows above each other";
    ASSERT_TRUE(SetWindowOwner(&b_, &c_));
    EXPECT_FALSE(SetWindowOwner(&c_, &a_)) << "through a third";
    EXPECT_EQ(ownerOf(c_), nullptr) << "left as it was";
    EXPECT_TRUE(SetWindowOwner(&a_, &c_)) << "another owner that stands below it";
    EXPECT_EQ(ownerOf(a_), c_.windowHandle());
    EXPECT_TRUE(OwnerChainsEnd());
    // A chain that does not end already (set behind the owner's back) is
    // no owner for anyone.
    c_.windowHandle()->setTransientParent(b_.windowHandle());
    EXPECT_FALSE(OwnerChainsEnd(&a_));
    EXPECT_FALSE(SetWindowOwner(&main_, &a_));
    EXPECT_EQ(ownerOf(main_), nullptr);
    c_.windowHandle()->setTransientParent(nullptr);
    EXPECT_TRUE(OwnerChainsEnd());
}

// The roster window shows before the start names it, and the placement
// made it a window of the main window then (the freeze at 分析結果: the main
// window, put above the roster window, stood above itself). Named, it is
// the bottom again; the main window stays above it, 最前面表示 on and off,
// and a window opened from the roster window comes above the main window.
TEST_F(WindowOrderOwner, TheRosterWindowPlacedBeforeItWasKnownIsTheBottomAndTheMainWindowStaysAboveIt)
{
    SetMainFormWindow(&main_);
    ASSERT_TRUE(SetWindowOwner(&roster_, &main_)) << "not known as the roster window yet";
    SetRosterWindow(&roster_);
    EXPECT_EQ(ownerOf(roster_), nullptr);
    EXPECT_FALSE(SetWindowOwner(&roster_, &main_)) << "the roster window stands above no window";
    main_.show();
    roster_.show();
    for (const bool background : {false, true, false}) {
        SCOPED_TRACE(background);
        最前面表示(&main_, background);
        EXPECT_EQ(ownerOf(main_), roster_.windowHandle());
        EXPECT_TRUE(OwnerChainsEnd());
    }
    QDialog opened(&roster_);
    PlaceWindow(&opened, &roster_);
    EXPECT_EQ(opened.windowHandle()->transientParent(), main_.windowHandle()) << "above the main window";
    PlaceWindow(&roster_, &opened);
    PlaceWindow(&main_, &opened);
    EXPECT_EQ(ownerOf(roster_), nullptr) << "placed again: still the bottom";
    EXPECT_EQ(ownerOf(main_), roster_.windowHandle()) << "placed again: still above the roster window only";
    EXPECT_TRUE(OwnerChainsEnd());
    main_.hide();
    roster_.hide();
}

// Bad input: a circle of owners made behind the owner's back. The next
// window that shows has it cut, and a modal window over it shows and is
// answered (Qt would walk the circle for good as the modal window shows).
TEST_F(WindowOrderOwner, ACircleMadeBehindTheOwnersBackIsCutBeforeAModalWindowShows)
{
    InstallWindowOrder();
    SetRosterWindow(&roster_);
    SetMainFormWindow(&main_);
    roster_.show();
    main_.show();
    main_.windowHandle()->setTransientParent(roster_.windowHandle());
    roster_.windowHandle()->setTransientParent(main_.windowHandle());
    a_.windowHandle()->setTransientParent(b_.windowHandle());
    b_.windowHandle()->setTransientParent(a_.windowHandle());
    ASSERT_FALSE(OwnerChainsEnd());
    c_.show();
    ASSERT_TRUE(OwnerChainsEnd()) << "a window that shows has every circle cut first";
    EXPECT_EQ(ownerOf(roster_), nullptr) << "the roster window's owner goes first";
    EXPECT_EQ(ownerOf(main_), roster_.windowHandle()) << "the main window stays above it";
    // Made again, a modal dialog shows all the same and is answered.
    roster_.windowHandle()->setTransientParent(main_.windowHandle());
    ASSERT_FALSE(OwnerChainsEnd());
    QDialog box(&main_);
    bool shown = false;
    QTimer::singleShot(0, &box, [&] {
        shown = box.isVisible();
        box.done(QDialog::Accepted);
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(OwnerChainsEnd());
    for (QWidget* w : {&roster_, &main_, &c_}) w->hide();
}

// Qt names a window with a parent widget a window of its parent's window
// whenever it makes its native window, at setParent(…, Qt::Window) and at
// setWindowFlags: an owner that would stand above such a window's parent
// is refused even while Qt's owner is taken back, since Qt names it again.
// A circle left that way (made behind the owner's back) is told.
TEST_F(WindowOrderOwner, AnOwnerThatQtWouldCloseIntoACircleFromAParentWidgetIsRefused)
{
    QWidget child(&a_, Qt::Window);
    child.winId();
    ASSERT_EQ(child.windowHandle()->transientParent(), a_.windowHandle()) << "named by Qt";
    child.windowHandle()->setTransientParent(nullptr);
    EXPECT_FALSE(SetWindowOwner(&a_, &child)) << "Qt names the child's owner again at its next setWindowFlags";
    ASSERT_TRUE(SetWindowOwner(&a_, &c_));
    EXPECT_FALSE(SetWindowOwner(&c_, &child)) << "through a third";
    EXPECT_EQ(ownerOf(child), nullptr);
    EXPECT_EQ(ownerOf(c_), nullptr);
    EXPECT_TRUE(OwnerChainsEnd());
    EXPECT_TRUE(OwnersAndParentsEnd());
    c_.windowHandle()->setTransientParent(child.windowHandle());  // behind the owner's back
    EXPECT_TRUE(OwnerChainsEnd()) << "no circle yet";
    EXPECT_FALSE(OwnersAndParentsEnd()) << "a circle at Qt's next naming";
    a_.windowHandle()->setTransientParent(nullptr);
    EXPECT_TRUE(OwnersAndParentsEnd());
}

// A circle that Qt closes itself from a parent widget, with no window
// showing: a window re-parented with Qt::Window under a window that stands
// above it, and the roster window, made with the main window as its parent,
// given new flags while the main window stands above it. Each is cut at
// once, the roster window's owner first (the second then stays a circle at
// Qt's next naming, which the tests of the program's windows ask about).
TEST_F(WindowOrderOwner, ACircleQtClosesFromAParentWidgetIsCutAtOnce)
{
    InstallWindowOrder();
    ASSERT_TRUE(SetWindowOwner(&a_, &b_));
    b_.setParent(&a_, b_.windowFlags() | Qt::Window);
    EXPECT_FALSE(a_.isVisible() || b_.isVisible());
    EXPECT_TRUE(OwnerChainsEnd()) << "cut at the ParentChange";
    b_.setParent(nullptr);
    a_.windowHandle()->setTransientParent(nullptr);
    ASSERT_TRUE(OwnersAndParentsEnd());

    SetMainFormWindow(&main_);
    QWidget sheet(&main_, Qt::Window);
    sheet.winId();
    SetRosterWindow(&sheet);
    EXPECT_EQ(ownerOf(sheet), nullptr) << "the bottom";
    EXPECT_FALSE(SetWindowOwner(&main_, &sheet)) << "Qt names the main window the roster window's owner again";
    main_.windowHandle()->setTransientParent(sheet.windowHandle());  // behind the owner's back
    sheet.setWindowFlags(sheet.windowFlags() | Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(OwnerChainsEnd()) << "cut as Qt made the roster window's native window again";
    EXPECT_EQ(ownerOf(sheet), nullptr) << "the roster window's owner goes first";
    EXPECT_EQ(ownerOf(main_), sheet.windowHandle());
    EXPECT_FALSE(OwnersAndParentsEnd());
    SetRosterWindow(nullptr);
}

}  // namespace
}  // namespace ros::test
