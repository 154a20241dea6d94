// Dates as VBScript keeps and reads them, for the interpreter's date
// literals and date functions: serial numbers (days since 1899-12-30, the
// time as the fraction), the texts a date literal or CDate accepts, and the
// interval arithmetic of DateAdd, DateDiff and DatePart. Pure functions: no
// clock, no locale (the Japanese reading is fixed).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace ros::vbsdate {

// The range of a date: 100-01-01 .. 9999-12-31 23:59:59.
constexpr double kMinSerial = -657434.0;
constexpr double kMaxSerial = 2958465.99999;

// The serial of a date and time. Before the base date the time counts
// forward from the day: 1899-12-29 06:00 is -1.25.
double serialOf(const QDateTime& dt);
// The date and time of a serial; false outside the range. Times are
// rounded to the second.
bool fromSerial(double serial, QDateTime* out);

// A date and time from day numbers and seconds; false outside the range.
bool fromDaySeconds(qint64 days, qint64 seconds, QDateTime* out);
// Days since the base date and seconds of the day.
qint64 dayNumber(const QDate& d);
int secondsOfDay(const QDateTime& dt);

// Two-digit years as VBScript reads them: 0..29 are 2000.., 30..99 are 19..
int fullYear(int y);

// A date and/or time text: y/m/d, m/d/y, m/d, y-m-d, 2026年3月1日, then an
// optional time h:mm[:ss] with AM/PM or 午前/午後. currentYear fills a
// missing year. False when the text is not a valid date or time.
bool parseDateText(QStringView text, int currentYear, QDateTime* out);

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };
// "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (case ignored);
// false for any other text.
bool intervalOf(const QString& text, Interval* out);

// Weekday 1..7 counted from firstDay (1 Sunday .. 7 Saturday).
int weekdayOf(const QDate& d, int firstDay);

// DateAdd; false when the result lies outside the range.
bool dateAdd(Interval iv, qint64 n, const QDateTime& d, QDateTime* out);
// DateDiff: boundaries of the interval crossed from a to b (negative when
// b comes first).
qint64 dateDiff(Interval iv, const QDateTime& a, const QDateTime& b, int firstDay);
// DatePart; firstWeek 1 the week of January 1st, 2 the first week with
// four days, 3 the first full week.
int datePart(Interval iv, const QDateTime& d, int firstDay, int firstWeek);

// The text VBScript gives a date in the Japanese locale: "2026/03/01",
// "9:05:00", or both.
QString dateText(const QDateTime& dt);

}  // namespace ros::vbsdate
