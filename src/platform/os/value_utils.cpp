#include "platform/os/value_utils.h"

#include "platform/os/encoding.h"
#include "platform/os/vb.h"

namespace ros {

QString NullToSpc(const Value& v)
{
    if (v.isNull()) return QString();
    return v.toText();
}

qint32 NullToZero(const Value& v)
{
    if (v.isNull()) return 0;
    bool ok = false;
    double d = v.toReal(&ok);
    if (!ok || d > 2147483647.0 || d < -2147483648.0) return 0;
    return vb::CInt(d);
}

Value EmptyToNull(const Value& v)
{
    if (v.isText() && v.asText().isEmpty()) return Value::null();
    return v;
}

QString NonZeroOrEmpty(const Value& v)
{
    const QString t = NullToSpc(v);
    return vb::Val(t) != 0 ? t : QString();
}

bool IsTrueText(const Value& v)
{
    const QString t = NullToSpc(v).toLower();
    return t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("true");
}

QString CollapseSpaces(const QString& s)
{
    QString out;
    out.reserve(s.size());
    bool space = false;
    for (QChar c : s) {
        if (c == QLatin1Char(' ')) {
            space = true;
            continue;
        }
        if (space && !out.isEmpty()) out.append(QLatin1Char(' '));
        space = false;
        out.append(c);
    }
    return out;
}

Value MaxVar(const Value& a, const Value& b)
{
    return vb::Val(NullToSpc(a)) >= vb::Val(NullToSpc(b)) ? a : b;
}

Value MinVar(const Value& a, const Value& b)
{
    return vb::Val(NullToSpc(a)) <= vb::Val(NullToSpc(b)) ? a : b;
}

QString PadRightB(const QString& s, int width)
{
    if (width < 0) return QString();
    const int len = enc::cp932Length(s);
    if (len >= width) return s;
    return s + QString(width - len, QLatin1Char(' '));
}

QString PadLeftB(const QString& s, int width)
{
    if (width < 0) return QString();
    const int len = enc::cp932Length(s);
    if (len >= width) return s;
    return QString(width - len, QLatin1Char(' ')) + s;
}

QString BlanksInFrontB(const QString& s, int width) { return PadLeftB(s, width); }
QString BlanksAfterB(const QString& s, int width) { return PadRightB(s, width); }

QString FormatPadded(const Value& v, int width, const QString& mode)
{
    bool ok = false;
    double d = v.toReal(&ok);
    QString t = ok ? QString::number(vb::CLng64(d)) : NullToSpc(v);
    if (t.size() >= width) return t;
    const QString pad(width - t.size(), QLatin1Char(' '));
    return mode == QStringLiteral("左詰") ? t + pad : pad + t;
}

QString ColumnLetters(int n)
{
    if (n < 1 || n > 702) return QString();
    if (n <= 26) return QString(QChar(64 + n));
    const int q = (n - 1) / 26;
    return QString(QChar(64 + q)) + QChar(64 + n - 26 * q);
}

void SortStrings(QStringList& values, int descending, int first, bool removeDuplicates)
{
    if (first < 0) first = 0;
    const int last = static_cast<int>(values.size()) - 1;
    for (int i = first + 1; i <= last; ++i) {
        for (int j = i; j > first; --j) {
            const int cmp = QString::compare(values.at(j), values.at(j - 1), Qt::CaseInsensitive);
            const bool wrong = descending == 0 ? cmp < 0 : cmp > 0;
            if (!wrong) break;
            values.swapItemsAt(j, j - 1);
        }
    }
    if (!removeDuplicates || first > last) return;
    int kept = first;
    for (int i = first + 1; i <= last; ++i) {
        if (values.at(i) != values.at(kept)) {
            ++kept;
            values[kept] = values.at(i);
        }
    }
    while (values.size() > kept + 1) values.removeLast();
}

void SortRowsByKey(Array2<qint32>& rows, int colCount, int keyCol, int first, int count, int ascending)
{
    if (keyCol < 0 || keyCol > rows.colUpper() || first < 0) return;
    int last = first + count - 1;
    if (last > rows.rowUpper()) last = rows.rowUpper();
    for (int i = first + 1; i <= last; ++i) {
        for (int j = i; j > first; --j) {
            const qint32 a = rows(j - 1, keyCol);
            const qint32 b = rows(j, keyCol);
            const bool wrong = ascending != 0 ? b < a : b > a;
            if (!wrong) break;
            ExchangeRows(rows, j - 1, j, colCount);
        }
    }
}

}  // namespace ros
