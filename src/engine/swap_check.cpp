#include "engine/swap_check.h"

#include "engine/problem_facts.h"
#include "model/count_rules.h"
#include "model/day_counting.h"
#include "model/comb_rules.h"
#include "model/count_limits.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"

#include <algorithm>

namespace ros {

namespace {

using namespace swaprule;

const QString kDayCounts = QStringLiteral("勤務日数判定要");
const QString kNoRestRun = QStringLiteral("連続休み判定不要");

// The cell of member m on day d; days outside 0..Day_Cnt read empty.
inline qint32 cellAt(const Problem& p, const Roster& r, int m, int d)
{
    if (d < 0 || d > p.Day_Cnt) return 0;
    return r.Time_Table.get(m, d, 0);
}
inline qint32 reservedAt(const Problem& p, const Roster& r, int m, int d)
{
    if (d < 1 || d > p.Day_Cnt) return 0;
    return r.Reserve_Table.get(m, d, 0);
}
// Whether any lower count can be positive: a kind's 回数下限 or a line of
// the per-member setting. Without one, rule 140 has nothing to test.
bool lowerLimitsInForce(const Problem& p)
{
    if (!p.settings.個人条件_勤務回数下限.isEmpty()) return true;
    for (int k = 1; k <= p.Type_Cnt && k <= p.Type_Table.rowUpper(); ++k)
        if (cellInt(p.Type_Table(k, tcol::回数下限)) > 0) return true;
    return false;
}

// The lower count of shift s for the member of row m as 勤務回数下限取得
// gives it where lower counts are in force; 0 otherwise. Without
// per-member lines only the kind's own 回数下限 can be positive, so only
// that is read.
int lowerCountOf(const Problem& p, qint32 s, int m)
{
    if (!p.settings.個人条件_勤務回数下限.isEmpty()) return 勤務回数下限取得(p, s, MemberIdOf(p, m));
    const int pos = s == 0 ? 0 : kindOf(p.rules, s).pos;
    if (pos < 1 || pos > p.Type_Cnt || pos > p.Type_Table.rowUpper())
        return lowerLimitsInForce(p) ? 勤務回数下限取得(p, s, MemberIdOf(p, m)) : 0;
    return static_cast<int>(cellInt(p.Type_Table(pos, tcol::回数下限)));
}

}  // namespace

qint16 入替可否判定(const Problem& p, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b, qint32& reason,
                    int pairedDay)
{
    const RuleTables& rt = p.rules;
    const RosterSettings& st = p.settings;
    reason = 0;
    const qint32 sA = cellAt(p, r, a, d);
    const qint32 sB = cellAt(p, r, b, d);
    auto failA = [&](qint32 code) {
        reason = 理由コード作成(code, a, 0);
        return qint16(-1);
    };
    auto failB = [&](qint32 code) {
        reason = 理由コード作成(code, 0, b);
        return qint16(-1);
    };
    auto failBoth = [&](qint32 code) {
        reason = 理由コード作成(code, a, b);
        return qint16(-1);
    };

    // 10. A shift of a required next-day pattern is never moved. Masks that
    // name no single kind were told at the condition load and match nothing.
    for (size_t i = 1; i < rt.hissu.size(); ++i) {
        const qint32 n1 = BitIndexOf(rt.hissu[i].d1);
        const qint32 n2 = BitIndexOf(rt.hissu[i].d2);
        if ((n1 > 0 && (n1 == sA || n1 == sB)) || (n2 > 0 && (n2 == sA || n2 == sB))) return failBoth(必須パターン);
    }
    // 20. Impossible shifts (masks by table position).
    if (sA > 0 && (p.Fuka_Table.get(a, d, 0) & bitOf(kindOf(rt, sA).pos)) != 0) return failA(不可勤務);
    if (sB > 0 && (p.Fuka_Table.get(b, d, 0) & bitOf(kindOf(rt, sB).pos)) != 0) return failB(不可勤務);
    // 30, 31. Next-day prohibitions; the day after the period is empty.
    if ((dayBeforeMask(rt, cellAt(p, r, a, d - 1)) & bitOf(sA)) != 0) return failA(連続不可前日);
    if ((dayBeforeMask(rt, sA) & bitOf(cellAt(p, r, a, d + 1))) != 0) return failA(連続不可翌日);
    if ((dayBeforeMask(rt, cellAt(p, r, b, d - 1)) & bitOf(sB)) != 0) return failB(連続不可前日);
    if ((dayBeforeMask(rt, sB) & bitOf(cellAt(p, r, b, d + 1))) != 0) return failB(連続不可翌日);
    // 40, 41. Forbidden sequences around the previous day and the day.
    if (禁止パターン判定(p, r, cellAt(p, r, a, d - 1), a, d - 1, p.Day_Cnt) > 0) return failA(禁止パターン当日);
    if (禁止パターン判定(p, r, sA, a, d, p.Day_Cnt) > 0) return failA(禁止パターン前日);
    if (禁止パターン判定(p, r, cellAt(p, r, b, d - 1), b, d - 1, p.Day_Cnt) > 0) return failB(禁止パターン当日);
    if (禁止パターン判定(p, r, sB, b, d, p.Day_Cnt) > 0) return failB(禁止パターン前日);
    // 50. The work run through the day, with the member's new cell (a rest
    // on the day ends every run there).
    if (連続勤務日数超過判定(p, r, c, WorkRunLength(p, r, a, d, sA, -1), a) != 0) return failA(連続勤務日数);
    if (連続勤務日数超過判定(p, r, c, WorkRunLength(p, r, b, d, sB, -1), b) != 0) return failB(連続勤務日数);

    if (mode == SwapMode::DayCounts) {
        const bool created = c.CreateResult == 1;
        if (!DaysAdjustOn(p, c)) {
            if (created) {
                const float hA = ValueAtOrZero(rt.plannedHours, a), hB = ValueAtOrZero(rt.plannedHours, b);
                if (hA > 0 && hA - ValueAtOrZero(r.Member_Hours, a) < 0) return failA(予定時間超過);
                if (hB > 0 && hB - ValueAtOrZero(r.Member_Hours, b) < 0) return failB(予定時間超過);
            } else {
                if (!出勤時間日数超過(p, r, c, sA, a, d, 0).isEmpty()) return failA(時間日数上限);
                if (!出勤時間日数超過(p, r, c, sB, b, d, 0).isEmpty()) return failB(時間日数上限);
            }
            if (PlannedDaysOf(p, c, a) - ValueAtOrZero(r.Member_DaySum, a) < 0.0f) return failA(予定日数超過);
            if (PlannedDaysOf(p, c, b) - ValueAtOrZero(r.Member_DaySum, b) < 0.0f) return failB(予定日数超過);
        } else {
            const float pA = PlannedDaysOf(p, c, a), pB = PlannedDaysOf(p, c, b);
            const float gapA = pA - ValueAtOrZero(r.Member_DaySum, a);
            const float gapB = pB - ValueAtOrZero(r.Member_DaySum, b);
            const float days = static_cast<float>(p.Day_Cnt);
            if (created) {
                const bool restA = isRest(rt, sA), restB = isRest(rt, sB);
                if (pA < days) {
                    if (gapA < 0) return failA(予定日数超過_調整);
                    if (gapA > 0 && restA && !restB) return failA(予定日数不足);
                }
                if (pB < days) {
                    if (gapB < 0) return failB(予定日数超過_調整);
                    if (gapB > 0 && restB && !restA) return failB(予定日数不足);
                }
            } else {
                if (pA < days && gapA < 0) return failA(予定日数超過_調整);
                if (pB < days && gapB < 0) return failB(予定日数超過_調整);
            }
        }
        // 67. The weekly limit of each member's new cell (the one who now
        // rests passes).
        if (週間勤務日数判定(p, r, c, a, d, sA) != 0) return failA(週間日数_日数判定);
        if (週間勤務日数判定(p, r, c, b, d, sB) != 0) return failB(週間日数_日数判定);
    }

    // 70. Either cell reserved: told on A's side.
    if (reservedAt(p, r, a, d) > 0 || reservedAt(p, r, b, d) > 0) return failA(予約済み);
    // 80. Member combinations of the day.
    if (メンバー組合せ判定(p, r, a, d) == -1) return failA(メンバー組合せ);
    // 90. Required members of the day.
    if (必須メンバー判定(p, r, d, c.swapDetail) == 0) return failBoth(必須メンバー);
    // 100. An empty cell inside a rest run over the limit.
    if (mode != SwapMode::NoRestRun && st.連続休み日数上限 > 0) {
        const int limit = st.連続休み日数上限;
        if ((sA == 0 && RestRunLength(p, r, a, d) > limit) || (sB == 0 && RestRunLength(p, r, b, d) > limit))
            return failBoth(連続休み数);
    }
    // 110. Minimum interval.
    if (勤務最少間隔判定(p, r, sA, a, d) != 0) return failA(勤務最少間隔);
    if (勤務最少間隔判定(p, r, sB, b, d) != 0) return failB(勤務最少間隔);
    // 130. Upper counts, the day included.
    if (回数上限超過判定(p, r, a, sA, -1)) return failA(勤務回数上限);
    if (回数上限超過判定(p, r, b, sB, -1)) return failB(勤務回数上限);
    // 140. Lower counts of the member who gave the shift away.
    if (c.CreateResult == 1) {
        int L = lowerCountOf(p, sA, b);
        if (L > 0 && メンバー勤務回数(p, r, b, sA) < L) return failA(勤務回数下限);
        L = lowerCountOf(p, sB, a);
        if (L > 0 && メンバー勤務回数(p, r, a, sB) < L) return failB(勤務回数下限);
    }
    // 150. Weekly work-day limit of each member's new cell (a rest passes).
    if (週間勤務日数判定(p, r, c, a, d, sA) == -1) return failA(週間勤務日数);
    if (週間勤務日数判定(p, r, c, b, d, sB) == -1) return failB(週間勤務日数);
    // 160. The user's judgement function on each member's new cell, asked as
    // the scans ask it (the cell emptied).
    if (st.UserScriptUse != 0) {
        if (!RunJudgeKinmuEmptied(p, r, c, a, d, sA).isEmpty()) return failA(ユーザースクリプト);
        if (!RunJudgeKinmuEmptied(p, r, c, b, d, sB).isEmpty()) return failB(ユーザースクリプト);
    }
    // 170, 180. Flexible staff and priority groups.
    if (フレックス違反判定(p, r, d, a, b)) return failBoth(フレックス要員);
    if (優先割当違反判定(p, r, d, a, b)) return failBoth(優先割り当て);
    // The judgement function once more on the cells the exchange reaches:
    // each member's other cells (the day before, the month's counts) and
    // the other members' cells that read theirs, both cells changed
    // against both put back; with a paired day, all four cells, once.
    if (pairedDay == d) pairedDay = 0;
    if (st.UserScriptUse != 0 && pairedDay < d) {
        JudgeCellChange cells[4] = {{a, d, sB}, {b, d, sA}, {}, {}};
        int n = 2;
        if (pairedDay != 0) {
            cells[n++] = {a, pairedDay, cellAt(p, r, b, pairedDay)};
            cells[n++] = {b, pairedDay, cellAt(p, r, a, pairedDay)};
        }
        int by = 0;
        if (JudgeRefusedOtherDay(p, r, c, cells, n, &by) != 0)
            return cells[by].m == a ? failA(ユーザースクリプト) : failB(ユーザースクリプト);
    }
    return 0;
}

SwapMode SwapModeOf(const QString& mode)
{
    if (mode == kDayCounts) return SwapMode::DayCounts;
    if (mode == kNoRestRun) return SwapMode::NoRestRun;
    return SwapMode::Plain;
}

namespace {

// 勤務入替 updates only the two members' tallies (the others cannot change).
void exchange(const Problem& p, Roster& r, int a, int b, int d) { 勤務入替(p, r, a, b, d); }

}  // namespace

void ExchangeCells(const Problem& p, Roster& r, int a, int b, int d) { exchange(p, r, a, b, d); }

bool TrySwap(const Problem& p, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b, qint32& reason)
{
    exchange(p, r, a, b, d);
    if (入替可否判定(p, r, c, mode, d, a, b, reason) == 0) return true;
    exchange(p, r, a, b, d);
    return false;
}

QString 理由コード名称(const Problem& p, qint32 v, qint32& code, qint32& secondId, qint32& firstId)
{
    code = v % 1000;
    const int first = (v / 1000) % 1000;
    const int second = v / 1000000;
    firstId = first == 0 ? -1 : MemberIdOf(p, first);
    secondId = second == 0 ? -1 : MemberIdOf(p, second);
    switch (code) {
    case 必須パターン: return QStringLiteral("必須パターン");
    case 不可勤務: return QStringLiteral("不可勤務");
    case 連続不可前日: return QStringLiteral("連続不可 前日");
    case 連続不可翌日: return QStringLiteral("連続不可 翌日");
    case 禁止パターン当日: return QStringLiteral("禁止パターン 当日");
    case 禁止パターン前日: return QStringLiteral("禁止パターン 前日");
    case 連続勤務日数: return QStringLiteral("連続勤務日数");
    case 予定時間超過:
    case 時間日数上限:
    case 予定日数超過:
    case 予定日数超過_調整: return QStringLiteral("勤務日数超過");
    case 予定日数不足: return QStringLiteral("勤務日数不足");
    case 週間日数_日数判定:
    case 週間勤務日数: return QStringLiteral("週間勤務日数");
    case 予約済み: return QStringLiteral("予約済み");
    case メンバー組合せ: return QStringLiteral("メンバー組合せ");
    case 必須メンバー: return QStringLiteral("必須メンバー");
    case 連続休み数: return QStringLiteral("連続休み数");
    case 勤務最少間隔: return QStringLiteral("勤務最少間隔");
    case 勤務不集中: return QStringLiteral("勤務不集中");
    case 勤務回数上限: return QStringLiteral("勤務回数 上限");
    case 勤務回数下限: return QStringLiteral("勤務回数 下限");
    case ユーザースクリプト: return QStringLiteral("ユーザースクリプト");
    case フレックス要員: return QStringLiteral("フレックス要員");
    case 優先割り当て: return QStringLiteral("優先割り当て");
    default: return QString();
    }
}

}  // namespace ros
