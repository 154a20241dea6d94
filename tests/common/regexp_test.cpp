#include "common/regexp.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

TEST(RegExp, FirstMatch)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"abc123def", "\\d+", "123"},
        {"ID=42;", "ID=(\\d+)", "42"},           // the first sub-match
        {"ABC", "b", "B"},                        // case ignored
        {"勤務表", "務.", "務表"},
        {"日本", "\\u672C", "本"},
        {"a\x0b" "b", "\\v", "\x0b"},            // \v is the vertical tab only
        {"a\nb", "\\v", ""},
        {"xAy", "x\\Ay", "xAy"},                  // an unknown escape is the letter
        {"abc", "[]", ""},                        // the empty class matches nothing
        {"\n", "[^]", "\n"},                      // its negation everything
        {"x:]", "[[:alpha:]]", ":]"},             // no POSIX classes
        {"abc", "", "abc"},                       // an empty pattern gives the text
        {"a.b", "\\.", "."},
        {"tab\there", "\\x09", "\t"},
    };
    for (const Case& c : cases) EXPECT_EQ(RegExpFirst(S(c.text), S(c.pattern)), S(c.expected)) << c.pattern;
}

TEST(RegExp, CrLfAsVbScript)
{
    // "$" stands before the CR, "^" after the LF (and after the CR).
    EXPECT_EQ(RegExpFirst(S("line1\r\nline2"), S("^line2$")), S("line2"));
    EXPECT_EQ(RegExpFirst(S("first\r\nsecond"), S("^\\w+$")), S("first"));
    EXPECT_EQ(RegExpFirst(S("x\r\ny"), S("^y")), S("y"));
    // "." takes everything but LF, so a line end's CR comes with it.
    EXPECT_EQ(RegExpFirst(S("abc\r\ndef"), S(".+$")), S("abc\r"));
    EXPECT_EQ(RegExpFirst(S("abc\r\ndef"), S("c.d")), QString());
    // Without multi-line mode "$" is the very end only.
    QRegularExpression re = VbRegExp(S("a$"), true, false);
    ASSERT_TRUE(re.isValid());
    EXPECT_FALSE(re.match(S("a\n")).hasMatch());
    EXPECT_TRUE(re.match(S("xa")).hasMatch());
}

TEST(RegExp, InvalidPatternGivesNoMatchResult)
{
    for (const char* bad : {"(", "[a", "a\\", "*a", "a{2,1}"}) {
        EXPECT_EQ(RegExpFirst(S("a(b[a"), S(bad)), QString()) << bad;
        QString t = S("keep (a");
        EXPECT_EQ(RegExpReplaceEach(t, S(bad), S("x")), S("keep (a")) << bad;
        EXPECT_EQ(t, S("keep (a"));
        EXPECT_EQ(RegExpStrip(t, S(bad), {S("a")}), QString()) << bad;
        EXPECT_EQ(t, S("keep (a"));
    }
}

TEST(RegExp, ReplaceEachReplacesEveryMatchOnceWhereItStands)
{
    QString t = S("ab ab");
    EXPECT_EQ(RegExpReplaceEach(t, S("ab"), S("[$]")), S("[ab] [ab]"));
    EXPECT_EQ(t, S("[ab] [ab]"));

    t = S("cat category");  // the text of a match elsewhere is not touched
    EXPECT_EQ(RegExpReplaceEach(t, S("\\bcat\\b"), S("dog")), S("dog category"));

    t = S("a1 b22\r\nc3");
    EXPECT_EQ(RegExpReplaceEach(t, S("\\d+$"), S("<$$>")), S("a1 b<2222>\r\nc<33>"));

    t = S("none");
    EXPECT_EQ(RegExpReplaceEach(t, S("\\d"), S("x")), S("none"));
    t = S("a\r\nb");  // empty matches leave the text as it is
    EXPECT_EQ(RegExpReplaceEach(t, S("$"), S("!")), S("a\r\nb"));
}

TEST(RegExp, Strip)
{
    QString t = S("a(1) b(22) (1)");
    EXPECT_EQ(RegExpStrip(t, S("\\(\\d+\\)"), {S("("), S(")")}), S("a1 b22 1"));
    EXPECT_EQ(t, S("a1 b22 1"));

    t = S("no digits");
    EXPECT_EQ(RegExpStrip(t, S("\\d"), {S("x")}), QString());
    EXPECT_EQ(t, S("no digits"));

    t = S("same");
    EXPECT_EQ(RegExpStrip(t, QString(), {S("s")}), S("same"));
}

}  // namespace
}  // namespace ros
