#include "model/judge_script.h"

#include "common/not_built.h"
#include "model/compiled_rules.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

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
    QString verdict = ctx.judge->judgeInRun(p, r, ctx, m, d, s, raw);
    if (verdict == QLatin1String("##Cancel##") || verdict == QLatin1String("##Error##")) ctx.StopFlag = true;
    if (verdict == QLatin1String("##Error##") && ctx.scriptFailedDay == 0) {
        ctx.scriptFailedMember = m;
        ctx.scriptFailedDay = d;
        ctx.scriptFailedShift = s;
    }
    return verdict;
}

int JudgeRefusedOtherDay(const Problem& p, Roster& r, RunContext& ctx, int m, int d, qint32 before)
{
    const qint32 use = p.settings.UserScriptUse;
    if (use == 0 || !ctx.judge) return 0;
    const qint32 after = r.Time_Table.get(m, d, 0);
    if (before == after) return 0;
    // whether the judge refuses member k's cell of day t as it stands
    const auto refused = [&](int k, int t) {
        const qint32 s = r.Time_Table.get(k, t, 0);
        // the rule checks ask the judge about work shifts only
        if (s <= 0 || isRest(p.rules, s)) return false;
        r.Time_Table.set(k, t, 0);
        const bool no = !RunJudgeKinmu(p, r, ctx, use, k, t, s).isEmpty();
        r.Time_Table.set(k, t, s);
        return no;
    };
    // whether the change leaves member k's cell of day t refused; own:
    // k is m, whose cells are taken as refused whenever they are, unless
    // reserved
    const auto broken = [&](int k, int t, bool own) {
        if (t < 1 || t > p.Day_Cnt || (k == m && t == d) || !refused(k, t)) return false;
        if (ctx.StopFlag) return true;
        if (own && p.Reserve_Flag.get(k, t, 0) == 0 && r.Reserve_Table.get(k, t, 0) == 0) return true;
        r.Time_Table.set(m, d, before);
        const bool was = refused(k, t);
        r.Time_Table.set(m, d, after);
        return !was || ctx.StopFlag;
    };
    JudgeReach reach;
    ctx.judge->changeReach(p, r, m, d, before, after, reach);
    if (reach.own < 0) {
        for (int t = 1; t <= p.Day_Cnt; ++t)
            if (broken(m, t, true)) return t;
    } else {
        for (int i = 0; i < reach.own && i < JudgeReach::kMaxDays; ++i)
            if (broken(m, reach.ownDays[i], true)) return reach.ownDays[i];
    }
    const int rows = p.Mem_Rows;
    const auto otherOnDay = [&](int t) {
        for (int k = 1; k <= rows; ++k)
            if (k != m && broken(k, t, false)) return true;
        return false;
    };
    if (reach.others < 0) {
        for (int t = 1; t <= p.Day_Cnt; ++t)
            if (otherOnDay(t)) return t;
    } else {
        for (int i = 0; i < reach.others && i < JudgeReach::kMaxDays; ++i)
            if (otherOnDay(reach.otherDays[i])) return reach.otherDays[i];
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
