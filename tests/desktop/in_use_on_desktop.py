#!/usr/bin/env python3
"""A second start beside the running program, on a real X display under a
window manager: its 使用中 box stays above the running program's windows
(another process's), with that program idle and during its シフト表作成.

The first program runs the ward (desktop.py) and the planner works on its
sheet: its roster window has the focus, as a click on the sheet gives it.
The program started again from the same folder finds the database in use
and shows its 使用中 box. From the box's first look on, the window
manager's order (_NET_CLIENT_LIST_STACKING) must show it above every window
of the first program: at once, after another click on the first program's
sheet (which brings its roster window and then its main window to the
front), and at every look during the first program's シフト表作成 with its
progress windows, up to its 作成完了. Then the box's OK ends the second
start, and the first program's 作成完了 is closed.

Usage: in_use_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 900  # seconds for everything: the watchdog (some 20 alone)

run = desktop.Run(OUT, WHOLE_LIMIT)


class Above:
    """The box's place in the window manager's order, looked at again and again."""

    def __init__(self, first, box):
        self.first, self.box, self.looks, self.seen = first, box, 0, set()

    def __call__(self, when):
        wins = self.first.display.windows()
        if wins is None:
            return  # asked again at the next look
        ids = [w.id for w in wins]
        if self.box not in ids:
            self.first.run.fail("%s: the 使用中 box is gone from the window list" % when)
        over = [w for w in wins[ids.index(self.box) + 1:] if w.pid == self.first.pid and w.mapped]
        if over:
            self.first.run.fail("%s: the 使用中 box is under the first program's %s" % (when, ", ".join(map(repr, over))))
        self.looks += 1
        self.seen.update(w.name for w in wins if w.pid == self.first.pid and w.mapped and
                         w.id not in (self.first.main, self.first.roster))


def click_sheet(first, column):
    """A click on the first program's sheet below its last row (below the
    roster and its daily tallies, where no cell is; away from the screen's
    middle where the box shows): its roster window comes to the front with
    the focus, then the program puts its main window above it again. The
    second start's box shows within half a second, so that the two clicks
    can come within the double-click time: on one cell they would open its
    editor (シフト表作成 with a cell's editor open is DesktopCreationRuns'
    step); here they go where no cell is, each to a spot of its own."""
    g = first.wait_for("the geometry of the roster window", lambda: first.display.geometry(first.roster))
    first.click(first.roster, g[2] * column // 12, g[3] * 19 // 20, "an empty cell of the sheet")

    def raised():
        wins = first.windows()
        ids = [w.id for w in wins or []]
        return (first.display.active() == first.roster and first.main in ids and first.roster in ids and
                ids.index(first.main) > ids.index(first.roster))
    first.wait_for("the roster window active and the main window above it after a click on the sheet", raised)


def main():
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", "病棟_30名.mdb")
    first = desktop.Program(run, display, folder, "first")
    first.wait_started()
    first.settle("the second start")
    click_sheet(first, 3)

    started = time.monotonic()
    second = desktop.Program(run, display, folder, "second")

    def box():
        wins = second.windows()
        found = [w for w in wins or [] if w.name == "使用中"]
        return found[0] if found else None
    box = second.wait_for("使用中 box of the second start", box)
    above = Above(first, box.id)
    above("as it shows")
    print("  second: 使用中 above the first program's windows as it shows (%.1f s)" % (time.monotonic() - started),
          flush=True)
    click_sheet(first, 4)
    above("after a click on the first program's sheet")
    print("  second: 使用中 above the first program's windows after a click on its sheet", flush=True)

    first.create("シフト表作成 under the 使用中 box", lambda: above("during シフト表作成"))
    print("  second: 使用中 above the first program's windows at each of %d looks during シフト表作成 (among them %s)"
          % (above.looks, ", ".join(sorted(above.seen))), flush=True)

    # Its OK (Esc) ends the second start.
    display.activate(box.id, "使用中")
    if not display.type("Escape"):
        run.fail("xdotool could not type Esc to 使用中")
    run.wait_for("end of the second start after its 使用中 box's OK", lambda: second.proc.poll() is not None,
                 seen=display.describe)
    if second.proc.returncode == 0:
        run.fail("second: the refused start ended with exit code 0")
    run.finish("desktop: the 使用中 box above the running program")


if __name__ == "__main__":
    run.guarded("the test", main)
