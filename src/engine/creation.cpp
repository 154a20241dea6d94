#include "engine/creation.h"

#include "engine/problem_facts.h"
#include "engine/candidate_table.h"
#include "engine/fill_outlook.h"
#include "engine/run_host.h"
#include "engine/run_creation.h"
#include "engine/run_progress.h"
#include "model/assignment_check.h"
#include "model/comb_rules.h"
#include "model/count_limits.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/run_context.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/os/value_utils.h"
#include "platform/os/rnd.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <charconv>

namespace ros {

namespace {

// v appended to out right-aligned in width characters, as FormatPadded
// gives a whole number.
void appendRightAligned(QString& out, qint64 v, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const int n = static_cast<int>(end - digits);
    for (int i = n; i < width; ++i) out += QLatin1Char(' ');
    out += QLatin1StringView(digits, n);
}

QString mmdd(const Problem& P, int d) { return FormatPeriodDate(P, d, QStringLiteral("mm/dd")); }

int posOf(const Problem& P, qint32 s) { return kindOf(P.rules, s).pos; }

// How often a filled day that leaves the later days short is filled again
// within one try.
constexpr int kFillAgain = 2;

// The kind's name from the problem's kinds: "" for 0, "-1" for a number
// no kind has.
qint32 noAt(const Problem& P, int k) { return static_cast<qint32>(cellInt(P.Type_Table.get(k, tcol::No))); }

// A combination rule's day condition, the kind's requirement and list size.
bool combApplies(const Problem& P, const CombCond& c, int d)
{
    const int pos = posOf(P, c.勤務);
    if (pos <= 0 || P.Require_Table.get(pos, d, 0) <= 0) return false;
    if (!曜日条件一致(P, d, c.条件No, P.曜日別条件使用[1])) return false;
    return c.人数 <= c.Member[0];
}

// The listed members' rows up to the first ID without one; any number of
// members (the list grows with the rule).
int combMembers(const Problem& P, RunContext& C, const CombCond& c)
{
    std::vector<qint32>& list = C.creation.combList;
    const int n = std::min<int>(c.Member[0], lim::CombMembers);
    if (static_cast<int>(list.size()) < n + 1) list.resize(static_cast<size_t>(n) + 1);
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        const int row = MemberIndexOfId(P, c.Member[static_cast<size_t>(i)]);
        if (row < 1) break;
        list[static_cast<size_t>(++k)] = row;
    }
    return k;
}

// The assignment check of member m's empty cell of day d for shift s
// within the day's fill: the half that reads only the member's own row is
// asked once per fill while the row stays as it is (the candidate table's
// counts forget a row whose cell of the day changed), the rest every time.
QString checkEmptyCell(const Problem& P, Roster& R, RunContext& C, int m, qint32 s, int d)
{
    CandidateTallies& t = C.creation.candTallies;
    constexpr int K = CandidateTallies::kKinds;
    if (s < 0 || s >= K || t.fillDay != d || m < 1 || m > t.rows || R.Time_Table.get(m, d, 0) != 0)
        return 勤務可能判定(P, R, C, m, s, d);
    ++C.checks;
    const size_t at = static_cast<size_t>(m) * K + static_cast<size_t>(s);
    quint8& known = t.ownKnown[at];
    QString& note = t.weeklyNote[static_cast<size_t>(m)];
    if (known == 0) {
        bool weekly = false;
        t.ownRefusal[at] = OwnRowRefusal(P, R, C, m, s, d, weekly);
        known = t.ownRefusal[at].isEmpty() ? 1 : weekly ? 3 : 2;
        if (weekly) {
            note.resize(0);
            note += C.ShortageMsg;
        }
    } else if (known == 3) {
        // The weekly test writes its shortage note whenever it refuses.
        C.ShortageMsg.resize(0);
        C.ShortageMsg += note;
    }
    if (known != 1) return t.ownRefusal[at];
    return LaterRefusal(P, R, C, m, s, d);
}

// Lays on day e the required next-day shift of member m's shift of day
// e - 1: the first pair whose first shift it is, whose follow-up is a
// kind, whose day is not reserved, whose group does not exempt m and
// which the assignment check allows as a follow-up. Whether one was laid.
bool layNextDayShift(const Problem& P, Roster& R, RunContext& C, int m, int e)
{
    const RuleTables& rt = P.rules;
    const qint32 h = R.Time_Table.get(m, e - 1, 0);
    if (h <= 0 || h > 31 || e > P.Day_Cnt) return false;
    for (size_t i = 1; i < rt.hissu.size(); ++i) {
        const CompiledHissu& hp = rt.hissu[i];
        if (hp.d1 != bitOf(h)) continue;
        const int f = ShiftNoOfBit(hp.d2);
        if (f <= 0 || f > 31 || R.Reserve_Table.get(m, e, 0) != 0) continue;
        if (m < static_cast<int>(hp.exempt.size()) && hp.exempt[static_cast<size_t>(m)]) continue;
        if (!勤務可能判定(P, R, C, m, f, e, 1).isEmpty()) continue;
        R.Time_Table(m, e) = f;
        R.Reserve_Table.set(m, e, f);
        TallyCell(P, R, m, f, e, 1);
        return true;
    }
    return false;
}

// The follow-ups of the chain that member m's shift of day d starts, laid
// day by day from d + 1 as far as they go.
void layChainFrom(const Problem& P, Roster& R, RunContext& C, int m, int d)
{
    for (int e = d + 1; e <= P.Day_Cnt; ++e)
        if (!layNextDayShift(P, R, C, m, e)) break;
}

// With a judgement script in use, the follow-ups of the chain that member
// m's shift of day d starts are laid at once, as the fill lays those of a
// shift it picks: the script, asked about the day's other cells, then
// reads them (an assistant's day shift refused while a leader's 明 follows)
// rather than refusing the follow-up itself the next day. For a chain
// start that stands on the day before its fill (a reservation, the
// flexible staff).
void layChainNow(const Problem& P, Roster& R, RunContext& C, int m, int d)
{
    if (P.settings.UserScriptUse == 0 || !C.judge || P.rules.hissu.size() <= 1) return;
    layChainFrom(P, R, C, m, d);
}

// Member m takes s on day d with the whole required chain that s starts,
// laid at once (reserved and counted, as far as the assignment check lets
// it), so that nothing placed before its later days can take their room.
// The chain is laid while the cell is still empty: the assignment check of
// its first day refuses a filled cell.
void placeWithChain(const Problem& P, Roster& R, RunContext& C, int m, qint32 s, int d)
{
    if (連続必須パターン試行(P, R, C, s, m, d) > 0) 連続必須パターン割当(P, R, C, s, m, d);
    R.Time_Table(m, d) = s;
}

// With team places laid ahead: the kind of day d whose chain stands
// already for member m from d + 1 on (a team member's place of the next
// day, with its own chain, is the follow-up of that kind), 0 when none.
qint32 chainStandingFor(const Problem& P, const Roster& R, int m, int d)
{
    const qint32 next = d < P.Day_Cnt ? R.Time_Table.get(m, d + 1, 0) : 0;
    if (next <= 0) return 0;
    qint32 f[42] = {};
    for (int k = 1; k <= P.Type_Cnt; ++k) {
        if (P.Require_Table.get(k, d, 0) <= 0) continue;
        const qint32 s = noAt(P, k);
        const int n = std::min(ChainFollowUps(P, m, s, f, 40), P.Day_Cnt - d);
        if (n <= 0 || f[1] != next) continue;
        bool standing = true;
        for (int j = 2; j <= n && standing; ++j) standing = f[j] <= 0 || R.Time_Table.get(m, d + j, 0) == f[j];
        if (standing) return s;
    }
    return 0;
}

// A member whose chain of some kind stands already (chainStandingFor) is
// the first choice for that kind and the last for any other while that
// kind still needs staff on the day: anyone else's chain would staff the
// later days' kinds once more and spend work days they need.
void preferChainsInPlace(const Problem& P, const Roster& R, qint32 s, int d, Array2<qint32>& table, int rows)
{
    constexpr qint32 kFirst = 1 << 24;
    for (int i = 1; i <= rows; ++i) {
        const qint32 k = chainStandingFor(P, R, table(i, 1), d);
        if (k == s)
            table(i, ccol::Key) += kFirst;
        else if (k > 0 && CountOnDay(P, R, k, d) < P.Require_Table.get(posOf(P, k), d, 0))
            table(i, ccol::Key) -= kFirst;
    }
}

}  // namespace

void LayFollowUpsOfDay(const Problem& P, Roster& R, RunContext& C, int d)
{
    if (d >= 2 || (d == 1 && P.Sw_初期値使用))
        for (int m = 1; m <= P.Mem_Rows; ++m) layNextDayShift(P, R, C, m, d);
}

void LayReservedChains(const Problem& P, Roster& R, RunContext& C)
{
    if (P.settings.UserScriptUse == 0 || !C.judge || P.rules.hissu.size() <= 1) return;
    for (int d = std::max(P.StartIdx, 1); d < P.Day_Cnt && !C.StopFlag; ++d)
        for (int m = 1; m <= P.Mem_Rows && !C.StopFlag; ++m)
            if (R.Time_Table.get(m, d, 0) > 0 && R.Reserve_Table.get(m, d, 0) != 0) layChainNow(P, R, C, m, d);
}

void LayTeamPlaces(const Problem& P, Roster& R, RunContext& C)
{
    C.creation.teamPlaces = 0;
    if (P.CombMust_Table.size() <= 1) return;
    std::vector<qint32>& list = C.creation.combList;
    // The listed members of a full team (0 for a rule that leaves a choice
    // among them to the day).
    const auto team = [&](const CombCond& c) {
        if (c.勤務 <= 0) return 0;
        const int n = combMembers(P, C, c);
        return n == c.人数 ? n : 0;
    };
    // A member's chain running on from the days before the run (which each
    // day's fill lays otherwise) stands before its places are laid.
    const int first = std::max(P.StartIdx, 1);
    if (P.rules.hissu.size() > 1 && (first >= 2 || P.Sw_初期値使用))
        for (size_t i = 1; i < P.CombMust_Table.size(); ++i)
            for (int k = 1, n = team(P.CombMust_Table[i]); k <= n; ++k) {
                const int m = list[static_cast<size_t>(k)];
                if (layNextDayShift(P, R, C, m, first)) layChainFrom(P, R, C, m, first);
            }
    for (int d = first; d <= P.Day_Cnt && !C.StopFlag; ++d) {
        for (size_t i = 1; i < P.CombMust_Table.size(); ++i) {
            const CombCond& c = P.CombMust_Table[i];
            if (c.勤務 <= 0 || !combApplies(P, c, d)) continue;
            for (int k = 1, n = team(c); k <= n; ++k) {
                const int m = list[static_cast<size_t>(k)];
                const qint32 cell = R.Time_Table.get(m, d, 0);
                if (cell == c.勤務) {
                    // Held by reservation: its chain stands from now on too.
                    if (P.rules.hissu.size() > 1) layChainFrom(P, R, C, m, d);
                    ++C.creation.teamPlaces;
                    continue;
                }
                if (cell != 0 || !ChainStartRefusal(P, R, C, m, c.勤務, d).isEmpty()) continue;
                placeWithChain(P, R, C, m, c.勤務, d);
                ++C.creation.teamPlaces;
                if (R.Reserve_Table.get(m, d, 0) == 0) {
                    // Fixed and counted now, as a chain start is: the day's
                    // tally after its fill passes reserved cells by.
                    R.Reserve_Table.set(m, d, c.勤務);
                    TallyCell(P, R, m, c.勤務, d, 1);
                }
            }
        }
    }
}

void SortByKeyDescending(std::vector<std::pair<qint32, int>>& a, std::vector<std::pair<qint32, int>>& buffer, int n)
{
    // Bottom-up merge sort of elements 1..n: the left run wins ties.
    if (static_cast<int>(buffer.size()) < n + 1) buffer.resize(static_cast<size_t>(n) + 1);
    std::vector<std::pair<qint32, int>>* from = &a;
    std::vector<std::pair<qint32, int>>* to = &buffer;
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 1; lo <= n; lo += 2 * width) {
            const int mid = std::min(lo + width, n + 1), hi = std::min(lo + 2 * width, n + 1);
            int i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                (*to)[static_cast<size_t>(k++)] =
                    (*from)[static_cast<size_t>(i)].first >= (*from)[static_cast<size_t>(j)].first ? (*from)[static_cast<size_t>(i++)]
                                                                                                   : (*from)[static_cast<size_t>(j++)];
            while (i < mid) (*to)[static_cast<size_t>(k++)] = (*from)[static_cast<size_t>(i++)];
            while (j < hi) (*to)[static_cast<size_t>(k++)] = (*from)[static_cast<size_t>(j++)];
        }
        std::swap(from, to);
    }
    if (from != &a)
        for (int i = 1; i <= n; ++i) a[static_cast<size_t>(i)] = (*from)[static_cast<size_t>(i)];
}

void ShiftOrderOfTry(const Problem& P, RunContext& C, int trialNo, std::vector<qint32>& order)
{
    const int n = P.Type_Cnt;
    Array2<qint32>& t = C.creation.shiftOrder;
    if (t.rowUpper() < n || t.colUpper() < 3) t.redim(std::max(n, 31), 3);
    for (int k = 1; k <= n; ++k) {
        t(k, 1) = noAt(P, k);
        if (trialNo == 1)
            t(k, 2) = static_cast<qint32>(cellInt(P.Type_Table.get(k, tcol::間隔)));
        else if (trialNo <= 5)
            t(k, 2) = k;
        else
            t(k, 2) = static_cast<qint32>(C.rnd(C.乱数系列) * 10.0f);
        t(k, 3) = 0;
    }
    for (int i = 1; i <= 2 * n; ++i) {
        const int a = static_cast<int>(C.rnd(1) * static_cast<float>(n)) + 1;
        const int b = static_cast<int>(C.rnd(1) * static_cast<float>(n)) + 1;
        if (a >= 1 && a <= n && b >= 1 && b <= n) ExchangeRows(t, a, b, 3);
    }
    SortRowsByKey(t, 3, 2, 1, n, 0);
    if (static_cast<int>(order.size()) < n + 1) order.resize(static_cast<size_t>(n) + 1);
    order[0] = 0;
    for (int k = 1; k <= n; ++k) order[static_cast<size_t>(k)] = t(k, 1);
}


float AllocateDay(const Problem& P, Roster& R, RunContext& C, int d, int trialNo)
{
    const int T = P.settings.試行回数;
    CreationScratch& X = C.creation;
    ++X.tryStamp;
    X.snapshot = R;
    ClearCandidateTallies(X.candTallies);
    float result = 1;

    // Required next-day shifts of the previous day.
    LayFollowUpsOfDay(P, R, C, d);
    // The chains that start on the day already (see layChainNow).
    for (int m = 1; m <= P.Mem_Rows; ++m)
        if (R.Time_Table.get(m, d, 0) != 0) layChainNow(P, R, C, m, d);

    C.ShortageMsg.clear();

    // Required combinations.
    bool failed = false;
    for (size_t i = 1; i < P.CombMust_Table.size() && !failed; ++i) {
        const CombCond& c = P.CombMust_Table[i];
        if (c.勤務 <= 0 || !combApplies(P, c, d)) continue;
        for (;;) {
            const int n = combMembers(P, C, c);
            std::vector<qint32>& list = X.combList;
            Shuffle32(C, list, n);
            const int held = リスト内勤務人数(R, d, c.勤務, list.data(), n);
            const int need = c.人数 - held;
            if (need <= 0) break;
            QString refusals;
            const int m = 必須メンバー選出(P, R, C, d, c.勤務, list.data(), n, refusals);
            if (m > 0) {
                // A chain start is reserved and counted with its chain (the
                // day's tally after the try passes reserved cells by).
                placeWithChain(P, R, C, m, c.勤務, d);
                continue;
            }
            if (c.努力 == 1) {
                if (trialNo < T) {
                    failed = true;
                    break;
                }
                HostOf(C).logWarning(d, QStringLiteral(" 勤務=") + KindNameOf(P, c.勤務) + QStringLiteral(" 組合せ必須メンバー失敗！") +
                                  QString::number(held) + QLatin1Char('/') + QString::number(c.人数) + QLatin1Char('(') +
                                  QString::number(need) + QStringLiteral("人)"));
                // The rule is given up; the later rules still hold.
                break;
            }
            C.ShortageMsg += QStringLiteral("日=") + mmdd(P, d) + QStringLiteral(" 勤務=") + KindNameOf(P, c.勤務) +
                             QStringLiteral(" 組合せ必須メンバー失敗！ 必要要員数<必須メンバー数") + QLatin1Char('(') +
                             QString::number(need) + QStringLiteral("人)") + QStringLiteral("\r\n") + refusals;
            failed = true;
            break;
        }
    }

    if (failed) {
        result = 0;
    } else {
        std::vector<qint16>& order16 = X.memberOrder;
        if (static_cast<int>(order16.size()) < P.Mem_Rows + 1) order16.resize(static_cast<size_t>(P.Mem_Rows) + 1);
        std::vector<qint32>& order = X.kindOrder;
        // A filled day that leaves a later day of its week or the period
        // short by the counts is filled again at once, in a new order and
        // keeping more in reserve for the later days, a few times; the last
        // fill is kept (the later day then fails as it would have), so a
        // month that cannot be staffed costs no more tries than before.
        // The warnings a fill writes are held until it is kept: one thrown
        // away leaves no line about places it never filled.
        X.outlook.boost = 0;
        for (int again = 0;; ++again) {
            RandomPermutation16(C, order16, P.Mem_Rows);
            ShiftOrderOfTry(P, C, trialNo, order);
            if (again == 0) X.beforeFill = R;
            X.fillWarnings.clear();
            result = FillDayShifts(P, R, C, order, d, trialNo) ? 1 : 0;
            if (result == 0 || again >= kFillAgain || C.StopFlag || LaterDaysCoverable(P, R, C, d, nullptr)) break;
            R = X.beforeFill;
            ForgetFillTallies(X.candTallies);
            ++X.tryStamp;
            X.outlook.boost = again + 1;
        }
        for (const auto& [day, text] : X.fillWarnings) HostOf(C).logWarning(day, text);
        X.fillWarnings.clear();
    }

    if (!C.ShortageMsg.isEmpty()) {
        QString& t = C.ShortageMsg;
        t += QStringLiteral("\r\n勤務番号　必要人数　確保人数\r\n");
        for (int k = 1; k <= P.Type_Cnt; ++k) {
            const qint32 s = noAt(P, k);
            for (const qint64 v : {qint64{s}, qint64{P.Require_Table.get(k, d, 0)}, qint64{CountOnDay(P, R, s, d)}}) {
                appendRightAligned(t, v, 8);
                t += QStringLiteral("　");
            }
            t += QStringLiteral("\r\n");
        }
        // The log holds the last day's shortage (it is written afresh).
        X.resultLog = t;
        HostOf(C).logResult(t, true);
    }

    if (result == 0) {
        std::vector<qint32>& col = X.lastTryColumn;
        if (static_cast<int>(col.size()) < P.Mem_Rows + 1) col.resize(static_cast<size_t>(P.Mem_Rows) + 1);
        for (int m = 1; m <= P.Mem_Rows; ++m) col[static_cast<size_t>(m)] = R.Time_Table.get(m, d, 0);
        col[0] = 1;
        R = X.snapshot;
    }
    return result;
}


bool FillDayShifts(const Problem& P, Roster& R, RunContext& C, const std::vector<qint32>& order, int d, int trialNo)
{
    bool ok = true;
    C.ShortageMsg.clear();
    const auto done = [&]() {
        if (ok) C.ShortageMsg.clear();
        return ok;
    };
    for (int k = 1; k <= P.Type_Cnt && k < static_cast<int>(order.size()); ++k) {
        const qint32 s = order[static_cast<size_t>(k)];
        const int pos = posOf(P, s);
        const qint32 needed = P.Require_Table.get(pos, d, 0);
        const int need = needed - CountOnDay(P, R, s, d);
        for (int rep = 0; rep < need; ++rep) {
            if (C.StopFlag) return done();
            QString refusal;
            const int m = PickMemberForShift(P, R, C, s, d, refusal, need - rep == 1);
            if (m == 0) {
                if (C.StopFlag) return done();
                const bool exempt = cellNumber(P.Type_Table.get(pos, tcol::緩和対象外)) != 0;
                if (trialNo == P.settings.試行回数 && P.settings.確保条件緩和 == 1 && !exempt) {
                    C.creation.fillWarnings.emplace_back(d, QStringLiteral(" 勤務=") + KindNameOf(P, s) + QStringLiteral(" 要員確保不足！\t") +
                                                             QString::number(CountOnDay(P, R, s, d)) + QLatin1Char('/') +
                                                             QString::number(needed) + QStringLiteral("(確保/要求)"));
                    break;
                }
                QString& t = C.ShortageMsg;
                t += QStringLiteral("\r\n月日=") + mmdd(P, d) + QStringLiteral(",勤務=") + QString::number(s) +
                     QLatin1Char('(') + KindNameOf(P, s) + QStringLiteral("),適合無し\r\n\r\n");
                if (d == 1 && P.Sw_初期値使用 && refusal.contains(QStringLiteral("禁止パターン"))) {
                    bool anyPrev = false;
                    for (int p = 1; p <= P.Mem_Rows && !anyPrev; ++p) anyPrev = P.Time_Table_Prev.get(p, 1, 0) != 0;
                    if (!anyPrev)
                        t += QStringLiteral("　★先月末勤務:無し 初期値使用:オン ＯＫ？\r\n　・禁止パターン\r\n\r\n");
                }
                t += refusal + QStringLiteral("\r\n");
                return false;
            }
            // The partner of a team is judged with the first member's shift
            // and chain in place, as any later start of the day is. A
            // partner who holds the kind already (reserved, laid by a chain
            // or by the flexible staff) is in place and was counted in the
            // need; one placed now takes a place of the kind as well.
            placeWithChain(P, R, C, m, s, d);
            const int p = Pair_Check(P, m, s);
            if (p < 1 || R.Time_Table.get(p, d, 0) == s) continue;
            const QString r = ChainStartRefusal(P, R, C, p, s, d);
            if (r.isEmpty()) {
                placeWithChain(P, R, C, p, s, d);
                ++rep;
                continue;
            }
            C.ShortageMsg += QStringLiteral("\r\n月日=") + mmdd(P, d) + QStringLiteral(",勤務=") + QString::number(s) +
                             QLatin1Char('(') + KindNameOf(P, s) + QStringLiteral("),メンバー組合せ必須エラー\r\n") + r +
                             QStringLiteral("\r\n");
            return false;
        }
    }
    return done();
}


int PickMemberForShift(const Problem& P, Roster& R, RunContext& C, qint32 s, int d, QString& refusal, bool onePlace)
{
    const int rows = P.Mem_Rows;
    // With one place left, a member whose partner would come along (and
    // over-staff the kind) goes only when nobody else may.
    const auto bringsPartner = [&](int m) {
        if (!onePlace || P.CombMust_Table.size() <= 1) return false;
        const int q = Pair_Check(P, m, s);
        return q >= 1 && R.Time_Table.get(q, d, 0) != s;
    };
    int paired = 0;

    // A shift no work may follow goes first to a member whose next day is
    // a reserved rest. Past the period's last day nothing is reserved.
    if (翌日可能勤務有無(P, s) == 0) {
        for (int m = 1; m <= rows; ++m) {
            const qint32 next = d + 1 <= P.Day_Cnt ? R.Reserve_Table.get(m, d + 1, 0) : 0;
            // Its required next-day shift must fit as well, as in the scored
            // search below; otherwise the chain would be left open.
            if (next != 0 && isRest(P.rules, next) && 勤務可能判定(P, R, C, m, s, d).isEmpty() &&
                連続必須パターン試行(P, R, C, s, m, d) >= 0) {
                if (!bringsPartner(m)) return m;
                if (paired == 0) paired = m;
            }
        }
    }

    CreationScratch& c = C.creation;
    if (c.candTable.rowUpper() < rows + 1 || c.candTable.colUpper() < 7) c.candTable.redim(rows + 1, 7);
    // Only a member whose cell of the day is empty can take the place: the
    // table holds those, in the try's random order; the others are asked
    // only for the refusals when nobody takes it.
    const std::vector<qint16>& flag = c.memberOrder;
    int n = 0;
    for (int i = 1; i <= rows; ++i) {
        const int m = flag.size() > static_cast<size_t>(i) && flag[static_cast<size_t>(i)] > 0 ? flag[static_cast<size_t>(i)] : i;
        if (R.Time_Table.get(m, d, 0) == 0) c.candTable(++n, 1) = m;
    }
    BuildCandidateTable(P, R, c.candTable, n, d, s, &c.candTallies);
    WeighOutlook(P, R, C, d, s, c.candTable, n);
    if (c.teamPlaces > 0) preferChainsInPlace(P, R, s, d, c.candTable, n);

    // By column 5, highest first, equal keys in the try's random order (the
    // order of a stable sort), taken one at a time from a heap: the first
    // few candidates usually decide, so the rest is never put in order.
    if (static_cast<int>(c.candOrder.size()) < rows + 1) c.candOrder.resize(static_cast<size_t>(rows) + 1);
    for (int i = 1; i <= n; ++i) c.candOrder[static_cast<size_t>(i)] = {c.candTable(i, 5), i};
    const auto before = [](const std::pair<qint32, int>& x, const std::pair<qint32, int>& y) {
        return x.first < y.first || (x.first == y.first && x.second > y.second);
    };
    const auto heap = c.candOrder.begin() + 1;
    std::make_heap(heap, heap + n, before);

    refusal.clear();
    if (static_cast<int>(c.candRefusal.size()) < rows + 1) c.candRefusal.resize(static_cast<size_t>(rows) + 1);
    for (int i = 1; i <= n; ++i) {
        if (C.StopFlag) return 0;
        std::pop_heap(heap, heap + (n - i + 1), before);
        const int m = c.candTable(heap[n - i].second, 1);
        if (m < 1 || m > rows) continue;
        QString& kept = c.candRefusal[static_cast<size_t>(m)];
        const QString r = checkEmptyCell(P, R, C, m, s, d);
        if (r.isEmpty()) {
            if (連続必須パターン試行(P, R, C, s, m, d) >= 0) {
                if (!bringsPartner(m)) return m;
                if (paired == 0) paired = m;
            }
            kept.clear();
            continue;
        }
        if (r != QStringLiteral("-"))
            kept = r;
        else
            kept.clear();
    }
    if (paired > 0) return paired;
    // Nobody took the place: every member's refusal, the filled cells'
    // ones asked now.
    for (int m = 1; m <= rows; ++m) {
        QString& r = c.candRefusal[static_cast<size_t>(m)];
        if (R.Time_Table.get(m, d, 0) != 0) {
            r = 勤務可能判定(P, R, C, m, s, d);
            if (r == QStringLiteral("-")) r.clear();
        }
        if (r.isEmpty()) continue;
        appendRightAligned(refusal, m, 3);
        refusal += QLatin1Char(':');
        appendRightAligned(refusal, MemberIdOf(P, m), 3);
        refusal += QStringLiteral("→");
        refusal += r;
        refusal += QStringLiteral("\r\n");
    }
    return 0;
}


int Pair_Check(const Problem& P, int m, qint32 s)
{
    const qint32 id = MemberIdOf(P, m);
    qint32 partner = 0;
    for (size_t i = 1; i < P.CombMust_Table.size(); ++i) {
        const CombCond& c = P.CombMust_Table[i];
        const int n = std::min<int>(c.Member[0], lim::CombMembers);
        if (c.勤務 != s || c.人数 != n || n <= 0) continue;
        bool listed = false;
        for (int k = 1; k <= n && !listed; ++k) listed = c.Member[static_cast<size_t>(k)] == id;
        if (!listed) continue;
        for (int k = n; k >= 1; --k)
            if (c.Member[static_cast<size_t>(k)] != id) {
                partner = c.Member[static_cast<size_t>(k)];
                break;
            }
    }
    if (partner == 0) return 0;
    const int row = MemberIndexOfId(P, partner);
    return row > 0 ? row : 0;
}



}  // namespace ros
