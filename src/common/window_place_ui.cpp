#include "common/window_place_ui.h"

#include "common/window_utils_ui.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ros {

namespace {

QRect& areaOverride()
{
    static QRect r;
    return r;
}

// Set while a window's frame is an estimate: it is placed again once the
// window manager has framed it.
const char* kFrameGuessed = "ros_frame_guessed";

bool shownWindow(const QWidget* w) { return w && w->isVisible() && w->isWindow(); }

QMargins ownFrame(const QWidget* w)
{
    if (w->windowFlags() & Qt::FramelessWindowHint) return {};
    const QWindow* h = w->windowHandle();
    return h ? h->frameMargins() : QMargins();
}

// The frame w will get: its own when the window system has told it,
// else that of the main window (or the roster window), which have one.
QMargins frameOf(QWidget* w, bool* guessed)
{
    *guessed = false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return {};
    QMargins m = ownFrame(w);
    if (!m.isNull()) return m;
    for (QWidget* o : {MainFormWindow(), RosterWindow()}) {
        if (!shownWindow(o) || o == w) continue;
        m = ownFrame(o);
        if (!m.isNull()) {
            *guessed = true;
            return m;
        }
    }
    return m;
}

// Room left for a frame nobody has told yet (a title bar and thin
// borders): a window as large as the screen without it would lose its
// title bar above the screen, and some window managers take a window of
// the screen's size for a full-screen one and draw no frame at all.
const QMargins kUnknownFrame(6, 32, 6, 6);

QWidget* openerOf(QWidget* w)
{
    QWidget* candidates[] = {w->parentWidget() ? w->parentWidget()->window() : nullptr, QApplication::activeModalWidget(),
                             QApplication::activeWindow(), MainFormWindow(), RosterWindow()};
    for (QWidget* c : candidates)
        if (c && c != w && shownWindow(c)) return c;
    return nullptr;
}

// A window opened from the roster window goes above the main window
// too: the main window stays above the roster window, so a window of the
// roster window alone could open under it.
QWidget* notUnderMain(QWidget* w, QWidget* over)
{
    QWidget* main = MainFormWindow();
    if (over && over == RosterWindow() && w != main && shownWindow(main)) return main;
    return over;
}

void makeTransient(QWidget* w, QWidget* over)
{
    over = notUnderMain(w, over);
    if (!over || over == w || w->parentWidget()) return;  // a child window has its parent's already
    w->winId();
    over->winId();
    QWindow* h = w->windowHandle();
    if (h && h->transientParent() != over->windowHandle()) h->setTransientParent(over->windowHandle());
}

bool placedByWatch(const QWidget* w)
{
    // A window drawn off the screen (a sheet block drawn as a picture at
    // its own size) is never placed: fitted to the screen, it would be
    // cut to the screen's size.
    if (w->testAttribute(Qt::WA_DontShowOnScreen)) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
    case Qt::SplashScreen: break;
    default: return false;  // menus, pop-ups, tool tips
    }
    return w != MainFormWindow() && w != RosterWindow();
}

class PlacementWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::Move && t != QEvent::Resize) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !placedByWatch(w)) return false;
        if (t == QEvent::Show) {
            PlaceWindow(w);
        } else if (w->property(kFrameGuessed).toBool() && w->isVisible() && !ownFrame(w).isNull()) {
            // Framed now: placed again with the real frame.
            w->setProperty(kFrameGuessed, false);
            PlaceWindow(w);
        }
        return false;
    }
};

}  // namespace

QRect WindowArea()
{
    if (!areaOverride().isEmpty()) return areaOverride();
    QScreen* screen = nullptr;
    for (QWidget* o : {MainFormWindow(), RosterWindow()})
        if (shownWindow(o)) {
            screen = o->screen();
            break;
        }
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect KeepInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty()) return frame;
    QRect r(frame.topLeft(), QSize(std::min(frame.width(), area.width()), std::min(frame.height(), area.height())));
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

void PlaceWindow(QWidget* w, QWidget* over, Placing how)
{
    if (!w || !w->isWindow()) return;
    if (!over || !shownWindow(over) || over == w) over = openerOf(w);
    const QRect area = WindowArea();
    // The size the window shows with: one never sized takes its size hint.
    w->ensurePolished();
    if (!w->testAttribute(Qt::WA_Resized)) w->adjustSize();
    bool guessed = false;
    const QMargins m = frameOf(w, &guessed);
    const bool framed = !(w->windowFlags() & Qt::FramelessWindowHint);
    if (framed && m.isNull()) {
        // No frame known yet: a window that would fill the screen keeps the
        // room of one.
        const QSize most = area.size().shrunkBy(kUnknownFrame);
        if (w->width() > most.width() || w->height() > most.height())
            w->resize(w->size().boundedTo(most).expandedTo(w->minimumSize()));
    }
    QRect frame(QPoint(0, 0), w->size().grownBy(m));
    if (how == Placing::Centre || !w->testAttribute(Qt::WA_Moved))
        frame.moveCenter(over ? over->frameGeometry().center() : area.center());
    else
        frame.moveTopLeft(w->frameGeometry().topLeft());
    const QRect placed = KeepInside(frame, area);
    if (placed.size() != frame.size()) {
        // Larger than the screen: shrunk as far as the window allows.
        const QSize client = placed.size().shrunkBy(m).expandedTo(w->minimumSize());
        w->resize(client);
    }
    w->move(placed.topLeft());
    w->setProperty(kFrameGuessed, guessed || (m.isNull() && !(w->windowFlags() & Qt::FramelessWindowHint)));
    makeTransient(w, over);
}

void PlaceAbove(QWidget* w, QWidget* asker)
{
    if (!w || !asker) return;
    asker = asker->window();
    if (!w->isVisible() && (asker->windowFlags() & Qt::WindowStaysOnTopHint))
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    makeTransient(w, asker);
}

namespace {
QPointer<PlacementWatch>& watch()
{
    static QPointer<PlacementWatch> w;
    return w;
}
}  // namespace

void InstallWindowPlacement()
{
    if (watch() || !qApp) return;
    watch() = new PlacementWatch(qApp);
    qApp->installEventFilter(watch());
}

void RemoveWindowPlacement() { delete watch().data(); }

void SetWindowAreaOverride(const QRect& area) { areaOverride() = area; }

}  // namespace ros
