#!/usr/bin/env python3
"""The optimiser's weights window (最適化荷重設定) on a real X display under
a window manager, on the ward (desktop.py).

オプション → 作成後の個別調整 → 最適化(勤務交換) opens it with its
seven-second countdown, which a planner who wants to choose stops as its
title asks (カウントダウン停止：どこかをクリック): the driver clicks the
window as soon as it shows, and goes on once the title says the countdown
stopped and the current run button shows its colour (the start-up step
that gives it the keyboard focus has run). Nothing after that waits for a
time. Moved aside, the window holds the main window as every modal window
does: a click on the main window's シフト表作成 starts nothing. Esc then
closes it; the click was handled before Esc (the program takes the
display's events in turn), so the run log must not show the run's line
シフト表作成開始.

Then, three times, the window is opened again and, its countdown stopped
and its run button focused, Esc and Space reach it at once (xdotool types
them one after the other without a pause): Esc closes it, and the Space
that comes in the same pass of the message loop must not press its run
button on the closed window (the program ended with SIGSEGV there). The
program must live through each and close the window; at the end
シフト表作成 runs to its 作成完了 as a sign that the program took both.

Should the countdown run out before the driver's click (a machine too
busy to show the window and take a click within seven seconds), or the
Space reach the display only after Esc had closed the window (it then
goes to the main window and presses its focused button, シフト表作成, as a
planner's Space would), the run it starts is let finish (its windows
answered or waited out) and the step is tried again.

Usage: weights_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import os
import struct
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 900  # seconds for everything: the watchdog
TITLE = "最適化荷重設定"
CURRENT = (236, 236, 255)  # the current run button's colour, given by the start-up step
# Where a click stops the countdown: the window's own margin, (x, y) from
# its area's top left, which no control covers.
STOP_AT = (3, 3)
# Tries of a step whose countdown may run out before the driver's click (a
# machine so busy that the window's showing and one click take seconds).
ATTEMPTS = 5

run = desktop.Run(OUT, WHOLE_LIMIT)


class Driven(desktop.Program):
    def weights(self, step):
        """The weights window from the menu, by the keyboard; its window."""
        self.menu(step, ["Right", "Right", "Down", "Down", "Right", "Return"])

        def shown():
            found = [w for w in self.others() or [] if w.name.startswith(TITLE)]
            return found[0] if found else None
        return self.wait_for("%s after the menu (%s)" % (TITLE, step), shown)

    def stop_countdown(self, win, step):
        """A click on the window stops its countdown, as its title asks;
        waits until the title says so (it loses カウントダウン停止) and the
        current run button shows its colour: the start-up step has run and
        that button has the keyboard focus. False when the window went first
        (the countdown ran out before the click)."""
        if not self.display.xdo("mousemove", "--window", "0x%x" % win.id, str(STOP_AT[0]), str(STOP_AT[1]),
                                "click", "1"):
            if self.window_gone(win.id):
                return False
            self.fail("xdotool could not click " + TITLE)

        def stopped():
            if self.window_gone(win.id):
                return "gone"
            now = [w for w in self.others() or [] if w.id == win.id]
            if not now or now[0].name != TITLE:
                return None
            g = self.display.geometry(win.id)
            return "stopped" if g is not None and colour_in(self.display, g, CURRENT, 4) > 200 else None
        return self.wait_for("%s's countdown stopped by a click and its run button focused (%s)" % (TITLE, step),
                             stopped) == "stopped"

    def activate(self, win, step):
        """Makes the window the active one; False when it went first (its
        countdown ran out and its run hid it: a hidden window never becomes
        the active one)."""
        def done():
            if self.display.active() == win.id:
                return "active"
            if self.window_gone(win.id):
                return "gone"
            self.display.xdo("windowactivate", "0x%x" % win.id)
            return None
        return self.wait_for("%s made the active window (%s)" % (TITLE, step), done) == "active"

    def gone(self, win, what):
        self.wait_for("%s closed (%s)" % (TITLE, what), lambda: self.window_gone(win.id))

    def runs_started(self):
        return self.log("log.txt").count("シフト表作成開始")

    def ran_out(self, step, runs_before=None):
        """Whether a run came in place of the step's: the countdown ran out
        before the driver's click came (a machine too busy to show the
        window and click within its seven seconds) and the optimiser ran,
        or (runs_before: the count of シフト表作成開始 before the keys) Esc
        closed the window before the Space that followed it reached the
        display, and the Space pressed the main window's focused button,
        シフト表作成, as a planner's Space after the close would. What the
        run shows is answered with Return until the program is idle with
        its two windows alone: its progress and 分析結果's countdown are
        waited out too, or the next step would find the run's end box
        standing."""
        def calm():
            others = self.others()
            return others is not None and (others == [] or any(not w.notice for w in others))
        came = False
        while True:
            self.quiet("idle after %s" % step, calm)
            shown = self.boxes() or []
            if not shown:
                if self.others() == []:
                    break
                continue
            came = True
            self.answer(shown[0], ["Return"], step)
        if not came:
            return False
        if runs_before is not None and self.runs_started() != runs_before:
            print("  ward: %s: the Space came after Esc had closed the window and pressed the main window's "
                  "focused シフト表作成; the run answered, again" % step, flush=True)
        else:
            print("  ward: %s: the countdown ran out before the click came; again" % step, flush=True)
        return True

    def went_first(self, step):
        """The window went before the driver's click: its countdown ran out
        (False: try again), or the test fails."""
        if self.ran_out(step):
            return False
        self.fail("%s closed before the click came, and no run of its showed" % TITLE)

    def attempts(self, step, body):
        """body(step) until the countdown did not run out under it (body
        says so: False), ATTEMPTS times at most."""
        for attempt in range(1, ATTEMPTS + 1):
            if body("%s (try %d)" % (step, attempt)):
                return
        self.fail("%s: the countdown ran out before the click came, %d times" % (step, ATTEMPTS))


def colour_in(display, geometry, rgb, within=12):
    """How many pixels of the screen's area (x, y, w, h) have the colour
    rgb, each part within `within` (Xvfb's screen file)."""
    try:
        data = open(os.path.join(display.fb, "Xvfb_screen0"), "rb").read()
    except OSError:
        return 0
    f = struct.unpack(">25I", data[:100])
    header, width, height, order, bpl, ncolours = f[0], f[4], f[5], f[7], f[12], f[19]
    masks = f[14:17]
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    start = header + 12 * ncolours
    x0, y0, w, h = geometry
    x0, y0 = max(x0, 0), max(y0, 0)
    x1, y1 = min(x0 + w, width), min(y0 + h, height)
    found = 0
    for y in range(y0, y1):
        line = data[start + y * bpl + 4 * x0: start + y * bpl + 4 * x1]
        for (p,) in struct.iter_unpack(("<" if order == 0 else ">") + "I", line):
            c = [(p & masks[i]) >> shifts[i] for i in range(3)]
            if all(abs(c[i] - rgb[i]) <= within for i in range(3)):
                found += 1
    return found


def main():
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", "病棟_30名.mdb")
    p = Driven(run, display, folder, "ward")
    p.wait_started()

    def click_while_open(step):
        started = time.monotonic()
        win = p.weights(step)
        if not p.stop_countdown(win, step):
            return p.went_first(step)
        # The window opens centred on the main window and covers it: moved
        # aside (its title bar dragged, as a planner would), the main
        # window's button is in sight.
        if not display.xdo("windowmove", "--sync", "0x%x" % win.id, "100", "100"):
            p.fail("xdotool could not move " + TITLE)
        p.wait_for("%s moved aside" % TITLE, lambda: (lambda g: g is not None and g[0] < 400 and g[1] < 400)(
            display.geometry(win.id)))
        before = p.runs_started()
        p.press("シフト表作成", 0, 30, 2595, 540)
        if not p.activate(win, step):
            return p.went_first(step)
        if not display.type("Escape"):
            p.fail("xdotool could not type Esc to " + TITLE)
        p.gone(win, "Esc after the click on シフト表作成")
        if p.ran_out(step):
            return False
        if p.runs_started() != before:
            p.fail("a click on シフト表作成 started a run while %s was open" % TITLE)
        print("  ward: a click on シフト表作成 while %s was open started nothing (%.1f s)"
              % (TITLE, time.monotonic() - started), flush=True)
        return True
    p.attempts("the click on シフト表作成", click_while_open)

    def esc_and_space(step):
        started = time.monotonic()
        win = p.weights(step)
        if not p.stop_countdown(win, step) or not p.activate(win, step):
            return p.went_first(step)
        before = p.runs_started()
        if not display.xdo("key", "--clearmodifiers", "--delay", "0", "Escape", "space"):
            display.xdo("keyup", "Escape", "space")
            p.fail("xdotool could not type Esc and Space to " + TITLE)
        p.gone(win, step)
        if p.ran_out(step, before):
            return False
        print("  ward: %s: the window closed, the program lives (%.1f s)" % (step, time.monotonic() - started),
              flush=True)
        return True
    for i in range(1, 4):
        p.attempts("Esc and Space at once %d" % i, esc_and_space)

    p.create("シフト表作成 after the weights window")
    run.finish("desktop: the weights window held the main window and closed under Esc and Space 3 times")


if __name__ == "__main__":
    run.guarded("the test", main)
