// The functions of defaults.h: each reads what it is given.
#include "model/defaults.h"

int DaysOfModel(const Problem& p) { return p.days; }
int KindsOfModel(int first, const RosterModel& m) { return m.kinds - first; }
int SpanOf(int from, const RosterModel& m) { return m.days - from; }
int DaysFrom(const Problem& p, QDate from) { return p.start.daysTo(from); }
int WeeksOf(const Problem& p, int from) { return (p.days - from) / 7; }
