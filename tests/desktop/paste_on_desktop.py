#!/usr/bin/env python3
"""A paste from an empty clipboard on a real X display under a window
manager (desktop.py), on the ward.

On a fresh X server nothing has been copied: neither the clipboard nor
X11's selection has an owner (the test makes sure first). Then each place
takes Ctrl+V and Shift+Insert, the text boxes a click of the middle button
(X11's paste of the selection) too:

- 作成日・動作設定 (its button): the 説明 box and the 概要 box. The text
  boxes of the installed Qt ended the program with SIGSEGV there. Esc then
  closes the window without a question: nothing was pasted.
- The roster sheet: its active cell; no box comes.

After each the program must be alive and idle.

Usage: paste_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import ctypes
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 600  # seconds for everything: the watchdog (some 20 alone)
SETTINGS = "作成日・動作設定"
# In 作成日・動作設定's own area: the 概要 box, its distance from the top
# (the 説明 box fills the middle of the window).
SUMMARY_TOP = 87
PASTE_KEYS = (["ctrl+v"], ["shift+Insert"])

run = desktop.Run(OUT, WHOLE_LIMIT)


def selection_owners(display):
    """The owners of the clipboard and of X11's selection (0: none)."""
    x = desktop.xlib()
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    dpy = x.XOpenDisplay((":%d" % display.number).encode())
    if not dpy:
        run.fail("the display :%d could not be opened" % display.number)
    try:
        return [x.XGetSelectionOwner(dpy, x.XInternAtom(dpy, name, 0)) for name in (b"CLIPBOARD", b"PRIMARY")]
    finally:
        x.XCloseDisplay(dpy)


class Ward(desktop.Program):
    def paste(self, win, name, x, y, what, middle=True):
        """A click on (x, y) of the window (none where x is None: the keys
        go to what has the focus in it), Ctrl+V and Shift+Insert to it,
        and (middle) a click of the middle button there; after each the
        program lives and goes idle."""
        if x is not None:
            self.click(win.id, x, y, what)
        for keys in PASTE_KEYS:
            self.display.activate(win.id, name)
            if not self.display.type(*keys):
                self.fail("xdotool could not type %s to %s" % (keys[0], what))
            self.quiet("idle after %s in %s" % (keys[0], what), lambda: True)
        if middle:
            if not self.display.xdo("mousemove", "--window", "0x%x" % win.id, str(x), str(y), "click", "2"):
                self.fail("xdotool could not click the middle button on " + what)
            self.quiet("idle after the middle click in " + what, lambda: True)
        self.alive()
        print("  %s: Ctrl+V, Shift+Insert%s from an empty clipboard: the program lives"
              % (what, " and the middle button" if middle else ""), flush=True)

    def no_box(self, after, hold=()):
        """No window of its own but the main, the roster window and hold."""
        def listed():
            others = self.others()
            return None if others is None else [[w for w in others if w.name not in hold]]
        shown = self.wait_for("the window list after " + after, listed)[0]
        if shown:
            self.fail("after %s: 「%s」" % (after, "」「".join(w.name for w in shown)))

    def closed(self, win, after):
        self.wait_for("%s gone after %s" % (win.name, after), lambda: self.window_gone(win.id))
        self.settle("the next step after " + after)


def main():
    display = desktop.Display(run, "1024x768")
    owners = selection_owners(display)
    if any(owners):
        run.fail("the fresh display's clipboard or selection has an owner: %s" % owners)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", "病棟_30名.mdb")
    p = Ward(run, display, folder, "ward")
    p.wait_started()
    started = time.monotonic()

    p.settle(SETTINGS)
    p.press(SETTINGS, 0, 2130, 2595, 420)
    win = p.wait_for("the window " + SETTINGS, lambda: p.window(SETTINGS))
    p.quiet(SETTINGS + " idle", lambda: True)
    g = p.wait_for("the geometry of " + SETTINGS, lambda: display.geometry(win.id))
    p.paste(win, SETTINGS, g[2] // 2, g[3] // 2, SETTINGS + "'s 説明")
    p.paste(win, SETTINGS, g[2] // 2, SUMMARY_TOP, SETTINGS + "'s 概要")
    p.no_box("the pastes in " + SETTINGS, hold=(SETTINGS,))
    p.close(win, SETTINGS)
    p.closed(win, "Esc to " + SETTINGS)

    # The roster window made the active one without a click (a click on it
    # brings the main window up above it): the keys go to its active cell.
    roster = desktop.Win(p.roster, p.pid, "the roster sheet", None)
    p.paste(roster, "the roster sheet", None, None, "the roster sheet", middle=False)
    p.no_box("the pastes on the roster sheet")

    p.alive()
    print("  ward: every paste from the empty clipboard taken as nothing (%.1f s)" % (time.monotonic() - started),
          flush=True)
    run.finish("desktop: Ctrl+V, Shift+Insert and the middle button from an empty clipboard")


if __name__ == "__main__":
    run.guarded("the test", main)
