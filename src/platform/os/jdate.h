// Dates and weekdays written with fixed Japanese tables, never the system
// locale.
#pragma once

#include <QDateTime>
#include <QString>

namespace ros::jdate {

// "日", "月", … "土" for Sunday..Saturday.
QString weekdayShort(const QDate& d);
// "日曜日" … "土曜日".
QString weekdayLong(const QDate& d);
// The runtime's Weekday(): 1 = Sunday .. 7 = Saturday.
int vbWeekday(const QDate& d);

// Format with the runtime's Format patterns: yyyy, yy, mm or m (month; or
// minutes right after an hour field), dd, d, hh, h, nn, n, ss, s, aaa
// (short weekday), aaaa (long weekday), ddd/dddd (the same in Japanese);
// "/" and ":" and every other character as they stand; text in double
// quotes is copied.
QString format(const QDateTime& dt, const QString& pattern);
inline QString format(const QDate& d, const QString& pattern) { return format(QDateTime(d, QTime(0, 0)), pattern); }

// The stored forms of the database: yyyy-MM-dd, yyyy-MM-dd HH:mm:ss, HH:mm:ss.
QString storedDate(const QDate& d);
QString storedDateTime(const QDateTime& dt);
QString storedTime(const QTime& t);

}  // namespace ros::jdate

namespace ros {

// 1 = Sunday .. 7 = Saturday of a date; 0 for an invalid date.
inline int WeekdayOf(const QDate& d) { return d.isValid() ? d.dayOfWeek() % 7 + 1 : 0; }

}  // namespace ros
