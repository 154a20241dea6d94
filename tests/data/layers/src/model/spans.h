// Spans of days whose methods' and constructors' default arguments read the
// loaded workplace where a call leaves them to be filled in: a method
// declared in its class (defined outside it), one defined in its class, one
// whose defaults its definition outside the class gives (after one in
// braces), constructors; beside them a run's own constructor and defaults
// that read nothing.
#pragma once

#include "model/loaded_days.h"
#include "model/lookups.h"

class LoadedCalendar {
public:
    int days() const { return gModel.Day_Cnt; }
};

extern const LoadedCalendar c;

class Span {
public:
    Span(int from = 1, int to = c.days());
    Span(const Problem& p, int from, int to);
    int length(int upTo = c.days()) const;
    int weeks(int upTo = loadedDays().count()) const { return upTo / 7; }
    int after(int day, int upTo = 31) const { return upTo - day; }
    int tail(QDate when, int upTo) const;
};

inline int Span::tail(QDate when = {}, int upTo = c.days()) const { return upTo - when.day(); }

struct Stretch {
    explicit Stretch(QDate from = GetPeriodStartDate()) : first(from) {}
    QDate first;
};
