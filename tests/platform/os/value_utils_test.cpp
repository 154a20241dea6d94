/*
 * Checks the value, padding, column-letter and sorting helpers by calling them with small inputs
 * and comparing exact results. The tests share no state, and the table-driven ones put the input
 * into the failure message so that a failing row can be told from its neighbours. Widths are
 * counted in CP932 bytes, and sorting is expected to keep equal elements in their input order.
 */
#include "platform/os/value_utils.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace ros;

TEST(ValueUtils, NullHelpers)
{
    EXPECT_EQ(NullToSpc(Value::null()), QString());
    EXPECT_EQ(NullToSpc(Value(12)), QStringLiteral("12"));
    EXPECT_EQ(NullToZero(Value::null()), 0);
    EXPECT_EQ(NullToZero(Value("abc")), 0);
    EXPECT_EQ(NullToZero(Value(2.5)), 2);
    EXPECT_EQ(NullToZero(Value("3.5")), 4);
    EXPECT_EQ(NullToZero(Value(1e12)), 0);
    EXPECT_TRUE(EmptyToNull(Value("")).isNull());
    EXPECT_EQ(EmptyToNull(Value(0)), Value(0));
    EXPECT_EQ(NonZeroOrEmpty(Value("5人")), QStringLiteral("5人"));
    EXPECT_EQ(NonZeroOrEmpty(Value("0")), QString());
    EXPECT_EQ(NonZeroOrEmpty(Value::null()), QString());
    for (const char* t : {"1", "yes", "TRUE", "True"}) EXPECT_TRUE(IsTrueText(Value(t))) << t;
    for (const char* t : {"0", "", "no", "-1"}) EXPECT_FALSE(IsTrueText(Value(t))) << t;
    EXPECT_EQ(CollapseSpaces(QStringLiteral("  a   b  c ")), QStringLiteral("a b c"));
}

TEST(ValueUtils, LooseComparisonsKeepTheValue)
{
    // Compared as numbers, since by characters "10" would come before "9". On a tie, as in the
    // next two lines, the first argument is expected back.
    EXPECT_EQ(MaxVar(Value("10"), Value("9")), Value("10"));
    EXPECT_EQ(MaxVar(Value(5), Value("5")), Value(5));
    EXPECT_EQ(MinVar(Value("5"), Value(5)), Value("5"));
    EXPECT_EQ(MinVar(Value("3x"), Value("4")), Value("3x"));
}

TEST(ValueUtils, PaddingCountsCp932Bytes)
{
    // 日勤 takes four bytes, so width 6 adds two blanks. A text wider than the width stays whole,
    // and a negative width gives an empty text.
    struct Case { const char* text; int width; const char* right; const char* left; };
    const Case cases[] = {
        {"日勤", 6, "日勤  ", "  日勤"},
        {"ﾆｯｷﾝ", 6, "ﾆｯｷﾝ  ", "  ﾆｯｷﾝ"},  // half-width katakana: one byte each
        {"A日ｱ", 6, "A日ｱ  ", "  A日ｱ"},
        {"長い文字列", 4, "長い文字列", "長い文字列"},
        {"x", -1, "", ""},
        {"", 2, "  ", "  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadRightB(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.right)) << c.text;
        EXPECT_EQ(PadLeftB(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.left)) << c.text;
        // The report helpers named for their effect.
        EXPECT_EQ(BlanksInFrontB(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.left)) << c.text;
        EXPECT_EQ(BlanksAfterB(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.right)) << c.text;
    }
    EXPECT_EQ(FormatPadded(Value(7), 3), QStringLiteral("  7"));
    EXPECT_EQ(FormatPadded(Value(7), 3, QStringLiteral("左詰")), QStringLiteral("7  "));
    EXPECT_EQ(FormatPadded(Value(1234), 3), QStringLiteral("1234"));
    EXPECT_EQ(FormatPadded(Value(2.5), 2), QStringLiteral(" 2"));
}

TEST(ValueUtils, ColumnLetters)
{
    struct Case { int n; const char* letters; };
    // 702 is the last two-letter column, 26 + 26 * 26; 0 and 703 lie just outside the range and
    // give an empty text.
    const Case cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {0, ""}, {703, ""}};
    for (const Case& c : cases) EXPECT_EQ(ColumnLetters(c.n), QString::fromUtf8(c.letters)) << c.n;
}

TEST(ValueUtils, SortStrings)
{
    QStringList a = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")};
    SortStrings(a, 0, 0, true);
    EXPECT_EQ(a, (QStringList{"A", "a", "b", "B"}));
    QStringList d = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")};
    // Descending this time, yet b stays before B and A before a: case does not count, and ties are
    // not reversed.
    SortStrings(d, 1, 0, false);
    EXPECT_EQ(d, (QStringList{"b", "B", "A", "a"}));
    QStringList dup = {QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("a")};
    SortStrings(dup, 0, 1, true);  // element 0 stays out of the sort
    EXPECT_EQ(dup, (QStringList{"x", "a", "c"}));
    QStringList empty;
    SortStrings(empty, 0, 0, true);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ValueUtils, SortRowsByKeyIsStableAndLeavesColumnZero)
{
    // rows 1..5: column 0 a position mark, column 1 the key, column 2 an id
    Array2<qint32> t(5, 2);
    // Rows count from 1, so the first entry is a filler. Ascending, key 1 brings ids 2 and 5, key
    // 2 brings id 4, key 3 brings ids 1 and 3.
    const qint32 keys[] = {0, 3, 1, 3, 2, 1};
    for (int r = 1; r <= 5; ++r) {
        t(r, 0) = 100 + r;
        t(r, 1) = keys[r];
        t(r, 2) = r;
    }
    SortRowsByKey(t, 2, 1, 1, 5, 1);
    const qint32 ids[] = {0, 2, 5, 4, 1, 3};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(t(r, 0), 100 + r);
        EXPECT_EQ(t(r, 2), ids[r]) << r;
    }
    SortRowsByKey(t, 2, 1, 1, 5, 0);  // descending, still stable
    const qint32 desc[] = {0, 1, 3, 4, 2, 5};
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(t(r, 2), desc[r]) << r;
    // Out-of-range arguments do nothing.
    SortRowsByKey(t, 2, 9, 1, 5, 1);
    SortRowsByKey(t, 2, 1, 4, 50, 1);
}
