// Functions whose default arguments read the loaded workplace where a call
// leaves them to be filled in: the adapter's problem, the loaded model, a
// second name for it, a form that reads; and one whose default reads
// nothing.
#pragma once

#include "model/lookups.h"
#include "model/second_name.h"

int DaysOfModel(const Problem& p = CurrentProblem());
int KindsOfModel(int first, const RosterModel& m = gModel);
int SpanOf(int from = 1, const RosterModel& m = loaded);
int DaysFrom(const Problem& p, QDate from = GetPeriodStartDate());
int WeeksOf(const Problem& p, int from = 1);
