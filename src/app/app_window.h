// What the start-up, the editor frame and the exit ask of the main window
// and of the roster window beside it, with no widget in sight. The main
// window (main_form_ui) implements it; tests install a recording fake. The
// menu marks, captions and enabled states go through MainWindowServices.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace ros {

class AppWindow {
public:
    virtual ~AppWindow() = default;

    virtual void setCaption(const QString& caption) = 0;
    // Show the main window and give it the focus.
    virtual void showMain() = 0;
    // Trim the window's height so that its inner area ends at the lower
    // edge of the close button.
    virtual void fitHeight() = 0;
    // Outer size of the main window and size of its screen, in pixels.
    virtual QSize windowPixels() const = 0;
    virtual QSize screenPixels() const = 0;
    virtual void moveTo(const QPoint& topLeftPixels) = 0;
    // Opacity 0 (invisible) .. 255 (opaque).
    virtual void setOpacity(int alpha) = 0;
    // The window order: on top of all windows (background false) or at the
    // bottom of the order without activation (background true).
    virtual void setWindowOrder(bool background) = 0;
    // Out of the always-on-top order.
    virtual void setNotTopMost() = 0;
    virtual bool isTopMost() const = 0;
    virtual void setMainEnabled(bool on) = 0;
    virtual bool isMainEnabled() const = 0;
    // The roster window over the workbook (xlApp / xlBook), beside the
    // main window.
    virtual void showRosterWindow() = 0;
    virtual void closeRosterWindow() = 0;
    // End a cell edit in progress in the roster window, keeping what was
    // typed (its edit and events run before this returns, with those that
    // editors closed before have queued); an editor left as it opened
    // writes nothing. Every command of the main window calls it first
    // (RunCommand), the exit too.
    virtual void endRosterCellEdit() {}
    // The roster window's caption (workplace and database).
    virtual void setRosterCaption(const QString& caption) = 0;
    // The About box, modal.
    virtual void showAbout() = 0;
    // Unload the main window (the exit).
    virtual void closeMain() = 0;
};

// The window in use: a do-nothing instance until one is installed.
AppWindow& appWindow();
void setAppWindow(AppWindow* w);

}  // namespace ros
