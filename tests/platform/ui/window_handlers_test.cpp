// The guard of the windows' handlers (installed by the test main as the
// program installs it): a press that comes in the same pass as the close
// reaches no handler of the closed window, and a window that deletes
// itself on close is kept while a handler of its own waits under the close
// (the wait runs the message loop), deleted once the handler has returned,
// and kept for good when it is shown again meanwhile.
#include "platform/ui/guarded_slot.h"
#include "platform/ui/window_handlers_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace ros::test {
namespace {

// A window with one button and the handler it runs.
struct OneButtonWindow {
    QPointer<QWidget> window = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("実行"), window);
    int ran = 0;

    explicit OneButtonWindow(std::function<void()> handler = {})
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        (new QVBoxLayout(window))->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, window, guardedSlot(QStringLiteral("frmTest.cmd_Click"), [this, handler] {
            ++ran;
            if (handler) handler();
        }));
    }
    ~OneButtonWindow() { delete window.data(); }
};

void post(QObject* to, QEvent* e) { QCoreApplication::postEvent(to, e); }

void postClick(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    post(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    post(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The title bar's close box, in its turn among the posted events.
void postCloseBox(QWidget* w)
{
    QPointer<QWidget> p(w);
    QMetaObject::invokeMethod(
        qApp,
        [p] {
            if (!p || !p->windowHandle()) return;
            QCloseEvent e;
            QApplication::sendEvent(p->windowHandle(), &e);
        },
        Qt::QueuedConnection);
}

// Esc closes the window, as a dialog's Esc does.
class EscCloses final : public QObject {
public:
    explicit EscCloses(QWidget* window) : window_(window) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && window_) window_->close();
        return false;
    }

private:
    QPointer<QWidget> window_;
};

void runPosted()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(WindowHandlerGuard, NoPressInTheSamePassAsTheCloseReachesTheClosedWindow)
{
    const struct {
        const char* what;
        std::function<void(QWidget*)> close;
    } ways[] = {
        {"Esc", [](QWidget* w) { post(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)); }},
        {"the close box", postCloseBox},
        {"close()", [](QWidget* w) { QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        OneButtonWindow w;
        EscCloses esc(w.window);
        w.window->installEventFilter(&esc);
        w.window->show();
        way.close(w.window);
        postClick(w.button);
        runPosted();
        EXPECT_EQ(w.ran, 0);
        EXPECT_TRUE(w.window.isNull()) << "the window closed on " << way.what << " was not deleted";
    }
    // A window that never showed takes what is sent to it (as tests of
    // windows send their keys and clicks).
    OneButtonWindow hidden;
    postClick(hidden.button);
    runPosted();
    EXPECT_EQ(hidden.ran, 1);
}

TEST(WindowHandlerGuard, AWindowClosedUnderItsOwnHandlersWaitIsDeletedOnceTheHandlerReturns)
{
    for (const bool shownAgain : {false, true}) {
        SCOPED_TRACE(shownAgain ? "shown again in the handler" : "closed");
        bool aliveAfterWait = false;
        OneButtonWindow* self = nullptr;
        OneButtonWindow w([&] {
            // The close box pressed while the handler waits with the message
            // loop running, as a run or a refresh does.
            postCloseBox(self->window);
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            aliveAfterWait = !self->window.isNull() && !self->window->isVisible();
            if (shownAgain && self->window) self->window->show();
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            if (self->window) self->button->setText(QStringLiteral("済"));
        });
        self = &w;
        // Opened by a handler, as the main window's commands open windows.
        RunGuarded(QStringLiteral("test.open"), [&] {
            w.window->show();
            postClick(w.button);
            runPosted();
        });
        runPosted();
        EXPECT_EQ(w.ran, 1);
        EXPECT_TRUE(aliveAfterWait) << "deleted under its own handler";
        EXPECT_EQ(w.window.isNull(), !shownAgain);
        if (shownAgain) {
            // Kept, and deleted on its next close as before.
            ASSERT_TRUE(w.window);
            EXPECT_TRUE(w.window->isVisible());
            EXPECT_TRUE(w.window->testAttribute(Qt::WA_DeleteOnClose));
            w.window->close();
            runPosted();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w.window.isNull());
        }
    }
}

}  // namespace
}  // namespace ros::test
