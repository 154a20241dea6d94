// The date alone of a value, as Value::toDateTime(...).date() reads it but
// without making a local date and time: the date-only texts (yyyy-MM-dd,
// yyyy/MM/dd, yyyy/M/d, yyyyMMdd) are tried first, then the date of a date
// and time; a number counts whole days from the base date. ok = false (and
// an invalid date) for Empty, Null, a truth value and what no form reads.
#pragma once

#include "platform/os/value.h"

#include <QDate>

namespace ros {

QDate ValueDate(const Value& v, bool* ok = nullptr);

}  // namespace ros
