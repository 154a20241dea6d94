#include "model/judge_script.h"

#include "common/not_built.h"
#include "model/model_state.h"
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
