#include "common/window_utils_ui.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "common/window_activation.h"
#include "common/window_order_ui.h"
#include "common/window_place_ui.h"
#include "platform/os/vb.h"
#include "platform/ui/qt_ui_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

namespace ros {

namespace {

QPointer<QWidget>& locked()
{
    static QPointer<QWidget> w;
    return w;
}

const char* kLayered = "ros_layered";
const char* kDragTag = "ros_drag";

Qt::KeyboardModifiers& modifiers()
{
    static Qt::KeyboardModifiers m;
    return m;
}

int qtKey(int vk)
{
    switch (vk) {
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 27: return Qt::Key_Escape;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    default: break;
    }
    if (vk >= 65 && vk <= 90) return Qt::Key_A + (vk - 65);
    if (vk >= 48 && vk <= 57) return Qt::Key_0 + (vk - 48);
    return 0;
}

void sendKey(int vk, bool release)
{
    const int key = qtKey(vk);
    if (!key) return;
    Qt::KeyboardModifier mod = key == Qt::Key_Shift ? Qt::ShiftModifier : key == Qt::Key_Control ? Qt::ControlModifier
                                                                                                  : Qt::NoModifier;
    if (mod != Qt::NoModifier) modifiers().setFlag(mod, !release);
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QString text;
    if (!release && vk >= 65 && vk <= 90 && !(modifiers() & Qt::ControlModifier))
        text = QString(QChar(modifiers() & Qt::ShiftModifier ? vk : vk + 32));
    QKeyEvent e(release ? QEvent::KeyRelease : QEvent::KeyPress, key, modifiers(), text);
    QApplication::sendEvent(target, &e);
}

void pause() { Wait(10); }

void sendMouse(QEvent::Type type, const QPoint& global)
{
    QWidget* target = QApplication::widgetAt(global);
    if (!target) return;
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent e(type, local, QPointF(global), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers());
    QApplication::sendEvent(target, &e);
}

bool classMatches(const QWidget* w, const QString& cls)
{
    if (QString::fromLatin1(w->metaObject()->className()).compare(cls, Qt::CaseInsensitive) == 0) return true;
    const QString c = cls.toLower();
    if (c == u"button") return qobject_cast<const QAbstractButton*>(w);
    if (c == u"static") return qobject_cast<const QLabel*>(w);
    if (c == u"edit")
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
               qobject_cast<const QPlainTextEdit*>(w);
    if (c == u"combobox") return qobject_cast<const QComboBox*>(w);
    if (c == u"listbox") return qobject_cast<const QListWidget*>(w);
    return false;
}

}  // namespace

void SetRosterWindow(QWidget* w)
{
    SetOrderRosterWindow(w);
    if (w) {
        SetExcelWindowActivator([] {
            if (!RosterWindow()) return;
            BringRosterWindowForward();
            SendEsc();
            QApplication::processEvents();
        });
    } else {
        SetExcelWindowActivator(nullptr);
    }
}

void BringRosterWindowForward()
{
    QWidget* r = RosterWindow();
    if (!r) return;
    r->setWindowState(r->windowState() & ~Qt::WindowMinimized);
    r->show();
    // A box that asks keeps the keys (and stays in front).
    if (BoxAsks()) return;
    r->raise();
    RaiseWindowsAboveRoster();
    r->activateWindow();
}

void CentreOnMainWindow(QWidget* w)
{
    if (!w) return;
    QWidget* anchor = MainFormWindow();
    if (!anchor || !anchor->isVisible()) anchor = RosterWindow();
    if (anchor && !anchor->isVisible()) anchor = nullptr;
    PlaceWindow(w, anchor, Placing::Centre);
}

void NotTopMost(QWidget* w)
{
    if (!w || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) return;
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown) w->show();
}

void SetLayered(QWidget* w)
{
    if (w) w->setProperty(kLayered, true);
}

void FormTr(QWidget* w, int alpha)
{
    if (!w || !w->property(kLayered).toBool()) return;
    w->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void FadeIn(QWidget* w, int alpha, int steps, int stepMs)
{
    if (!w) return;
    SetLayered(w);
    const double from = w->windowOpacity() * 255.0;
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        FormTr(w, int(std::lround(from + (alpha - from) * i / steps)));
        if (i < steps) Wait(stepMs);
    }
}

void FocusAndMoveCursor(QWidget* ctl, bool moveCursor)
{
    if (!ctl || !ctl->isVisible()) return;
    ctl->setFocus(Qt::OtherFocusReason);
    if (!moveCursor) return;
    const QRect r(ctl->mapToGlobal(QPoint(0, 0)), ctl->size());
    const int x = vb::CInt((r.left() + r.left() + r.width()) / 2.0);
    const int y = vb::CInt((r.top() + r.top() + r.height()) / 2.0);
    QCursor::setPos(x, y);
}

void DragControlV(QWidget* ctl, const QString& phase, int upperTwips, int lowerTwips, std::optional<QPoint> globalPos)
{
    if (!ctl) return;
    if (phase == u"down") {
        ctl->setProperty(kDragTag, QStringLiteral("down"));
    } else if (phase == u"up") {
        ctl->setProperty(kDragTag, QString());
    } else if (phase == u"move" && ctl->property(kDragTag).toString() == u"down") {
        QWidget* container = ctl->parentWidget();
        if (!container) return;
        const QPoint local = container->mapFromGlobal(globalPos.value_or(QCursor::pos()));
        const int tpp = std::max(1, gApp.TwipsPerPixelY);
        int top = local.y() * tpp;
        top = std::min(top, upperTwips);
        top = std::max(top, lowerTwips);
        ctl->move(ctl->x(), top / tpp);
        ctl->raise();
    }
}

bool LockUpdate(QWidget* w)
{
    if (!w) {
        if (QWidget* l = locked()) l->setUpdatesEnabled(true);
        locked() = nullptr;
        return true;
    }
    if (QWidget* l = locked()) l->setUpdatesEnabled(true);
    w->setUpdatesEnabled(false);
    locked() = w;
    return true;
}

QString GetClassNameStr(const QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()).left(127) : QString();
}

QString GetWindowTextStr(const QWidget* w)
{
    if (!w) return QString();
    QString t = w->isWindow() ? w->windowTitle() : QString();
    if (t.isEmpty()) t = w->property("text").toString();
    if (t.isEmpty()) t = w->property("plainText").toString();
    return t.left(127);
}

int MatchWindow(const QWidget* w, const QString& className, const QString& captionPrefix)
{
    if (className.isEmpty() && captionPrefix.isEmpty()) return -3;
    if (!w) return -2;
    if (!className.isEmpty() && !classMatches(w, className)) return -2;
    if (!captionPrefix.isEmpty() && !GetWindowTextStr(w).startsWith(captionPrefix, Qt::CaseInsensitive)) return -2;
    return 0;
}

QWidget* FindChildWindow(QWidget* parent, const QString& className, const QString& captionPrefix, bool deeper)
{
    if (!parent) return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (MatchWindow(child, className, captionPrefix) == 0) return child;
        if (deeper)
            if (QWidget* hit = FindChildWindow(child, className, captionPrefix, true)) return hit;
    }
    return nullptr;
}

QWidget* GetForegroundFocus() { return QApplication::focusWidget(); }

void SendKeyInputs(const std::vector<int>& keys, const std::vector<bool>& releases)
{
    for (size_t i = 0; i < keys.size(); ++i) sendKey(keys[i], i < releases.size() && releases[i]);
}

void KeyDownVk(int vk) { sendKey(vk, false); }
void KeyUpVk(int vk) { sendKey(vk, true); }

void PressKey(int vk)
{
    sendKey(vk, false);
    sendKey(vk, true);
}

namespace {
void ctrlSequence(int vk, bool trailingPause)
{
    KeyDownVk(17);
    pause();
    KeyDownVk(vk);
    pause();
    KeyUpVk(vk);
    pause();
    KeyUpVk(17);
    if (trailingPause) pause();
}
}  // namespace

void SendCtrlC() { ctrlSequence(67, false); }
void SendCtrlV() { ctrlSequence(86, true); }
void SendCtrlX() { ctrlSequence(88, true); }
void SendEsc() { PressKey(27); }

void SelectAllText()
{
    PressKey(35);
    KeyDownVk(16);
    KeyDownVk(36);
    KeyUpVk(36);
    KeyUpVk(16);
}

void MouseClickAt(int x, int y)
{
    const QPoint p(x, y);
    QCursor::setPos(p);
    sendMouse(QEvent::MouseButtonPress, p);
    pause();
    sendMouse(QEvent::MouseButtonRelease, p);
}

void MouseLeftDown() { sendMouse(QEvent::MouseButtonPress, QCursor::pos()); }
void MouseLeftUp() { sendMouse(QEvent::MouseButtonRelease, QCursor::pos()); }

bool GetImeOpen(QWidget* w) { return w && w->testAttribute(Qt::WA_InputMethodEnabled); }

void SetImeOpen(QWidget* w, bool open)
{
    // A widget that takes no text has no input context: nothing to switch.
    if (!w || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                qobject_cast<QComboBox*>(w)))
        return;
    if (GetImeOpen(w) == open) return;
    w->setAttribute(Qt::WA_InputMethodEnabled, open);
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

}  // namespace ros
