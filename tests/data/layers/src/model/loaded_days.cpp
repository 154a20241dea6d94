// Functions that read the loaded model only through a class's method or
// constructor (refused when engine code calls them), beside a run's own form,
// a count() of another class and a constructor given the run's problem.
#include "model/loaded_days.h"

namespace ros {

int LoadedDays::count() const { return gModel.Day_Cnt; }
int LoadedDays::count(const Problem& p) const { return p.Day_Cnt; }

PeriodStart::PeriodStart() : day(gModel.基準開始日) {}
PeriodStart::PeriodStart(const Problem& p) : day(p.基準開始日) {}

LoadedDays& loadedDays()
{
    static LoadedDays days;
    return days;
}

int DayCount() { return LoadedDays().count(); }
int KindTotal()
{
    LoadedKinds kinds;
    return kinds.total();
}
int StartDay()
{
    PeriodStart start;
    return start.day;
}
int DaysThrough() { return loadedDays().count(); }

int DayCountOf(const Problem& p) { return LoadedDays().count(p) + PeriodStart(p).day; }
int Weeks()
{
    QList<int> days;
    return days.count() / 7;
}

}  // namespace ros
