/*
 * Moves shifts between the cells of the roster sheet and gModel.Time_Table, as kind numbers in
 * memory and abbreviations on the sheet. Cells are reached through named ranges of xlBook, so a
 * workbook has to be open first. Reading checks the member rows while changes are unapplied,
 * re-creates the tallies, converts the shown texts and then loads the holiday flags. The reporting
 * functions at the end use the same text-to-number conversion to collect cells that name no kind
 * and describe them by the sheet's own month and member list.
 */
#include "model/workbook/roster_transfer.h"

#include "common/change_keys.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/shift_kinds.h"
#include "model/stored_rosters.h"
#include "model/workbook/speed_mode.h"
#include "model/tallies.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "store/recordset_access.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace ros {

namespace {

// Turns a missing workbook into a RosError that callers can report, before xlBook is dereferenced.
xl::Range rosterRange(const QString& name)
{
    if (!xlBook) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。"));
    return xlBook->name(name);
}

// The first day and the number of days of the month the roster sheet shows,
// from its own cells: what its cells are while the database or the model
// hold another month (a refresh that failed, a change from outside); the
// model's period while the sheet shows none.
std::pair<QDate, int> shownPeriod()
{
    // Dereferences xlBook without a test, so callers go through rosterRange first.
    const ShownMonth shown = ShownMonthOf(*xlBook);
    if (shown.shown()) return {shown.first, shown.days};
    return {gModel.基準開始日付, gModel.Day_Cnt};
}

}  // namespace

Array2<QString> ReadRangeTexts(const xl::Range& range)
{
    const int rows = range.rowCount(), cols = range.columnCount();
    Array2<QString> cells(rows, cols);
    xl::Worksheet& s = range.worksheet();
    for (int i = 1; i <= rows; ++i)
        for (int j = 0; j < cols; ++j) cells(i, j) = s.text(range.row() + i - 1, range.column() + j).trimmed();
    return cells;
}

void ReadTimeTable(int& from, int& to, bool noTally, bool resetTallies)
{
    // done() is reached only when every step has passed; an exception leaves the function without
    // it.
    MonthLoad load;
    RosterModel& m = gModel;
    // While an editor's change is not on the sheet (its refresh failed), a
    // member list loaded since may order the members otherwise than the
    // sheet's rows: no row is read as another member's.
    if (ChangesUnapplied()) {
        const QString row = SheetMemberMismatch();
        if (!row.isEmpty())
            throw RosError(err::ApplicationDefined,
                           QStringLiteral("変更がシートにまだ反映されていないため、シフト表を読み込めません（") + row +
                               QStringLiteral("）。\r\nオプション → 強制更新 を実行してから、もう一度実行して下さい。"));
    }
    if (from == -1) from = 1;
    if (to == -1) to = m.Day_Cnt;
    集計配列再定義();
    // Time_Table_Ex starts at the name column C, so field 0 is the name and field d is day d: day
    // 1 is field 1, column D. The texts are fetched before the loop, so a failing range leaves
    // Time_Table as it was.
    const Array2<QString> cells = ReadRangeTexts(rosterRange(QStringLiteral("Time_Table_Ex")));
    if (resetTallies) 集計配列初期化();
    const int last = std::min(to, m.Time_Table.colUpper());
    for (int i = 1; i <= m.Mem_Rows && i <= m.Time_Table.rowUpper(); ++i)
        for (int d = std::max(from, 0); d <= last; ++d) {
            // A negative number (no such kind) and 0 both end as 0 in Time_Table and are not
            // tallied.
            const qint32 n = ShiftNoOfAbbr(cells.get(i, d));
            if (n <= 0) {
                m.Time_Table(i, d) = 0;
                continue;
            }
            m.Time_Table(i, d) = n;
            if (!noTally) メンバー集計設定(i, n, d, 1);
        }
    休日調査読込();
    load.done();
}

bool WriteReservedToSheet(int startDay)
{
    RosterModel& m = gModel;
    if (m.Mem_Rows < 1 || startDay < 1 || startDay > m.Day_Cnt) return false;
    SpeedModeScope speed;
    // Covers startDay to the end of the month, read and written as one block; cells without a
    // reservation get back the value just read. With startDay 5 and 30 days it is 26 columns wide,
    // and day 5 is column 1 of values.
    const xl::Range block = rosterRange(QStringLiteral("Time_Table")).cell(1, startDay).resize(m.Mem_Rows, m.Day_Cnt - startDay + 1);
    Array2<Value> values = block.values();
    bool changed = false;
    for (int i = 1; i <= m.Mem_Rows; ++i)
        for (int d = startDay; d <= m.Day_Cnt; ++d) {
            const qint32 r = m.Reserve_Table.get(i, d, 0);
            // A kind that is gone is the caller's to empty and tell.
            if (r <= 0 || !ShiftShown(r) || StoredCellsFirst::holds(i, d)) continue;
            Value& cell = values(i, d - startDay + 1);
            const QString abbr = ShiftAbbr(r);
            // Compared before the cell is overwritten; Time_Table is set either way, and the block
            // is written even if no text differs.
            if (cellText(cell) != abbr) changed = true;
            cell = Value(abbr);
            m.Time_Table.set(i, d, r);
        }
    SetValueRetry(block, values);
    return changed;
}

void UpdateSwappedCells(int a, int b, int d)
{
    auto write = [d](int member) {
        // Each cell has its own try, so a failed write for member a does not stop the one for b.
        // An empty abbreviation is written as an empty Value, not as an empty text.
        try {
            const QString abbr = ShiftAbbr(gModel.Time_Table.get(member, d, 0));
            rosterRange(QStringLiteral("Time_Table")).cell(member, d).setValue(abbr.isEmpty() ? Value() : Value(abbr));
        } catch (...) {
        }
    };
    write(a);
    write(b);
    DoEvents();
}

int 休日調査読込()
{
    MonthLoad load;
    RosterModel& m = gModel;
    bool overflow = false;
    try {
        db::Recordset rs;
        if (OpenRsObj(rs, QStringLiteral("select \"休日\" from \"T_休日リスト\""), true) != 0) {
            load.done();
            return 0;
        }
        if (m.Holiday_Flag.size() < static_cast<size_t>(lim::DayCols) + 1) m.Holiday_Flag.resize(lim::DayCols + 1, 0);
        int i = 0;
        for (; !rs.eof(); rs.moveNext()) {
            // The row's position is the day, counted from 1. A 32nd row ends the loop before it is
            // stored, so the 31 flags already taken stay in place when the message appears.
            if (++i == 32) {
                overflow = true;
                break;
            }
            m.Holiday_Flag[static_cast<size_t>(i)] = static_cast<qint16>(cellInt(rs.value(0)));
        }
    } catch (const RosError& e) {
        // A fault of the file is the load's to tell.
        if (!HoldFileFault(e)) MsgBox(e.text(), btn::OkOnly, QString());
        load.done();
        return 0;
    }
    load.done();
    if (overflow)
        MsgBox(QStringLiteral("月日数オーバー\r\nT_休日リスト , T_PrimeData を調べて見て下さい！\r\n\r\n"
                              "続行しても、休日関連のデータは正しく反映されません！\r\n\r\n"
                              "対処：T_PrimeData で2行目が出来ていたら削除\r\n"
                              "　　　基準作成年を変更して戻す。これで、T_休日リストが再作成されます。"),
               btn::OkOnly | btn::SystemModal, QStringLiteral("エラー発生"));
    return 0;
}

qint64 ListedMemberId(const Value& v)
{
    if (v.isEmpty() || v.isNull()) return 0;
    bool ok = false;
    const qint64 id = v.toInt64(&ok);
    return ok && id > 0 ? id : 0;
}

QString SheetMemberMismatch()
{
    const RosterModel& m = gModel;
    const Array2<Value> list = rosterRange(QStringLiteral("List_要員配置表")).values();
    for (int i = 1; i <= m.Mem_Rows; ++i) {
        const qint64 loaded = cellInt(m.Member_Table.get(i, mcol::ID));
        const Value shown = i <= list.rowUpper() ? list(i, 1) : Value();
        // The test loaded > 0 matters: without it a loaded ID of 0 would match an empty sheet
        // cell, which also reads as 0.
        if (loaded > 0 && ListedMemberId(shown) == loaded) continue;
        return QStringLiteral("%1 行目（シート: ID %2、名簿: ID %3）")
            .arg(i)
            .arg(shown.isEmpty() || shown.isNull() ? QStringLiteral("なし") : shown.toText())
            .arg(loaded);
    }
    return QString();
}

std::vector<RosterCellOfNoKind> RosterCellsOfNoKind(const std::optional<xl::Range>& only)
{
    const RosterModel& m = gModel;
    std::vector<RosterCellOfNoKind> out;
    if (m.Mem_Rows < 1) return out;
    const xl::Range table = rosterRange(QStringLiteral("Time_Table"));
    const int days = shownPeriod().second;
    if (days < 1) return out;
    // Cut to the loaded members and shown days, so unused rows and columns of the full 150 by 31
    // table are not reported. An `only` outside that area gives an empty result.
    const std::optional<xl::Range> block =
        intersect(table.resize(std::min(m.Mem_Rows, table.rowCount()), std::min(days, table.columnCount())),
                  only ? *only : table);
    if (!block) return out;
    xl::Worksheet& s = table.worksheet();
    for (int r = block->row(); r <= block->lastRow(); ++r)
        for (int c = block->column(); c <= block->lastColumn(); ++c) {
            // Read as ReadTimeTable reads the cell: its shown text, trimmed.
            const QString text = s.text(r, c).trimmed();
            if (ShiftNoOfAbbr(text) >= 0) continue;
            // Sheet position back to member row and day: the table starts at D10, so F12 becomes
            // row 3, day 3.
            out.push_back({r - table.row() + 1, c - table.column() + 1, text});
        }
    return out;
}

QString RosterCellsText(const std::vector<RosterCellOfNoKind>& cells, int limit)
{
    if (cells.empty()) return QString();
    const Array2<Value> list = rosterRange(QStringLiteral("List_要員配置表")).values();
    const QDate first = shownPeriod().first;
    QStringList lines;
    for (const RosterCellOfNoKind& c : cells) {
        if (static_cast<int>(lines.size()) >= limit) break;
        // Counting from the first day carries into the next month: in a period from 21 January,
        // day 15 is 4 February.
        const QDate date = first.addDays(c.day - 1);
        const QString id = c.row <= list.rowUpper() ? list(c.row, 1).toText() : QString();
        const QString name = c.row <= list.rowUpper() && list.colUpper() >= 2 ? list(c.row, 2).toText() : QString();
        lines << QStringLiteral("%1月%2日 %3 %4「%5」").arg(date.month()).arg(date.day()).arg(id, name, QuotedValue(c.text));
    }
    QString text = lines.join(QStringLiteral("\r\n"));
    // With 8 cells and a limit of 5, five lines are followed by a count of 3.
    if (static_cast<int>(cells.size()) > limit)
        text += QStringLiteral("\r\nほか %1 か所").arg(static_cast<int>(cells.size()) - limit);
    return text;
}

}  // namespace ros
