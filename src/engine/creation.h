// One creation attempt and its pieces: the attempt over the period
// (CreateShiftOnce), one try of a day (AllocateDay, FillDayShifts and the
// snapshot pair) and the choice of the member for one more place
// (PickMemberForShift, Pair_Check). All work on the roster model (gModel)
// and the run state (gRun, gCreation); the inner loops allocate nothing
// and read no database.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// The attempt: true when its cycle loop ended by itself (every day filled,
// or a stop request); false when it was abandoned (no member, the pre-run
// analysis said stop, or a day could not be filled without automatic
// retry).
bool CreateShiftOnce();
// Seeds the random series for a cycle of the attempt: from the setting, and
// on a repeatable (negative) series each retry moves on to a series of its
// own, still fixed by the setting and the retry's number.
void SeedCreationCycle(qint32 retryNo);
// The note line of the processing window ("" hides it).
void ShowProcessingNote(const QString& text);

// One try of day d: 1 when filled (roster, reservations and tallies as the
// try left them), 0 when not (all restored from the snapshot).
float AllocateDay(const Problem& p, Roster& r, RunContext& c, int d, int trialNo);
// Fill the kinds of order[1..Type_Cnt] on d up to their requirement.
bool FillDayShifts(const Problem& p, Roster& r, RunContext& c, const std::vector<qint32>& order, int d, int trialNo);
// The member row to take one more place of s on d, 0 when nobody may; the
// refusals of every member are then in refusal. The try's member order is
// gCreation.MemberOrder.
int PickMemberForShift(const Problem& p, Roster& r, RunContext& c, qint32 s, int d, QString& refusal);
// The partner whom a full-team required combination names for m on s; 0
// when none.
int Pair_Check(const Problem& p, int m, qint32 s);

// The same on the process-wide model (gModel, gRun, gFlags).
float AllocateDay(int d, int trialNo);
bool FillDayShifts(const std::vector<qint32>& order, int d, int trialNo);
int PickMemberForShift(qint32 s, int d, int unused, QString& refusal);
int Pair_Check(int m, qint32 s);
// The snapshot of a try (the whole roster with its tallies).
void SaveRosterSnapshot();
void RestoreRosterSnapshot();

// The order in which one try fills the kinds (shift numbers, 1-based):
// try 1 by minimum interval, tries 2 to 5 the table from its end, from try
// 6 at random; every order after a random shuffle, sorted stably.
void ShiftOrderOfTry(const Problem& p, RunContext& c, int trialNo, std::vector<qint32>& order);
void ShiftOrderOfTry(int trialNo, std::vector<qint32>& order);

}  // namespace ros
