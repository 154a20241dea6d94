/*
 * Checks how shift kinds are looked up by number, table position, abbreviation, name, bit mask and
 * colour. The fixture's constructor loads five kinds in shuffled order before each test, so code
 * that confuses a kind's number with its position gives a visibly different result. The lookups
 * read these kinds from the global model: one test empties it first, and the two palette tests add
 * a colour table to it. The last test also needs the colour source installed, since the window
 * helpers reach the model only through that.
 */
#include "model/shift_kinds.h"

#include "common/colour_codes.h"
#include "common/colour_pick.h"
#include "common/grid_utils.h"
#include "common/shift_colours.h"
#include "model_fixture.h"

using namespace ros;
using namespace ros::test;

namespace {

// Kinds whose table positions differ from their numbers:
// position 1 = No 3, 2 = No 1, 3 = No 5, 4 = No 2, 5 = No 4.
class ShiftKindsTest : public ModelFixture {
protected:
    ShiftKindsTest()
    {
        // Row order is the table position. The fields are number, name, abbreviation, day value,
        // hours, interval and colour. 公休 has day value 0 and is expected to be rest; 半日 with 0.5
        // counts as work.
        setKinds({
            {3, "夜勤", "夜", 1, 16, 2, 22},
            {1, "日勤", "日", 1, 7.5},
            {5, "半日", "半", 0.5, 6.5},
            {2, "公休", "公", 0, 0, 0, 7},
            {4, "遅番", "遅", 1, 8},
        });
    }
};

}  // namespace

TEST_F(ShiftKindsTest, DisplayCodesAndNoMatch)
{
    // 0, 100, 200 and 999 have fixed texts and colours without a row in the table; -1 and 42 match
    // nothing and fall to "Err", colour 12, rest.
    struct Case {
        qint32 no;
        const char* abbr;
        int colour;
        bool rest;
    } cases[] = {
        {0, "", 15, true},   {100, "-", 7, true}, {200, "??", 15, true}, {999, "*", 12, true},
        {-1, "Err", 12, true}, {42, "Err", 12, true}, {3, "夜", 22, false}, {2, "公", 7, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftAbbr(c.no), QString::fromUtf8(c.abbr)) << c.no;
        EXPECT_EQ(ShiftColorCode(c.no), c.colour) << c.no;
        EXPECT_EQ(IsRestShift(c.no), c.rest) << c.no;
    }
    EXPECT_EQ(ShiftAbbrOrRest(0), QStringLiteral("／"));
    EXPECT_EQ(ShiftNameOf(0), QString());
    // The two name lookups differ on an unknown number: this one gives the text "-1",
    // ShiftNameOfNo an empty string.
    EXPECT_EQ(ShiftNameOf(42), QStringLiteral("-1"));
    EXPECT_EQ(ShiftNameOfNo(0), QString());
    EXPECT_EQ(ShiftNameOfNo(42), QString());
    EXPECT_EQ(ShiftNameOfNo(5), QStringLiteral("半日"));
    EXPECT_FALSE(IsRestShift(5));  // half day is work
}

TEST_F(ShiftKindsTest, PositionsAndValues)
{
    EXPECT_EQ(ShiftPosOf(3), 1);
    EXPECT_EQ(ShiftPosOf(4), 5);
    // Positions count from 1, which leaves 0 free to mean "no such kind" in both directions.
    EXPECT_EQ(ShiftPosOf(0), 0);
    EXPECT_EQ(ShiftPosOf(9), 0);
    EXPECT_EQ(ShiftNoAt(2), 1);
    EXPECT_EQ(ShiftNoAt(0), 0);
    EXPECT_EQ(ShiftNoAt(6), 0);
    // Hours keep their fractions.
    EXPECT_FLOAT_EQ(ShiftHours(1), 7.5f);
    EXPECT_FLOAT_EQ(ShiftHours(5), 6.5f);
    EXPECT_FLOAT_EQ(ShiftHours(4), 8.0f);
    EXPECT_FLOAT_EQ(ShiftHours(9), 0.0f);
    EXPECT_EQ(ShiftInterval(3), 2);
    EXPECT_EQ(ShiftInterval(9), 0);
    EXPECT_FLOAT_EQ(ShiftDayValue(5), 0.5f);
}

TEST_F(ShiftKindsTest, TextLookups)
{
    EXPECT_EQ(ShiftNoOfAbbr(QStringLiteral("／")), 0);
    EXPECT_EQ(ShiftNoOfAbbr(QString()), 0);
    EXPECT_EQ(ShiftNoOfAbbr(QStringLiteral("??")), 200);
    EXPECT_EQ(ShiftNoOfAbbr(QStringLiteral("*")), 999);
    EXPECT_EQ(ShiftNoOfAbbr(QStringLiteral("-")), -1);  // shown for 100, never read back
    EXPECT_EQ(ShiftNoOfAbbr(QStringLiteral("遅")), 4);
    Value null = Value::null();
    EXPECT_EQ(ShiftNoOfAbbr(null), 0);
    EXPECT_EQ(null, Value(QString()));
    EXPECT_EQ(ShiftNoOfName(QStringLiteral("公休")), 2);
    EXPECT_EQ(ShiftNoOfName(QStringLiteral("x")), -1);
    // Not the same as going by number: ShiftColorCode(0) is 15, but the rest symbol gives 7.
    EXPECT_EQ(AbbrColorCode(QStringLiteral("／")), 7);
    EXPECT_EQ(AbbrColorCode(QStringLiteral("??")), 15);
    EXPECT_EQ(AbbrColorCode(QStringLiteral("夜")), 22);
    QString t;
    EXPECT_EQ(EmptyToRestAbbr(t), QStringLiteral("／"));
    // The argument itself is filled in, not just the return value.
    EXPECT_EQ(t, QStringLiteral("／"));
}

TEST_F(ShiftKindsTest, MasksInBothNumberings)
{
    // "夜" is No 3 at position 1.
    EXPECT_EQ(AbbrToBitEx(QStringLiteral("夜"), 1), 4);
    EXPECT_EQ(AbbrToBitEx(QStringLiteral("夜"), 0), 1);
    // The second argument picks the numbering: 1 sets bit No - 1, 0 sets bit position - 1. 遅 is No
    // 4 at position 5, so 1 << 3 = 8 and 1 << 4 = 16.
    EXPECT_EQ(AbbrToBitEx(QStringLiteral("遅"), 1), 8);
    EXPECT_EQ(AbbrToBitEx(QStringLiteral("遅"), 0), 16);
    EXPECT_EQ(AbbrToBit(QStringLiteral("夜")), 4);
    // "*" stands for all five kinds: 2^5 - 1 = 31.
    EXPECT_EQ(AbbrToBit(QStringLiteral("*")), 31);
    EXPECT_EQ(AbbrToBit(QStringLiteral("-")), 0);
    EXPECT_EQ(AbbrToBit(QStringLiteral("／")), 0);
    EXPECT_EQ(AbbrToBit(QStringLiteral("??")), 0);  // 200 has no bit
    EXPECT_EQ(AbbrToBitEx(QStringLiteral("??"), 1), 0);
    // Mask of bit 0 shows kind No 1 ("日") by number and position 1 ("夜").
    EXPECT_EQ(BitToAbbrEx(1, 1), QStringLiteral("日"));
    EXPECT_EQ(BitToAbbrEx(1, 0), QStringLiteral("夜"));
    // 6 has two bits set, and a mask of several kinds shows as 混.
    EXPECT_EQ(BitToAbbrEx(6, 0), QStringLiteral("混"));
    EXPECT_EQ(MaskToAbbr(31, QStringLiteral("e")), QStringLiteral("*"));
    EXPECT_EQ(MaskToAbbr(0, QStringLiteral("e")), QStringLiteral("e"));
    EXPECT_EQ(MaskToAbbr(6, QString()), QStringLiteral("混"));
    // Masks are read by number here: bit 4 is No 5 (半), whereas position 5 would be 遅.
    EXPECT_EQ(MaskToAbbr(16, QString()), QStringLiteral("半"));
    // Conversions: number bits 3 and 4 (Nos 3, 4) are positions 1 and 5.
    EXPECT_EQ(MaskNumberToPosition(4 | 8), 1 | 16);
    EXPECT_EQ(MaskPositionToNumber(1 | 16), 4 | 8);
    // Numbers 1 to 5 fill positions 1 to 5, so converting only permutes the low five bits and the
    // round trip loses nothing.
    EXPECT_EQ(MaskPositionToNumber(MaskNumberToPosition(0x1F)), 0x1F);
    EXPECT_EQ(MaskNumberToPosition(1 << 20), 0);  // a number that names no kind
}

TEST_F(ShiftKindsTest, BitArithmetic)
{
    EXPECT_EQ(ShiftBit(0), 0);
    EXPECT_EQ(ShiftBit(1), 1);
    EXPECT_EQ(ShiftBit(31), 1 << 30);
    // No n uses bit n - 1, and 31 is the last that stays clear of the sign bit.
    EXPECT_EQ(ShiftBit(32), 0);
    EXPECT_EQ(ShiftBit(200), 0);
    // 99 is the answer for a mask with more than one bit.
    EXPECT_EQ(ShiftNoOfBit(6), 99);
    EXPECT_EQ(ShiftNoOfBit(8), 4);
    EXPECT_EQ(ShiftNoOfBit(0), 0);
    EXPECT_EQ(BitIndexOf(8), 4);
    EXPECT_EQ(BitIndexOf(0), -1);
    EXPECT_EQ(BitIndexOf(-8), -1);
    EXPECT_EQ(BitIndexOf(12), -1);
    EXPECT_EQ(BitAndL(-1, 2147483647), 2147483647);
    EXPECT_EQ(BitAndL(-1, -1), 2147483647);  // bit 31 never set
    EXPECT_EQ(BitAndL(12, 10), 8);
    EXPECT_TRUE(BitTest(qint64(-1), qint64(1 << 30)));
    EXPECT_TRUE(BitTest(qint64(5), qint64(4)));
    EXPECT_FALSE(BitTest(qint64(5), qint64(2)));
    EXPECT_TRUE(BitTest(-1.0, 4.0));
    EXPECT_FALSE(BitTest(5.0, 0.0));
    // Only the lowest 3 bits count: 011 has two set. A width above 32 is capped, as the next line
    // shows.
    EXPECT_EQ(MaskBitCount(0b1011, 3), 2);
    EXPECT_EQ(MaskBitCount(-1, 40), 32);
    Array2<qint32> req(32, 32);
    for (int p = 1; p <= 5; ++p) req(p, 3) = p;
    // The mask covers positions 1 and 3, so the needs of 2, 4 and 5 on day 3 add up to 11.
    EXPECT_EQ(RequiredOutsideMask(0b00101, 5, 3, req), 2 + 4 + 5);
    EXPECT_EQ(RequiredOutsideMask(0, 40, 3, req), 15);  // beyond the table reads 0
}

TEST_F(ShiftKindsTest, EmptyTablesGiveNoMatchValues)
{
    resetModel();
    EXPECT_EQ(ShiftAbbr(1), QStringLiteral("Err"));
    EXPECT_EQ(ShiftPosOf(1), 0);
    EXPECT_TRUE(IsRestShift(1));
    EXPECT_EQ(ShiftNoOfAbbr(QStringLiteral("日")), -1);
    EXPECT_EQ(AllShiftsMask(), 0);
    // With no kinds the full mask is 0 too, so the empty case must win over "*".
    EXPECT_EQ(MaskToAbbr(0, QStringLiteral("e")), QStringLiteral("e"));
    EXPECT_EQ(TextColorNoOf(3), 0);
}

TEST_F(ShiftKindsTest, PaletteComplement)
{
    RosterModel& m = gModel;
    m.ColorPalette_Table.redim(3, 2);
    // Cell (0, 0) holds the row count; below it, column 0 is the colour code and column 1 its text
    // colour. Code 0 therefore sits in row 1.
    m.ColorPalette_Table(0, 0) = Value(3);
    for (int i = 1; i <= 3; ++i) {
        m.ColorPalette_Table(i, 0) = Value(i - 1);
        m.ColorPalette_Table(i, 1) = Value(i == 1 ? 15 : 0);
    }
    EXPECT_EQ(TextColorNoOf(0), 15);
    EXPECT_EQ(TextColorNoOf(2), 0);
    EXPECT_EQ(TextColorNoOf(40), 0);
}

// The windows' colour helpers in common see the loaded kinds and palette
// only through the source the model installs.
TEST_F(ShiftKindsTest, WindowsColourHelpersReadTheInstalledModel)
{
    RosterModel& m = gModel;
    m.ColorPalette_Table.redim(3, 2);
    m.ColorPalette_Table(0, 0) = Value(3);
    for (int i = 1; i <= 3; ++i) {
        m.ColorPalette_Table(i, 0) = Value(i - 1);
        m.ColorPalette_Table(i, 1) = Value(i == 1 ? 15 : 0);
    }
    // Clearing the source first makes the fallback values independent of what an earlier test
    // installed.
    SetShiftColourSource(nullptr);
    EXPECT_EQ(PaletteCount(), kColourCodeCount);
    EXPECT_EQ(ColourCodeOfAbbr(QStringLiteral("夜")), 0);

    InstallShiftColours();
    EXPECT_EQ(PaletteCount(), 3);
    EXPECT_EQ(PaletteTextColourOf(0), 15);
    EXPECT_EQ(ColourCodeOfAbbr(QStringLiteral("夜")), 22);
    EXPECT_EQ(ColourCodeOfAbbr(QStringLiteral("??")), 15);

    GridData g(2, 2);
    g.setTextMatrix(1, 1, QStringLiteral("夜"));
    // GridSetCellMark is given no cell, so the current row and column must point at the one to
    // paint.
    g.setRow(1);
    g.setCol(1);
    GridSetCellMark(g, 0, 3);  // code 0: no mark, the kind's fill
    EXPECT_EQ(g.backColour(1, 1), ColorCodeToRgb(22));
}
