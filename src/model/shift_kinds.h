// Shift-kind lookups, shift-set masks and the colour codes of the shift
// kinds. All read the in-memory tables (Type_Table, ColorPalette_Table) and
// the rest symbol and rest colour of gSettings; none touches the database.
// A number, name or abbreviation that names no kind gives the fixed
// no-match value of each lookup, never an error.
//
// Shift numbers: the No of a kind (1..31); 0 an empty cell (a rest),
// 100 "-" shown like a rest, 200 "??" reserved but undecided, 999 "*" any
// shift, -1 "Err". Shift position: the 1-based row of a kind in Type_Table.
#pragma once

#include "common/colour_codes.h"
#include "platform/os/array2.h"
#include "platform/os/value.h"

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;

namespace shiftcode {
constexpr qint32 Rest = 0;
constexpr qint32 Marker = 100;  // "-"
constexpr qint32 Undecided = 200;  // "??"
constexpr qint32 Any = 999;  // "*"
constexpr qint32 Error = -1;  // "Err"
}  // namespace shiftcode

// --- lookups by shift number
QString ShiftAbbr(qint32 no);
QString ShiftAbbrOrRest(qint32 no);
QString ShiftNameOf(qint32 no);    // 0 -> ""; no match -> "-1"
QString ShiftNameOfNo(qint32 no);  // no match (0 included) -> ""
int ShiftPosOf(qint32 no);         // 0 and no match -> 0
// A number a cell can show as a kind: a kind of the loaded table or one of
// the display codes ("-", "??", "*"); false for 0 and for a kind that is
// gone.
bool ShiftShown(qint32 no);
qint32 ShiftNoAt(int pos);         // outside the table -> 0
// The kind's hours as stored (7.5 stays 7.5); no match -> 0.
float ShiftHours(qint32 no);
qint32 ShiftInterval(qint32 no);
float ShiftDayValue(qint32 no);
// True for 0, for a kind whose 区分 is 0, and for every number that names
// no kind (the display codes included).
bool IsRestShift(qint32 no);
int ShiftColorCode(qint32 no);

// The same of a problem's own kinds (a run's, whatever is loaded).
QString ShiftAbbr(const Problem& p, qint32 no);
// A kind's 略称 from the problem's table; a number the problem has no kind
// of as ShiftAbbr(no) names it (the display codes, the loaded kinds).
QString KindAbbrOrLoaded(const Problem& p, qint32 no);
int ShiftPosOf(const Problem& p, qint32 no);
qint32 ShiftNoAt(const Problem& p, int pos);
bool IsRestShift(const Problem& p, qint32 no);
qint32 AllShiftsMask(const Problem& p);

// --- lookups by text
// "" and the rest symbol -> 0, "??" -> 200, "*" -> 999, else the kind
// with that abbreviation, -1 when none.
qint32 ShiftNoOfAbbr(const QString& abbr);
// The same for a cell value; a Null value is replaced by "" in place.
qint32 ShiftNoOfAbbr(Value& abbr);
qint32 LookupShiftNoByAbbr(const QString& abbr);
int AbbrColorCode(const QString& abbr);
// "" becomes the rest symbol, in the variable and in the result.
QString EmptyToRestAbbr(QString& text);
qint32 ShiftNoOfName(const QString& name);  // "" -> 0; no match -> -1
qint32 ShiftNoOfName(Value& name);

// --- shift-set masks (bit n-1 stands for kind n, by number or position)
// 2^(n-1) for n in 1..31; 0 for every other n (the display codes included).
qint32 ShiftBit(qint32 n);
qint32 AllShiftsMask();
qint32 AbbrToBit(const QString& abbr);
qint32 AbbrToBitEx(const QString& abbr, int byNumber);
int ShiftNoOfBit(qint32 mask);  // 0 -> 0; one bit -> index+1; several -> 99
QString MaskToAbbr(qint32 mask, const QString& emptyText = QString());
// One bit -> the kind's abbreviation (by number or by position), several
// -> "混"; an empty mask gives "" (its callers show it themselves).
QString BitToAbbrEx(qint32 mask, int byNumber);
int BitIndexOf(qint64 value);  // single bit -> index+1; else -1
// Whether floor(x / v) is odd: with v a power of two, the bit test.
bool BitTest(double x, double v);
bool BitTest(qint64 x, qint64 v);
qint32 BitAndL(qint64 a, qint64 b);  // AND over bits 0..30
int MaskBitCount(qint32 mask, int n);
// Sum of table(i, day) over i in 1..n whose bit i-1 is clear.
qint32 RequiredOutsideMask(qint32 mask, int n, int day, const Array2<qint32>& table);
// Masks stored by shift number <-> by table position (bits of numbers or
// positions that name no kind are dropped).
qint32 MaskNumberToPosition(qint32 mask);
qint32 MaskPositionToNumber(qint32 mask);

// --- colours
int TextColorNoOf(int code);  // the 補色 of the palette row; none -> 0

// Make the loaded kinds and palette the colour source of the windows'
// helpers (common/shift_colours.h). Once, at start-up.
void InstallShiftColours();

}  // namespace ros
