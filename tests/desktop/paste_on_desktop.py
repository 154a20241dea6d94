#!/usr/bin/env python3
"""Every way a paste comes, from a clipboard that offers nothing, in every
kind of place that takes one, on a real X display under a window manager
(desktop.py), on the ward.

A paste offers nothing on a display nobody has copied on (neither the
clipboard nor X11's selection has an owner: the test makes sure) and once
the program that copied has ended. Qt's text boxes ended the program with
SIGSEGV there, by a key as by a menu's 貼り付け. Each place takes each of
its ways: Ctrl+V, Shift+Insert, the middle button (X11's paste of the
selection), its context menu's 貼り付け. First all of them on the fresh
display: a standard context menu (Qt's, of a text or a line box) shows
貼り付け off there (its key P leaves the menu open, Esc closes it); the
program's own menus (the script editor's, the roster sheet's, the daily
needs grid's) paste nothing. Then again, each time after another program
(clipboard_owner.py, owner of the clipboard and of the selection) copied a
text, the place's context menu opened (貼り付け on) and that program ended
while the menu stood open: then 貼り付け, or Esc and the key or the middle
button. After each the program must be alive and idle and show no box. The
places:

- 作成日・動作設定 (its button): 説明 and 概要 (text boxes); on
  カスタマイズ 事業所名 (a line box), the formula of 行列ハイライト's
  condition (a text box: 行列ハイライト ticked, 詳細, the box made
  editable by a double click; then Cancel and 行列ハイライト as before), and
  クエリー１'s SQL (a text box, opened by クエリー１ ▽). Esc then closes
  the window without a question: nothing was pasted.
- 要員設定 (データ menu): the daily needs grid (Ctrl+V, its own menu), and
  on ユーザースクリプト the script editor (使用しない unticked; its own
  menu). Esc then asks only whether to close without saving (確認: the
  use switch changed); OK closes the window.
- 名簿設定 (データ menu): the grid (the keys) and its cell editor (F2).
  Esc closes the editor, Esc again the window, without a question.
- The roster sheet: its active cell (the keys, its own menu) and the cell
  editor (F2), closed with Esc.

Usage: paste_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import ctypes
import os
import select
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 1200  # seconds for everything: the watchdog (some 300 alone)
OWNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard_owner.py")
COPIED = "他のプログラムでコピーした文"
MENU_LIMIT = 30  # seconds for a context menu to show or go
SETTINGS, STAFFING, ROSTER_EDITOR = "作成日・動作設定", "要員設定", "名簿設定"

# Where the places are, in their window's own area at 1024x768.
# 作成日・動作設定: its tabs, and on them the boxes and what opens them.
TAB_DATE, TAB_CUSTOMIZE = (49, 24), (614, 24)
DESCRIPTION, SUMMARY = (380, 333), (380, 87)
OFFICE_NAME = (492, 111)
HIGHLIGHT, HIGHLIGHT_DETAIL, FORMULA, FORMULA_CANCEL = (209, 231), (209, 257), (372, 359), (630, 391)
QUERY_1_OPEN, QUERY_1 = (75, 539), (372, 544)
# 要員設定: the first need of the first day, the script tab, its 使用しない
# and a point in the script editor.
DAILY_CELL, SCRIPT_TAB, SCRIPT_UNUSED, SCRIPT = (119, 78), (713, 412), (215, 487), (399, 670)
# 名簿設定: 氏名 of the first member.
ROSTER_NAME = (222, 107)
# The roster window: the active cell (the first member's first day).
SHEET_CELL = (134, 148)

# The kinds of context menu: Qt's own, of a text or a line box (貼り付け
# by its key, off on the fresh display), and the program's own, whose
# 貼り付け is always on.
STANDARD = ("p",)
SCRIPT_MENU = ("Down", "Down", "Return")  # コピー, 貼り付け
SHEET_MENU = ("p",)  # 貼り付け(&P)
GRID_MENU = ("Down", "Down", "Down", "Return")  # 入力, コピー, 貼り付け

run = desktop.Run(OUT, WHOLE_LIMIT)


class Place:
    """A place that takes a paste: what it is, where it lies in its window
    (None: where the window's focus is), the keys that paste there, whether
    the middle button does, the keys that choose its context menu's
    貼り付け (None: it has no menu) and whether that menu is the program's
    own (else Qt's)."""

    def __init__(self, what, at, keys=("ctrl+v", "shift+Insert"), middle=True, menu=STANDARD, own_menu=False):
        self.what, self.at, self.keys, self.middle, self.menu = what, at, keys, middle, menu
        self.standard = bool(menu) and not own_menu

    def routes(self):
        return list(self.keys) + (["middle"] if self.middle else []) + (["menu"] if self.menu else [])


def selection_owners(display):
    """The owners of the clipboard and of X11's selection (0: none)."""
    x = desktop.xlib()
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    dpy = x.XOpenDisplay((":%d" % display.number).encode())
    if not dpy:
        run.fail("the display :%d could not be opened" % display.number)
    try:
        return [x.XGetSelectionOwner(dpy, x.XInternAtom(dpy, name, 0)) for name in (b"CLIPBOARD", b"PRIMARY")]
    finally:
        x.XCloseDisplay(dpy)


class CopyingProgram:
    """Another program that has copied a text (clipboard_owner.py): it
    owns the clipboard and the selection until end() ends it."""

    def __init__(self, display):
        self.display = display
        self.proc = run.start([sys.executable, "-B", OWNER, COPIED], env=display.env(), stdout=subprocess.PIPE)
        ready, _, _ = select.select([self.proc.stdout], [], [], desktop.STEP_LIMIT)
        line = self.proc.stdout.readline().decode() if ready else ""
        if not line.startswith("owner "):
            run.fail("the copying program did not take the clipboard (%r, exit code %s)" % (line, self.proc.poll()))
        self.owner = int(line.split()[1], 16)
        if selection_owners(display) != [self.owner, self.owner]:
            run.fail("the copying program does not own the clipboard and the selection: %s" % selection_owners(display))

    def end(self):
        """Ends it, as a program closed ends, and waits until neither the
        clipboard nor the selection has an owner."""
        self.proc.terminate()
        self.proc.wait(timeout=desktop.STEP_LIMIT)
        self.proc.stdout.close()
        run.children.remove(self.proc)  # reaped: never signalled again
        run.wait_for("the clipboard and the selection without an owner after the copying program ended",
                     lambda: selection_owners(self.display) == [0, 0])


class Ward(desktop.Program):
    def context_menu(self):
        """The id of a menu of its own on the screen (a window of the root
        the window manager does not manage, a tooltip's left out), or
        None."""
        out = self.display.ask("xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--pid", str(self.pid))
        managed = self.display.windows()
        if out is None or managed is None:
            return None
        ids = {w.id for w in managed}
        for wid in (int(line) for line in out.split() if line.isdigit() and int(line) not in ids):
            kind = self.display.ask("xprop", "-id", str(wid), "-notype", "_NET_WM_WINDOW_TYPE") or ""
            if kind and "_NET_WM_WINDOW_TYPE_TOOLTIP" not in kind:
                return wid
        return None

    def menu_shown(self, what):
        return self.run.wait_for("%s: the context menu of %s" % (self.name, what), self.context_menu, MENU_LIMIT,
                                 self.describe)

    def open_menu(self, win, place):
        """A right click on the place: its context menu (its id)."""
        x, y = place.at if place.at else SHEET_CELL
        if not self.display.xdo("mousemove", "--window", "0x%x" % win.id, str(x), str(y), "click", "3"):
            self.fail("xdotool could not click the right button on " + place.what)
        return self.menu_shown(place.what)

    def menu_gone(self, menu, after):
        self.run.wait_for("%s: the context menu gone after %s" % (self.name, after),
                          lambda: self.context_menu() != menu, MENU_LIMIT, self.describe)

    def type_to(self, win, keys, what):
        self.display.activate(win.id, win.name)
        if not self.display.type(*keys):
            self.fail("xdotool could not type %s to %s" % (" ".join(keys), what))

    def choose_paste(self, menu, place, on):
        """The keys of 貼り付け to the menu shown: it goes (貼り付け on), or
        stays (off: then Esc)."""
        if not self.display.type(*place.menu):
            self.fail("xdotool could not choose 貼り付け in the menu of " + place.what)
        if on:
            self.menu_gone(menu, "its 貼り付け")
            return
        self.quiet("%s's menu after P with 貼り付け off" % place.what, lambda: True)
        if self.context_menu() != menu:
            self.fail("the menu of %s took P: 貼り付け was on on a display nobody has copied on" % place.what)
        self.display.type("Escape")
        self.menu_gone(menu, "Esc")

    def paste(self, win, place, route, fresh):
        """One way of a paste to the place: on the fresh display, or after
        the copying program ended while the place's menu stood open (before
        the key or the middle button, Esc closed the menu)."""
        menu = None
        if not fresh:
            copying = CopyingProgram(self.display)
            if place.menu:
                menu = self.open_menu(win, place)
            copying.end()
        if route == "menu":
            if menu is None:
                menu = self.open_menu(win, place)
            self.choose_paste(menu, place, on=not (fresh and place.standard))
        else:
            if menu is not None:
                self.display.type("Escape")
                self.menu_gone(menu, "Esc")
            if route == "middle":
                x, y = place.at
                if not self.display.xdo("mousemove", "--window", "0x%x" % win.id, str(x), str(y), "click", "2"):
                    self.fail("xdotool could not click the middle button on " + place.what)
            else:
                self.type_to(win, [route], place.what)
        self.quiet("idle after %s in %s" % (route, place.what), lambda: True)
        self.alive()

    def paste_every_way(self, win, place, fresh):
        """Each way the place takes a paste: the program lives and shows no box."""
        started = time.monotonic()
        if place.at:
            self.click(win.id, place.at[0], place.at[1], place.what)
        for route in place.routes():
            self.paste(win, place, route, fresh)
            self.no_box("%s in %s" % (route, place.what), hold=(win.name,))
        print("  %s: %s %s: the program lives (%.1f s)"
              % (place.what, ", ".join(r.replace("menu", "the menu's 貼り付け").replace("middle", "the middle button")
                                        for r in place.routes()),
                 "on the fresh display" if fresh else "after the owner left", time.monotonic() - started), flush=True)

    def no_box(self, after, hold=()):
        """No window of its own but the main, the roster window and hold."""
        def listed():
            others = self.others()
            return None if others is None else [[w for w in others if w.name not in hold and not w.notice]]
        shown = self.wait_for("the window list after " + after, listed)[0]
        if shown:
            self.fail("after %s: 「%s」" % (after, "」「".join(w.name for w in shown)))

    def open_window(self, title, how):
        self.settle(title)
        how()
        win = self.wait_for("the window " + title, lambda: self.window(title))
        self.quiet(title + " idle", lambda: True)
        return win

    def click_on(self, win, at, what, clicks=1):
        self.click(win.id, at[0], at[1], what, clicks)
        self.quiet("idle after a click on " + what, lambda: True)

    def closed(self, win, after):
        """The window gone after `after`, no box asked anything (the
        window itself may take a moment to go)."""
        def gone():
            boxes = self.boxes(hold=(win.name,))
            if boxes:
                self.fail("「%s」 after %s" % (boxes[0].name, after))
            return boxes is not None and self.window_gone(win.id)
        self.wait_for("%s gone after %s" % (win.name, after), gone)

    # --- the places

    def settings(self, fresh):
        win = self.open_window(SETTINGS, lambda: self.press(SETTINGS, 0, 2130, 2595, 420))
        self.click_on(win, TAB_DATE, "the tab 日付設定")
        for place in (Place(SETTINGS + "'s 説明", DESCRIPTION), Place(SETTINGS + "'s 概要", SUMMARY)):
            self.paste_every_way(win, place, fresh)
        self.click_on(win, TAB_CUSTOMIZE, "the tab カスタマイズ")
        self.paste_every_way(win, Place(SETTINGS + "'s 事業所名", OFFICE_NAME), fresh)
        self.click_on(win, HIGHLIGHT, "行列ハイライト")
        self.click_on(win, HIGHLIGHT_DETAIL, "行列ハイライト's 詳細")
        self.click_on(win, FORMULA, "the formula of 行列ハイライト (a double click makes it editable)", clicks=2)
        self.paste_every_way(win, Place(SETTINGS + "'s formula of 行列ハイライト", FORMULA), fresh)
        self.click_on(win, FORMULA_CANCEL, "the formula's Cancel")
        self.click_on(win, HIGHLIGHT, "行列ハイライト, as it was")
        self.click_on(win, QUERY_1_OPEN, "クエリー１ ▽")
        self.paste_every_way(win, Place(SETTINGS + "'s SQL of クエリー１", QUERY_1), fresh)
        self.close(win, SETTINGS)
        self.closed(win, "Esc to " + SETTINGS)

    def staffing(self, fresh):
        win = self.open_window(STAFFING, lambda: self.menu("データ → " + STAFFING,
                                                           ["Right", "Down", "Down", "Down", "Down", "Return"]))
        self.paste_every_way(win, Place(STAFFING + "'s daily needs", DAILY_CELL, keys=("ctrl+v",), middle=False,
                                        menu=GRID_MENU, own_menu=True), fresh)
        self.click_on(win, SCRIPT_TAB, "the tab ユーザースクリプト")
        self.click_on(win, SCRIPT_UNUSED, "使用しない (unticked)")
        self.paste_every_way(win, Place(STAFFING + "'s script editor", SCRIPT, menu=SCRIPT_MENU, own_menu=True), fresh)
        # 使用しない unticked: Esc asks whether to close without saving; OK.
        self.type_to(win, ["Escape"], STAFFING)
        asked = self.wait_for("確認 after Esc to " + STAFFING, lambda: ([w for w in self.boxes() or []
                                                                          if w.name == "確認"] or [None])[0])
        # The box is the active window by itself after Esc to the editor,
        # and after a click on the editor it blocks, and takes the first keys.
        self.refused_click(asked, win.id, DAILY_CELL[0], DAILY_CELL[1], STAFFING + "'s daily needs")
        self.answer(asked, ["shift+Tab", "Return"], "確認's OK", again=False)
        self.closed(win, "確認's OK")

    def roster_editor(self, fresh):
        win = self.open_window(ROSTER_EDITOR, lambda: self.menu("データ → " + ROSTER_EDITOR,
                                                                ["Right", "Down", "Up", "Up", "Return"]))
        self.paste_every_way(win, Place(ROSTER_EDITOR + "'s grid", ROSTER_NAME, middle=False, menu=None), fresh)
        self.type_to(win, ["F2"], "the grid")
        self.quiet("the cell editor of " + ROSTER_EDITOR, lambda: True)
        self.paste_every_way(win, Place(ROSTER_EDITOR + "'s cell editor", ROSTER_NAME), fresh)
        self.type_to(win, ["Escape"], "the cell editor")
        self.quiet("the cell editor closed", lambda: True)
        self.type_to(win, ["Escape"], ROSTER_EDITOR)
        self.closed(win, "Esc to " + ROSTER_EDITOR)

    def sheet(self, fresh):
        # The roster window made the active one without a click (a click
        # on it brings the main window up above it): the keys go to its
        # active cell.
        self.settle("the roster sheet")
        roster = desktop.Win(self.roster, self.pid, "the roster sheet", None)
        self.paste_every_way(roster, Place("the roster sheet", None, middle=False, menu=SHEET_MENU, own_menu=True), fresh)
        self.type_to(roster, ["F2"], "the roster sheet")
        self.quiet("the roster sheet's cell editor", lambda: True)
        self.paste_every_way(roster, Place("the roster sheet's cell editor", SHEET_CELL), fresh)
        self.type_to(roster, ["Escape"], "the cell editor")
        self.settle("the roster sheet's cell editor closed")


def main():
    display = desktop.Display(run, "1024x768")
    if any(selection_owners(display)):
        run.fail("the fresh display's clipboard or selection has an owner: %s" % selection_owners(display))
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", "病棟_30名.mdb")
    p = Ward(run, display, folder, "ward")
    p.wait_started()
    for fresh in (True, False):
        started = time.monotonic()
        p.settings(fresh)
        p.staffing(fresh)
        p.roster_editor(fresh)
        p.sheet(fresh)
        if fresh and any(selection_owners(display)):
            p.fail("the clipboard or the selection got an owner on the way: %s" % selection_owners(display))
        p.alive()
        print("  ward: every paste %s taken as nothing (%.1f s)"
              % ("on the fresh display" if fresh else "after the owner left", time.monotonic() - started), flush=True)
    run.finish("desktop: every way of a paste from a clipboard that offers nothing, in every kind of place")


if __name__ == "__main__":
    run.guarded("the test", main)
