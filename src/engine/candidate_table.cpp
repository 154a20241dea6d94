/*
 * Scores the listed members for one day and kind and writes run lengths, balance, interval and
 * sort key into their rows. BuildCandidateTable has two routes: with tallies, countBefore sums up
 * the days before d once and countFill keeps the values tied to day d; otherwise the figures are
 * counted from the roster for each row. Both routes must give equal rows, so a change to one
 * formula has to be made in both. The tallies outlive a call, and their day marks tell what still
 * holds.
 */
#include "engine/candidate_table.h"

#include "engine/problem_facts.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/run_context.h"

#include <algorithm>
#include <array>

namespace ros {

namespace {

constexpr int kCap = 8;

// num / den (den > 0) to the nearest whole number, halves to even.
qint64 divRoundHalfEven(qint64 num, qint64 den)
{
    qint64 q = num / den;
    qint64 rem = num % den;
    // C++ division truncates toward zero, so a negative remainder is first moved into 0..den-1.
    // For -7 / 2, q goes from -3 to -4 with rem 1; that is a tie, and the even -4 stays.
    if (rem < 0) {  // floor division
        rem += den;
        --q;
    }
    const qint64 twice = 2 * rem;
    if (twice > den || (twice == den && (q & 1) != 0)) ++q;
    return q;
}

// Days of kind s (x) and work days (y) of member m over days 1..d-1, each
// capped at 8.
void tallyBefore(const Problem& p, const Roster& r, int m, int d, qint32 s, int& x, int& y)
{
    x = y = 0;
    if (m < 0 || m > r.Time_Table.rowUpper()) return;
    // row is read through a raw pointer, so last is held within the period and the table's
    // columns; on day 1 it is 0 and both counts stay 0.
    const int last = std::min({d - 1, p.Day_Cnt, r.Time_Table.colUpper()});
    const qint32* row = r.Time_Table.row(m);
    for (int e = 1; e <= last; ++e) {
        const qint32 c = row[e];
        if (c == s) ++x;
        if (isWork(p.rules, c)) ++y;
    }
    x = std::min(x, kCap);
    y = std::min(y, kCap);
}

int holidayWorkDays(const Problem& p, const Roster& r, int m)
{
    // Covers the whole period, day d and later days included, and is not capped.
    int n = 0;
    for (int i = 1; i <= p.Day_Cnt; ++i)
        if (IsHolidayDay(p, i) && isWork(p.rules, r.Time_Table.get(m, i, 0))) ++n;
    return n;
}

// Sums over the members, kept instead of means so that balanceOf divides just once.
struct Balance {
    qint64 n = 0, X = 0, Y = 0;
};

Balance balanceSums(const Problem& p, const Roster& r, int d, qint32 s)
{
    Balance b;
    b.n = p.Mem_Rows;
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        int x = 0, y = 0;
        tallyBefore(p, r, m, d, s, x, y);
        b.X += x;
        b.Y += y;
    }
    return b;
}

// round-half-even((2(y - Y/n) + (x - X/n)) × -500), exactly:
// -500 (2(ny - Y) + (nx - X)) / n.
qint32 balanceOf(const Balance& b, int x, int y)
{
    if (b.n <= 0) return 0;
    // Scaling by n keeps everything whole. With n = 4, Y = 10 and X = 6, a member with y = 3 and x
    // = 2 gives -500 * (2 * 2 + 2) = -3000, and -3000 / 4 = -750.
    const qint64 num = -500 * (2 * (b.n * y - b.Y) + (b.n * x - b.X));
    return static_cast<qint32>(divRoundHalfEven(num, b.n));
}

// The tallies of the days before d, counted once for the day.
void countBefore(const Problem& p, const Roster& r, int d, CandidateTallies& t)
{
    constexpr int K = CandidateTallies::kKinds;
    const int rows = p.Mem_Rows;
    t.day = d;
    t.rows = rows;
    const size_t cells = static_cast<size_t>(rows + 1) * K;
    // The buffers only grow and may be longer than needed now. kind is cleared because it is
    // counted up; the others are overwritten row by row.
    if (t.kind.size() < cells) t.kind.resize(cells);
    std::fill(t.kind.begin(), t.kind.begin() + static_cast<std::ptrdiff_t>(cells), quint8{0});
    if (t.work.size() < static_cast<size_t>(rows) + 1) t.work.resize(static_cast<size_t>(rows) + 1);
    if (t.holidayBefore.size() < static_cast<size_t>(rows) + 1) t.holidayBefore.resize(static_cast<size_t>(rows) + 1);
    if (t.holidayNow.size() < static_cast<size_t>(rows) + 1) t.holidayNow.resize(static_cast<size_t>(rows) + 1);
    if (t.workRun.size() < static_cast<size_t>(rows) + 1) t.workRun.resize(static_cast<size_t>(rows) + 1);
    if (t.restRun.size() < static_cast<size_t>(rows) + 1) t.restRun.resize(static_cast<size_t>(rows) + 1);
    t.kindSum.fill(0);
    t.workSum = 0;
    // Holidays from d on are listed apart, so that countFill can add their current cells to
    // holidayBefore.
    t.holidaysFrom.clear();
    for (int i = std::max(d, 1); i <= p.Day_Cnt; ++i)
        if (IsHolidayDay(p, i)) t.holidaysFrom.push_back(i);
    const int hwLast = std::min(d - 1, p.Day_Cnt);
    for (int m = 1; m <= rows; ++m) {
        quint8* k = t.kind.data() + static_cast<size_t>(m) * K;
        int y = 0, hw = 0;
        if (m <= r.Time_Table.rowUpper()) {
            const int last = std::min({d - 1, p.Day_Cnt, r.Time_Table.colUpper()});
            const qint32* row = r.Time_Table.row(m);
            for (int e = 1; e <= last; ++e) {
                const qint32 c = row[e];
                // A kind outside 0..K-1 has no counter but can still count as work. Stopping at
                // kCap gives the same value as tallyBefore.
                if (c >= 0 && c < K && k[c] < kCap) ++k[c];
                if (isWork(p.rules, c)) ++y;
            }
        }
        for (int i = 1; i <= hwLast; ++i)
            if (IsHolidayDay(p, i) && isWork(p.rules, r.Time_Table.get(m, i, 0))) ++hw;
        y = std::min(y, kCap);
        t.work[static_cast<size_t>(m)] = static_cast<quint8>(y);
        t.workSum += y;
        for (int c = 0; c < K; ++c) t.kindSum[static_cast<size_t>(c)] += k[c];
        t.holidayBefore[static_cast<size_t>(m)] = hw;
        t.workRun[static_cast<size_t>(m)] = WorkRunBefore(p, r, m, d);
        t.restRun[static_cast<size_t>(m)] = RestRunBefore(p, r, m, d);
    }
}

// The part of the key that member m's next days after d give: rests on the
// next two days and days on which every kind is impossible.
qint32 keyAfter(const Problem& p, const Roster& r, int m, int d, qint32 allKinds)
{
    const RuleTables& rt = p.rules;
    const int last = p.Day_Cnt;
    qint32 v = 0;
    // The second day counts only after a first rest, so this part is 0, 300 or 600.
    if (d < last && isRest(rt, r.Time_Table.get(m, d + 1, 0))) {
        v += 300;
        if (d < last - 1 && isRest(rt, r.Time_Table.get(m, d + 2, 0))) v += 300;
    }
    // Up to four days directly after d add 100 each, ending at the first that still has a possible
    // kind.
    for (int e = d + 1; e <= d + 4 && e <= last; ++e) {
        if (p.Fuka_Table.get(m, e, 0) != allKinds) break;
        v += 100;
    }
    return v;
}

// The part of the key that the work and rest runs ending the day before
// give (each as its length less one).
qint32 keyBefore(qint32 workBefore, qint32 restBefore, qint32 limit)
{
    // A value of 1 is a run of two days: two work days raise the key by 10000, two rest days lower
    // it by as much. The limit is tested first, so with a limit of 1 those two rest days add 1000
    // instead.
    qint32 L = workBefore == 1 ? 10000 : 0;
    if (restBefore >= limit)
        L += 1000;
    else if (restBefore == 1)
        L -= 10000;
    return L;
}

quint8 flagsOf(const Problem& p, const Roster& r, int m, int d, qint32 limit)
{
    quint8 f = 0;
    if (ReservedShift(r, m, d, true) == 200) f |= CandidateTallies::kFillUndecided;
    // With a limit of 3, a reserved rest run of 2 already sets the flag (2 + 1 >= 3).
    if (ReservedRestRunAfter(p, r, m, d) + 1 >= limit) f |= CandidateTallies::kFillRestAhead;
    return f;
}

// Counts the fill's values of every row whose cell of day d is not the one
// they were counted with (every row at the day's first table).
void countFill(const Problem& p, const Roster& r, int d, qint32 limit, qint32 allKinds, bool holiday, CandidateTallies& t)
{
    const int rows = p.Mem_Rows;
    const size_t n = static_cast<size_t>(rows) + 1;
    const bool fresh = t.fillDay != d;
    constexpr size_t K = CandidateTallies::kKinds;
    if (fresh) {
        if (t.fillCell.size() < n) t.fillCell.resize(n);
        if (t.fillKey.size() < n) t.fillKey.resize(n);
        if (t.fillFlags.size() < n) t.fillFlags.resize(n);
        if (t.ownKnown.size() < n * K) t.ownKnown.resize(n * K);
        if (t.ownRefusal.size() < n * K) t.ownRefusal.resize(n * K);
        if (t.weeklyNote.size() < n) t.weeklyNote.resize(n);
        std::fill(t.ownKnown.begin(), t.ownKnown.begin() + static_cast<std::ptrdiff_t>(n * K), quint8{0});
    }
    for (int m = 1; m <= rows; ++m) {
        const size_t i = static_cast<size_t>(m);
        const qint32 cell = r.Time_Table.get(m, d, 0);
        // Only the cell of day d is compared. A change on another day goes unseen until
        // ForgetFillTallies (days after d) or ClearCandidateTallies (days before d) resets the
        // marks.
        if (!fresh && cell == t.fillCell[i]) continue;
        t.fillCell[i] = cell;
        if (!fresh) std::fill_n(t.ownKnown.begin() + static_cast<std::ptrdiff_t>(i * K), K, quint8{0});
        const qint32 restBefore = t.restRun[i] - 1;
        t.fillKey[i] = keyBefore(t.workRun[i] - 1, restBefore, limit) + keyAfter(p, r, m, d, allKinds);
        t.fillFlags[i] = static_cast<quint8>(flagsOf(p, r, m, d, limit) | (restBefore >= limit ? CandidateTallies::kFillRestBefore : 0));
        if (holiday) {
            // Adding the listed holidays to the earlier count equals holidayWorkDays without
            // rescanning the period.
            int v = t.holidayBefore[i];
            for (int e : t.holidaysFrom)
                if (isWork(p.rules, r.Time_Table.get(m, e, 0))) ++v;
            t.holidayNow[i] = v;
        }
    }
    t.fillDay = d;
}

}  // namespace

void ClearCandidateTallies(CandidateTallies& t)
{
    // Day 0 matches no day of the period, so the next table counts again; the buffers keep their
    // size for reuse.
    t.day = 0;
    t.fillDay = 0;
}

void ForgetFillTallies(CandidateTallies& t) { t.fillDay = 0; }

void BuildCandidateTable(const Problem& p, const Roster& r, Array2<qint32>& t, int count, int d, qint32 s,
                         CandidateTallies* counted)
{
    if (count <= 0) return;
    const RuleTables& rt = p.rules;
    const qint32 limit = p.settings.連続休み日数上限;
    // One bit per kind: 3 kinds give (1 << 3) - 1 = 7. From 31 kinds on the mask is fixed, which
    // keeps it inside a qint32 and avoids too wide a shift.
    const qint32 allKinds = p.Type_Cnt >= 31 ? 0x7FFFFFFF : static_cast<qint32>((1u << p.Type_Cnt) - 1u);
    const qint32 interval = kindOf(rt, s).interval;
    const bool holiday = IsHolidayDay(p, d);
    constexpr int K = CandidateTallies::kKinds;
    // The counted tallies serve a kind they hold; otherwise (or without
    // them) the days before d are counted here.
    CandidateTallies* ct = counted && s >= 0 && s < K ? counted : nullptr;
    if (ct && (ct->day != d || ct->rows != p.Mem_Rows)) {
        countBefore(p, r, d, *ct);
        // The fill values rest on the runs just counted, so they must be counted anew too.
        ct->fillDay = 0;
    }
    if (ct) countFill(p, r, d, limit, allKinds, holiday, *ct);
    const Balance bal = ct ? Balance{p.Mem_Rows, ct->kindSum[static_cast<size_t>(s)], ct->workSum} : balanceSums(p, r, d, s);

    // The members with the most and the fewest holiday work days.
    int hwMost = 0, hwLeast = 99;
    if (holiday)
        for (int m = 1; m <= p.Mem_Rows; ++m) {
            const int v = ct ? ct->holidayNow[static_cast<size_t>(m)] : holidayWorkDays(p, r, m);
            hwMost = std::max(hwMost, v);
            hwLeast = std::min(hwLeast, v);
        }

    // x and y lie in 0..8 (capped): the balance of each pair is divided out
    // once per table.
    std::array<qint32, (kCap + 1) * (kCap + 1)> balanceMemo;
    // Guards balanceMemo, which starts uninitialised; the pair x = 2, y = 5 sits at 2 * 9 + 5 =
    // 23.
    std::array<bool, (kCap + 1) * (kCap + 1)> balanceKnown{};
    const auto balance = [&](int x, int y) {
        if (x < 0 || x > kCap || y < 0 || y > kCap) return balanceOf(bal, x, y);
        const size_t at = static_cast<size_t>(x * (kCap + 1) + y);
        if (!balanceKnown[at]) {
            balanceMemo[at] = balanceOf(bal, x, y);
            balanceKnown[at] = true;
        }
        return balanceMemo[at];
    };
    const auto intervalValue = [&](int m) {
        qint32 c6 = 0;
        if (interval > 0) {
            // Only a distance below the interval costs: with interval 5 and distance 3, e is -2
            // and the value -20000. From 7 short, the floor of -65535 applies.
            const qint32 e = NearestSameShiftDistance(p, r, m, s, d) - interval;
            if (e < 0) c6 += std::max<qint32>(-65535, 10000 * e);
        }
        return c6;
    };
    // The most is tested first, so when all members are level each gets -1000.
    const auto holidayValue = [&](int v) { return v == hwMost ? -1000 : v == hwLeast ? 1000 : 0; };

    for (int k = 1; k <= count && k <= t.rowUpper(); ++k) {
        qint32* row = t.row(k);
        const int m = row[ccol::Member];
        if (ct && m >= 1 && m <= ct->rows) {
            // The counted row: the parts that stay for the day's fill come
            // from the tallies.
            const size_t i = static_cast<size_t>(m);
            row[ccol::WorkBefore] = ct->workRun[i] - 1;
            row[ccol::RestBefore] = ct->restRun[i] - 1;
            const quint8 flags = ct->fillFlags[i];
            qint32 c4 = balance(ct->kind[i * K + static_cast<size_t>(s)], ct->work[i]);
            // Both rest flags together add 40000, which goes into the Balance column as well as
            // the key.
            if ((flags & CandidateTallies::kFillRestBefore) != 0) c4 += 20000;
            if ((flags & CandidateTallies::kFillRestAhead) != 0) c4 += 20000;
            row[ccol::Balance] = c4;
            const qint32 c6 = intervalValue(m);
            row[ccol::Interval] = c6;
            qint32 L = ct->fillKey[i] + c4 + c6;
            if (holiday) L += holidayValue(ct->holidayNow[i]);
            row[ccol::Key] = (flags & CandidateTallies::kFillUndecided) != 0 ? 65000 : L;
            continue;
        }
        // Serves a kind or member the tallies do not hold. The rest limit is tested directly here,
        // as flagsOf does not set kFillRestBefore.
        const qint32 workBefore = WorkRunBefore(p, r, m, d) - 1;
        const qint32 restBefore = RestRunBefore(p, r, m, d) - 1;
        row[ccol::WorkBefore] = workBefore;
        row[ccol::RestBefore] = restBefore;
        int x = 0, y = 0;
        tallyBefore(p, r, m, d, s, x, y);
        qint32 c4 = balance(x, y);
        if (restBefore >= limit) c4 += 20000;
        const quint8 flags = flagsOf(p, r, m, d, limit);
        if ((flags & CandidateTallies::kFillRestAhead) != 0) c4 += 20000;
        row[ccol::Balance] = c4;
        const qint32 c6 = intervalValue(m);
        row[ccol::Interval] = c6;
        qint32 L = keyBefore(workBefore, restBefore, limit) + keyAfter(p, r, m, d, allKinds) + c4 + c6;
        if (holiday) L += holidayValue(holidayWorkDays(p, r, m));
        row[ccol::Key] = (flags & CandidateTallies::kFillUndecided) != 0 ? 65000 : L;
    }
}

qint32 CandidateBalanceValue(const Problem& p, const Roster& r, int m, int d, qint32 s)
{
    // Gives the plain balance, without the 20000 additions found in the table's column.
    int x = 0, y = 0;
    tallyBefore(p, r, m, d, s, x, y);
    return balanceOf(balanceSums(p, r, d, s), x, y);
}

}  // namespace ros
