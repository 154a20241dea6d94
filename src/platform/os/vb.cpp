#include "platform/os/vb.h"

#include <cmath>
#include <limits>

namespace ros::vb {

qint64 CLng64(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (x <= -9.2e18) return std::numeric_limits<qint64>::min();
    // The default rounding mode rounds to nearest with ties to even.
    return static_cast<qint64>(std::nearbyint(x));
}

qint32 CInt(double x)
{
    qint64 v = CLng64(x);
    if (v > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    if (v < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(v);
}

double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

double Round(double x, int decimals)
{
    double scale = std::pow(10.0, decimals);
    double y = x * scale;
    return std::nearbyint(y) / scale;
}

double Val(const QString& s)
{
    // Blanks are ignored wherever they stand, as the runtime does.
    QString t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) continue;
        t.append(c);
    }
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = t.at(1).toUpper() == QLatin1Char('H') ? 16 : 8;
        qint64 v = 0;
        for (int i = 2; i < t.size(); ++i) {
            int d = -1;
            QChar c = t.at(i).toUpper();
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d = c.unicode() - '0';
            else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F')) d = c.unicode() - 'A' + 10;
            if (d < 0 || d >= base) break;
            v = v * base + d;
        }
        return static_cast<double>(v);
    }
    int i = 0;
    const int n = static_cast<int>(t.size());
    QString num;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) num.append(t[i++]);
    bool digits = false;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) { num.append(t[i++]); digits = true; }
    if (i < n && t[i] == QLatin1Char('.')) {
        num.append(t[i++]);
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { num.append(t[i++]); digits = true; }
    }
    if (!digits) return 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E') || t[i] == QLatin1Char('d') || t[i] == QLatin1Char('D'))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-'))) exp.append(t[j++]);
        bool expDigits = false;
        while (j < n && t[j].isDigit() && t[j].unicode() < 128) { exp.append(t[j++]); expDigits = true; }
        if (expDigits) num.append(exp);
    }
    bool ok = false;
    double d = num.toDouble(&ok);
    return ok ? d : 0;
}

QString Left(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }
QString Right(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }
QString Mid(const QString& s, int start1, int n)
{
    if (start1 < 1) start1 = 1;
    if (start1 > s.size()) return QString();
    return n < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, n);
}

}  // namespace ros::vb
