#include "common/window_order_ui.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

namespace ros {

namespace {

QPointer<QWidget>& roster()
{
    static QPointer<QWidget> w;
    return w;
}

QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> w;
    return w;
}

// The windows 最前面表示 put above the roster window, in that order.
std::vector<QPointer<QWidget>>& aboveRoster()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

// The window w stands above: its parent where it has one (a child window),
// else its owner.
QWindow* above(const QWindow* w) { return w->parent(QWindow::IncludeTransients); }

// The windows from w up its chain, w first, until the chain ends or comes
// back to a window met before; `again` is that window (nullptr: the chain
// ends).
std::vector<QWindow*> chainOf(QWindow* w, QWindow** again)
{
    std::vector<QWindow*> chain;
    *again = nullptr;
    for (QWindow* p = w; p; p = above(p)) {
        if (std::find(chain.begin(), chain.end(), p) != chain.end()) {
            *again = p;
            break;
        }
        chain.push_back(p);
    }
    return chain;
}

bool chainEnds(QWindow* w)
{
    QWindow* again = nullptr;
    chainOf(w, &again);
    return !again;
}

// The windows as Qt may come to chain them: each window widget stands above
// its owner (or parent window) and, at Qt's next naming, above the window
// of its parent widget; a native window of no widget above its owner.
class OwnersAndParents {
public:
    OwnersAndParents()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QWindow* h = w->windowHandle()) widgets_.insert(h, w);
    }
    // Whether target is `from` or stands below it, by owners and parent
    // widgets alike.
    bool reaches(QObject* from, const QObject* target) const
    {
        std::vector<QObject*> todo{from}, seen;
        while (!todo.empty()) {
            QObject* n = todo.back();
            todo.pop_back();
            if (n == target) return true;
            if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
            seen.push_back(n);
            for (QObject* next : aboveOf(n))
                if (next) todo.push_back(next);
        }
        return false;
    }
    // Whether no window stands, or can come to stand, above itself.
    bool loopFree() const
    {
        std::vector<QObject*> nodes;
        for (QWidget* w : QApplication::topLevelWidgets()) nodes.push_back(w);
        for (QWindow* x : QGuiApplication::topLevelWindows()) nodes.push_back(nodeOf(x));
        return std::none_of(nodes.begin(), nodes.end(), [&](QObject* n) {
            const std::array<QObject*, 2> next = aboveOf(n);
            return std::any_of(next.begin(), next.end(), [&](QObject* m) { return m && reaches(m, n); });
        });
    }

private:
    QObject* nodeOf(QWindow* x) const
    {
        if (!x) return nullptr;
        QWidget* w = widgets_.value(x);
        return w ? static_cast<QObject*>(w) : x;
    }
    std::array<QObject*, 2> aboveOf(QObject* n) const
    {
        if (!n->isWidgetType()) return {nodeOf(above(static_cast<QWindow*>(n))), nullptr};
        const auto* w = static_cast<const QWidget*>(n);
        const QWindow* h = w->windowHandle();
        return {h ? nodeOf(above(h)) : nullptr, w->parentWidget() ? w->parentWidget()->window() : nullptr};
    }
    QHash<QWindow*, QWidget*> widgets_;
};

QWindow* handleOf(QWidget* w)
{
    if (!w) return nullptr;
    w = w->window();
    w->winId();  // the native window exists from here on
    return w->windowHandle();
}

// Every circle of owners cut, each where it is weakest: the roster window's
// owner where the roster window is in it (it has none of its own right),
// else the owner of the window where the walk came back. The windows of
// the circle show where the window manager puts them, and Qt's walks up
// the chains (at every modal window) end.
void cutCircles()
{
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows) {
        QWindow* again = nullptr;
        const std::vector<QWindow*> chain = chainOf(w, &again);
        if (!again) continue;
        const auto from = std::find(chain.begin(), chain.end(), again);
        QWindow* cut = again;
        if (const QWidget* r = roster(); r && r->windowHandle() &&
                                          std::find(from, chain.end(), r->windowHandle()) != chain.end())
            cut = r->windowHandle();
        qWarning("window order: a circle of owners cut at %s", qPrintable(cut->objectName()));
        if (cut->parent()) cut->setParent(nullptr);
        else cut->setTransientParent(nullptr);
    }
}

// The window manager brings the window the user clicks to the front, and
// a plain window (the main window is one) is not kept above another by
// it: a click on the roster window, or the roster window becoming active
// otherwise (its title bar), raises the windows kept above it again at
// once, the roster window keeping the focus. A window that shows first
// has every circle of owners cut: Qt walks the chains as it shows. So has
// a window whose owner Qt has just named from its parent widget (a
// setParent, after which it has a new parent; a setWindowFlags or the
// making of its native window, after which it has a new native window).
class OrderWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::Show) {
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && !OwnerChainsEnd()) cutCircles();
            return false;
        }
        if (t == QEvent::ParentChange || t == QEvent::WinIdChange) {
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && !OwnerChainsEnd(static_cast<QWidget*>(o))) cutCircles();
            return false;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::WindowActivate) return false;
        const QWidget* r = roster();
        if (!r) return false;
        if ((t == QEvent::MouseButtonPress && o == r->windowHandle()) || (t == QEvent::WindowActivate && o == r))
            RaiseWindowsAboveRoster();
        return false;
    }
};

}  // namespace

void InstallWindowOrder()
{
    static QPointer<OrderWatch> watch;
    if (watch || !qApp) return;
    watch = new OrderWatch(qApp);
    qApp->installEventFilter(watch);
}

void SetMainFormWindow(QWidget* w)
{
    mainForm() = w;
    if (w) InstallWindowOrder();
}

QWidget* MainFormWindow() { return mainForm(); }

void SetOrderRosterWindow(QWidget* w)
{
    roster() = w;
    if (!w) return;
    InstallWindowOrder();
    // Placed as a window of another before it was known as the roster
    // window: the bottom of the order again.
    if (QWindow* h = w->windowHandle(); h && h->transientParent()) h->setTransientParent(nullptr);
}

QWidget* RosterWindow() { return roster(); }

bool OwnerChainsEnd(const QWidget* w)
{
    if (w) {
        const QWidget* top = w->window();
        return !top->windowHandle() || chainEnds(top->windowHandle());
    }
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::all_of(windows.begin(), windows.end(), [](QWindow* t) { return chainEnds(t); });
}

bool OwnersAndParentsEnd() { return OwnersAndParents().loopFree(); }

bool SetWindowOwner(QWidget* w, QWidget* owner)
{
    if (!w || !owner) return false;
    w = w->window();
    owner = owner->window();
    if (w == owner || w == roster()) return false;
    QWindow* h = handleOf(w);
    QWindow* o = handleOf(owner);
    if (!h || !o) return false;
    if (h->transientParent() == o) return true;
    // Refused where the owner stands above w already (or on a chain that
    // does not end), or comes to when Qt names the owners of parent
    // widgets' windows again: w would stand above itself.
    QWindow* again = nullptr;
    chainOf(o, &again);
    if (again || OwnersAndParents().reaches(owner, w)) return false;
    h->setTransientParent(o);
    return true;
}

void RaiseWindowsAboveRoster()
{
    auto& list = aboveRoster();
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }), list.end());
    QWidget* r = roster();
    for (const QPointer<QWidget>& p : list)
        if (p && p != r && p->isVisible()) p->raise();
}

void 最前面表示(QWidget* w, bool bottom)
{
    if (!w) return;
    auto& list = aboveRoster();
    list.erase(std::remove_if(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; }),
               list.end());
    if (bottom) {
        w->lower();
        return;
    }
    QWidget* r = roster();
    // Above the roster window; a window other than the main window also
    // above the main window, which stays above the roster window itself.
    QWidget* under = r;
    if (QWidget* m = mainForm(); m && m != w && m->isVisible() && r && r != w) under = m;
    if (under && under != w && w->isWindow() && !w->parentWidget()) SetWindowOwner(w, under);
    // kept above the roster window when that comes to the front, also
    // where no window manager keeps a transient window above its parent
    if (w != r) list.emplace_back(w);
    w->raise();
}

}  // namespace ros
