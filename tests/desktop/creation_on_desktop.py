#!/usr/bin/env python3
"""The program on a real X display under a window manager, as a planner has it.

For each sample as the workplace database, side by side, each on a display
of its own (desktop.py), the program started on the xcb platform with the
order probe preloaded, and driven: シフト表作成 clicked as soon as the
program has started (要員数設定 clicked once on the covered main window
during the run) and again at the end, each run to its 作成完了 box, which
takes the Esc typed a second after it shows;
バックグラウンドで実行 (最前面表示 off) switched on and off; on the ward,
the window of each of the main window's editor buttons opened and closed
with Esc, and the second シフト表作成 clicked with a cell's editor left open
on the sheet (a double click, nothing typed); on the clinic, × on the roster window's title bar (it is
minimised), then an editor opened and closed brings the sheet back, and
× again, then a third シフト表作成 brings it back at the run's end. After
each step the probe's file must name no circle of owners (a window standing
above itself, which holds the program for good at the next modal window).

Each step is one click or one set of keys, confirmed by what it makes:
a run by its line シフト表作成開始 in log.txt, ended by the first window
that is neither a notice (its progress, a retry's countdown) nor 分析結果
(any but 作成完了 is named as the failure) and closed by シフト表作成 End in TimeStamp.txt; the
switch by the order of the main and the roster window; an editor by its
window. Nothing is clicked twice: a click that shows nothing fails the
step with what the screen showed.

Beside them, on a display of 800x600, the ward's main window is closed by
the window manager (_NET_CLOSE_WINDOW, as its close box does) during
シフト表作成 and during a best-shift run: the program goes on (中止しますか？
いいえ: the run goes on; はい: it stops); after the run the close asks
保存確認, whose いいえ ends the program with the stored roster kept and
whose はい ends it with the run's roster stored (read back with sqlcipher).

Usage: creation_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES PROBE_LIBRARY OUT_DIR
"""
import ctypes
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, PROBE, OUT = (os.path.abspath(a) for a in sys.argv[1:6])
SAMPLES = ["病棟_30名.mdb", "クリニック_10名.mdb"]
WHOLE_LIMIT = 1500  # seconds for everything: the watchdog (some 50 alone)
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
        started = self.menu(step, ["Right", "Right", "Right", "Down", "Up", "Return"])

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

    def cell_editor_left_open(self):
        """A double click on a member's cell of the ward's sheet opens its
        editor (the cell is the planner's, whatever the protection), and
        nothing is typed: the next シフト表作成 is clicked with the editor
        open, and must start after one click (the roster window's edit,
        ended by the command first, writes nothing; written inside the run,
        it met the run's protection box and the run never started)."""
        self.settle("a cell's editor")
        g = self.wait_for("the geometry of the roster window", lambda: self.display.geometry(self.roster))
        self.click(self.roster, g[2] * 3 // 10, g[3] * 2 // 5, "a member's cell of the sheet", clicks=2)
        print("  %s: a member's cell double-clicked, its editor left open" % self.name, flush=True)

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


def wm_message(display, wid, message, *data):
    """A client message about the window to the window manager (sent to
    the root window, as pagers and close boxes send theirs)."""
    x11 = desktop.xlib()
    dpy = x11.XOpenDisplay((":%d" % display.number).encode())
    if not dpy:
        display.run.fail("the display :%d could not be opened to send %s" % (display.number, message))
    try:
        ev = desktop.XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = wid
        ev.xclient.message_type = x11.XInternAtom(dpy, message.encode(), 0)
        ev.xclient.format = 32
        for i, d in enumerate(data):
            ev.xclient.l[i] = x11.XInternAtom(dpy, d.encode(), 0) if isinstance(d, str) else d
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        if not x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, mask, ctypes.byref(ev)):
            display.run.fail("%s for 0x%x could not be sent" % (message, wid))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def wm_close(display, wid):
    """Asks the window manager to close the window, as its close box does:
    a _NET_CLOSE_WINDOW message to the root window (openbox then sends the
    window WM_DELETE_WINDOW). Alt+F4 would close whichever window has the
    focus, and a run's windows take it; xdotool's windowkill would destroy
    the window behind the program's back."""
    wm_message(display, wid, "_NET_CLOSE_WINDOW", 0, 2)  # 2: from a pager or the user


def wm_handled(display, wid):
    """Returns once the window manager has handled every message sent to
    it before (it handles them in turn): a close asked for is then on its
    way to the program ahead of any key typed after this. A state that
    only pagers read (skip pager) is set on the window, seen set, and
    taken back. On a machine under load the window manager may handle a
    close only after keys typed later have reached the program."""
    def state(on):
        def seen():
            props = display.ask("xprop", "-id", "0x%x" % wid, "_NET_WM_STATE")
            return props is not None and ("_NET_WM_STATE_SKIP_PAGER" in props) == on
        wm_message(display, wid, "_NET_WM_STATE", 1 if on else 0, "_NET_WM_STATE_SKIP_PAGER", 0, 2)
        display.run.wait_for("the window manager's turn (skip pager %s on 0x%x)" % ("set" if on else "cleared", wid),
                             seen)
    state(True)
    state(False)


class Closed(desktop.Program):
    """The ward whose main window the window manager closes."""

    def start_run(self, step):
        """One click of シフト表作成, confirmed by its line in log.txt; the
        number of runs ended so far is kept for ended()."""
        self.settle(step)
        self.ends = self.log("TimeStamp.txt").count("シフト表作成 End")
        self.start_creation(step)

    def ended(self, step):
        self.wait_for("シフト表作成 End in TimeStamp.txt after " + step,
                      lambda: self.log("TimeStamp.txt").count("シフト表作成 End") > self.ends)

    def close_mid_run(self, step):
        """The main window's close while the run is under way, until its
        中止しますか？ shows (a close while 分析結果 is up is not delivered: that
        window is modal); the run must not have ended first."""
        asked = [0.0]

        def shown():
            others = self.others()
            if others is None:
                return None
            names = [w.name for w in others]
            if "作成完了" in names or "最優秀シフト表" in names:
                self.fail("%s ended before the close box was answered (%s)" % (step, names))
            found = self.window("中止")
            if found:
                return found
            if "分析結果" not in names and time.monotonic() - asked[0] > 3:
                asked[0] = time.monotonic()
                wm_close(self.display, self.main)
            return None
        box = self.wait_for("中止しますか？ after the main window's close during " + step, shown)
        # A close asked for again while the box was on its way is handled
        # before the box is answered.
        wm_handled(self.display, self.main)
        return box

    def closed_by_the_exit(self, step, keys):
        """The close after the run: 保存確認, answered with keys (and the
        save's own confirmation and its end with OK); the program ends with
        0. The run's last steps go on for a moment after its line in
        TimeStamp.txt: the close waits until the program shows no window but
        the best-shift list and is idle (quiet()), and a close that still
        meets them is refused (確認, the only box of that title before
        保存確認): it is answered and the close made again."""
        def calm():
            now = self.others()
            return now is not None and not [w for w in now if w.name != "ベストシフト一覧"]
        self.quiet("quiet after the run, before the close " + step, calm)
        tries = [0]

        def asked():
            found = self.window("保存確認")
            if found:
                return found
            refused = self.window("確認")
            if refused or tries[0] == 0:
                if tries[0] >= 3:
                    self.fail("the close %s was refused %d times: the run did not end" % (step, tries[0]))
                if refused:
                    self.answer(refused, ["Return"], "OK")
                tries[0] += 1
                wm_close(self.display, self.main)
            return None
        box = self.wait_for("保存確認 after the main window's close " + step, asked)
        if tries[0] > 1:
            print("  %s: the close %s met the run's last steps: refused %d time(s)" % (self.name, step, tries[0] - 1),
                  flush=True)
        self.answer(box, keys, "保存確認 " + step)
        answered = set()

        def gone():
            if self.proc.poll() is not None:
                return True
            for title in ("既存データあり", "確認", "保存"):
                b = self.window(title)
                if b and b.id not in answered:
                    answered.add(b.id)
                    self.answer(b, ["Return"], "%s after 保存確認 %s" % (title, step))
            return False
        self.run.wait_for("%s: the program's end after 保存確認 %s" % (self.name, step), gone, seen=self.describe)
        if self.proc.returncode != 0:
            self.fail("the program ended with exit code %s after 保存確認 %s" % (self.proc.returncode, step))
        print("  %s: the close %s asked 保存確認; the program ended with 0" % (self.name, step), flush=True)


def close_box_during_runs():
    """The ward at 800x600: the main window's close during シフト表作成 and
    during a best-shift run, and after each run the exit's 保存確認."""
    display = desktop.Display(run, "800x600")
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward_close", SAMPLES[0])
    stored = desktop.stored_roster(run, folder)

    p = Closed(run, display, folder, "ward_close")
    p.wait_started()
    p.start_run("シフト表作成 with the close box")
    asked = p.close_mid_run("シフト表作成")
    # A close while the modal box is up does not reach the main window.
    wm_close(display, p.main)
    wm_handled(display, p.main)
    p.answer(asked, ["Return"], "いいえ")  # the default

    def completed():
        if p.window("中止"):
            p.fail("a close made while 中止しますか？ was up reached the main window")
        return p.window("作成完了")
    box = p.wait_for("作成完了 after 中止しますか？ いいえ", completed)
    print("  ward_close: the close box during シフト表作成, いいえ: the run went on to 作成完了", flush=True)
    p.answer(box, ["Escape"], "Esc")
    p.ended("シフト表作成")
    p.closed_by_the_exit("after シフト表作成, いいえ", ["Tab", "Return"])
    if desktop.stored_roster(run, folder) != stored:
        run.fail("ward_close: 保存確認 いいえ changed the stored roster")

    p = Closed(run, display, folder, "ward_close_best")
    p.wait_started()
    p.menu("ベストシフト on", ["Right", "Right", "Right", "Down", "Return"])
    p.answer(p.wait_for("ベストシフト作成 after the menu", lambda: p.window("ベストシフト作成")), ["Return"], "OK")
    p.start_run("a best-shift run with the close box")
    p.answer(p.close_mid_run("the best-shift run"), ["Return"], "いいえ")  # it goes on

    def candidate():
        wins = p.windows()
        main = [w for w in wins or [] if w.id == p.main]
        return main and ("ok=" in main[0].name or "?=" in main[0].name)
    p.wait_for("a best-shift candidate in the main window's title", candidate)
    p.answer(p.close_mid_run("the best-shift run"), ["shift+Tab", "Return"], "はい")  # it stops
    restore = p.wait_for("最優秀シフト表 after 中止しますか？ はい", lambda: p.window("最優秀シフト表"))
    p.answer(restore, ["Return"], "はい")  # the best candidate on the sheet
    p.ended("the best-shift run")
    print("  ward_close: the close box during a best-shift run: いいえ went on, はい stopped it", flush=True)
    p.closed_by_the_exit("after the best-shift run, はい", ["Return"])
    now = desktop.stored_roster(run, folder)
    if now == stored or len(now) <= len(stored):
        run.fail("ward_close: 保存確認 はい did not store the run's roster (%d cells stored, %d before)" % (len(now), len(stored)))
    print("  ward_close: はい stored the run's roster (%d cells, %d before)" % (len(now), len(stored)), flush=True)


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
    p.create("シフト表作成 1", covered_click=True)
    p.background(True)
    p.background(False)
    for caption, top, height, title in editors:
        p.editor(caption, top, height, title)
    if sample == SAMPLES[0]:
        p.cell_editor_left_open()
    p.create("シフト表作成 2")
    if sample == SAMPLES[1]:
        roster_closed_and_back(p)


def main():
    # The samples side by side, each on its own display: the editor
    # buttons' windows on the ward, whose are the largest.
    run.side_by_side(*[(s, drive, s, EDITORS if i == 0 else ()) for i, s in enumerate(SAMPLES)],
                     ("the close box", close_box_during_runs))
    run.finish("desktop: %d samples, 2 runs each, a third on the clinic after the roster window's ×" % len(SAMPLES))


if __name__ == "__main__":
    run.guarded("the test", main)
