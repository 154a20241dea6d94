// Scans of the roster in memory that the creation run, its attempts and
// the reports rely on: work runs over the limit (reservations excepted),
// rest runs over the limit that begin with an automatically assigned rest,
// cells that break an assignment rule, and required next-day shifts that
// are missing. The two text scans empty single cells for the test and
// leave the roster exactly as they found it.
#pragma once

#include "engine/engine_types.h"

#include <QString>

#include <vector>

namespace ros {

struct WorkRunEntry {
    int m = 0;       // member row
    int length = 0;  // days
    int first = 0;   // day index of the first day
};
struct OffRunEntry {
    QString label;   // row ":" ID "　" name
    int length = 0;
    int first = 0;
    int m = 0;
};

// Work runs longer than 連続勤務日数上限 with at least one unreserved day.
int ConsecutiveWorkScan(const Problem& p, const Roster& r, std::vector<WorkRunEntry>& list);

// Rest runs longer than 連続休み日数上限 opened by an empty cell.
int ConsecutiveOffScan(const Problem& p, const Roster& r, std::vector<OffRunEntry>& list);

// The cells of days fromDay..toDay-1 that the assignment check refuses,
// one report line each ("" when clean); reserved cells and placed required
// chains are not reported. toDay -1 means the whole period, the last day
// included (written back as Day_Cnt); fromDay is written back as at
// least 1.
QString RuleViolationScan(const Problem& p, Roster& r, RunContext& c, int& toDay, int& fromDay);

// Required next-day shifts that are missing, one report line each. A
// pattern whose group holds the member is skipped for that member; the
// other patterns are still tested. A missing follow-up that a forbidden
// pattern stands in the way of is left out of the report, unless
// evenWhereForbidden: a finished roster's rule count still counts the
// pair as broken.
QString HissuPatternScan(const Problem& p, Roster& r, RunContext& c, bool evenWhereForbidden = false);

}  // namespace ros
