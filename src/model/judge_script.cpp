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
    // whether the judge still allows the cell of day t
    const auto allowed = [&](int t) {
        if (t == d || t < 1 || t > p.Day_Cnt) return true;
        const qint32 s = r.Time_Table.get(m, t, 0);
        // the rule checks ask the judge about work shifts only
        if (s <= 0 || isRest(p.rules, s)) return true;
        r.Time_Table.set(m, t, 0);
        bool ok = RunJudgeKinmu(p, r, ctx, use, m, t, s).isEmpty();
        if (!ok && !ctx.StopFlag && (p.Reserve_Flag.get(m, t, 0) != 0 || r.Reserve_Table.get(m, t, 0) != 0)) {
            // A reserved cell (or one a sequence requires) may be refused
            // by what the reservations force: the change is refused only
            // when the cell was allowed before it.
            r.Time_Table.set(m, d, before);
            ok = !RunJudgeKinmu(p, r, ctx, use, m, t, s).isEmpty() && !ctx.StopFlag;
            r.Time_Table.set(m, d, after);
        }
        r.Time_Table.set(m, t, s);
        return ok;
    };
    constexpr int kMax = 16;
    int days[kMax];
    const int n = before == after ? 0 : ctx.judge->changeReach(p, r, m, d, before, after, days, kMax);
    if (n < 0) {
        for (int t = 1; t <= p.Day_Cnt; ++t)
            if (!allowed(t)) return t;
        return 0;
    }
    for (int i = 0; i < n && i < kMax; ++i)
        if (!allowed(days[i])) return days[i];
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
