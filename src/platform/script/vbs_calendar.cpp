/*
 * Converts between QDateTime and a day serial counted from 30 December 1899, reads and writes date
 * text, and does interval arithmetic on dates. Functions that can fail return false and write
 * their result only on success. Text passes through parseDateText, which takes out an AM/PM marker
 * and hands each remaining word to a date or time parser. Day, week and clock additions are
 * reduced to days plus seconds and end in fromDaySeconds, while year, quarter and month additions
 * use calendar months. Week starts and week numbers all rest on weekdayOf. No state is kept
 * between calls.
 */
#include "platform/script/vbs_calendar.h"

#include <cmath>
#include <vector>

namespace ros::vbsdate {

namespace {

// Day zero of the serial. It also serves as the date of a value that has only a time, which
// parseDateText and dateText both rely on.
const QDate kBase(1899, 12, 30);
constexpr qint64 kDaySeconds = 86400;

bool inRange(const QDate& d) { return d.isValid() && d.year() >= 100 && d.year() <= 9999; }

// The start of the week holding d, weeks beginning on firstDay.
QDate weekStart(const QDate& d, int firstDay) { return d.addDays(-(weekdayOf(d, firstDay) - 1)); }

// The first day of week 1 of the year.
QDate firstWeekStart(int year, int firstDay, int firstWeek)
{
    // wd is the place of 1 January in its week, so 8 - wd days of that week fall in the new year.
    // Mode 2 needs at least four of them, mode 3 needs a full week, and other values take the week
    // holding 1 January. For 2026, a Thursday, with weeks from Sunday, wd is 5 and only 3 days
    // remain, so mode 2 starts on 4 January.
    const QDate jan1(year, 1, 1);
    const int wd = weekdayOf(jan1, firstDay);
    const QDate start = jan1.addDays(-(wd - 1));
    if (firstWeek == 2) return 8 - wd >= 4 ? start : start.addDays(7);
    if (firstWeek == 3) return wd == 1 ? jan1 : start.addDays(7);
    return start;
}

struct Time {
    // An hour of -1 means no time has been read yet; parseDateText tests for it.
    int h = -1, m = 0, s = 0;
};

// Accepts one to four ASCII digits. The length cap means the later toInt calls cannot overflow.
bool digitsOnly(QStringView s)
{
    if (s.isEmpty() || s.size() > 4) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// "h:mm[:ss]" with an AM/PM (午前/午後) marker before or after.
bool parseTime(QStringView t, int marker, Time* out)
{
    const auto parts = t.split(u':');
    // The count must be checked before the loop, since v holds just three values.
    if (parts.size() < 2 || parts.size() > 3) return false;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!digitsOnly(parts[i]) || parts[i].size() > 2) return false;
        v[i] = parts[i].toInt();
    }
    if (v[1] > 59 || v[2] > 59) return false;
    if (marker) {
        if (v[0] < 1 || v[0] > 12) return false;
        // The remainder turns hour 12 into 0 before the PM offset: 12 AM gives 0, 12 PM gives 12
        // and 3 PM gives 15.
        v[0] = v[0] % 12 + (marker == 2 ? 12 : 0);
    } else if (v[0] > 23) {
        return false;
    }
    *out = Time{v[0], v[1], v[2]};
    return true;
}

bool parseDate(QStringView t, int currentYear, QDate* out)
{
    std::vector<QStringView> parts;
    qsizetype st = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        // The pass at t.size() stores the last part. Doubled or trailing separators leave an empty
        // part, which digitsOnly then rejects.
        if (i == t.size() || t[i] == u'/' || t[i] == u'-' || t[i] == u'.') {
            parts.push_back(t.mid(st, i - st));
            st = i + 1;
        }
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    for (QStringView p : parts)
        if (!digitsOnly(p)) return false;
    int y = currentYear, m = 0, d = 1;
    if (parts.size() == 3) {
        // A long last part after a short first one means month/day/year, as in 3/1/2026. Other
        // three-part text is year/month/day, so 26/3/1 is 1 March 2026.
        if (parts[2].size() >= 3 && parts[0].size() <= 2) {
            m = parts[0].toInt();
            d = parts[1].toInt();
            y = parts[2].toInt();
        } else {
            y = parts[0].size() <= 2 ? fullYear(parts[0].toInt()) : parts[0].toInt();
            m = parts[1].toInt();
            d = parts[2].toInt();
        }
    } else if (parts[0].size() >= 3) {
        // Year and month alone, as in 2026/3, keep the default day of 1. Two short parts are month
        // and day in currentYear.
        y = parts[0].toInt();
        m = parts[1].toInt();
    } else {
        m = parts[0].toInt();
        d = parts[1].toInt();
    }
    if (m < 1 || m > 12 || d < 1 || y < 100 || y > 9999) return false;
    const QDate date(y, m, d);
    if (!date.isValid()) return false;
    *out = date;
    return true;
}

// 2026年3月1日
bool parseJapaneseDate(QStringView t, QDate* out)
{
    const qsizetype ny = t.indexOf(u'年'), nm = t.indexOf(u'月'), nd = t.indexOf(u'日');
    // indexOf gives -1 for a missing mark, so these comparisons reject absent, misordered and
    // empty fields together. The day mark must end the word.
    if (ny <= 0 || nm <= ny + 1 || nd <= nm + 1 || nd != t.size() - 1) return false;
    const QStringView ys = t.left(ny), ms = t.mid(ny + 1, nm - ny - 1), ds = t.mid(nm + 1, nd - nm - 1);
    if (!digitsOnly(ys) || !digitsOnly(ms) || !digitsOnly(ds)) return false;
    const int y = ys.size() <= 2 ? fullYear(ys.toInt()) : ys.toInt();
    const QDate date(y, ms.toInt(), ds.toInt());
    if (!inRange(date)) return false;
    *out = date;
    return true;
}

}  // namespace

int fullYear(int y)
{
    // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930.
    if (y >= 0 && y < 30) return 2000 + y;
    if (y >= 30 && y < 100) return 1900 + y;
    return y;
}

qint64 dayNumber(const QDate& d) { return kBase.daysTo(d); }

int secondsOfDay(const QDateTime& dt) { return dt.time().msecsSinceStartOfDay() / 1000; }

double serialOf(const QDateTime& dt)
{
    const double days = static_cast<double>(dayNumber(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the time is subtracted, so the fraction's size is still the time of day:
    // 06:00 on 29 December 1899 is -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

bool fromDaySeconds(qint64 days, qint64 seconds, QDateTime* out)
{
    // Division truncates toward zero, so a negative remainder borrows a day: day 10 with -1 second
    // becomes day 9 with 86399 seconds.
    days += seconds / kDaySeconds;
    seconds %= kDaySeconds;
    if (seconds < 0) {
        seconds += kDaySeconds;
        --days;
    }
    if (days < static_cast<qint64>(kMinSerial) || days > static_cast<qint64>(kMaxSerial)) return false;
    const QDate d = kBase.addDays(days);
    if (!inRange(d)) return false;
    *out = QDateTime(d, QTime(0, 0).addSecs(static_cast<int>(seconds)));
    return true;
}

bool fromSerial(double serial, QDateTime* out)
{
    // This wider check keeps NaN, infinities and huge values away from the integer cast; the exact
    // day limits are tested after rounding.
    if (!std::isfinite(serial) || serial < kMinSerial - 1 || serial >= kMaxSerial + 1) return false;
    const double days = std::trunc(serial);
    // fabs reads the fraction as time after midnight on either side of day zero, mirroring
    // serialOf. Fractions are rounded to whole seconds.
    qint64 secs = std::llround(std::fabs(serial - days) * kDaySeconds);
    qint64 d = static_cast<qint64>(days);
    if (secs >= kDaySeconds) {  // rounded up to the next midnight
        secs -= kDaySeconds;
        d += serial < 0 ? -1 : 1;
    }
    if (d < static_cast<qint64>(kMinSerial) || d > static_cast<qint64>(kMaxSerial)) return false;
    const QDate date = kBase.addDays(d);
    if (!inRange(date)) return false;
    *out = QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(secs)));
    return true;
}

bool parseDateText(QStringView text, int currentYear, QDateTime* out)
{
    // AM/PM markers, before or after the time
    QString t = text.toString().simplified();
    if (t.isEmpty()) return false;
    int marker = 0;
    // Takes only the first marker found. A second one stays in the text and makes the word parsers
    // fail. The space put in its place separates a date and time that were joined by the marker.
    auto takeMarker = [&](const QString& word, int kind) {
        if (marker) return;
        const qsizetype at = t.indexOf(word, 0, Qt::CaseInsensitive);
        if (at < 0) return;
        marker = kind;
        t = (t.left(at) + u' ' + t.mid(at + word.size())).simplified();
    };
    // Markers must be removed before the words are read, because parseTime needs the marker even
    // when it follows the time.
    takeMarker(QStringLiteral("AM"), 1);
    takeMarker(QStringLiteral("PM"), 2);
    takeMarker(QStringLiteral("午前"), 1);
    takeMarker(QStringLiteral("午後"), 2);
    QDate date;
    Time time;
    bool haveDate = false;
    for (QStringView word : QStringView(t).split(u' ', Qt::SkipEmptyParts)) {
        if (word.contains(u':')) {
            // A second time in the text is refused, just as a second date is below.
            if (time.h >= 0 || !parseTime(word, marker, &time)) return false;
        } else {
            if (haveDate) return false;
            if (!parseJapaneseDate(word, &date) && !parseDate(word, currentYear, &date)) return false;
            haveDate = true;
        }
    }
    if (!haveDate && time.h < 0) return false;
    // A marker with no time to apply to, as in "2026/3/1 PM", is an error.
    if (marker && time.h < 0) return false;
    *out = QDateTime(haveDate ? date : kBase, time.h < 0 ? QTime(0, 0) : QTime(time.h, time.m, time.s));
    return true;
}

bool intervalOf(const QString& text, Interval* out)
{
    // Matching ignores case. Note that "y" is day of year, "m" is month and "n" is minute.
    const QString k = text.toLower();
    static const struct {
        const char16_t* name;
        Interval iv;
    } table[] = {{u"yyyy", Interval::Year}, {u"q", Interval::Quarter}, {u"m", Interval::Month},
                 {u"y", Interval::DayOfYear}, {u"d", Interval::Day},    {u"w", Interval::Weekday},
                 {u"ww", Interval::Week},     {u"h", Interval::Hour},   {u"n", Interval::Minute},
                 {u"s", Interval::Second}};
    for (const auto& e : table)
        if (k == QStringView(e.name)) {
            *out = e.iv;
            return true;
        }
    return false;
}

int weekdayOf(const QDate& d, int firstDay)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder moves Sunday to the front. With firstDay 2
    // (Monday), a Sunday gives (1 - 2 + 7) % 7 + 1 = 7.
    const int sun1 = d.dayOfWeek() % 7 + 1;  // 1 Sunday .. 7 Saturday
    return (sun1 - firstDay + 7) % 7 + 1;
}

bool dateAdd(Interval iv, qint64 n, const QDateTime& d, QDateTime* out)
{
    const qint64 days = dayNumber(d.date());
    const qint64 secs = secondsOfDay(d);
    switch (iv) {
    case Interval::Year:
    case Interval::Quarter:
    case Interval::Month: {
        const qint64 months = iv == Interval::Year ? n * 12 : iv == Interval::Quarter ? n * 3 : n;
        // Bounds the count before it is narrowed to int.
        if (months > 120000 || months < -120000) return false;
        const QDate r = d.date().addMonths(static_cast<int>(months));  // the day clamps to the month's end
        if (!inRange(r)) return false;
        *out = QDateTime(r, d.time());
        return true;
    }
    // All three intervals add plain calendar days; Weekday does not skip weekends.
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        if (n > 4000000 || n < -4000000) return false;
        return fromDaySeconds(days + n, secs, out);
    case Interval::Week:
        if (n > 600000 || n < -600000) return false;
        return fromDaySeconds(days + 7 * n, secs, out);
    case Interval::Hour:
    case Interval::Minute:
    case Interval::Second: {
        const qint64 unit = iv == Interval::Hour ? 3600 : iv == Interval::Minute ? 60 : 1;
        // Limiting n by the unit before multiplying prevents overflow. fromDaySeconds then carries
        // across days, so 00:30 less one hour is 23:30 the day before.
        if (n > 400000000000LL / unit || n < -400000000000LL / unit) return false;
        return fromDaySeconds(days, secs + n * unit, out);
    }
    }
    return false;
}

// Most intervals count boundaries crossed, not elapsed time: 31 December to 1 January is one year,
// and 10:59 to 11:00 is one hour. The result is negative when b falls in an earlier period than a.
qint64 dateDiff(Interval iv, const QDateTime& a, const QDateTime& b, int firstDay)
{
    const QDate da = a.date(), db = b.date();
    // Rounds down for times before day zero. Plain division would put -1 and +1 seconds in the
    // same hour 0, losing the boundary between them.
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    const qint64 ta = dayNumber(da) * kDaySeconds + secondsOfDay(a);
    const qint64 tb = dayNumber(db) * kDaySeconds + secondsOfDay(b);
    switch (iv) {
    case Interval::Year: return db.year() - da.year();
    case Interval::Quarter:
        return (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    case Interval::Month: return (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    case Interval::DayOfYear:
    case Interval::Day: return da.daysTo(db);
    // Counts whole spans of seven days from a, whereas Week below counts week starts crossed and
    // so depends on firstDay.
    case Interval::Weekday: return da.daysTo(db) / 7;
    case Interval::Week: return weekStart(da, firstDay).daysTo(weekStart(db, firstDay)) / 7;
    case Interval::Hour: return floorDiv(tb, 3600) - floorDiv(ta, 3600);
    case Interval::Minute: return floorDiv(tb, 60) - floorDiv(ta, 60);
    case Interval::Second: return tb - ta;
    }
    return 0;
}

int datePart(Interval iv, const QDateTime& dt, int firstDay, int firstWeek)
{
    const QDate d = dt.date();
    switch (iv) {
    case Interval::Year: return d.year();
    case Interval::Quarter: return (d.month() - 1) / 3 + 1;
    case Interval::Month: return d.month();
    case Interval::DayOfYear: return d.dayOfYear();
    case Interval::Day: return d.day();
    case Interval::Weekday: return weekdayOf(d, firstDay);
    case Interval::Week: {
        QDate start = firstWeekStart(d.year(), firstDay, firstWeek);
        // Days before week 1 belong to the last week of the previous year. With Sunday weeks and
        // mode 2, 1 January 2026 counts from 29 December 2024, 368 days earlier, giving week 53.
        if (d < start) start = firstWeekStart(d.year() - 1, firstDay, firstWeek);
        return static_cast<int>(start.daysTo(d) / 7) + 1;
    }
    case Interval::Hour: return dt.time().hour();
    case Interval::Minute: return dt.time().minute();
    case Interval::Second: return dt.time().second();
    }
    return 0;
}

QString dateText(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(t.hour())
                             .arg(t.minute(), 2, 10, QLatin1Char('0'))
                             .arg(t.second(), 2, 10, QLatin1Char('0'));
    const QString date = QStringLiteral("%1/%2/%3")
                             .arg(d.year(), 4, 10, QLatin1Char('0'))
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.day(), 2, 10, QLatin1Char('0'));
    const bool midnight = t == QTime(0, 0);
    // Day zero with a time prints as the time alone, and midnight prints as the date alone, so day
    // zero at midnight still shows 1899/12/30.
    if (d == kBase && !midnight) return time;
    if (midnight) return date;
    return date + u' ' + time;
}

}  // namespace ros::vbsdate
