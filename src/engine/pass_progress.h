// What the exchange and adjustment passes show while they run: the
// message line and the bar of the optimisation progress window. The run
// installs its window behind this; a headless run passes none.
#pragma once

#include <QString>

namespace ros {

class PassProgress {
public:
    virtual ~PassProgress() = default;
    virtual void message(const QString& text) = 0;  // lblMsg and the status bar
    virtual void range(int min, int max) = 0;        // Prg
    virtual void value(int v) = 0;
    virtual void show() = 0;  // modeless
    virtual void hide() = 0;
};

}  // namespace ros
