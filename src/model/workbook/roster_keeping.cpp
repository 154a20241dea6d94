/*
 * Carries the roster block across a reload and reports what could not be shown as it was.
 * KeptRoster::take reads the sheet into cells keyed by member ID and date, and after the reload
 * putBack merges them with the stored rows and writes the block at its new positions. Cells of
 * vanished kinds collect in the Result, to which emptyReservedOfGoneKinds adds before
 * TellDeletedKindCells reports them. The other functions compare sheet, memory and database, or
 * find reservations that the roster does not show. Both notices share one record of cells already
 * told, so repeated refreshes do not repeat them.
 */
#include "model/workbook/roster_keeping.h"

#include "common/logs.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/roster_workbook_impl.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/recordset.h"
#include "platform/os/jdate.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <array>
#include <set>

namespace ros {

namespace {

qint64 loadedId(int row) { return cellInt(gModel.Member_Table.get(row, mcol::ID)); }

}  // namespace

// Reads the texts with the kinds the sheet itself carries, not the loaded ones, so it must run
// before the reload changes sheet or model. Without a workbook, a sheet or a shown month the
// object stays empty with an invalid first_, and putBack then writes an empty roster.
KeptRoster KeptRoster::take()
{
    KeptRoster k;
    if (!xlBook || !xlSheet) return k;
    const ShownMonth month = ShownMonthOf(*xlBook);
    if (!month.shown()) return k;
    k.first_ = month.first;
    // Remembered now because putBack chooses between sheet and stored rows by the state at this
    // moment.
    k.unsaved_ = gApp.ShiftUnsaved;
    QHash<QString, qint32> byAbbr;
    for (const auto& [no, abbr] : month.kinds) {
        k.kindAbbr_.insert(no, abbr);
        // If two kinds share an abbreviation, the first one listed gets the cells that show it.
        if (!abbr.isEmpty() && !byAbbr.contains(abbr)) byAbbr.insert(abbr, no);
    }
    const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
    const Array2<Value> block = NamedRange(QStringLiteral("Time_Table")).values();
    // The smallest of the counts bounds the loops, so a range shorter than the shown month is not
    // read past its end.
    const int rows = std::min({month.members, list.rowUpper(), block.rowUpper()});
    const int days = std::min({month.days, static_cast<int>(lim::Days), block.colUpper()});
    const qint64 firstDay = k.first_.toJulianDay();
    for (int r = 1; r <= rows; ++r) {
        const qint64 id = ListedMemberId(list(r, 1));
        if (id == 0) continue;
        for (int d = 1; d <= days; ++d) {
            const QString text = cellText(block(r, d)).trimmed();
            Cell c;
            // The order decides: rest comes first, then the sheet's own kinds, then the two
            // special marks. What is left is kept as typed text under the Error number.
            if (text.isEmpty() || text == month.restSymbol) c.no = shiftcode::Rest;
            else if (const auto it = byAbbr.constFind(text); it != byAbbr.cend()) c.no = it.value();
            else if (text == ShiftAbbr(shiftcode::Undecided)) c.no = shiftcode::Undecided;
            else if (text == ShiftAbbr(shiftcode::Any)) c.no = shiftcode::Any;
            else {
                c.no = shiftcode::Error;
                c.text = text;
            }
            // Day 1 has the Julian number firstDay itself, hence the - 1. Keyed by ID and date, a
            // cell finds its place again when members change rows or the period begins on another
            // day.
            k.cells_.insert({id, firstDay + d - 1}, c);
        }
    }
    return k;
}

// Needs the member list, the period and the kinds already reloaded. The new block is built in
// memory, compared with the old texts and then written once; what stays unfilled is empty.
KeptRoster::Result KeptRoster::putBack() const
{
    Result result;
    const RosterModel& m = gModel;
    const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
    const Array2<Value> before = table.values();
    const int rows = table.rowCount(), cols = table.columnCount();
    const QString rest = gSettings.休み記号;
    Array2<Value> block(rows, cols);
    for (int r = 1; r <= rows; ++r)
        for (int d = 1; d <= cols; ++d) block(r, d) = Value(QString());

    const QDate first = m.基準開始日付;
    const int days = std::min(m.Day_Cnt, cols);
    const int members = std::min(m.Mem_Rows, rows);
    result.otherMonth = showsMonth() && first != first_;
    // The stored rows, where the rule reads them: another month, or the
    // same month (cells the sheet did not show, or nothing unsaved).
    StoredShifts& stored = result.stored;
    if (showsMonth() && first.isValid() && days > 0) {
        result.storedFrom = first;
        result.storedTo = first.addDays(days - 1);
        stored = StoredShiftsOf(result.storedFrom, result.storedTo);
    }

    for (int r = 1; r <= members; ++r) {
        const qint64 id = loadedId(r);
        for (int d = 1; d <= days; ++d) {
            const std::pair<qint64, qint64> key{id, first.addDays(d - 1).toJulianDay()};
            Cell c;
            const auto kept = cells_.constFind(key);
            const auto was = stored.constFind(key);
            if (!showsMonth()) {
                // Nothing shown: an empty roster.
            } else if (result.otherMonth || !unsaved_) {
                if (was != stored.cend()) c.no = was.value();
                else if (!result.otherMonth && kept != cells_.cend()) c = kept.value();
            } else if (kept != cells_.cend()) {
                c = kept.value();
            } else if (was != stored.cend()) {
                c.no = was.value();
            }
            QString text;
            // A typed text goes back word for word, without a lookup among the loaded kinds.
            if (c.no == shiftcode::Error) {
                text = c.text;
            } else if (c.no == shiftcode::Rest || c.no < 0) {
                text = rest;
            } else if (ShiftShown(c.no)) {
                text = ShiftAbbr(c.no);
            } else {
                // A kind that is gone: never read as another, and told.
                result.gone.insert({r, d}, {c.no, goneKind(c.no)});
                text = rest;
            }
            block(r, d) = Value(text);
        }
    }
    for (int r = 1; r <= rows && !result.changed; ++r)
        for (int d = 1; d <= cols; ++d) {
            const QString now = cellText(block(r, d)), then = cellText(before(r, d));
            // An empty cell and the rest symbol mean the same, so a switch between them does not
            // count as a change. The first real difference ends both loops.
            const bool restNow = now.isEmpty() || now == rest, restThen = then.isEmpty() || then == rest;
            if (now != then && !(restNow && restThen)) {
                result.changed = true;
                break;
            }
        }
    SetValueRetry(table, block);
    // Nothing of another member or day keeps its colours there either.
    const auto plain = [](const xl::Range& r) {
        r.setFill(xl::kNone);
        r.setFontColor(xl::kAutomatic);
    };
    // The two areas do not overlap: first the full width below the members, then the surplus
    // columns beside them. With 12 members in 40 rows and 30 days in 31 columns these are rows 13
    // to 40, and column 31 of rows 1 to 12.
    if (members < rows) plain(table.offset(members, 0).resize(rows - members, cols));
    if (members > 0 && days < cols) plain(table.offset(0, days).resize(members, cols - days));
    return result;
}

// The abbreviation comes from the kinds the sheet showed, as the reloaded list no longer has this
// one. A kind that the sheet did not know either is named by its number alone.
QString KeptRoster::goneKind(qint32 no) const
{
    const QString shown = kindAbbr_.value(no);
    return shown.isEmpty() ? QStringLiteral("No %1").arg(no) : QStringLiteral("%1（No %2）").arg(shown).arg(no);
}

void KeptRoster::emptyReservedOfGoneKinds(Result& result, int fromDay) const
{
    RosterModel& m = gModel;
    const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
    const int rows = std::min(m.Mem_Rows, table.rowCount()), days = std::min(m.Day_Cnt, table.columnCount());
    for (int r = 1; r <= rows; ++r)
        for (int d = std::max(fromDay, 1); d <= days; ++d) {
            const qint32 no = m.Reserve_Table.get(r, d, 0);
            if (no <= 0 || ShiftShown(no)) continue;
            // A stored cell the reservation stayed off shows its own kind.
            if (StoredCellsFirst::holds(r, d)) continue;
            // Sheet and memory are emptied together; otherwise a later write from Time_Table would
            // bring the number of the vanished kind back.
            table.cell(r, d).setValue(Value(gSettings.休み記号));
            m.Time_Table.set(r, d, 0);
            // A cell that putBack already recorded keeps that entry, so it is counted once and
            // under the kind it showed.
            if (!result.gone.contains({r, d})) result.gone.insert({r, d}, {no, goneKind(no)});
        }
}

bool DatabaseHoldsAnotherMonth()
{
    if (!xlBook || !xlSheet) return false;
    const ShownMonth month = ShownMonthOf(*xlBook);
    if (!month.shown()) return false;
    QDate first;
    try {
        db::Recordset rs;
        rs.open(OpenedCn(),
                QStringLiteral("SELECT \"作成年\", \"作成月\", \"基準開始日\" FROM \"T_PrimeData\" LIMIT 1"));
        // The first day as the sheet reckons its own from the same three.
        if (!rs.eof())
            first = book::periodStart(static_cast<int>(cellInt(rs.value(0))), static_cast<int>(cellInt(rs.value(1))),
                                      static_cast<int>(cellInt(rs.value(2))));
    } catch (const RosError&) {
        // Never "the same month" on a read not made, which would let the
        // refresh after it, on a disk that reads again, put the other month
        // over unsaved work unasked: the door stops here, and tells it as a
        // load of the month that failed (FailedLoadBoxText), the month put
        // back as the door found it and nothing changed.
        { const MonthLoad failed; }
        throw;
    }
    // An empty T_PrimeData leaves the date invalid, which answers false.
    return first.isValid() && first != month.first;
}

// Answers true without a workbook, as there is no list that could disagree. The counts are
// compared first, and the rows are checked only when these agree.
bool SheetListsLoadedMembers()
{
    if (!xlBook || !xlSheet) return true;
    return ShownMonthOf(*xlBook).members == gModel.Mem_Rows && SheetMemberMismatch().isEmpty();
}

// Compares the sheet with the period in memory and reads no database, unlike
// DatabaseHoldsAnotherMonth, which asks for the stored period.
bool SheetShowsAnotherMonth()
{
    if (!xlBook || !xlSheet) return false;
    const ShownMonth month = ShownMonthOf(*xlBook);
    return month.shown() && month.first != gModel.基準開始日付;
}

namespace {

// The cells told once, of the database file told of: a deleted kind's
// {member ID, Julian day, kind, -1}, a reservation held {member ID, Julian
// day, shown kind, reserved kind}.
struct Told {
    QString file;
    std::set<std::array<qint64, 4>> cells;
};

// Whether the cell is told for the first time (and now counts as told).
bool firstTold(const std::array<qint64, 4>& cell)
{
    // Lives until the program ends and remembers one file only: after a change to another database
    // and back, the cells of the first are told again.
    static Told told;
    const QString file = QDir(gPaths.DbPath).filePath(gPaths.DbName);
    if (told.file != file) {
        // Another database: what was told says nothing of its cells.
        told.file = file;
        told.cells.clear();
    }
    return told.cells.insert(cell).second;
}

// At most a screen's worth of lines in one box.
constexpr int kMostLines = 20;

// Rest, a negative number and a kind without an abbreviation all read 休み.
QString kindText(qint32 no)
{
    const QString abbr = no > 0 ? ShiftAbbr(no) : QString();
    return abbr.isEmpty() ? QStringLiteral("休み") : abbr;
}

}  // namespace

// The rows in the result are positions in the loaded member list, so this has to run before that
// list changes again. They are turned into member ID and date, so a member who moves to another
// row is not told twice.
void TellDeletedKindCells(const KeptRoster::Result& result)
{
    const RosterModel& m = gModel;
    // Sorted by the kind's name, which gives the box a steady order; the hash it is filled from
    // has none.
    QMap<QString, int> deleted;
    for (auto it = result.gone.cbegin(); it != result.gone.cend(); ++it) {
        const auto [row, day] = it.key();
        const QDate date = m.基準開始日付.addDays(day - 1);
        // The -1 in the last place keeps these entries apart from those of held reservations,
        // which carry a reserved kind above 0 there.
        if (firstTold({loadedId(row), date.toJulianDay(), it.value().no, -1})) ++deleted[it.value().kind];
    }
    if (deleted.isEmpty()) return;
    QStringList lines;
    for (auto it = deleted.cbegin(); it != deleted.cend(); ++it)
        lines << QStringLiteral("　%1: %2 セル").arg(it.key()).arg(it.value());
    const QString text = QStringLiteral("次の勤務種別は削除されたため、シフト表のそのセルを空にしました。\r\n\r\n") +
                         lines.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n\r\nこのまま保存すると、これらのセルは休みとして保存されます。");
    LogOut(QStringLiteral("勤務種別の削除: ") + lines.join(QLatin1Char(' ')).trimmed());
    MsgBox(text, btn::OkOnly | btn::Exclamation, QStringLiteral("勤務種別の削除"));
}

// Compares memory only, not the sheet, so Time_Table has to be up to date.
std::vector<HeldReservation> HeldReservations()
{
    std::vector<HeldReservation> out;
    const RosterModel& m = gModel;
    const int rows = std::min({m.Mem_Rows, m.Reserve_Flag.rowUpper(), m.Time_Table.rowUpper()});
    const int days = std::min({m.Day_Cnt, m.Reserve_Flag.colUpper(), m.Time_Table.colUpper()});
    for (int r = 1; r <= rows; ++r)
        for (int d = std::max(m.StartIdx, 1); d <= days; ++d) {
            // Here the flag is read as the number of the reserved kind, not as a mere yes or no.
            const qint32 reserved = m.Reserve_Flag(r, d);
            if (reserved <= 0 || !ShiftShown(reserved)) continue;
            // A negative value, such as that of a text naming no kind, counts as rest: with -1 in
            // the cell and 3 reserved, the entry says shown 0, reserved 3.
            const qint32 shown = std::max(m.Time_Table(r, d), shiftcode::Rest);
            if (shown != reserved) out.push_back({r, d, shown, reserved});
        }
    return out;
}

void TellHeldReservations()
{
    const RosterModel& m = gModel;
    QStringList lines;
    int more = 0;
    for (const HeldReservation& h : HeldReservations()) {
        const qint64 id = loadedId(h.row);
        const QDate date = m.基準開始日付.addDays(h.day - 1);
        // The key holds both kinds, so a cell is told again once its shown or its reserved kind
        // changes.
        if (!firstTold({id, date.toJulianDay(), h.shown, h.reserved})) continue;
        // Cells past the limit are counted but already recorded as told, so a later notice does
        // not list them.
        if (lines.size() >= kMostLines) {
            ++more;
            continue;
        }
        lines << QStringLiteral("　%1 %2　%3　%4 → %5")
                     .arg(id)
                     .arg(cellText(m.Member_Table.get(h.row, mcol::氏名)))
                     .arg(jdate::format(date, QStringLiteral("m/d（aaa）")))
                     .arg(kindText(h.shown), kindText(h.reserved));
    }
    if (lines.isEmpty()) return;
    if (more > 0) lines << QStringLiteral("　…ほか %1 件").arg(more);
    const QString text =
        QStringLiteral("次のセルは、保存されているシフト表の勤務が予約と異なるため、保存されている勤務のまま表示しています"
                       "（破線の枠）。\r\n\r\n") +
        lines.join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n\r\n予約はシフト表作成で入ります。そのセルに予約の勤務を入力しても入ります。");
    // The closing line is taken off the count and the unlisted cells are added: 23 new cells give
    // 20 lines plus the closing one, and 21 - 1 + 3 = 23.
    LogOut(QStringLiteral("予約と異なる保存済みの勤務: ") + QString::number(lines.size() - (more > 0 ? 1 : 0) + more) +
           QStringLiteral(" セル"));
    MsgBox(text, btn::OkOnly | btn::Information, QStringLiteral("予約と異なる勤務"));
}

}  // namespace ros
