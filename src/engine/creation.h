// The pieces of a creation attempt (the attempt itself is in
// run_creation.h): one try of a day (AllocateDay, FillDayShifts) and the
// choice of the member for one more place (PickMemberForShift,
// Pair_Check). They work on the run's problem, roster and context (its
// CreationScratch holds their buffers); the inner loops allocate nothing
// once the buffers have grown and read no database.
#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// One try of day d: 1 when filled (roster, reservations and tallies as the
// try left them), 0 when not (all restored from the snapshot).
float AllocateDay(const Problem& p, Roster& r, RunContext& c, int d, int trialNo);
// Fill the kinds of order[1..Type_Cnt] on d up to their requirement. Its
// warning lines (a kind left short on the last try) are added to
// c.creation.fillWarnings, for the caller to write once the fill is kept.
bool FillDayShifts(const Problem& p, Roster& r, RunContext& c, const std::vector<qint32>& order, int d, int trialNo);
// The member row to take one more place of s on d, 0 when nobody may; the
// refusals of every member are then in refusal. The try's member order is
// c.creation.memberOrder.
// With onePlace (the kind's last place of the day), a member whose
// full-team partner would come along is taken only when nobody else may.
int PickMemberForShift(const Problem& p, Roster& r, RunContext& c, qint32 s, int d, QString& refusal, bool onePlace = false);
// Lays on day d the required next-day shifts of the members' shifts of the
// day before (day 0: the previous period, when it is used), as a day's fill
// does before it places anything.
void LayFollowUpsOfDay(const Problem& p, Roster& r, RunContext& c, int d);
// With a judgement script in use, the follow-ups of every reserved chain
// start from the run's first day on, laid at the run's start so that every
// question about an earlier day sees them.
void LayReservedChains(const Problem& p, Roster& r, RunContext& c);
// The places of the period's full teams (a required combination that needs
// every member it lists), laid at the run's start day by day as the day's
// combination step lays them: each member with the required chain of the
// kind, fixed and counted, so that the days before find them in place as
// they find a reservation (the planned days they take, the sequences and
// chains that would run into them). A member who holds the kind already by
// reservation gets its chain; one the check refuses is left to the day.
void LayTeamPlaces(const Problem& p, Roster& r, RunContext& c);
// The partner whom a full-team required combination names for m on s; 0
// when none.
int Pair_Check(const Problem& p, int m, qint32 s);
// Elements 1..n of a by key (first), highest first, stably (equal keys
// keep their order); buffer is the merge's second array (grown, never
// shrunk).
void SortByKeyDescending(std::vector<std::pair<qint32, int>>& a, std::vector<std::pair<qint32, int>>& buffer, int n);


// The order in which one try fills the kinds (shift numbers, 1-based):
// try 1 by minimum interval, tries 2 to 5 the table from its end, from try
// 6 at random; every order after a random shuffle, sorted stably.
void ShiftOrderOfTry(const Problem& p, RunContext& c, int trialNo, std::vector<qint32>& order);

}  // namespace ros
