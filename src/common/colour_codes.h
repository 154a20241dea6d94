// The 46 colour codes of the shift kinds, groups and rest cells, and the
// conversions of colour values. A colour value is red + 256 * green +
// 65536 * blue (red in the low byte). Pure functions; QtCore only.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

// Codes run 0..45.
inline constexpr int kColourCodeCount = 46;

// Code -> colour value. 0 (black) gives 1, so that it differs from "no
// colour"; 1..15 the classic 16-colour palette, 16..45 the fixed table; any
// other code gives 0 (no colour). Codes 19 and 33 give the same colour.
qint32 ColorCodeToRgb(int code);

// The parts of a colour value.
inline int RedOf(qint32 colour) { return colour & 0xFF; }
inline int GreenOf(qint32 colour) { return (colour >> 8) & 0xFF; }
inline int BlueOf(qint32 colour) { return (colour >> 16) & 0xFF; }
inline qint32 RgbValue(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// Each of red, green and blue taken from 255: 1 -> 16777214 and back.
qint32 ComplementColor(qint32 colour);

// Six upper-case hexadecimal digits RRGGBB: 255 -> "FF0000".
QString ColorToHtmlHex(qint32 colour);

// A spreadsheet colour index (of imported data) -> colour code; indexes
// outside the table (1 among them) give 0.
int ExcelColorIndexToCode(int index);

}  // namespace ros
