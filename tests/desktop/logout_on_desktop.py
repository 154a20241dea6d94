#!/usr/bin/env python3
"""A logout during シフト表作成, on a real X display under a window manager:
the display goes away under the running program, with SIGTERM or alone.

Three wards side by side, each on a display of its own (desktop.py),
started on the xcb platform and driven to シフト表作成 with one click; then,
as a session's end does it, the X server is killed at once:

- with SIGTERM sent to the program in the same moment, as soon as the
  run's line シフト表作成開始 is in log.txt;
- the same once the run shows a window of its own (its progress or 分析結果);
- alone, once the run shows a window of its own.

Each program must end by itself with exit code 1 (not by a signal, which a
crash is) and say in log.txt that the display went (or, with SIGTERM, end
with 0 when the exit on the signal ran to its end before the display was
missed); its output names no finding of a sanitizer; the database passes its integrity check, holds the
roster it held before the run (a roster not saved is not stored) and has
no lock file left beside it.

Then a change committed while the program is idle survives its end
without the exit. January is stored (December's roster as January's) and
its conditions copied as the exit copies them; started, the program shows
January; 夜 is renamed N in the kinds table, as 勤務種別設定 commits
it; then the program is killed (SIGKILL), or its display taken away (the X
server killed: exit code 1, January's copy taken as the exit takes it).
The next start on a display of its own must leave the kinds table with N
and without 夜, say in log.txt that it kept the month's live conditions,
and the stored roster must stay as it was.

Usage: logout_on_desktop.py APP_DIR DBGEN SAMPLE_SOURCES OUT_DIR
"""
import os
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

APP, DBGEN, SOURCES, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
SAMPLE = "病棟_30名.mdb"
WHOLE_LIMIT = 900  # seconds for everything: the watchdog (some 5 alone)
END_LIMIT = 600  # seconds for a program to end once its display is gone
SAID = "画面との接続が切れました"
SIGTERM_SAID = "SIGTERM を受け取りました"

run = desktop.Run(OUT, WHOLE_LIMIT)


def database(folder):
    return os.path.join(folder, "Shift", "App_Data", "shift_db.mde")


def read_database(folder):
    """(integrity check's answer, the stored roster of the period as
    "ID,day,shift" lines) of the workplace database (no program on it)."""
    return (desktop.sqlcipher(run, folder, "PRAGMA integrity_check;") or [""])[0], desktop.stored_roster(run, folder)


def logout(name, with_sigterm, in_run):
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, name, SAMPLE)
    _, stored = read_database(folder)
    p = desktop.Program(run, display, folder, name)
    p.wait_started()
    p.start_creation("シフト表作成")
    if in_run:
        p.wait_for("a window of the run (its progress or 分析結果)",
                   lambda: any(w.name in ("ロスタリオ", "分析結果") for w in p.others() or []))
    # The session ends: the program told to end and the display gone in
    # the same moment. The display's windows cannot be asked about any more.
    if with_sigterm:
        p.proc.send_signal(signal.SIGTERM)
    display.server.send_signal(signal.SIGKILL)
    what = "%s (%s, %s)" % (name, "SIGTERM and the display gone" if with_sigterm else "the display gone",
                            "in the run" if in_run else "at the run's start")
    try:
        code = p.proc.wait(timeout=END_LIMIT)
    except subprocess.TimeoutExpired:
        p.fail("the program did not end within %d s after its display went" % END_LIMIT)
    p.output.flush()
    with open(p.output.name, encoding="utf-8", errors="replace") as f:
        output = f.read()
    for finding in ("Sanitizer", "runtime error:"):
        if finding in output:
            run.fail("%s: the output names a finding (%s):\n%s" % (what, finding, output[-3000:]))
    log = p.log("log.txt")
    # The exit on SIGTERM may also have run to its end before the program
    # heard of the display (a busy machine): exit code 0, its own line.
    if code == 0 and with_sigterm and SIGTERM_SAID in log and SAID not in log:
        ended = "the exit on SIGTERM ran to its end before the display was missed: exit code 0"
    elif code == 1 and SAID in log:
        ended = "ended with exit code 1, the display's loss in log.txt"
    elif code < 0:
        run.fail("%s: the program ended by signal %d; its output:\n%s" % (what, -code, output[-3000:]))
    else:
        run.fail("%s: the program ended with exit code %d, and log.txt does not say why:\n%s" % (what, code, log[:1000]))
    if os.path.exists(database(folder) + ".lock"):
        run.fail("%s: the database's lock file is left" % what)
    check, now = read_database(folder)
    if check != "ok":
        run.fail("%s: the database fails its integrity check: %s" % (what, check))
    if now != stored:
        run.fail("%s: the stored roster changed (%d cells, %d before)" % (what, len(now), len(stored)))
    print("  %s: %s; the database whole and as stored, no lock left" % (what, ended), flush=True)


def kinds(folder):
    return sorted(desktop.sqlcipher(run, folder, "SELECT \"略称\" FROM \"T_勤務種別表\";"))


def ended(p, what, code, said=None):
    """Waits for the program's end: the exit code expected, and (said)
    that line in its log.txt."""
    try:
        got = p.proc.wait(timeout=END_LIMIT)
    except subprocess.TimeoutExpired:
        p.fail("%s: the program did not end within %d s" % (what, END_LIMIT))
    if got != code or (said and said not in p.log("log.txt")):
        p.fail("%s: exit code %d (%d expected)%s" % (what, got, code, ", log.txt does not say " + said if said else ""))


def committed_rename(name, display_lost):
    display = desktop.Display(run)
    folder = desktop.program_folder(run, APP, DBGEN, SOURCES, name, SAMPLE)
    desktop.sqlcipher(run, folder, "INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                      "SELECT \"ID\", date(\"日付\", '+1 month'), \"勤務No\", \"休平日\", \"予約\" FROM \"T_勤務表\" "
                      "WHERE substr(\"日付\", 1, 7) = '2026-12';")
    january = desktop.stored_roster(run, folder)
    if not january:
        run.fail("%s: January was not stored" % name)
    # January's conditions copied as an exit copies them (December's copy
    # names the tables).
    tables = desktop.sqlcipher(run, folder, "SELECT substr(name, 8) FROM sqlite_master WHERE type = 'table' "
                                            "AND name LIKE '202612_T%';")
    desktop.sqlcipher(run, folder, "".join("CREATE TABLE \"202701_%s\" AS SELECT * FROM \"%s\";" % (t, t) for t in tables))
    p = desktop.Program(run, display, folder, name)
    p.wait_started()
    p.settle("the rename")
    desktop.sqlcipher(run, folder, "UPDATE \"T_勤務種別表\" SET \"略称\" = 'N' WHERE \"略称\" = '夜';")
    renamed = kinds(folder)
    what = "%s (renamed, then %s)" % (name, "the display gone" if display_lost else "killed")
    if display_lost:
        display.server.send_signal(signal.SIGKILL)
        ended(p, what, 1, SAID)
        # Idle, the end took the exit's copy of January's conditions.
        copied = sorted(desktop.sqlcipher(run, folder, "SELECT \"略称\" FROM \"202701_T_勤務種別表\";"))
        if copied != renamed:
            run.fail("%s: January's copy holds the kinds %s, %s committed" % (what, copied, renamed))
        display = desktop.Display(run)
    else:
        p.proc.send_signal(signal.SIGKILL)
        p.proc.wait(timeout=END_LIMIT)
    after = desktop.Program(run, display, folder, name + "_next")
    after.wait_started()
    after.settle("the next start")
    now = kinds(folder)
    if now != renamed or "N" not in now or "夜" in now:
        run.fail("%s: the next start left the kinds %s, %s committed" % (what, now, renamed))
    if "作業中の期間のため" not in after.log("log.txt"):
        run.fail("%s: log.txt does not say that the start kept January's conditions:\n%s" % (what, after.log("log.txt")[:1000]))
    if desktop.stored_roster(run, folder) != january:
        run.fail("%s: the stored roster changed" % what)
    after.proc.send_signal(signal.SIGTERM)
    ended(after, "the exit of the next start on SIGTERM", 0)
    print("  %s: the next start kept N and January's roster" % what, flush=True)


def main():
    cases = (("ward_sigterm_start", True, False), ("ward_sigterm_run", True, True), ("ward_display", False, True))
    renames = (("ward_rename_killed", False), ("ward_rename_display", True))
    run.side_by_side(*((c[0], logout) + c for c in cases), *((c[0], committed_rename) + c for c in renames))
    run.finish("desktop: %d logouts during シフト表作成, a committed rename after %d ends" % (len(cases), len(renames)))


if __name__ == "__main__":
    run.guarded("the test", main)
