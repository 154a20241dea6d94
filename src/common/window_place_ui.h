// Where the program's windows go. Every window the program shows is kept
// wholly (its frame included) on the free area of the screen that holds
// the main window, whatever part of the main window is on a screen (what
// of a window does not fit that area scrolls inside it), and comes above
// the window it was opened from: the main window for its commands, the
// asking window for a question box. One helper does it for every window:
// PlaceWindow, run by a watch on the application as each window shows,
// and by the callers that centre a window themselves. A window the window
// manager has not framed yet is placed with the largest frame the
// program's windows have, and placed again once it is framed; a window
// that sizes itself as it shows (a message box wrapping its text) is
// placed again at that size, centred where it was centred.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

namespace ros {

// The free area of the screen that holds the main window (the roster
// window when the main window is not shown, the primary screen when
// neither is).
QRect WindowArea();
// `frame` moved into `area`, shrunk to it where it is larger.
QRect KeepInside(const QRect& frame, const QRect& area);

enum class Placing {
    KeepOrCentre,  // where it was put (move), else centred on `over`
    Centre,        // centred on `over`
};
// Places w (before it shows, or again while shown): its frame wholly in
// WindowArea(), a window never placed centred on `over`, and w a window
// of `over` so that it stays above it. A window whose smallest size (its
// frame included) is larger than that area is given one that fits, what
// does not fit then scrolling inside it: the parts it marked with
// ScrollsWhenLarger each on its own, else (or where that is not enough)
// its whole content. `over` defaults to the window w is
// opened from: its parent's window, else the window that asks
// (AskingWindow: the active modal window, a window kept on top, the active
// window), the main window, the roster window.
void PlaceWindow(QWidget* w, QWidget* over = nullptr, Placing how = Placing::KeepOrCentre);
// Marks a part of a window (its grids, its tab pages) to scroll on its own
// when the window does not fit the screen, so that the rest of it (the
// row of its buttons) stays in view. Call before the window shows.
void ScrollsWhenLarger(QWidget* part);
// A question box above `asker`: a window of it, kept on top when `asker`
// is. Call before showing.
void PlaceAbove(QWidget* w, QWidget* asker);
// The watch that places every window as it shows (once per application;
// the main window and the roster window excepted: the user places them).
void InstallWindowPlacement();
void RemoveWindowPlacement();
// For a program that draws the windows as a small screen would hold them:
// the area used in place of the screen's (an empty rectangle: the real one).
void SetWindowAreaOverride(const QRect& area);
// For the tests: the frame the window system has given a window (an empty
// margin while it has not framed it yet); an empty function: the window
// system's own answer.
void SetWindowFrameSource(std::function<QMargins(const QWidget*)> source);

}  // namespace ros
