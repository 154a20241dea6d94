// What the lower layers ask of the main window: menu marks and captions,
// the busy state, transparency, the custom menus. Declared here once, with
// no widget in sight; the main window implements it and tests use the
// recording fake. Any setting one of these services writes is written by
// the caller's core code, never by the window.
#pragma once

#include <QString>

namespace ros {

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Menu states from the flags and settings (the argument is unused).
    virtual void InitMenu(int unused = 0) = 0;
    // Captions of the custom-query menu items and the workplace in the
    // roster window's caption.
    virtual void SetCustomMenu() = 0;
    // Check mark of the creation-priority item `index` (0..2) alone.
    virtual void SetCreationPriorityMark(int index) = 0;
    // Check marks of toggle items by name (mnuBackGround, mnuBestShift,
    // mnuNoRandomize, mnuDebugRndChange, …), without running their handlers.
    virtual void SetMenuChecked(const QString& menuName, bool checked) = 0;
    // Caption of a menu item by name (mnu月間休数, …).
    virtual void SetMenuCaption(const QString& menuName, const QString& caption) = 0;
    // Enabled state of a menu item or control by name.
    virtual void SetMenuEnabled(const QString& menuName, bool enabled) = 0;
    // The busy cover over the window's controls, the roster sheet taking
    // no click or key while it is up (the menus and the stop button on the
    // cover are set apart, by name).
    virtual void SetBusyCover(bool busy) = 0;
    // The window's opacity from the setting 透明度: 0 invisible .. 255
    // opaque (values outside are clamped).
    virtual void SetTransparency(int alpha) = 0;
    // Shown state of a menu item by name ("mnuCustomQuery(1)" for an
    // element of a control array).
    virtual void SetMenuVisible(const QString& menuName, bool visible)
    {
        (void)menuName;
        (void)visible;
    }
    // Check mark of a menu item by name (false when there is none).
    virtual bool IsMenuChecked(const QString& menuName) const
    {
        (void)menuName;
        return false;
    }
};

// The main window in use; a do-nothing instance until one is installed.
MainWindowServices& mainWindow();
void setMainWindow(MainWindowServices* m);

}  // namespace ros
