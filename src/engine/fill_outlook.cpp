#include "engine/fill_outlook.h"

#include "engine/candidate_table.h"
#include "model/count_limits.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace ros {

namespace {

using Outlook = CreationScratch::Outlook;

// Planned days stand for "no limit" when the days check is off.
constexpr int kNoPlan = 999;
// What a day behind the plan (beyond the first) weighs in the key: as
// much as a work day fewer than the others in the balance value.
constexpr double kPlanWeight = 1000.0;

template <typename T>
void grow(std::vector<T>& v, size_t n)
{
    if (v.size() < n) v.resize(n);
}

// The table positions of the work kinds as a mask of the impossible-shift
// table (bit k-1 for position k).
qint32 workMaskByPosition(const Problem& p)
{
    qint32 mask = 0;
    for (int k = 1; k <= p.Type_Cnt && k <= 31; ++k) {
        const qint32 no = static_cast<qint32>(cellInt(p.Type_Table.get(k, tcol::No)));
        if (isWork(p.rules, no)) mask |= static_cast<qint32>(1u << (k - 1));
    }
    return mask;
}

int weekLimit(const Problem& p) { return std::max<qint32>(p.settings.週間勤務日数上限, 0); }

// The last day of d's week within the period.
int weekLastDay(const Problem& p, int d)
{
    int base = p.settings.基点曜日 + 1;
    return std::min(WeekStartDay(p, d, base) + 6, p.Day_Cnt);
}

// The work kind that a required pair lays on the day after each shift
// number (0: none), as the fill lays it; a night shift so takes two days of
// room, its own and its follow-up's.
struct Chains {
    std::array<qint32, 32> follow{};
    bool any = false;
};

Chains chainsOf(const Problem& p)
{
    Chains c;
    for (size_t e = 1; e < p.rules.hissu.size(); ++e) {
        const CompiledHissu& h = p.rules.hissu[e];
        const int a = ShiftNoOfBit(h.d1), f = ShiftNoOfBit(h.d2);
        if (a < 1 || a > 31 || f < 1 || f > 31 || !isWork(p.rules, f)) continue;
        if (c.follow[static_cast<size_t>(a)] == 0) c.follow[static_cast<size_t>(a)] = f;
        c.any = true;
    }
    return c;
}

qint32 chainKindNo(const Problem& p, int k) { return static_cast<qint32>(cellInt(p.Type_Table.get(k, tcol::No))); }

// The staff each work kind asks for on the days from d on, into
// o.kindNeed: the requirement (for a follow-up kind at least what the day
// before asks of the kinds it follows); 0 for a rest kind.
void countKindNeed(const Problem& p, Outlook& o, const Chains& chains, int d)
{
    const int T = p.Type_Cnt;
    const size_t width = static_cast<size_t>(T) + 1;
    grow(o.kindNeed, (static_cast<size_t>(p.Day_Cnt) + 2) * width);
    std::array<qint32, 32>& no = o.kindNo;
    std::array<bool, 32> work{};
    for (int k = 1; k <= T && k <= 31; ++k) {
        no[static_cast<size_t>(k)] = chainKindNo(p, k);
        work[static_cast<size_t>(k)] = isWork(p.rules, no[static_cast<size_t>(k)]);
    }
    for (int e = std::max(d, 1); e <= p.Day_Cnt; ++e) {
        qint32* need = o.kindNeed.data() + static_cast<size_t>(e) * width;
        for (int k = 1; k <= T; ++k) {
            const qint32 kn = k <= 31 ? no[static_cast<size_t>(k)] : chainKindNo(p, k);
            if (!(k <= 31 ? work[static_cast<size_t>(k)] : isWork(p.rules, kn))) {
                need[k] = 0;
                continue;
            }
            int req = p.Require_Table.get(k, e, 0);
            if (chains.any && e >= 2) {
                int laid = 0;
                for (int a = 1; a <= T; ++a) {
                    const qint32 an = a <= 31 ? no[static_cast<size_t>(a)] : chainKindNo(p, a);
                    if (an >= 1 && an <= 31 && chains.follow[static_cast<size_t>(an)] == kn) laid += p.Require_Table.get(a, e - 1, 0);
                }
                req = std::max(req, laid);
            }
            need[k] = req;
        }
    }
}

// The counts of day d apart from its own cells (see CreationScratch).
void countOutlook(const Problem& p, const Roster& r, const RunContext& c, int d, Outlook& o)
{
    const int rows = p.Mem_Rows;
    const size_t n = static_cast<size_t>(rows) + 1;
    grow(o.weekHeld, n);
    grow(o.weekFree, n);
    grow(o.periodFree, n);
    grow(o.planLeft, n);
    grow(o.dayNeed, static_cast<size_t>(p.Day_Cnt) + 2);
    const int L = weekLimit(p);
    const int weekLast = L > 0 ? weekLastDay(p, d) : d;
    const qint32 workMask = workMaskByPosition(p);
    const bool planned = !p.settings.Sw_勤務時間調整;
    const int base = p.settings.基点曜日 + 1;
    // The holders of the later days are counted in the same walk over the
    // rows (a row read whole where the tables reach the last day).
    const int T = p.Type_Cnt;
    const size_t width = static_cast<size_t>(T) + 1;
    grow(o.laterCount, (static_cast<size_t>(p.Day_Cnt) + 2) * width);
    std::fill(o.laterCount.begin(), o.laterCount.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(p.Day_Cnt) + 2) * width),
              qint16{0});
    const bool whole = r.Time_Table.colUpper() >= p.Day_Cnt && p.Fuka_Table.colUpper() >= p.Day_Cnt &&
                       r.Time_Table.rowUpper() >= rows && p.Fuka_Table.rowUpper() >= rows;
    for (int m = 1; m <= rows; ++m) {
        const size_t i = static_cast<size_t>(m);
        int weekFree = 0, periodFree = 0, worked = 0;
        const qint32* cells = whole ? r.Time_Table.row(m) : nullptr;
        const qint32* fuka = whole ? p.Fuka_Table.row(m) : nullptr;
        for (int e = 1; e <= p.Day_Cnt; ++e) {
            const qint32 x = cells ? cells[e] : r.Time_Table.get(m, e, 0);
            const KindFacts& f = kindOf(p.rules, x);
            if (e != d && !f.rest) ++worked;
            if (e <= d) continue;
            if (f.pos > 0 && f.pos <= T) ++o.laterCount[static_cast<size_t>(e) * width + static_cast<size_t>(f.pos)];
            if (x != 0 || ((fuka ? fuka[e] : p.Fuka_Table.get(m, e, 0)) & workMask) == workMask) continue;
            ++periodFree;
            if (e <= weekLast) ++weekFree;
        }
        o.weekHeld[i] = static_cast<qint16>(L > 0 ? WeeklyCount(p, r, m, d, base, 0, 0) - 1 : 0);
        o.weekFree[i] = static_cast<qint16>(weekFree);
        o.periodFree[i] = static_cast<qint16>(periodFree);
        o.planLeft[i] = static_cast<qint16>(
            planned ? std::clamp(static_cast<int>(std::floor(PlannedDaysOf(p, c, m))) - worked, -kNoPlan, kNoPlan) : kNoPlan);
    }
    o.freeSum = 0;
    for (int m = 1; m <= rows; ++m)
        if (o.planLeft[static_cast<size_t>(m)] < kNoPlan) o.freeSum += o.periodFree[static_cast<size_t>(m)] + 1;
    o.weekNeed = o.periodNeed = 0;
    countKindNeed(p, o, chainsOf(p), d);
    for (int e = d + 1; e <= p.Day_Cnt; ++e) {
        const qint32* kn = o.kindNeed.data() + static_cast<size_t>(e) * width;
        const qint16* held = o.laterCount.data() + static_cast<size_t>(e) * width;
        int need = 0;
        for (int k = 1; k <= T; ++k) need += std::max(0, kn[k] - held[k]);
        o.dayNeed[static_cast<size_t>(e)] = static_cast<qint16>(need);
        o.periodNeed += need;
        if (e <= weekLast) o.weekNeed += need;
    }
    o.day = d;
    o.tracked = false;
    o.ableKnown = 0;
    o.changed.clear();
    const size_t memo = n * 32;
    grow(o.mayMemo, memo);
    std::fill(o.mayMemo.begin(), o.mayMemo.begin() + static_cast<std::ptrdiff_t>(memo), qint8{0});
}

// Member m's part of the day's holders and of the room left, with cell x on
// the day, added (sign 1) or taken away (-1).
void trackCell(const Problem& p, Outlook& o, int L, int m, qint32 x, int sign)
{
    const size_t i = static_cast<size_t>(m);
    const int pos = kindOf(p.rules, x).pos;
    if (pos > 0 && pos <= p.Type_Cnt) o.dayKindCount[static_cast<size_t>(pos)] = static_cast<qint16>(o.dayKindCount[static_cast<size_t>(pos)] + sign);
    const int works = isWork(p.rules, x) ? 1 : 0;
    o.weekRoom += sign * std::max(0, std::min(L - o.weekHeld[i] - works, static_cast<int>(o.weekFree[i])));
    o.periodRoom += sign * std::max(0, std::min(o.planLeft[i] - works, static_cast<int>(o.periodFree[i])));
}

// Brings the holders and the room of day d up to the day's cells as they
// are now: counted at the try's first choice, then only the cells that
// changed since the last one.
void trackDay(const Problem& p, const Roster& r, Outlook& o, int d, int L)
{
    const int rows = p.Mem_Rows;
    if (!o.tracked) {
        grow(o.seenCell, static_cast<size_t>(rows) + 1);
        grow(o.dayKindCount, static_cast<size_t>(p.Type_Cnt) + 1);
        std::fill(o.dayKindCount.begin(), o.dayKindCount.begin() + p.Type_Cnt + 1, qint16{0});
        o.weekRoom = o.periodRoom = 0;
        for (int m = 1; m <= rows; ++m) {
            const qint32 x = r.Time_Table.get(m, d, 0);
            o.seenCell[static_cast<size_t>(m)] = x;
            trackCell(p, o, L, m, x, 1);
        }
        o.tracked = true;
        return;
    }
    for (int m = 1; m <= rows; ++m) {
        const qint32 x = r.Time_Table.get(m, d, 0);
        qint32& seen = o.seenCell[static_cast<size_t>(m)];
        if (x == seen) continue;
        trackCell(p, o, L, m, seen, -1);
        trackCell(p, o, L, m, x, 1);
        if (o.ableKnown != 0) o.changed.emplace_back(m, seen);
        seen = x;
    }
}

Outlook& outlookOf(const Problem& p, const Roster& r, RunContext& c, int d)
{
    Outlook& o = c.creation.outlook;
    if (o.day != d || o.stamp != c.creation.tryStamp) {
        countOutlook(p, r, c, d, o);
        o.stamp = c.creation.tryStamp;
    }
    return o;
}

// What a place that takes one day of room the later days need costs: a
// member whose room the later days can spare costs nothing; once the later
// days have less room than they need beyond what the rest of the day
// takes, such a member goes after every member whose room they can spare.
qint32 costOf(int spare) { return spare < 0 ? 12000 : 0; }

// Whether member m could take kind no on day d by the member's own rules
// (the cell, impossible shifts, the days before and after, the weekly and
// planned room with a follow-up's day, consecutive days and forbidden
// sequences); the judgement script is not asked.
bool mayTake(const Problem& p, const Roster& r, const RunContext& c, const Outlook& o, const Chains& chains, int m,
             int pos, qint32 no, int d, int weekLast)
{
    const RuleTables& rt = p.rules;
    if (r.Time_Table.get(m, d, 0) != 0) return false;
    if ((p.Fuka_Table.get(m, d, 0) & static_cast<qint32>(1u << (pos - 1))) != 0) return false;
    if ((dayBeforeMask(rt, r.Time_Table.get(m, d - 1, 0)) & bitOf(no)) != 0) return false;
    const qint32 follow = no >= 1 && no <= 31 ? chains.follow[static_cast<size_t>(no)] : 0;
    if (d < p.Day_Cnt) {
        const qint32 next = r.Time_Table.get(m, d + 1, 0);
        if (next > 0 && (dayBeforeMask(rt, no) & bitOf(next)) != 0) return false;
        if (follow != 0 && next != 0 && next != follow) return false;
    }
    const size_t i = static_cast<size_t>(m);
    const int L = weekLimit(p);
    const int days = 1 + (follow != 0 && d + 1 <= p.Day_Cnt ? 1 : 0);
    if (L > 0 && L - o.weekHeld[i] < (follow != 0 && d + 1 <= weekLast ? 2 : 1)) return false;
    if (o.planLeft[i] < days) return false;
    if (連続勤務日数超過判定(p, r, c, WorkRunLength(p, r, m, d, -1, -1), m) == -1) return false;
    return 禁止パターン判定(p, r, no, m, d, p.Day_Cnt) <= 0;
}

// Day e as mm/dd.
QString dayText(const Problem& p, int e)
{
    const QDate dt = DateOfDay(p, e);
    return QStringLiteral("%1/%2").arg(dt.month(), 2, 10, QLatin1Char('0')).arg(dt.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace

void WeighOutlook(const Problem& p, const Roster& r, RunContext& c, int d, qint32 s, Array2<qint32>& t, int rows)
{
    if (d >= p.Day_Cnt || !isWork(p.rules, s)) return;
    Outlook& o = outlookOf(p, r, c, d);
    const int L = weekLimit(p);
    const bool week = L > 0 && o.weekNeed > 0;
    const bool period = o.periodNeed > 0 && !p.settings.Sw_勤務時間調整;
    if (!week && !period) return;

    // What the day holds now, and what it still needs (this place too).
    trackDay(p, r, o, d, L);
    int today = 0;
    {
        const qint32* need = o.kindNeed.data() + static_cast<size_t>(d) * (static_cast<size_t>(p.Type_Cnt) + 1);
        for (int k = 1; k <= p.Type_Cnt; ++k) today += std::max(0, need[k] - o.dayKindCount[static_cast<size_t>(k)]);
    }
    const int weekRoom = week ? o.weekRoom : 0, periodRoom = period ? o.periodRoom : 0;
    // A day filled again asks the later days to keep a day's places more
    // in reserve each time.
    const int reserve = today * (1 + o.boost);
    const qint32 weekCost = week ? costOf(weekRoom - o.weekNeed - reserve) : 0;
    const qint32 periodCost = period ? costOf(periodRoom - o.periodNeed - reserve) : 0;
    // Only a day whose later days are short by the counts chooses
    // otherwise than the balance value alone.
    if (weekCost == 0 && periodCost == 0) return;

    // The planned days: a member whose planned days left fill more of the
    // free days after this one than the later days' share of work asks of
    // everyone is behind the plan and comes first, one ahead of it later.
    if (period && o.freeSum > 0) {
        const double share = static_cast<double>(o.periodNeed) / static_cast<double>(o.freeSum);
        for (int k = 1; k <= rows && k <= t.rowUpper(); ++k) {
            const int m = t(k, ccol::Member);
            if (m < 1 || m > p.Mem_Rows || r.Time_Table.get(m, d, 0) != 0) continue;
            if (t(k, ccol::Key) == 65000) continue;
            const size_t i = static_cast<size_t>(m);
            if (o.planLeft[i] >= kNoPlan) continue;
            // Within a day of the share, the balance value decides alone.
            const double behind = o.planLeft[i] - share * (o.periodFree[i] + 1);
            const double off = behind > 1.0 ? behind - 1.0 : behind < -1.0 ? behind + 1.0 : 0.0;
            t(k, ccol::Key) += static_cast<qint32>(std::lround(std::clamp(off, -8.0, 8.0) * kPlanWeight));
        }
    }

    // The other kinds the day still needs: one that few of the members left
    // may take keeps them for itself.
    const Chains chains = chainsOf(p);
    const int weekLast = L > 0 ? weekLastDay(p, d) : d;
    // Whether member m may take the kind at position k (number no): asked
    // once per try while the member's cell of the day stays empty.
    const auto may = [&](int m, int k, qint32 no) {
        if (r.Time_Table.get(m, d, 0) != 0) return false;
        qint8& known = o.mayMemo[static_cast<size_t>(m) * 32 + static_cast<size_t>(k)];
        if (known == 0) known = mayTake(p, r, c, o, chains, m, k, no, d, weekLast) ? 1 : 2;
        return known == 1;
    };
    const std::array<qint32, 32>& kindNo = o.kindNo;
    // The members able to take a kind already counted follow the cells
    // that changed since: one that took a place leaves the count (its
    // answer was asked while its cell was empty). A cell that was not
    // empty and changed again has the kinds counted afresh.
    for (const auto& [m, before] : o.changed) {
        if (before != 0) {
            o.ableKnown = 0;
            break;
        }
        for (quint32 known = o.ableKnown; known != 0; known &= known - 1) {
            const size_t k = static_cast<size_t>(std::countr_zero(known));
            if (o.mayMemo[static_cast<size_t>(m) * 32 + k] == 1) --o.able[k];
        }
    }
    o.changed.clear();
    std::array<qint32, 32> scarce{};
    for (int k = 1; k <= p.Type_Cnt && k <= 31; ++k) {
        const qint32 no = kindNo[static_cast<size_t>(k)];
        if (no == s || !isWork(p.rules, no)) continue;
        const int need = p.Require_Table.get(k, d, 0) - o.dayKindCount[static_cast<size_t>(k)];
        if (need <= 0) continue;
        if (!(o.ableKnown & (1u << k))) {
            int n = 0;
            for (int m = 1; m <= p.Mem_Rows; ++m)
                if (may(m, k, no)) ++n;
            o.able[static_cast<size_t>(k)] = n;
            o.ableKnown |= 1u << k;
        }
        const int able = o.able[static_cast<size_t>(k)];
        const int spare = able - need;
        const int margin = std::max(need, 2);
        if (spare >= margin) continue;
        scarce[static_cast<size_t>(k)] = spare < 0 ? 8000 : static_cast<qint32>(6000 * (margin - spare) / margin);
    }

    for (int k = 1; k <= rows && k <= t.rowUpper(); ++k) {
        const int m = t(k, ccol::Member);
        if (m < 1 || m > p.Mem_Rows || r.Time_Table.get(m, d, 0) != 0) continue;
        if (t(k, ccol::Key) == 65000) continue;  // the undecided reservation goes first
        const size_t i = static_cast<size_t>(m);
        qint32 cost = 0;
        const int weekLeft = L - o.weekHeld[i];
        if (weekCost > 0 && weekLeft >= 1 && weekLeft <= o.weekFree[i]) cost += weekCost;
        const int planLeft = o.planLeft[i];
        if (periodCost > 0 && planLeft >= 1 && planLeft <= o.periodFree[i]) cost += periodCost;
        for (int q = 1; q <= p.Type_Cnt && q <= 31; ++q)
            if (scarce[static_cast<size_t>(q)] > 0 && may(m, q, kindNo[static_cast<size_t>(q)]))
                cost += scarce[static_cast<size_t>(q)];
        t(k, ccol::Key) -= cost;
    }
}

bool LaterDaysCoverable(const Problem& p, const Roster& r, RunContext& c, int d, QString* why)
{
    if (d >= p.Day_Cnt) return true;
    Outlook& o = c.creation.outlook;
    countOutlook(p, r, c, d, o);
    o.stamp = 0;  // counted on the filled day: the next try counts afresh
    const int L = weekLimit(p);
    const bool planned = !p.settings.Sw_勤務時間調整;
    int weekRoom = 0, periodRoom = 0;
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        const size_t i = static_cast<size_t>(m);
        const int worksToday = isWork(p.rules, r.Time_Table.get(m, d, 0)) ? 1 : 0;
        if (L > 0) weekRoom += std::max(0, std::min(L - o.weekHeld[i] - worksToday, static_cast<int>(o.weekFree[i])));
        if (planned) periodRoom += std::max(0, std::min(o.planLeft[i] - worksToday, static_cast<int>(o.periodFree[i])));
    }
    const auto say = [&](const QString& text) {
        if (why) *why = text;
        return false;
    };
    if (L > 0 && weekRoom < o.weekNeed)
        return say(QStringLiteral("週内の残り日の必要人日 ") + QString::number(o.weekNeed) +
                   QStringLiteral(" に対し週間勤務日数の残りが ") + QString::number(weekRoom));
    if (planned && periodRoom < o.periodNeed)
        return say(QStringLiteral("残り日の必要人日 ") + QString::number(o.periodNeed) +
                   QStringLiteral(" に対し予定勤務日数の残りが ") + QString::number(periodRoom));
    // Each later day of the week: the members free that day who still have
    // a day of room in the week and the period.
    if (L > 0) {
        const int weekLast = weekLastDay(p, d);
        const qint32 workMask = workMaskByPosition(p);
        for (int e = d + 1; e <= weekLast; ++e) {
            const int need = o.dayNeed[static_cast<size_t>(e)];
            if (need <= 0) continue;
            int free = 0;
            for (int m = 1; m <= p.Mem_Rows && free < need; ++m) {
                const size_t i = static_cast<size_t>(m);
                if (r.Time_Table.get(m, e, 0) != 0 || (p.Fuka_Table.get(m, e, 0) & workMask) == workMask) continue;
                const int worksToday = isWork(p.rules, r.Time_Table.get(m, d, 0)) ? 1 : 0;
                if (L - o.weekHeld[i] - worksToday < 1 || o.planLeft[i] - worksToday < 1) continue;
                ++free;
            }
            if (free < need)
                return say(dayText(p, e) + QStringLiteral(" の必要人数 ") +
                           QString::number(need) + QStringLiteral(" に対し勤務できる人が ") + QString::number(free));
        }
        // A kind whose follow-up is work (a night shift) needs members who
        // may take it and have room for both days.
        const Chains chains = chainsOf(p);
        if (!chains.any) return true;
        const size_t width = static_cast<size_t>(p.Type_Cnt) + 1;
        for (int e = d + 1; e <= weekLast; ++e) {
            // The holders of day e as the count above found them.
            const qint16* held = o.laterCount.data() + static_cast<size_t>(e) * width;
            for (int k = 1; k <= p.Type_Cnt && k <= 31; ++k) {
                const qint32 no = o.kindNo[static_cast<size_t>(k)];
                if (no < 1 || no > 31 || chains.follow[static_cast<size_t>(no)] == 0 || !isWork(p.rules, no)) continue;
                const int need = p.Require_Table.get(k, e, 0) - held[k];
                if (need <= 0) continue;
                const int days = e + 1 <= weekLast ? 2 : 1;
                const qint32 bit = static_cast<qint32>(1u << (k - 1));
                int able = 0;
                for (int m = 1; m <= p.Mem_Rows && able < need; ++m) {
                    const size_t i = static_cast<size_t>(m);
                    if (r.Time_Table.get(m, e, 0) != 0 || (p.Fuka_Table.get(m, e, 0) & bit) != 0) continue;
                    if (e < p.Day_Cnt && r.Time_Table.get(m, e + 1, 0) != 0) continue;
                    const int worksToday = isWork(p.rules, r.Time_Table.get(m, d, 0)) ? 1 : 0;
                    if (L - o.weekHeld[i] - worksToday < days) continue;
                    if (o.planLeft[i] - worksToday < (e < p.Day_Cnt ? 2 : 1)) continue;
                    ++able;
                }
                if (able < need)
                    return say(dayText(p, e) + QStringLiteral(" の") + cellText(p.Type_Table.get(k, tcol::略称)) +
                               QStringLiteral("の必要人数 ") + QString::number(need) + QStringLiteral(" に対し勤務できる人が ") +
                               QString::number(able));
            }
        }
    }
    return true;
}

}  // namespace ros
