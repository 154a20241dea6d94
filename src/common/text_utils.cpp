#include "common/text_utils.h"

#include "platform/os/value_utils.h"
#include "platform/os/encoding.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace ros {

namespace {

qsizetype lastSeparator(const QString& s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (IsPathSeparator(s[i])) return i;
    return -1;
}

}  // namespace

bool ChangeDir(const QString& path)
{
    return QDir::setCurrent(path);
}

QString StripQuotes(const QString& s)
{
    QString t = s;
    for (;;) {
        t = t.trimmed();
        if (t.size() == 1 && t[0] == u'"') return QString();
        if (t.size() >= 2 && t.front() == u'"' && t.back() == u'"')
            t = t.mid(1, t.size() - 2);
        else
            return t;
    }
}

QString StripExtension(const QString& s)
{
    const qsizetype dot = s.lastIndexOf(u'.');
    return dot < 0 ? s : s.left(dot);
}

QString FileExtension(const QString& path)
{
    const QString p = StripQuotes(path);
    const qsizetype dot = p.lastIndexOf(u'.');
    if (dot < 0 || dot < lastSeparator(p)) return QString();
    return p.mid(dot + 1);
}

QString FileNamePart(const QString& path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir()) return QString();
    return path.mid(lastSeparator(path) + 1);
}

QString ParentPath(const QString& path)
{
    const qsizetype last = lastSeparator(path);
    if (last <= 0) return QString();
    const bool network = path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
    if (network && last <= 2) return QString();
    return path.left(last);
}

int CountOccurrences(const QString& text, const QString& search, int compareMode)
{
    const QString t = StripQuotes(text);
    const QString s = StripQuotes(search);
    if (t.isEmpty() || s.isEmpty()) return 0;
    const Qt::CaseSensitivity cs = compareMode != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int n = 0;
    for (qsizetype i = t.indexOf(s, 0, cs); i >= 0; i = t.indexOf(s, i + s.size(), cs)) ++n;
    return n;
}

QString ReplaceIfFound(const QString& text, const QString& search, const QString& replacement,
                       int start, int count, int compareMode)
{
    if (text.isEmpty() || search.isEmpty() || start < 1) return text;
    const Qt::CaseSensitivity cs = compareMode != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype from = start - 1;
    if (text.indexOf(search, from, cs) < 0) return text;
    QString out = text.left(from);
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype hit = text.indexOf(search, from, cs);
        if (hit < 0) break;
        out += QStringView(text).mid(from, hit - from);
        out += replacement;
        from = hit + search.size();
        ++done;
    }
    out += QStringView(text).mid(from);
    return out;
}

QString CellAddress(int row, int column)
{
    return ColumnLetters(column) + QString::number(row);
}

namespace {

// The number written with a format of digit placeholders: "0" is a digit
// that is always written, "#" one written only when needed; any other
// characters are copied as they stand.
QString formatNumber(qint64 n, const QString& format)
{
    qsizetype first = 0;
    while (first < format.size() && format[first] != u'0' && format[first] != u'#') ++first;
    if (first == format.size()) return format + QString::number(n);
    qsizetype last = first;
    int zeros = 0;
    while (last < format.size() && (format[last] == u'0' || format[last] == u'#')) {
        if (format[last] == u'0') ++zeros;
        ++last;
    }
    QString digits = QString::number(n < 0 ? -n : n);
    if (digits.size() < zeros) digits = QString(zeros - digits.size(), u'0') + digits;
    if (n < 0) digits.prepend(u'-');
    return format.left(first) + digits + format.mid(last);
}

}  // namespace

QString NumberLines(const QString& text, const QString& numberFormat)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        out << formatNumber(i + 1, numberFormat) + u' ' + lines[i];
    return out.join(QStringLiteral("\r\n"));
}

QString GetDelimItem(const QString& text, int n, const QString& delimiter)
{
    if (n < 1 || text.isEmpty()) return QString();
    const QStringList items = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
    return n <= items.size() ? items[n - 1] : QString();
}

int LenAnsiB(const Value& v)
{
    return enc::cp932Length(v.toText());
}

bool IsDigitsOnly(const QString& s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// ---- navigation history -------------------------------------------------

namespace {

QStringList gHistory;  // entry i (from 1) is gHistory[i - 1]
int gHistoryPos = 0;

void enable(QObject* button, bool on)
{
    if (button) button->setProperty("enabled", on);
}

}  // namespace

void HistoryInit(const QString& first, const HistoryButtons& buttons)
{
    gHistory = QStringList{first};
    gHistoryPos = 1;
    enable(buttons.back, false);
    enable(buttons.forward, false);
}

void HistoryPush(const QString& entry, const HistoryButtons& buttons)
{
    constexpr int kMaxEntries = 149;
    constexpr int kDropped = 49;
    while (gHistory.size() > gHistoryPos) gHistory.removeLast();
    gHistory << entry;
    gHistoryPos = static_cast<int>(gHistory.size());
    if (gHistory.size() > kMaxEntries) {
        gHistory.remove(0, kDropped);
        gHistoryPos -= kDropped;
    }
    enable(buttons.back, true);
    enable(buttons.forward, false);
}

QString HistoryForward(const HistoryButtons& buttons)
{
    if (gHistoryPos < gHistory.size()) ++gHistoryPos;
    enable(buttons.back, gHistoryPos > 1);
    enable(buttons.forward, gHistoryPos < gHistory.size());
    return gHistoryPos >= 1 ? gHistory[gHistoryPos - 1] : QString();
}

QString HistoryBack(const HistoryButtons& buttons)
{
    if (gHistoryPos > 1) --gHistoryPos;
    enable(buttons.back, gHistoryPos > 1);
    enable(buttons.forward, gHistoryPos < gHistory.size());
    return gHistoryPos >= 1 && gHistoryPos <= gHistory.size() ? gHistory[gHistoryPos - 1] : QString();
}

const QStringList& HistoryEntries() { return gHistory; }
int HistoryPosition() { return gHistoryPos; }

}  // namespace ros
