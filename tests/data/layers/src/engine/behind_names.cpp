// An engine file that reaches the loaded model behind a method, a
// constructor and a second name: refused once for each; the run's own forms,
// a count() of another class and a name only alike are let through.
#include "model/loaded_days.h"
#include "model/second_name.h"

void pass(const Problem& p)
{
    use(DayCount(), KindTotal(), StartDay(), DaysThrough(), KindCount(), MemberCount());
    use(LoadedDays().count(), loaded.Day_Cnt);
    use(DayCountOf(p), Weeks(), SheetCount(), LoadedDays().count(p), PeriodStart(p).day);
}
