// The loaded period's days and weeks behind classes: a method defined outside
// its class, one defined in it, a constructor that reads; and the run's own
// forms beside them.
#pragma once

class LoadedDays {
public:
    int count() const;
    int count(const Problem& p) const;
};

struct LoadedKinds {
    int total() const { return gModel.Type_Cnt; }
};

class PeriodStart {
public:
    PeriodStart();
    explicit PeriodStart(const Problem& p);
    int day = 0;
};

LoadedDays& loadedDays();

int DayCount();
int KindTotal();
int StartDay();
int DaysThrough();
int DayCountOf(const Problem& p);
int Weeks();
