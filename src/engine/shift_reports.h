// The texts of the analysis commands that talk with the user through input
// boxes: weekly counts, the assignable shifts of a member by day and the
// exchanges open to a member. The commands themselves (each dialogue asks
// again with the last answer until the answer is empty or cancelled), the
// rest-run table and the member-pair counts of the loaded model, and the
// release of a member's or a group's shifts are in sheet_runs/loaded_reports.h.
#pragma once

#include "engine/engine_types.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace ros {

// An answer in half-width characters with blanks around it removed.
QString HalfWidthAnswer(const QString& answer);

// Weekly work-day counts of roster r by member and day: k shift (0 all
// work), b the weekday the week starts on (1 Sunday..7), ng the count that
// is marked with "'" (0 none).
QString WeeklyWorkSurveyText(const Problem& p, const Roster& r, qint32 k, int b, int ng);

// The assignable shifts of member row m by day (assigned days too with
// all), as the checks on p, r and c answer them.
QString 勤務日数調整可否一覧Text(const Problem& p, Roster& r, RunContext& c, int m, const std::vector<qint32>& kinds,
                                  bool all);
// The exchange list lines of member row m (TAB fields); restOnly keeps
// pairs where one cell is empty or exactly one negative; refused adds the
// refused exchanges. The roster is unchanged afterwards.
QStringList ExchangeListLines(const Problem& p, Roster& r, RunContext& c, int m, bool restOnly, bool refused);

}  // namespace ros
