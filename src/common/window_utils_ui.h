// Window placement above the roster window, translucency, focus and
// pointer, dragging a splitter, finding windows, and synthetic keys and
// mouse clicks delivered through Qt. User-interface thread only.
//
// The roster window is the "spreadsheet window" the program's dialogs float
// over: SetRosterWindow registers it (the start-up does); the order of the
// windows (最前面表示, which window stands above which) is kept by
// window_order_ui. Raising a window above every other program (the old
// topmost band) is not done.
//
// Synthetic keys go to the widget that has the keyboard focus in this
// program, as Qt key events; the virtual-key numbers of the callers are
// mapped (16 Shift, 17 Ctrl, 27 Esc, 35 End, 36 Home, 65..90 letters).
// Other programs are out of reach. The input-method switch maps to Qt's
// per-widget input-method flag: "open" means the widget takes input-method
// text.
#pragma once

#include "common/window_order_ui.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace ros {

// The roster window dialogs stand above (nullptr: none), registered in
// the windows' order; the window that ExcelActivate brings to the front.
void SetRosterWindow(QWidget* w);
// The roster window to the front, shown again whatever hid it (its close
// box and the window manager minimise it): un-minimised (a maximised
// window stays maximised), shown, raised with the windows kept above it
// and activated. Every activator of the roster window does this.
void BringRosterWindowForward();
// A window opened from the main window's commands: centred on the main
// window (the roster window when the main window is not shown, the screen
// when neither is), wholly inside the screen's free area and above the
// main window (PlaceWindow). Call before showing.
void CentreOnMainWindow(QWidget* w);

// Out of the always-on-top band; never activates.
void NotTopMost(QWidget* w);
// Translucency: SetLayered marks the window; FormTr sets the opacity of a
// marked window (255 opaque .. 0 invisible) and does nothing on others.
void SetLayered(QWidget* w);
void FormTr(QWidget* w, int alpha);
// Fade a marked window in from its present opacity to `alpha` in `steps`
// steps of `stepMs` milliseconds (Wait: the event loop runs).
void FadeIn(QWidget* w, int alpha = 255, int steps = 10, int stepMs = 20);
// Focus ctl; with moveCursor the pointer goes to its centre (halves to the
// even pixel). Errors and hidden controls are ignored.
void FocusAndMoveCursor(QWidget* ctl, bool moveCursor);

// Dragging a control vertically: phase "down", "move", "up"; limits in
// twips of the container (upper is applied first, then lower). pos is the
// pointer in global coordinates (default: where it is).
void DragControlV(QWidget* ctl, const QString& phase, int upperTwips, int lowerTwips,
                  std::optional<QPoint> globalPos = std::nullopt);
// Freeze a window's painting; nullptr releases the window frozen last.
bool LockUpdate(QWidget* w);

// Finding windows. Class names are Qt's (QPushButton …) or the old
// control kinds "Button", "Static", "Edit", "ComboBox", "ListBox"; the
// caption is a window's title or a control's text.
QString GetClassNameStr(const QWidget* w);
QString GetWindowTextStr(const QWidget* w);
// 0 match, -2 no match, -3 both criteria empty.
int MatchWindow(const QWidget* w, const QString& className, const QString& captionPrefix);
// The first child (depth-first with deeper) that matches; nullptr when none.
QWidget* FindChildWindow(QWidget* parent, const QString& className, const QString& captionPrefix, bool deeper);
// The widget with the keyboard focus (nullptr when none).
QWidget* GetForegroundFocus();

// Keys.
void SendKeyInputs(const std::vector<int>& keys, const std::vector<bool>& releases);
void KeyDownVk(int vk);
void KeyUpVk(int vk);
void PressKey(int vk);
void SendCtrlC();
void SendCtrlV();
void SendCtrlX();
void SendEsc();
void SelectAllText();
// Mouse: a left click at a global position (the widget there gets it).
void MouseClickAt(int x, int y);
void MouseLeftDown();
void MouseLeftUp();

// Input method.
bool GetImeOpen(QWidget* w);
void SetImeOpen(QWidget* w, bool open);

}  // namespace ros
