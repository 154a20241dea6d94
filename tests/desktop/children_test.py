#!/usr/bin/env python3
"""The desktop driver's children (desktop.py's Child and Run.end_children):
a signal goes only to a child not yet reaped, whose id, and its group's, is
still its own. Every call of os.kill and os.killpg is watched, and each
must name an unreaped child of the run (or a group such a child leads):

- a child whose end was waited for: the end of the run, the child's own
  signal and its group's send nothing to its id (free by then, and another
  process may hold it);
- a child reaped on one thread while the run ends its children on another,
  many times over;
- what a child leaves in its group (a process it started in the background)
  is killed at the child's reaping, while the group's id is still the
  child's; and a child still running at the end of the run is killed and
  reaped.

Usage: children_test.py OUT_DIR
"""
import os
import select
import signal
import subprocess
import sys
import threading

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

OUT = os.path.abspath(sys.argv[1])
WHOLE_LIMIT = 240  # seconds for everything: the watchdog (a few alone)
END_LIMIT = 60  # seconds a killed process may take to go

run = desktop.Run(OUT, WHOLE_LIMIT)
started = []  # every child of the run, reaped or not
strays = []  # each signal that named no unreaped child: (call, id, signal)
real_kill, real_killpg = os.kill, os.killpg


def owner(pid):
    """The unreaped child of the run whose id (and group's id) pid is."""
    for p in started:
        if p.pid == pid and p.returncode is None:
            return p
    return None


def watched(call, real):
    def send(pid, sig):
        if owner(pid) is None:
            strays.append((call, pid, sig))
            return None  # never sent: the id may be another's
        return real(pid, sig)
    return send


def start(args, **kw):
    p = run.start(args, **kw)
    started.append(p)
    return p


def ended(pidfd, limit):
    """Whether the process of pidfd ends within limit seconds."""
    return bool(select.select([pidfd], [], [], limit)[0])


def reaped_child_is_left_alone():
    p = start(["sh", "-c", "exit 3"])
    if p.wait(timeout=END_LIMIT) != 3:
        run.fail("the child ended with %s, 3 expected" % p.returncode)
    p.send_signal(signal.SIGTERM)
    p.signal_group(signal.SIGKILL)
    run.end_children()
    print("  a reaped child: its end, its signal and its group's send nothing", flush=True)


def reaping_beside_the_end(rounds=40):
    for _ in range(rounds):
        p = start(["true"])
        reaper = threading.Thread(target=lambda: p.wait(timeout=END_LIMIT))
        reaper.start()
        run.end_children()
        reaper.join()
        if p.returncode is None:
            run.fail("a child was not reaped: %d" % p.pid)
    print("  %d children reaped on one thread while the run ended them on another" % rounds, flush=True)


def group_outliving_its_child():
    p = start(["sh", "-c", "sleep 600 >/dev/null 2>&1 & echo $!"], stdout=subprocess.PIPE)
    left = int(p.stdout.readline())
    p.stdout.close()
    # Opened while the process surely runs (its sleep is long): the handle
    # names that process alone, whatever becomes of its id.
    pidfd = os.pidfd_open(left)
    try:
        p.wait(timeout=END_LIMIT)
        if not ended(pidfd, END_LIMIT):
            signal.pidfd_send_signal(pidfd, signal.SIGKILL)
            run.fail("the process the child left in its group (%d) outlived the child's reaping" % left)
    finally:
        os.close(pidfd)
    running = start(["sleep", "600"])
    run.end_children()
    if running.returncode != -signal.SIGKILL or run.children:
        run.fail("a running child was not killed and reaped at the end: %s, %d left"
                 % (running.returncode, len(run.children)))
    print("  what a child left in its group went with its reaping; a running child went at the end", flush=True)


def main():
    os.kill, os.killpg = watched("kill", real_kill), watched("killpg", real_killpg)
    try:
        reaped_child_is_left_alone()
        reaping_beside_the_end()
        group_outliving_its_child()
    finally:
        os.kill, os.killpg = real_kill, real_killpg
    if strays:
        run.fail("signals to ids of no unreaped child: %s" % strays[:10])
    run.finish("the driver's children: every signal to a child not yet reaped")


if __name__ == "__main__":
    run.guarded("the driver's children", main)
