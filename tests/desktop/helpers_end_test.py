#!/usr/bin/env python3
"""A desktop test ended from outside leaves nothing of its own running:
its Xvfb, openbox, the program and what its children started end with it,
however it ends.

Each case starts a driver of its own (this file with --driver): Xvfb with
openbox, the program on the ward (its main and roster window shown), and a
child that leaves a process of its own in its group; once all are up the
driver looks at the screen over and over, as a step that waits does. The
test takes every process below the driver then (the driver's children and
theirs, the watcher included), holds each by a process handle, and ends
the driver from outside:

- SIGTERM to the driver's process group (as a time limit's `timeout`
  sends it), SIGINT and SIGHUP to the driver: the driver ends its children
  and its folder, says so, and ends by the same signal;
- SIGKILL to the driver, and to its group: the driver says nothing, and the
  watcher ends its children.

Every process taken must have ended within END_LIMIT seconds. The cases
run side by side.

Usage: helpers_end_test.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import os
import select
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

END_LIMIT = 60  # seconds the processes of an ended driver may take to go
WHOLE_LIMIT = 600  # seconds for everything: the watchdog
DRIVER_LIMIT = 540  # the drivers' own watchdog, which the test never lets fire
SAMPLE = "病棟_30名.mdb"
CASES = (  # (name, signal, to the driver's whole process group)
    ("SIGTERM to the driver's group", signal.SIGTERM, True),
    ("SIGINT to the driver", signal.SIGINT, False),
    ("SIGHUP to the driver", signal.SIGHUP, False),
    ("SIGKILL to the driver", signal.SIGKILL, False),
    ("SIGKILL to the driver's group", signal.SIGKILL, True),
)


def driver(app, dbgen, sources, out):
    """The driver ended from outside: its children up, it says READY and
    its folder, then it waits, looking at the screen, until it is ended."""
    run = desktop.Run(out, DRIVER_LIMIT)
    display = desktop.Display(run)
    folder = desktop.program_folder(run, app, dbgen, sources, "ward_ended", SAMPLE)
    p = desktop.Program(run, display, folder, "ward_ended")
    p.wait_started()
    # A child that leaves a process in its group: up once it has said so.
    left = run.start(["sh", "-c", "sleep 600 & echo $!; exec sleep 600 >/dev/null"], stdout=subprocess.PIPE)
    behind = int(left.stdout.readline())
    left.stdout.close()
    # Both are sleep, not the shell that starts them (a busy machine may
    # take its time over the exec).
    run.wait_for("the child's two sleeps", lambda: all(command(pid).startswith("sleep") for pid in (behind, left.pid)))
    print("READY %s" % run.work, flush=True)
    p.wait_for("the driver's end from outside", lambda: p.windows() is None)


def below(pid):
    """The processes below pid (its children, theirs, ...)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="ascii", errors="replace") as f:
                parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        kids = [c for c, parent in parents.items() if parent == p]
        found += kids
        todo += kids
    return found


def command(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
    except OSError:
        return "?"


def case(run, app, dbgen, sources, number, name, sig, group, results):
    """One driver ended by sig (to its process group where group is set);
    what went wrong, or None, in results[name]."""
    log = open(os.path.join(run.out, "driver_%d.txt" % number), "w+", encoding="utf-8")
    d = run.start([sys.executable, "-B", os.path.abspath(__file__), "--driver", app, dbgen, sources,
                   os.path.join(run.out, "driver_%d" % number)], stdout=subprocess.PIPE, stderr=log, text=True)
    told = []
    line = d.stdout.readline()
    while line and not line.startswith("READY"):
        told.append(line)
        line = d.stdout.readline()
    if not line:
        d.wait()
        log.seek(0)
        results[name] = "the driver ended (%s) before its children were up: %s%s" % (
            d.returncode, "".join(told), log.read()[-2000:])
        return
    work = line.split(None, 1)[1].strip()
    # Held by a handle each: an id that comes round again is not taken for one.
    handles = {}
    for pid in below(d.pid):
        try:
            handles[pid] = (os.pidfd_open(pid), command(pid))
        except OSError:
            pass
    # A process that is ending has no command line left: "?".
    names = [(c.split() or ["?"])[0].rsplit("/", 1)[-1] for _, c in handles.values()]
    for needed in ("Xvfb", "openbox", "rostario", "sleep"):
        if needed not in names:
            results[name] = "no %s below the driver: %s" % (needed, names)
            d.kill()
            return
    (os.killpg if group else os.kill)(d.pid, sig)
    rest = d.stdout.read()
    d.wait()
    until = time.monotonic() + END_LIMIT
    left = {}
    for pid, (fd, cmd) in handles.items():
        if not select.select([fd], [], [], max(0, until - time.monotonic()))[0]:
            left[pid] = cmd
            try:
                signal.pidfd_send_signal(fd, signal.SIGKILL)  # nothing of the test's outlives it
            except ProcessLookupError:
                pass
        os.close(fd)
    said = "ENDED: signal %d" % sig in rest
    problems = []
    if left:
        problems.append("still running %d s after the driver's end: %s" % (END_LIMIT, left))
    if d.returncode != -sig:
        problems.append("the driver ended with %s, not by the signal (%d)" % (d.returncode, -sig))
    if sig != signal.SIGKILL and (not said or os.path.exists(work)):
        problems.append("the driver did not end its children itself (said so: %s, its folder removed: %s)"
                        % (said, not os.path.exists(work)))
    results[name] = "; ".join(problems) or None
    print("  %s: %d processes below the driver (%s) ended with it" % (name, len(handles), ", ".join(sorted(set(names)))),
          flush=True)


def main():
    app, dbgen, sources = (os.path.abspath(a) for a in sys.argv[1:4])
    run = desktop.Run(sys.argv[4], WHOLE_LIMIT)
    results = {}
    threads = [threading.Thread(target=case, args=(run, app, dbgen, sources, i, n, s, g, results))
               for i, (n, s, g) in enumerate(CASES)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    failed = ["%s: %s" % (n, results.get(n, "no result")) for n, _, _ in CASES if results.get(n, "no result")]
    if failed:
        run.fail("\n  ".join(failed))
    run.finish("desktop: a driver ended by SIGTERM, SIGINT, SIGHUP or SIGKILL leaves none of its processes")


if __name__ == "__main__":
    if sys.argv[1] == "--driver":
        driver(*sys.argv[2:6])
    else:
        main()
