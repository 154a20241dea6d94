#!/usr/bin/env python3
"""The program on a real X display under a window manager, as a planner has it.

For each sample as the workplace database, side by side, each on a display
of its own (desktop.py), the program started on the xcb platform with the
order probe preloaded, and driven: シフト表作成 clicked as soon as the
program has started and again at the end, each run to its 作成完了 box;
バックグラウンドで実行 (最前面表示 off) switched on and off; on the ward,
the window of each of the main window's editor buttons opened and closed
with Esc; on the clinic, × on the roster window's title bar (it is
minimised), then an editor opened and closed brings the sheet back, and
× again, then a third シフト表作成 brings it back at the run's end. After
each step the probe's file must name no circle of owners (a window standing
above itself, which holds the program for good at the next modal window).

Each step is one click or one set of keys, confirmed by what it makes:
a run by its line シフト表作成開始 in log.txt, ended by the first window
that is neither its progress (ロスタリオ) nor 分析結果 (any but 作成完了 is
named as the failure) and closed by シフト表作成 End in TimeStamp.txt; the
switch by the order of the main and the roster window; an editor by its
window. Nothing is clicked twice: a click that shows nothing fails the
step with what the screen showed.

Usage: creation_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES PROBE_LIBRARY OUT_DIR
"""
import os
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, PROBE, OUT = (os.path.abspath(a) for a in sys.argv[1:6])
SAMPLES = ["病棟_30名.mdb", "クリニック_10名.mdb"]
WHOLE_LIMIT = 240  # seconds for everything: the watchdog
EDITORS = (("個人不可設定", 570, 360, "不可勤務設定"), ("予約設定", 930, 360, "予約勤務設定"),
           ("要員数設定", 1290, 420, "要員設定"), ("勤務種別設定", 1710, 420, "勤務種別表"),
           ("作成日・動作設定", 2130, 420, "作成日・動作設定"))

run = desktop.Run(OUT, WHOLE_LIMIT)


class Driven(desktop.Program):
    def background(self, on):
        """バックグラウンドで実行, the last item of 設定 (the fourth menu shown)
        by the keyboard: the main window goes below the roster window (on)
        or above it again (off). The main window is given the focus without
        being raised, so that only the switch moves it."""
        step = "バックグラウンドで実行 " + ("on" if on else "off")
        self.settle(step)
        started = time.monotonic()
        if not self.display.xdo("windowfocus", "--sync", "0x%x" % self.main):
            self.fail("xdotool could not give the main window the focus")
        if not self.display.type("alt", "Right", "Right", "Right", "Down", "Up", "Return"):
            self.fail("xdotool could not type the keys of " + step)

        def moved():
            wins = self.windows()
            ids = [w.id for w in wins or []]
            if self.main not in ids or self.roster not in ids:
                return False
            return (ids.index(self.main) < ids.index(self.roster)) == on
        self.wait_for("main window %s the roster window after %s" % ("below" if on else "above", step), moved)
        self.check(step, started)

    def editor(self, caption, top, height, title):
        self.settle(caption)
        started = time.monotonic()
        self.press(caption, 0, top, 2595, height)

        def shown():
            others = self.others()
            found = [w for w in others or [] if w.name.startswith(title)]
            return found[0] if found else None
        win = self.wait_for("window %s after one click of %s" % (title, caption), shown)
        self.close(win, title)
        self.check(caption, started)

    def roster_state(self):
        """The roster window as the window manager keeps it: Normal (on the
        screen), Iconic (minimised) or Withdrawn (hidden: not in its list);
        None: ask again."""
        wins = self.display.windows()
        if wins is None:
            return None
        found = [w for w in wins if w.id == self.roster]
        return found[0].state if found else "Withdrawn"

    def close_roster(self, step):
        """× on the roster window's title bar: alt+F4 to it, openbox's key
        for the Close of the title bar's close button (WM_DELETE_WINDOW to
        the program). The window is minimised: still in the window
        manager's list, off the screen."""
        self.settle(step)
        self.display.activate(self.roster, "the roster window")
        if not self.display.type("alt+F4"):
            self.fail("xdotool could not type alt+F4 to the roster window")
        self.wait_for("the roster window minimised after its × (%s)" % step,
                      lambda: self.roster_state() == "Iconic")

    def roster_back(self, after):
        """The roster window on the screen again, not minimised."""
        self.wait_for("the roster window on the screen again after " + after,
                      lambda: self.roster_state() == "Normal")
        print("  %s: the roster window is on the screen again after %s" % (self.name, after), flush=True)


def roster_closed_and_back(p):
    """× on the roster window's title bar, then an editor opened and closed
    from the main window: the sheet is on the screen again. × again, then
    シフト表作成: the run ends with 作成完了, and once that is closed the
    sheet is on the screen again (the run brings it forward last)."""
    caption, top, height, title = EDITORS[0]
    p.close_roster("× before " + caption)
    p.editor(caption, top, height, title)
    p.roster_back(caption + " closed")
    p.close_roster("× before シフト表作成 3")
    p.create("シフト表作成 3")
    p.roster_back("シフト表作成 3")


def drive(sample, editors):
    """One sample on a display of its own: the runs, the switch, the editors."""
    display = desktop.Display(run)
    name = "ward" if sample == SAMPLES[0] else "clinic"
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, name, sample)
    p = Driven(run, display, folder, name, probe=PROBE)
    p.wait_started()
    # The start ends by putting the main window above the roster window.
    p.wait_for("the order probe's first line", lambda: os.path.exists(p.probe))
    p.check("the start", run.started)
    p.create("シフト表作成 1")
    p.background(True)
    p.background(False)
    for caption, top, height, title in editors:
        p.editor(caption, top, height, title)
    p.create("シフト表作成 2")
    if sample == SAMPLES[1]:
        roster_closed_and_back(p)


def main():
    # The samples side by side, each on its own display: the editor
    # buttons' windows on the ward, whose are the largest.
    threads = [threading.Thread(target=run.guarded, args=(s, drive, s, EDITORS if i == 0 else ()))
               for i, s in enumerate(SAMPLES)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    run.finish("desktop: %d samples, 2 runs each, a third on the clinic after the roster window's ×" % len(SAMPLES))


if __name__ == "__main__":
    run.guarded("the test", main)
