#include "model/sequence_rules.h"

#include "common/state.h"
#include "model/day_counting.h"
#include "model/assignment_check.h"
#include "model/comb_rules.h"
#include "model/count_limits.h"
#include "model/count_rules.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace ros {

namespace {

constexpr int kChainCap = 40;  // longer chains reach beyond any period anyway

// The bit of a window position for the compiled entries' hits: shift
// numbers 0..31 (0 an empty day); display codes match nothing.
inline quint32 hitBit(qint32 code) { return static_cast<quint32>(code) < 32u ? 1u << code : 0u; }

const QString kChainOver = QStringLiteral("連続必須で勤務数オーバー");
const QString kNextDayReserved = QStringLiteral("翌日予約有");
const QString kChainRun = QStringLiteral("連続勤務日数超過(連続必須)");
const QString kScriptVerdict = QStringLiteral("スクリプトによる制限");

}  // namespace

bool 翌日不可判定(const Problem& p, qint32 a, qint32 b)
{
    if (a < 0 || b < 0) return false;
    return (dayBeforeMask(p.rules, a) & bitOf(b)) != 0;
}

void 勤務列コピー(int m, const Array2<qint32>& grid, int firstDay, qint32* window, int firstPos, int count)
{
    if (count > 0 && grid.inRange(m, firstDay) && grid.inRange(m, firstDay + count - 1)) {
        const qint32* from = grid.row(m) + firstDay;
        std::copy(from, from + count, window + firstPos);
        return;
    }
    for (int i = 0; i < count; ++i) window[firstPos + i] = grid.get(m, firstDay + i, 0);
}

qint32 禁止パターン判定(const Problem& p, const Roster& ro, qint32 s, int m, int d, int last)
{
    const RuleTables& r = p.rules;
    if (p.Kinsi_Cnt <= 0 || r.kinsi.size() <= 1) return 0;
    const bool prevUsed = p.Sw_初期値使用;
    // Positions 1..13 hold days d-6 .. d+6, position 7 the shift asked
    // about; days after last are empty.
    qint32 w[14] = {};
    if (d >= 7) {
        const int n = std::min(13, last - d + 7);
        if (n > 0) 勤務列コピー(m, ro.Time_Table, d - 6, w, 1, n);
    } else {
        const int lastDay = std::min(d + 6, last);
        if (lastDay >= 1) 勤務列コピー(m, ro.Time_Table, 1, w, 8 - d, lastDay);
        if (prevUsed)
            for (int q = 1; q <= 7 - d; ++q) w[q] = p.Time_Table_Prev.get(m, 8 - d - q, 0);
    }
    w[7] = s;
    quint32 bit[14];
    for (int i = 0; i < 14; ++i) bit[i] = hitBit(w[i]);

    const size_t row = static_cast<size_t>(m);
    for (size_t e = 1; e < r.kinsi.size(); ++e) {
        const CompiledKinsi& k = r.kinsi[e];
        if (k.inUse == 0) continue;
        if (row < k.exempt.size() && k.exempt[row]) continue;
        const int n = k.cnt;
        if (n < 1 || n > 7) continue;
        int f0 = 8 - n;
        if (d <= 6 && !prevUsed) f0 = std::max(f0, 8 - d);
        for (int f = f0; f <= 7; ++f) {
            bool all = true;
            for (int i = 1; i <= n && all; ++i) all = (k.hits[static_cast<size_t>(i)] & bit[f + i - 1]) != 0;
            if (all) return k.no;
        }
    }
    return 0;
}

int 連続必須パターン検索(const Problem& p, qint32 s)
{
    const RuleTables& r = p.rules;
    qint32 cur = bitOf(s);
    int links = 0;
    while (links < kChainCap) {
        const size_t e = NextChainPair(r.hissu, cur, -1);
        if (e == 0) break;
        ++links;
        cur = r.hissu[e].d2;
    }
    return links;
}

int 連続必須パターン試行(const Problem& p, Roster& ro, const RunContext& ctx, qint32 s, int m, int d)
{
    const RuleTables& r = p.rules;
    Array2<qint32>& t = ro.Time_Table;
    const int last = std::min(p.Day_Cnt, t.colUpper());
    if (m < 0 || m > t.rowUpper() || d < 1 || d > last || r.hissu.size() <= 1) return 0;

    // The chain is written on trial into the member's row; every exit puts
    // the days d..last back as they were.
    qint32 saved[34];
    for (int i = d; i <= last; ++i) saved[i] = t(m, i);
    auto finish = [&](int result) {
        for (int i = d; i <= last; ++i) t(m, i) = saved[i];
        return result;
    };

    qint32 elem[kChainCap + 2] = {};
    qint32 cur = bitOf(s);
    int links = 0;
    while (d + links <= last && links < kChainCap) {
        const size_t e = NextChainPair(r.hissu, cur, -1);
        if (e == 0) break;
        const CompiledHissu& h = r.hissu[e];
        t(m, d + links) = ShiftNoOfBit(cur);
        ++links;
        if (d + links > last) break;
        elem[links] = h.d1;
        elem[links + 1] = h.d2;
        cur = h.d2;
        if (h.d2 > 0) t(m, d + links) = ShiftNoOfBit(h.d2);
    }
    if (links == 0) return finish(0);

    const int n = links + 1;
    int len = std::min(last - d + 1, n);
    // A follow-up day that holds its kind already (laid ahead or reserved
    // so) is counted in the work days already, not once more.
    for (int l = 2, days = len; l <= days; ++l) {
        const qint32 want = ShiftNoOfBit(elem[l]);
        if (want > 0 && saved[d + l - 1] == want) --len;
    }
    const bool startsChange = elem[1] != elem[2];
    const size_t row = static_cast<size_t>(m);
    const float daySum = row < ro.Member_DaySum.size() ? ro.Member_DaySum[row] : 0.0f;
    if (daySum + static_cast<float>(len) > PlannedDaysOf(p, ctx, m) && startsChange) return finish(-1);

    // The day after the chain must accept its last element; an empty last
    // element is a rest and follows the next-day mask of an empty day.
    if (d + n < p.Day_Cnt && 翌日不可判定(p, ShiftNoOfBit(elem[n]), t(m, d + n))) return finish(-2);

    for (int l = 1; l <= n && d + l - 1 <= last; ++l) {
        const qint32 rv = ro.Reserve_Table.get(m, d + l - 1, 0);
        const qint32 want = l == 1 ? s : ShiftNoOfBit(elem[l]);
        if (rv != 0 && rv != want && !(want == 0 && isRest(r, rv))) return finish(-1);
    }

    if (startsChange && 連続勤務日数超過判定(p, ro, ctx, WorkRunLength(p, ro, m, d, -1, -1), m) == -1)
        return finish(-1);
    return finish(n);
}

int 連続必須パターン割当(const Problem& p, Roster& ro, RunContext& ctx, qint32 s, int m, int d)
{
    const RuleTables& r = p.rules;
    qint32 chain[kChainCap + 2] = {};
    int k = 1;
    chain[1] = bitOf(s);
    qint32 cur = chain[1];
    while (k <= kChainCap) {
        const size_t e = NextChainPair(r.hissu, cur, -1);
        if (e == 0) break;
        cur = r.hissu[e].d2;
        chain[++k] = cur;
    }
    for (int i = 1; i <= k; ++i) {
        const int day = d + i - 1;
        if (day > p.Day_Cnt) break;
        const qint32 shift = i == 1 ? s : ShiftNoOfBit(chain[i]);
        if (shift == 0) break;  // an empty day: nothing to place
        if (!勤務可能判定(p, ro, ctx, m, shift, day, 0, 0).isEmpty()) break;
        if (!ro.Time_Table.set(m, day, shift)) break;
        ro.Reserve_Table.set(m, day, shift);
        TallyCell(p, ro, m, shift, day, 1);
    }
    return -1;
}

QString 連続必須パターン可否(const Problem& p, Roster& ro, RunContext& ctx, qint32 s, int m, int d, int last, int skip)
{
    const int tried = 連続必須パターン試行(p, ro, ctx, s, m, d);
    if (tried == 0) return QString();
    if (tried < 0) return kChainOver;

    const RuleTables& r = p.rules;
    qint32 el[kChainCap + 2] = {};
    int k = 1;
    el[1] = s;
    while (k <= kChainCap) {
        const size_t e = NextChainPair(r.hissu, bitOf(el[k]), m);
        if (e == 0) break;
        el[k + 1] = ShiftNoOfBit(r.hissu[e].d2);
        ++k;
    }

    QString text;
    for (int j = 1; j <= k - 1 && d + j <= last; ++j) {
        const qint32 rv = ro.Reserve_Table.get(m, d + j, 0);
        if (rv != 0 && rv != el[j + 1] && !(el[j + 1] == 0 && isRest(r, rv))) {
            text = kNextDayReserved;
            break;
        }
    }
    for (int j = 1; j <= k - 1 && d + j <= last; ++j) {
        const qint32 f = p.Fuka_Table.get(m, d + j, 0);
        if (f != 0 && (f & bitOf(kindOf(r, el[j + 1]).pos)) != 0) {
            text = QStringLiteral("連続必須パターン(") + QString::number(s) + QLatin1Char(':') + KindAbbrOrLoaded(p, s) +
                   QStringLiteral(")の") + QString::number(j + 1) + QStringLiteral("日目に不可勤務指定有");
            break;
        }
    }
    if (週間勤務日数判定(p, ro, ctx, m, d, s) == -1 ||
        連続勤務日数超過判定(p, ro, ctx, WorkRunLength(p, ro, m, d, -1, -1), m) == -1)
        return QString();
    if (skip != 0) return text;
    const int limit = p.settings.連続勤務日数上限;
    if (text.isEmpty() && limit > 0 && WorkRunBefore(p, ro, m, d) + k - 1 > limit) text = kChainRun;
    return text;
}

namespace {

// The follow-ups f[1..] of the chain that s starts for member m, and how
// many of them fall on days within the period after d (0: none, or s
// starts no chain).
int chainWithinPeriod(const Problem& p, const Roster& ro, qint32 s, int m, int d, qint32 (&f)[kChainCap + 2])
{
    if (p.rules.hissu.size() <= 1) return 0;
    const int k = ChainFollowUps(p, m, s, f, kChainCap);
    if (k == 0) return 0;
    const Array2<qint32>& t = ro.Time_Table;
    const int last = std::min(p.Day_Cnt, t.colUpper());
    if (m < 0 || m > t.rowUpper() || d < 1 || d > last) return 0;
    return std::min(k, last - d);
}

}  // namespace

QString 連続必須後続判定(const Problem& p, Roster& ro, RunContext& ctx, qint32 s, int m, int d, bool emptyPlaceable)
{
    const RuleTables& r = p.rules;
    qint32 f[kChainCap + 2] = {};
    const int span = chainWithinPeriod(p, ro, s, m, d, f);
    if (span <= 0) return QString();
    Array2<qint32>& t = ro.Time_Table;

    // j = 0 is s itself on d.
    auto reason = [&](int j, const QString& why) {
        const qint32 kind = j == 0 ? s : f[j];
        return QStringLiteral("不可:連続必須の後続(") + QString::number(j + 1) + QStringLiteral("日目 ") +
               (kind > 0 ? KindAbbrOrLoaded(p, kind) : QStringLiteral("休")) + QStringLiteral(")") + why;
    };
    // The cells first: taken, reserved otherwise, impossible.
    bool any = false;  // a work follow-up to be placed on an empty day
    for (int j = 1; j <= span; ++j) {
        const int e = d + j;
        const qint32 want = f[j];
        const qint32 have = t(m, e);
        const bool wantWork = want > 0 && isWork(r, want);
        if (!wantWork) {
            if (have != 0 && isWork(r, have)) return reason(j, QStringLiteral("勤務済"));
            continue;
        }
        if (have == want) continue;
        if (have != 0) return reason(j, QStringLiteral("勤務済"));
        if (!emptyPlaceable) return reason(j, QStringLiteral("未割当"));
        const qint32 rv = ro.Reserve_Table.get(m, e, 0);
        if (rv != 0 && rv != want) return reason(j, QStringLiteral("翌日予約と不整合"));
        if ((p.Fuka_Table.get(m, e, 0) & bitOf(kindOf(r, want).pos)) != 0) return reason(j, QStringLiteral("個人不可条件と一致"));
        any = true;
    }

    // With s and the chain written on trial: the forbidden sequences that a
    // day the chain fills completes with the cells around it (placed or
    // reserved after it), then the limits.
    qint32 saved[kChainCap + 2];
    for (int j = 0; j <= span; ++j) saved[j] = t(m, d + j);
    t(m, d) = s;
    for (int j = 1; j <= span; ++j)
        if (saved[j] == 0 && f[j] > 0) t(m, d + j) = f[j];
    QString why;
    if (p.Kinsi_Cnt > 0 && r.kinsi.size() > 1) {
        // From the chain's last day back, so that the day named is the one
        // that completes the sequence.
        for (int j = span; j >= 0 && why.isEmpty(); --j) {
            if (j > 0 && (saved[j] != 0 || f[j] <= 0)) continue;
            const qint32 no = 禁止パターン判定(p, ro, t(m, d + j), m, d + j, p.Day_Cnt);
            if (no > 0) why = reason(j, QStringLiteral("禁止パターン No=") + QString::number(no));
        }
    }
    // The planned hours as each follow-up's own placement meets them: the
    // hours so far, s's and the chain's earlier follow-ups' among them.
    const size_t row = static_cast<size_t>(m);
    const float planned = row < r.plannedHours.size() ? r.plannedHours[row] : 0.0f;
    const bool hours = any && planned > 0 && !DaysAdjustOn(p, ctx);
    float held = hours ? (row < ro.Member_Hours.size() ? ro.Member_Hours[row] : 0.0f) + kindOf(r, s).hours : 0.0f;
    for (int j = 1; j <= span && why.isEmpty() && any; ++j) {
        const int e = d + j;
        if (saved[j] != 0 || f[j] <= 0 || !isWork(r, f[j])) continue;
        if (hours && kindOf(r, f[j]).hours + held > planned) {
            why = reason(j, QStringLiteral("出勤時間オーバー"));
            break;
        }
        held += kindOf(r, f[j]).hours;
        // The kind's upper count and minimum interval, asked as for the
        // follow-up's own empty cell with the rest of the chain in place.
        const KindFacts& k = kindOf(r, f[j]);
        if (k.upper > 0 || k.interval > 0) {
            t(m, e) = 0;
            if (回数上限超過判定(p, ro, m, f[j], -1))
                why = reason(j, QStringLiteral("勤務回数オーバー"));
            else if (勤務最少間隔判定(p, ro, f[j], m, e) == -1)
                why = reason(j, QStringLiteral("最少勤務間隔"));
            t(m, e) = f[j];
            if (!why.isEmpty()) break;
        }
        if (組合せ禁止判定(p, ro, ctx, m, f[j], e) == -1)
            why = reason(j, QStringLiteral("組み合わせ禁止"));
        else if (週間勤務日数判定(p, ro, ctx, m, e, f[j]) == -1)
            why = reason(j, QStringLiteral("週間勤務日数不可"));
        else if (連続勤務日数超過判定(p, ro, ctx, WorkRunLength(p, ro, m, e, -1, -1), m) == -1)
            why = reason(j, QStringLiteral("連続勤務日数オーバー"));
    }
    for (int j = 0; j <= span; ++j) t(m, d + j) = saved[j];
    return why;
}

QString 連続必須スクリプト判定(const Problem& p, Roster& ro, RunContext& ctx, qint32 s, int m, int d, bool emptyPlaceable,
                              bool* chain)
{
    if (chain) *chain = false;
    if (p.settings.UserScriptUse == 0 || !ctx.judge) return QString();
    qint32 f[kChainCap + 2] = {};
    const int span = std::min(chainWithinPeriod(p, ro, s, m, d, f), kMaxJudgeCellChanges - 1);
    if (span <= 0) return QString();
    if (chain) *chain = true;
    const RuleTables& r = p.rules;
    Array2<qint32>& t = ro.Time_Table;

    // The chain written on trial: s on d, and each follow-up on its empty
    // day; changes[0] is s's own cell, changes[i] the day d + at[i].
    JudgeCellChange changes[kMaxJudgeCellChanges];
    int at[kMaxJudgeCellChanges] = {};
    int n = 0;
    changes[n++] = {m, d, t(m, d)};
    t(m, d) = s;
    for (int j = 1; j <= span && emptyPlaceable; ++j) {
        if (f[j] <= 0 || t(m, d + j) != 0) continue;
        at[n] = j;
        changes[n++] = {m, d + j, 0};
        t(m, d + j) = f[j];
    }
    // The cells written, each as the scans ask it; s's own only when a
    // follow-up came with it (alone it is the question asked already).
    QString verdict;
    int refusedAt = 0;
    for (int i = n > 1 ? 0 : 1; i < n && verdict.isEmpty(); ++i) {
        const qint32 cell = t(m, changes[i].d);
        if (!isWork(r, cell)) continue;
        verdict = RunJudgeKinmuEmptied(p, ro, ctx, m, changes[i].d, cell);
        refusedAt = at[i];
    }
    // Then the other cells the chain reaches, once for all its cells.
    if (verdict.isEmpty()) {
        int by = 0;
        if (JudgeRefusedOtherDay(p, ro, ctx, changes, n, &by) != 0) {
            verdict = ctx.scriptFailedDay != 0 ? QStringLiteral("##Error##") : kScriptVerdict;
            refusedAt = at[by];
        }
    }
    for (int i = n - 1; i >= 0; --i) t(m, changes[i].d) = changes[i].before;
    if (verdict.isEmpty()) return QString();
    if (verdict != kScriptVerdict) return QStringLiteral("不可:") + verdict;
    return QStringLiteral("不可:連続必須パターン(") + QString::number(s) + QLatin1Char(':') + KindAbbrOrLoaded(p, s) +
           QStringLiteral(")の") + QString::number(refusedAt + 1) + QStringLiteral("日目にスクリプトによる制限");
}

int 翌日可能勤務有無(const Problem& p, qint32 s)
{
    const RuleTables& r = p.rules;
    const qint32 mask = dayBeforeMask(r, s);
    for (int q = 1; q <= p.Type_Cnt; ++q) {
        const qint32 n = static_cast<qint32>(cellInt(p.Type_Table.get(q, tcol::No)));
        if (isRest(r, n)) continue;
        if ((mask & bitOf(n)) == 0) return 1;
    }
    return 0;
}

// --- on the loaded model

bool 翌日不可判定(qint32 a, qint32 b) { return 翌日不可判定(CurrentProblem(), a, b); }

qint32 禁止パターン判定(qint32 s, int m, int d, int last)
{
    return 禁止パターン判定(CurrentProblem(), CurrentRoster(), s, m, d, last);
}

int 連続必須パターン検索(qint32 s) { return 連続必須パターン検索(CurrentProblem(), s); }

int 連続必須パターン試行(qint32 s, int m, int d)
{
    RunScope run;
    return 連続必須パターン試行(CurrentProblem(), CurrentRoster(), run.ctx(), s, m, d);
}

int 連続必須パターン割当(qint32 s, int m, int d)
{
    RunScope run;
    return 連続必須パターン割当(CurrentProblem(), CurrentRoster(), run.ctx(), s, m, d);
}

QString 連続必須パターン可否(qint32 s, int m, int d, int last, int skip)
{
    RunScope run;
    return 連続必須パターン可否(CurrentProblem(), CurrentRoster(), run.ctx(), s, m, d, last, skip);
}

int 翌日可能勤務有無(qint32 s) { return 翌日可能勤務有無(CurrentProblem(), s); }

bool ReportInvalidSequenceMasks()
{
    const std::vector<int> bad = InvalidHissuRows();
    if (bad.empty()) return true;
    QStringList nos;
    for (int e : bad) nos << cellText(gModel.Hissu_Table.get(e, 0));
    gFlags.StopFlag = true;
    MsgBox(QStringLiteral("連続勤務必須パターンの値不正\r\n\r\nNo=") + nos.join(QStringLiteral(", ")),
           btn::Critical | btn::SystemModal, QStringLiteral("続行不可"));
    return false;
}

}  // namespace ros
