// The objective's figures on the loaded model, for the menus, the windows
// and the best-shift store; the figures themselves are objective.cpp's.
#include "optimise/objective.h"

#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

namespace ros {

float 分散値計算()
{
    RunScope scope;
    return 分散値計算(CurrentProblem(), CurrentRoster(), scope.ctx());
}

namespace {
Objective loaded() { return Objective(CurrentProblem(), CurrentRoster()); }
}  // namespace

float 各勤務日数分散_今期(qint32 kind) { return loaded().perKind(false, kind); }
float 各勤務日数分散_累計(qint32 kind) { return loaded().perKind(true, kind); }
float 優先勤務分散_今期() { return loaded().priority(false); }
float 優先勤務分散_累計() { return loaded().priority(true); }
float 休日勤務分散_今期() { return loaded().holiday(false); }
float 休日勤務分散_累計() { return loaded().holiday(true); }
qint16 単勤単休総数(const QString& kind) { return loaded().singleTotal(kind == QStringLiteral("勤務")); }
float 単勤単休分散(const QString& kind) { return loaded().singleDeviation(kind == QStringLiteral("勤務")); }

float 休み曜日分散_今期() { return 休み曜日分散_今期(CurrentProblem(), CurrentRoster()); }

}  // namespace ros
