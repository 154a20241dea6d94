// Stored periods: the roster rows of a period in T_勤務表 and its condition
// snapshot, a copy of the condition tables under names that begin with the
// period's year and month ("202404_T_名簿"). SaveShiftData stores the
// period shown and takes its snapshot; the routines that list, copy,
// restore and drop the snapshot tables of one period, and the one change
// of the month the database holds, are store/database_month.h's; here
// tables are dropped by a name pattern.
#pragma once

#include "store/database_month.h"

#include <QString>

namespace ros {

// Whether a name matches a pattern of the wildcard rules: # one decimal
// digit, ? one character, * any run of characters; case matters.
bool LikeMatch(const QString& name, const QString& pattern);
// Drop every ordinary table of the current database whose name matches
// the pattern ("######_T_*": the snapshots of all periods). Any error ends
// the walk and is written to log_result.txt ("yyyy/mm/dd hh:nn:ss number
// description"); tables dropped before it stay dropped. The number dropped.
int DropTablesLike(const QString& pattern);

// Save the period shown (SaveRoster) and take its snapshot; Silent asks
// nothing and shows nothing (a failure is logged). 0 done, 2 cancelled at
// a question, -1 failed: the roster rows and the snapshot are written in
// one transaction, so a failure leaves the stored period and its snapshot
// as they were. Without SaveRoster only the snapshot is taken
// (KeepLiveConditions: the exit's copy). On failure *failure, when given,
// receives the text that was logged (or shown).
int SaveShiftData(bool silent, bool saveRoster, QString* failure = nullptr);

}  // namespace ros
