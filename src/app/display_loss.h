// The watch for the display going away under the program (a logout). Qt's
// window system layer tells a broken connection to the X server with a
// warning and then ends the process itself, from inside whatever was
// running (a creation run, the exit's own steps), destroying the
// process's objects under it. The watch reads every message of Qt before
// that happens and, once the display is gone, ends the program its own
// way (EndOnLostDisplay).
#pragma once

#include <QtMessageHandler>

#include <functional>

namespace ros {

class DisplayLossWatch {
public:
    // displayLost: whether the connection to the display has failed. It is
    // asked after each message of Qt on the application's thread, once
    // the message has gone on to the handler installed before. One watch
    // at a time.
    explicit DisplayLossWatch(std::function<bool()> displayLost);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

private:
    QtMessageHandler previous_;
    std::function<bool()> displayLost_;
};

}  // namespace ros
