#include "common/csv.h"

#include "common/text_utils.h"

namespace ros {

QString CsvField(const QString& text, bool data, int column)
{
    if (!data && column == 0) return text == QLatin1String("ID") ? QStringLiteral(" ID") : text;
    QString s = StripQuotes(text);
    s.replace(u'"', QStringLiteral("\"\""));
    if (s.contains(u',') || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r'))
        s = u'"' + s + u'"';
    return s;
}

QString CsvValue(const QString& text)
{
    QString s = text;
    s.replace(u'"', QStringLiteral("\"\""));
    const bool edgeBlank = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    if (edgeBlank || s.contains(u',') || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r')) s = u'"' + s + u'"';
    return s;
}

QStringList CsvSplit(const QString& text, QString& delimiter)
{
    static const QString kComma = QStringLiteral("%%COMM%%");
    static const QString kQuote = QStringLiteral("%%DBLQ%%");
    if (delimiter.isEmpty()) delimiter = QStringLiteral(",");
    if (text.isEmpty()) return {};

    // Hide the delimiters that stand inside quotes behind a marker, split,
    // and put them back.
    QString marked;
    marked.reserve(text.size() + 16);
    bool inside = false;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'"') {
            inside = !inside;
            marked += kQuote;
            ++i;
        } else if (inside && QStringView(text).mid(i).startsWith(delimiter)) {
            marked += kComma;
            i += delimiter.size();
        } else {
            marked += text[i++];
        }
    }
    QStringList fields = marked.split(delimiter);
    for (QString& f : fields) {
        f.replace(kQuote, QStringLiteral("\""));
        f.replace(kComma, delimiter);
    }
    return fields;
}

}  // namespace ros
