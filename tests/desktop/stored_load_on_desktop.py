#!/usr/bin/env python3
"""ファイル → シフト表読込 with an unsaved roster, on a real X display under a
window manager (desktop.py): the boxes it shows open above the 既存シフト読込
window, which stays on top of the program's other windows.

The ward, started with the order probe preloaded; シフト表作成 run to its
作成完了, its roster not stored. Then ファイル → シフト表読込 by the keyboard
and one click of 読み込み on the newest stored month (December 2026) in
既存シフト読込: 保存確認, answered はい, then the save's 確認 and 保存 (保存完了！),
each answered with its default button. At each box's first look, the
window manager's order (_NET_CLIENT_LIST_STACKING) must show it at the top:
above 既存シフト読込 and every other window. Then the load runs and the window closes; the database,
read with sqlcipher, holds January's roster as saved and December as the
period; no chain of owners loops (the probe).

Usage: stored_load_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES PROBE_LIBRARY OUT_DIR
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, PROBE, OUT = (os.path.abspath(a) for a in sys.argv[1:6])
WHOLE_LIMIT = 900  # seconds for everything: the watchdog (some 20 alone)
LOADER = "既存シフト読込"
# 読み込み, the first button of the loader's bottom row, from its bottom left.
LOAD_BUTTON = (45, 22)

run = desktop.Run(OUT, WHOLE_LIMIT)


class Ward(desktop.Program):
    def loader(self):
        return self.window(LOADER)

    def open_loader(self):
        """ファイル → シフト表読込: its fifth item shown on the ward."""
        self.menu("ファイル → シフト表読込", ["Down", "Down", "Down", "Down", "Down", "Return"])
        return self.wait_for(LOADER + " after ファイル → シフト表読込", self.loader)

    def box_on_top(self, title, after):
        """The box titled title, once shown, at the top of the window
        manager's order: above the loader and every other window (no window
        can cover it); any other box fails the step."""
        def shown():
            boxes = self.boxes(hold=(LOADER,))
            if boxes is None:
                return None
            if any(b.name != title for b in boxes):
                self.fail("after %s: %s" % (after, ", ".join("「%s」" % b.name for b in boxes)))
            return boxes[0] if boxes else None
        box = self.wait_for("%s after %s" % (title, after), shown)
        wins = self.wait_for("the window list", self.windows)
        ids = [w.id for w in wins]
        if box.id not in ids:
            self.fail("%s is gone from the window list" % title)
        over = wins[ids.index(box.id) + 1:]
        if over:
            self.fail("%s is under %s" % (title, ", ".join(map(repr, over))))
        print("  %s: %s above %s and every other window of the program" % (self.name, title, LOADER), flush=True)
        return box


def stored(folder, sql):
    return (desktop.sqlcipher(run, folder, sql) or [""])[-1]


def main():
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward", "病棟_30名.mdb")
    p = Ward(run, display, folder, "ward", probe=PROBE)
    p.wait_started()
    p.create("シフト表作成")

    started = time.monotonic()
    loader = p.open_loader()
    g = p.wait_for("the geometry of " + LOADER, lambda: display.geometry(loader.id))
    p.click(loader.id, LOAD_BUTTON[0], g[3] - LOAD_BUTTON[1], "読み込み")
    p.answer(p.box_on_top("保存確認", "読み込み"), ["Return"], "保存確認's はい")
    p.answer(p.box_on_top("確認", "保存確認's はい"), ["Return"], "確認's OK")
    p.answer(p.box_on_top("保存", "確認's OK"), ["Return"], "保存完了's OK")
    p.wait_for("%s closed after the load" % LOADER, lambda: p.others() is not None and p.loader() is None)
    p.settle("the end")
    p.check("シフト表読込 with its save", started)

    january = stored(folder, "SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" BETWEEN '2027-01-01' AND '2027-01-31';")
    period = stored(folder, "SELECT \"作成年\" || '/' || \"作成月\" FROM \"T_PrimeData\";")
    if january != "930" or period != "2026/12":
        run.fail("the database after the load: %s rows of January (930 saved), the period %s (2026/12)"
                 % (january, period))
    run.finish("desktop: シフト表読込's 保存確認 and the save's boxes above %s" % LOADER)


if __name__ == "__main__":
    run.guarded("the test", main)
