// The analysis and adjustment commands that talk with the user through
// input boxes: rest-run and weekly counts, member-pair counts of shifts,
// the assignable shifts of a member by day, the exchanges open to a member
// and the release of a member's or a group's shifts. Each dialogue asks
// again with the last answer until the answer is empty or cancelled.
#pragma once

#include "engine/engine_types.h"
#include "platform/os/value.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace ros {

// An answer in half-width characters with blanks around it removed.
QString HalfWidthAnswer(const QString& answer);

// The rest-day and rest-run table of every member.
QString RestReportText();
// Weekly work-day counts by member and day: k shift (0 all work), b the
// weekday the week starts on (1 Sunday..7), ng the count that is marked
// with "'" (0 none).
QString WeeklyWorkSurveyText(qint32 k, int b, int ng);
void WeeklyWorkSurvey();

// The matrix of days on which two members both hold one of the shifts.
QString 勤務組合せ回数一覧Text(const std::vector<qint32>& shifts);
void 勤務組合せ回数一覧();
// The assignable shifts of member row m by day (assigned days too with
// all).
QString 勤務日数調整可否一覧Text(int m, const std::vector<qint32>& kinds, bool all);
void 勤務日数調整可否一覧();
// The exchange list lines of member row m (TAB fields); restOnly keeps
// pairs where one cell is empty or exactly one negative; refused adds the
// refused exchanges. The roster is unchanged afterwards.
QStringList ExchangeListLines(const Problem& p, Roster& r, RunContext& c, int m, bool restOnly, bool refused);
void 交換可能勤務一覧();

// The roster range's fills and font colours reset, empty cells given the
// rest symbol.
void ClearTimeTableSheet();
// "row" / "col": the sheet's 行番号 / 列番号 as whole numbers; "dt": the
// roster cell there; any other key (case ignored) or no workbook: Empty.
Value SheetCellInfo(const QString& key);

void ReleaseShiftsOfMember();
void ReleaseShiftsOfGroup();

}  // namespace ros
