// The shift reports' menu commands (they load the model, ask, and show the
// texts of engine/shift_reports.h), the release commands that draw on the
// roster sheet, and the warning and staffing reports on the loaded model.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

// The texts of engine/shift_reports.h on the loaded model.
QString WeeklyWorkSurveyText(qint32 k, int b, int ng);
QString 勤務日数調整可否一覧Text(int m, const std::vector<qint32>& kinds, bool all);

// The rest-day and rest-run table of every member.
QString RestReportText();
void WeeklyWorkSurvey();
// The matrix of days on which two members both hold one of the shifts.
QString 勤務組合せ回数一覧Text(const std::vector<qint32>& shifts);
void 勤務組合せ回数一覧();
void 勤務日数調整可否一覧();
void 交換可能勤務一覧();

// The roster range's fills and font colours reset, empty cells given the
// rest symbol.
void ClearTimeTableSheet();

void ReleaseShiftsOfMember();
void ReleaseShiftsOfGroup();

// Days on which a kind is below its requirement ("" when none).
QString 要員確保状況();
// Mandatory-member rules broken, one line per day ("" when none). silent 0
// reloads the conditions and the roster first.
QString DayStaffingReport(int silent);
// Days on which rows r1 and r2 both hold s; on day d (unless -1) member a
// is taken to hold x.
int 同一勤務日数(qint32 s, int r1, int r2, int d, int a, qint32 x);
// The warning summary: reloads the conditions and the roster silently,
// shows "n/10" in the status bar, with show opens the result list; the
// count.
int 警告一覧作成(bool show);

}  // namespace ros
