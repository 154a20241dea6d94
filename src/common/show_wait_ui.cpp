#include "common/show_wait_ui.h"

#include "common/main_busy.h"
#include "common/stop_wait.h"
#include "platform/os/clock.h"
#include "platform/ui/window_wait_ui.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ros {

namespace {

// Notes that a window received a close request. A dialog ended by done()
// (accept, reject, Esc) hides without a close event that reaches us, so
// its finished signal counts as the close.
class CloseWatch final : public QObject {
public:
    bool closed = false;

    explicit CloseWatch(QWidget* w) : w_(w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            connect(d, &QDialog::finished, this, [this] { closed = true; });  // not a command
        w->installEventFilter(this);
    }
    ~CloseWatch() override
    {
        if (w_) w_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close) closed = true;
        if (e->type() == QEvent::Show) closed = false;
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<QWidget> w_;
};

// The deletes left once the wait is over: those posted at the wait's own
// level, which its loop does not send (a delete posted while an event is
// handled goes with the loop's events, in its place among them). The
// events posted before them go first. The loop never sends deletes ahead
// of the queue: an item view's editor closed by a key was deleted so
// before its delegate's queued close, posted earlier, reached it.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void ShowAndWait(QWidget* w)
{
    if (!w) return;
    QPointer<QWidget> p(w);
    CloseWatch watch(w);
    w->show();
    // Gone: destroyed, or closed and no longer on the screen (a close that
    // the window refused leaves it visible; a mere hide is not a close).
    const qint64 start = clock().msecs();
    while (p && !(watch.closed && !p->isVisible()) && !WindowWaitEnds(p, clock().msecs() - start)) Wait(10);
    flushDeletes();
}

void ShowAndWaitVisible(QWidget* w)
{
    if (!w) return;
    QPointer<QWidget> p(w);
    // A window waited for so leaves the main window free: the planner's
    // commands start beside it.
    const MainWindowFree free;
    w->show();
    const qint64 start = clock().msecs();
    while (p && p->isVisible() && !WindowWaitEnds(p, clock().msecs() - start)) {
        DoEvents();
        if (p && p->isVisible()) clock().sleep(100);
    }
    flushDeletes();
}

void HideOrUnload(QWidget* w, bool hide)
{
    if (!w) return;
    if (hide) w->hide();
    else w->close();
}

}  // namespace ros
