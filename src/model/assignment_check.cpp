#include "model/assignment_check.h"

#include "model/count_rules.h"
#include "model/day_counting.h"
#include "model/comb_rules.h"
#include "model/count_limits.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"

#include <algorithm>

namespace ros {

namespace {

const QString kNotePrefix = QStringLiteral("不可:");
const QString kHoursOver = QStringLiteral("出勤時間オーバー");
const QString kHoursOverR = QStringLiteral("不可:出勤時間オーバー");
const QString kDaysOverR = QStringLiteral("不可:出勤日数オーバー");
const QString kReservedR = QStringLiteral("不可:：予約済");
const QString kChainedR = QStringLiteral("不可:：連続必須");
const QString kWeekly = QStringLiteral("不可:週間勤務日数不可");
const QString kFuka = QStringLiteral("不可:個人不可条件と一致");
const QString kPrevDay = QStringLiteral("不可:連続勤務条件不可");
const QString kRefusedNextReserved = QStringLiteral("不可:翌日予約と不整合");
const QString kComb = QStringLiteral("不可:組み合わせ禁止");
const QString kRunOver = QStringLiteral("不可:連続勤務日数オーバー");
const QString kCountOver = QStringLiteral("不可:勤務回数オーバー");
const QString kScriptLimit = QStringLiteral("スクリプトによる制限");
const QString kScriptLimitR = QStringLiteral("不可:スクリプトによる制限");
const QString kCancel = QStringLiteral("##Cancel##");
const QString kCancelR = QStringLiteral("不可:##Cancel##");
const QString kError = QStringLiteral("##Error##");
const QString kErrorR = QStringLiteral("不可:##Error##");

// Short reasons of 不可理由.
const QString kShortRest = QStringLiteral("休み");
const QString kShortFuka = QStringLiteral("不可勤務");
const QString kShortLimits = QStringLiteral("勤務日数/時間超過");
const QString kShortPrev = QStringLiteral("連続不可");
const QString kShortNext = QStringLiteral("不可勤務：翌日");
const QString kShortWeekly = QStringLiteral("週間勤務日数");
const QString kShortRun = QStringLiteral("連続勤務日数");
const QString kShortComb = QStringLiteral("メンバー組み合わせ");
const QString kShortCount = QStringLiteral("勤務回数上限");
const QString kShortScript = QStringLiteral("ユーザースクリプト");
const QString kShortChain = QStringLiteral("連続必須後続");

// "不可:" & reason without a new buffer for the fixed reasons.
QString refused(const QString& reason)
{
    static const QString fixed[][2] = {
        {QStringLiteral("連続必須で勤務数オーバー"), QStringLiteral("不可:連続必須で勤務数オーバー")},
        {QStringLiteral("翌日予約有"), QStringLiteral("不可:翌日予約有")},
        {QStringLiteral("連続勤務日数超過(連続必須)"), QStringLiteral("不可:連続勤務日数超過(連続必須)")},
    };
    for (const auto& f : fixed)
        if (reason == f[0]) return f[1];
    if (reason == kScriptLimit) return kScriptLimitR;
    if (reason == kCancel) return kCancelR;
    if (reason == kError) return kErrorR;
    return kNotePrefix + reason;
}

QString filledText(const Problem& p, qint32 cell, int note)
{
    if (cell >= 0 && cell <= 31) return p.rules.filled[static_cast<size_t>(cell)][static_cast<size_t>(note)];
    static const QString notes[3] = {QString(), QStringLiteral("：予約済"), QStringLiteral("：連続必須")};
    return QLatin1Char('(') + QString::number(cell) + QLatin1Char(':') + KindAbbrOrLoaded(p, cell) + QLatin1Char(')') +
           notes[note];
}

// Whether the judgement function still allows member m's other cells with
// shift s in the cell of day d (the cell as it was afterwards).
bool keepsOtherCells(const Problem& p, Roster& ro, RunContext& ctx, int m, int d, qint32 s)
{
    const qint32 before = ro.Time_Table.get(m, d, 0);
    if (before == s) return true;
    ro.Time_Table.set(m, d, s);
    const bool keeps = JudgeRefusedOtherDay(p, ro, ctx, m, d, before) == 0;
    ro.Time_Table.set(m, d, before);
    return keeps;
}

// Why the judgement function refuses what placing s in member m's cell of
// day d changes beyond the cell's own question: a shift that starts a
// required chain is asked about with its follow-ups, as one change
// (followUpsPlaced: written on trial into their empty days, as the fill
// lays them; otherwise they must be in place), any other shift by the
// other cells it reaches. "" when allowed.
QString otherCellsRefusal(const Problem& p, Roster& ro, RunContext& ctx, int m, int d, qint32 s, bool followUpsPlaced)
{
    bool chain = false;
    QString why = 連続必須スクリプト判定(p, ro, ctx, s, m, d, followUpsPlaced, &chain);
    if (chain) return why;
    return keepsOtherCells(p, ro, ctx, m, d, s) ? QString() : kScriptLimitR;
}

}  // namespace

namespace {

// Steps 4-10 of the check of an empty cell: the rules that read member m's
// own row only (its cells, reservations, impossible shifts and tallies).
QString ownRowRefusal(const Problem& p, const Roster& ro, RunContext& ctx, int m, qint32 s, int d, int skipLimits, int note,
                      bool* weekly)
{
    const RuleTables& r = p.rules;
    // 4. Planned hours and days (the note of an empty reserved cell only
    // survives when the limits are skipped).
    if (skipLimits == 0) {
        const QString over = 出勤時間日数超過(p, ro, ctx, s, m, d, 1);
        if (!over.isEmpty()) return over == kHoursOver ? kHoursOverR : kDaysOverR;
    } else if (note != 0) {
        return note == 1 ? kReservedR : kChainedR;
    }
    // 5. Weekly work-day limit (a rest kind or an empty cell passes).
    if (週間勤務日数判定(p, ro, ctx, m, d, s) == -1) {
        if (weekly) *weekly = true;
        return kWeekly;
    }
    // 6. Impossible shifts (mask by table position).
    const KindFacts& k = kindOf(r, s);
    if ((p.Fuka_Table.get(m, d, 0) & bitOf(k.pos)) != 0) return kFuka;
    // 7. The previous day's next-day mask (day 0: the previous period).
    if ((dayBeforeMask(r, ro.Time_Table.get(m, d - 1, 0)) & bitOf(s)) != 0) return kPrevDay;
    // 8. Minimum interval.
    if (勤務最少間隔判定(p, ro, s, m, d) == -1) {
        if (s >= 0 && s <= 31) return r.minInterval[static_cast<size_t>(s)];
        return QStringLiteral("不可:最少勤務間隔 ") + KindAbbrOrLoaded(p, s);
    }
    // 9. Forbidden sequences.
    const qint32 pattern = 禁止パターン判定(p, ro, s, m, d, p.Day_Cnt);
    if (pattern > 0) {
        for (size_t e = 1; e < r.kinsi.size(); ++e)
            if (r.kinsi[e].no == pattern) return r.kinsi[e].reasonCheck;
        return QStringLiteral("不可:禁止パターン No=") + QString::number(pattern);
    }
    // 10. The next day's reservation.
    const qint32 next = ReservedShift(ro, m, d + 1);
    if (d < p.Day_Cnt && next > 0 && (dayBeforeMask(r, s) & bitOf(next)) != 0) return kRefusedNextReserved;
    return QString();
}

// Steps 11-16: the rules that read the other members' cells of the day,
// the run's state or the judgement function, and the required chains.
QString laterRefusal(const Problem& p, Roster& ro, RunContext& ctx, int m, qint32 s, int d, int patternFlag, int skipLimits)
{
    const RuleTables& r = p.rules;
    // 11. Forbidden member combinations.
    if (組合せ禁止判定(p, ro, ctx, m, s, d) == -1) return kComb;
    // 12. A rest kind may be taken from here on.
    if (kindOf(r, s).rest) return QString();
    // 13. Consecutive work days through d.
    if (連続勤務日数超過判定(p, ro, ctx, WorkRunLength(p, ro, m, d, -1, -1), m) == -1) return kRunOver;
    // 14. Required sequences.
    const QString chain = 連続必須パターン可否(p, ro, ctx, s, m, d, p.Day_Cnt, patternFlag);
    if (!chain.isEmpty()) return refused(chain);
    // 14b. Every follow-up of the chain must fit too (weekly and
    // consecutive limits, impossible shifts, reservations).
    const QString follow = 連続必須後続判定(p, ro, ctx, s, m, d, true);
    if (!follow.isEmpty()) return follow;
    // 15. Upper count of the kind.
    if (回数上限超過判定(p, ro, m, s, -1)) return kCountOver;
    // 16. The user's judgement function; for a placement, also on the
    // member's other cells with the shift in place (the function may read
    // this day from them), and on a required chain's follow-ups with the
    // chain in place. The scans (skipLimits) ask about one cell each.
    if (p.settings.UserScriptUse != 0) {
        const QString verdict = RunJudgeKinmu(p, ro, ctx, p.settings.UserScriptUse, m, d, s);
        if (!verdict.isEmpty()) return refused(verdict);
        if (skipLimits == 0) return otherCellsRefusal(p, ro, ctx, m, d, s, true);
    }
    return QString();
}

}  // namespace

QString 勤務可能判定(const Problem& p, Roster& ro, RunContext& ctx, int m, qint32 s, int d, int patternFlag,
                    int skipLimits)
{
    ++ctx.checks;
    // 1-3. A filled cell is described, with where it came from.
    const qint32 cell = ro.Time_Table.get(m, d, 0);
    int note = 0;
    if (p.Reserve_Flag.get(m, d, 0) != 0)
        note = 1;
    else if (ro.Reserve_Table.get(m, d, 0) != 0)
        note = 2;
    if (cell != 0) return filledText(p, cell, note);
    const QString own = ownRowRefusal(p, ro, ctx, m, s, d, skipLimits, note, nullptr);
    if (!own.isEmpty()) return own;
    return laterRefusal(p, ro, ctx, m, s, d, patternFlag, skipLimits);
}

QString OwnRowRefusal(const Problem& p, const Roster& r, RunContext& ctx, int m, qint32 s, int d, bool& weekly)
{
    weekly = false;
    return ownRowRefusal(p, r, ctx, m, s, d, 0, 0, &weekly);
}

QString LaterRefusal(const Problem& p, Roster& r, RunContext& ctx, int m, qint32 s, int d)
{
    return laterRefusal(p, r, ctx, m, s, d, 0, 0);
}

int 不可理由(const Problem& p, Roster& ro, RunContext& ctx, qint32 s, int d, int m, int last, QString& reason,
             bool byDayValue)
{
    const RuleTables& r = p.rules;
    reason.clear();
    auto refuse = [&](const QString& why) {
        reason = why;
        return -1;
    };
    if (isWork(r, ro.Time_Table.get(m, d, 0))) return refuse(kShortRest);
    if ((p.Fuka_Table.get(m, d, 0) & bitOf(kindOf(r, s).pos)) != 0) return refuse(kShortFuka);
    if (byDayValue) {
        // The shift's day value may take the member past the plan by the
        // tolerance at most, as the day counts judge it (the planned days
        // themselves, whatever cycle the run is in), and never past a
        // ceiling the run sets.
        const size_t i = static_cast<size_t>(m);
        const float done = i < ro.Member_DaySum.size() ? ro.Member_DaySum[i] : 0.0f;
        const float allow = i < p.Member_Allow.size() ? std::max(p.Member_Allow[i], 0.0f) : 0.0f;
        float limit = (i < p.Member_PlanDays.size() ? p.Member_PlanDays[i] : 0.0f) + allow;
        if (ctx.dayCeiling != nullptr && i < ctx.dayCeiling->size()) limit = std::min(limit, (*ctx.dayCeiling)[i]);
        if (!p.settings.Sw_勤務時間調整 && done + kindOf(r, s).dayValue > limit) return refuse(kShortLimits);
    } else if (!出勤時間日数超過(p, ro, ctx, s, m, d, 0).isEmpty()) {
        return refuse(kShortLimits);
    }
    if ((dayBeforeMask(r, ro.Time_Table.get(m, d - 1, 0)) & bitOf(s)) != 0) return refuse(kShortPrev);
    if (d < last && 翌日不可判定(p, s, ro.Time_Table.get(m, d + 1, 0))) return refuse(kShortNext);
    const qint32 pattern = 禁止パターン判定(p, ro, s, m, d, last);
    if (pattern >= 1) {
        for (size_t e = 1; e < r.kinsi.size(); ++e)
            if (r.kinsi[e].no == pattern) return refuse(r.kinsi[e].reasonShort);
        return refuse(QStringLiteral("禁止パターン：") + QString::number(pattern));
    }
    if (週間勤務日数判定(p, ro, ctx, m, d, s) == -1) return refuse(kShortWeekly);
    if (連続勤務日数超過判定(p, ro, ctx, WorkRunLength(p, ro, m, d, -1, -1), m) == -1) return refuse(kShortRun);
    // A chain start on a finished roster: its follow-ups must be in place
    // or placeable (an empty day stays a rest here).
    if (isWork(r, s) && !連続必須後続判定(p, ro, ctx, s, m, d, false).isEmpty()) return refuse(kShortChain);
    if (組合せ禁止判定(p, ro, ctx, m, s, d) == -1) return refuse(kShortComb);
    if (回数上限超過判定(p, ro, m, s, -1)) return refuse(kShortCount);
    // The cell may hold a rest kind that s would replace: asked emptied.
    if (p.settings.UserScriptUse != 0 &&
        (!RunJudgeKinmuEmptied(p, ro, ctx, m, d, s).isEmpty() || !otherCellsRefusal(p, ro, ctx, m, d, s, false).isEmpty()))
        return refuse(kShortScript);
    return 0;
}

QString ChainStartRefusal(const Problem& p, Roster& r, RunContext& ctx, int m, qint32 s, int d)
{
    QString why = 勤務可能判定(p, r, ctx, m, s, d, 0, 0);
    if (why.isEmpty() && 連続必須パターン試行(p, r, ctx, s, m, d) < 0) why = refused(QStringLiteral("連続必須で勤務数オーバー"));
    return why;
}

int 必須メンバー選出(const Problem& pr, Roster& ro, RunContext& ctx, int d, qint32 s, const int* list, int n,
                    QString& note)
{
    int chosen = -1;
    long best = 0;
    for (int i = 1; i <= n; ++i) {
        const int p = list[i];
        const QString why = ChainStartRefusal(pr, ro, ctx, p, s, d);
        if (!why.isEmpty()) {
            note += FormatPadded(Value(p), 3, QStringLiteral("右詰")) + QLatin1Char(':') +
                    FormatPadded(Value(MemberIdOf(pr, p)), 3, QStringLiteral("右詰")) + QStringLiteral("→") + why +
                    QStringLiteral("\r\n");
            continue;
        }
        const qint32 fuka = pr.Fuka_Table.get(p, d, 0);
        long score = 100L * MaskBitCount(fuka, pr.Type_Cnt);
        score += 10L * (pr.Mem_Rows - RequiredOutsideMask(fuka, pr.Type_Cnt, d, pr.Require_Table));
        score += NearestSameShiftDistance(pr, ro, p, s, d);
        score += 100L * MaskBitCount(dayBeforeMask(pr.rules, ro.Time_Table.get(p, d - 1, 0)), lim::ShiftKinds);
        if (score >= best) {
            best = score;
            chosen = p;
        }
    }
    return chosen;
}

// --- on the loaded model and gRun

QString 勤務可能判定(int m, qint32 s, int d, int patternFlag, int skipLimits)
{
    RunScope run;
    return 勤務可能判定(CurrentProblem(), CurrentRoster(), run.ctx(), m, s, d, patternFlag, skipLimits);
}

int 不可理由(qint32 s, int d, int m, int last, QString& reason)
{
    RunScope run;
    return 不可理由(CurrentProblem(), CurrentRoster(), run.ctx(), s, d, m, last, reason);
}

int 必須メンバー選出(int d, qint32 s, const int* list, int n, QString& note)
{
    RunScope run;
    return 必須メンバー選出(CurrentProblem(), CurrentRoster(), run.ctx(), d, s, list, n, note);
}

}  // namespace ros
