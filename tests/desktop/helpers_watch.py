#!/usr/bin/env python3
"""Ends a desktop driver's children once the driver has gone, however it
went (SIGKILL included, which leaves it no word of its own).

The driver starts this in a session of its own (a signal to the driver's
process group does not reach it) with a pipe on its standard input, of
which the driver holds the only writing end. The driver writes a line
"+ID" as it starts a child (a process group of its own, whose id is the
child's) and "-ID" before it reaps one (its id, and its group's, may be
another's afterwards). At the pipe's end, the driver gone or finished, each
child still listed is killed with its group: a child listed is one the
driver had not reaped, whose id is its own while it has not been reaped by
anything else, and each is held by a process handle (pidfd) opened when it
was listed, so that the child itself is signalled through its handle
whatever its id has become, and its group only while the child is still
there. A line "=PATH" names the driver's own folder, removed once the
children it listed have gone (the driver removes it itself when it can).

Usage: helpers_watch.py (reads the driver's lines on standard input)
"""
import os
import select
import shutil
import signal
import sys
import time


GONE_LIMIT = 10  # seconds the killed children may take to go before the folder is removed


def end(pid, handle):
    """SIGKILL to the child's group while the child is there, then to the
    child through its handle."""
    try:
        signal.pidfd_send_signal(handle, 0)  # fails once the child has been reaped
        os.killpg(pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        signal.pidfd_send_signal(handle, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def main():
    listed = {}
    folders = []
    for line in sys.stdin.buffer:
        line = line.rstrip(b"\n")
        kind, rest = line[:1], line[1:]
        if kind == b"=" and rest:
            folders.append(os.fsdecode(rest))
        elif kind == b"+" and rest.isdigit():
            try:
                listed[int(rest)] = os.pidfd_open(int(rest))
            except OSError:
                pass  # gone already: nothing to end
        elif kind == b"-" and rest.isdigit() and int(rest) in listed:
            os.close(listed.pop(int(rest)))
    for pid, handle in listed.items():
        end(pid, handle)
    until = time.monotonic() + GONE_LIMIT
    for handle in listed.values():
        select.select([handle], [], [], max(0, until - time.monotonic()))  # readable once the process has ended
        os.close(handle)
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
