#!/usr/bin/env python3
"""公開用HTML生成 with its window dragged off the main window, on a real X
display under a window manager (desktop.py): nothing of the main window or
the roster sheet starts or takes an edit while the site is made, and the
run's last box takes the first key a planner types.

The ward on December 2026, a stored month, which the start shows (its
roster stored: nothing unsaved); the site's folder and its sections (総合
シフト表, 日別シフト, 時間帯別: some sixty pictures of the sheet) set in the
database with sqlcipher. ファイル → 公開用HTML生成 by the keyboard; its
window 公開用HTML作成 moved by the window manager to the screen's bottom
left, away from the main window, and 作成開始 pressed from the keyboard.
While the run's progress window shows, the planner clicks シフト表作成 and
作成日・動作設定 on the main window, clicks a member's cell of the sheet and
types into it, and last clicks 要員数設定 on the main window and moves the
pointer on. The run goes on to its end and its last box (the time it took)
is the only box it shows (a key the sheet took would show the sheet's own
box); it is the active window by itself and takes the Return typed a
second after it shows, and the main window stands where it stood. The browser is asked to
show the site (a stand-in for xdg-open notes what it was asked). A second
run, with 要員数設定 clicked inside it, has the covered main window
clicked while its last box stands: the box is the active window again by
itself and takes the first Return. At no time does a creation start
(シフト表作成開始 in log.txt) or a window of 作成日・動作設定 show; after the
runs ファイル → 終了 asks nothing (no 保存確認: the sheet took no edit) and
the program ends with 0. (The menus, which the run's own windows close as
soon as they open, are left to the busy test of tests/app.)

Usage: site_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
WHOLE_LIMIT = 900  # seconds for everything: the watchdog (some 70 alone)
SAMPLE = "病棟_30名.mdb"
SITE_WINDOW = "公開用HTML作成"
SETTINGS = "作成日・動作設定"
STAFFING = "要員設定"  # the window of 要員数設定
# The window the run shows for a moment, under its progress window, to
# read the shift kinds' page (a busy machine may leave it on the screen
# long enough to be seen).
KINDS = "勤務種別表"
# 総合シフト表, 日別シフト and 時間帯別 (the positions of T_保守.HTML_ITEM).
SECTIONS = "10110000000"

run = desktop.Run(OUT, WHOLE_LIMIT)


class Ward(desktop.Program):
    def creations(self):
        return self.log("log.txt").count("シフト表作成開始")

    def nothing_inside(self, step):
        """No creation started, no window of 作成日・動作設定 or 要員数設定."""
        if self.creations():
            self.fail("%s: シフト表作成 started inside the site's run" % step)
        for title in (SETTINGS, STAFFING):
            if any(w.name.startswith(title) for w in self.others() or []):
                self.fail("%s: %s opened inside the site's run" % (step, title))

    def progress(self):
        """The run's progress window (a notice of the program's that is
        not its main or roster window), or None."""
        found = [w for w in self.others() or [] if w.notice]
        return found[0] if found else None


def site_run(p, display, screen, inside):
    """ファイル → 公開用HTML生成, its window moved off the main window and
    作成開始 pressed from the keyboard; inside() is called while the run's
    progress window shows. The run's last box, the only box it shows, once
    it has shown (the planner's clicks and keys inside the run started
    nothing)."""
    p.menu("ファイル → 公開用HTML生成", ["Down", "Up", "Up", "Return"])
    win = p.wait_for(SITE_WINDOW + " after ファイル → 公開用HTML生成", lambda: p.window(SITE_WINDOW))
    g = p.wait_for("the geometry of " + SITE_WINDOW, lambda: display.geometry(win.id))

    def move():
        if not display.xdo("windowmove", "--sync", "0x%x" % win.id, "0", str(screen[3] - g[3] - 60)):
            p.fail("xdotool could not move " + SITE_WINDOW)
    move()
    main_g = p.wait_for("the geometry of the main window", lambda: display.geometry(p.main))

    def apart():
        now = display.geometry(win.id)
        if now and (now[0] + now[2] <= main_g[0] or now[0] >= main_g[0] + main_g[2] or
                    now[1] + now[3] <= main_g[1] or now[1] >= main_g[1] + main_g[3]):
            return True
        # Placed again after the move (a busy machine may show the window
        # and place it after the move went through): moved once more.
        if now:
            move()
        return False
    p.wait_for(SITE_WINDOW + " moved off the main window", apart)

    # 作成開始 from the keyboard: the first control has the focus, and
    # shift+Tab goes round to 閉じる, then to 作成開始.
    display.activate(win.id, SITE_WINDOW)
    if not display.type("shift+Tab", "shift+Tab", "space"):
        p.fail("xdotool could not press 作成開始")
    p.wait_for("the site's progress window after 作成開始", p.progress)
    started = time.monotonic()
    inside()
    if not p.progress():
        p.fail("the run ended before the planner's clicks were made (%.1f s): no check" % (time.monotonic() - started))
    print("  ward_site: inside the run (%.1f s): the planner's clicks and keys made" % (time.monotonic() - started),
          flush=True)

    # The run's end: its last box, the time it took.
    def last_box():
        p.nothing_inside("during the run")
        boxes = p.boxes(hold=(SITE_WINDOW,) + ((KINDS,) if p.progress() else ()))
        return boxes[0] if boxes else None
    box = p.wait_for("the site's last box", last_box)
    print("  ward_site: the run's last box after %.1f s" % (time.monotonic() - started), flush=True)
    if box.name != "ロスタリオ":
        p.fail("the site's run showed 「%s」, not only its last box ロスタリオ" % box.name)
    return box


def site_made(p, site, shown, runs):
    """After the run: its window closed, nothing started, the browser asked
    (once a run) for the site's index.html."""
    p.wait_for(SITE_WINDOW + " closed after the run", lambda: p.window(SITE_WINDOW) is None)
    p.settle("the next step")
    p.nothing_inside("after the run")
    asked = open(shown, encoding="utf-8").read().count("index.html") if os.path.exists(shown) else 0
    if asked != runs:
        p.fail("the browser was asked for the site's index.html %d time(s) after %d run(s)" % (asked, runs))
    if not os.path.exists(os.path.join(site, "ShiftHtml", "index.html")):
        p.fail("the site has no index.html")


def main():
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, "ward_site", SAMPLE)
    site = os.path.join(folder, "site")
    os.makedirs(site)
    desktop.sqlcipher(run, folder, "UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = 12, \"月日数\" = 31; "
                      "UPDATE \"T_保守\" SET \"HTML_PATH\" = '%s', \"HTML_ITEM\" = '%s';" % (site, SECTIONS))
    # The browser the run asks for the site: a stand-in that notes the
    # address, first in the program's PATH.
    shown = os.path.join(folder, "browser.txt")
    tools = os.path.join(folder, "tools")
    os.makedirs(tools)
    with open(os.path.join(tools, "xdg-open"), "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\necho \"$1\" >> '%s'\n" % shown)
    os.chmod(os.path.join(tools, "xdg-open"), 0o755)
    p = Ward(run, display, folder, "ward_site",
             env_extra={"PATH": tools + os.pathsep + os.environ.get("PATH", "")})
    p.wait_started()
    screen = p.wait_for("the screen's size", lambda: display.geometry(display_root(display)))
    before = p.creations()

    # The first run: the planner clicks シフト表作成 and 作成日・動作設定 on
    # the covered main window, clicks a member's cell of the sheet and
    # types into it, and last clicks 要員数設定 on the main window and moves
    # the pointer on; the last box is the active window by itself and takes
    # the Return typed a second after it shows; the main window stays where
    # it was.
    def clicks_and_keys():
        p.press("シフト表作成", 0, 30, 2595, 540)
        p.press(SETTINGS, 0, 2130, 2595, 420)
        roster = p.wait_for("the geometry of the roster window", lambda: display.geometry(p.roster))
        p.click(p.roster, roster[2] * 3 // 10, roster[3] * 2 // 5, "a member's cell of the sheet")
        if not display.type("A", "Return"):
            p.fail("xdotool could not type into the sheet")
        p.covered_click()
    box = site_run(p, display, screen, clicks_and_keys)
    p.answer(box, ["Return"], "OK a second after it shows, after clicks inside the run", again=False)
    site_made(p, site, shown, 1)
    p.stayed("after the first run")
    print("  ward_site: the first run went on to its end; nothing started inside it", flush=True)

    # The second run: 要員数設定 clicked inside it, and the covered main
    # window clicked while the last box stands; the box is the active
    # window again by itself and takes the first Return.
    box = site_run(p, display, screen, lambda: p.covered_click())
    main_g = p.wait_for("the geometry of the main window", lambda: display.geometry(p.main))
    p.refused_click(box, p.main, main_g[2] // 2, main_g[3] - 10, "the covered main window")
    p.answer(box, ["Return"], "OK after a refused click", again=False)
    site_made(p, site, shown, 2)
    p.stayed("after the second run")
    if before != p.creations():
        p.fail("シフト表作成 started")
    print("  ward_site: the second run went on to its end; its last box took the key after a refused click", flush=True)

    # ファイル → 終了: nothing unsaved, no question.
    p.menu("ファイル → 終了", ["Down", "Up", "Return"])
    p.answer_boxes("ファイル → 終了", [])
    p.run.wait_for("the program's end after ファイル → 終了", lambda: p.proc.poll() is not None, seen=p.describe)
    if p.proc.returncode != 0:
        p.fail("the program ended with exit code %s" % p.proc.returncode)
    run.finish("desktop: 公開用HTML生成 twice with its window off the main window: nothing started or edited inside "
               "it, its last box took the first key")


def display_root(display):
    """The root window's id."""
    out = display.ask("xwininfo", "-root")
    for line in (out or "").splitlines():
        if "Window id:" in line:
            return int(line.split("Window id:")[1].split()[0], 16)
    return 0


if __name__ == "__main__":
    run.guarded("the test", main)
