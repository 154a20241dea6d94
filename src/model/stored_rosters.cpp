/*
 * Writes, reads, tallies and deletes stored roster rows by date range, matching stored member IDs
 * to rows of the loaded member list where a result is kept per member row. Counts, tallies and the
 * days before a period go through the shared recordset Rs(), which must be closed before the next
 * use; StoredShiftsOf opens a recordset of its own. Failures take different ways: the save catches
 * RosError and returns -1, a tally that cannot be opened adds nothing, and the count and the
 * reading of earlier days throw.
 */
#include "model/stored_rosters.h"
#include "platform/os/value_date.h"

#include "common/state.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/schema_ops.h"

namespace ros {

namespace {

Value dateValue(const QDate& d) { return Value(d); }

// Runs a grouped statement on Rs and hands each row's (member row, key,
// value) to fn; rows of members not in the list are skipped. A failed open
// has been reported by the open rule and gives no rows.
template <class Fn>
void forEachMemberRow(const QString& sql, const db::Params& params, Fn fn)
{
    if (OpenRs(sql, params, true, QString(), true) != 0) return;
    db::Recordset& rs = Rs();
    for (; !rs.eof(); rs.moveNext()) {
        const int m = MemberIndexOfId(static_cast<qint32>(cellInt(rs.value(0))));
        if (m <= 0) continue;
        const Value key = rs.value(1);
        // A group without a key belongs to no column, so it is dropped before it could be
        // converted to a number.
        if (key.isNull() || key.isEmpty()) continue;
        // fn runs while Rs is still open on this result, so it must not start another statement on
        // Rs.
        fn(m, cellInt(key), cellNumber(rs.value(2)));
    }
    CloseRs();
}

}  // namespace

int SaveShiftTable(bool replace)
{
    const RosterModel& m = gModel;
    try {
        db::Connection& cn = OpenedCn();
        // A savepoint, so that a caller may hold the save and more (the
        // period's snapshot) in one transaction of its own.
        schema::Savepoint tx(cn, QStringLiteral("ros_roster"));
        if (replace) {
            // Both ends are included, hence Day_Cnt - 1: 28 days from the 1st end on the 28th.
            cn.execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                       {dateValue(m.基準開始日付), dateValue(m.基準開始日付.addDays(m.Day_Cnt - 1))});
        }
        // The reservation column is written only once the reservations are
        // loaded; otherwise it keeps the table's default.
        const bool withReserve = m.Reserve_Table.rowUpper() > 0;
        // The reservation comes last, so the first four parameters are the same for both
        // statements and the fifth is simply added.
        const QString sql = withReserve
            ? QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") VALUES (?1, ?2, ?3, ?4, ?5)")
            : QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\") VALUES (?1, ?2, ?3, ?4)");
        for (int i = 1; i <= m.Mem_Rows; ++i) {
            const Value id(cellInt(m.Member_Table.get(i, mcol::ID)));
            for (int j = 1; j <= m.Day_Cnt; ++j) {
                // The flags are indexed by day from 1; a day beyond their end is saved as class 0.
                const qint16 hol = static_cast<size_t>(j) < m.Holiday_Flag.size() ? m.Holiday_Flag[static_cast<size_t>(j)] : 0;
                db::Params p;
                p.reserve(5);
                p.push_back(id);
                p.emplace_back(DateOfDay(j));
                // Rests are stored too, as 0, so every member and day of the period has a row.
                // StoredCellsFirst relies on this to treat a stored rest as a stored cell.
                p.emplace_back(m.Time_Table.get(i, j, 0));
                p.emplace_back(static_cast<int>(hol));
                // Only whether a reservation exists is saved, as 0 or 1, not the reserved shift
                // number.
                if (withReserve) p.emplace_back(m.Reserve_Table.get(i, j, 0) != 0 ? 1 : 0);
                cn.execute(sql, p);
            }
        }
        // The delete and the inserts stand only once this is reached; an error thrown earlier
        // skips it and the table stays as it was.
        tx.release();
        return 0;
    } catch (const RosError& e) {
        // A fault of the file met under a hold is the holder's to tell.
        if (!HoldFileFault(e)) MsgBox(e.text(), btn::Critical | btn::SystemModal, TiTle());
        return -1;
    }
}

qint64 CountShiftRecords(const QDate& from, const QDate& to)
{
    // The stored rows themselves: the roster query's joins add no row
    // and take the time of a lookup each.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2");
    // Thrown, so that a failed count cannot be mistaken for a range without rows.
    if (OpenRs(sql, {dateValue(from), dateValue(to)}, true) != 0) throw LastDbError();
    const qint64 n = cellInt(Rs().value(0));
    CloseRs();
    return n;
}

StoredShifts StoredShiftsOf(const QDate& from, const QDate& to)
{
    StoredShifts out;
    // An invalid or reversed range gives an empty result without a query.
    if (!from.isValid() || !to.isValid() || to < from) return out;
    db::Recordset rs;
    rs.open(OpenedCn(), QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\" FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
            {dateValue(from), dateValue(to)});
    out.reserve(static_cast<qsizetype>(rs.rows()));
    for (; !rs.eof(); rs.moveNext()) {
        bool ok = false;
        const QDate d = ValueDate(rs.value(1), &ok);
        if (!ok || !d.isValid()) {
            LogOut(QStringLiteral("勤務データ読込: 日付が読めない行を読み飛ばしました (ID=%1, 日付=%2)")
                       .arg(rs.value(0).toText(), rs.value(1).toText()));
            continue;
        }
        // The Julian day makes the key independent of how the date was stored. If a member and
        // date occur twice, the row read last replaces the earlier one.
        out.insert({cellInt(rs.value(0)), d.toJulianDay()}, static_cast<qint32>(cellInt(rs.value(2))));
    }
    return out;
}

namespace {
StoredCellsFirst* g_storedFirst = nullptr;
}

// Each object remembers the one active before it and puts it back when destroyed, so objects must
// end in the reverse order of their creation, as local variables do.
StoredCellsFirst::StoredCellsFirst(bool active) : active_(active), outer_(g_storedFirst) { g_storedFirst = this; }

StoredCellsFirst::~StoredCellsFirst() { g_storedFirst = outer_; }

bool StoredCellsFirst::holds(int memberRow, int day)
{
    StoredCellsFirst* s = g_storedFirst;
    if (!s || !s->active_) return false;
    const RosterModel& m = gModel;
    const QDate first = m.基準開始日付;
    if (!first.isValid() || m.Day_Cnt < 1 || day < 1 || day > m.Day_Cnt) return false;
    const QDate last = first.addDays(m.Day_Cnt - 1);
    // The dates start out invalid, so the first call reads the rows. They are set only after the
    // read succeeded, so one that throws is tried again next time. Rows changed later for the same
    // period are not noticed by this object.
    if (first != s->first_ || last != s->last_) {
        s->stored_ = StoredShiftsOf(first, last);
        s->first_ = first;
        s->last_ = last;
    }
    if (s->stored_.isEmpty()) return false;
    // Day 1 is the first date itself, hence day - 1. The key must be built as in StoredShiftsOf:
    // ID, then Julian day.
    return s->stored_.contains({cellInt(m.Member_Table.get(memberRow, mcol::ID)), first.addDays(day - 1).toJulianDay()});
}

void StoredCellsFirst::knowStored(const QDate& first, const QDate& last, const StoredShifts& stored)
{
    // first and last must be exactly the loaded period's ends; otherwise the next call of holds
    // sees other dates and reads again.
    first_ = first;
    last_ = last;
    stored_ = stored;
}

int DeleteShiftDays(const QDate& from, const QDate& to)
{
    // Errors are not caught here but reach the caller, and a range with from after to matches no
    // row.
    OpenedCn();
    Cn().execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                 {dateValue(from), dateValue(to)});
    return 0;
}

qint64 ReadPreviousShifts(Array2<qint32>& arr, qint32 year, qint32 month, qint32 day)
{
    if (year < 100 || year > 9999) return 0;
    // Counting in months lets month run over: month 13 of 2024 gives 24300, which is January 2025,
    // and month 0 gives December 2023. The day is added afterwards, so day 0 is the last day of
    // the month before.
    const qint64 months = static_cast<qint64>(year) * 12 + (month - 1);
    const QDate p = QDate(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1, 1).addDays(day - 1);
    const QString sql = QStringLiteral("SELECT \"ID\", \"勤務No\", \"日付\" FROM \"Q_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2");
    if (OpenRs(sql, {dateValue(p.addDays(-31)), dateValue(p.addDays(-1))}, true) != 0) throw LastDbError();
    db::Recordset& rs = Rs();
    // Taken before the loop, so rows skipped for an unknown member or an unreadable date are
    // counted as well.
    const qint64 count = rs.recordCount();
    for (; !rs.eof(); rs.moveNext()) {
        const int m = MemberIndexOfId(static_cast<qint32>(cellInt(rs.value(0))));
        if (m <= 0) continue;
        bool ok = false;
        const QDate d = ValueDate(rs.value(2), &ok);
        if (!ok || !d.isValid()) {
            LogOut(QStringLiteral("前期勤務読込: 日付が読めない行を読み飛ばしました (ID=%1, 日付=%2)")
                       .arg(rs.value(0).toText(), rs.value(2).toText()));
            continue;
        }
        // The index is the distance back from p: for 1 May, 30 April goes to 1 and 31 March to 31.
        arr.set(m, static_cast<int>(d.daysTo(p)), static_cast<qint32>(cellInt(rs.value(1))));
    }
    CloseRs();
    return count;
}

DateSpan PastSpan()
{
    const QDate first = gModel.基準開始日付;
    if (!first.isValid()) return {};
    // A negative setting counts as 0. The span then runs from the first date to the day before it,
    // which days() reports as 0. With 3 months and a period from 1 April it is 1 January to 31
    // March.
    const int span = gSettings.過去参照スパン > 0 ? gSettings.過去参照スパン : 0;
    return {first.addMonths(-span), first.addDays(-1)};
}

qint64 過去勤務集計(Array2<float>& arr)
{
    // Cleared before the span is tested, so an empty span leaves zeros instead of an earlier
    // tally.
    arr.redim(lim::MemberRows, lim::SumCols, 0.0f);
    const DateSpan s = PastSpan();
    if (s.days() == 0) return 0;
    forEachMemberRow(QStringLiteral("SELECT \"ID\", \"勤務No\", SUM(\"区分\") FROM \"Q_勤務表\""
                                    " WHERE \"日付\" >= ?1 AND \"日付\" <= ?2 GROUP BY \"ID\", \"勤務No\""),
                     {dateValue(s.from), dateValue(s.to)}, [&](int m, qint64 k, double v) {
                         // Display codes (100, 200, 999) have no column.
                         if (k >= 0 && k <= lim::ShiftKinds && m <= arr.rowUpper()) arr(m, static_cast<int>(k)) += static_cast<float>(v);
                     });
    return s.days();
}

int 過去休日勤務集計(std::vector<float>& arr)
{
    const DateSpan s = PastSpan();
    if (s.days() == 0) return 0;
    forEachMemberRow(QStringLiteral("SELECT \"ID\", \"休平日\", COUNT(\"休平日\") FROM \"Q_勤務表\""
                                    " WHERE \"日付\" >= ?1 AND \"日付\" <= ?2 AND \"勤務No\" > 0 GROUP BY \"ID\", \"休平日\""),
                     {dateValue(s.from), dateValue(s.to)}, [&](int m, qint64 k, double v) {
                         // Rows are grouped by class, so a member's days of class 1 and class 2
                         // arrive separately and are added: 3 and 2 make 5. Class 0 is dropped
                         // here, not in the statement.
                         if (k > 0 && static_cast<size_t>(m) < arr.size()) arr[static_cast<size_t>(m)] += static_cast<float>(v);
                     });
    return 0;
}

int 過去休日勤務種別集計(Array2<float>& arr)
{
    const DateSpan s = PastSpan();
    if (s.days() == 0) return 0;
    forEachMemberRow(QStringLiteral("SELECT \"ID\", \"勤務No\", COUNT(\"日付\") FROM \"T_勤務表\""
                                    " WHERE \"日付\" >= ?1 AND \"日付\" <= ?2 AND \"休平日\" > 0 GROUP BY \"ID\", \"勤務No\""),
                     {dateValue(s.from), dateValue(s.to)}, [&](int m, qint64 k, double v) {
                         // Assigned, not added, since the grouping gives one row per ID and shift
                         // number. Cells without such a row keep their content, so the caller has
                         // to clear arr beforehand.
                         if (k >= 0 && k <= lim::ShiftKinds) arr.set(m, static_cast<int>(k), static_cast<float>(v));
                     });
    return 0;
}

void AddUpdateHistory(const QString& table)
{
    // A query that can return no row, run only to learn whether the table opens; if it does not,
    // the insert is skipped.
    if (OpenRs(QStringLiteral("SELECT * FROM \"T_管理_更新履歴\" WHERE 0")) != 0) return;
    CloseRs();
    Cn().execute(QStringLiteral("INSERT INTO \"T_管理_更新履歴\" (\"更新日時\", \"更新テーブル\") VALUES (?1, ?2)"),
                 {Value(clock().now()), Value(table)});
}

void 更新履歴消去()
{
    // There is no condition, so the entries of every table are removed.
    OpenRs(QStringLiteral("DELETE FROM \"T_管理_更新履歴\""));
    CloseRs();
}

}  // namespace ros
