#include "common/dialog_keys_ui.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace ros {

namespace {

// Esc reaching the dialog (no control took it) and a close the user asks
// for both press the cancel button, so that they answer as it does.
class CancelKeys final : public QObject {
public:
    CancelKeys(QDialog* d, QPushButton* cancel) : QObject(d), cancel_(cancel) { d->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!cancel_ || !cancel_->isEnabled()) return QObject::eventFilter(o, e);
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            cancel_->click();
            return true;
        }
        if (e->type() == QEvent::Close && e->spontaneous()) {
            e->ignore();
            cancel_->click();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<QPushButton> cancel_;
};

}  // namespace

void SetDialogKeys(QDialog* dialog, QPushButton* ok, QPushButton* cancel)
{
    if (!dialog) return;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(true);
        b->setDefault(false);
    }
    if (ok) ok->setDefault(true);
    if (cancel) new CancelKeys(dialog, cancel);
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
