#!/usr/bin/env python3
"""Quality and cost of the creation run on a workplace, series by series.

    python3 bench/create_quality.py DB [DB ...] [--series 10] [--jobs 2] [--work DIR]
    python3 bench/create_quality.py --ward5 [--series 10]
    python3 bench/create_quality.py --scale DB30 DB60 DB90 DB120 DB150 [--series 3]

Plain python3; paths default to build/ of this tree. bench_create is built
by scripts/build (a build configured by scripts/test leaves the benchmarks
out: ROSTARIO_BENCH=ON scripts/build brings them back). The generated
workplaces are build/workplaces/生成_*.mdb (bench/make_workplaces.py).

Quality mode (default). For k = 1..N (--series, default 10) it runs

    build/bench/bench_create --db DB --series -k --csv WORK/out_k.csv

(the workplace's own settings: 自動再挑戦 as the database has it; the
generated workplaces of data/samples/variants/gen_*.json have it on), then
scores each roster with the exact reference's scorer

    /usr/bin/python3 /work/shared/tools/mipref.py DB --score WORK/out_k.csv

and prints one line per series:

    series     the random series (-k)
    complete   the program's own word: bench_create's "complete" when it
               prints one, else its shortfall == 0; "refused" when
               bench_create exits non-zero or prints no figures (its last
               stderr line is shown)
    short      shortfall in person-days, the program's / the scorer's
    hard       rules broken, the program's hard_violations / the scorer's
               hard_avoidable (rules the reservations do not force)
    dev        the scorer's deviation (days off plan)
    cpu        CPU seconds per run (bench_create's cpu_s_per_attempt)
    cycles     cycles of the run: bench_create's "cycles" when it prints
               one, else its "retries" (the cycles the run began again; a
               finished cycle counts too), at least 1
    cpu/cycle  CPU seconds per pass (cpu / cycles)

and a summary line: "N of 10 complete, hard_avoidable max H, program
counts == scorer counts: yes/no (series that differ)", with the median
and the range of the CPU figures and cycles. --no-score skips the scorer
(as --ward5 must: its workplace exists only inside bench_create's copy).

Scaling mode (--scale DB ...): each database (one family at several sizes)
runs --series N series (default 3); per size the median CPU per run and per
cycle, and the exponent b of CPU = a * members^b fitted by least squares
on the logarithms, for the run and for the cycle.

Options: --bench PATH (bench_create, default build/bench/bench_create),
--mipref PATH (default /work/shared/tools/mipref.py), --python PATH (for
mipref, default /usr/bin/python3), --work DIR (CSV and JSON of each series,
default a folder under /tmp), --jobs J (series run at the same time,
default 1; CPU seconds are per process, so a few jobs keep them
comparable), --first K (first series number, default 1), --bench-args
"..." (more arguments for bench_create, e.g. "--no-script"), --json
(each series' figures also as one JSON line), --timeout S (wall seconds
a series may take before it counts as refused, default 1800, 0 = none).
"""

import argparse
import concurrent.futures
import json
import math
import os
import shlex
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def last_json(text):
    """The last line of text that is a JSON object, or None."""
    for line in reversed(text.splitlines()):
        line = line.strip()
        if line.startswith("{"):
            try:
                return json.loads(line)
            except ValueError:
                continue
    return None


def run_series(args, db, k, work):
    """One series: bench_create, then the scorer. Returns a dict of figures."""
    ser = -k
    csv = os.path.join(work, "out_%d.csv" % k)
    if os.path.exists(csv):
        os.remove(csv)
    cmd = [args.bench] + (["--ward5"] if db is None else ["--db", db]) + ["--series", str(ser), "--csv", csv]
    cmd += shlex.split(args.bench_args or "")
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=args.timeout or None)
    except subprocess.TimeoutExpired:
        return {"series": ser, "exit": None, "refused": "no end within %g s (--timeout)" % args.timeout}
    with open(os.path.join(work, "bench_%d.txt" % k), "w", encoding="utf-8") as f:
        f.write(p.stdout)
        f.write("\n--- stderr\n")
        f.write(p.stderr)
    fig = {"series": ser, "exit": p.returncode}
    j = last_json(p.stdout)
    if p.returncode != 0 or j is None or "shortfall" not in j:
        err = [l for l in p.stderr.splitlines() if l.strip()]
        fig["refused"] = err[-1] if err else "exit %d" % p.returncode
        return fig
    fig["members"] = j.get("members")
    fig["auto_retry"] = j.get("auto_retry")
    fig["complete"] = bool(j["complete"]) if "complete" in j else j["shortfall"] == 0
    fig["complete_field"] = "complete" in j
    fig["shortfall"] = j["shortfall"]
    fig["hard"] = j.get("hard_violations")
    fig["off_plan"] = j.get("members_off_plan")
    fig["cpu"] = j.get("cpu_s_per_attempt")
    cycles = j.get("cycles", j.get("retries", 0)) or 0
    fig["cycles"] = max(1, cycles)
    fig["cpu_cycle"] = fig["cpu"] / fig["cycles"] if fig["cpu"] is not None else None
    if args.no_score or db is None:
        return fig
    if not os.path.exists(csv):
        fig["score_error"] = "no roster written"
        return fig
    s = subprocess.run([args.python, args.mipref, db, "--score", csv], capture_output=True, text=True)
    sj = last_json(s.stdout)
    if s.returncode != 0 or sj is None:
        err = [l for l in (s.stderr + s.stdout).splitlines() if l.strip()]
        fig["score_error"] = err[-1] if err else "exit %d" % s.returncode
        return fig
    fig["s_shortfall"] = sj.get("shortfall")
    fig["s_hard"] = sj.get("hard_avoidable")
    fig["s_deviation"] = sj.get("deviation")
    fig["s_violations"] = sj.get("violations")
    return fig


def run_all(args, db, label):
    work = os.path.join(args.work, label)
    os.makedirs(work, exist_ok=True)
    ks = list(range(args.first, args.first + args.series))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as ex:
        figs = list(ex.map(lambda k: run_series(args, db, k, work), ks))
    return figs, work


def fmt(v, pattern="%s"):
    return "-" if v is None else pattern % v


def quality(args, db):
    label = "ward5" if db is None else os.path.splitext(os.path.basename(db))[0]
    figs, work = run_all(args, db, label)
    print("== %s  (%d series, rosters and bench output in %s)" % (db or "--ward5", len(figs), work))
    print("%6s %-9s %11s %9s %5s %8s %6s %9s" % ("series", "complete", "short p/s", "hard p/s", "dev", "cpu s",
                                                "cycles", "cpu/cycle"))
    for f in figs:
        if "refused" in f:
            print("%6d %-9s %s" % (f["series"], "refused", f["refused"]))
            continue
        print("%6d %-9s %11s %9s %5s %8.2f %6d %9.3f%s" % (
            f["series"], "yes" if f["complete"] else "no",
            "%s/%s" % (f["shortfall"], fmt(f.get("s_shortfall"))),
            "%s/%s" % (fmt(f["hard"]), fmt(f.get("s_hard"))),
            fmt(f.get("s_deviation")), f["cpu"], f["cycles"], f["cpu_cycle"],
            ("  scorer: " + f["score_error"]) if "score_error" in f else ""))
        if args.json:
            print(json.dumps(f, ensure_ascii=False))
    ran = [f for f in figs if "refused" not in f]
    complete = sum(1 for f in ran if f["complete"])
    scored = [f for f in ran if f.get("s_shortfall") is not None]
    hard_max = max((f["s_hard"] for f in scored), default=None)
    differ = [f["series"] for f in scored if f["shortfall"] != f["s_shortfall"] or f["hard"] != f["s_hard"]]
    same = "-" if not scored else ("yes" if not differ else "no (series %s)" % ", ".join(map(str, differ)))
    print("summary: %d of %d complete, hard_avoidable max %s, program counts == scorer counts: %s" % (
        complete, len(figs), fmt(hard_max), same))
    off = sum(1 for f in ran if f.get("auto_retry") is False)
    if off:
        print("note: 自動再挑戦 was off in %d series" % off)
    if ran:
        cpu = [f["cpu"] for f in ran]
        cyc = [f["cycles"] for f in ran]
        per = [f["cpu_cycle"] for f in ran]
        print("cost: cpu s per run median %.2f (%.2f-%.2f), per cycle median %.3f (%.3f-%.3f), cycles per run "
              "median %g (%d-%d)%s" % (statistics.median(cpu), min(cpu), max(cpu), statistics.median(per), min(per),
                                       max(per), statistics.median(cyc), min(cyc), max(cyc),
                                       ", refused %d" % (len(figs) - len(ran)) if len(ran) < len(figs) else ""))
    else:
        print("cost: every series refused")
    return figs


def fit(xs, ys):
    """Exponent b of y = a * x^b (least squares on the logarithms)."""
    lx = [math.log(x) for x in xs]
    ly = [math.log(y) for y in ys]
    mx, my = statistics.mean(lx), statistics.mean(ly)
    sxx = sum((a - mx) ** 2 for a in lx)
    return sum((a - mx) * (b - my) for a, b in zip(lx, ly)) / sxx if sxx > 0 else float("nan")


def scale(args, dbs):
    rows = []
    print("%8s %10s %12s %8s %9s  %s" % ("members", "cpu s/run", "cpu s/cycle", "cycles", "complete", "database"))
    for db in dbs:
        label = os.path.splitext(os.path.basename(db))[0]
        figs, _ = run_all(args, db, label)
        ran = [f for f in figs if "refused" not in f]
        if not ran:
            print("%8s %s: every series refused (%s)" % ("-", db, figs[0].get("refused")))
            continue
        n = ran[0]["members"]
        run = statistics.median(f["cpu"] for f in ran)
        cyc = statistics.median(f["cpu_cycle"] for f in ran)
        cycles = statistics.median(f["cycles"] for f in ran)
        complete = sum(1 for f in ran if f["complete"])
        rows.append((n, run, cyc))
        print("%8d %10.3f %12.4f %8g %5d/%-3d  %s" % (n, run, cyc, cycles, complete, len(figs), db))
    if len(rows) >= 2:
        xs = [r[0] for r in rows]
        print("fitted exponent: cpu per run ~ members^%.2f, cpu per cycle ~ members^%.2f" % (
            fit(xs, [r[1] for r in rows]), fit(xs, [r[2] for r in rows])))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("db", nargs="*", help="workplace databases")
    ap.add_argument("--ward5", action="store_true", help="bench_create's --ward5 workplace (not scored)")
    ap.add_argument("--scale", action="store_true", help="scaling line over the databases given")
    ap.add_argument("--series", type=int, default=None)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--work", default=None)
    ap.add_argument("--bench", default=os.path.join(ROOT, "build", "bench", "bench_create"))
    ap.add_argument("--mipref", default="/work/shared/tools/mipref.py")
    ap.add_argument("--python", default="/usr/bin/python3")
    ap.add_argument("--bench-args", default="")
    ap.add_argument("--no-score", action="store_true")
    ap.add_argument("--json", action="store_true")
    ap.add_argument("--timeout", type=float, default=1800, help="wall seconds per series, 0: none")
    args = ap.parse_args()
    if args.series is None:
        args.series = 3 if args.scale else 10
    if args.work is None:
        args.work = tempfile.mkdtemp(prefix="create_quality_")
    if not os.path.exists(args.bench):
        sys.exit("no bench_create at %s (build first: scripts/build)" % args.bench)
    dbs = [os.path.abspath(d) for d in args.db]
    for d in dbs:
        if not os.path.exists(d):
            sys.exit("no workplace file at %s" % d)
    if args.scale:
        if len(dbs) < 2:
            sys.exit("--scale needs the family's databases (two or more)")
        scale(args, dbs)
        return 0
    if not dbs and not args.ward5:
        ap.error("give a database or --ward5")
    if args.ward5:
        quality(args, None)
    for d in dbs:
        quality(args, d)
    return 0


if __name__ == "__main__":
    sys.exit(main())
