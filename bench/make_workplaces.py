#!/usr/bin/env python3
"""Writes the generated test workplaces of data/samples/variants/ (gen_*.json).

    python3 bench/make_workplaces.py            # writes the files, prints one line each

Each file is a variant of the ward sample (ward.json) that keeps its shift
kinds (早番 日勤 遅番 夜勤 明け 公休 有給 半日) and its sequence rules
(夜勤 → 明け → 公休, nothing but 明け after 夜勤, no 早番 after 遅番, no 夜勤
right after 夜勤・明け・公休) but replaces everything else: the ward's 30
members are excluded (so its combination rules, reservations and impossible
shifts name nobody) and the workplace gets its own members, groups, month,
weekly limit, planned days off, day/holiday staffing, impossible shifts,
reservations and, where asked, stored last days of the previous month.
The build writes the databases into build/workplaces/ (rostario_dbgen
--variants); they are never shipped.

The workplaces (the database file under build/workplaces/):

  gen_a  生成_病棟_150名_週4日_前週繁忙.mdb   150 members, weekly limit 4 (weeks from
         Sunday), April 2027 (starts on a Thursday); the last ten days of March
         stored, with 66 members at 3 work days and the others at 2 in the week
         that began on Sunday 28 March (four stored days), so that days 1-3
         (Thursday to Saturday) have little room; the assistants work on
         workdays only, so Saturday the 3rd needs the others' last room.
  gen_b  生成_病棟_140名_負荷96.mdb           140 members at 0.96 load (required
         person-days / planned work days), weekly limit 5 (weeks from Monday).
  gen_c  生成_病棟_45名_週5日_予約多.mdb      45 members, weekly limit 5, three
         reservations each (requested days off, paid leave, training days,
         nights, half days).
  gen_d  生成_病棟_90名_余裕僅少.mdb          90 members with little slack: 0.975
         load, weekly limit 4, nights near their cap.
  gen_e  生成_病棟_60名_回数下限全員.mdb      60 members; 個人条件_勤務回数下限 names
         group 「*」 (every active member at least 4 日勤) and group 1 (leaders at
         least 2 遅番).
  gen_scale_N  生成系列_病棟_N名.mdb (N = 30, 60, 90, 120, 150): one family scaled
         by members: weekly limit 4, 0.93 load, January 2027.

Months without stored days leave 初期値使用 off (the factory value): with it
on and no previous-period days a failed cycle asks whether to go on, which
a headless run answers No. The assistants of the 150-member month work on
workdays only.

The generator is deterministic (fixed random seeds): running it again writes
the same files. Each month was checked with the exact solver
(mipref.py DB --only-coverage): shortfall 0 proven.
"""

import datetime
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "..", "data", "samples")
OUT = os.environ.get("MAKE_WORKPLACES_OUT", os.path.join(SAMPLES, "variants"))

# shift numbers of the ward's kinds
EARLY, DAY, LATE, NIGHT, AFTER, OFF, PAID, HALF = 1, 2, 3, 4, 5, 6, 7, 8
WORK = {EARLY, DAY, LATE, NIGHT, AFTER}

SURNAMES = ["佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤", "吉田", "山田",
            "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水", "山崎", "森", "池田", "橋本",
            "阿部", "石川", "前田", "藤田", "後藤", "岡田", "長谷川", "村上", "近藤", "石井", "坂本", "遠藤",
            "青木", "藤井", "西村", "福田", "太田", "三浦", "藤原", "岡本", "松田", "中川", "中野", "原田",
            "小野", "田村", "竹内", "金子", "和田", "中山", "石田", "上田", "森田", "原", "柴田", "酒井"]
GIVEN = ["美和", "京子", "千尋", "光", "葵", "結衣", "陽菜", "美咲", "さくら", "愛", "優花", "七海", "遥",
         "彩花", "真央", "杏", "楓", "美月", "紀子", "和美", "凛", "萌", "舞", "茜", "健", "聡子", "誠",
         "由美", "洋子", "翔", "直美", "恵", "裕子", "理恵", "香織", "智子", "明美", "久美子", "瞳", "綾",
         "沙織", "麻衣", "彩", "奈々", "友香", "真由美", "大輔", "拓也", "亮", "悠斗"]

WARD_IDS = [1001, 1002, 1003, 1004] + list(range(2001, 2021)) + list(range(3001, 3007))


def holidays_of(year, month):
    """Days of the month that are days off of the ward (Saturday, Sunday,
    national holidays), as the build's holiday list makes them."""
    with open(os.path.join(SAMPLES, "delivered.json"), encoding="utf-8") as f:
        delivered = json.load(f)
    national = {r["日付"] for r in delivered["rows"]["T_祝日表"]}
    first = datetime.date(year, month, 1)
    days = (first.replace(year=year + month // 12, month=month % 12 + 1) - first).days
    out = set()
    for d in range(1, days + 1):
        dt = datetime.date(year, month, d)
        if dt.weekday() >= 5 or dt.isoformat() in national:
            out.add(d)
    return days, out


class Member:
    def __init__(self, mid, group, night, memo=""):
        self.id, self.group, self.night, self.memo = mid, group, night, memo
        self.days_off = 0


def make_members(n, rng, id_base):
    """Leaders (group 1, 10 %), nurses (group 2), assistants (group 3, 20 %,
    no nights); among the nurses 6 % short-time (no nights, two more days
    off) and two new nurses."""
    leaders = max(2, round(n * 0.10))
    aides = max(2, round(n * 0.20))
    short = max(1, round(n * 0.06))
    nurses = n - leaders - aides
    out = []
    for i in range(leaders):
        out.append(Member(id_base + 1000 + i + 1, 1, True))
    for i in range(nurses):
        if i >= nurses - short:
            out.append(Member(id_base + 2000 + i + 1, 2, False, "時短勤務（夜勤なし）"))
        elif i >= nurses - short - 2:
            out.append(Member(id_base + 2000 + i + 1, 2, True, "新人"))
        else:
            out.append(Member(id_base + 2000 + i + 1, 2, True))
    for i in range(aides):
        out.append(Member(id_base + 3000 + i + 1, 3, False))
    names = set()
    for m in out:
        while True:
            name = "%s %s" % (rng.choice(SURNAMES), rng.choice(GIVEN))
            if name not in names:
                names.add(name)
                break
        m.name = name
    return out


def week_capacity(days, first_weekday_sun1, base, limit, prev_work=0):
    """Most work days a member can have in the month under the weekly limit
    (weeks starting on weekday base + 1, Sunday = 1); prev_work stored work
    days already in the first week."""
    if limit <= 0:
        return days
    cap, count, first = 0, 0, True
    for d in range(1, days + 1):
        w = (first_weekday_sun1 - 1 + d - 1) % 7 + 1
        if w == base + 1 and d > 1:
            cap += min(limit - (prev_work if first else 0), count)
            count, first = 0, False
        count += 1
    cap += min(limit - (prev_work if first else 0), count)
    return cap


def staffing(n_members, plan_total, days, holidays, night, load, holiday_ratio=0.55):
    """Weekday/holiday numbers of 早番 日勤 遅番 (夜勤 and 明け: night every
    day) so that the month's required person-days are near load x planned."""
    target = load * plan_total - 2 * night * days
    wd = days - len(holidays)
    a = target / (wd + holiday_ratio * len(holidays))
    best = None
    for early in range(0, int(a) + 2):
        for late in range(0, int(a) + 2):
            if abs(early - round(0.18 * a)) > 1 or abs(late - round(0.18 * a)) > 1:
                continue
            for dayn in range(0, int(a) + 2):
                he, hl = max(1, round(early * 0.7)), max(1, round(late * 0.7))
                for hd in range(0, dayn + 1):
                    if abs((he + hd + hl) - holiday_ratio * (early + dayn + late)) > 2:
                        continue
                    total = wd * (early + dayn + late) + len(holidays) * (he + hd + hl) + 2 * night * days
                    err = abs(total - load * plan_total)
                    if best is None or err < best[0]:
                        best = (err, early, dayn, late, he, hd, hl, total)
    _, e, dn, l, he, hd, hl, total = best
    return {EARLY: (e, he), DAY: (dn, hd), LATE: (l, hl), NIGHT: (night, night), AFTER: (night, night)}, total


def stored_days(members, rng, start, ndays, busy_share, busy_week_from, limit, others=(1, 2)):
    """The last ndays stored days before start, member by member: rules kept
    (weekly limit, at most 5 work days in a row, 夜勤 → 明け → 公休, no 早番
    after 遅番); busy members hold limit - 1 work days in the stored part of
    the week that began on busy_week_from."""
    first = start - datetime.timedelta(days=ndays)
    dates = [first + datetime.timedelta(days=i) for i in range(ndays)]
    busy_idx = [i for i, dt in enumerate(dates) if dt >= busy_week_from]
    early_idx = [i for i, dt in enumerate(dates) if dt < busy_week_from]
    ids = [m for m in members]
    rng.shuffle(ids)
    n_busy = round(len(ids) * busy_share)
    rows, busy_members = [], 0
    for k, m in enumerate(ids):
        for _ in range(10000):
            want_busy = limit - 1 if k < n_busy else rng.choice(others)
            cells = [OFF] * ndays
            ok = True
            # week before: 3 or 4 work days of the stored part
            wk = rng.sample(early_idx, min(len(early_idx), rng.choice([3, 4])))
            bz = rng.sample(busy_idx, want_busy)
            for i in wk + bz:
                cells[i] = rng.choices([EARLY, DAY, LATE], [2, 6, 2])[0]
            if m.night and rng.random() < 0.5:
                i = rng.randrange(ndays)
                cells[i] = NIGHT
                if i + 1 < ndays:
                    cells[i + 1] = AFTER
                if i + 2 < ndays:
                    cells[i + 2] = OFF
            # check the rules
            run = 0
            for i, c in enumerate(cells):
                run = run + 1 if c in WORK else 0
                if run > 5:
                    ok = False
                if i > 0 and cells[i - 1] == NIGHT and c != AFTER:
                    ok = False
                if i > 0 and cells[i - 1] == AFTER and c != OFF:
                    ok = False
                if i > 0 and c == AFTER and cells[i - 1] != NIGHT:
                    ok = False
                if i > 0 and cells[i - 1] == LATE and c == EARLY:
                    ok = False
                if i >= 3 and cells[i - 3:i + 1] == [NIGHT, AFTER, OFF, NIGHT]:
                    ok = False
            if cells[0] == AFTER:
                ok = False
            if sum(1 for i in early_idx if cells[i] in WORK) > limit:
                ok = False
            busy_count = sum(1 for i in busy_idx if cells[i] in WORK)
            if busy_count != want_busy:
                ok = False
            if ok:
                break
        else:
            raise SystemExit("no stored pattern for %d" % m.id)
        if busy_count == limit - 1:
            busy_members += 1
        for i, c in enumerate(cells):
            rows.append({"ID": m.id, "日付": dates[i].isoformat(), "勤務No": c,
                         "休平日": 1 if dates[i].weekday() >= 5 else 0, "予約": 0})
    return rows, busy_members


def reservations(members, rng, days, holidays, per_member, night_reserve=True):
    """About per_member reservations each: two requested days off (公休), and
    one of paid leave, a training day (日勤), a night (夜勤, its follow-ups
    left free) or a half day. At most a sixth of the members off by
    request on any one day."""
    rows = []
    taken_off = [0] * (days + 1)
    cap = max(1, len(members) // 6)
    for m in members:
        used = set()
        wanted = per_member + (1 if rng.random() < 0.25 else 0) - (1 if rng.random() < 0.25 else 0)
        kinds = [OFF, OFF] + [rng.choice([PAID, DAY, NIGHT if (m.night and night_reserve) else DAY, HALF])
                             for _ in range(max(0, wanted - 2))]
        for s in kinds[:wanted]:
            for _ in range(200):
                d = rng.randint(1, days)
                span = {d, d + 1, d + 2} if s == NIGHT else {d}
                if span & used or (s == NIGHT and d > days - 2):
                    continue
                if s in (OFF, PAID) and taken_off[d] >= cap:
                    continue
                if any(abs(d - u) <= 2 for u in used if s == NIGHT):
                    continue
                used |= span
                if s in (OFF, PAID):
                    taken_off[d] += 1
                rows.append({"ID": m.id, "日付": d, "勤務": s})
                break
    return rows


def workplace(key, file, title, comment, n, year, month, limit, base, load, days_off, seed,
              night_share=0.09, tolerance="1", stored=None, per_member_res=0, lower_text=None, id_base=50000,
              night_cap=5, weekday_only=False):
    rng = random.Random(seed)
    days, holidays = holidays_of(year, month)
    first = datetime.date(year, month, 1)
    first_w = (first.weekday() + 1) % 7 + 1  # Sunday = 1
    members = make_members(n, rng, id_base)
    for m in members:
        m.days_off = days_off + (2 if "時短" in m.memo else 0)
    night = max(1, round(n * night_share))
    settings = {
        "T_PrimeData": {"作成年": year, "作成月": month, "基準開始日": 1, "作成開始日": 1, "月日数": days,
                        "概要": title, "説明": comment},
        "T_設定値": {"自動再挑戦": -1, "作成時間上限": 5, "最新シフト自動読込": 0},
        "T_基本設定": {"週間勤務日数上限": limit, "基点曜日": base, "勤務日数調整": -1, "過去累計使用": 0,
                     "事業所名": "中央病院 " + title.split()[0]},
    }
    rows = {
        "T_名簿": [{"ID": i, "除外": -1} for i in WARD_IDS]
        + [dict({"ID": m.id, "氏名": m.name, "グループNo": m.group, "並び順": k + 1, "除外": 0},
                **({"メモ": m.memo} if m.memo else {})) for k, m in enumerate(members)],
        "T_勤務種別表": [{"No": NIGHT, "回数上限": night_cap}],
    }
    no_night = [m.id for m in members if not m.night]
    rows["T_Work_不可"] = [{"ID": no_night, "日付": {"from": 1, "to": days}, "勤務": {"shifts": [NIGHT, AFTER]}}]
    if weekday_only:
        # the assistants work on workdays only (every work kind impossible
        # on Saturdays, Sundays and holidays)
        rows["T_Work_不可"].append({"ID": [m.id for m in members if m.group == 3], "日付": sorted(holidays),
                                   "勤務": {"shifts": [EARLY, DAY, LATE, NIGHT, AFTER, HALF]}})
    stored_info = ""
    prev_work = {}
    # the previous period's days count (初期値使用) only where some are
    # stored: without them the run would ask whether to go on
    settings["T_基本設定"]["初期値使用"] = -1 if stored else 0
    if stored:
        srows, busy = stored_days(members, rng, first, stored["days"], stored["busy_share"],
                                  stored["busy_week_from"], limit, stored.get("others", (1, 2)))
        rows["T_勤務表"] = srows
        for r in srows:
            if datetime.date.fromisoformat(r["日付"]) >= stored["busy_week_from"] and r["勤務No"] in WORK:
                prev_work[r["ID"]] = prev_work.get(r["ID"], 0) + 1
        stored_info = ", stored: %d members at %d work days in the week from %s" % (
            busy, limit - 1, stored["busy_week_from"])
    # planned work days within what the weekly limit allows
    plan_total = 0
    for m in members:
        cap = week_capacity(days, first_w, base, limit, prev_work.get(m.id, 0))
        m.days_off = max(m.days_off, days - cap + 1)
        plan_total += days - m.days_off
    rows["T_Work_予定休み数"] = [{"Id": m.id, "予定休み数": m.days_off, "許容日数": tolerance} for m in members]
    req, total = staffing(n, plan_total, days, holidays, night, load)
    rows["T_休平日要人数"] = [{"勤務種別": s, "平日人数": w, "休日人数": h} for s, (w, h) in req.items()]
    if per_member_res:
        rows["T_Work_予約"] = reservations(members, rng, days, holidays, per_member_res)
    if lower_text:
        settings["T_基本設定"]["個人条件_勤務回数下限"] = lower_text
    obj = {
        "comment": comment,
        "variantOf": "ward.json",
        "file": file,
        "settings": settings,
        "rows": rows,
    }
    path = os.path.join(OUT, key + ".json")
    text = json.dumps(obj, ensure_ascii=False, indent=1) + "\n"
    # an unchanged file keeps its time, so the build does not make its
    # database again
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    nights_cap = sum(1 for m in members if m.night) * night_cap
    print("%s: %s  members %d, days %d, required %d, planned %d, load %.3f, nights %d/day (cap %d/month), "
          "reservations %d%s" % (key, file, n, days, total, plan_total, total / plan_total, night, nights_cap,
                                 len(rows.get("T_Work_予約", [])), stored_info))


def main():
    os.makedirs(OUT, exist_ok=True)
    workplace("gen_a_150_weekly4_busy_week", "生成_病棟_150名_週4日_前週繁忙.mdb", "病棟150名 週4日 前週繁忙",
              "生成した病棟（150 名、2027 年 4 月、木曜始まり）：週間勤務日数上限 4（日曜起点）。前月の最後の 10 日を"
              "勤務表に保存し、3 月 28 日（日）からの週の保存済み 4 日で 66 名がすでに 3 日、残りの全員が 2 日勤務している。"
              "看護助手は平日のみ（土日祝は全勤務不可）。"
              "厳密解法で不足 0 を確認済み。配布せず、テスト・ベンチマーク用に build/workplaces に書かれる。",
              150, 2027, 4, 4, 0, 0.93, 13, seed=57001, weekday_only=True,
              stored={"days": 10, "busy_share": 0.44, "others": (2,), "busy_week_from": datetime.date(2027, 3, 28)})
    workplace("gen_b_140_load96", "生成_病棟_140名_負荷96.mdb", "病棟140名 負荷96%",
              "生成した病棟（140 名、2027 年 3 月）：要員数の合計が予定勤務日数の合計の約 96 %。"
              "週間勤務日数上限 5（月曜起点）。厳密解法で不足 0 を確認済み。配布せず、build/workplaces に書かれる。",
              140, 2027, 3, 5, 1, 0.96, 9, seed=57002)
    workplace("gen_c_45_weekly5_reserved", "生成_病棟_45名_週5日_予約多.mdb", "病棟45名 週5日 予約多",
              "生成した病棟（45 名、2027 年 6 月）：週間勤務日数上限 5（日曜起点）、一人 3 件ほどの予約"
              "（希望休・有給・研修の日勤・夜勤・半日）。厳密解法で不足 0 を確認済み。配布せず、build/workplaces に書かれる。",
              45, 2027, 6, 5, 0, 0.95, 9, seed=57003, per_member_res=3)
    workplace("gen_d_90_little_slack", "生成_病棟_90名_余裕僅少.mdb", "病棟90名 余裕僅少",
              "生成した病棟（90 名、2027 年 8 月）：要員数の合計が予定勤務日数の合計の約 97.5 %、"
              "週間勤務日数上限 4（日曜起点）。厳密解法で不足 0 を確認済み。配布せず、build/workplaces に書かれる。",
              90, 2027, 8, 4, 0, 0.975, 13, seed=57004, night_share=0.10)
    workplace("gen_e_60_min_count_all", "生成_病棟_60名_回数下限全員.mdb", "病棟60名 回数下限「*」",
              "生成した病棟（60 名、2027 年 9 月）：個人条件_勤務回数下限 で 日勤 4 回以上をグループ「*」（全員）に、"
              "遅番 2 回以上をグループ 1（リーダー）に。厳密解法で不足 0 を確認済み。配布せず、build/workplaces に書かれる。",
              60, 2027, 9, 5, 0, 0.92, 10, seed=57005, lower_text="日\t*\t4\r\n遅\t1\t2\r\n")
    for n in (30, 60, 90, 120, 150):
        workplace("gen_scale_%03d" % n, "生成系列_病棟_%d名.mdb" % n, "病棟%d名 生成系列" % n,
                  "生成した病棟の人数系列（30〜150 名の %d 名、2027 年 1 月）：どの人数も同じ条件（週間勤務日数上限 4、"
                  "日曜起点、要員数は予定勤務日数の約 93 %%、夜勤は人数の約 9 %%）。人数による作成時間の伸びを測る。"
                  "配布せず、build/workplaces に書かれる。" % n,
                  n, 2027, 1, 4, 0, 0.93, 14, seed=57100 + n)


if __name__ == "__main__":
    sys.exit(main())
