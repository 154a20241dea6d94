#include "platform/ui/window_handlers_ui.h"

#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"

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
// On a window: the guard took the delete Qt posted for it. Qt posts one per
// object: a later delete of the window (its next close, once it was shown
// again) is the guard's to make.
const char* kDeleteTaken = "ros_delete_taken";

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
// first showed; or a nested loop of its own (a menu's, a dialog's) runs,
// whoever opened it.
bool ownHandlerMayRun(const QWidget* window)
{
    if (NestedLoopRunsIn(window)) return true;
    const QVariant shown = window->property(kShownAfter);
    return shown.isValid() && InnermostHandler() > shown.toULongLong();
}

class Guard;

// Deletes a window whose delete the guard took, in its place: the delete
// of this stand-in is posted where the window's delete would be (where the
// window's last handler returned, or at its close) and is carried out as
// that one would be. A window on the screen again by then (a close it
// refused, a window shown again) is left and deleted on its next close.
class Reaper final : public QObject {
public:
    Reaper(QWidget* window, Guard* guard) : window_(window), guard_(guard) {}
    ~Reaper() override;

private:
    QPointer<QWidget> window_;
    QPointer<Guard> guard_;
};

class Guard final : public QObject {
public:
    ~Guard() override
    {
        SetHandlerEndHook(nullptr);
        SetNestedLoopEndHook(nullptr);
    }

    void keep(QWidget* w)
    {
        if (!kept_.contains(w)) kept_ << w;
    }

    // After each handler: the kept windows whose handlers have all
    // returned are deleted, once the caller of the handler that returned
    // has finished too.
    void release()
    {
        if (kept_.isEmpty()) return;
        const QList<QPointer<QWidget>> kept = std::exchange(kept_, {});
        for (const QPointer<QWidget>& w : kept) {
            if (!w || w->isVisible()) continue;
            if (ownHandlerMayRun(w)) kept_ << w;
            else (new Reaper(w, this))->deleteLater();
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
            if (!w->testAttribute(Qt::WA_DeleteOnClose)) return false;
            w->setProperty(kClosedToDelete, true);
            if (w->property(kDeleteTaken).toBool()) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                (new Reaper(w, this))->deleteLater();
            }
            return false;
        case QEvent::DeferredDelete:
            if (!w->property(kClosedToDelete).toBool() || !ownHandlerMayRun(w)) return false;
            w->setProperty(kDeleteTaken, true);
            keep(w);
            // A menu of its own open under the close has nothing to offer.
            CloseMenusIn(w);
            return true;
        default: return false;
        }
    }

private:
    QList<QPointer<QWidget>> kept_;
};

Reaper::~Reaper()
{
    if (!window_) return;
    if (window_->isVisible()) {
        window_->setAttribute(Qt::WA_DeleteOnClose, true);
        return;
    }
    // A handler that may be the window's own has started meanwhile.
    if (guard_ && ownHandlerMayRun(window_)) guard_->keep(window_);
    else delete window_.data();
}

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
    SetNestedLoopEndHook([g] { g->release(); });
}

}  // namespace ros
