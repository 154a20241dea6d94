// The blocks next to the roster that look back: the last days of the
// previous period (先月_結果 with its dates 先月_日 and month 先月_月) and
// the past totals per member (過去計), loaded from the stored rosters; the
// comparison of the shown previous-period block with the stored rows; and
// the sheet's update mark (the shape "rec更新").
#pragma once

#include "model/lookups.h"  // PrevPeriodFirstDay, PrevPeriodLastDay

#include <QDate>
#include <QString>

namespace ros {

// Reloads the previous-period and past-total data into memory and into the
// blocks. clearPast empties 過去計 first. The blocks' headings name the
// setting that leaves a block empty when it is off. Raises what goes wrong.
void 過去結果読込(bool clearPast);
// One line per stored row of the previous period whose cell on the sheet
// shows another kind ("ID：date stored > shown"); "" when none. Never raises.
QString CheckLastMonthResult();
// The line of one such row: the member's ID, the date, the stored kind
// (or the rest mark) and the cell's text as typed, quoted.
QString PrevPeriodEditLine(qint32 id, const QDate& date, qint32 storedNo, const QString& shown);
// Shows or hides the fill of the shape "rec更新"; a failure is shown in a box.
void SetRecUpdateMark(bool visible);
// The headings of the two blocks: "前期勤務" / "過去計", with the setting
// named when it is off ("前期勤務 (初期値使用 オフ)").
QString PrevPeriodHeading(bool prevUsed);
QString PastTotalsHeading(bool pastUsed);

}  // namespace ros
