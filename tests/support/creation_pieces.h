// The creation run's pieces on the loaded model (gModel) in the adapters'
// context, for tests that set the model up and read it back after.
#pragma once

#include "engine/creation.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

#include <QString>

#include <vector>

namespace ros::test {

inline float AllocateDayOnModel(int d, int trialNo)
{
    RunScope scope;
    return AllocateDay(CurrentProblem(), CurrentRoster(), scope.ctx(), d, trialNo);
}

inline void LayReservedChainsOnModel()
{
    RunScope scope;
    LayReservedChains(CurrentProblem(), CurrentRoster(), scope.ctx());
}

inline void LayTeamPlacesOnModel()
{
    RunScope scope;
    LayTeamPlaces(CurrentProblem(), CurrentRoster(), scope.ctx());
}

inline int PickMemberOnModel(qint32 s, int d, QString& refusal)
{
    RunScope scope;
    return PickMemberForShift(CurrentProblem(), CurrentRoster(), scope.ctx(), s, d, refusal);
}

inline void ShiftOrderOnModel(int trialNo, std::vector<qint32>& order)
{
    RunScope scope;
    ShiftOrderOfTry(CurrentProblem(), scope.ctx(), trialNo, order);
}

inline int PairCheckOnModel(int m, qint32 s) { return Pair_Check(LoadedProblem(), m, s); }

}  // namespace ros::test
