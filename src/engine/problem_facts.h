// Small read-only look-ups on a problem and a roster that several passes
// make: a day's holiday flag, how many members hold a kind on a day, a
// kind's name for the logs, a bounded read of a per-member table.
#pragma once

#include "model/compiled_rules.h"
#include "model/problem.h"
#include "model/roster.h"
#include "platform/os/value_utils.h"

#include <QString>

#include <vector>

namespace ros {

// Day d (0 = the day before the period) is a holiday; false outside the table.
inline bool IsHolidayDay(const Problem& p, int d)
{
    return d >= 0 && static_cast<size_t>(d) < p.Holiday_Flag.size() && p.Holiday_Flag[static_cast<size_t>(d)] != 0;
}

// The members holding kind s on day d.
inline int CountOnDay(const Problem& p, const Roster& r, qint32 s, int d)
{
    int n = 0;
    for (int m = 1; m <= p.Mem_Rows; ++m)
        if (r.Time_Table.get(m, d, 0) == s) ++n;
    return n;
}

// The name (勤務名) of kind s: "" for rest (0), "-1" for a kind the
// problem does not have.
inline QString KindNameOf(const Problem& p, qint32 s)
{
    if (s == 0) return QString();
    const int pos = kindOf(p.rules, s).pos;
    return pos > 0 ? cellText(p.Type_Table.get(pos, tcol::勤務名)) : QStringLiteral("-1");
}

// v[i], 0 outside the table.
inline float ValueAtOrZero(const std::vector<float>& v, int i)
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0f;
}

}  // namespace ros
