// The day list of the period (T_休日リスト) with its day classes, and the
// process-wide Holiday_List of the days around the period. Day class: 0
// working day, 2 fixed weekly day off (T_休日.固定休), 1 national holiday
// (T_祝日表; 1 wins over 2).
#pragma once

#include "platform/os/array2.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <array>

namespace ros {

// Rebuild T_休日リスト for the 31 days from (year, month, startDay), day
// and month overflowing as dates do: day number, date, weekday (1 =
// Sunday), the holiday's date (Null on other days), the fixed-rest
// character of the weekday, the day class. Whole or not at all; errors
// reach the caller.
void BuildHolidayList(qint32 year, qint32 month, qint32 startDay);

// Rows of the list of days around the period (Holiday_List).
constexpr int kHolidayListRows = 120;

// Rebuild T_休日リスト from the stored query Q_休日_exl (plus the column
// 祝日名), mark its fixed days off and national holidays, and fill
// holidayList (the model's Holiday_List, sized (120, 2) here) for the days
// -31..62 of the month (year, month) (index k + 40: serial date, day of
// month, holiday mark). Only the drop of the old list may fail quietly;
// any other failure reaches the caller.
void 休日リスト作成(Array2<qint32>& holidayList, qint32 year, qint32 month);

// Characters 1..7 of T_休日.固定休 (Sunday first); element 0 and elements
// beyond the text are empty.
std::array<QString, 8> GetFixedHolidayArray();

// National holidays in from..to (both included): date -> name of the
// first row listed for it.
QMap<QDate, QString> NationalHolidays(const QDate& from, const QDate& to);

}  // namespace ros
