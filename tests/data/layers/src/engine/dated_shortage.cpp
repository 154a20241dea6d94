// An engine file that dates its report through the model's wrapper on the
// loaded model: refused.
#include "model/dates.h"

QString mmdd(int d) { return FormatPeriodDate(d, QStringLiteral("mm/dd")); }
