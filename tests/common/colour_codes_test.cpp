#include "common/colour_codes.h"

#include <gtest/gtest.h>

using namespace ros;

TEST(ColourCodes, CodesToColourValues)
{
    struct Case {
        int code;
        qint32 rgb;
    } cases[] = {
        {0, 1},                              // black differs from "no colour"
        {1, RgbValue(0, 0, 0x80)},           // #000080
        {12, RgbValue(0xFF, 0, 0)},          // #FF0000 -> 255
        {15, 0xFFFFFF},
        {16, RgbValue(0x99, 0x99, 0xFF)},
        {22, RgbValue(0x00, 0x66, 0xCC)},
        {45, RgbValue(0xFF, 0x66, 0x00)},    // 26367
        {46, 0},
        {-3, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorCodeToRgb(c.code), c.rgb) << c.code;
    EXPECT_EQ(ColorCodeToRgb(45), 26367);
    EXPECT_EQ(ColorCodeToRgb(19), ColorCodeToRgb(33));
    // Every code in range is a colour.
    for (int c = 0; c < kColourCodeCount; ++c) EXPECT_NE(ColorCodeToRgb(c), 0) << c;
}

TEST(ColourCodes, ComplementAndHtml)
{
    EXPECT_EQ(ComplementColor(1), 16777214);
    EXPECT_EQ(ComplementColor(16777214), 1);
    EXPECT_EQ(ComplementColor(0xFFFFFF), 0);
    EXPECT_EQ(ColorToHtmlHex(255), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorToHtmlHex(0), QStringLiteral("000000"));
    EXPECT_EQ(ColorToHtmlHex(26367), QStringLiteral("FF6600"));
    EXPECT_EQ(ColorToHtmlHex(ColorCodeToRgb(22)), QStringLiteral("0066CC"));
}

TEST(ColourCodes, SpreadsheetIndexes)
{
    EXPECT_EQ(ExcelColorIndexToCode(1), 0);
    EXPECT_EQ(ExcelColorIndexToCode(2), 15);
    EXPECT_EQ(ExcelColorIndexToCode(16), 8);
    EXPECT_EQ(ExcelColorIndexToCode(48), 8);
    EXPECT_EQ(ExcelColorIndexToCode(17), 16);
    EXPECT_EQ(ExcelColorIndexToCode(46), 45);
    EXPECT_EQ(ExcelColorIndexToCode(50), 2);
    EXPECT_EQ(ExcelColorIndexToCode(51), 0);
    EXPECT_EQ(ExcelColorIndexToCode(0), 0);
}
