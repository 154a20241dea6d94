/*
 * Turns the roster in memory into what the sheet shows: shift numbers become abbreviations,
 * abbreviations get fill and ink, reserved cells get frames, and blocks can be blanked. Text and
 * colour are separate passes. The writers build a whole block from gModel and assign it at once,
 * while the colouring goes by the text it finds on the sheet, so it has to run after the text is
 * written. Texts the planner typed that name no kind survive a write where memory holds rest.
 * Speed mode, sheet protection and alerts are mostly held by scope objects, so they are restored
 * when a step raises.
 */
#include "model/workbook/roster_colouring.h"

#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "common/colour_codes.h"
#include "model/model_state.h"
#include "model/workbook/sheet_appearance.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_keeping.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/error.h"
#include "platform/os/value_utils.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QDate>

#include <utility>

namespace ros {

namespace {

// Raises 424 while no workbook is loaded, so that a lookup by name ends as a RosError and not in
// the use of an empty handle.
xl::Workbook& loadedBook()
{
    if (!xlBook) throw RosError(424, QStringLiteral("オブジェクトが必要です。"));
    return *xlBook;
}

// Speed mode for the span of a routine, unless its caller has it on
// already (InSpeed).
class SpeedUnlessInSpeed {
public:
    explicit SpeedUnlessInSpeed(bool inSpeed) : on_(!inSpeed)
    {
        if (on_) ExcelSpeedOn();
    }
    ~SpeedUnlessInSpeed()
    {
        if (on_) ExcelSpeedOff();
    }
    // A copy would switch speed mode off a second time when it ends, perhaps under a caller that
    // still needs it.
    SpeedUnlessInSpeed(const SpeedUnlessInSpeed&) = delete;
    SpeedUnlessInSpeed& operator=(const SpeedUnlessInSpeed&) = delete;

private:
    bool on_;
};

// The application's alerts on again when the scope ends.
struct AlertsOnAtExit {
    // Sets the alerts to true whatever they were before, so a caller that had switched them off
    // finds them on again after a routine that holds this guard.
    ~AlertsOnAtExit()
    {
        if (xlApp) xlApp->setDisplayAlerts(true);
    }
};

// Contains-matching, as the application's default search options do; an
// empty text (an empty rest symbol) matches the empty cells.
xl::Range::FindOptions containsOptions(const QString& what)
{
    xl::Range::FindOptions o;
    o.wholeCell = what.isEmpty();
    return o;
}

}  // namespace

xl::Range NamedRange(const QString& name) { return loadedBook().name(name); }

// Counts from the start day in the month before the created one to the day before the created
// period begins. For 2024, month 3 and start day 16 that is 16 February to 15 March: 28 days
// apart, plus 1 for counting both ends, gives 29. With start day 1 it is 1 to 29 February, again
// 29.
int PrevPeriodDays()
{
    const RosterModel& m = gModel;
    // The months are added while the day is still the 1st, so addMonths cannot clip the date to a
    // shorter month; the days follow after. Month 1 works too, as the month before it falls in the
    // previous year.
    const QDate last = QDate(m.作成年, 1, 1).addMonths(m.作成月 - 1).addDays(m.基準開始日 - 2);
    const QDate first = QDate(m.作成年, 1, 1).addMonths(m.作成月 - 2).addDays(m.基準開始日 - 1);
    return static_cast<int>(first.daysTo(last)) + 1;
}

void 勤務色設定()
{
    // Declared in this order, the guards end as the steps do: the sheet is
    // protected, then speed mode ends, on every way out (a missing named
    // range raises).
    SpeedModeScope speed;
    ProtectAtExit protect(xlSheet);
    SheetUnprotect(xlSheet);
    const RosterModel& m = gModel;
    if (m.Mem_Rows > 0) {
        const xl::Range t = NamedRange(QStringLiteral("Time_Table")).resize(m.Mem_Rows, m.Day_Cnt);
        const xl::Range p = NamedRange(QStringLiteral("先月_結果")).resize(m.Mem_Rows, 31);
        const xl::Range e = NamedRange(QStringLiteral("先月_末日")).resize(m.Mem_Rows, 1);
        // A recalculation that fails is ignored, and the colouring goes by the texts as they then
        // stand.
        try {
            RosterSheet().calculate();
        } catch (const RosError&) {
        }
        SpeedModeScope colouring;
        ColorByReplaceFormat(t, gSettings.休み色, true);
        // With the setting off the two blocks lose their colours over the full width (column 1
        // onwards), since no previous period is shown in them.
        if (gFlags.Sw_初期値使用) {
            ColorByReplaceFormat(p, gSettings.休み色, true);
            ColorCellsByValue(e, gSettings.休み色, true);
        } else {
            ClearRangeFromColumn(p, 1);
            ClearRangeFromColumn(e, 1);
        }
    }
}

// Works kind by kind and not cell by cell: each kind's abbreviation is searched in the range and
// its cells get the kind's format through one replace. An error gives -1 and leaves the kinds
// handled so far coloured.
int ColorByReplaceFormat(const xl::Range& target, qint32 restColour, bool inSpeed)
{
    SpeedUnlessInSpeed speed(inSpeed);
    try {
        for (int i = 0; i <= gModel.Type_Cnt; ++i) {
            const qint32 no = ShiftNoAt(i);
            QString text;
            xl::Color fill, ink;
            if (no != 0) {
                text = ShiftAbbr(no);
                const int code = ShiftColorCode(no);
                fill = ColorCodeToRgb(code);
                ink = ColorCodeToRgb(TextColorNoOf(code));
            } else {
                text = gSettings.休み記号;
                fill = ColorCodeToRgb(gSettings.休み色);
                ink = ColorCodeToRgb(TextColorNoOf(restColour));
            }
            const xl::Range::FindOptions o = containsOptions(text);
            // A kind that does not occur in the range costs one search and no replace.
            if (!target.find(text, o)) continue;
            xl::FormatPatch& rf = XlApplication().replaceFormat();
            // The format patch belongs to the application and is used again for each kind, so it
            // is emptied before the new fill and ink go in.
            rf.clear();
            rf.fill = fill;
            rf.fontColor = ink;
            target.replace(text, QString(), o, &rf);
        }
    } catch (const RosError&) {
        return -1;
    }
    return 0;
}

// An error ends the speed mode this routine switched on, as every other
// routine here does (a speed mode left on would freeze the sheet's window).
int ColorCellsByValue(const xl::Range& target, qint32 restColour, bool inSpeed)
{
    SpeedUnlessInSpeed speed(inSpeed);
    try {
        for (int r = 1; r <= target.rowCount(); ++r)
            for (int c = 1; c <= target.columnCount(); ++c) {
                const xl::Range cell = target.cell(r, c);
                // ShiftNoOfAbbr gives 0 for rest, a positive number for a kind and a negative one
                // for a text of no kind; a cell of the last sort is passed over and keeps its
                // colours.
                const qint32 n = ShiftNoOfAbbr(cell.text());
                int code;
                if (n == 0) code = restColour;
                else if (n > 0) code = ShiftColorCode(n);
                else continue;
                cell.setFill(ColorCodeToRgb(code));
                cell.setFontColor(ColorCodeToRgb(TextColorNoOf(code)));
            }
    } catch (const RosError&) {
        return -1;
    }
    return 0;
}

namespace {

// A text of no kind that the planner typed: not one the program writes
// itself (a run's mark "-", "Err" for a kind that is gone).
bool typedText(const QString& text, const QString& mark, const QString& error)
{
    return !text.isEmpty() && text != mark && text != error && ShiftNoOfAbbr(text) < 0;
}

// The abbreviations of source over a block of rows × cols; with before (the
// block's cells as they are), a cell whose text the planner typed and that
// names no kind keeps it where source holds rest.
Array2<Value> abbreviationBlock(const Array2<qint32>& source, int rows, int cols, const Array2<Value>* before)
{
    Array2<Value> block(rows, cols);
    const QString rest = gSettings.休み記号;
    const QString mark = ShiftAbbr(shiftcode::Marker), error = ShiftAbbr(shiftcode::Error);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            // An element beyond the source counts as rest, so the target may be larger than the
            // source.
            const qint32 v = (r <= source.rowUpper() && c <= source.colUpper()) ? source(r, c) : 0;
            if (v == 0 && before && r <= before->rowUpper() && c <= before->colUpper()) {
                const Value& was = (*before)(r, c);
                if (typedText(cellText(was).trimmed(), mark, error)) {
                    // The cell's own value goes back, not the trimmed text used for the test, so
                    // the typed entry stays exactly as it was.
                    block(r, c) = was;
                    continue;
                }
            }
            block(r, c) = Value(v == 0 ? rest : ShiftAbbr(v));
        }
    return block;
}

}  // namespace

void WriteAbbrArray(const Array2<qint32>& source, const xl::Range& target)
{
    SetValueRetry(target, abbreviationBlock(source, target.rowCount(), target.columnCount(), nullptr));
}

void WriteRosterAbbrs(const Array2<qint32>& source, const xl::Range& target)
{
    // The cells have to be read before the assignment, which overwrites the texts that are to be
    // kept.
    const Array2<Value> before = target.values();
    SetValueRetry(target, abbreviationBlock(source, target.rowCount(), target.columnCount(), &before));
}

// The columns run against the index j: j = 1 goes to column 31 and, in a period of 29 days, j = 29
// to column 3, which leaves columns 1 and 2 at 0. Days beyond 31 are dropped, and members or days
// missing from Time_Table_Prev count 0.
Array2<qint32> PrevPeriodBlock(int members, int prevDays)
{
    Array2<qint32> b(members, 31);
    const Array2<qint32>& prev = gModel.Time_Table_Prev;
    for (int m = 1; m <= members; ++m)
        for (int j = 1; j <= prevDays && j <= 31; ++j)
            b(m, 32 - j) = (m <= prev.rowUpper() && j <= prev.colUpper()) ? prev(m, j) : 0;
    return b;
}

NoKindTexts NoKindTexts::take()
{
    NoKindTexts k;
    // Without a workbook or sheet the result is empty, and putBack then does nothing.
    if (!xlBook || !xlSheet) return k;
    const QString mark = ShiftAbbr(shiftcode::Marker), error = ShiftAbbr(shiftcode::Error);
    for (RosterCellOfNoKind& c : RosterCellsOfNoKind())
        if (typedText(c.text, mark, error)) k.cells_.push_back(std::move(c));
    return k;
}

// Relies on Time_Table in memory being the roster just written: a cell is put back only where
// memory holds rest, and a position outside the array counts as rest. It must follow the write of
// the block, which would otherwise overwrite the texts.
void NoKindTexts::putBack() const
{
    if (cells_.empty()) return;
    const RosterModel& m = gModel;
    const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
    for (const RosterCellOfNoKind& c : cells_)
        if (m.Time_Table.get(c.row, c.day, 0) == 0) table.cell(c.row, c.day).setValue(Value(c.text));
}

namespace {

// Both forms of 勤務略称設定 end here. A null pointer means the sheet still shows the typed texts, so
// they are read from it during the write; otherwise the block was emptied earlier and the texts
// come from the given object.
void writeAbbreviations(const NoKindTexts* typed)
{
    const RosterModel& m = gModel;
    if (m.Mem_Rows == 0) return;
    SpeedModeScope speed;
    const xl::Range t = NamedRange(QStringLiteral("Time_Table")).resize(m.Mem_Rows, m.Day_Cnt);
    if (typed) {
        WriteAbbrArray(m.Time_Table, t);
        typed->putBack();
    } else {
        WriteRosterAbbrs(m.Time_Table, t);
    }
    const xl::Range p = NamedRange(QStringLiteral("先月_結果")).resize(m.Mem_Rows, 31);
    if (gFlags.Sw_初期値使用) {
        WriteAbbrArray(PrevPeriodBlock(m.Mem_Rows, PrevPeriodDays()), p);
    } else {
        // With the setting off the block is blanked with empty texts and not with the rest symbol,
        // so it does not read as a period full of rest days.
        Array2<Value> empty(m.Mem_Rows, 31);
        for (int r = 1; r <= m.Mem_Rows; ++r)
            for (int c = 1; c <= 31; ++c) empty(r, c) = Value(QString());
        SetValueRetry(p, empty);
    }
}

}  // namespace

void 勤務略称設定() { writeAbbreviations(nullptr); }

void 勤務略称設定(const NoKindTexts& typed) { writeAbbreviations(&typed); }

namespace {
// The last 予約勤務強調表示 framed a reservation held off its cell.
bool g_heldFramed = false;
}  // namespace

bool HeldReservationsFramed() { return g_heldFramed; }

void 予約勤務強調表示()
{
    SpeedModeScope speed;
    try {
        const qint64 code = cellInt(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"), true));
        const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
        // The grid is redrawn first: this takes away the frames of reservations that no longer
        // exist, and done later it would wipe the new ones.
        ResetBordersThin(t);
        const RosterModel& m = gModel;
        if (code > 0) {
            const xl::Border thick{xl::line::Continuous, xl::weight::Thick, ColorCodeToRgb(static_cast<int>(code))};
            const Array2<qint32>& flag = m.Reserve_Flag;
            for (int r = 1; r <= m.Mem_Rows && r <= flag.rowUpper(); ++r)
                for (int d = 1; d <= m.Day_Cnt && d <= flag.colUpper(); ++d)
                    if (flag(r, d) != 0) t.cell(r, d).borderAround(thick);
        }
        // A reservation the cell does not show (a stored cell the refresh
        // kept): the frame dashed, in the frames' colour or, with reserved
        // cells left unframed, in red, so that it is always seen.
        const xl::Border dashed{xl::line::Dash, xl::weight::Thick,
                                code > 0 ? ColorCodeToRgb(static_cast<int>(code)) : xl::rgb(255, 0, 0)};
        const std::vector<HeldReservation> held = HeldReservations();
        // Drawn after the thick frames, so a held reservation ends up dashed although its cell was
        // framed thick just before.
        for (const HeldReservation& h : held) t.cell(h.row, h.day).borderAround(dashed);
        // Set only once the frames are drawn; after an error HeldReservationsFramed still answers
        // for the last run that got this far.
        g_heldFramed = !held.empty();
    } catch (const RosError& e) {
        LogOut(e.text() + QStringLiteral("\r\n\r\n予約勤務強調表示"));
        // A fault of the file is the command's: it stops and tells it.
        if (FileFaultOf(e) != db::FileFault::None) throw;
    }
}

namespace {

// Draws the grid on an unprotected sheet. The guard stands before the unprotect call, so the sheet
// is protected again even if that call raises.
int gridStyle(const xl::Range& target, xl::Color colour, bool clearDiagonals)
{
    xl::Worksheet& s = target.worksheet();
    // Protected again with the application's default protection however
    // the borders end.
    struct ProtectAgain {
        xl::Worksheet& s;
        ~ProtectAgain()
        {
            // An exception leaving a destructor would end the program, so a failed protect is
            // swallowed here.
            try {
                s.protect();
            } catch (...) {
            }
        }
    } again{s};
    s.unprotect();
    if (clearDiagonals) {
        target.setBorder(xl::BorderIndex::DiagonalDown, xl::Border{});
        target.setBorder(xl::BorderIndex::DiagonalUp, xl::Border{});
    }
    target.setAllBorders(xl::Border{xl::line::Continuous, xl::weight::Thin, colour});
    return 0;
}

}  // namespace

// On an error the grid is drawn again in the fallback colour with the diagonals reset. The result
// is -1 even when that second attempt succeeds, so it tells that the first one failed, not that
// the lines are missing.
int ResetBordersThin(const xl::Range& target)
{
    try {
        return gridStyle(target, kRosterGridColour, false);
    } catch (const RosError&) {
        ResetBorders(target);
        return -1;
    }
}

int ResetBorders(const xl::Range& target)
{
    try {
        return gridStyle(target, kRosterGridFallback, true);
    } catch (const RosError&) {
        return -1;
    }
}

// Resets fill and font colour from firstColumn to the right edge and leaves existing texts alone;
// empty cells take the rest symbol. With 31 columns and firstColumn 4 the range moves by 3 and is
// 28 wide.
int ClearRangeFromColumn(const xl::Range& target, int firstColumn)
{
    SpeedModeScope speed;
    Cal(false, false, false);
    try {
        const xl::Range s =
            target.offset(0, firstColumn - 1).resize(target.rowCount(), target.columnCount() - firstColumn + 1);
        xl::Application& app = XlApplication();
        AlertsOnAtExit alerts;
        // A replace that finds nothing could otherwise stop the run with a message box.
        app.setDisplayAlerts(false);
        s.setFill(xl::kNone);
        s.setFontColor(xl::kAutomatic);
        // With an empty rest symbol there is nothing to put into the empty cells, so the step is
        // left out.
        if (!gSettings.休み記号.isEmpty()) s.replace(QString(), gSettings.休み記号);
    } catch (const RosError&) {
        return -1;
    }
    return 0;
}

// The replacement comes before the text searched for, the reverse of Range::replace. Errors are
// swallowed and nothing is returned, so a caller cannot tell whether the replace took place.
void RangeReplace(const xl::Range& target, const QString& replacement, const QString& what)
{
    AlertsOnAtExit alerts;
    try {
        XlApplication().setDisplayAlerts(false);
        target.replace(what, replacement);
    } catch (const RosError&) {
    }
}

// Empties texts and colours but leaves borders. The values go first, so an error in a later step
// can leave an emptied block that still has its colours.
int ClearXlRange(const xl::Range& target)
{
    try {
        Array2<Value> empty(target.rowCount(), target.columnCount());
        for (int r = 1; r <= target.rowCount(); ++r)
            for (int c = 1; c <= target.columnCount(); ++c) empty(r, c) = Value(QString());
        target.setValues(empty);
        target.setFontColor(xl::kAutomatic);
        target.setFill(xl::kNone);
    } catch (const RosError&) {
        return -1;
    }
    return 0;
}

void ClearAllSheetData()
{
    SpeedModeScope speed;
    // A missing name raises from NamedRange and stops the loop, with the blocks before it already
    // emptied; the -1 of ClearXlRange is not looked at.
    for (const char* n : {"Time_Table", "先月_日", "先月_結果", "List_要員配置表", "過去計"})
        ClearXlRange(NamedRange(QString::fromUtf8(n)));
    // This block keeps its texts: it loses its colours, and its empty cells take the rest symbol.
    ClearRangeFromColumn(NamedRange(QStringLiteral("先月_末日")), 1);
}

}  // namespace ros
