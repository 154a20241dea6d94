#include "platform/ui/nested_loop_ui.h"

#include <QDialog>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace ros {

namespace {

// The boxes whose loops run now, innermost last (a box destroyed under
// its loop anyway is a null entry: it holds nothing).
QList<QPointer<QWidget>>& running()
{
    static QList<QPointer<QWidget>> boxes;
    return boxes;
}

// The windows DestroyWindow left for their loops to end.
QList<QPointer<QWidget>>& waiting()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

std::function<void()>& endHook()
{
    static std::function<void()> h;
    return h;
}

bool below(const QObject* o, const QWidget* w)
{
    for (; o; o = o->parent())
        if (o == w) return true;
    return false;
}

}  // namespace

NestedLoop::NestedLoop(QWidget* box) : box_(box) { running().append(box_); }

NestedLoop::~NestedLoop()
{
    QList<QPointer<QWidget>>& boxes = running();
    // The innermost entry that is this loop's: by position, as a box
    // destroyed meanwhile is null in both.
    for (qsizetype i = boxes.size() - 1; i >= 0; --i)
        if (boxes.at(i) == box_) {
            boxes.removeAt(i);
            break;
        }
    // The windows waiting for their loops: deleted once the handler that
    // ran this loop has returned to the message loop it came from (where
    // a delete posted now is carried out).
    QList<QPointer<QWidget>>& windows = waiting();
    windows.removeAll(QPointer<QWidget>());
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (!NestedLoopRunsIn(windows.at(i))) windows.takeAt(i)->deleteLater();
    if (const auto& hook = endHook()) hook();
}

QAction* ExecMenu(QMenu& menu, const QPoint& at)
{
    const NestedLoop loop(&menu);
    return menu.exec(at);
}

int ExecDialog(QDialog& dialog)
{
    const NestedLoop loop(&dialog);
    return dialog.exec();
}

bool NestedLoopRunsIn(const QWidget* w)
{
    if (!w) return false;
    return std::any_of(running().cbegin(), running().cend(), [w](const QPointer<QWidget>& box) { return below(box, w); });
}

int NestedLoopsRunning() { return static_cast<int>(running().size()); }

void DestroyWindow(QWidget* window)
{
    if (!window) return;
    if (!NestedLoopRunsIn(window)) {
        delete window;
        return;
    }
    window->hide();
    CloseMenusIn(window);
    if (!waiting().contains(window)) waiting().append(window);
}

void CloseMenusIn(const QWidget* w)
{
    // A copy: a menu's close may end other loops.
    const QList<QPointer<QWidget>> boxes = running();
    for (const QPointer<QWidget>& box : boxes)
        if (auto* menu = qobject_cast<QMenu*>(box.data()); menu && below(menu, w)) menu->close();
}

void SetNestedLoopEndHook(std::function<void()> hook) { endHook() = std::move(hook); }

}  // namespace ros
