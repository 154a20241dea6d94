// Forward declarations of the engine's three state types (see
// model/problem.h): what is fixed for a run, the roster with its tallies,
// and the run's random series, stop flag and script.
#pragma once

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

}  // namespace ros
