// No window is destroyed while a nested loop of its own runs: the close a
// command of another window makes from inside the loop (posted there, as
// a click on another window is delivered by the loop) hides the window at
// once, closes its menu, leaves its dialog running with what was typed,
// and deletes the window only once the loop, and the code that opened
// it, have returned. With the guard gone the stack menu or dialog would
// be freed under its own exec().
#include "platform/ui/nested_loop_ui.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace ros::test {
namespace {

// A shown window with a child (a pane, a grid) that menus are opened on.
struct Window {
    QPointer<QWidget> window = new QWidget;
    QWidget* pane = new QWidget(window);
    Window() { window->show(); }
    ~Window() { delete window.data(); }
};

// Runs `inside` from within the loop `run` starts, as a posted event.
void fromInside(const std::function<void()>& inside, const std::function<void()>& run)
{
    QTimer::singleShot(0, qApp, inside);
    run();
}

TEST(NestedLoops, AWindowDestroyedFromInsideItsOwnLoopWaitsForTheLoopToReturn)
{
    enum class Box { MenuOnAPane, MenuOnTheWindow, DialogOnTheWindow, DialogOnAPane };
    for (const Box box : {Box::MenuOnAPane, Box::MenuOnTheWindow, Box::DialogOnTheWindow, Box::DialogOnAPane}) {
        SCOPED_TRACE(static_cast<int>(box));
        const bool menu = box == Box::MenuOnAPane || box == Box::MenuOnTheWindow;
        Window w;
        QWidget* on = box == Box::MenuOnAPane || box == Box::DialogOnAPane ? w.pane : w.window.data();
        bool ranInside = false, hiddenAtOnce = false, keptUnderTheLoop = false;
        QString typedAfter;
        {
            QMenu m(on);
            m.addAction(QStringLiteral("コピー(&C)"));
            QDialog d(on);
            auto* typed = new QLineEdit(&d);
            typed->setText(QStringLiteral("夜勤"));
            fromInside(
                [&] {
                    ranInside = NestedLoopRunsIn(w.window) && NestedLoopsRunning() == 1;
                    DestroyWindow(w.window);  // another window's command
                    hiddenAtOnce = w.window && !w.window->isVisible();
                    if (menu) return;
                    // The dialog goes on with what the planner typed; the
                    // planner ends it.
                    QTimer::singleShot(0, qApp, [&] {
                        keptUnderTheLoop = w.window && d.isVisible();
                        typedAfter = typed->text();
                        d.accept();
                    });
                },
                [&] {
                    if (menu) EXPECT_EQ(ExecMenu(m, QPoint(20, 20)), nullptr) << "the closed menu chose nothing";
                    else EXPECT_EQ(ExecDialog(d), QDialog::Accepted);
                });
            EXPECT_TRUE(ranInside);
            EXPECT_TRUE(hiddenAtOnce);
            if (!menu) {
                EXPECT_TRUE(keptUnderTheLoop);
                EXPECT_EQ(typedAfter, QStringLiteral("夜勤"));
            }
            EXPECT_TRUE(w.window) << "deleted before the code that opened the loop returned";
            EXPECT_EQ(NestedLoopsRunning(), 0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.window.isNull()) << "the close did not complete";
    }
}

TEST(NestedLoops, OnlyTheWindowTheLoopBelongsToWaits)
{
    Window owner, other;
    Window free;
    bool otherGone = false, ownerKept = false;
    {
        QMenu m(owner.pane);
        m.addAction(QStringLiteral("貼り付け(&P)"));
        fromInside(
            [&] {
                DestroyWindow(other.window);
                otherGone = other.window.isNull();
                ownerKept = owner.window && owner.window->isVisible() && m.isVisible();
                m.close();
            },
            [&] { ExecMenu(m, QPoint(10, 10)); });
    }
    EXPECT_TRUE(otherGone) << "a window without a loop of its own goes at once";
    EXPECT_TRUE(ownerKept) << "another window's close reached the menu's window";
    DestroyWindow(free.window);
    EXPECT_TRUE(free.window.isNull());
}

TEST(NestedLoops, AWindowThatDeletesItselfOnCloseIsKeptWhileItsMenuRuns)
{
    Window w;
    w.window->setAttribute(Qt::WA_DeleteOnClose);
    bool keptInside = false;
    {
        QMenu m(w.pane);
        m.addAction(QStringLiteral("コピー(&C)"));
        fromInside(
            [&] {
                w.window->close();  // another window's command
                // The deletes Qt posted run in the menu's loop.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                keptInside = !w.window.isNull();
            },
            [&] { EXPECT_EQ(ExecMenu(m, QPoint(20, 20)), nullptr) << "the menu of the closed window stayed open"; });
        EXPECT_TRUE(keptInside);
        EXPECT_TRUE(w.window) << "deleted before the code that opened the menu returned";
    }
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(w.window.isNull()) << "the close did not complete";
}

}  // namespace
}  // namespace ros::test
