#include "platform/os/conf_txt.h"

#include "platform/os/encoding.h"
#include "platform/os/small_file.h"

#include <QStringList>

namespace ros {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString cur;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            lines.append(cur);
            cur.clear();
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            lines.append(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    if (!cur.isEmpty()) lines.append(cur);
    return lines;
}

ConfTxt ConfTxt::fromText(const QString& text)
{
    ConfTxt c;
    c.exists_ = true;
    for (const QString& line : splitLines(text)) {
        const int eq = static_cast<int>(line.indexOf(QLatin1Char('=')));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (key.isEmpty()) continue;
        c.values_.insert(key, line.mid(eq + 1).trimmed());
    }
    return c;
}

ConfTxt ConfTxt::read(const QString& path)
{
    const SmallFile f = ReadSmallFile(path);
    if (f.ok()) return fromText(enc::decodeGuess(f.bytes, false));
    ConfTxt c;
    c.error_ = f.why;
    return c;
}

QString ConfTxt::value(const QString& key, const QString& fallback) const
{
    auto it = values_.constFind(key.toLower());
    return it == values_.constEnd() ? fallback : it.value();
}

}  // namespace ros
