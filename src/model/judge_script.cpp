#include "model/judge_script.h"

#include "common/not_built.h"
#include "model/compiled_rules.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

#include <algorithm>

namespace ros {

namespace {
JudgeScript* gImpl = nullptr;
bool gNoticed = false;
}  // namespace

void SetJudgeScript(JudgeScript* impl) { gImpl = impl; }
JudgeScript* CurrentJudgeScript() { return gImpl; }

QString RunJudgeKinmu(qint32 use, int m, int d, qint32 s, Value* raw)
{
    if (use == 0) return QString();
    if (gImpl) return gImpl->judge(m, d, s, raw);
    NoticeJudgeScriptMissing();
    return QString();
}

QString RunJudgeKinmu(const Problem& p, const Roster& r, RunContext& ctx, qint32 use, int m, int d, qint32 s,
                      Value* raw)
{
    if (use == 0) return QString();
    if (!ctx.judge) {
        NoticeJudgeScriptMissing();
        return QString();
    }
    // After a failed evaluation the run is over: nothing more is asked
    // (each question could run into the same limit and tell it again).
    if (ctx.scriptFailedDay != 0) {
        ctx.StopFlag = true;
        return QStringLiteral("##Error##");
    }
    QString verdict = ctx.judge->judgeInRun(p, r, ctx, m, d, s, raw);
    if (verdict == QLatin1String("##Cancel##") || verdict == QLatin1String("##Error##")) ctx.StopFlag = true;
    if (verdict == QLatin1String("##Error##") && ctx.scriptFailedDay == 0) {
        ctx.scriptFailedMember = m;
        ctx.scriptFailedDay = d;
        ctx.scriptFailedShift = s;
    }
    return verdict;
}

QString RunJudgeKinmuEmptied(const Problem& p, Roster& r, RunContext& ctx, int m, int d, qint32 s)
{
    const qint32 held = r.Time_Table.get(m, d, 0);
    r.Time_Table.set(m, d, 0);
    QString verdict = RunJudgeKinmu(p, r, ctx, p.settings.UserScriptUse, m, d, s);
    r.Time_Table.set(m, d, held);
    return verdict;
}

int JudgeRefusedOtherDay(const Problem& p, Roster& r, RunContext& ctx, int m, int d, qint32 before)
{
    const JudgeCellChange change{m, d, before};
    return JudgeRefusedOtherDay(p, r, ctx, &change, 1);
}

int JudgeRefusedOtherDay(const Problem& p, Roster& r, RunContext& ctx, const JudgeCellChange* changes, int n,
                         int* by)
{
    const qint32 use = p.settings.UserScriptUse;
    if (use == 0 || !ctx.judge) return 0;
    // the changes that changed a cell, with what the cell holds now
    JudgeCellChange ch[kMaxJudgeCellChanges];
    qint32 after[kMaxJudgeCellChanges];
    int index[kMaxJudgeCellChanges];
    int count = 0;
    for (int i = 0; i < n && count < kMaxJudgeCellChanges; ++i) {
        const qint32 now = r.Time_Table.get(changes[i].m, changes[i].d, 0);
        if (now == changes[i].before) continue;
        ch[count] = changes[i];
        after[count] = now;
        index[count++] = i;
    }
    if (count == 0) return 0;
    const auto putBack = [&](bool back) {
        for (int i = 0; i < count; ++i) r.Time_Table.set(ch[i].m, ch[i].d, back ? ch[i].before : after[i]);
    };
    const auto changed = [&](int k, int t) {
        for (int i = 0; i < count; ++i)
            if (ch[i].m == k && ch[i].d == t) return true;
        return false;
    };
    // whether the judge refuses member k's cell of day t as it stands
    const auto refused = [&](int k, int t) {
        const qint32 s = r.Time_Table.get(k, t, 0);
        // the rule checks ask the judge about work shifts only
        if (s <= 0 || isRest(p.rules, s)) return false;
        return !RunJudgeKinmuEmptied(p, r, ctx, k, t, s).isEmpty();
    };
    // whether the change leaves member k's cell of day t refused; own: a
    // cell of a member whose cell changed, taken as refused whenever it
    // is, unless reserved
    const auto broken = [&](int k, int t, bool own) {
        if (t < 1 || t > p.Day_Cnt || changed(k, t) || !refused(k, t)) return false;
        if (ctx.StopFlag) return true;
        if (own && p.Reserve_Flag.get(k, t, 0) == 0 && r.Reserve_Table.get(k, t, 0) == 0) return true;
        putBack(true);
        const bool was = refused(k, t);
        putBack(false);
        return !was || ctx.StopFlag;
    };
    const auto found = [&](int i, int t) {
        if (by) *by = index[i];
        return t;
    };
    JudgeReach reach[kMaxJudgeCellChanges];
    // the days of each change's own member and of the others it reaches
    bool ownDay[kMaxJudgeCellChanges][lim::Days + 1] = {};
    bool otherDay[kMaxJudgeCellChanges][lim::Days + 1] = {};
    const int days = std::min(p.Day_Cnt, lim::Days);
    for (int i = 0; i < count; ++i) {
        ctx.judge->changeReach(p, r, ch[i].m, ch[i].d, ch[i].before, after[i], reach[i]);
        const JudgeReach& re = reach[i];
        for (int t = 1; t <= days; ++t) {
            ownDay[i][t] = re.own < 0;
            otherDay[i][t] = re.others < 0;
        }
        for (int j = 0; j < re.own && j < JudgeReach::kMaxDays; ++j)
            if (re.ownDays[j] >= 1 && re.ownDays[j] <= days) ownDay[i][re.ownDays[j]] = true;
        for (int j = 0; j < re.others && j < JudgeReach::kMaxDays; ++j)
            if (re.otherDays[j] >= 1 && re.otherDays[j] <= days) otherDay[i][re.otherDays[j]] = true;
    }
    // each changed member's own cells first
    const auto ownReached = [&](int k, int t) {
        for (int i = 0; i < count; ++i)
            if (ch[i].m == k && ownDay[i][t]) return i;
        return -1;
    };
    for (int i = 0; i < count; ++i) {
        if (reach[i].own == 0) continue;
        for (int t = 1; t <= days; ++t)
            if (ownDay[i][t] && ownReached(ch[i].m, t) == i && broken(ch[i].m, t, true)) return found(i, t);
    }
    // then every other cell some change reaches, once
    const int rows = p.Mem_Rows;
    for (int t = 1; t <= days; ++t) {
        bool any = false;
        for (int i = 0; i < count; ++i) any = any || otherDay[i][t];
        if (!any) continue;
        for (int k = 1; k <= rows; ++k) {
            int i = 0;
            while (i < count && !(otherDay[i][t] && ch[i].m != k)) ++i;
            if (i == count || ownReached(k, t) >= 0) continue;
            if (broken(k, t, false)) return found(i, t);
        }
    }
    return 0;
}

QString RunJudgeKinmuExpanded(qint32 use, int m, int d, qint32 s, Value* raw, QString& expanded)
{
    if (use == 0) return QString();
    if (gImpl) return gImpl->judgeExpanded(m, d, s, raw, expanded);
    NoticeJudgeScriptMissing();
    return QString();
}

bool NoticeJudgeScriptMissing()
{
    if (gSettings.UserScriptUse == 0 || gImpl) return true;
    if (!gNoticed) {
        gNoticed = true;
        NotBuilt(QStringLiteral("ユーザースクリプト（勤務可能判定の利用者関数）"));
    }
    return false;
}

void ResetJudgeScriptNotice() { gNoticed = false; }

}  // namespace ros
