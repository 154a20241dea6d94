#include "platform/ui/window_handlers_ui.h"

#include "platform/ui/guarded_slot.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace ros {

namespace {

// On a window: the number of the last handler started before the window
// first showed (a handler numbered above it may be the window's own).
const char* kShownAfter = "ros_shown_after_handler";
// On a window: a close reached it while it was to be deleted on close.
const char* kClosedToDelete = "ros_closed_to_delete";

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop: return true;
    default: return false;
    }
}

// The window of a widget that was on the screen and is no longer.
bool offTheScreen(const QWidget* w)
{
    const QWidget* window = w->window();
    return window->property(kShownAfter).isValid() && !window->isVisible();
}

// A handler that may be the window's own runs: one that started after it
// first showed.
bool ownHandlerMayRun(const QWidget* window)
{
    const QVariant shown = window->property(kShownAfter);
    return shown.isValid() && InnermostHandler() > shown.toULongLong();
}

class Guard final : public QObject {
public:
    ~Guard() override
    {
        SetHandlerEndHook(nullptr);
        // What it kept is deleted as it would have been without it.
        for (const QPointer<QWidget>& w : std::as_const(kept_))
            if (w && !w->isVisible()) w->deleteLater();
    }

    // After each handler: the kept windows whose handlers have all
    // returned are deleted (posted, so that the caller of the handler that
    // returned has finished first).
    void release()
    {
        if (kept_.isEmpty()) return;
        const QList<QPointer<QWidget>> kept = std::exchange(kept_, {});
        for (const QPointer<QWidget>& w : kept) {
            if (!w || w->isVisible()) continue;
            if (ownHandlerMayRun(w)) kept_ << w;
            else w->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (isInput(t)) return offTheScreen(w);
        if (!w->isWindow()) return false;
        switch (t) {
        case QEvent::Show:
            if (!w->property(kShownAfter).isValid()) w->setProperty(kShownAfter, QVariant::fromValue(HandlersStarted()));
            w->setProperty(kClosedToDelete, QVariant());
            // A window kept for its handlers and shown again is in use:
            // it goes on as it was before its close, deleted on its next.
            if (kept_.removeAll(w) > 0) w->setAttribute(Qt::WA_DeleteOnClose, true);
            return false;
        case QEvent::Close:
            if (w->testAttribute(Qt::WA_DeleteOnClose)) w->setProperty(kClosedToDelete, true);
            return false;
        case QEvent::DeferredDelete:
            if (!w->property(kClosedToDelete).toBool() || !ownHandlerMayRun(w)) return false;
            if (!kept_.contains(w)) kept_ << w;
            return true;
        default: return false;
        }
    }

private:
    QList<QPointer<QWidget>> kept_;
};

QPointer<Guard>& guard()
{
    static QPointer<Guard> g;
    return g;
}

}  // namespace

void InstallWindowHandlerGuard()
{
    if (guard() || !qApp) return;
    guard() = new Guard;
    guard()->setParent(qApp);
    qApp->installEventFilter(guard());
    Guard* g = guard();
    SetHandlerEndHook([g] { g->release(); });
}

void RemoveWindowHandlerGuard()
{
    if (!guard()) return;
    delete guard().data();
    guard() = nullptr;
}

}  // namespace ros
