#include "platform/os/value.h"
#include "platform/os/value_date.h"

#include "platform/os/vb.h"

#include <cmath>
#include <limits>

namespace ros {

QDate baseDate() { return QDate(1899, 12, 30); }

Value Value::timeOfDay(const QTime& t) { return Value(QDateTime(baseDate(), t)); }

namespace {

QString realToText(double d)
{
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    // Up to 15 significant digits, as the runtime shows a Double.
    QString s = QString::number(d, 'g', 15);
    return s;
}

bool parseNumber(const QString& raw, double* out)
{
    QString s = raw.trimmed();
    if (s.isEmpty()) return false;
    bool ok = false;
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        qint64 v = s.mid(2).toLongLong(&ok, 16);
        if (ok) *out = static_cast<double>(v);
        return ok;
    }
    s.remove(QLatin1Char(','));
    double d = s.toDouble(&ok);
    if (ok) *out = d;
    return ok;
}

}  // namespace

QString Value::toText() const
{
    switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
        return QString();
    case Kind::Bool:
        return asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int:
        return QString::number(asInt());
    case Kind::Real:
        return realToText(asReal());
    case Kind::Text:
        return asText();
    case Kind::DateTime: {
        const QDateTime& dt = asDateTime();
        if (dt.date() == baseDate()) return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy/MM/dd"));
        return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    }
    return QString();
}

double Value::toReal(bool* ok) const
{
    bool good = true;
    double d = 0;
    switch (kind()) {
    case Kind::Empty: d = 0; break;
    case Kind::Null: good = false; break;
    case Kind::Bool: d = asBool() ? -1 : 0; break;
    case Kind::Int: d = static_cast<double>(asInt()); break;
    case Kind::Real: d = asReal(); break;
    case Kind::Text: good = parseNumber(asText(), &d); break;
    case Kind::DateTime: {
        const QDateTime& dt = asDateTime();
        d = static_cast<double>(baseDate().daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        break;
    }
    }
    if (ok) *ok = good;
    return good ? d : 0;
}

qint64 Value::toInt64(bool* ok) const
{
    if (kind() == Kind::Int) {
        if (ok) *ok = true;
        return asInt();
    }
    bool good = false;
    double d = toReal(&good);
    if (!good || std::isnan(d) || std::fabs(d) > 9.2e18) {
        if (ok) *ok = false;
        return 0;
    }
    if (ok) *ok = true;
    return vb::CLng64(d);
}

bool Value::toBool(bool* ok) const
{
    if (kind() == Kind::Bool) {
        if (ok) *ok = true;
        return asBool();
    }
    if (kind() == Kind::Text) {
        const QString t = asText().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) { if (ok) *ok = true; return true; }
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) { if (ok) *ok = true; return false; }
    }
    bool good = false;
    double d = toReal(&good);
    if (ok) *ok = good;
    return good && d != 0;
}

namespace {

// Digits s[0..n) as a number, or -1.
int digitsAt(const QChar* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// One or two digits from s[i] up to the stop character (or the end);
// i moves past them. -1 when there are none or more.
int shortNumber(const QChar* s, qsizetype n, qsizetype& i, char16_t stop)
{
    const qsizetype from = i;
    while (i < n && s[i].unicode() != stop) ++i;
    const qsizetype len = i - from;
    if (len < 1 || len > 2) return -1;
    return digitsAt(s + from, static_cast<int>(len));
}

// The forms the program writes and reads most, read by hand: a date
// (yyyy-MM-dd, yyyy/MM/dd, yyyy/M/d, yyyyMMdd), optionally followed by
// " HH:mm[:ss]" (after a "/" date also " H:mm[:ss]") or, after a "-" date,
// "THH:mm:ss". Each is read exactly as the general formats read it; false
// for anything else (the general formats then decide).
bool readCommonForm(const QString& t, QDate& date, QTime& time)
{
    const QChar* s = t.constData();
    const qsizetype n = t.size();
    time = QTime(0, 0);
    if (n == 8) {
        const int y = digitsAt(s, 4), mo = digitsAt(s + 4, 2), d = digitsAt(s + 6, 2);
        if (y < 0 || mo < 0 || d < 0) return false;
        date = QDate(y, mo, d);
        return date.isValid();
    }
    if (n < 8 || digitsAt(s, 4) < 0) return false;
    const char16_t sep = s[4].unicode();
    qsizetype i = 5;
    int mo = -1, d = -1;
    if (sep == u'-') {
        if (n < 10 || s[7].unicode() != u'-') return false;
        mo = digitsAt(s + 5, 2);
        d = digitsAt(s + 8, 2);
        i = 10;
    } else if (sep == u'/') {
        mo = shortNumber(s, n, i, u'/');
        if (mo < 0 || i >= n) return false;
        ++i;
        d = shortNumber(s, n, i, u' ');
    } else {
        return false;
    }
    if (mo < 0 || d < 0) return false;
    date = QDate(digitsAt(s, 4), mo, d);
    if (!date.isValid()) return false;
    if (i == n) return true;
    // The time of day.
    const char16_t lead = s[i].unicode();
    if (lead != u' ' && !(lead == u'T' && sep == u'-')) return false;
    ++i;
    int h = -1;
    if (sep == u'/') {
        h = shortNumber(s, n, i, u':');
    } else if (i + 2 <= n) {
        h = digitsAt(s + i, 2);
        i += 2;
    }
    if (h < 0 || i >= n || s[i].unicode() != u':') return false;
    ++i;
    const qsizetype rest = n - i;
    if (rest != 2 && rest != 5) return false;
    if (rest == 2 && lead == u'T') return false;
    const int mi = digitsAt(s + i, 2);
    int sec = 0;
    if (rest == 5) {
        if (s[i + 2].unicode() != u':') return false;
        sec = digitsAt(s + i + 3, 2);
    }
    if (mi < 0 || sec < 0) return false;
    time = QTime(h, mi, sec);
    return time.isValid();
}

}  // namespace

QDate ValueDate(const Value& v, bool* ok)
{
    if (v.kind() == Value::Kind::DateTime) {
        if (ok) *ok = true;
        return v.asDateTime().date();
    }
    if (v.kind() == Value::Kind::Text) {
        QDate d;
        QTime t;
        if (readCommonForm(v.asText().trimmed(), d, t)) {
            if (ok) *ok = true;
            return d;
        }
    } else if (v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Real) {
        // The whole days from the base date, as toDateTime counts them.
        const double x = v.toReal();
        if (!std::isfinite(x) || std::fabs(x) > 1e9) {
            if (ok) *ok = false;
            return QDate();
        }
        if (ok) *ok = true;
        return baseDate().addDays(static_cast<qint64>(std::floor(x)));
    } else {
        if (ok) *ok = false;
        return QDate();
    }
    bool good = false;
    const QDateTime dt = v.toDateTime(&good);
    if (ok) *ok = good;
    return good ? dt.date() : QDate();
}

QDateTime Value::toDateTime(bool* ok) const
{
    if (kind() == Kind::DateTime) {
        if (ok) *ok = true;
        return asDateTime();
    }
    if (kind() == Kind::Text) {
        const QString t = asText().trimmed();
        QDate cd;
        QTime ct;
        if (readCommonForm(t, cd, ct)) {
            if (ok) *ok = true;
            return QDateTime(cd, ct);
        }
        static const char* const formats[] = {
            "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/MM/dd HH:mm",
            "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy-MM-ddTHH:mm:ss",
        };
        for (const char* f : formats) {
            QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid()) { if (ok) *ok = true; return dt; }
        }
        static const char* const dateFormats[] = {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d", "yyyyMMdd"};
        for (const char* f : dateFormats) {
            QDate d = QDate::fromString(t, QLatin1String(f));
            if (d.isValid()) { if (ok) *ok = true; return QDateTime(d, QTime(0, 0)); }
        }
        static const char* const timeFormats[] = {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"};
        for (const char* f : timeFormats) {
            QTime tm = QTime::fromString(t, QLatin1String(f));
            if (tm.isValid()) { if (ok) *ok = true; return QDateTime(baseDate(), tm); }
        }
        if (ok) *ok = false;
        return QDateTime();
    }
    if (kind() == Kind::Int || kind() == Kind::Real) {
        double d = toReal();
        double days = std::floor(d);
        double frac = d - days;
        QDate date = baseDate().addDays(static_cast<qint64>(days));
        QTime time = QTime(0, 0).addMSecs(static_cast<int>(std::llround(frac * 86400000.0)) % 86400000);
        if (ok) *ok = true;
        return QDateTime(date, time);
    }
    if (ok) *ok = false;
    return QDateTime();
}

QString Value::debugText() const
{
    switch (kind()) {
    case Kind::Empty: return QStringLiteral("Empty");
    case Kind::Null: return QStringLiteral("Null");
    case Kind::Bool: return QStringLiteral("Bool(%1)").arg(toText());
    case Kind::Int: return QStringLiteral("Int(%1)").arg(toText());
    case Kind::Real: return QStringLiteral("Real(%1)").arg(toText());
    case Kind::Text: return QStringLiteral("Text(\"%1\")").arg(asText());
    case Kind::DateTime: return QStringLiteral("Date(%1)").arg(asDateTime().toString(Qt::ISODate));
    }
    return QString();
}

}  // namespace ros
