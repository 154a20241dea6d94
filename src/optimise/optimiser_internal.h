// What the optimiser's own files share.
#pragma once

#include <QtGlobal>

#include <vector>

namespace ros {
struct Problem;
struct Roster;
}  // namespace ros

namespace ros::optimiser_internal {

// The work days each member may reach while exchanges run, by member row:
// the plan, or the days the member already works where that is more. The
// tolerance days of the plan are there to staff the month; without the
// ceiling an exchange of a rest and a work day would move a member at plan
// into the tolerance and leave the partner under plan.
void fillDayCeiling(const Problem& p, const Roster& r, std::vector<float>& days);

// The CPU time of the calling thread, in nanoseconds.
qint64 threadCpuNs();

}  // namespace ros::optimiser_internal
