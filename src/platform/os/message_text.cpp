#include "platform/os/message_text.h"

#include <QStringList>

namespace ros {

namespace {

bool isLineBreak(char16_t u) { return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029; }
bool isControl(char16_t u) { return u < 0x20 || u == 0x7F; }

}  // namespace

QString QuotedValue(const QString& text)
{
    qsizetype n = qMin(text.size(), kQuotedChars);
    if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    QString out;
    out.reserve(n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x20)
            out += QChar(static_cast<char16_t>(0x2400 + u));
        else if (u == 0x7F)
            out += QChar(0x2421);
        else if (u == 0x2028 || u == 0x2029)
            out += QChar(0x2424);
        else
            out += QChar(u);
    }
    if (n < text.size()) out += QChar(0x2026);
    return out;
}

QString ControlCharNames(const QString& text)
{
    bool tab = false, lineBreak = false, nul = false, other = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x09)
            tab = true;
        else if (isLineBreak(u))
            lineBreak = true;
        else if (u == 0)
            nul = true;
        else if (isControl(u))
            other = true;
    }
    QStringList names;
    if (tab) names << QStringLiteral("タブ");
    if (lineBreak) names << QStringLiteral("改行");
    if (nul) names << QStringLiteral("NUL");
    if (other) names << QStringLiteral("その他の制御文字");
    return names.join(QChar(0x30FB));
}

QString ControlCharRefusal(const QString& field, const QString& text)
{
    const QString names = ControlCharNames(text);
    if (names.isEmpty()) return QString();
    return QStringLiteral("%1にタブ・改行などの制御文字は使えません。\n含まれている制御文字: %2").arg(field, names);
}

}  // namespace ros
