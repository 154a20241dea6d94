// A QString of a UTF-8 literal: the tests' short form for the Japanese texts
// they compare.
#pragma once

#include <QString>

namespace ros {

inline QString S(const char* s) { return QString::fromUtf8(s); }

}  // namespace ros
