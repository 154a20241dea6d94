/*
 * Holds the spreadsheet model that a window shows: addresses, value formatting, ranges, sheets,
 * workbooks and the application. A Range is a light handle, a sheet pointer and two corners, whose
 * writes go through Worksheet::cellForWrite into one row-major array and are then reported as a
 * block by noteCells. Reports travel as Notices from the sheet through Workbook::notify to the
 * application's listeners, and a report of changed values also marks the sheet dirty. Value reads
 * call ensureCalculated first, which runs the recalculation hooks when the sheet is dirty and the
 * mode is automatic. User edits check protection before writing and then run the edit hook, the
 * recalculation and the change event, in that order.
 */
#include "platform/sheet/workbook.h"

#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/message_text.h"
#include "platform/sheet/cf_formula.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ros::xl {

namespace {

const QString kRangeFailed = QStringLiteral("'Range' メソッドは失敗しました。");

// Being noreturn, it can end a function that must return a value, as Worksheet::range and
// Workbook::name do.
[[noreturn]] void failRange(const QString& what)
{
    throw RosError(err::ApplicationDefined, kRangeFailed + QStringLiteral(" (") + what + QLatin1Char(')'));
}

// One shared blank cell that lives as long as the program, so cellAt can return a reference even
// for a position with no storage behind it.
const Cell& emptyCell()
{
    static const Cell c;
    return c;
}

// The key under which names are stored and looked up: " Total " and "total" fold to the same
// entry.
QString foldName(const QString& n) { return n.trimmed().toCaseFolded(); }

}  // namespace

// ---------------------------------------------------------------- helpers

QString columnName(int column)
{
    if (column < 1 || column > 16384) return QString();
    QString s;
    while (column > 0) {
        // Letters are digits from 1 to 26 with no zero, so 1 is taken off before both the
        // remainder and the division. For 28: 27 % 26 = 1 gives B and 27 / 26 = 1 remains, which
        // gives A, so the result is "AB".
        const int m = (column - 1) % 26;
        s.prepend(QChar('A' + m));
        column = (column - 1) / 26;
    }
    return s;
}

// The reverse of columnName: "AB" is 1 * 26 + 2 = 28. Returns 0 for anything that is not a column,
// which callers test as failure. The limit of three letters keeps the sum small (at most 18278),
// so it cannot overflow before the check against 16384.
int columnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z') return 0;
        n = n * 26 + (u - 'A' + 1);
    }
    return n <= 16384 ? n : 0;
}

// Reads one cell such as "B7" or "$B$7". The whole text must be used up, so "A1B" and "A" are
// refused, and so is row 0. The outputs may already be changed when it returns false: col is set
// before the row is looked at.
static bool parseCellRef(QStringView s, int& row, int& col)
{
    int i = 0;
    if (i < s.size() && s[i] == u'$') ++i;
    const int colStart = i;
    while (i < s.size() && s[i].isLetter() && s[i].unicode() < 128) ++i;
    if (i == colStart) return false;
    col = columnNumber(s.mid(colStart, i - colStart).toString());
    if (col == 0) return false;
    if (i < s.size() && s[i] == u'$') ++i;
    if (i >= s.size()) return false;
    const int rowStart = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
    if (i != s.size() || i == rowStart) return false;
    bool ok = false;
    row = s.mid(rowStart).toInt(&ok);
    return ok && row >= 1 && row <= 1048576;
}

namespace {
// "A:C" (whole columns) or "3:5" (whole rows); dollar signs allowed.
bool parseWholeLines(const QString& t, int& row1, int& col1, int& row2, int& col2)
{
    // Dollar signs are dropped before the split, so "$A:$C" reads as "A:C". A reference such as
    // "A1:B2" fails here because "A1" is neither a number nor a column, and parseAddress then
    // tries it as two cells. A mix such as "A:3" fails as well.
    const QStringList parts = QString(t).remove(QLatin1Char('$')).split(QLatin1Char(':'));
    if (parts.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    const int a = parts[0].toInt(&ok1), b = parts[1].toInt(&ok2);
    if (ok1 && ok2) {
        if (a < 1 || b < 1 || a > 1048576 || b > 1048576) return false;
        row1 = std::min(a, b);
        row2 = std::max(a, b);
        // The ends are the largest sheet possible, not those of a particular sheet;
        // Worksheet::tryRange recognises these values and cuts them to its own size.
        col1 = 1;
        col2 = 16384;
        return true;
    }
    const int c1 = columnNumber(parts[0]), c2 = columnNumber(parts[1]);
    if (!c1 || !c2) return false;
    col1 = std::min(c1, c2);
    col2 = std::max(c1, c2);
    row1 = 1;
    row2 = 1048576;
    return true;
}
}  // namespace

// Gives the corners in ascending order whichever way they were written: "C5:A2" becomes rows 2 to
// 5 and columns 1 to 3. A single cell comes back with both corners equal. On false the outputs may
// be partly filled and must not be used.
bool parseAddress(const QString& text, int& row1, int& col1, int& row2, int& col2)
{
    const QString t = text.trimmed();
    if (parseWholeLines(t, row1, col1, row2, col2)) return true;
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        if (!parseCellRef(t, row1, col1)) return false;
        row2 = row1;
        col2 = col1;
        return true;
    }
    if (!parseCellRef(QStringView(t).left(colon), row1, col1)) return false;
    if (!parseCellRef(QStringView(t).mid(colon + 1), row2, col2)) return false;
    if (row2 < row1) std::swap(row1, row2);
    if (col2 < col1) std::swap(col1, col2);
    return true;
}

namespace {

QString formatNumber(double d, const QString& f)
{
    // "0", "0.0", "#,##0", "#,##0.00", "0%"
    const bool percent = f.endsWith(QLatin1Char('%'));
    // Scaled before the rounding below, so 0.256 under "0%" becomes 25.6 and then "26%", while
    // "0.0%" keeps "25.6%".
    if (percent) d *= 100;
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Counts the run of 0 and # after the point and stops at any other character, such as the
    // percent sign: "#,##0.00" gives 2.
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < f.size() && (f[i] == u'0' || f[i] == u'#'); ++i) ++decimals;
    QString s = QString::number(d, 'f', decimals);
    if (f.contains(QLatin1Char(','))) {
        // The sign is taken off while commas go in; otherwise "-123" would have four characters
        // before the point and become "-,123".
        const bool neg = s.startsWith(QLatin1Char('-'));
        if (neg) s.remove(0, 1);
        qsizetype intEnd = s.indexOf(QLatin1Char('.'));
        if (intEnd < 0) intEnd = s.size();
        // Works from the right, so an insertion does not move the positions still to come. For
        // "1234567" commas go in at 4 and then at 1, giving "1,234,567"; i > 0 prevents a leading
        // comma.
        for (qsizetype i = intEnd - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
        if (neg) s.prepend(QLatin1Char('-'));
    }
    if (percent) s += QLatin1Char('%');
    return s;
}

// A loose test: a single one of these letters is enough. "General" passes too because of its "a",
// so formatValue must settle the general case before it asks.
bool isDatePattern(const QString& f)
{
    for (QChar ch : f) {
        const char16_t u = ch.toLower().unicode();
        if (u == 'y' || u == 'm' || u == 'd' || u == 'a' || u == 'h') return true;
    }
    return false;
}

bool isNumberPattern(const QString& f)
{
    // Compiled once for the program. It wants a final 0 in the integer part, then optional
    // decimals and an optional percent sign, so "#,##0.00" and "0%" match and "yyyy/m/d" does not.
    static const QRegularExpression re(QStringLiteral("^[#0,]*0(\\.[0#]+)?%?$"));
    return re.match(f).hasMatch();
}

}  // namespace

// Makes the text a cell shows. Drawing is not its only user: Worksheet::text, find, replace and
// the tab-separated copy go through it, so a change here also changes what a search matches.
QString formatValue(const Value& v, const QString& numberFormat)
{
    const QString& f = numberFormat;
    // three empty sections: the value is there but shows nothing (a cell
    // that only a control reads)
    if (f == u";;;") return QString();
    const bool general = f.isEmpty() || f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || f == u"@";
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return QString();
    case Value::Kind::Bool: return v.asBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::Text: return v.asText();
    case Value::Kind::DateTime: {
        const QDateTime& dt = v.asDateTime();
        // A date under a number format still shows as a date, in one of the default forms below,
        // and not as a serial number.
        if (general || !isDatePattern(f)) {
            // The base date stands for "no date", so a value on that day shows only its time; a
            // value at midnight on another day shows only its date.
            if (dt.date() == baseDate()) return dt.time().toString(QStringLiteral("H:mm"));
            if (dt.time() == QTime(0, 0)) return jdate::format(dt, QStringLiteral("yyyy/m/d"));
            return jdate::format(dt, QStringLiteral("yyyy/m/d h:nn"));
        }
        return jdate::format(dt, f);
    }
    case Value::Kind::Int:
    case Value::Kind::Real:
        if (!general) {
            // The strict number test comes before the loose date test. A format that is neither
            // falls through to the plain text of the value.
            if (isNumberPattern(f)) return formatNumber(v.toReal(), f);
            if (isDatePattern(f)) {
                const double serial = v.toReal();
                // The whole part counts days from the base date and the fraction is the time of
                // day: 1.5 is one day later plus 43200000 ms, which is noon. Floor keeps the
                // fraction positive for negative serials: -0.25 is the day before at 18:00.
                const QDateTime dt(baseDate().addDays(qint64(std::floor(serial))), QTime(0, 0));
                return jdate::format(dt.addMSecs(qint64((serial - std::floor(serial)) * 86400000.0)), f);
            }
        }
        return v.toText();
    }
    return v.toText();
}

// ---------------------------------------------------------------- Range

Range::Range(Worksheet* sheet, int row1, int col1, int row2, int col2)
    : sheet_(sheet), r1_(std::min(row1, row2)), c1_(std::min(col1, col2)), r2_(std::max(row1, row2)),
      c2_(std::max(col1, col2))
{
}

// The gate for a Range that has no sheet: methods that reach the sheet through it raise
// ObjectRequired instead of following a null pointer.
Worksheet& Range::worksheet() const
{
    if (!sheet_) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。"));
    return *sheet_;
}

// Counts from 1 at the range's top-left cell and is not limited to the range: cell(0, 1) is the
// cell above it. Only the edges of the sheet stop it, through block.
Range Range::cell(int row, int col) const
{
    const int r = r1_ + row - 1, c = c1_ + col - 1;
    return worksheet().block(r, c, r, c);
}

// Keeps the size of the range; throws if either corner would leave the sheet.
Range Range::offset(int rows, int cols) const { return worksheet().block(r1_ + rows, c1_ + cols, r2_ + rows, c2_ + cols); }

Range Range::resize(int rows, int cols) const
{
    if (rows < 1 || cols < 1) failRange(QStringLiteral("Resize %1, %2").arg(rows).arg(cols));
    return worksheet().block(r1_, c1_, r1_ + rows - 1, c1_ + cols - 1);
}

Range Range::entireRows() const { return worksheet().block(r1_, 1, r2_, sheet_->maxColumns()); }
Range Range::entireColumns() const { return worksheet().block(1, c1_, sheet_->maxRows(), c2_); }

QString Range::address(bool rowAbsolute, bool columnAbsolute) const
{
    // The dollar before the letters follows columnAbsolute and the one before the number follows
    // rowAbsolute, so B3 with only the column absolute is "$B3".
    auto one = [&](int r, int c) {
        return (columnAbsolute ? QStringLiteral("$") : QString()) + columnName(c) +
               (rowAbsolute ? QStringLiteral("$") : QString()) + QString::number(r);
    };
    if (r1_ == r2_ && c1_ == c2_) return one(r1_, c1_);
    return one(r1_, c1_) + QLatin1Char(':') + one(r2_, c2_);
}

// For a block of several cells this is the top-left one only; values() reads the whole block.
Value Range::value() const { return worksheet().value(r1_, c1_); }
QString Range::text() const { return worksheet().text(r1_, c1_); }

namespace {
// Whole rows or columns reach the sheet's last row or column: treat them
// within the used area only (everything beyond is empty and unformatted).
int clampEnd(int end, int maxEnd, int used) { return end == maxEnd ? std::min(end, std::max(used, 1)) : end; }
}  // namespace

void Range::setValue(const Value& v) const
{
    Worksheet& s = worksheet();
    // Writing to a whole column of a sheet with 20 used rows stops at row 20 instead of allocating
    // the rest; on an empty sheet it still writes row 1. An end short of the sheet's last row or
    // column is kept as given.
    const int rEnd = clampEnd(r2_, s.maxRows(), s.usedRows()), cEnd = clampEnd(c2_, s.maxColumns(), s.usedColumns());
    for (int r = r1_; r <= rEnd; ++r)
        for (int c = c1_; c <= cEnd; ++c) s.cellForWrite(r, c).value = v;
    // One notice for the whole block, after the last write, so listeners never see it half filled
    // and are not called once per cell.
    s.noteCells(r1_, c1_, rEnd, cEnd);
}

Array2<Value> Range::values() const
{
    Worksheet& s = worksheet();
    // Calculates once up front and then reads through cellAt, which saves the check that
    // Worksheet::value makes for each cell. Positions past the storage read as empty.
    s.ensureCalculated();
    Array2<Value> out(rowCount(), columnCount());
    for (int r = r1_; r <= r2_; ++r)
        for (int c = c1_; c <= c2_; ++c) out(r - r1_ + 1, c - c1_ + 1) = s.cellAt(r, c).value;
    return out;
}

void Range::setValues(const Array2<Value>& block) const
{
    Worksheet& s = worksheet();
    // The smaller of the range and the array decides: cells of the range beyond the array keep
    // their values, and surplus array elements are ignored.
    const int rows = std::min(rowCount(), block.rowUpper());
    const int cols = std::min(columnCount(), block.colUpper());
    if (rows < 1 || cols < 1) return;
    // Makes room for the block in one step, so the storage is not reallocated several times inside
    // the loop.
    s.grow(r1_ + rows - 1, c1_ + cols - 1);
    for (int i = 1; i <= rows; ++i) {
        // The row pointer is indexed from 1, like the array itself.
        const Value* src = block.row(i);
        for (int j = 1; j <= cols; ++j) s.cellForWrite(r1_ + i - 1, c1_ + j - 1).value = src[j];
    }
    s.noteCells(r1_, c1_, r1_ + rows - 1, c1_ + cols - 1);
}

// Stores empty values and leaves the formats alone; clearFormats is its counterpart.
void Range::clearContents() const { setValue(Value()); }

void Range::clearFormats() const
{
    Worksheet& s = worksheet();
    // Cells past the used area still have the default format, because getting a cell for writing
    // always extends that area. There is nothing to reset there.
    const int rEnd = std::min(r2_, s.usedRows()), cEnd = std::min(c2_, s.usedColumns());
    for (int r = r1_; r <= rEnd; ++r)
        for (int c = c1_; c <= cEnd; ++c) s.cellForWrite(r, c).format = CellFormat();
    s.noteCells(r1_, c1_, r2_, c2_, false);
}

const CellFormat& Range::format() const { return worksheet().format(r1_, c1_); }

namespace {
// The common path of the format setters below: f changes each cell's format in place, then one
// notice goes out with valuesChanged false, so formatting alone does not cause a recalculation. A
// formatted cell counts as used even when it has no value.
template <class F>
void eachFormat(const Range& r, F&& f)
{
    Worksheet& s = r.worksheet();
    const int rEnd = clampEnd(r.lastRow(), s.maxRows(), s.usedRows());
    const int cEnd = clampEnd(r.lastColumn(), s.maxColumns(), s.usedColumns());
    for (int row = r.row(); row <= rEnd; ++row)
        for (int col = r.column(); col <= cEnd; ++col) f(s.formatForWrite(row, col));
    s.noteCells(r.row(), r.column(), rEnd, cEnd, false);
}
}  // namespace

void Range::setFill(Color c) const { eachFormat(*this, [c](CellFormat& f) { f.fill = c; }); }
void Range::setFontColor(Color c) const { eachFormat(*this, [c](CellFormat& f) { f.fontColor = c; }); }
void Range::setFont(const Font& font) const { eachFormat(*this, [&font](CellFormat& f) { f.font = font; }); }
void Range::setBold(bool on) const { eachFormat(*this, [on](CellFormat& f) { f.font.bold = on; }); }
void Range::setFontSize(double size) const { eachFormat(*this, [size](CellFormat& f) { f.font.size = size; }); }
void Range::setHAlign(int a) const { eachFormat(*this, [a](CellFormat& f) { f.hAlign = a; }); }
void Range::setVAlign(int a) const { eachFormat(*this, [a](CellFormat& f) { f.vAlign = a; }); }
void Range::setWrap(bool on) const { eachFormat(*this, [on](CellFormat& f) { f.wrap = on; }); }
void Range::setNumberFormat(const QString& nf) const { eachFormat(*this, [&nf](CellFormat& f) { f.numberFormat = nf; }); }
void Range::setLocked(bool on) const { eachFormat(*this, [on](CellFormat& f) { f.locked = on; }); }
void Range::applyFormat(const FormatPatch& p) const { eachFormat(*this, [&p](CellFormat& f) { p.applyTo(f); }); }

void Range::setBorder(BorderIndex which, const Border& b) const
{
    Worksheet& s = worksheet();
    switch (which) {
    case BorderIndex::DiagonalDown:
    case BorderIndex::DiagonalUp: return;  // diagonals are not drawn
    case BorderIndex::EdgeLeft:
        for (int r = r1_; r <= r2_; ++r) s.setEdge(r, c1_, Left, b);
        break;
    case BorderIndex::EdgeRight:
        for (int r = r1_; r <= r2_; ++r) s.setEdge(r, c2_, Right, b);
        break;
    case BorderIndex::EdgeTop:
        for (int c = c1_; c <= c2_; ++c) s.setEdge(r1_, c, Top, b);
        break;
    case BorderIndex::EdgeBottom:
        for (int c = c1_; c <= c2_; ++c) s.setEdge(r2_, c, Bottom, b);
        break;
    // Draws on the right edge of each column except the last, so a range of one column gets no
    // inner line. InsideHorizontal does the same with rows.
    case BorderIndex::InsideVertical:
        for (int r = r1_; r <= r2_; ++r)
            for (int c = c1_; c < c2_; ++c) s.setEdge(r, c, Right, b);
        break;
    case BorderIndex::InsideHorizontal:
        for (int r = r1_; r < r2_; ++r)
            for (int c = c1_; c <= c2_; ++c) s.setEdge(r, c, Bottom, b);
        break;
    }
    // setEdge also changes the cells that touch the block from outside, so the notice reaches one
    // cell further on each side, kept within the sheet.
    s.noteCells(std::max(1, r1_ - 1), std::max(1, c1_ - 1), std::min(s.maxRows(), r2_ + 1),
                std::min(s.maxColumns(), c2_ + 1), false);
}

// Looks at a single cell and does not check that the edge is uniform: the top-left cell for most
// edges, the bottom-left one for the bottom and the top-right one for the right. Inner lines are
// read from the right and bottom edges, where setBorder puts them.
Border Range::border(BorderIndex which) const
{
    const CellFormat& f = format();
    switch (which) {
    case BorderIndex::EdgeLeft: return f.edges[Left];
    case BorderIndex::EdgeTop: return f.edges[Top];
    case BorderIndex::EdgeBottom: return worksheet().format(r2_, c1_).edges[Bottom];
    case BorderIndex::EdgeRight: return worksheet().format(r1_, c2_).edges[Right];
    case BorderIndex::InsideVertical: return f.edges[Right];
    case BorderIndex::InsideHorizontal: return f.edges[Bottom];
    default: return Border();
    }
}

void Range::setAllBorders(const Border& b) const
{
    for (BorderIndex i : {BorderIndex::EdgeLeft, BorderIndex::EdgeTop, BorderIndex::EdgeBottom, BorderIndex::EdgeRight,
                          BorderIndex::InsideVertical, BorderIndex::InsideHorizontal})
        setBorder(i, b);
}

void Range::borderAround(const Border& b) const
{
    for (BorderIndex i : {BorderIndex::EdgeLeft, BorderIndex::EdgeTop, BorderIndex::EdgeBottom, BorderIndex::EdgeRight})
        setBorder(i, b);
}

void Range::setColumnWidth(double chars) const
{
    for (int c = c1_; c <= c2_; ++c) worksheet().setColumnWidth(c, chars);
}
void Range::setRowHeight(double points) const
{
    for (int r = r1_; r <= r2_; ++r) worksheet().setRowHeight(r, points);
}
void Range::setColumnsHidden(bool hidden) const
{
    for (int c = c1_; c <= c2_; ++c) worksheet().setColumnHidden(c, hidden);
}
void Range::setRowsHidden(bool hidden) const
{
    for (int r = r1_; r <= r2_; ++r) worksheet().setRowHidden(r, hidden);
}
void Range::merge() const { worksheet().merge(*this); }

namespace {
bool textMatches(const QString& cellText, const QString& what, const Range::FindOptions& o)
{
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (o.wholeCell) return cellText.compare(what, cs) == 0;
    // An empty search matches only empty text here; contains() would find it in any text.
    return what.isEmpty() ? cellText.isEmpty() : cellText.contains(what, cs);
}

// Whether a cell's displayed text matches, without building the text for
// the common cases (a plain text, an empty cell).
bool cellMatches(const Cell& cell, const QString& what, const Range::FindOptions& o)
{
    const Value& v = cell.value;
    if (v.isEmpty() || v.isNull()) return what.isEmpty();
    if (v.isText()) {
        // With whole-cell matching a different length settles the answer before any characters are
        // compared.
        if (o.wholeCell && v.asText().size() != what.size()) return false;
        return textMatches(v.asText(), what, o);
    }
    // Other kinds are searched as they are shown, not as stored: 0.5 formatted "0%" is found by
    // "50%" and not by "0.5".
    return textMatches(formatValue(v, cell.format.numberFormat), what, o);
}
}  // namespace

// Goes row by row from the top-left cell, left to right within a row, and returns the first match
// as a range of one cell, or nullopt when there is none.
std::optional<Range> Range::find(const QString& what, const FindOptions& o) const
{
    Worksheet& s = worksheet();
    s.ensureCalculated();
    // Beyond the used area every cell is empty: only an empty search can
    // match there.
    const int rEnd = what.isEmpty() ? r2_ : std::min(r2_, s.usedRows());
    const int cEnd = what.isEmpty() ? c2_ : std::min(c2_, s.usedColumns());
    for (int r = r1_; r <= rEnd; ++r)
        for (int c = c1_; c <= cEnd; ++c) {
            const Cell& cell = s.cellAt(r, c);
            if (o.searchFormat && !o.searchFormat->matches(cell.format)) continue;
            if (cellMatches(cell, what, o)) return s.block(r, c, r, c);
        }
    return std::nullopt;
}

// Returns the number of cells changed. Matching follows the same rules as find, so both pick the
// same cells for the same options.
int Range::replace(const QString& what, const QString& replacement, const FindOptions& o,
                   const FormatPatch* replaceFormat) const
{
    Worksheet& s = worksheet();
    s.ensureCalculated();
    // A replacement format with an empty replacement text means "format only": the values stay,
    // and the notice at the end does not mark the sheet dirty.
    const bool keepText = replaceFormat && replacement.isEmpty();
    // An empty search matches empty cells: keep it inside the used area
    // plus the block itself, never the whole sheet beyond the block.
    const int rEnd = what.isEmpty() ? r2_ : std::min(r2_, s.usedRows());
    const int cEnd = what.isEmpty() ? c2_ : std::min(c2_, s.usedColumns());
    int n = 0;
    // The smallest block around the changed cells. It starts inside out, so the first match sets
    // all four sides; it is used only when something matched.
    int minR = INT_MAX, minC = INT_MAX, maxR = 0, maxC = 0;
    for (int r = r1_; r <= rEnd; ++r)
        for (int c = c1_; c <= cEnd; ++c) {
            const Cell& cell = s.cellAt(r, c);
            if (o.searchFormat && !o.searchFormat->matches(cell.format)) continue;
            if (!cellMatches(cell, what, o)) continue;
            // This may grow the storage and move the cells, so the reference `cell` must not be
            // read after this line.
            Cell& w = s.cellForWrite(r, c);
            if (!keepText) {
                // A whole-cell match or an empty search replaces the entire value, and an empty
                // replacement leaves a truly empty cell. Otherwise the shown text is edited and
                // stored back: 1200 shown as "1,200", with "1" replaced by "2", becomes "2,200",
                // built from that text and not from the number.
                if (o.wholeCell || what.isEmpty())
                    w.value = replacement.isEmpty() ? Value() : Value(replacement);
                else
                    w.value = Value(formatValue(w.value, w.format.numberFormat)
                                        .replace(what, replacement, o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
            }
            if (replaceFormat) replaceFormat->applyTo(w.format);
            ++n;
            minR = std::min(minR, r);
            minC = std::min(minC, c);
            maxR = std::max(maxR, r);
            maxC = std::max(maxC, c);
        }
    if (n) s.noteCells(minR, minC, maxR, maxC, !keepText);
    return n;
}

QString Range::toTabText() const
{
    Worksheet& s = worksheet();
    QString out;
    for (int r = r1_; r <= r2_; ++r) {
        for (int c = c1_; c <= c2_; ++c) {
            if (c > c1_) out += QLatin1Char('\t');
            QString t = s.text(r, c);
            // A text holding a tab, a line feed or a quote would break the table, so it is put in
            // quotes with inner quotes doubled: a"b becomes "a""b".
            if (t.contains(QLatin1Char('\t')) || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('"')))
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            out += t;
        }
        // The last row gets its line end too, so the number of line ends outside quotes equals the
        // number of rows.
        out += QStringLiteral("\r\n");
    }
    return out;
}

void Range::copy() const
{
    Application& app = worksheet().application();
    app.toClipboard(toTabText());
    app.setCutCopyMode(true);
}

void Range::select() const { worksheet().select(*this); }

std::optional<Range> intersect(const Range& a, const Range& b)
{
    // b needs no test of its own: it has to name the same sheet as a. A1:C3 and B2:D5 meet in
    // B2:C3; ranges that do not share a cell give nullopt.
    if (!a.isValid() || a.sheet() != b.sheet()) return std::nullopt;
    const int r1 = std::max(a.row(), b.row()), c1 = std::max(a.column(), b.column());
    const int r2 = std::min(a.lastRow(), b.lastRow()), c2 = std::min(a.lastColumn(), b.lastColumn());
    if (r1 > r2 || c1 > c2) return std::nullopt;
    return Range(a.sheet(), r1, c1, r2, c2);
}

// ---------------------------------------------------------------- Worksheet

Worksheet::Worksheet(Workbook* book, const QString& name, int maxRows, int maxCols)
    : book_(book), name_(name), maxRows_(std::clamp(maxRows, 1, 1048576)), maxCols_(std::clamp(maxCols, 1, 16384))
{
    selection_ = Range(this, 1, 1, 1, 1);
}

Application& Worksheet::application() const { return book_->application(); }

void Worksheet::setName(const QString& n)
{
    name_ = n;
    book_->notify({Notice::Sheets, book_, this});
}

void Worksheet::setVisible(bool v)
{
    visible_ = v;
    book_->notify({Notice::Sheets, book_, this});
}

// The bounds check that cellForWrite does not make. Public writers call it, or get their range
// from block, before they compute an index into the storage.
void Worksheet::checkCell(int row, int col) const
{
    if (row < 1 || col < 1 || row > maxRows_ || col > maxCols_)
        failRange(QStringLiteral("%1 行 %2 列はシートの外です").arg(row).arg(col));
}

// Both corners are checked, and they may come in either order because the Range constructor sorts
// them.
Range Worksheet::block(int row1, int col1, int row2, int col2)
{
    checkCell(row1, col1);
    checkCell(row2, col2);
    return Range(this, row1, col1, row2, col2);
}

Range Worksheet::cells(int row, int col) { return block(row, col, row, col); }

// Tries the text as an address first and as a defined name only when that fails, so a name that
// reads like an address, such as AB1, cannot be reached through here.
std::optional<Range> Worksheet::tryRange(const QString& ref)
{
    int r1, c1, r2, c2;
    if (parseAddress(ref, r1, c1, r2, c2)) {
        // whole rows / columns end at this sheet's last column / row
        if (c2 == 16384 && c1 == 1) c2 = maxCols_;
        // "A:C" on a sheet of 200 rows ends at row 200 instead of being refused for its row
        // 1048576.
        if (r2 == 1048576 && r1 == 1) r2 = maxRows_;
        // Checking the far corner is enough, since parseAddress puts the corners in order. An
        // address off the sheet gives nullopt without trying the names.
        if (r2 > maxRows_ || c2 > maxCols_) return std::nullopt;
        return Range(this, r1, c1, r2, c2);
    }
    auto named = book_->findName(ref);
    // A name that points to another sheet of the workbook does not count as a range of this one.
    if (named && named->sheet() == this) return named;
    return std::nullopt;
}

Range Worksheet::range(const QString& ref)
{
    if (auto r = tryRange(ref)) return *r;
    failRange(name_ + QLatin1Char('!') + ref);
}

// Takes the size needed, not an increment, and never shrinks. Callers must stay within maxRows_
// and maxCols_, because the new size is capped there. A reference to a cell taken earlier is
// invalid once this has grown the storage.
void Worksheet::grow(int rows, int cols)
{
    if (rows <= allocRows_ && cols <= allocCols_) return;
    // Rows grow by half plus 16, so filling a sheet downwards does not copy it at each row: with
    // 100 rows, asking for 101 gives 166.
    const int newRows =
        rows <= allocRows_ ? allocRows_ : std::min(maxRows_, std::max(rows, allocRows_ + allocRows_ / 2 + 16));
    // Columns start at 64 or more, which spares narrow sheets from repeated widening.
    const int newCols =
        cols <= allocCols_ ? allocCols_ : std::min(maxCols_, std::max({cols, 64, allocCols_ + allocCols_ / 2}));
    std::vector<Cell> fresh(size_t(newRows) * size_t(newCols));
    // Cells are moved one at a time because a wider row shifts the index of those in later rows.
    // allocCols_ must keep its old value until this is done.
    for (int r = 0; r < allocRows_; ++r)
        for (int c = 0; c < allocCols_; ++c)
            fresh[size_t(r) * newCols + c] = std::move(cells_[size_t(r) * allocCols_ + c]);
    cells_ = std::move(fresh);
    allocRows_ = newRows;
    allocCols_ = newCols;
}

// Merely asking for the cell extends the used area, even if nothing is stored in it. The position
// must have been checked, and the reference holds only until the storage next grows.
Cell& Worksheet::cellForWrite(int row, int col)
{
    if (row > allocRows_ || col > allocCols_) grow(row, col);
    usedRows_ = std::max(usedRows_, row);
    usedCols_ = std::max(usedCols_, col);
    // Positions count from 1 and the storage from 0: with 64 columns allocated, row 2, column 3 is
    // element 1 * 64 + 2 = 66.
    return cells_[size_t(row - 1) * allocCols_ + (col - 1)];
}

// Never throws and never calculates: a position outside the storage reads as the shared blank
// cell. Callers that want computed values call ensureCalculated before it.
const Cell& Worksheet::cellAt(int row, int col)
{
    if (row < 1 || col < 1 || row > allocRows_ || col > allocCols_) return emptyCell();
    return cells_[size_t(row - 1) * allocCols_ + (col - 1)];
}

void Worksheet::ensureCalculated()
{
    // Skips the work when nothing has changed, when a hook reads cells during a recalculation, and
    // when the mode is not automatic. In that last case the sheet stays dirty, so a read after
    // switching back to automatic catches up.
    if (!dirty_ || inRecalc_ || application().calculation() != calc::Automatic) return;
    // A read never fails because a computed cell could not be computed (a
    // formula shows an error value instead); the error is kept.
    try {
        // No calculate event is raised for a recalculation that a read sets off. Since recalc
        // clears dirty_ before it runs the hooks, a failed calculation is not tried again on each
        // read but only after the next change.
        recalc(false);
        calcError_.clear();
    } catch (const RosError& e) {
        calcError_ = e.text();
    } catch (const std::exception& e) {
        calcError_ = QString::fromUtf8(e.what());
    }
}

void Worksheet::recalc(bool raiseEvent)
{
    // Stops a hook that asks for a calculation of its own sheet from recursing.
    if (inRecalc_) return;
    inRecalc_ = true;
    // Cleared before the hooks run. What they write does not set it again, because noteCells
    // leaves it alone while inRecalc_ is set.
    dirty_ = false;
    // Resets the flag when a hook or an event handler throws; otherwise the sheet would never
    // calculate again.
    struct Guard {
        bool& f;
        ~Guard() { f = false; }
    } guard{inRecalc_};
    // The sheet's hook goes first, so the workbook's hook can build on its results.
    if (recalcHook_) recalcHook_(*this);
    if (book_->recalcHook_) book_->recalcHook_(*this);
    // The flag is still set during the event, so a handler that calls calculate() on this sheet
    // returns without doing anything.
    if (raiseEvent) application().raiseSheetCalculate(*this);
}

void Worksheet::calculate() { recalc(true); }

Value Worksheet::value(int row, int col)
{
    ensureCalculated();
    return cellAt(row, col).value;
}

QString Worksheet::text(int row, int col)
{
    ensureCalculated();
    const Cell& c = cellAt(row, col);
    return formatValue(c.value, c.format.numberFormat);
}

void Worksheet::setValue(int row, int col, const Value& v)
{
    checkCell(row, col);
    cellForWrite(row, col).value = v;
    noteCells(row, col, row, col);
}

const CellFormat& Worksheet::format(int row, int col) { return cellAt(row, col).format; }

CellFormat& Worksheet::formatForWrite(int row, int col)
{
    checkCell(row, col);
    return cellForWrite(row, col).format;
}

// Gives the cell's format with the conditional colours laid over it. The result points at the
// stored format, so it must be used before a write can grow the storage.
DisplayStyle Worksheet::displayStyle(int row, int col)
{
    ensureCalculated();
    const CellFormat& f = cellAt(row, col).format;
    DisplayStyle d{&f, f.fill, f.fontColor};
    for (const FormatCondition& fc : conditions_) {
        if (!fc.appliesTo.contains(row, col) || !fc.formula) continue;
        if (fc.formula->isTrue(row, col)) {
            // A condition replaces only the colours it defines; a missing one leaves the cell's
            // own colour.
            if (fc.fill) d.fill = *fc.fill;
            if (fc.fontColor) d.fontColor = *fc.fontColor;
            break;  // the first true condition wins
        }
    }
    return d;
}

// A line belongs to both cells it separates: the right edge of B2 is also stored as the left edge
// of C2, so either side can be read. At the sheet's border there is no neighbour. Each format is
// fetched anew, because fetching one may move the storage.
void Worksheet::setEdge(int row, int col, Edge e, const Border& b)
{
    formatForWrite(row, col).edges[e] = b;
    // The touching edge of the neighbour is the same line.
    switch (e) {
    case Left:
        if (col > 1) formatForWrite(row, col - 1).edges[Right] = b;
        break;
    case Right:
        if (col < maxCols_) formatForWrite(row, col + 1).edges[Left] = b;
        break;
    case Top:
        if (row > 1) formatForWrite(row - 1, col).edges[Bottom] = b;
        break;
    case Bottom:
        if (row < maxRows_) formatForWrite(row + 1, col).edges[Top] = b;
        break;
    }
}

double Worksheet::columnWidth(int col) const
{
    // Zero, or a column past the end of the list, means "no width of its own" and falls back to
    // the standard width. The list reaches only as far as the highest column ever set.
    const double w = col >= 1 && col <= int(colWidths_.size()) ? colWidths_[col - 1] : 0;
    return w > 0 ? w : standardWidth_;
}

double Worksheet::rowHeight(int row) const
{
    const double h = row >= 1 && row <= int(rowHeights_.size()) ? rowHeights_[row - 1] : 0;
    return h > 0 ? h : standardHeight_;
}

void Worksheet::setColumnWidth(int col, double chars)
{
    checkCell(1, col);
    if (int(colWidths_.size()) < col) colWidths_.resize(col, 0);
    colWidths_[col - 1] = std::clamp(chars, 0.0, 255.0);
    // A width of zero hides the column. As the stored 0 also means "standard", showing the column
    // again later brings it back at the standard width. Row heights work the same way.
    if (chars <= 0) setColumnHidden(col, true);
    noteLayout();
}

void Worksheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    if (int(rowHeights_.size()) < row) rowHeights_.resize(row, 0);
    rowHeights_[row - 1] = std::clamp(points, 0.0, 409.0);
    if (points <= 0) setRowHidden(row, true);
    noteLayout();
}

void Worksheet::setStandardWidth(double chars)
{
    // Kept above zero because it is the fallback for columns without a width of their own.
    standardWidth_ = std::clamp(chars, 0.5, 255.0);
    noteLayout();
}

void Worksheet::setStandardHeight(double points)
{
    standardHeight_ = std::clamp(points, 1.0, 409.0);
    noteLayout();
}

bool Worksheet::isColumnHidden(int col) const { return col >= 1 && col <= int(colHidden_.size()) && colHidden_[col - 1]; }
bool Worksheet::isRowHidden(int row) const { return row >= 1 && row <= int(rowHidden_.size()) && rowHidden_[row - 1]; }

void Worksheet::setColumnHidden(int col, bool hidden)
{
    checkCell(1, col);
    if (int(colHidden_.size()) < col) colHidden_.resize(col, 0);
    colHidden_[col - 1] = hidden;
    noteLayout();
}

void Worksheet::setRowHidden(int row, bool hidden)
{
    checkCell(row, 1);
    if (int(rowHidden_.size()) < row) rowHidden_.resize(row, 0);
    rowHidden_[row - 1] = hidden;
    noteLayout();
}

void Worksheet::setStandardFont(const Font& f)
{
    standardFont_ = f;
    noteLayout();
}

void Worksheet::merge(const Range& r)
{
    // A range of another sheet or of a single cell is ignored without an error.
    if (r.sheet() != this || r.count() < 2) return;
    const QRect rect = r.rect();
    // Merged areas never overlap: an older one that shares even one cell with the new one is
    // dropped as a whole.
    merges_.erase(std::remove_if(merges_.begin(), merges_.end(), [&](const QRect& m) { return m.intersects(rect); }),
                  merges_.end());
    merges_.append(rect);
    // Touches the last cell so that the used area covers the whole merged block, even if only its
    // first cell has a value. The values of the cells are left as they are.
    cellForWrite(r.lastRow(), r.lastColumn());
    noteLayout();
}

void Worksheet::protect(const Protection& p)
{
    protection_ = p;
    noteLayout();
}

void Worksheet::unprotect(const QString& password)
{
    // A wrong password throws and leaves the protection on; with no password set, whatever is
    // passed is accepted.
    if (!protection_.password.isEmpty() && password != protection_.password)
        throw RosError(err::ApplicationDefined, QStringLiteral("指定されたパスワードが正しくありません。"));
    protection_ = Protection();
    noteLayout();
}

// A locked cell is closed only while contents are protected. Program writes such as setValue do
// not ask this.
bool Worksheet::userCanEdit(int row, int col)
{
    return !protection_.contents || !cellAt(row, col).format.locked;
}

bool Worksheet::userCanSelect(int row, int col)
{
    // Without protection, enableSelection_ has no effect.
    if (!isProtected()) return true;
    if (enableSelection_ == selection::NoSelection) return false;
    if (enableSelection_ == selection::UnlockedCells) return !cellAt(row, col).format.locked;
    return true;
}

// All or nothing: one locked cell refuses the block, and the paste methods ask before they write,
// so a refused paste leaves the sheet unchanged.
bool Worksheet::blockEditable(int row1, int col1, int row2, int col2)
{
    if (!protection_.contents) return true;
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (cellAt(r, c).format.locked) return false;
    return true;
}

// Runs after the values are stored. The edit hook can still adjust cells, the recalculation then
// includes its changes, and handlers of the change event see computed results. The calculate event
// therefore comes before the change event.
void Worksheet::afterUserWrite(const Range& target)
{
    if (editHook_) editHook_(*this, target);
    if (application().calculation() == calc::Automatic) recalc(true);
    application().raiseSheetChange(*this, target);
}

bool Worksheet::userEdit(int row, int col, const Value& v)
{
    checkCell(row, col);
    if (!userCanEdit(row, col)) return false;
    setValue(row, col, v);
    afterUserWrite(cells(row, col));
    return true;
}

bool Worksheet::userPaste(int row, int col, const Array2<Value>& block)
{
    checkCell(row, col);
    // Cuts the block at the sheet's edge: five rows pasted at row 98 of a 100-row sheet write
    // three. An empty block counts as done, with no events.
    const int rows = std::min(block.rowUpper(), maxRows_ - row + 1);
    const int cols = std::min(block.colUpper(), maxCols_ - col + 1);
    if (rows < 1 || cols < 1) return true;
    if (!blockEditable(row, col, row + rows - 1, col + cols - 1)) return false;
    const Range target(this, row, col, row + rows - 1, col + cols - 1);
    target.setValues(block);
    afterUserWrite(target);
    return true;
}

// Like userPaste, but for lines of different lengths. The block is as wide as the longest line,
// and shorter lines empty the cells to their right: with lines of three and one values, columns 2
// and 3 of the second row are cleared.
bool Worksheet::userPasteLines(int row, int col, const std::vector<std::vector<Value>>& lines)
{
    checkCell(row, col);
    size_t width = 0;
    for (const std::vector<Value>& line : lines) width = std::max(width, line.size());
    // The minimum is taken in size_t, so the conversion to int only meets a number that fits the
    // sheet.
    const int rows = static_cast<int>(std::min<size_t>(lines.size(), size_t(maxRows_ - row + 1)));
    const int cols = static_cast<int>(std::min<size_t>(width, size_t(maxCols_ - col + 1)));
    if (rows < 1 || cols < 1) return true;
    const int lastRow = row + rows - 1, lastCol = col + cols - 1;
    if (!blockEditable(row, col, lastRow, lastCol)) return false;
    for (int i = 0; i < rows; ++i) {
        const std::vector<Value>& line = lines[size_t(i)];
        const int r = row + i;
        const int given = static_cast<int>(std::min<size_t>(line.size(), size_t(cols)));
        for (int j = 0; j < given; ++j) {
            // Skipping empty values past the used area keeps a paste with many blanks from
            // enlarging it.
            const Value& v = line[size_t(j)];
            // A cell past the used block is empty already.
            if (v.isEmpty() && (r > usedRows_ || col + j > usedCols_)) continue;
            cellForWrite(r, col + j).value = v;
        }
        if (r > usedRows_) continue;
        // Clears what the line did not supply, only as far as cells are in use. Both limits are
        // read afresh because earlier lines of this paste may have raised them. Within the used
        // area the cell exists, so it can be indexed directly without growing anything.
        for (int c = col + given; c <= std::min(lastCol, usedCols_); ++c) {
            Cell& cell = cells_[size_t(r - 1) * allocCols_ + (c - 1)];
            if (!cell.value.isEmpty()) cell.value = Value();
        }
    }
    // The notice covers the full block, cleared and skipped cells included.
    noteCells(row, col, lastRow, lastCol);
    afterUserWrite(Range(this, row, col, lastRow, lastCol));
    return true;
}

// Writes without asking about protection, yet has the same consequences as a user's edit: hook,
// recalculation and change event.
void Worksheet::buttonWrite(const Range& target, const Value& v)
{
    target.setValue(v);
    afterUserWrite(target);
}

bool Worksheet::userSelect(const Range& r, int activeRow, int activeCol)
{
    if (r.sheet() != this) return false;
    // An active cell outside the range falls back to the top-left cell, the same rule select
    // applies below. Only this one cell is tested against the protection, not the whole block.
    const bool inside = r.contains(activeRow, activeCol);
    if (!userCanSelect(inside ? activeRow : r.row(), inside ? activeCol : r.column())) return false;
    // The selection is stored before the hook and the event run, so both can read the new one from
    // the sheet.
    select(r, activeRow, activeCol);
    if (selectionHook_) selectionHook_(*this, r);
    application().raiseSheetSelectionChange(*this, r);
    return true;
}

// The program's way to select: it changes the state and sends a notice, but runs neither the
// selection hook nor the event.
void Worksheet::select(const Range& r, int activeRow, int activeCol)
{
    if (r.sheet() != this) return;
    selection_ = r;
    activeRow_ = r.contains(activeRow, activeCol) ? activeRow : r.row();
    activeCol_ = r.contains(activeRow, activeCol) ? activeCol : r.column();
    book_->notify({Notice::Selection, book_, this});
}

// The given cell is the first one that scrolls: freezeAt(3, 2) freezes two rows and one column,
// and freezeAt(1, 1) freezes nothing.
void Worksheet::freezeAt(int row, int col)
{
    splitRow_ = std::clamp(row, 1, maxRows_) - 1;
    splitCol_ = std::clamp(col, 1, maxCols_) - 1;
    noteLayout();
}

void Worksheet::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    noteLayout();
}

void Worksheet::setDisplayHeadings(bool on)
{
    headings_ = on;
    noteLayout();
}

void Worksheet::setDisplayGridlines(bool on)
{
    gridlines_ = on;
    noteLayout();
}

void Worksheet::setScroll(int row, int col)
{
    scrollRow_ = std::clamp(row, 1, maxRows_);
    scrollCol_ = std::clamp(col, 1, maxCols_);
    noteLayout();
}

// Stores a copy and returns the stored shape. Names are not checked for duplicates; shape()
// returns the first match, ignoring case.
Shape& Worksheet::addShape(const Shape& s)
{
    shapes_.push_back(s);
    noteLayout();
    return shapes_.back();
}

Shape* Worksheet::shape(const QString& name)
{
    for (Shape& s : shapes_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

Shape& Worksheet::shapeRequired(const QString& name)
{
    if (Shape* s = shape(name)) return *s;
    throw RosError(err::ApplicationDefined, QStringLiteral("指定した名前のアイテムが見つかりませんでした。 (%1)").arg(name));
}

// Code that changes a shape through a reference calls this afterwards; the change itself sends no
// notice.
void Worksheet::shapeChanged() { noteLayout(); }

void Worksheet::setBackgroundPicture(const QString& path)
{
    background_ = path;
    noteLayout();
}

void Worksheet::addFormatCondition(const Range& appliesTo, const QString& formula, std::optional<Color> fontColor,
                                   std::optional<Color> fill)
{
    if (appliesTo.sheet() != this) failRange(QStringLiteral("FormatConditions.Add"));
    FormatCondition fc;
    fc.appliesTo = appliesTo;
    fc.formulaText = formula;
    // Compiled once, with the top-left cell of the range, and then evaluated for single cells in
    // displayStyle.
    fc.formula = CfFormula::compile(formula, *this, appliesTo.row(), appliesTo.column());
    fc.fontColor = fontColor;
    fc.fill = fill;
    // Order is priority: displayStyle stops at the first true condition, so one added later loses
    // to those before it.
    conditions_.push_back(std::move(fc));
    noteCells(appliesTo.row(), appliesTo.column(), appliesTo.lastRow(), appliesTo.lastColumn(), false);
}

void Worksheet::deleteFormatConditions(const Range& r)
{
    // A condition goes entirely if its range shares even one cell with r; it is not trimmed to the
    // rest.
    conditions_.erase(std::remove_if(conditions_.begin(), conditions_.end(),
                                     [&](const FormatCondition& fc) { return intersect(fc.appliesTo, r).has_value(); }),
                      conditions_.end());
    noteCells(r.row(), r.column(), r.lastRow(), r.lastColumn(), false);
}

void Worksheet::addContextMenuItem(const QString& caption, std::function<void()> action)
{
    menu_.append({caption, std::move(action)});
}

void Worksheet::addContextMenuItem(const QString& caption, std::function<void()> action, std::function<bool()> enabled)
{
    menu_.append({caption, std::move(action), std::move(enabled)});
}

// Takes a copy of cells, sizes, view settings, shapes and conditions. Name, visibility,
// protection, selection, hooks and menu items are not part of it, so setContents leaves those as
// they are.
SheetContents Worksheet::contents() const
{
    SheetContents c;
    c.allocRows = allocRows_;
    c.allocCols = allocCols_;
    c.cells = cells_;
    c.usedRows = usedRows_;
    c.usedCols = usedCols_;
    c.colWidths = colWidths_;
    c.rowHeights = rowHeights_;
    c.colHidden = colHidden_;
    c.rowHidden = rowHidden_;
    c.standardWidth = standardWidth_;
    c.standardHeight = standardHeight_;
    c.standardFont = standardFont_;
    c.merges = merges_;
    c.splitRow = splitRow_;
    c.splitCol = splitCol_;
    c.zoom = zoom_;
    c.headings = headings_;
    c.gridlines = gridlines_;
    c.scrollRow = scrollRow_;
    c.scrollCol = scrollCol_;
    c.shapes = shapes_;
    c.background = background_;
    c.conditions = conditions_;
    return c;
}

void Worksheet::setContents(SheetContents c)
{
    // The block the windows redraw: what was used before and what is used now.
    const int rows = std::max(usedRows_, c.usedRows);
    const int cols = std::max(usedCols_, c.usedCols);
    // The allocated sizes and the cells belong together: allocCols_ is the row stride of the
    // array, so changing one without the other would mix up the cells.
    allocRows_ = c.allocRows;
    allocCols_ = c.allocCols;
    cells_ = std::move(c.cells);
    usedRows_ = c.usedRows;
    usedCols_ = c.usedCols;
    colWidths_ = std::move(c.colWidths);
    rowHeights_ = std::move(c.rowHeights);
    colHidden_ = std::move(c.colHidden);
    rowHidden_ = std::move(c.rowHidden);
    standardWidth_ = c.standardWidth;
    standardHeight_ = c.standardHeight;
    standardFont_ = std::move(c.standardFont);
    merges_ = std::move(c.merges);
    splitRow_ = c.splitRow;
    splitCol_ = c.splitCol;
    zoom_ = c.zoom;
    headings_ = c.headings;
    gridlines_ = c.gridlines;
    scrollRow_ = c.scrollRow;
    scrollCol_ = c.scrollCol;
    shapes_ = std::move(c.shapes);
    background_ = std::move(c.background);
    conditions_ = std::move(c.conditions);
    noteLayout();
    if (rows > 0 && cols > 0) noteCells(1, 1, rows, cols);
    // Set explicitly because noteCells is skipped when both old and new contents are empty, and
    // because it does not mark the sheet during a recalculation.
    dirty_ = true;
}

// The last step of a cell write. Format changes pass false and leave the sheet clean; values
// written by a recalculation do not make it dirty either, since that would start another one at
// the next read.
void Worksheet::noteCells(int row1, int col1, int row2, int col2, bool valuesChanged)
{
    if (valuesChanged && !inRecalc_) dirty_ = true;
    Notice n{Notice::Cells, book_, this, row1, col1, row2, col2};
    book_->notify(n);
}

void Worksheet::noteLayout() { book_->notify({Notice::Layout, book_, this}); }

// ---------------------------------------------------------------- Workbook

Workbook::Workbook(Application* app, const QString& name) : app_(app), name_(name) {}

Worksheet& Workbook::addSheet(const QString& name, int maxRows, int maxCols)
{
    if (findSheet(name))
        throw RosError(err::ApplicationDefined, QStringLiteral("シート名 '%1' は既に使われています。").arg(QuotedValue(name)));
    // Held by pointer, so a sheet keeps its address when more are added. Ranges, names and notices
    // refer to sheets by that address.
    sheets_.push_back(std::make_unique<Worksheet>(this, name, maxRows, maxCols));
    notify({Notice::Sheets, this, sheets_.back().get()});
    return *sheets_.back();
}

Workbook::Contents Workbook::contents() const
{
    Contents all;
    all.reserve(sheets_.size());
    for (const auto& s : sheets_) all.emplace_back(s.get(), s->contents());
    return all;
}

void Workbook::setContents(Contents c)
{
    // The saved pointer is only compared until it is known to belong to this workbook, so an entry
    // for a sheet that is not in it is skipped. Sheets added after the snapshot are left alone.
    for (auto& [sheet, contents] : c)
        if (indexOf(sheet) > 0) sheet->setContents(std::move(contents));
}

Worksheet* Workbook::findSheet(const QString& name)
{
    for (auto& s : sheets_)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

Worksheet& Workbook::sheet(const QString& name)
{
    if (Worksheet* s = findSheet(name)) return *s;
    throw RosError(err::SubscriptOutOfRange, QStringLiteral("インデックスが有効範囲にありません。 (%1)").arg(name));
}

Worksheet& Workbook::sheet(int index)
{
    if (index < 1 || index > sheetCount())
        throw RosError(err::SubscriptOutOfRange, QStringLiteral("インデックスが有効範囲にありません。"));
    return *sheets_[index - 1];
}

// Counts from 1, as sheet(int) expects; 0 means the sheet is not in this workbook.
int Workbook::indexOf(const Worksheet* s) const
{
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == s) return int(i) + 1;
    return 0;
}

Worksheet& Workbook::activeSheet()
{
    if (sheets_.empty()) throw RosError(err::ObjectRequired, QStringLiteral("ワークシートがありません。"));
    return *sheets_[std::clamp(active_, 0, int(sheets_.size()) - 1)];
}

void Workbook::activate(Worksheet& s)
{
    const int i = indexOf(&s);
    if (i == 0) return;
    active_ = i - 1;
    notify({Notice::Sheets, this, &s});
}

void Workbook::addName(const QString& name, const Range& r)
{
    if (name.trimmed().isEmpty() || !r.isValid() || &r.sheet()->workbook() != this)
        throw RosError(err::ApplicationDefined, QStringLiteral("名前 '%1' を定義できません。").arg(QuotedValue(name)));
    // The folded form is the key and the trimmed spelling is kept for names(). Defining a name
    // again, in whatever case, replaces the old range.
    names_.insert(foldName(name), {name.trimmed(), r.sheet(), r.rect()});
}

void Workbook::removeName(const QString& name) { names_.remove(foldName(name)); }

bool Workbook::hasName(const QString& name) const { return names_.contains(foldName(name)); }

std::optional<Range> Workbook::findName(const QString& name) const
{
    auto it = names_.constFind(foldName(name));
    if (it == names_.cend()) return std::nullopt;
    // The rectangle holds rows as top and bottom and columns as left and right.
    const QRect& q = it->rect;
    return Range(it->sheet, q.top(), q.left(), q.bottom(), q.right());
}

Range Workbook::name(const QString& n) const
{
    if (auto r = findName(n)) return *r;
    failRange(n);
}

QStringList Workbook::names() const
{
    QStringList out;
    for (const auto& n : names_) out << n.name;
    out.sort();
    return out;
}

namespace {
// Splits at the last dot: "Module1.Run" gives "Module1" and "Run". Without a dot the module is
// empty, which findMacro takes as "any module".
void splitMacro(const QString& s, QString& module, QString& macro)
{
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    module = dot < 0 ? QString() : s.left(dot).trimmed();
    macro = dot < 0 ? s.trimmed() : s.mid(dot + 1).trimmed();
}
}  // namespace

void Workbook::registerMacro(const QString& name, Macro fn)
{
    MacroEntry e;
    splitMacro(name, e.module, e.macro);
    e.fn = std::move(fn);
    for (auto& m : macros_)
        if (m.macro.compare(e.macro, Qt::CaseInsensitive) == 0 && m.module.compare(e.module, Qt::CaseInsensitive) == 0) {
            // Registering the same module and macro again replaces the function in place, so its
            // turn in the search order does not change.
            m = std::move(e);
            return;
        }
    macros_.push_back(std::move(e));
}

// An empty module matches on either side, whether it is missing from the request or from the
// registration, and the first entry that fits wins. The pointer is good only until the next
// registration; Application::run copies the function for that reason.
const Macro* Workbook::findMacro(const QString& moduleAndMacro) const
{
    QString module, macro;
    splitMacro(moduleAndMacro, module, macro);
    for (const auto& m : macros_)
        if (m.macro.compare(macro, Qt::CaseInsensitive) == 0 &&
            (module.isEmpty() || m.module.isEmpty() || m.module.compare(module, Qt::CaseInsensitive) == 0))
            return &m.fn;
    return nullptr;
}

void Workbook::calculate()
{
    // Recalculates each sheet whatever the calculation mode and whether or not it is dirty, and
    // raises the calculate events.
    for (auto& s : sheets_) s->calculate();
}

void Workbook::setDisplayWorkbookTabs(bool on)
{
    tabs_ = on;
    notify({Notice::Display, this});
}

void Workbook::notify(const Notice& n) { app_->notify(n); }

// ---------------------------------------------------------------- Application

Application::Application() = default;
Application::~Application() = default;

Workbook& Application::addWorkbook(const QString& name)
{
    books_.push_back(std::make_unique<Workbook>(this, name));
    active_ = int(books_.size()) - 1;
    notify({Notice::Sheets, books_.back().get()});
    return *books_.back();
}

QList<Workbook*> Application::workbooks() const
{
    QList<Workbook*> out;
    for (const auto& b : books_) out << b.get();
    return out;
}

Workbook* Application::activeWorkbook() const
{
    // Null while there is no workbook.
    return active_ >= 0 && active_ < int(books_.size()) ? books_[active_].get() : nullptr;
}

void Application::activate(Workbook& b)
{
    for (size_t i = 0; i < books_.size(); ++i)
        if (books_[i].get() == &b) active_ = int(i);
    notify({Notice::Sheets, &b});
}

void Application::setScreenUpdating(bool on)
{
    const bool was = screenUpdating_;
    screenUpdating_ = on;
    // Only a real change sends a notice, so repeated calls with the same value cost the windows
    // nothing.
    if (on != was) notify({Notice::Display});
}

void Application::setCalculation(int mode)
{
    // Switching to automatic does not calculate by itself: a sheet left dirty is recalculated by
    // its next read.
    if (mode != calc::Automatic && mode != calc::Manual && mode != calc::SemiAutomatic)
        throw RosError(err::ApplicationDefined, QStringLiteral("Calculation プロパティを設定できません。"));
    calculation_ = mode;
}

void Application::setStatusBar(const QString& text)
{
    statusBar_ = text;
    notify({Notice::Display});
}

void Application::setDisplayFormulaBar(bool on)
{
    formulaBar_ = on;
    notify({Notice::Display});
}

void Application::setDisplayStatusBar(bool on)
{
    statusBarShown_ = on;
    notify({Notice::Display});
}

void Application::setWindowState(int state)
{
    if (state != window::Maximized && state != window::Normal && state != window::Minimized)
        throw RosError(err::ApplicationDefined, QStringLiteral("WindowState プロパティを設定できません。"));
    windowState_ = state;
    notify({Notice::Display});
}

void Application::setVisible(bool on)
{
    visible_ = on;
    notify({Notice::Display});
}

Value Application::run(const QString& reference, const MacroArgs& args)
{
    const QString ref = reference.trimmed();
    const QString cannotRun =
        QStringLiteral("マクロ '%1' を実行できません。このブックでマクロが使用できないか、またはすべてのマクロが無効になっている可能性があります。")
            .arg(QuotedValue(ref));
    QString file, rest = ref;
    // Takes "Book!Module.Macro". The book name may stand in single quotes, which are removed
    // before comparing, so 'My Book'!Run looks in My Book.
    const qsizetype bang = ref.indexOf(QLatin1Char('!'));
    if (bang >= 0) {
        file = ref.left(bang).trimmed();
        if (file.startsWith(QLatin1Char('\'')) && file.endsWith(QLatin1Char('\'')) && file.size() >= 2)
            file = file.mid(1, file.size() - 2);
        rest = ref.mid(bang + 1);
    }
    const Macro* fn = nullptr;
    // With a book named, only that book is searched. Without one, the active workbook comes first
    // and then the others in the order they were added.
    if (!file.isEmpty()) {
        for (const auto& b : books_)
            if (b->name().compare(file, Qt::CaseInsensitive) == 0) fn = b->findMacro(rest);
    } else {
        if (Workbook* a = activeWorkbook()) fn = a->findMacro(rest);
        for (size_t i = 0; !fn && i < books_.size(); ++i) fn = books_[i]->findMacro(rest);
    }
    // An unknown book, an unknown macro, an empty function and an empty macro name all end in the
    // same message.
    if (!fn || !*fn || rest.trimmed().isEmpty()) throw RosError(err::ApplicationDefined, cannotRun);
    // Copy the function: a macro may register macros again.
    const Macro call = *fn;
    try {
        return call(args);
    } catch (const RosError&) {
        // A RosError keeps its own number and text; other exceptions are turned into one, so
        // callers have a single type to handle.
        throw;
    } catch (const std::exception& e) {
        throw RosError(err::ApplicationDefined, QString::fromUtf8(e.what()));
    } catch (...) {
        throw RosError(err::ApplicationDefined, QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。"));
    }
}

// Returns the id to pass to disconnect. The event lists and the notice listeners draw on one
// counter, so an id is never shared between two lists and disconnect can simply try each of its
// three.
int Application::onSheetChange(std::function<void(Worksheet&, const Range&)> fn)
{
    change_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

int Application::onSheetCalculate(std::function<void(Worksheet&)> fn)
{
    calculate_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

int Application::onSheetSelectionChange(std::function<void(Worksheet&, const Range&)> fn)
{
    select_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

namespace {
template <class V>
void eraseId(V& v, int id)
{
    v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& p) { return p.first == id; }), v.end());
}
}  // namespace

void Application::disconnect(int id)
{
    eraseId(change_, id);
    eraseId(calculate_, id);
    eraseId(select_, id);
}

// Handlers may connect or disconnect while running: call copies.
void Application::raiseSheetChange(Worksheet& s, const Range& target)
{
    // While events are off they are dropped, not kept for later. Notices to the windows do not
    // depend on this switch.
    if (!events_) return;
    // Because a copy is called, a handler disconnected during the loop still gets this event, and
    // one connected during it waits for the next.
    const auto handlers = change_;
    for (const auto& h : handlers) h.second(s, target);
}

void Application::raiseSheetCalculate(Worksheet& s)
{
    if (!events_) return;
    const auto handlers = calculate_;
    for (const auto& h : handlers) h.second(s);
}

void Application::raiseSheetSelectionChange(Worksheet& s, const Range& target)
{
    if (!events_) return;
    const auto handlers = select_;
    for (const auto& h : handlers) h.second(s, target);
}

int Application::subscribe(std::function<void(const Notice&)> fn)
{
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

// Works on the notice listeners only; event handlers are removed with disconnect.
void Application::unsubscribe(int id) { eraseId(listeners_, id); }

void Application::notify(const Notice& n)
{
    // by index: a listener may unsubscribe while it runs
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(n);
}

void Application::toClipboard(const QString& text)
{
    // Does nothing until a clipboard function has been supplied, so the model works without a user
    // interface.
    if (clipboard_) clipboard_(text);
}

}  // namespace ros::xl
