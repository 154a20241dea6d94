// What the creation run asks of the main window beyond MainWindowServices:
// its caption, its window order, its activation at the end of a run, and
// the roster window brought to the front. The main window installs it; a
// headless run (tests, the benchmark) keeps the do-nothing default.
#pragma once

#include <QString>

namespace ros {

class RunHost {
public:
    virtual ~RunHost() = default;
    virtual void setMainCaption(const QString&) {}
    virtual QString initialCaption() const { return QString(); }
    virtual void setMainNotTopMost() {}
    // On top of all windows (background false) or at the bottom.
    virtual void setMainWindowOrder(bool) {}
    // The main window back to the user after a run (activated, focused).
    virtual void activateMain() {}
    // The roster window in front (errors are the window's own business).
    virtual void bringRosterToFront() {}
    // The caption timer runs while a run is busy.
    virtual void setCaptionTimer(bool) {}
};

RunHost& runHost();
void setRunHost(RunHost* h);

}  // namespace ros
