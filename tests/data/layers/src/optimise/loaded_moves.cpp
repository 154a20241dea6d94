// An optimiser file on the planned days of the loaded model: refused.
#include "model/lookups.h"

bool over(int m, int worked) { return worked > PlannedDaysOf(m); }
