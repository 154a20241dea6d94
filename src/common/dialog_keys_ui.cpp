#include "common/dialog_keys_ui.h"

#include "platform/ui/guarded_slot.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace ros {

namespace {

const char* kCancelKeys = "ros_cancel_keys";

// Esc reaching the window (no control took it) and a close the user asks
// for both press the cancel button, so that they answer as it does.
class CancelKeys final : public QObject {
public:
    CancelKeys(QWidget* w, QAbstractButton* cancel) : QObject(w), window_(w), cancel_(cancel)
    {
        w->installEventFilter(this);
    }
    void setButton(QAbstractButton* cancel) { cancel_ = cancel; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != window_ || !cancel_) return false;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier) return false;
            cancel_->click();  // a disabled button does nothing, and nothing else closes the window
            return true;
        }
        if (e->type() == QEvent::Close && e->spontaneous()) {
            // The close under way would swallow a close() of the handler:
            // the button is pressed once it has ended. Closes asked for
            // before that press (the close box pressed twice in one pass)
            // are the same close: the button is pressed once.
            e->ignore();
            if (pressPending_) return true;
            pressPending_ = true;
            QTimer::singleShot(0, this, guardedSlot(window_->objectName() + QStringLiteral(".Form_QueryUnload"), [this] {
                                   pressPending_ = false;
                                   if (cancel_ && window_ && window_->isVisible()) cancel_->click();
                               }));
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QAbstractButton> cancel_;
    bool pressPending_ = false;
};

}  // namespace

void SetCancelButton(QWidget* window, QAbstractButton* cancel)
{
    if (!window || !cancel) return;
    if (auto* keys = window->property(kCancelKeys).value<QObject*>()) {
        static_cast<CancelKeys*>(keys)->setButton(cancel);
    } else {
        auto* created = new CancelKeys(window, cancel);
        window->setProperty(kCancelKeys, QVariant::fromValue<QObject*>(created));
    }
    if (!(window->windowFlags() & Qt::WindowCloseButtonHint)) {
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::WindowCloseButtonHint, true);
        if (shown) window->show();
    }
}

void SetDialogKeys(QDialog* dialog, QPushButton* ok, QPushButton* cancel)
{
    if (!dialog) return;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(true);
        b->setDefault(false);
    }
    if (ok) ok->setDefault(true);
    SetCancelButton(dialog, cancel);
}

void NoEnterButtons(QWidget* window)
{
    if (!window) return;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

}  // namespace ros
