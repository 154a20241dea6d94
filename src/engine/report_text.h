// Small text helpers shared by the report texts (shift_reports.cpp) and the
// menu commands that ask for and show them (sheet_runs/loaded_reports.cpp); used
// by no other folder.
#pragma once

#include "common/text_utils.h"
#include "model/lookups.h"

#include <QString>

namespace ros::report_text {

// The last n characters of s (all of s when shorter).
inline QString rightOf(const QString& s, int n) { return s.right(n); }

// A member's ID as text, by row of the problem.
inline QString idText(const Problem& p, int m) { return QString::number(MemberIdOf(p, m)); }

}  // namespace ros::report_text
