#include "platform/os/jdate.h"

namespace ros::jdate {

namespace {
const char* const kShort[] = {"日", "月", "火", "水", "木", "金", "土"};
const char* const kLong[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};

int sunday0(const QDate& d) { return d.dayOfWeek() % 7; }  // Qt: Monday 1 .. Sunday 7
}  // namespace

QString weekdayShort(const QDate& d) { return d.isValid() ? QString::fromUtf8(kShort[sunday0(d)]) : QString(); }
QString weekdayLong(const QDate& d) { return d.isValid() ? QString::fromUtf8(kLong[sunday0(d)]) : QString(); }
int vbWeekday(const QDate& d) { return sunday0(d) + 1; }

QString format(const QDateTime& dt, const QString& p)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool afterHour = false;
    int i = 0;
    const int n = static_cast<int>(p.size());
    auto run = [&](QChar c) {
        int j = i;
        while (j < n && p.at(j).toLower() == c) ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = p.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            int j = static_cast<int>(p.indexOf(QLatin1Char('"'), i + 1));
            if (j < 0) j = n;
            out += p.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            int k = run(lc);
            out += k >= 3 ? QString::number(d.year()) : QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'));
            i += k;
            continue;
        }
        if (lc == QLatin1Char('m')) {
            int k = run(lc);
            int v = afterHour ? t.minute() : d.month();
            out += k >= 2 ? QString::number(v).rightJustified(2, QLatin1Char('0')) : QString::number(v);
            afterHour = false;
            i += k;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            int k = run(lc);
            if (k >= 4) out += weekdayLong(d);
            else if (k == 3) out += weekdayShort(d);
            else out += k == 2 ? QString::number(d.day()).rightJustified(2, QLatin1Char('0')) : QString::number(d.day());
            i += k;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            int k = run(lc);
            if (k >= 4) out += weekdayLong(d);
            else if (k == 3) out += weekdayShort(d);
            else out += p.mid(i, k);
            i += k;
            continue;
        }
        if (lc == QLatin1Char('h')) {
            int k = run(lc);
            out += k >= 2 ? QString::number(t.hour()).rightJustified(2, QLatin1Char('0')) : QString::number(t.hour());
            afterHour = true;
            i += k;
            continue;
        }
        if (lc == QLatin1Char('n')) {
            int k = run(lc);
            out += k >= 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0')) : QString::number(t.minute());
            i += k;
            continue;
        }
        if (lc == QLatin1Char('s')) {
            int k = run(lc);
            out += k >= 2 ? QString::number(t.second()).rightJustified(2, QLatin1Char('0')) : QString::number(t.second());
            afterHour = false;
            i += k;
            continue;
        }
        if (c != QLatin1Char(':')) afterHour = afterHour && (c == QLatin1Char(' '));
        out += c;
        ++i;
    }
    return out;
}

QString storedDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString storedDateTime(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString storedTime(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

}  // namespace ros::jdate
