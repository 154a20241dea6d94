#!/usr/bin/env python3
"""The roster sheet through a change of month and a member list changed
outside the program, on a real X display under a window manager
(desktop.py), checked from outside: the sheet's text (every cell of the
sheet copied with ctrl+a, ctrl+c from the roster window and read from the
X clipboard) and the database read with sqlcipher by member ID and date.

The ward as the workplace database, its 起動時に自動読込 off, so that each
start shows the database's own month (January 2027, none of it stored).
On one program folder:

1. シフト表作成: a roster on the sheet, not stored. 作成日・動作設定, the
   月 list 1 → 2: the boxes are exactly 保存確認 (はい), 確認, 保存完了 and
   日付変更時のご注意, each once, no 失敗. Closed: the sheet shows February
   2027; the database holds January as the sheet showed it (930 cells).
   ファイル → 終了 asks nothing and the program ends with 0.
2. A second start on the same folder: its sheet (February, the members,
   the roster block) equals the sheet the change of month left.
On another:
3. シフト表作成, not stored. The members' order reversed in the file with
   sqlcipher while the program runs, then オプション → 強制更新 (強制更新完了):
   the sheet lists the members in the new order and every member's row
   holds the cells he had. ファイル → 終了, 保存確認 はい: the database holds
   every member's cells under his own ID.

Usage: refresh_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import ctypes
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 900  # seconds for everything: the watchdog (some 60 alone)
SAMPLE = "病棟_30名.mdb"
SETTINGS = "作成日・動作設定"
# The 月 list's arrow in the settings window's own area, from its bottom
# left (the window's size is the database's; the period lists sit in a
# frame at its bottom).
MONTH_ARROW = (148, 72)
# Rows and columns of the roster sheet (from 1): 年 B3, 月 C3, members
# from row 10, ID in B, days D..AH.
ROW_PERIOD, ROW_FIRST, COL_ID, COL_DAY1, DAYS = 3, 10, 2, 4, 31

run = desktop.Run(OUT, WHOLE_LIMIT)


# --- the X clipboard, read as a planner's other program reads it

def clear_clipboard(display):
    """The CLIPBOARD selection left without an owner: a window of ours
    takes it and goes."""
    x = desktop.xlib()
    dpy = x.XOpenDisplay((":%d" % display.number).encode())
    if not dpy:
        return
    try:
        win = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        x.XSetSelectionOwner(dpy, x.XInternAtom(dpy, b"CLIPBOARD", 0), win, 0)
        x.XDestroyWindow(dpy, win)
        x.XFlush(dpy)
    finally:
        x.XCloseDisplay(dpy)


def clipboard_text(display, alive):
    """The text the CLIPBOARD selection's owner gives as UTF8_STRING; None
    while it has none (ask again). The owner's answer is waited for (the X
    server answers at once for a selection without one) while alive()."""
    x = desktop.xlib()
    dpy = x.XOpenDisplay((":%d" % display.number).encode())
    if not dpy:
        return None
    try:
        win = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        prop = x.XInternAtom(dpy, b"ROSTARIO_TEST_CLIP", 0)
        x.XConvertSelection(dpy, x.XInternAtom(dpy, b"CLIPBOARD", 0), x.XInternAtom(dpy, b"UTF8_STRING", 0), prop, win, 0)
        x.XFlush(dpy)
        ev = desktop.XEvent()
        while True:
            if x.XPending(dpy):
                x.XNextEvent(dpy, ctypes.byref(ev))
                if ev.type == 31:  # SelectionNotify
                    break
            elif not alive():
                return None
            else:
                time.sleep(desktop.POLL / 5)
        if ev.xselection.property == 0:
            return None
        kind, fmt, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        x.XGetWindowProperty(dpy, win, prop, 0, 1 << 24, 1, 0, ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(n),
                             ctypes.byref(after), ctypes.byref(data))
        if not data.value:
            return None
        raw = ctypes.string_at(data.value, n.value * max(fmt.value, 8) // 8)
        x.XFree(data)
        return raw.decode("utf-8", "replace")
    finally:
        x.XCloseDisplay(dpy)


# --- the database, read with sqlcipher

def sql(folder, text):
    """The statement's output lines on the workplace database (a write of
    the program under way is waited for)."""
    return [line for line in desktop.sqlcipher(run, folder, text) if line]


def stored(folder, year, month):
    """The stored cells of the month: {(ID, day): 勤務No}."""
    out = {}
    for line in sql(folder, "SELECT \"ID\" || ',' || substr(\"日付\", 9, 2) || ',' || \"勤務No\" FROM \"T_勤務表\" "
                            "WHERE substr(\"日付\", 1, 7) = '%04d-%02d';" % (year, month)):
        i, d, n = line.split(",")
        out[(i, int(d))] = int(n)
    return out


def kinds(folder):
    """The kinds' abbreviations: {略称: No}; the empty text is the rest."""
    out = {"": 0}
    for line in sql(folder, "SELECT \"略称\" || ',' || \"No\" FROM \"T_勤務種別表\";"):
        a, n = line.rsplit(",", 1)
        out[a] = int(n)
    return out


# --- the program

class Sheet:
    """The roster sheet as its text shows it."""

    def __init__(self, text):
        self.rows = [line.split("\t") for line in text.split("\r\n")]

    def cell(self, row, col):
        r = self.rows[row - 1] if row - 1 < len(self.rows) else []
        return r[col - 1] if col - 1 < len(r) else ""

    def period(self):
        return self.cell(ROW_PERIOD, COL_ID), self.cell(ROW_PERIOD, COL_ID + 1)

    def members(self):
        out = []
        row = ROW_FIRST
        while self.cell(row, COL_ID).isdigit():
            out.append(self.cell(row, COL_ID))
            row += 1
        return out

    def cells(self, rest):
        """{(ID, day): text} of the members' rows (the rest symbol read as
        an empty cell)."""
        out = {}
        for i, member in enumerate(self.members()):
            for d in range(1, DAYS + 1):
                t = self.cell(ROW_FIRST + i, COL_DAY1 + d - 1)
                out[(member, d)] = "" if t == rest else t
        return out

    def block(self):
        """The period, the day headings and the member rows, as text."""
        last = ROW_FIRST + len(self.members())
        return ["\t".join(self.rows[r][:COL_DAY1 + DAYS - 1]) for r in range(ROW_PERIOD - 1, last - 1)]


class Ward(desktop.Program):
    def sheet(self, step):
        """Every cell of the sheet: the clipboard left without an owner,
        ctrl+a, ctrl+c to the roster window, and the text its copy put
        there. The keys again only where the program has done all it had
        to (still()) and no copy came: they were lost on the way."""
        self.settle(step)
        sent = [False]

        def copied():
            if sent[0]:
                text = clipboard_text(self.display, self.alive)
                if text and "\t" in text:
                    return text
                if not self.still():
                    return None
            clear_clipboard(self.display)
            self.display.activate(self.roster, "the roster window")
            sent[0] = self.display.type("ctrl+a") and self.display.type("ctrl+c")
            return None
        text = self.wait_for("the sheet's text on the clipboard (%s)" % step, copied)
        return Sheet(text)

    def exit(self, step, expected):
        """ファイル → 終了（閉じる）, the boxes answered; the program ends
        with 0."""
        self.menu(step, ["Down", "Up", "Return"])
        if expected:
            self.answer_boxes(step, expected)
        self.run.wait_for("%s: the program's end" % step, lambda: self.proc.poll() is not None, seen=self.describe)
        if self.proc.returncode != 0:
            self.fail("%s: the program ended with exit code %s" % (step, self.proc.returncode))


def change_of_month(p, folder):
    p.create("シフト表作成 on January")
    january = p.sheet("before the change of month")
    if january.period() != ("2027", "1") or len(january.members()) != 30:
        p.fail("the start showed %s with %d members, not January 2027 with 30" % (january.period(), len(january.members())))
    p.settle(SETTINGS)
    p.press(SETTINGS, 0, 2130, 2595, 420)
    win = p.wait_for("the window " + SETTINGS, lambda: p.window(SETTINGS))
    g = p.wait_for("the geometry of " + SETTINGS, lambda: p.display.geometry(win.id))
    p.click(win.id, MONTH_ARROW[0], g[3] - MONTH_ARROW[1], "the 月 list's arrow")
    # The list's popup (no window of the manager's) on the screen takes the keys.
    p.wait_for("the 月 list's popup after a click of its arrow", p.popup)
    p.display.activate(win.id, SETTINGS)
    if not p.display.type("Down") or not p.display.type("Return"):
        p.fail("xdotool could not choose 2 in the 月 list")
    p.answer_boxes("月 1 → 2", ["保存確認", "確認", "保存", "日付変更時のご注意"], hold=(SETTINGS,))
    p.close(win, SETTINGS)
    after = p.sheet("after the change of month")
    if after.period() != ("2027", "2"):
        p.fail("the sheet shows %s after the change of month, not 2027/2" % (after.period(),))
    codes = kinds(folder)
    rest = ""
    shown = {(i, d): codes.get(t, -1) for (i, d), t in january.cells(rest).items()}
    held = stored(folder, 2027, 1)
    if held != shown:
        bad = sorted(k for k in set(held) | set(shown) if held.get(k) != shown.get(k))
        p.fail("January stored is not the sheet's January: %d of %d cells differ (%s …)" % (len(bad), len(shown), bad[:5]))
    print("  %s: January stored as the sheet showed it (%d cells)" % (p.name, len(held)), flush=True)
    p.exit("ファイル → 終了 after the change of month", [])
    return after


def fresh_start(run_, display, folder, after):
    p = Ward(run_, display, folder, "ward_fresh")
    p.wait_started()
    fresh = p.sheet("the second start")
    if fresh.block() != after.block():
        diff = [(a, b) for a, b in zip(after.block(), fresh.block()) if a != b]
        p.fail("the sheet after the change of month is not a start's on February: %d rows differ, first: %s"
               % (len(diff), diff[:1]))
    filled = sum(1 for t in fresh.cells("").values() if t)
    print("  %s: the change of month left the sheet a start shows (%d members, %d cells filled)"
          % (p.name, len(fresh.members()), filled), flush=True)
    p.exit("ファイル → 終了 after the second start", [])


def members_outside(p, folder):
    p.create("シフト表作成")
    before = p.sheet("before the members' order changes")
    sql(folder, "UPDATE \"T_名簿\" SET \"並び順\" = 100000 - \"ID\";")
    p.menu("強制更新", ["Right", "Right", "Down", "Down", "Down", "Down", "Down", "Return"])
    p.answer_boxes("強制更新", ["ロスタリオ"])
    after = p.sheet("after 強制更新")
    order = [line for line in sql(folder, "SELECT \"ID\" FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0 "
                                          "ORDER BY COALESCE(\"並び順\", 9999999), \"ID\";")]
    if after.members() != order:
        p.fail("the sheet lists %s after 強制更新, the database %s" % (after.members()[:5], order[:5]))
    if after.members() == before.members():
        p.fail("the members' order did not change")
    if after.cells("") != before.cells(""):
        moved = sorted({i for (i, d), t in after.cells("").items() if before.cells("").get((i, d)) != t})
        p.fail("after 強制更新, %d members' rows hold another roster: %s" % (len(moved), moved[:5]))
    print("  %s: 強制更新 listed the members in the database's new order, each with his cells (%d cells)"
          % (p.name, len(after.cells(""))), flush=True)
    p.exit("ファイル → 終了 after 強制更新", ["保存確認", "確認", "保存"])
    codes = kinds(folder)
    shown = {(i, d): codes.get(t, -1) for (i, d), t in after.cells("").items()}
    held = stored(folder, 2027, 1)
    if held != shown:
        bad = sorted(k for k in set(held) | set(shown) if held.get(k) != shown.get(k))
        run.fail("%s: the exit's save stored %d of %d cells under another member or kind (%s …)"
                 % (p.name, len(bad), len(shown), bad[:5]))
    print("  %s: the exit's save stored every member's cells under his own ID (%d cells)" % (p.name, len(held)),
          flush=True)


def main():
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", SAMPLE)
    sql(folder, "UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = 0;")
    p = Ward(run, display, folder, "ward")
    p.wait_started()
    after = change_of_month(p, folder)
    fresh_start(run, display, folder, after)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward_members", SAMPLE)
    sql(folder, "UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = 0;")
    p = Ward(run, display, folder, "ward_members")
    p.wait_started()
    members_outside(p, folder)
    run.finish("the change of month and the members' order changed outside")


run.guarded("the refresh on the desktop", main)
