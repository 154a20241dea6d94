// The creation run on its own state: the loop of passes (each one attempt,
// then the repairs and the optimiser's steps), the attempt's cycles and the
// choice of the roster the run ends with. Everything it reads is in the
// Problem (settings included), everything it changes is the Roster and the
// RunContext; what it shows or asks goes through the RunHost. Nothing of
// the process-wide model and no sheet is touched: the caller publishes the
// roster when the run is over.
#pragma once

#include <QtGlobal>

#include <functional>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;
class RunHost;

// What the end of the run needs to know besides the context's counters.
struct CreationEnd {
    // The final processing is skipped: a stop came while the work days
    // were still off.
    bool skipFinal = false;
    // The attempt failed by itself (a day that could not be filled without
    // automatic retry, or conditions that refuse the creation): the run
    // stopped, but nobody asked it to.
    bool failed = false;
    // The run ended before any attempt staffed every day: r is the
    // furthest of its failed cycles (the context's note says so) and is
    // published as a failed run's roster.
    bool partial = false;
    // The demand analysis before the last pass's attempt answered stop (its
    // countdown, a demand over 100 %, or the planner's 中止): the run made
    // nothing in that pass.
    bool analysisStopped = false;
};

// The run. r comes in as the starting roster (reservations placed, days
// before the first day to create read, tallies counted); every cycle of an
// attempt and every pass starts again from a copy of it. On return r is
// the roster the run ends with (the best complete pass of a run that ended
// while retrying, finished with the repairs and the optimiser; the
// furthest failed cycle of a run that never staffed every day), c holds
// CreateResult, StaffSecured, RetryNo, BestTryNo, the stop request and the
// run's logs. The random numbers come from
// c.random (seeded at every cycle from c.乱数系列).
CreationEnd RunCreation(const Problem& p, Roster& r, RunContext& c, RunHost& host);

// One attempt from start: true when its cycle loop ended by itself (every
// day filled, or a stop request); false when it was abandoned (the
// conditions refused, the demand analysis said stop, or a day could not be
// filled without automatic retry). r is what the attempt left.
bool CreateShiftOnce(const Problem& p, Roster& r, const Roster& start, RunContext& c, RunHost& host);

// Seeds c's series for a cycle of the attempt: from c.乱数系列, and on a
// repeatable (negative) series each retry moves on to a series of its own,
// still fixed by the setting and the retry's number.
void SeedCreationCycle(RunContext& c, qint32 retryNo);

// The minimum-count repairs of a finished pass: the kinds' minimums, the
// group minimums and the priority assignment, then, when some member is
// still below a minimum, a random pass, the levelling and a second round.
// step (when given) is told 1 after the kinds' minimums and 2 after the
// priority assignment of each round.
void MinimumRepairRounds(const Problem& p, Roster& r, RunContext& c, RunHost& host, const std::function<void(int)>& step = {});

// Rest runs over the limit shortened with the optimiser's moves.
void AdjConsecutiveDaysOff(const Problem& p, Roster& r, RunContext& c, RunHost& host);

}  // namespace ros
