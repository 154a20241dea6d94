// The statements of the tally window's nine tabs over the stored rosters:
// the daily staff of one date, one member's days, the six crosstabs over
// Q_勤務表 (a GROUP BY pivoted here) and the all-shift-data rows, which a
// grid edits through T_勤務表's rowid. Dates, the member ID and the shift
// number are bound values; an order clause names a field of the result
// only. QtCore only.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "store/schema.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ros {

struct TallyQuery {
    QString sql;  // empty: nothing to run (no member chosen)
    db::Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The period as the range pickers show it: from the start day of the
// period's month to the day before the same day of the next month, month
// and day overflow carried by date arithmetic (31 January to 2 March).
struct TallyRange {
    QDate first;
    QDate last;
};
TallyRange TallyPeriod(int year, int month, int startDay);

// Date arithmetic of year, month and day with every part carried into the
// next (month 13 is January of the next year, day 0 the previous month's
// last day).
QDate DateSerial(int year, int month, int day);

// Daily staff of one date: every column of Q_日別要員, in its order.
TallyQuery 日別要員Query(const QDate& day);

// The member ID of a member item "ID 氏名" (blanks trimmed, the first
// part), or "*" for the all-members item.
QString コンボID取得(const QString& itemText);

// One member's days in the range (日付, 勤務名, 略称, 区分, 開始時刻, 終了時刻,
// 勤務時間); empty when the item's member ID is below 1.
TallyQuery Query個人別(const QString& memberItem, const TallyRange& range);

// The query with " order by <field> asc|desc" appended, the field quoted;
// the field must be one of `fields` (the result's own field names),
// otherwise the query is returned without an order.
TallyQuery WithOrder(TallyQuery q, const QStringList& fields, const QString& field, bool descending);

// All stored rows in the range, for every member ("*") or the member of
// the item; 25 columns after the rowid alias of T_勤務表: 日付, 曜日, 休平日,
// Id, 氏名, グループNo, グループ名, 勤務No, 予約, 勤務名, 略称, 区分, 開始時刻,
// 終了時刻, 勤務時間 and the five break pairs.
TallyQuery Make全勤務データSQL(const TallyRange& range, const QString& memberItem);

// The kind-per-weekday crosstab for the choice of the shift combo: "*"
// every working shift, "-" rest days, otherwise the shift number.
schema::CrosstabQuery Make種別曜日クロス集計(const QString& choice, qint32 shiftNo);

// Run a crosstab over the range into rs (the window's current result set)
// and pivot its rows. Throws RosError when the statement fails.
schema::CrosstabResult RunCrosstab(const db::Connection& cn, db::Recordset& rs, const schema::CrosstabQuery& q,
                                   const TallyRange& range);

}  // namespace ros
