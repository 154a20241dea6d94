#!/usr/bin/env python3
"""The program on a real X display under a window manager, as a planner has it.

For each sample as the workplace database (a copy of the program folder,
the sample over shift_db.mde), side by side, Xvfb on a free display with
openbox on it, the program started on the xcb platform with the order probe
preloaded, and driven with xdotool: シフト表作成 clicked a few seconds after
the start and again at the end, each run ending with its 作成完了 box;
バックグラウンドで実行 (最前面表示 off) switched on and off; on the ward,
the window of each of the main window's editor buttons opened and closed
with Esc. After each step the probe's file
must name no circle of owners (a window standing above itself, which holds
the program for good at the next modal window). A watchdog ends everything
and fails the test when a step or the whole hangs.

Usage: creation_on_desktop.py APP_DIR PROBE_LIBRARY [RUNS]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

APP, PROBE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 1
SAMPLES = ["病棟_30名.mdb", "クリニック_10名.mdb"]
WHOLE_LIMIT = 240  # seconds for everything: the watchdog
STEP_LIMIT = 90  # seconds for one step (a creation run on a busy machine)

children = []  # process groups to end
work = tempfile.mkdtemp(prefix="rostario_desktop_")
shown_on = threading.local()  # the display of the sample this thread drives
ending = threading.Lock()


def end_children():
    for p in reversed(children):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    for p in children:
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
    children.clear()


def fail(why):
    ending.acquire()
    print("FAILED: " + why, flush=True)
    # The screen as it was, where the caller asks for it and can take it.
    shot = os.environ.get("ROSTARIO_DESKTOP_SHOT")
    if shot and getattr(shown_on, "display", None) is not None and shutil.which("import"):
        subprocess.run(["import", "-window", "root", shot], env=x_env(), timeout=20, check=False)
    end_children()
    shutil.rmtree(work, ignore_errors=True)
    os._exit(1)


def watchdog():
    fail("the watchdog: the whole test took more than %d s (a window held the program?)" % WHOLE_LIMIT)


def start(args, env=None, **kw):
    p = subprocess.Popen(args, env=env, start_new_session=True, stdin=subprocess.DEVNULL, **kw)
    children.append(p)
    return p


def x_env():
    env = dict(os.environ)
    env["DISPLAY"] = ":%d" % shown_on.display
    env.pop("WAYLAND_DISPLAY", None)
    return env


def xdo(*args):
    r = subprocess.run(["xdotool", *args], env=x_env(), capture_output=True, text=True, timeout=20)
    return r.stdout


def windows(pattern):
    """The visible windows whose title matches pattern."""
    return [w for w in xdo("search", "--onlyvisible", "--name", pattern).split() if w]


def wait_for(what, test, limit=STEP_LIMIT):
    until = time.monotonic() + limit
    while time.monotonic() < until:
        got = test()
        if got:
            return got
        time.sleep(0.2)
    fail("no %s within %d s (the program held?)" % (what, limit))


def geometry(w):
    g = {}
    for line in xdo("getwindowgeometry", "--shell", w).splitlines():
        k, _, v = line.partition("=")
        g[k] = int(v) if v.lstrip("-").isdigit() else v
    return g


def start_display():
    r, w = os.pipe()
    start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
          pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(r)
    shown_on.display = int(number)
    ready = os.path.join(work, "openbox_ready_%d" % shown_on.display)
    start(["openbox", "--sm-disable", "--startup", "touch " + ready], env=x_env(),
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("window manager", lambda: os.path.exists(ready), 30)


class Program:
    def __init__(self, sample):
        self.name = sample
        self.dir = os.path.join(work, "app_" + str(SAMPLES.index(sample)))
        shutil.copytree(APP, self.dir, symlinks=True)
        shutil.copyfile(os.path.join(self.dir, "rezevu", sample),
                        os.path.join(self.dir, "Shift", "App_Data", "shift_db.mde"))
        self.probe = os.path.join(work, "probe_%d.txt" % SAMPLES.index(sample))
        env = x_env()
        env.update(QT_QPA_PLATFORM="xcb", LD_PRELOAD=PROBE, ROSTARIO_ORDER_PROBE=self.probe)
        self.proc = start([os.path.join(self.dir, "rostario")], env=env, cwd=self.dir,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.main = wait_for("main window of " + sample, lambda: self.alive() and windows(r"Ver[0-9]"), 60)[0]

    def alive(self):
        if self.proc.poll() is not None:
            fail("%s: the program ended (exit code %s)" % (self.name, self.proc.returncode))
        return True

    def lines(self):
        return open(self.probe, encoding="utf-8").read().splitlines() if os.path.exists(self.probe) else []

    def check(self, step):
        lines = self.lines()
        circles = [l for l in lines if l.startswith("circle ")]
        if circles:
            fail("%s, %s: a window stands above itself: %s" % (self.name, step, circles[0]))
        if not any(l.startswith("set ") for l in lines):
            fail("%s, %s: the order probe saw no window placed (not preloaded?)" % (self.name, step))
        print("  %s: %s: every chain of owners ends (%d placed)" % (self.name, step, len(lines)), flush=True)

    def click(self, dx, dy):
        g = geometry(self.main)
        xdo("mousemove", str(g["X"] + dx), str(g["Y"] + dy), "click", "1")

    def titled(self, title):
        return [w for w in self.opened() if re.search(title, xdo("getwindowname", w))]

    def close(self, what, title):
        """Esc to the window of that title as it is now (the window system
        may have made it anew since it first showed), until none is left."""
        until = time.monotonic() + STEP_LIMIT
        while time.monotonic() < until:
            self.alive()
            now = self.titled(title)
            if not now:
                return
            xdo("windowactivate", "--sync", now[0])
            xdo("key", "--window", now[0], "Escape")
            time.sleep(1)
        fail("%s: %s's window did not close on Esc within %d s" % (self.name, what, STEP_LIMIT))

    def button(self, what, left, top, width, height, title="."):
        """Clicks a button of the main window (its place in twips, 15 to a
        pixel, in the client area) until a window of the program other than
        the main and the roster window shows: a click while the program
        still ends the step before (an editor's closing) reaches nothing."""
        until = time.monotonic() + STEP_LIMIT
        while time.monotonic() < until:
            self.click(-2 + (left + width // 2) // 15, -6 + (top + height // 2) // 15)
            # The program settled before: a click lost is rare, and a
            # second one too soon would open a second window.
            again = time.monotonic() + 10
            while time.monotonic() < again:
                self.alive()
                shown = [w for w in self.opened() if re.search(title, xdo("getwindowname", w))]
                if shown:
                    return shown[0]
                time.sleep(0.2)
        fail("no window of %s within %d s (the program held?)" % (what, STEP_LIMIT))

    def create(self, run):
        self.settle("before run %d" % run)
        before = time.monotonic()
        self.button("シフト表作成", 0, 30, 2595, 540)
        box = wait_for("作成完了 box after run %d" % run, lambda: self.alive() and windows("^作成完了"))[0]
        self.check("シフト表作成 %d (%.1f s)" % (run, time.monotonic() - before))
        xdo("windowactivate", "--sync", box)
        xdo("key", "--window", box, "Return")
        wait_for("作成完了 box to close", lambda: not windows("^作成完了"), 30)

    def background(self, on):
        self.click(178, -7)  # 設定
        time.sleep(0.5)
        xdo("key", "Up", "Return")  # its last item: バックグラウンドで実行
        time.sleep(0.5)
        self.alive()
        self.check("バックグラウンドで実行 " + ("on" if on else "off"))

    def opened(self):
        """The program's visible windows other than the main and the roster window."""
        found = []
        for w in windows("."):
            title = xdo("getwindowname", w).strip()
            if title and not re.search(r"Ver[0-9]|shift_db|^ロスタリオ$|^Openbox", title):
                found.append(w)
        return found

    def settle(self, step):
        """Waits until the program shows no window but the main and the
        roster window for a second and a half (what a step leaves to do,
        a refresh with its notices, is done)."""
        until = time.monotonic() + STEP_LIMIT
        quiet = None
        while time.monotonic() < until:
            self.alive()
            if self.opened():
                quiet = None
            elif quiet is None:
                quiet = time.monotonic()
            elif time.monotonic() - quiet > 1.5:
                return
            time.sleep(0.2)
        fail("%s: %s: the program did not settle within %d s" % (self.name, step, STEP_LIMIT))

    def editor(self, caption, title, top, height):
        self.settle("before " + caption)
        self.button(caption, 0, top, 2595, height, title)
        time.sleep(0.5)  # its show's own steps (the placement once framed) done
        self.check("%s shown" % caption)
        self.close(caption, title)

    def end(self):
        os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        children.remove(self.proc)


EDITORS = (("個人不可設定", "^不可勤務設定", 570, 360), ("予約設定", "^予約勤務設定", 930, 360),
           ("要員数設定", "^要員設定", 1290, 420), ("勤務種別設定", "^勤務種別表", 1710, 420),
           ("作成日・動作設定", "^作成日・動作設定", 2130, 420))


def drive(sample, editors):
    """One sample on a display of its own: the runs, the switch, the editors."""
    try:
        start_display()
        p = Program(sample)
        # The start ends by putting the main window above the roster window.
        wait_for("main window put above the roster window", lambda: p.alive() and p.lines(), 30)
        p.check("the start")
        # At once, while the window manager still frames the windows.
        for run in range(1, RUNS + 1):
            p.create(run)
        p.background(True)
        p.background(False)
        for caption, title, top, height in editors:
            p.editor(caption, title, top, height)
        p.settle("before the last run")
        p.create(RUNS + 1)
        p.end()
    except BaseException as e:  # noqa: BLE001 - every way out ends the children
        fail("%s: %s: %s" % (sample, type(e).__name__, e))


def main():
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            fail(tool + " is not installed (scripts/setup installs it)")
    timer = threading.Timer(WHOLE_LIMIT, watchdog)
    timer.daemon = True
    timer.start()
    started = time.monotonic()
    # The samples side by side, each on its own display: the editor
    # buttons' windows on the ward, whose are the largest.
    threads = [threading.Thread(target=drive, args=(s, EDITORS if i == 0 else ())) for i, s in enumerate(SAMPLES)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    timer.cancel()
    end_children()
    shutil.rmtree(work, ignore_errors=True)
    print("desktop: %d samples, %d runs each, in %.0f s" % (len(SAMPLES), RUNS + 1, time.monotonic() - started))


if __name__ == "__main__":
    try:
        main()
    except SystemExit:
        raise
    except BaseException as e:  # noqa: BLE001 - every way out ends the children
        fail("%s: %s" % (type(e).__name__, e))
