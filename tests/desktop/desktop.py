"""What the desktop tests share: the real program on a real X display under
a window manager, driven as a planner drives it.

A display is Xvfb on a free number with openbox on it; Xvfb keeps its
screen in a file, from which a failure takes its picture. The windows are
read from the window manager's own list (_NET_CLIENT_LIST_STACKING, the
bottom one first) and known by their id and their process (_NET_WM_PID), so
that the program's own boxes titled ロスタリオ count as much as the others.
A notice (処理中・・・, 終了処理中, the progress windows, the countdown of a
retry) is told from a box by what the same look reads of the window: its
type or its frame, never by a look of its own, which a notice that has gone
meanwhile would leave unanswered. A question that fails (a window closed
while it was asked about) is asked again. xdotool moves the pointer, clicks
and types; a click goes to a button's centre measured from the window's own
origin and size, so the window manager's frame plays no part; keys go to
the window with the focus, made the active window first (xdotool's key
--window fails when the key's press closes that window, before the
release, and the key then repeats in the X server for good). Nothing waits by sleeping: each step
waits for what shows that it happened (a window mapped, a line of the
program's log, an order of the windows); only a key that a box must take
at once is typed as a planner types it, a second after the box shows,
whether or not the program is idle by then.

A watchdog fails the test rather than let it hang. A failure keeps in the
test's output folder, per display, the list of the windows and a picture
of the screen, and per program a backtrace of every thread (gdb), its
logs, its output and its order probe's file, within EVIDENCE_LIMIT; once
a failure has begun (the watchdog's, on a thread of its own) the test
fails, whatever the steps do meanwhile: its end waits for the failure's.

The children (Xvfb, openbox, the programs) end with the test however it
ends: at its finish or failure; on SIGTERM, SIGINT or SIGHUP (a time limit
of CTest or CI, a closed terminal), which end them before the test ends by
the same signal; and on SIGKILL, which leaves the test no word of its own,
by a watcher in a session of its own (helpers_watch.py) that ends every
child the test had not reaped, and removes the test's folder, once the
test's end of its pipe closes.
"""
import atexit
import contextlib
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# Seconds one step may take: each step waits for what shows that it
# happened, and this guards against a hang only, far beyond a creation run
# on a busy machine.
STEP_LIMIT = 600
POLL = 0.1  # seconds between two looks at the screen or a file
CHILD_POLL = 0.02  # seconds between two looks at a child whose end is waited for
TWIPS = 15  # twips to a pixel at 96 dots an inch, as the program counts
KEY = "ZA460735"  # the databases' password (the default)
# Seconds a failure's evidence may take (the programs' backtraces took 90 to
# 110 s on a loaded machine); each tool it runs is stopped at that bound.
# CTest's TIMEOUT of each desktop test is its watchdog's limit, this and a
# margin (tests/CMakeLists.txt), so that the evidence is never cut.
EVIDENCE_LIMIT = 150
# ROSTARIO_DESKTOP_SLOW (seconds) waits that long before each of the
# driver's acts (each xdotool call: a key, a click, a move, a window made
# active): a planner as slow as the driver on a machine far busier than
# this one, to see that no step of it races the program. Its looks at the
# screen (xprop, xwininfo) stay as they are.
SLOW = float(os.environ.get("ROSTARIO_DESKTOP_SLOW") or 0)
# What the program may use of a processor and still count as idle (still()):
# a waited window polls its loop every 10 ms, and a text box blinks its
# cursor; on a busy machine each of those wakes costs a clock tick now and
# then. A step under way uses far more.
IDLE_CPU = 0.02
# The main window's editor buttons: caption, left, top, width and height
# in twips of its client area, 要員数設定 first (the covered click's).
EDITOR_BUTTONS = (("要員数設定", 0, 1290, 2595, 420), ("個人不可設定", 0, 570, 2595, 360),
                  ("予約設定", 0, 930, 2595, 360), ("勤務種別設定", 0, 1710, 2595, 420),
                  ("作成日・動作設定", 0, 2130, 2595, 420))
# Seconds a planner takes to answer a box that has just shown: the keys
# that must be taken at once (Program.answer, again=False) are typed then,
# on the real display, whatever the program is doing.
PLANNER_WAIT = 1.0
# Times the answering key goes to a box that stands the active window and
# idle after it (a key lost on the way) before the step fails.
KEY_TRIES = 3


class Run:
    """One test: its children, its displays and programs, its watchdog and
    its output folder (emptied at the start, filled on a failure)."""

    def __init__(self, out_dir, limit):
        # ROSTARIO_DESKTOP_WATCHDOG (seconds) puts the watchdog elsewhere:
        # to see a test fail once it has fired.
        limit = float(os.environ.get("ROSTARIO_DESKTOP_WATCHDOG") or limit)
        self.out = os.path.abspath(out_dir)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="rostario_desktop_")
        self.children = []
        self.displays = []
        self.programs = []
        self.ending = threading.Lock()  # held by the end: the first failure's, or finish's
        self.finished = False
        self.evidence_until = None  # while a failure keeps its evidence: when it must be done
        self.watch = Watch()
        self.watch.tell("=" + self.work)
        for sig in END_SIGNALS:
            signal.signal(sig, self.ended_by_signal)
        atexit.register(self.wait_for_failure)
        self.started = time.monotonic()
        self.timer = threading.Timer(limit, lambda: self.fail(
            "the watchdog: the whole test took more than %d s" % limit))
        self.timer.daemon = True
        self.timer.start()
        for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo"):
            if not shutil.which(tool):
                self.fail(tool + " is not installed (scripts/setup installs it)")

    def start(self, args, **kw):
        p = Child(args, watch=self.watch, **kw)
        self.children.append(p)
        return p

    def ended_by_signal(self, sig, frame):
        """SIGTERM, SIGINT or SIGHUP to the test: its children are ended
        (none outlives it) and its folder removed; then the test ends by
        the same signal, as it would have without this."""
        print("ENDED: signal %d: the test's children ended with it" % sig, flush=True)
        try:
            self.end_children()
            shutil.rmtree(self.work, ignore_errors=True)
        finally:
            signal.signal(sig, signal.SIG_DFL)
            signal.raise_signal(sig)
            os._exit(128 + sig)

    def end_children(self):
        """Kills the process group of each child not yet reaped and reaps
        it. A child reaped before (its end waited for) is signalled no
        more: its id, and its group's, may be another's by now. One that
        does not end within 5 s stays unreaped and listed, so that its id
        stays its own."""
        for p in reversed(self.children):
            p.signal_group(signal.SIGKILL)
        left = []
        for p in self.children:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                left.append(p)
        self.children = left

    def fail(self, why):
        """Ends the test as failed (exit code 1), keeping what shows why."""
        self.ending.acquire()  # the first end tells; any other waits for the process to end
        try:
            kept = time.monotonic()
            self.evidence_until = kept + EVIDENCE_LIMIT
            print("FAILED: " + why, flush=True)
            try:
                with open(os.path.join(self.out, "why.txt"), "w", encoding="utf-8") as f:
                    f.write(why + "\n")
                for d in self.displays:
                    d.keep_evidence(self.out)
                for p in self.programs:
                    p.keep_evidence(self.out)
                print("  kept in %s in %.0f s: the windows, the screen, the programs' backtraces and logs"
                      % (self.out, time.monotonic() - kept), flush=True)
            except BaseException as e:  # noqa: BLE001 - the failure is told whatever the evidence does
                print("  (keeping the evidence failed: %s: %s)" % (type(e).__name__, e), flush=True)
            self.end_children()
            shutil.rmtree(self.work, ignore_errors=True)
        finally:
            os._exit(1)

    def time_left(self, most):
        """Seconds a tool may take: most, or less while a failure keeps its
        evidence (none once its time is up)."""
        if self.evidence_until is None:
            return most
        return min(most, self.evidence_until - time.monotonic())

    def wait_for_failure(self):
        """At the interpreter's exit, however the main thread ended (finish
        or not, sys.exit, an exception): a failure in progress on another
        thread ends the process, with exit code 1, once its evidence is
        kept."""
        if self.finished or self.ending.acquire(blocking=False):
            return
        threading.Event().wait()

    def finish(self, what):
        """Ends the test as passed, unless a failure has begun: then it
        waits, and the failure ends the test."""
        self.ending.acquire()
        self.finished = True
        self.timer.cancel()
        self.end_children()
        shutil.rmtree(self.work, ignore_errors=True)
        print("%s in %.0f s" % (what, time.monotonic() - self.started), flush=True)

    def guarded(self, name, body, *args):
        """Runs body, failing the test on any exception out of it."""
        try:
            body(*args)
        except SystemExit:
            raise
        except BaseException as e:  # noqa: BLE001 - every way out ends the children
            self.fail("%s: %s: %s" % (name, type(e).__name__, e))

    def side_by_side(self, *bodies):
        """Runs each (name, body, *args) on a thread of its own, all at
        once, each guarded (a failure of one ends the test); returns once
        every one has returned."""
        threads = [threading.Thread(target=self.guarded, args=b) for b in bodies]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    def wait_for(self, what, test, limit=STEP_LIMIT, seen=None):
        """The first true answer of test within limit seconds; otherwise
        the test fails, naming what it waited for and what it saw last
        (seen(), where given)."""
        until = time.monotonic() + limit
        while True:
            got = test()
            if got:
                return got
            if time.monotonic() > until:
                self.fail("no %s within %d s%s" % (what, limit, ("; " + seen()) if seen else ""))
            time.sleep(POLL)


# The signals by which a test is ended from outside: each ends its children
# first (Run.ended_by_signal).
END_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


class Watch:
    """The watcher (helpers_watch.py) that ends the test's children once
    the test has gone, even by SIGKILL: started in a session of its own
    with a pipe of which the test holds the writing end alone (not
    inherited by any child); told of the test's folder ("=PATH"), of each
    child as it starts ("+ID") and before it is reaped ("-ID")."""

    def __init__(self):
        # Reentrant: the end by a signal tells of the children it reaps on
        # the main thread, which the signal may have found telling.
        self._lock = threading.RLock()
        r, self._w = os.pipe()  # neither end is inherited by the children started later
        try:
            self._proc = subprocess.Popen([sys.executable, "-B", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                              "helpers_watch.py")],
                                          stdin=r, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                          start_new_session=True)
        finally:
            os.close(r)

    def tell(self, line):
        with self._lock:
            try:
                os.write(self._w, os.fsencode(line) + b"\n")
            except OSError:
                pass  # the watcher has gone: the test's own end still ends its children


class Child(subprocess.Popen):
    """A process the run started, in a session and so a process group of
    its own, whose id is the child's.

    The child's id names it, and the group, only until the child is reaped:
    then the id is free, and on a busy machine it comes round within minutes
    to another test's program, an X server or a step of a build beside. So
    a child is reaped here alone (poll() and wait()), each time under its
    lock, and every signal goes under the same lock and only while the
    child is unreaped (a zombie still holds its id and its group's). What
    the child leaves in its group when it ends (a helper it started) is
    killed just before it is reaped: afterwards nothing tells those
    processes from a stranger's group that took the id."""

    def __init__(self, args, watch=None, **kw):
        self._reaping = threading.RLock()
        self._watch = watch
        with self._reaping:
            super().__init__(args, start_new_session=True, stdin=subprocess.DEVNULL, **kw)
            if watch:
                watch.tell("+%d" % self.pid)

    @contextlib.contextmanager
    def held(self):
        """While held, the child is not reaped; gives whether it is unreaped
        (its id its own: something may be sent to it)."""
        with self._reaping:
            yield self.returncode is None

    def send_signal(self, sig):
        """sig to the child alone, unless it has been reaped."""
        with self.held() as own:
            if own:
                os.kill(self.pid, sig)

    def signal_group(self, sig):
        """sig to the child's process group, unless the child has been
        reaped."""
        with self.held() as own:
            if own:
                self._signal_group(sig)

    def _signal_group(self, sig):
        try:
            os.killpg(self.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass  # the group is the zombie's alone, or a member took other rights

    def poll(self):
        """The exit code once the child has ended (and is reaped now, the
        rest of its group killed first), None while it runs."""
        with self._reaping:
            if self.returncode is None:
                try:
                    # asked without reaping it: an ended child stays a zombie
                    if os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None:
                        return None
                    self._signal_group(signal.SIGKILL)
                except ChildProcessError:
                    pass  # reaped by something else: its id is no longer its own
                if self._watch:
                    self._watch.tell("-%d" % self.pid)
                super().poll()
            return self.returncode

    def wait(self, timeout=None):
        """The exit code once the child has ended; TimeoutExpired after
        timeout seconds. The lock is held only for each look, so that a
        signal or a look of another thread is not kept waiting."""
        until = None if timeout is None else time.monotonic() + timeout
        while self.poll() is None:
            if until is not None and time.monotonic() >= until:
                raise subprocess.TimeoutExpired(self.args, timeout)
            time.sleep(CHILD_POLL)
        return self.returncode


def is_notice(props):
    """Whether xprop's properties of a window are a notice's: a window that
    tells and goes on its own, asking nothing: a tool window (Qt's notices
    and progress windows: _NET_WM_WINDOW_TYPE_UTILITY) or one without a
    frame (the countdown of a retry: _MOTIF_WM_HINTS with its decorations,
    flag 2, set to none). The boxes and the other windows have a frame."""
    kind = re.search(r"^_NET_WM_WINDOW_TYPE = (.*)$", props, re.M)
    if kind and "_NET_WM_WINDOW_TYPE_UTILITY" in kind.group(1):
        return True
    hints = re.search(r"^_MOTIF_WM_HINTS = (.*)$", props, re.M)
    try:
        fields = [int(f.strip(), 0) for f in hints.group(1).split(",")] if hints else []
    except ValueError:
        return False
    return len(fields) >= 3 and bool(fields[0] & 2) and fields[2] == 0


def cpu(pid):
    """The processor time a process's threads have used so far (clock
    ticks of SC_CLK_TCK a second); None where it cannot be read."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii", errors="replace") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    except (OSError, IndexError, ValueError):
        return None


def idle(pids, seconds):
    """Whether each of the processes uses next to no processor time
    (IDLE_CPU of one) for the next `seconds`, read every POLL."""
    start = [cpu(pid) for pid in pids]
    if None in start:
        return False
    most = max(1, int(IDLE_CPU * seconds * os.sysconf("SC_CLK_TCK")))
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        time.sleep(POLL)
        for pid, was in zip(pids, start):
            now = cpu(pid)
            if now is None or now - was > most:
                return False
    return True


class Win:
    """A top-level window as the window manager lists it: its id, process,
    title, state (Normal, Iconic, Withdrawn) and whether it is a notice."""

    def __init__(self, wid, pid, title, state, notice=False):
        self.id, self.pid, self.title, self.state, self.notice = wid, pid, title, state, notice
        self.seen = time.monotonic()  # when the look that found it ended

    @property
    def name(self):
        """The title as the program gave it (Qt adds " — " and the
        program's name to any other title)."""
        return self.title.split(" \u2014 ")[0]

    @property
    def mapped(self):
        return self.state == "Normal"

    def __repr__(self):
        return "0x%x %s [%s] %s%s" % (self.id, self.pid, self.title, self.state, " notice" if self.notice else "")


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("xselection", XSelectionEvent),
                ("pad", ctypes.c_long * 24)]


def xlib():
    """libX11 with the argument and result types of the calls the tests
    make themselves (a message to the window manager, the clipboard)."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return x


class Display:
    """Xvfb on a free display number, with openbox on it."""

    def __init__(self, run, size="1600x1000"):
        self.run = run
        self.number = None
        self.fb = tempfile.mkdtemp(prefix="screen_", dir=run.work)
        r, w = os.pipe()
        self.server = run.start(["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp",
                                 "-fbdir", self.fb], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                run.fail("Xvfb did not start")
            number += chunk
        os.close(r)
        self.number = int(number)
        run.displays.append(self)
        ready = os.path.join(run.work, "openbox_ready_%d" % self.number)
        self.wm = run.start(["openbox", "--sm-disable", "--startup", "touch " + ready], env=self.env(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run.wait_for("window manager on :%d" % self.number, lambda: os.path.exists(ready))

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = ":%d" % self.number
        env.pop("WAYLAND_DISPLAY", None)
        env["LC_ALL"] = "C.UTF-8"  # xprop tells the titles in UTF-8
        return env

    def ask(self, *args):
        """A tool's output, or None where it failed (ask again)."""
        limit = self.run.time_left(30)
        if limit <= 0:
            return None
        if SLOW and args[0] == "xdotool":
            time.sleep(SLOW)
        try:
            r = subprocess.run(args, env=self.env(), capture_output=True, timeout=limit)
        except subprocess.TimeoutExpired:
            return None
        return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None

    def xdo(self, *args):
        """One xdotool command; whether it went through."""
        return self.ask("xdotool", *args) is not None

    def type(self, *keys):
        """Presses and releases the keys (to the window with the focus);
        whether that went through. A key left down would repeat in the X
        server for good (an Esc closing every window that shows after it):
        where xdotool failed, the keys are released."""
        if self.xdo("key", "--clearmodifiers", *keys):
            return True
        self.xdo("keyup", *keys)
        return False

    def windows(self):
        """The managed top-level windows, the bottom one first; None where
        the list could not be read (ask again). A window that closes while
        it is asked about is left out: xprop reads all it is asked of a
        window or fails, so what a Win holds was read of one living window."""
        out = self.ask("xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING")
        if out is None:
            return None
        found = []
        for wid in re.findall(r"0x[0-9a-fA-F]+", out):
            props = self.ask("xprop", "-id", wid, "-notype", "_NET_WM_PID", "_NET_WM_NAME", "WM_STATE",
                             "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS")
            if props is None:
                continue  # gone since the list was read
            pid = re.search(r"^_NET_WM_PID = (\d+)", props, re.M)
            title = re.search(r'^_NET_WM_NAME = "(.*)"$', props, re.M)
            state = re.search(r"window state: (\w+)", props)
            found.append(Win(int(wid, 16), int(pid.group(1)) if pid else None,
                             title.group(1).replace('\\"', '"').replace("\\\\", "\\") if title else "",
                             state.group(1) if state else "Withdrawn", is_notice(props)))
        return found

    def active(self):
        out = self.ask("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW")
        found = re.search(r"0x[0-9a-fA-F]+", out or "")
        return int(found.group(0), 16) if found else None

    def geometry(self, wid):
        """(x, y, width, height) of a window's own area on the screen, or
        None where it cannot be read."""
        out = self.ask("xwininfo", "-id", "0x%x" % wid)
        if out is None:
            return None
        g = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("w", "Width"), ("h", "Height")):
            m = re.search(r"^\s*%s:\s*(-?\d+)" % label, out, re.M)
            if not m:
                return None
            g[key] = int(m.group(1))
        return g["x"], g["y"], g["w"], g["h"]

    def activate(self, wid, what):
        """Makes the window the active one (asking again until it is): keys
        typed then go to it. A window that has gone (or is hidden) fails the
        step at once: it never becomes the active one."""
        tried = [False]

        def done():
            if self.active() == wid:
                return True
            if tried[0]:
                wins = self.windows()
                if wins is not None and all(w.id != wid or w.state == "Withdrawn" for w in wins):
                    self.run.fail("%s went before it could be made the active window; %s" % (what, self.describe()))
            tried[0] = True
            self.xdo("windowactivate", "--sync", "0x%x" % wid)
            return False
        self.run.wait_for("%s made the active window" % what, done, seen=self.describe)

    def named(self, wid):
        """The window of the id as the window manager lists it, or its id."""
        found = [w for w in self.windows() or [] if w.id == wid]
        return repr(found[0]) if found else ("0x%x" % wid if wid else "none")

    def describe(self):
        wins = self.windows()
        if wins is None:
            return "the window list could not be read"
        return "the windows, bottom first: " + "; ".join(repr(w) for w in wins)

    def picture(self, path):
        """The screen as a PNG file, from Xvfb's screen file (XWD)."""
        data = open(os.path.join(self.fb, "Xvfb_screen0"), "rb").read()
        f = struct.unpack(">25I", data[:100])
        header, width, height, order, bpl, ncolours = f[0], f[4], f[5], f[7], f[12], f[19]
        masks = f[14:17]
        shifts = [(m & -m).bit_length() - 1 for m in masks]
        start = header + 12 * ncolours
        rows = []
        for y in range(height):
            line = data[start + y * bpl: start + y * bpl + 4 * width]
            pixels = struct.unpack(("<" if order == 0 else ">") + "%dI" % width, line)
            row = bytearray(b"\0")
            for p in pixels:
                row += bytes(((p & masks[0]) >> shifts[0], (p & masks[1]) >> shifts[1], (p & masks[2]) >> shifts[2]))
            rows.append(bytes(row))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))

    def keep_evidence(self, out):
        if self.number is None:
            return
        stem = os.path.join(out, "display_%d" % self.number)
        lines = []
        for w in self.windows() or []:
            lines.append("%r geometry %s" % (w, self.geometry(w.id)))
        lines.append("active: %s" % (hex(self.active() or 0)))
        lines.append("")
        lines.append(self.ask("xwininfo", "-root", "-children") or "(xwininfo -root -children failed)")
        with open(stem + "_windows.txt", "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        try:
            self.picture(stem + "_screen.png")
        except (OSError, struct.error) as e:
            print("  (no picture of :%d: %s)" % (self.number, e), flush=True)


def program_folder(run, app_dir, dbgen, sources, name, sample):
    """A program folder of the test's own: the program's files, the
    databases made anew from the sources (never the build's, which a run in
    place changes), the sample as the workplace database."""
    folder = os.path.join(run.work, name)
    os.makedirs(folder)
    for entry in os.listdir(app_dir):
        src = os.path.join(app_dir, entry)
        if entry.startswith("rostario") and os.path.isfile(src):
            shutil.copy2(src, folder)
        elif entry == "parts":
            shutil.copytree(src, os.path.join(folder, entry), symlinks=True)
    made = subprocess.run([dbgen, "--sources", sources, "--app", folder], capture_output=True, text=True,
                          timeout=STEP_LIMIT)
    if made.returncode != 0:
        run.fail("the databases were not made: " + made.stdout + made.stderr)
    shutil.copyfile(os.path.join(folder, "rezevu", sample), os.path.join(folder, "Shift", "App_Data", "shift_db.mde"))
    return folder


def sqlcipher(run, folder, sql):
    """The lines sqlcipher answers to sql on the workplace database of the
    program folder; a write of a program under way is waited for (its
    lock). A statement that fails fails the test."""
    db = os.path.join(folder, "Shift", "App_Data", "shift_db.mde")
    mark = "-- the answer --"
    r = subprocess.run(["sqlcipher", "-batch", "-bail", db],
                       input="PRAGMA key = '%s';\n.timeout %d\nSELECT '%s';\n%s\n" % (KEY, STEP_LIMIT * 1000, mark, sql),
                       capture_output=True, text=True, timeout=STEP_LIMIT)
    lines = r.stdout.splitlines()
    if r.returncode != 0 or mark not in lines:
        run.fail("sqlcipher could not run %r on %s: %s" % (sql, db, r.stderr))
    return lines[lines.index(mark) + 1:]


def stored_roster(run, folder):
    """The roster the workplace database holds for its period, one
    "ID,day,shift" line per stored cell."""
    return [line for line in sqlcipher(
        run, folder, "SELECT \"ID\" || ',' || substr(\"日付\", 1, 10) || ',' || \"勤務No\" FROM \"T_勤務表\", \"T_PrimeData\" "
        "WHERE substr(\"日付\", 1, 10) BETWEEN printf('%04d-%02d-01', \"作成年\", \"作成月\") "
        "AND printf('%04d-%02d-%02d', \"作成年\", \"作成月\", \"月日数\") ORDER BY 1;") if line.count(",") == 2]


class Program:
    """The program started on a display from its folder."""

    def __init__(self, run, display, folder, name, args=(), probe=None, env_extra=None):
        self.run, self.display, self.folder, self.name = run, display, folder, name
        self.probe = os.path.join(folder, "order_probe_%s.txt" % name) if probe else None
        env = display.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        if probe:
            env.update(LD_PRELOAD=probe, ROSTARIO_ORDER_PROBE=self.probe)
        env.update(env_extra or {})
        self.output = open(os.path.join(folder, "output_%s.txt" % name), "wb")
        self.proc = run.start([os.path.join(folder, "rostario"), *args], env=env, cwd=folder,
                              stdout=self.output, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid
        run.programs.append(self)
        self.main = self.roster = None

    def fail(self, why):
        self.run.fail("%s: %s" % (self.name, why))

    def alive(self):
        if self.proc.poll() is not None:
            self.fail("the program ended (exit code %s)" % self.proc.returncode)
        return True

    def windows(self):
        """Its mapped top-level windows, the bottom one first (None: ask again)."""
        wins = self.display.windows()
        return None if wins is None else [w for w in wins if w.pid == self.pid and w.mapped]

    def others(self):
        """Its mapped windows other than the main and the roster window."""
        wins = self.windows()
        return None if wins is None else [w for w in wins if w.id not in (self.main, self.roster)]

    def boxes(self, hold=()):
        """Its mapped windows that ask (None: ask again): neither the main
        nor the roster window, no notice (is_notice) and none titled as one
        of hold (a window the step keeps open)."""
        others = self.others()
        return None if others is None else [w for w in others if not w.notice and w.name not in hold]

    def describe(self):
        return self.display.describe()

    def wait_for(self, what, test, limit=STEP_LIMIT):
        return self.run.wait_for("%s: %s" % (self.name, what), lambda: self.alive() and test(), limit, self.describe)

    def wait_started(self):
        """Waits for the main window (its title names the version) and the
        roster window, and knows them by id from then on."""
        def both():
            wins = self.windows()
            if not wins:
                return None
            main = [w for w in wins if re.search(r"Ver[0-9]", w.name)]
            rest = [w for w in wins if not re.search(r"Ver[0-9]", w.name)]
            return (main[0].id, rest[0].id) if len(main) == 1 and len(rest) == 1 else None
        self.main, self.roster = self.wait_for("main and roster window", both)

    def still(self, seconds=1.5, with_wm=False):
        """Whether the program uses next to no processor time (IDLE_CPU of
        one) for the next `seconds` (with_wm: the window manager too, which
        places, stacks and activates what the program asked of it): its
        time read every POLL, nothing asked of the display meanwhile, so
        that a slow look at the screen does not stretch the span."""
        return idle([self.pid] + ([self.display.wm.pid] if with_wm else []), seconds)

    def quiet(self, what, calm, or_end=False):
        """Waits until calm() holds, then the program uses next to no
        processor time for a second and a half (still()), and calm() holds
        still: its
        answer that what a step left it to do is done, however slowly a
        busy machine lets it run (a notice that follows a long step comes
        before it is idle). or_end: the program's end counts as quiet too."""
        def test():
            if or_end and self.proc.poll() is not None:
                return True
            if not calm() or not self.still():
                return False
            return (or_end and self.proc.poll() is not None) or calm()
        if or_end:
            self.run.wait_for("%s: %s" % (self.name, what), test, seen=self.describe)
        else:
            self.wait_for(what, test)

    def settle(self, step):
        """Waits until it shows no window but the main and the roster window
        and is idle (quiet()): what a step leaves to do (a refresh with its
        notices) is done."""
        self.quiet("quiet before %s" % step, lambda: self.others() == [])

    def window(self, title):
        """Its window titled title other than the main and the roster
        window (the bottom one of them), or None."""
        found = [w for w in self.others() or [] if w.name == title]
        return found[0] if found else None

    def window_gone(self, wid):
        """Whether the window is no longer one of its mapped windows (False
        while the list cannot be read)."""
        wins = self.windows()
        return wins is not None and all(w.id != wid for w in wins)

    def popup(self):
        """The id of a popup of its own on the screen (a list's or a menu's:
        a window of the root that the window manager does not manage, its
        own windows being in frames of the manager's), or None."""
        out = self.display.ask("xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--pid", str(self.pid))
        managed = self.display.windows()
        if out is None or managed is None:
            return None
        ids = {w.id for w in managed}
        found = [int(line) for line in out.split() if line.isdigit() and int(line) not in ids]
        return found[0] if found else None

    def menu(self, what, keys):
        """A menu item by the keyboard once the program is quiet (settle()):
        alt and the keys to the main window, which is given the focus
        without being raised. The time the keys were typed."""
        self.settle(what)
        if not self.display.xdo("windowfocus", "--sync", "0x%x" % self.main):
            self.fail("xdotool could not give the main window the focus")
        typed = time.monotonic()
        if not self.display.type("alt", *keys):
            self.fail("xdotool could not type the keys of " + what)
        return typed

    def keys_to(self, win, keys, what):
        """Keys to a window (made the active window first: a window the
        planner goes back to, not a box that asks), and waits until it is
        gone."""
        self.display.activate(win.id, win.name)
        if not self.display.type(*keys):
            self.fail("xdotool could not type %s to %s" % (" ".join(keys), win.name))
        self.wait_for("%s gone after %s" % (win.name, what), lambda: self.window_gone(win.id))

    def ended_or_gone(self, wid):
        """Whether the program has ended or the window is gone (the last
        box of an exit ends the program)."""
        return self.proc.poll() is not None or self.window_gone(wid)

    def as_active(self, box, what):
        """Waits until the box is the active window, as it must be from the
        moment it shows until it is answered, whatever the planner clicked
        or typed before: nothing of the driver's makes it so. The step
        fails where the box stands, the program and the window manager are
        idle (still()) and another window is the active one (the keys would
        go there), and where the box goes before it was ever active."""
        def test():
            if self.display.active() == box.id:
                return True
            if self.ended_or_gone(box.id):
                self.fail("%s went before it was the active window (%s)" % (box.name, what))
            if not self.still(with_wm=True):
                return False
            active = self.display.active()
            if active == box.id or self.ended_or_gone(box.id):
                return active == box.id
            self.fail("%s stands (%s), the program and the window manager idle, but the active window is %s"
                      % (box.name, what, self.display.named(active)))
        self.run.wait_for("%s: %s the active window by itself (%s)" % (self.name, box.name, what), test,
                          seen=self.describe)

    def refused_click(self, box, wid, x, y, what):
        """A click on a window the box blocks, while the box stands the
        active window: the click is refused (a blocked window takes none),
        and the box is the active window again by itself (as_active())."""
        self.as_active(box, "before the click on " + what)
        self.click(wid, x, y, what)
        box.seen = time.monotonic()
        self.quiet("the click on %s handled while %s stands" % (what, box.name), lambda: True)
        self.as_active(box, "after the click on %s" % what)

    def answer(self, box, keys, what, again=True):
        """Keys to a box that asks, typed once it is the active window by
        itself (as_active()); waits until it is gone or the program has
        ended. The driver waits for what the program does, never for a
        time: while the same box stands the active window and the program
        and the window manager are idle, the keys were lost on the way and
        the last of them (the one that answers) is typed again, up to
        KEY_TRIES times. again=False: the box must take the keys it was
        shown to take, typed as a planner types them: PLANNER_WAIT after
        the box was first seen (box.seen: its first look, or the planner's
        last click while it stood), once it is the active window, whether
        or not the program is idle by then; a key lost fails the step."""
        self.as_active(box, what)
        if not again:
            late = box.seen + PLANNER_WAIT - time.monotonic()
            if late > 0:
                time.sleep(late)  # the planner's own time, on the real display
            if self.display.active() != box.id:
                self.as_active(box, what)
        if not self.display.type(*keys):
            self.fail("xdotool could not type %s to %s" % (" ".join(keys), box.name))
        typed = [1]

        def gone():
            if self.ended_or_gone(box.id):
                return True
            if not self.still(with_wm=True) or self.ended_or_gone(box.id):
                return False
            active = self.display.active()
            if active != box.id:
                self.fail("%s stands (%s typed: %s), the program and the window manager idle, but the active "
                          "window is %s" % (box.name, " ".join(keys), what, self.display.named(active)))
            if not again or typed[0] >= KEY_TRIES:
                self.fail("%s stood the active window, the program idle, and took none of %d time(s) %s (%s)"
                          % (box.name, typed[0], " ".join(keys), what))
            print("  %s: %s stood active and idle after %s: %s typed again"
                  % (self.name, box.name, " ".join(keys), keys[-1]), flush=True)
            if not self.display.type(keys[-1]):
                self.fail("xdotool could not type %s to %s" % (keys[-1], box.name))
            typed[0] += 1
            return False
        self.run.wait_for("%s: %s gone after %s" % (self.name, box.name, what), gone, seen=self.describe)

    def answer_boxes(self, step, expected, hold=()):
        """Answers the boxes that come (boxes()), with Return (each one's
        default: はい, OK), until the titles seen are exactly `expected` in
        order, and then until the program is idle (or has ended: the last
        box of an exit ends it); a box of another title, or one more, fails
        the step. The notices that come and go meanwhile are no boxes.
        Windows named in `hold` stay (the editor the boxes come from)."""
        seen = []
        answered = set()

        def shown():
            """The boxes up that are not answered yet (None: ask again)."""
            boxes = self.boxes(hold)
            return None if boxes is None else [w for w in boxes if w.id not in answered]

        def next_box():
            boxes = shown()
            if boxes is None:
                return False
            if len(boxes) > 1:
                self.fail("%s: boxes stacked after %s: %s" % (step, seen, boxes))
            for w in boxes:
                seen.append(w.name)
                if len(seen) > len(expected) or w.name != expected[len(seen) - 1]:
                    self.fail("%s: the boxes were %s, expected %s (the last %r)" % (step, seen, expected, w))
                answered.add(w.id)
                self.answer(w, ["Return"], step)
            if len(seen) == len(expected):
                return True
            if self.proc.poll() is not None:
                self.fail("%s: the program ended after the boxes %s, expected %s" % (step, seen, expected))
            return False
        self.run.wait_for("%s: %s: the boxes %s" % (self.name, step, expected), next_box, seen=self.describe)

        # None more comes.
        def none_more():
            extra = shown()
            if extra:
                self.fail("%s: a box more after %s: %s" % (step, seen, extra))
            return extra == []
        self.quiet("no box more after %s" % step, none_more, or_end=True)
        print("  %s: %s: %s" % (self.name, step, ", ".join(seen) or "no box"), flush=True)

    def log(self, name):
        try:
            with open(os.path.join(self.folder, "log", name), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def click(self, wid, x, y, what, clicks=1, if_free=False):
        """One click (or a double click: clicks=2, 80 ms apart) at (x, y)
        of the window's own area, after making sure that no other window
        stands over that point (if_free: where one does, no click, and
        False). True once clicked."""
        over = self.covering(wid, x, y, what)
        if over:
            if if_free:
                return False
            self.fail("%s is covered by %r" % (what, over))
        repeat = ["--repeat", str(clicks), "--delay", "80"] if clicks > 1 else []
        if not self.display.xdo("mousemove", "--window", "0x%x" % wid, str(x), str(y), "click", *repeat, "1"):
            self.fail("xdotool could not click %s" % what)
        return True

    def covering(self, wid, x, y, what):
        """The mapped window that stands over (x, y) of the window's own
        area, or None."""
        g = self.wait_for("the geometry of the window of %s" % what, lambda: self.display.geometry(wid))
        if not (0 <= x < g[2] and 0 <= y < g[3]):
            self.fail("%s lies outside its window (%d, %d in %dx%d)" % (what, x, y, g[2], g[3]))
        px, py = g[0] + x, g[1] + y
        wins = self.wait_for("the window list", self.display.windows)
        ids = [w.id for w in wins]
        for w in wins[ids.index(wid) + 1:] if wid in ids else []:
            if not w.mapped:
                continue
            o = self.display.geometry(w.id)
            if o and o[0] <= px < o[0] + o[2] and o[1] <= py < o[1] + o[3]:
                return w
        return None

    def button_centre(self, left, top, width, height):
        """The centre of a button of the main window in the window's own
        area. The buttons are placed in twips in the client area, which
        fills the bottom of the window below the menu bar down to the
        bottom of 閉じる."""
        g = self.wait_for("the geometry of the main window", lambda: self.display.geometry(self.main))
        client_top = g[3] - (round(2550 / TWIPS) + round(555 / TWIPS))
        return (round(left / TWIPS) + round(width / TWIPS) // 2,
                client_top + round(top / TWIPS) + round(height / TWIPS) // 2)

    def press(self, what, left, top, width, height):
        """Clicks a button of the main window at its centre."""
        self.click(self.main, *self.button_centre(left, top, width, height), what)

    def check(self, step, started):
        """The order probe's file names no circle of owners (a window
        standing above itself, which holds the program for good at the
        next modal window)."""
        lines = []
        if self.probe and os.path.exists(self.probe):
            with open(self.probe, encoding="utf-8") as f:
                lines = f.read().splitlines()
        circles = [line for line in lines if line.startswith("circle ")]
        if circles:
            self.fail("%s: a window stands above itself: %s" % (step, circles[0]))
        if self.probe and not any(line.startswith("set ") for line in lines):
            self.fail("%s: the order probe saw no window placed (not preloaded?)" % step)
        print("  %s: %s (%.1f s)%s" % (self.name, step, time.monotonic() - started,
                                       ": every chain of owners ends (%d placed)" % len(lines) if self.probe else ""),
              flush=True)

    def close(self, win, what):
        """Esc to the window (made the active one), once, and waits until
        it is gone."""
        self.keys_to(win, ["Escape"], "Esc to " + what)

    def start_creation(self, step, watch=lambda: None):
        """One click of シフト表作成 once the program is quiet (settle()),
        confirmed by the run's line シフト表作成開始 in log.txt; watch() is
        called at each look. The time of the click."""
        self.settle(step)
        started = time.monotonic()
        before = self.log("log.txt")
        self.press("シフト表作成", 0, 30, 2595, 540)

        def begun():
            watch()
            now = self.log("log.txt")
            return now != before and now.split("\n", 1)[0].rstrip().endswith("シフト表作成開始")
        self.wait_for("%s started (its line シフト表作成開始 in log.txt) after one click" % step, begun)
        return started

    def create(self, step, watch=lambda: None, covered_click=False):
        """One click of シフト表作成, confirmed by the run's line シフト表作成開始
        in log.txt; the run's end is the first window that is neither a
        notice (its progress, a retry's countdown) nor 分析結果, which must
        be 作成完了; closed, the
        run writes シフト表作成 End in TimeStamp.txt. watch() is called at
        each look from the click up to 作成完了. covered_click: once the run
        is past its first 分析結果, 要員数設定 (or another editor button: covered_click())
        is clicked on the main window, which the run covers (or 作成完了
        blocks), and the pointer moved away: the click opens nothing, the
        main window stays where it was, and 作成完了 still takes the first
        key."""
        started = self.start_creation(step, watch)
        if covered_click:
            # The first pass's 分析結果 opens over the main window, and a click
            # on it stops its countdown, as it is meant to: the click could
            # land on it if it came between the look for a free button and
            # the click (a busy machine leaves time for that). The covered
            # click waits until it has shown and gone, or the run's end.
            seen = [False]

            def past_analysis():
                watch()
                others = self.others()
                if others is None:
                    return None
                if any(w.name == "分析結果" for w in others):
                    seen[0] = True
                    return None
                return seen[0] or any(not w.notice for w in others)
            self.wait_for("%s: its 分析結果 shown and gone before the covered click" % step, past_analysis)
            self.covered_click()

        def ended():
            watch()
            others = self.others()
            if others is None:
                return None
            box = [w for w in others if not w.notice and w.name != "分析結果"]
            if box:
                return box[0]
            if "シフト表作成 End" in self.log("TimeStamp.txt"):
                self.fail("%s ended without 作成完了 (TimeStamp.txt: シフト表作成 End)" % step)
            return None
        box = self.wait_for("end of " + step, ended)
        watch()
        if box.name != "作成完了":
            self.fail("%s ended with 「%s」, not 作成完了" % (step, box.name))
        self.check(step, started)
        # The box that ends the run is the active window by itself, and
        # takes the first key.
        self.answer(box, ["Escape"], "Esc to 作成完了", again=False)
        self.wait_for("シフト表作成 End in TimeStamp.txt after " + step,
                      lambda: "シフト表作成 End" in self.log("TimeStamp.txt"))
        self.stayed("after " + step)

    def covered_click(self):
        """A click of a button of the main window that a run covers (press()):
        要員数設定, or the first of EDITOR_BUTTONS that no window of the run
        stands over (once one is free), and the pointer moved on as a
        planner moves it. Where the main window stood before it is kept:
        stayed() checks it is still there."""
        self.main_at = self.wait_for("the geometry of the main window", lambda: self.display.geometry(self.main))

        def clicked():
            # A window of the run (分析結果) may come over the button at
            # any time: the button is clicked at the look that found it free.
            for b in EDITOR_BUTTONS:
                if self.click(self.main, *self.button_centre(*b[1:]), b[0] + " (covered by the run)", if_free=True):
                    return b
            return None
        b = self.wait_for("a button of the main window that no other window stands over", clicked)
        if not self.display.xdo("mousemove_relative", "--", "40", "120"):
            self.fail("xdotool could not move the pointer after the click on " + b[0])

    def stayed(self, when):
        """The main window stands where it stood at the last covered click
        (covered_click()), if any: a click moves no window."""
        was = getattr(self, "main_at", None)
        if was is None:
            return
        now = self.wait_for("the geometry of the main window", lambda: self.display.geometry(self.main))
        if now != was:
            self.fail("the main window moved %s: (x, y, width, height) %s, %s before the click on the covered window"
                      % (when, now, was))
        print("  %s: the main window stayed at %s %s" % (self.name, now, when), flush=True)

    def keep_evidence(self, out):
        stem = os.path.join(out, self.name)
        limit = self.run.time_left(90)
        self.proc.poll()
        # gdb attaches to the program by its id: the program stays unreaped
        # meanwhile, so that the id cannot be another's.
        with self.proc.held() as own:
            if not own:
                text = "the program had ended (exit code %s)" % self.proc.returncode
            elif not shutil.which("gdb"):
                text = "gdb is not installed (scripts/setup installs it)"
            elif limit <= 0:
                text = "no backtrace: the evidence had taken its %d s" % EVIDENCE_LIMIT
            else:
                try:
                    bt = subprocess.run(["gdb", "-p", str(self.pid), "-batch", "-nx", "-ex", "set pagination off",
                                         "-ex", "thread apply all bt"], capture_output=True, text=True, timeout=limit)
                    text = bt.stdout + bt.stderr
                except subprocess.TimeoutExpired:
                    text = "gdb took more than %.0f s" % limit
        with open(stem + "_backtrace.txt", "w", encoding="utf-8") as f:
            f.write(text)
        logs = os.path.join(self.folder, "log")
        if os.path.isdir(logs):
            shutil.copytree(logs, stem + "_log", dirs_exist_ok=True)
        self.output.flush()
        for path, kept in ((self.probe, "_order_probe.txt"), (self.output.name, "_output.txt")):
            if path and os.path.exists(path):
                shutil.copy2(path, stem + kept)
