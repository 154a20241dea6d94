// The old form is a one-line wrapper over a reading form of another file
// (model/lookups.cpp): it reads the loaded model all the same.
#include "model/dates.h"
#include "model/lookups.h"

namespace ros {

QString FormatPeriodDate(const Problem& p, int d, const QString& format)
{
    return GetPeriodStartDate(p).addDays(d - 1).toString(format);
}
QString FormatPeriodDate(int d, const QString& format) { return GetPeriodStartDate().addDays(d - 1).toString(format); }

}  // namespace ros
