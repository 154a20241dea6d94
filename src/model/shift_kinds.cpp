/*
 * Translates between a kind's number, its row in Type_Table, its texts, its colour and its bit in
 * a mask. Each lookup scans the table afresh from row 1 and the first match wins, so a change of
 * the table takes effect at once. Number and row differ as soon as the table is not numbered 1..K
 * in order, so a mask has to be read in the same sense, by number or by position, in which it was
 * built. Overloads without a Problem work on the loaded model.
 */
#include "model/shift_kinds.h"

#include "common/shift_colours.h"
#include "model/compiled_rules.h"
#include "model/model_state.h"
#include "platform/os/value_utils.h"

#include <cmath>

namespace ros {

namespace {

const QString kDash = QStringLiteral("-");
const QString kUndecided = QStringLiteral("??");
const QString kAny = QStringLiteral("*");
const QString kErr = QStringLiteral("Err");
const QString kMixed = QStringLiteral("混");

// The loaded kinds.
inline const Problem& loaded() { return gModel; }

// Rows 1..K of a problem's Type_Table.
inline int typeRows(const Problem& p) { return p.Type_Table.rowUpper(); }
inline int typeRows() { return typeRows(loaded()); }
inline const Value& typeCell(const Problem& p, int row, int col)
{
    // Static, because a reference to it is returned for cells outside the table and must outlive
    // the call.
    static const Value empty;
    return p.Type_Table.inRange(row, col) ? p.Type_Table(row, col) : empty;
}
inline const Value& typeCell(int row, int col) { return typeCell(loaded(), row, col); }

// The row of the first kind whose column col equals text; 0 when none.
int rowOfText(int col, const QString& text)
{
    const int k = typeRows();
    for (int i = 1; i <= k; ++i)
        if (cellText(gModel.Type_Table(i, col)) == text) return i;
    return 0;
}

// m & (m - 1) clears the lowest set bit, so nothing is left only if it was the sole one: 8 & 7 is
// 0, but 12 & 11 is 8.
inline bool singleBit(quint32 m) { return m != 0 && (m & (m - 1)) == 0; }
inline int bitIndex(quint32 m)  // index + 1 of the lowest bit
{
    // Callers rule out an empty mask first, since the loop would never end on 0. For 8 it shifts
    // three times and gives 4.
    int i = 1;
    while ((m & 1u) == 0) {
        m >>= 1;
        ++i;
    }
    return i;
}

}  // namespace

int ShiftPosOf(const Problem& p, qint32 no)
{
    // Answered before the scan, so that a row whose No matched 0 can never pass for a kind.
    if (no == 0) return 0;
    const int k = typeRows(p);
    for (int i = 1; i <= k; ++i)
        if (cellIs(p.Type_Table(i, tcol::No), no)) return i;
    return 0;
}
int ShiftPosOf(qint32 no) { return ShiftPosOf(loaded(), no); }

bool ShiftShown(qint32 no)
{
    return no == shiftcode::Marker || no == shiftcode::Undecided || no == shiftcode::Any || ShiftPosOf(no) > 0;
}

qint32 ShiftNoAt(const Problem& p, int pos)
{
    if (pos < 1 || pos > typeRows(p)) return 0;
    return static_cast<qint32>(cellInt(p.Type_Table(pos, tcol::No)));
}
qint32 ShiftNoAt(int pos) { return ShiftNoAt(loaded(), pos); }

QString ShiftAbbr(qint32 no) { return ShiftAbbr(loaded(), no); }

QString KindAbbrOrLoaded(const Problem& p, qint32 no)
{
    // The position comes from the compiled rules and then indexes the problem's own table, so the
    // two must describe the same rows.
    const int pos = kindOf(p.rules, no).pos;
    return pos > 0 ? cellText(p.Type_Table.get(pos, tcol::略称)) : ShiftAbbr(no);
}

QString ShiftAbbr(const Problem& pr, qint32 no)
{
    // The fixed codes are settled before the table is searched. A number that names no kind ends
    // as "Err", the same text as the Error code.
    switch (no) {
    case shiftcode::Rest: return QString();
    case shiftcode::Marker: return kDash;
    case shiftcode::Undecided: return kUndecided;
    case shiftcode::Any: return kAny;
    case shiftcode::Error: return kErr;
    default: break;
    }
    const int p = ShiftPosOf(pr, no);
    return p > 0 ? cellText(typeCell(pr, p, tcol::略称)) : kErr;
}

QString ShiftAbbrOrRest(qint32 no) { return no == 0 ? gSettings.休み記号 : ShiftAbbr(no); }

QString ShiftNameOf(qint32 no)
{
    if (no == 0) return QString();
    const int p = ShiftPosOf(no);
    return p > 0 ? cellText(typeCell(p, tcol::勤務名)) : QStringLiteral("-1");
}

QString ShiftNameOfNo(qint32 no)
{
    const int k = typeRows();
    for (int i = 1; i <= k; ++i)
        if (cellIs(gModel.Type_Table(i, tcol::No), no)) return cellText(gModel.Type_Table(i, tcol::勤務名));
    return QString();
}

// The hours as stored, fractions kept (7.5 stays 7.5): a whole number
// would misstate every tally of hours and move the hours limit.
float ShiftHours(qint32 no)
{
    const int p = ShiftPosOf(no);
    return p > 0 ? static_cast<float>(cellNumber(typeCell(p, tcol::勤務時間))) : 0.0f;
}

qint32 ShiftInterval(qint32 no)
{
    return static_cast<qint32>(cellInt(typeCell(ShiftPosOf(no), tcol::間隔)));
}

float ShiftDayValue(qint32 no) { return static_cast<float>(cellNumber(typeCell(ShiftPosOf(no), tcol::区分))); }

bool IsRestShift(qint32 no) { return IsRestShift(loaded(), no); }

bool IsRestShift(const Problem& p, qint32 no)
{
    if (no == 0) return true;
    // Compared with its fraction: a kind worth 0.5 of a day is work, which a whole-number reading
    // could turn into a rest.
    return cellNumber(typeCell(p, ShiftPosOf(p, no), tcol::区分)) == 0;
}

int ShiftColorCode(qint32 no)
{
    // An empty cell and an undecided one share a colour, while the marker takes the configured
    // rest colour. Any has no case here: it goes through the table search and, matching no kind,
    // ends with the colour of Error.
    switch (no) {
    case shiftcode::Rest:
    case shiftcode::Undecided: return 15;
    case shiftcode::Marker: return gSettings.休み色;
    case shiftcode::Error: return 12;
    default: break;
    }
    const int p = ShiftPosOf(no);
    return p > 0 ? static_cast<int>(cellInt(typeCell(p, tcol::色))) : 12;
}

qint32 LookupShiftNoByAbbr(const QString& abbr)
{
    const int r = rowOfText(tcol::略称, abbr);
    return r > 0 ? static_cast<qint32>(cellInt(gModel.Type_Table(r, tcol::No))) : -1;
}

qint32 ShiftNoOfAbbr(const QString& abbr)
{
    // The special texts come first, so a kind whose abbreviation equals the rest symbol reads as
    // 0. "-" is not among them and gives -1 unless a kind carries it.
    if (abbr.isEmpty() || abbr == gSettings.休み記号) return 0;
    if (abbr == kUndecided) return shiftcode::Undecided;
    if (abbr == kAny) return shiftcode::Any;
    return LookupShiftNoByAbbr(abbr);
}

qint32 ShiftNoOfAbbr(Value& abbr)
{
    if (abbr.isNull()) abbr = Value(QString());
    return ShiftNoOfAbbr(cellText(abbr));
}

int AbbrColorCode(const QString& abbr)
{
    // Empty text and the rest symbol both become number 0 in ShiftNoOfAbbr, yet have different
    // colours, so they are told apart before the conversion.
    if (abbr == kUndecided || abbr.isEmpty()) return 15;
    if (abbr == gSettings.休み記号) return gSettings.休み色;
    return ShiftColorCode(ShiftNoOfAbbr(abbr));
}

QString EmptyToRestAbbr(QString& text)
{
    if (text.isEmpty()) text = gSettings.休み記号;
    return text;
}

qint32 ShiftNoOfName(const QString& name)
{
    if (name.isEmpty()) return 0;
    const int r = rowOfText(tcol::勤務名, name);
    return r > 0 ? static_cast<qint32>(cellInt(gModel.Type_Table(r, tcol::No))) : -1;
}

qint32 ShiftNoOfName(Value& name)
{
    if (name.isNull()) name = Value(QString());
    return ShiftNoOfName(cellText(name));
}

// --- masks

qint32 ShiftBit(qint32 n)
{
    // The range is tested before shifting, because a negative or too large shift count is
    // undefined. Kind 5 gives 16.
    if (n <= 0 || n > lim::ShiftKinds) return 0;
    return static_cast<qint32>(1u << (n - 1));
}

qint32 AllShiftsMask() { return AllShiftsMask(loaded()); }

qint32 AllShiftsMask(const Problem& p)
{
    // The count is clamped to what a mask can hold, and the shift is done in 64 bits so that 31
    // kinds still work: (1 << 31) - 1. Five kinds give 31.
    int k = p.Type_Cnt;
    if (k < 0) k = 0;
    if (k > lim::ShiftKinds) k = lim::ShiftKinds;
    return static_cast<qint32>((qint64(1) << k) - 1);
}

qint32 AbbrToBit(const QString& abbr)
{
    if (abbr.isEmpty() || abbr == kDash) return 0;
    if (abbr == kAny) return AllShiftsMask();
    return ShiftBit(ShiftNoOfAbbr(abbr));
}

qint32 AbbrToBitEx(const QString& abbr, int byNumber)
{
    // Unlike AbbrToBit, "*" is not widened to all kinds: it becomes 999, which has no bit.
    const qint32 no = ShiftNoOfAbbr(abbr);
    return byNumber != 0 ? ShiftBit(no) : ShiftBit(ShiftPosOf(no));
}

int ShiftNoOfBit(qint32 mask)
{
    const quint32 m = static_cast<quint32>(mask);
    if (m == 0) return 0;
    return singleBit(m) ? bitIndex(m) : 99;
}

QString MaskToAbbr(qint32 mask, const QString& emptyText)
{
    // The order matters. With no kinds loaded the full mask is 0 as well, so empty is tested
    // first; with one kind, mask 1 is both full and a single bit and shows as "*".
    if (mask == 0) return emptyText;
    if (mask == AllShiftsMask()) return kAny;
    const quint32 m = static_cast<quint32>(mask);
    if (!singleBit(m)) return kMixed;
    return ShiftAbbr(bitIndex(m));
}

QString BitToAbbrEx(qint32 mask, int byNumber)
{
    const quint32 m = static_cast<quint32>(mask);
    if (m == 0) return QString();
    if (!singleBit(m)) return kMixed;
    const int i = bitIndex(m);
    // By position, the row is turned into its number first. If row 3 holds number 7, mask 4 shows
    // kind 7 by position but kind 3 by number.
    return byNumber != 0 ? ShiftAbbr(i) : ShiftAbbr(ShiftNoAt(i));
}

int BitIndexOf(qint64 value)
{
    if (value <= 0) return -1;
    const quint64 m = static_cast<quint64>(value);
    if ((m & (m - 1)) != 0) return -1;
    int i = 1;
    for (quint64 b = m; (b & 1u) == 0; b >>= 1) ++i;
    return i;
}

bool BitTest(double x, double v)
{
    if (v == 0 || std::isnan(x) || std::isnan(v)) return false;
    // Dividing by v drops the lower bits, and an odd quotient means the bit is set: 13 / 4 floors
    // to 3, so true. A negative odd quotient leaves -1, hence the test against 0 instead of 1.
    const double q = std::floor(x / v);
    return std::fmod(q, 2.0) != 0;
}

bool BitTest(qint64 x, qint64 v)
{
    // A power of two is tested in integers, since a double cannot hold every 64-bit value exactly;
    // other divisors take the floating-point route.
    if (v > 0 && (v & (v - 1)) == 0) {
        int shift = 0;
        while ((qint64(1) << shift) != v) ++shift;
        return ((x >> shift) & 1) != 0;  // arithmetic shift: floor division
    }
    return BitTest(static_cast<double>(x), static_cast<double>(v));
}

// Clearing bit 31 and above keeps the result non-negative and within 32 bits.
qint32 BitAndL(qint64 a, qint64 b) { return static_cast<qint32>(a & b & 0x7FFFFFFF); }

int MaskBitCount(qint32 mask, int n)
{
    // Capped at the width of the mask, as a shift by 32 or more is undefined.
    if (n > 32) n = 32;
    const quint32 m = static_cast<quint32>(mask);
    int count = 0;
    for (int i = 1; i <= n; ++i)
        if ((m >> (i - 1)) & 1u) ++count;
    return count;
}

// With n 3 and mask 5 (kinds 1 and 3) only kind 2 lies outside, so the result is table(2, day).
qint32 RequiredOutsideMask(qint32 mask, int n, int day, const Array2<qint32>& table)
{
    if (n > 32) n = 32;
    const quint32 m = static_cast<quint32>(mask);
    qint32 sum = 0;
    for (int i = 1; i <= n; ++i)
        if (((m >> (i - 1)) & 1u) == 0) sum += table.get(i, day, 0);
    return sum;
}

qint32 MaskNumberToPosition(qint32 mask)
{
    const quint32 m = static_cast<quint32>(mask);
    qint32 out = 0;
    // If number 7 stands in row 3, bit value 64 becomes 4. A number without a row has position 0,
    // for which ShiftBit gives no bit. Where rows share a number, the first one gets the bit.
    for (int n = 1; n <= lim::ShiftKinds; ++n)
        if ((m >> (n - 1)) & 1u) out |= ShiftBit(ShiftPosOf(n));
    return out;
}

qint32 MaskPositionToNumber(qint32 mask)
{
    const quint32 m = static_cast<quint32>(mask);
    qint32 out = 0;
    for (int p = 1; p <= lim::ShiftKinds; ++p)
        if ((m >> (p - 1)) & 1u) out |= ShiftBit(ShiftNoAt(p));
    return out;
}

int TextColorNoOf(int code)
{
    const RosterModel& m = gModel;
    const int rows = m.ColorPalette_Table.rowUpper();
    for (int i = 1; i <= rows; ++i)
        if (cellIs(m.ColorPalette_Table.get(i, m.palColNo), code))
            return static_cast<int>(cellInt(m.ColorPalette_Table.get(i, m.palColComplement)));
    return 0;
}

namespace {
class ModelShiftColours final : public ShiftColourSource {
public:
    int paletteRows() const override
    {
        // Cell (0, 0) of the palette is read as its row count; a value that is not numeric, not
        // positive or too large for an int counts as no rows.
        const Value n = gModel.ColorPalette_Table.get(0, 0);
        const qint64 rows = n.isNumeric() ? n.toInt64() : 0;
        return rows > 0 && rows <= 0x7fffffff ? static_cast<int>(rows) : 0;
    }
    int textColourOf(int code) const override { return TextColorNoOf(code); }
    int colourOfAbbr(const QString& abbr) const override { return AbbrColorCode(abbr); }
};
}  // namespace

void InstallShiftColours()
{
    // Static, so that the address handed over stays valid. The object holds no data and reads the
    // model on each call, so a later load needs no new installation.
    static const ModelShiftColours source;
    SetShiftColourSource(&source);
}

}  // namespace ros
