/*
 * Turns doubles and text into numbers and cuts strings by the runtime's rules, holding results at
 * the integer bounds instead of overflowing. CInt narrows what CLng64 has rounded, while Val and
 * ValLong both read through ValChecked, which alone tells an overflow (nothing) from a text
 * without a number (0). No state is kept, but rounding depends on the floating-point rounding mode
 * staying at its default.
 */
#include "platform/os/vb.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ros::vb {

qint64 CLng64(double x)
{
    // NaN fails both comparisons below, so it needs its own test before the cast. The bound 9.2e18
    // lies just inside 2^63, which keeps every value that reaches the cast representable.
    if (std::isnan(x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (x <= -9.2e18) return std::numeric_limits<qint64>::min();
    // The default rounding mode rounds to nearest with ties to even.
    return static_cast<qint64>(std::nearbyint(x));
}

qint32 CInt(double x)
{
    // Rounding comes before the range test: 2147483647.5 becomes 2147483648 and is then held at
    // 2147483647.
    qint64 v = CLng64(x);
    if (v > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    if (v < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(v);
}

double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

double Round(double x, int decimals)
{
    // The tie is judged on the scaled product: Round(0.125, 2) gives 12.5, then 12, then 0.12.
    double scale = std::pow(10.0, decimals);
    double y = x * scale;
    return std::nearbyint(y) / scale;
}

namespace {

// The digits after "&H" or "&O": the smallest whole type that holds them,
// as the runtime types such a number: up to &HFFFF an Integer (&HFFFF is
// -1), up to &HFFFFFFFF a Long (&HFFFFFFFF is -1); more is an overflow.
std::optional<double> radixValue(QStringView digits, int base)
{
    quint64 v = 0;
    for (QChar ch : digits) {
        int d = -1;
        const QChar c = ch.toUpper();
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F')) d = c.unicode() - 'A' + 10;
        // A character that is no digit of the base ends the number, so "&O18" gives 1 and a bare
        // "&H" gives 0.
        if (d < 0 || d >= base) break;
        v = v * static_cast<quint64>(base) + static_cast<quint64>(d);
        // Tested after each digit, so v is below 2^32 before the next multiplication and cannot
        // wrap.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    // The value picks the width, not the count of digits: &H8000 and &H00008000 both give -32768.
    if (v <= 0xFFFFu) return static_cast<double>(static_cast<qint16>(static_cast<quint16>(v)));
    return static_cast<double>(static_cast<qint32>(static_cast<quint32>(v)));
}

}  // namespace

std::optional<double> ValChecked(const QString& s)
{
    // Blanks are ignored wherever they stand, as the runtime does.
    QString t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) continue;
        t.append(c);
    }
    // The prefix must come first once blanks are gone: "& H1F" gives 31, but "-&H10" goes on to
    // the decimal reading and gives 0.
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive))
        return radixValue(QStringView(t).mid(2), t.at(1).toUpper() == QLatin1Char('H') ? 16 : 8);
    int i = 0;
    const int n = static_cast<int>(t.size());
    QString num;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) num.append(t[i++]);
    bool digits = false;
    bool nonZero = false;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps num to ASCII, which the
    // subtraction of '0' below relies on.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        nonZero = nonZero || t[i] != QLatin1Char('0');
        num.append(t[i++]);
        digits = true;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        num.append(t[i++]);
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            nonZero = nonZero || t[i] != QLatin1Char('0');
            num.append(t[i++]);
            digits = true;
        }
    }
    if (!digits) return 0.0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E') || t[i] == QLatin1Char('d') || t[i] == QLatin1Char('D'))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-'))) exp.append(t[j++]);
        bool expDigits = false;
        while (j < n && t[j].isDigit() && t[j].unicode() < 128) { exp.append(t[j++]); expDigits = true; }
        if (expDigits) num.append(exp);
    }
    bool ok = false;
    const double d = num.toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
    // Beyond a Double's range: too small a number is 0, too large one
    // overflows. Its size: where its first significant digit stands, moved
    // by the exponent.
    if (!nonZero) return 0.0;
    qint64 magnitude = 0;
    bool seenPoint = false, seenDigit = false;
    qsizetype k = 0;
    for (; k < num.size() && num[k] != QLatin1Char('e'); ++k) {
        const QChar c = num[k];
        if (c == QLatin1Char('.')) seenPoint = true;
        else if (c.isDigit()) {
            seenDigit = seenDigit || c != QLatin1Char('0');
            // Counts digits before the point from the first significant one, or zeros directly
            // after it as negative: "123e400" gives 3 + 400 = 403, an overflow; "0.001e-400" gives
            // -2 - 400 = -402, which is 0.
            if (seenDigit && !seenPoint) ++magnitude;
            else if (!seenDigit && seenPoint) --magnitude;
        }
    }
    if (k < num.size()) {
        ++k;
        const bool negative = k < num.size() && num[k] == QLatin1Char('-');
        if (k < num.size() && (num[k] == QLatin1Char('-') || num[k] == QLatin1Char('+'))) ++k;
        qint64 exponent = 0;
        // The cap keeps an exponent of many digits from overflowing qint64.
        for (; k < num.size(); ++k) exponent = std::min<qint64>(exponent * 10 + (num[k].unicode() - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    // The sign is enough, because numbers of ordinary size have already returned above.
    if (magnitude > 0) return std::nullopt;
    return 0.0;
}

double Val(const QString& s) { return ValChecked(s).value_or(0); }

qint32 ValLong(const QString& s)
{
    // Cuts where CInt rounds: "2.7" gives 2. The bounds are tested before the cast, which is
    // undefined outside the range.
    const double v = std::trunc(ValChecked(s).value_or(0));
    if (v >= 2147483647.0) return std::numeric_limits<qint32>::max();
    if (v <= -2147483648.0) return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(v);
}

// Qt's left and right return the whole string for a negative count, hence the test.
QString Left(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }
QString Right(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }
QString Mid(const QString& s, int start1, int n)
{
    // Positions count from 1: Mid("abcd", 2, 2) is "bc". A negative n takes the rest.
    if (start1 < 1) start1 = 1;
    if (start1 > s.size()) return QString();
    return n < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, n);
}

}  // namespace ros::vb
