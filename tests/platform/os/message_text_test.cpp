/*
 * Checks how a value is made fit to stand in a message: cut to one short printable line, or
 * refused with the kinds of control character it holds. Both tests run tables of input and
 * expected text through the functions. The refusal is checked last because it ends with the same
 * list of names that the table before it pins down.
 */
#include "platform/os/message_text.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace ros;

// A quote is one line of at most 120 characters and the mark of a cut,
// whatever the value holds.
TEST(MessageText, AQuoteIsOneShortLine)
{
    const QString a120(120, QLatin1Char('a'));
    // The limit counts code units. After 119 letters the pair would fill units 120 and 121, so it
    // is dropped whole and 119 letters remain; after 118 it fills units 119 and 120 and stays.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two code units
    struct Case {
        const char* what;
        QString value;
        QString quoted;
    } cases[] = {
        {"short", QStringLiteral("12a"), QStringLiteral("12a")},
        {"empty", QString(), QString()},
        {"exactly the limit", a120, a120},
        {"one more", a120 + QLatin1Char('b'), a120 + QChar(0x2026)},
        {"a megabyte", QString(1 << 20, QLatin1Char('x')), QString(120, QLatin1Char('x')) + QChar(0x2026)},
        {"a pair at the cut stays whole", QString(119, QLatin1Char('a')) + emoji + QLatin1Char('z'),
         QString(119, QLatin1Char('a')) + QChar(0x2026)},
        {"a pair before the cut", QString(118, QLatin1Char('a')) + emoji + QLatin1Char('z'),
         QString(118, QLatin1Char('a')) + emoji + QChar(0x2026)},
        {"control characters as pictures", QStringLiteral("a\tb\nc\rd") + QChar(0) + QChar(0x7F) + QChar(0x2028),
         QStringLiteral("a\u2409b\u240Ac\u240Dd\u2400\u2421\u2424")},
        {"a million line breaks", QString(1000000, QLatin1Char('\n')), QString(120, QChar(0x240A)) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        const QString q = QuotedValue(c.value);
        EXPECT_EQ(q, c.quoted) << c.what;
        // The one unit beyond the limit is the mark of the cut.
        EXPECT_LE(q.size(), kQuotedChars + 1) << c.what;
        EXPECT_FALSE(q.contains(QLatin1Char('\n'))) << c.what;
    }
}

TEST(MessageText, ControlCharactersAreNamedByKind)
{
    // Each kind is named once, in a fixed order whatever the order in the text: the last row has
    // its line break before its tab, yet the tab is named first. The full-width space counts as
    // ordinary text.
    struct Case {
        QString text;
        const char* names;
    } cases[] = {
        {QStringLiteral("日勤"), ""},
        {QStringLiteral("早 番　全角"), ""},
        {QString(10, QLatin1Char('\t')), "タブ"},
        {QStringLiteral("a\r\nb"), "改行"},
        {QStringLiteral("a\rb"), "改行"},
        {QStringLiteral("a") + QChar(0x2029), "改行"},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "NUL"},
        {QStringLiteral("a") + QChar(0x1B), "その他の制御文字"},
        {QStringLiteral("a") + QChar(0x7F), "その他の制御文字"},
        {QStringLiteral("\n\t") + QChar(0) + QChar(0x01), "タブ・改行・NUL・その他の制御文字"},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlCharNames(c.text), QString::fromUtf8(c.names)) << c.names;
    // An empty result means the value is accepted.
    EXPECT_EQ(ControlCharRefusal(QStringLiteral("勤務名"), QStringLiteral("日勤")), QString());
    const QString r = ControlCharRefusal(QStringLiteral("勤務名"), QStringLiteral("\t日勤\n"));
    EXPECT_TRUE(r.startsWith(QStringLiteral("勤務名にタブ・改行などの制御文字は使えません。"))) << r.toStdString();
    EXPECT_TRUE(r.endsWith(QStringLiteral("タブ・改行"))) << r.toStdString();
}
