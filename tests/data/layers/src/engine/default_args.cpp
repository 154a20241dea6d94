// An engine file that calls functions whose default argument reads the
// loaded workplace and leaves it to be filled in: refused once for each;
// the same calls with the argument given, and a default that reads nothing,
// are let through.
#include "model/defaults.h"

int pass(const Problem& p, const RosterModel& m)
{
    const int leftOut = DaysOfModel() + KindsOfModel(1) + SpanOf() + SpanOf(2) + DaysFrom(p);
    return leftOut + DaysOfModel(p) + KindsOfModel(1, m) + SpanOf(2, m) + DaysFrom(p, QDate()) + WeeksOf(p);
}
