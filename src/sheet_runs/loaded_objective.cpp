// The objective's figures on the loaded model, for the menus, the windows
// and the reports; the figures themselves are optimise/objective.cpp's.
#include "sheet_runs/loaded_optimiser.h"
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

float 各勤務日数分散_今期(qint32 kind) { return 各勤務日数分散_今期(CurrentProblem(), CurrentRoster(), kind); }
float 各勤務日数分散_累計(qint32 kind) { return 各勤務日数分散_累計(CurrentProblem(), CurrentRoster(), kind); }
float 優先勤務分散_今期() { return 優先勤務分散_今期(CurrentProblem(), CurrentRoster()); }
float 優先勤務分散_累計() { return 優先勤務分散_累計(CurrentProblem(), CurrentRoster()); }
float 休日勤務分散_今期() { return 休日勤務分散_今期(CurrentProblem(), CurrentRoster()); }
float 休日勤務分散_累計() { return 休日勤務分散_累計(CurrentProblem(), CurrentRoster()); }
qint16 単勤単休総数(const QString& kind) { return 単勤単休総数(CurrentProblem(), CurrentRoster(), kind); }
float 単勤単休分散(const QString& kind) { return 単勤単休分散(CurrentProblem(), CurrentRoster(), kind); }

float 休み曜日分散_今期() { return 休み曜日分散_今期(CurrentProblem(), CurrentRoster()); }

}  // namespace ros
