// The numeric and text rules of the runtime that the program's arithmetic
// relies on, in one place: banker's rounding of CInt/CLng, Int as floor,
// the lenient Val, the byte widths of the ANSI code page.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ros::vb {

// Round half to even, as CInt/CLng/CInt do. Values beyond the 32-bit range
// are clamped (the callers only use it on small counts).
qint32 CInt(double x);
qint64 CLng64(double x);
// Floor, as Int does: Int(-1.5) = -2.
double Int(double x);
// Towards zero, as Fix does.
double Fix(double x);
// The leading number of a text, as Val reads it: blanks (spaces, tabs,
// line feeds) are skipped anywhere, the reading stops at the first
// character that cannot continue a number; "&H" and "&O" prefixes read hex
// and octal into the smallest whole type that holds them (&HFFFF is -1,
// &H10000 65536, &HFFFFFFFF -1). No number gives 0, a number too small for
// a Double 0. A number beyond a Long (&H, &O) or a Double (decimal) is the
// runtime's overflow (error 6): ValChecked gives nothing for it, so that a
// box a planner types or pastes into refuses the text with its own words.
// Val never raises (the run and the loads read stored texts through it):
// an overflow reads as no number, 0.
std::optional<double> ValChecked(const QString& s);
double Val(const QString& s);
// Val's whole part as a Long, held at the Long's bounds (never the
// undefined cast of a Double beyond them).
qint32 ValLong(const QString& s);
// Whether a number rounds (CLng) into a Long; beyond it CLng is overflow.
inline bool FitsLong(double x) { return x >= -2147483648.5 && x < 2147483647.5; }
// Round to a number of decimals, halves to even (Round).
double Round(double x, int decimals = 0);

// Left$, Right$, Mid$ with the runtime's clamping of lengths.
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start1, int n = -1);

}  // namespace ros::vb
