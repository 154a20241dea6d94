#!/usr/bin/env python3
"""The member roster editor 名簿設定 on a real X display under a window
manager (desktop.py), typed into as fast as a planner types.

The ward at 800x600, the program started with freed memory overwritten
(MALLOC_PERTURB_), so that a cell editor used after its deletion ends the
program rather than pass unseen. In 名簿設定 (データ → 名簿設定):

- 除外 of the last member, then the new-row line: 1, Return, Down, three
  rounds in one go, keys 300, 150, 100 and 40 ms apart. The new row's
  入力エラー (no ID) is answered as it comes. The program must live on and
  never tell Qt's "called with an editor that does not belong to this
  view"; ESC then drops the new row, and 閉じる closes the window without
  a question.
- A value typed into the new-row line and Up: 入力エラー, OK. 閉じる asks
  確認 once; its キャンセル (the default) keeps the window; × on the title
  bar asks again, and OK closes the window.
- ESC in the grid: a character typed into a cell, ESC: the cell's editor
  goes and the window stays; ESC again, with nothing typed left, closes
  the window as 閉じる does, without a question.

At the end the stored roster has the last member excluded (the rounds'
first Return wrote him) and no member more (sqlcipher).

Usage: roster_grid_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 900  # seconds for everything: the watchdog (some 20 alone)
TITLE = "名簿設定"
# In the window's own area (the same at 800x600 and larger): the 除外 cell
# of the first row, and the top 閉じる, from the right edge.
FIRST_CELL = (54, 107)
CLOSE_FROM_RIGHT = (51, 23)

run = desktop.Run(OUT, WHOLE_LIMIT)


class Ward(desktop.Program):
    def editor(self):
        return self.window(TITLE)

    def boxes(self, hold=(TITLE,)):
        """Its boxes, 名簿設定 not among them (None: ask again)."""
        return super().boxes(hold)

    def open_editor(self, step):
        self.menu("データ → 名簿設定 (%s)" % step, ["Right", "Down", "Up", "Up", "Return"])
        return self.wait_for("%s after データ → 名簿設定 (%s)" % (TITLE, step), self.editor)

    def keys(self, win, delay_ms, keys, what):
        """Keys to the window, delay_ms apart; a key left down is released."""
        self.display.activate(win.id, TITLE)
        if not self.display.xdo("key", "--clearmodifiers", "--delay", str(delay_ms), *keys):
            self.display.xdo("keyup", *keys)
            self.fail("xdotool could not type " + what)

    def to_last_member(self, win):
        """The 除外 cell of the last member: a click on the first row's,
        then Ctrl+End (the new-row line's last cell), Home, Up."""
        self.click(win.id, FIRST_CELL[0], FIRST_CELL[1], "the 除外 cell of the first row")
        self.keys(win, 100, ["ctrl+End", "Home", "Up"], "Ctrl+End Home Up")

    def press_close(self, win):
        """The top 閉じる of 名簿設定."""
        g = self.wait_for("the geometry of " + TITLE, lambda: self.display.geometry(win.id))
        self.click(win.id, g[2] - CLOSE_FROM_RIGHT[0], CLOSE_FROM_RIGHT[1], "閉じる")

    def answer_errors(self, step):
        """Answers each 入力エラー with its OK (Return) until none comes and
        the program is idle (quiet()); any other box fails the step."""
        def settled():
            boxes = self.boxes()
            if boxes is None:
                return False
            for b in boxes:
                if b.name != "入力エラー":
                    self.fail("%s: a box 「%s」 showed" % (step, b.name))
                self.answer(b, ["Return"], "入力エラー's OK after " + step)
            return not boxes
        self.quiet("no box left after " + step, settled)

    def box(self, title, after):
        def shown():
            boxes = self.boxes()
            if boxes and any(b.name != title for b in boxes):
                self.fail("after %s: %s" % (after, ", ".join("「%s」" % b.name for b in boxes)))
            return boxes[0] if boxes else None
        return self.wait_for("%s after %s" % (title, after), shown)

    def closed(self, after):
        """名簿設定 gone, and no box asked anything on the way."""
        def gone():
            boxes = self.boxes()
            if boxes:
                self.fail("%s asked 「%s」 after %s" % (TITLE, boxes[0].name, after))
            return boxes is not None and self.editor() is None
        self.wait_for("%s closed after %s" % (TITLE, after), gone)

    def stays_open(self, after):
        """名簿設定 still there once the program has done what the step
        left it to do (quiet()), and no box."""
        def still():
            boxes = self.boxes()
            if boxes:
                self.fail("%s asked 「%s」 after %s" % (TITLE, boxes[0].name, after))
            if boxes is None:
                return False
            if self.editor() is None:
                self.fail("%s closed after %s" % (TITLE, after))
            return True
        self.quiet("%s open after %s" % (TITLE, after), still)

    def told_foreign_editor(self):
        self.output.flush()
        with open(self.output.name, encoding="utf-8", errors="replace") as f:
            return [line for line in f.read().splitlines() if "does not belong to this view" in line]


def stored(folder, sql):
    """The last line sqlcipher answers to sql on the workplace database; a
    write of the program under way is waited for (its lock)."""
    return (desktop.sqlcipher(run, folder, sql) or [""])[-1]


def main():
    display = desktop.Display(run, "800x600")
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", "病棟_30名.mdb")
    members = stored(folder, 'SELECT COUNT(*) FROM "T_名簿";')
    p = Ward(run, display, folder, "ward", env_extra={"MALLOC_PERTURB_": "165"})
    p.wait_started()

    # The crash sequence, round after round, faster and faster.
    win = p.open_editor("the keys in the last rows")
    for delay in (300, 150, 100, 40):
        started = time.monotonic()
        p.to_last_member(win)
        p.keys(win, delay, ["1", "Return", "Down"] * 3, "1 Return Down")
        p.answer_errors("1 Return Down, %d ms apart" % delay)
        p.alive()
        told = p.told_foreign_editor()
        if told:
            p.fail("after 1 Return Down, %d ms apart, Qt told: %s" % (delay, told[0]))
        print("  1 Return Down ×3, keys %d ms apart: the program lives on (%.1f s)"
              % (delay, time.monotonic() - started), flush=True)
        # ESC (入力取り消し) drops the new row: nothing is asked after it.
        p.keys(win, 100, ["Escape"], "Esc")
    p.press_close(win)
    p.closed("ESC and 閉じる")
    print("  ESC dropped the new row; 閉じる closed 名簿設定 without a question", flush=True)

    # The new-row trap: 閉じる and × each ask once.
    win = p.open_editor("the new-row line left incomplete")
    p.click(win.id, FIRST_CELL[0], FIRST_CELL[1], "the 除外 cell of the first row")
    p.keys(win, 100, ["ctrl+End", "Home", "1", "Up"], "a value into the new-row line and Up")
    p.answer(p.box("入力エラー", "Up from the incomplete new row"), ["Return"], "入力エラー's OK")
    p.press_close(win)
    asked = p.box("確認", "閉じる")
    p.answer(asked, ["Return"], "確認's キャンセル")  # the default button
    if p.editor() is None:
        p.fail("確認's キャンセル closed %s" % TITLE)
    p.keys(win, 100, ["alt+F4"], "alt+F4 (the title bar's ×)")
    p.answer(p.box("確認", "×"), ["shift+Tab", "Return"], "確認's OK")
    p.closed("確認's OK")
    print("  an incomplete new row: 閉じる asked 確認 once (キャンセル kept the window), × asked again and OK closed it",
          flush=True)

    # ESC in the grid: what is typed goes first, then the window as 閉じる.
    win = p.open_editor("ESC in the grid")
    p.click(win.id, FIRST_CELL[0], FIRST_CELL[1], "the 除外 cell of the first row")
    p.keys(win, 100, ["x", "Escape"], "x and Esc in the cell")
    p.stays_open("Esc in the cell's editor")
    p.keys(win, 100, ["Escape"], "Esc in the grid")
    p.closed("Esc in the grid with nothing typed")
    print("  ESC in the grid: the cell's editor went first, then ESC closed 名簿設定 without a question", flush=True)

    p.alive()
    if p.told_foreign_editor():
        p.fail("Qt told: %s" % p.told_foreign_editor()[0])
    # What the editor's close left to do (the refresh and its writes) done.
    p.settle("the stored roster read")
    now = stored(folder, 'SELECT COUNT(*) FROM "T_名簿";')
    excluded = stored(folder, 'SELECT COALESCE("除外", 0) FROM "T_名簿" WHERE "ID" = 3006;')  # the last row
    if now != members or excluded in ("0", ""):
        run.fail("the stored roster: %s members (%s before), the last member's 除外 %r" % (now, members, excluded))
    run.finish("desktop: 名簿設定's grid at keys 300 to 40 ms apart, ESC, 閉じる and ×, ESC in the grid")


if __name__ == "__main__":
    run.guarded("the test", main)
