/*
 * Reads the error state xcb keeps for Qt's own connection; a missing application, X11 interface or
 * connection counts as not lost.
 */
#include "app/display_loss_ui.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace ros {

bool X11DisplayLost()
{
    const auto* app = qGuiApp;
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

}  // namespace ros
