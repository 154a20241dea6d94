// What a user presses to leave a window, delivered as the window system
// delivers it: Esc goes to the control that has the keyboard focus (the
// window itself when none has it) and travels up from there; the title
// bar's close box is the window manager's close request, which reaches the
// window as a close event of the window system (spontaneous), unlike the
// program's own close(). The events they leave pending then run.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <string_view>

namespace ros::test {

inline void PressEsc(QWidget* w)
{
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));  // its text, as X gives it
    QApplication::sendEvent(target, &esc);
    QApplication::processEvents();
}

// False when the widget has no window-system window yet (never shown).
inline bool PressCloseBox(QWidget* w)
{
    QWindow* window = w ? w->windowHandle() : nullptr;
    if (!window) return false;
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    QApplication::processEvents();
    return true;
}

// The two ways a user leaves a window without its buttons, for tests that
// try both: "Esc" and "close box".
inline constexpr const char* kWaysToLeave[] = {"Esc", "close box"};

inline void PressToLeave(QWidget* w, const char* way)
{
    if (std::string_view(way) == "Esc")
        PressEsc(w);
    else
        PressCloseBox(w);
}

}  // namespace ros::test
