#include "common/window_place_ui.h"

#include "common/window_order_ui.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/qt_ui_ui.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <QList>

#include <algorithm>
#include <functional>
#include <utility>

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

std::function<QMargins(const QWidget*)>& frameSource()
{
    static std::function<QMargins(const QWidget*)> f;
    return f;
}

// The frame the window system has given w (none while it has not framed it).
QMargins ownFrame(const QWidget* w)
{
    if (w->windowFlags() & Qt::FramelessWindowHint) return {};
    if (frameSource()) return frameSource()(w);
    const QWindow* h = w->windowHandle();
    return h ? h->frameMargins() : QMargins();
}

// Room left for a frame nobody has told yet (a title bar and thin
// borders): a window as large as the screen without it would lose its
// title bar above the screen, and some window managers take a window of
// the screen's size for a full-screen one and draw no frame at all.
const QMargins kUnknownFrame(6, 32, 6, 6);

// The frame w will get: its own when the window system has told it,
// else the largest, side by side, of those the main window, the roster
// window and `over` have (a window of fixed size may get a thinner frame
// than one the user can resize), else a room for one.
QMargins frameOf(QWidget* w, QWidget* over, bool* guessed)
{
    *guessed = false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return {};
    QMargins m = ownFrame(w);
    if (!m.isNull()) return m;
    *guessed = true;
    for (QWidget* o : {MainFormWindow(), RosterWindow(), over}) {
        if (!shownWindow(o) || o == w) continue;
        const QMargins f = ownFrame(o);
        m = QMargins(std::max(m.left(), f.left()), std::max(m.top(), f.top()), std::max(m.right(), f.right()),
                     std::max(m.bottom(), f.bottom()));
    }
    return m.isNull() ? kUnknownFrame : m;
}

QWidget* openerOf(QWidget* w)
{
    QWidget* candidates[] = {w->parentWidget() ? w->parentWidget()->window() : nullptr, AskingWindow(), MainFormWindow(),
                             RosterWindow()};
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

// Qt names the window a window belongs to (WM_TRANSIENT_FOR on X11, which
// window managers keep it above) only for dialogs: a plain window is made
// a dialog for the window system before it first shows (its frame and
// buttons stay as they are). A window with a parent belongs to its
// parent's window, the main window where that is the roster window. The
// main window and the roster window keep their places in the order (the
// roster window at the bottom, the main window above it), and the order
// refuses an owner that stands above w already: w then shows where the
// window manager puts it.
void makeTransient(QWidget* w, QWidget* over)
{
    if (w == MainFormWindow() || w == RosterWindow()) return;
    QWidget* parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    over = notUnderMain(w, parent ? parent : over);
    if (!over || over == w || !SetWindowOwner(w, over)) return;
    QWindow* h = w->windowHandle();
    if (h && !h->isVisible() && h->type() == Qt::Window) h->setFlags((h->flags() & ~Qt::WindowType_Mask) | Qt::Dialog);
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

// The scroll area that holds a window's content once the content's
// smallest size was larger than the screen's free area, and the mark of a
// part that scrolls on its own (ScrollsWhenLarger).
const char* kFitScroll = "ros_fit_scroll";
const char* kScrollsAlone = "ros_scrolls_alone";

// A scroll area of the fitting around `content`: no frame of its own, the
// content as large as the area shows when that is more than its smallest.
void fitScroll(QScrollArea* scroll, const char* name, QWidget* content)
{
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
}

// The scroll area of a part: asked for its size, the part's own and the
// scroll bars it will show; asked for its smallest size, the smallest it
// was given (a scroll area's own is room for both its bars), so that the
// layout around gives it the room it gave the part.
class PartScroll final : public QScrollArea {
public:
    explicit PartScroll(const QSize& bars) : bars_(bars) {}
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() + bars_ : QScrollArea::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        const QSize own = QScrollArea::minimumSizeHint();
        return QSize(minimumWidth() > 0 ? minimumWidth() : own.width(), minimumHeight() > 0 ? minimumHeight() : own.height());
    }

private:
    QSize bars_;
};

// A marked part of w put into a scroll area of its own, in its place in
// its parent's layout or splitter. The area keeps the part's smallest size
// in a direction where that and a scroll bar across it fit `room` (the
// room the window leaves the part), so that a row scrolling sideways shows
// whole above its bar. False where the part has no such place.
bool scrollPart(QWidget* w, QWidget* part, const QSize& room)
{
    QWidget* parent = part->parentWidget();
    auto* splitter = qobject_cast<QSplitter*>(parent);
    QLayout* layout = parent && !splitter ? parent->layout() : nullptr;
    if (splitter ? splitter->indexOf(part) < 0 : !layout) return false;
    const bool shown = w->isVisible();
    QPointer<QWidget> focus = w->focusWidget();
    const QSize partMin = part->minimumSizeHint().expandedTo(part->minimumSize());
    const int bar = part->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, part);
    auto* scroll = new PartScroll(QSize(partMin.height() > room.height() ? bar : 0, partMin.width() > room.width() ? bar : 0));
    if (splitter) {
        splitter->replaceWidget(splitter->indexOf(part), scroll);
    } else if (QLayoutItem* old = layout->replaceWidget(part, scroll)) {
        delete old;
    } else {
        delete scroll;
        return false;
    }
    scroll->setSizePolicy(part->sizePolicy());
    scroll->setMinimumSize(partMin.width() + bar <= room.width() ? partMin.width() + bar : 0,
                           partMin.height() + bar <= room.height() ? partMin.height() + bar : 0);
    fitScroll(scroll, kScrollsAlone, part);
    part->setProperty(kScrollsAlone, false);
    if (shown) scroll->show();
    // The smallest sizes of the widgets around it, which their parents'
    // layouts keep, are asked again.
    for (QWidget* a = scroll; a && a != w; a = a->parentWidget()) a->updateGeometry();
    for (QLayout* l : w->findChildren<QLayout*>()) l->invalidate();
    if (focus && w->isAncestorOf(focus)) focus->setFocus();
    return true;
}

// The window's laid-out content moved into a scroll area that fills the
// window: the layout and the widgets it holds go over whole (their
// visibility, the focus), the window keeps its other children. nullptr for
// a window without a layout of its own.
QScrollArea* scrollContent(QWidget* w)
{
    QLayout* layout = w->layout();
    if (!layout || w->inherits("QMainWindow")) return nullptr;
    QPointer<QWidget> focus = w->focusWidget();
    auto* content = new QWidget;
    content->setObjectName(w->objectName() + QStringLiteral("_content"));
    content->setLayout(layout);  // takes the layout off the window
    auto* scroll = new QScrollArea;
    fitScroll(scroll, kFitScroll, content);
    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    if (w->isVisible()) scroll->show();
    if (focus && w->isAncestorOf(focus)) focus->setFocus();
    return scroll;
}

bool fits(const QSize& need, const QSize& room) { return need.width() <= room.width() && need.height() <= room.height(); }

QSize smallestSize(QWidget* w)
{
    if (QLayout* l = w->layout()) l->activate();
    return w->minimumSize();
}

// A window whose smallest size is larger than `room` (the free area less
// its frame) gets a smallest size that fits: the parts it marked scroll
// on their own, and where that is not enough its whole content scrolls
// inside it. One so fitted on a smaller screen gets its content's smallest
// size back as far as `room` allows. A message box sizes itself to its
// text, kept narrower than the screen, and is left alone.
void fitToRoom(QWidget* w, const QSize& room)
{
    if (room.isEmpty() || qobject_cast<QMessageBox*>(w)) return;
    auto* scroll = w->findChild<QScrollArea*>(QString::fromLatin1(kFitScroll), Qt::FindDirectChildrenOnly);
    QSize need;
    if (scroll && scroll->widget()) {
        const QWidget* content = scroll->widget();
        need = content->minimumSizeHint().expandedTo(content->minimumSize());
    } else {
        need = smallestSize(w);
        if (fits(need, room)) return;
        bool scrolled = false;
        for (QWidget* part : w->findChildren<QWidget*>()) {
            if (!part->property(kScrollsAlone).toBool() || part->window() != w) continue;
            // The room the part has is what the rest of the window (the
            // row of its buttons, its tabs, its margins) leaves of `room`
            // at its smallest: a part kept whole in a direction where only
            // the window's room holds it would push the rest off it.
            const QSize partMin = part->minimumSizeHint().expandedTo(part->minimumSize());
            const QSize rest = (smallestSize(w) - partMin).expandedTo(QSize(0, 0));
            scrolled = scrollPart(w, part, (room - rest).expandedTo(QSize(0, 0))) || scrolled;
        }
        if (scrolled) {
            need = smallestSize(w);
            if (fits(need, room)) return;
        }
        scroll = scrollContent(w);
        if (!scroll) {
            w->setMinimumSize(need.boundedTo(room));
            return;
        }
    }
    // A scroll bar across one side takes room from the other.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    bool wide = need.width() > room.width();
    bool tall = need.height() > room.height();
    if (wide && !tall) tall = need.height() + bar > room.height();
    if (tall && !wide) wide = need.width() + bar > room.width();
    w->setMinimumSize(wide ? room.width() : need.width() + (tall ? bar : 0),
                      tall ? room.height() : need.height() + (wide ? bar : 0));
}

}  // namespace

void ScrollsWhenLarger(QWidget* part)
{
    if (part) part->setProperty(kScrollsAlone, true);
}

namespace {

// Set while PlaceWindow runs: the moves it makes are not placed again.
bool& placing()
{
    static bool p = false;
    return p;
}

// The frame's top left corner and the window's rectangle PlaceWindow gave.
const char* kPlacedFrameAt = "ros_placed_frame_at";
const char* kPlacedGeometry = "ros_placed_geometry";
// The point a window placed centred was centred on (as if the screen had
// room for it), and whether the window is still in its show: a window that
// sizes itself as it shows (a message box wraps its text then) is centred
// there again at the size it shows with.
const char* kCentredOn = "ros_centred_on";
const char* kShowing = "ros_showing";

// The window manager frames a window some time after it is shown, and no
// event says so: a window placed with a guessed frame is looked at again
// every kFollowMs until its frame is known (for kFollowTicks at most).
constexpr int kFollowMs = 50;
constexpr int kFollowTicks = 60;

class PlacementWatch final : public QObject {
public:
    explicit PlacementWatch(QObject* parent) : QObject(parent)
    {
        timer_.setInterval(kFollowMs);
        connect(&timer_, &QTimer::timeout, this,
                guardedSlot(QStringLiteral("WindowPlacement.followFraming"), [this] { followFraming(); }));
    }
    void follow(QWidget* w)
    {
        if (!following_.contains(w)) following_.append(w);
        ticks_ = 0;
        if (!timer_.isActive()) timer_.start();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::ShowToParent && t != QEvent::Move && t != QEvent::Resize) return false;
        if (!o->isWidgetType() || placing()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !placedByWatch(w)) return false;
        if (t == QEvent::Show) {
            // The show runs the window's own showEvent after this, then
            // ends with ShowToParent.
            w->setProperty(kShowing, true);
            PlaceWindow(w);
        } else if (t == QEvent::ShowToParent) {
            w->setProperty(kShowing, false);
        } else if (t == QEvent::Resize && w->property(kShowing).toBool() && w->property(kCentredOn).isValid()) {
            // Placed centred, then sized by itself as it shows (a message
            // box to its wrapped text): centred again at that size.
            PlaceWindow(w);
        } else if (w->isVisible() && framedNow(w)) {
            PlaceWindow(w);
        } else if (t == QEvent::Resize && w->isVisible() && !WindowArea().contains(frameRect(w))) {
            // Made larger once shown (a message box sizes itself to its
            // text as it shows): kept on the screen.
            PlaceWindow(w);
        }
        return false;
    }

private:
    static bool framedNow(QWidget* w) { return w->property(kFrameGuessed).toBool() && !ownFrame(w).isNull(); }
    static QRect frameRect(QWidget* w)
    {
        bool guessed = false;
        return w->geometry().marginsAdded(frameOf(w, nullptr, &guessed));
    }
    void followFraming()
    {
        for (qsizetype i = following_.size() - 1; i >= 0; --i) {
            QWidget* w = following_.at(i);
            if (!w || !w->property(kFrameGuessed).toBool() || !placedByWatch(w)) {
                // Gone, framed, or become the main or the roster window
                // since it showed (the user places those).
                following_.removeAt(i);
            } else if (w->isVisible() && framedNow(w)) {
                following_.removeAt(i);
                PlaceWindow(w);
            }
        }
        if (following_.isEmpty() || ++ticks_ >= kFollowTicks) {
            following_.clear();
            timer_.stop();
        }
    }
    QList<QPointer<QWidget>> following_;
    QTimer timer_;
    int ticks_ = 0;
};

QPointer<PlacementWatch>& watch()
{
    static QPointer<PlacementWatch> w;
    return w;
}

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
    if (!w || !w->isWindow() || placing()) return;
    const QScopedValueRollback<bool> busy(placing(), true);
    if (!over || !shownWindow(over) || over == w) over = openerOf(w);
    const QRect area = WindowArea();
    // The size the window shows with: one never sized takes its size hint.
    w->ensurePolished();
    if (!w->testAttribute(Qt::WA_Resized)) w->adjustSize();
    bool guessed = false;
    const QMargins m = frameOf(w, over, &guessed);
    fitToRoom(w, area.size().shrunkBy(m));
    QRect frame(QPoint(0, 0), w->size().grownBy(m));
    const QRect placedBefore = w->property(kPlacedGeometry).toRect();
    if (how == Placing::Centre || !w->testAttribute(Qt::WA_Moved)) {
        const QPoint centre = over ? over->frameGeometry().center() : area.center();
        frame.moveCenter(centre);
        w->setProperty(kCentredOn, centre);
    } else if (w->geometry() == placedBefore) {
        frame.moveTopLeft(w->property(kPlacedFrameAt).toPoint());  // where it was placed, its frame a guess then
    } else if (w->property(kShowing).toBool() && w->property(kCentredOn).isValid() &&
               w->geometry().topLeft() == placedBefore.topLeft()) {
        frame.moveCenter(w->property(kCentredOn).toPoint());  // centred as it showed, then sized itself
    } else {
        frame.moveTopLeft(w->pos());  // the frame's corner (the window's own while it has no frame)
        w->setProperty(kCentredOn, QVariant());
    }
    const QRect placed = KeepInside(frame, area);
    // The window inside that frame, shrunk as far as it allows where the
    // frame is larger than the screen. The window's own corner is set:
    // the window system keeps it there as it frames the window.
    const QRect inside(placed.topLeft() + QPoint(m.left(), m.top()),
                       placed.size().shrunkBy(m).expandedTo(w->minimumSize()).boundedTo(w->maximumSize()));
    w->setGeometry(inside);
    w->setProperty(kPlacedFrameAt, placed.topLeft());
    w->setProperty(kPlacedGeometry, w->geometry());
    w->setProperty(kFrameGuessed, guessed);
    if (guessed && watch()) watch()->follow(w);
    makeTransient(w, over);
    // The place is given to the window system also where the window is
    // there already: a window without one is placed by the window manager
    // (some put it in the screen's corner).
    if (QWindow* h = w->windowHandle(); h && !h->isVisible()) h->setGeometry(w->geometry());
}

void PlaceAbove(QWidget* w, QWidget* asker)
{
    if (!w || !asker) return;
    asker = asker->window();
    if (!w->isVisible() && (asker->windowFlags() & Qt::WindowStaysOnTopHint))
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    makeTransient(w, asker);
}

void InstallWindowPlacement()
{
    if (watch() || !qApp) return;
    InstallWindowOrder();
    watch() = new PlacementWatch(qApp);
    qApp->installEventFilter(watch());
}

void RemoveWindowPlacement() { delete watch().data(); }

void SetWindowAreaOverride(const QRect& area) { areaOverride() = area; }

void SetWindowFrameSource(std::function<QMargins(const QWidget*)> source) { frameSource() = std::move(source); }

}  // namespace ros
