// The title bar's close box in a window test: the window system's close
// request, which reaches the window as a spontaneous close event and takes
// the widget's own way of closing (hidden when accepted). A close the
// program asks for itself, close(), is not spontaneous.
#pragma once

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace ros::test {

// False when the widget has no window yet (never shown).
inline bool PressCloseBox(QWidget* w)
{
    QWindow* window = w ? w->windowHandle() : nullptr;
    if (!window) return false;
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    QGuiApplication::instance()->notify(window, &e);
    return true;
}

}  // namespace ros::test
