// The small value routines every module uses: Null handling, padding by
// byte width for fixed-width reports, loose comparisons, sorting of texts
// and table rows, spreadsheet column letters. None of them reports an
// error: each has a fixed fallback.
#pragma once

#include "platform/os/array2.h"
#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

// Null -> ""; otherwise the value as text.
QString NullToSpc(const Value& v);
// Null -> 0; otherwise the value as a whole number (halves to even); what
// cannot be converted -> 0.
qint32 NullToZero(const Value& v);
// "" -> Null; anything else unchanged.
Value EmptyToNull(const Value& v);
inline bool IsNonZero(qint32 v) { return v != 0; }
inline qint32 BoolToOne(bool b) { return b ? 1 : 0; }
// The value as text when its leading number is not 0, else "".
QString NonZeroOrEmpty(const Value& v);
// True for "1", "yes" and "true" in any case.
bool IsTrueText(const Value& v);
// Trim and reduce inner runs of spaces to one.
QString CollapseSpaces(const QString& s);
// Compare the leading numbers of the texts; ties give the first.
Value MaxVar(const Value& a, const Value& b);
Value MinVar(const Value& a, const Value& b);

// Pad with spaces to a width in CP932 bytes; a negative width gives "", a
// longer text is returned as it is.
QString PadRightB(const QString& s, int width);
QString PadLeftB(const QString& s, int width);
// Report columns by their effect: right-aligned (blanks in front) and
// left-aligned (blanks after), widths in CP932 bytes, never cut, "" for a
// negative width.
QString BlanksInFrontB(const QString& s, int width);
QString BlanksAfterB(const QString& s, int width);
// The value as a whole number padded with spaces to width characters:
// mode "左詰" pads behind, any other mode in front; never cut.
QString FormatPadded(const Value& v, int width, const QString& mode = QString());
// 1 -> A, 27 -> AA, 702 -> ZZ; outside 1..702 the empty text.
QString ColumnLetters(int column);

// Insertion sort of elements first..end, case-insensitive; descending when
// the flag is non-zero; equal texts keep their order. With removeDuplicates
// the sorted run is compacted (case-sensitive comparison with the
// predecessor) and the list shortened behind the last kept element.
void SortStrings(QStringList& values, int descending, int first, bool removeDuplicates);
// Stable insertion sort of rows first..first+count-1 by the key column;
// ascending when the flag is non-zero. Columns 1..colCount move with the
// row; column 0 stays with the position.
void SortRowsByKey(Array2<qint32>& rows, int colCount, int keyCol, int first, int count, int ascending);
// Exchange columns 1..colCount of two rows; column 0 stays.
template <class T>
void ExchangeRows(Array2<T>& a, int r1, int r2, int colCount)
{
    if (r1 == r2 || r1 < 0 || r2 < 0 || r1 > a.rowUpper() || r2 > a.rowUpper()) return;
    const int last = colCount < a.colUpper() ? colCount : a.colUpper();
    for (int c = 1; c <= last; ++c) std::swap(a(r1, c), a(r2, c));
}
template <class T>
void SwapValues(T& a, T& b)
{
    std::swap(a, b);
}

// Cell readers for the master tables: a number (Empty, Null and what cannot
// be read give 0), a text (Null gives "").
inline double cellNumber(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Int: return static_cast<double>(v.asInt());
    case Value::Kind::Real: return v.asReal();
    case Value::Kind::Empty:
    case Value::Kind::Null: return 0;
    default: {
        bool ok = false;
        const double d = v.toReal(&ok);
        return ok ? d : 0;
    }
    }
}
inline qint64 cellInt(const Value& v)
{
    if (v.kind() == Value::Kind::Int) return v.asInt();
    bool ok = false;
    const qint64 i = v.toInt64(&ok);
    return ok ? i : 0;
}
inline QString cellText(const Value& v) { return v.isNull() || v.isEmpty() ? QString() : v.toText(); }
// Whether a cell equals a whole number, as a comparison of values does: a
// number cell by its number, a text cell when it reads as that number.
inline bool cellIs(const Value& v, qint64 n)
{
    switch (v.kind()) {
    case Value::Kind::Int: return v.asInt() == n;
    case Value::Kind::Real: return v.asReal() == static_cast<double>(n);
    case Value::Kind::Empty: return n == 0;
    case Value::Kind::Null: return false;
    default: {
        bool ok = false;
        const double d = v.toReal(&ok);
        return ok && d == static_cast<double>(n);
    }
    }
}

}  // namespace ros
