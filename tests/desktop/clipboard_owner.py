#!/usr/bin/env python3
"""Another program that has copied a text, on the X display of $DISPLAY:
it owns the clipboard (CLIPBOARD) and X11's selection (PRIMARY) and gives
the text to whoever asks (its formats: TARGETS; the text as UTF8_STRING,
STRING or TEXT) until it ends, as a program closed ends: SIGTERM or
SIGKILL, and its windows and with them what it owned are gone at once. It
ends by itself once another program owns both.

Prints "owner 0x..." once it owns them.

Usage: clipboard_owner.py TEXT
"""
import ctypes
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

SELECTION_CLEAR, SELECTION_REQUEST, SELECTION_NOTIFY = 29, 30, 31
XA_ATOM = 4
PROP_MODE_REPLACE = 0


class XSelectionRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xselectionrequest", XSelectionRequestEvent),
                ("xselection", desktop.XSelectionEvent), ("pad", ctypes.c_long * 24)]


def main():
    text = sys.argv[1].encode("utf-8")
    x = desktop.xlib()
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]

    dpy = x.XOpenDisplay(None)
    if not dpy:
        sys.exit("clipboard_owner: the display could not be opened")
    atom = {name: x.XInternAtom(dpy, name.encode(), 0)
            for name in ("CLIPBOARD", "PRIMARY", "TARGETS", "UTF8_STRING", "STRING", "TEXT")}
    win = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    selections = (atom["CLIPBOARD"], atom["PRIMARY"])
    for s in selections:
        x.XSetSelectionOwner(dpy, s, win, 0)  # CurrentTime
    if any(x.XGetSelectionOwner(dpy, s) != win for s in selections):
        sys.exit("clipboard_owner: the selections could not be owned")
    print("owner 0x%x" % win, flush=True)
    texts = (atom["UTF8_STRING"], atom["STRING"], atom["TEXT"])
    targets = (ctypes.c_ulong * 4)(atom["TARGETS"], *texts)
    owned = set(selections)
    ev = XEvent()
    while owned:
        x.XNextEvent(dpy, ctypes.byref(ev))
        if ev.type == SELECTION_CLEAR:
            owned.discard(ev.xselection.selection)  # (the clear event's selection lies where a notify's does)
            continue
        if ev.type != SELECTION_REQUEST:
            continue
        req = ev.xselectionrequest
        prop = req.property or req.target
        if req.target == atom["TARGETS"]:
            x.XChangeProperty(dpy, req.requestor, prop, XA_ATOM, 32, PROP_MODE_REPLACE, targets, len(targets))
        elif req.target in texts:
            kind = atom["UTF8_STRING"] if req.target == atom["TEXT"] else req.target
            x.XChangeProperty(dpy, req.requestor, prop, kind, 8, PROP_MODE_REPLACE, text, len(text))
        else:
            prop = 0  # no such format
        reply = XEvent()
        reply.xselection.type = SELECTION_NOTIFY
        reply.xselection.requestor = req.requestor
        reply.xselection.selection = req.selection
        reply.xselection.target = req.target
        reply.xselection.property = prop
        reply.xselection.time = req.time
        x.XSendEvent(dpy, req.requestor, 0, 0, ctypes.byref(reply))
        x.XFlush(dpy)


if __name__ == "__main__":
    main()
