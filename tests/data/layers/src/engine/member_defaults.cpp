// An engine file that calls methods and makes objects whose default
// argument reads the loaded workplace and leaves it to be filled in:
// refused once for each; the same with the arguments given, a run's own
// constructor and a default that reads nothing are let through.
#include "model/spans.h"

int pass(const Problem& p, const Span& given)
{
    Span s;
    Stretch u{};
    const int leftOut = s.length() + s.weeks() + s.tail() + s.tail(QDate()) + Span(1).after(2) + u.first.day();
    Span v(1, 31);
    Span w{p, 1, 31};
    return leftOut + v.length(31) + w.weeks(4) + given.after(3) + given.tail(QDate(), 3) + Span(p, 2, 5).length(5)
           + Stretch(QDate()).first.day();
}
