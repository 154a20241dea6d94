// An engine file that calls the look-ups' forms on the loaded model, with
// and without arguments: refused once for each.
#include "model/lookups.h"

void pass(int m, int d)
{
    use(MemberNameOf(m), PlannedDaysOf (m), GetPeriodStartDate(), ReservedShift(m, d), ros::ShiftNameOf(3));
}
