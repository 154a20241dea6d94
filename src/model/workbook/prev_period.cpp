/*
 * Moves the previous period's shifts and the past totals from the database into gModel and on to
 * their blocks on the roster sheet, and compares the sheet's copy with the stored rows. 過去結果読込
 * works in two halves: the readers fill the model, load.raiseFault() stops it if the file failed,
 * and only then are cells written. CheckLastMonthResult starts from the rows of T_勤務表 and finds
 * their cells by the same placing of days, with the period's last day in column 31.
 */
#include "model/workbook/prev_period.h"
#include "platform/os/value_date.h"

#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/sheet_appearance.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/message_text.h"
#include "platform/ui/ui.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "model/stored_rosters.h"

#include <optional>

namespace ros {

QString PrevPeriodHeading(bool prevUsed)
{
    return prevUsed ? QStringLiteral("前期勤務") : QStringLiteral("前期勤務 (初期値使用 オフ)");
}

QString PastTotalsHeading(bool pastUsed)
{
    return pastUsed ? QStringLiteral("過去計") : QStringLiteral("過去計 (過去累計使用 オフ)");
}

namespace {

// The headings of the two blocks say whether the settings fill them, so
// that an empty block reads as switched off rather than as missing data;
// the month's "月" stands only beside a month (one loaded while the
// setting was on stays until the sheet is cleared).
void blockHeadings(bool prevUsed, bool pastUsed)
{
    if (!xlSheet) return;
    xl::Worksheet& s = *xlSheet;
    s.setValue(book::rHoliday, book::cFirstPrev, Value(PrevPeriodHeading(prevUsed)));
    const bool month = prevUsed || !s.cellAt(book::rDate, book::cFirstPrev).value.isEmpty();
    s.setValue(book::rDate, book::cFirstPrev + 1, Value(month ? QStringLiteral("月") : QString()));
    s.setValue(book::rDate, book::cFirstPast, Value(PastTotalsHeading(pastUsed)));
}

}  // namespace

void 過去結果読込(bool clearPast)
{
    // Everything is read from the database before the first cell is
    // written: a read that fails leaves the sheet's blocks as they were.
    MonthLoad load;
    RosterModel& m = gModel;
    SpeedModeScope speed;
    TimeStamp(QStringLiteral("過去結果読込 Start"));
    Cal(false, false, false);
    TimeStamp(QStringLiteral("　　休日調査読込 Start"));
    休日調査読込();
    TimeStamp(QStringLiteral("　　休日調査読込 End"));
    if (!gSettings.Sw_過去累計使用) {
        // No past: the holiday tallies start at zero.
        m.Member_HolPastDays.assign(152, 0.0f);
        m.Member_HolPast.redim(lim::MemberRows, lim::DayCols, 0.0f);
    }
    ClearCounterArrays();
    ClearPrevPeriodArray();
    // The setting alone is not enough: with no members the previous period is not read and its
    // date block is left alone.
    const bool prevUsed = gFlags.Sw_初期値使用 && m.Mem_Cnt > 0;
    if (prevUsed) {
        TimeStamp(QStringLiteral("　　先月勤務 Start"));
        ClearPrevPeriodArray();
        ReadPreviousShifts(m.Time_Table_Prev, m.作成年, m.作成月, m.基準開始日);
    }
    qint64 spanDays = 0;
    if (gSettings.Sw_過去累計使用) {
        TimeStamp(QStringLiteral("　　過去期間累計 Start"));
        spanDays = 過去勤務集計(m.Member_Sum_Past);
        m.Member_HolPastDays.assign(152, 0.0f);
        過去休日勤務集計(m.Member_HolPastDays);
        // メンバー集計設定 adds to Member_Sum_K, so entries counted after this point go on top of the past
        // holiday value.
        m.Member_Sum_K = m.Member_HolPastDays;
        m.Member_HolPast.redim(lim::MemberRows, lim::DayCols, 0.0f);
        過去休日勤務種別集計(m.Member_HolPast);
    }
    // A file fault that a reader met without throwing is raised here, while the sheet's blocks are
    // still untouched.
    load.raiseFault();

    if (clearPast) {
        TimeStamp(QStringLiteral("　　ClearXlRange Start"));
        ClearXlRange(NamedRange(QStringLiteral("過去計")));
        TimeStamp(QStringLiteral("　　ClearXlRange End"));
    }
    if (prevUsed) {
        SetValue(NamedRange(QStringLiteral("先月_月")), Value(m.作成月 == 1 ? 12 : m.作成月 - 1));
        ProtectAtExit protect(xlSheet);
        SheetUnprotect(xlSheet);
        const xl::Range days = NamedRange(QStringLiteral("先月_日"));
        ClearXlRange(days);
        Array2<Value> b = days.values();
        const QDate d0 = PrevPeriodLastDay().addDays(1);
        const int n = PrevPeriodDays();
        for (int i = 1; i <= n && i <= 31; ++i) {
            const QDate d = d0.addDays(-i);
            // Days are set against the right edge: i = 1 is the period's last day in column 31,
            // and a 30-day period ends with its first day in column 2. Beyond 31 days the earliest
            // ones are left out.
            b(1, 32 - i) = Value(d);
            if (b.rowUpper() >= 2) b(2, 32 - i) = Value(jdate::weekdayShort(d));
        }
        SetValue(days, b);
    }
    if (gSettings.Sw_過去累計使用) {
        const xl::Range past = NamedRange(QStringLiteral("過去計"));
        Array2<Value> p = past.values();
        Array2<float>& sp = m.Member_Sum_Past;
        for (int r = 1; r <= m.Mem_Cnt && r <= p.rowUpper() && r <= sp.rowUpper(); ++r) {
            for (int i = 1; i <= 31; ++i) {
                // The sheet's column is the kind's position, not its number. A number without a
                // position is not shown but still counts in the total in column 32.
                const int pos = ShiftPosOf(i);
                if (pos != 0 && pos <= p.colUpper()) p(r, pos) = Value(sp(r, i));
                sp(r, 32) += sp(r, i);
            }
            // Days of the past span without a counted entry: 90 days with 60 entries give 30.
            sp(r, 33) = static_cast<float>(spanDays) - sp(r, 32);
            if (sp(r, 32) != 0) p(r, 32) = Value(sp(r, 32));
            if (sp(r, 33) != 0) p(r, 33) = Value(sp(r, 33));
        }
        for (int r = 1; r <= m.Mem_Cnt && r <= p.rowUpper(); ++r)
            p(r, 34) = Value(m.Member_Sum_K[static_cast<size_t>(r)]);
        SetValue(past, p);
        TimeStamp(QStringLiteral("　　過去期間累計 End"));
    }
    // The settings themselves are passed, not prevUsed, so a roster without members does not read
    // as switched off.
    blockHeadings(gFlags.Sw_初期値使用, gSettings.Sw_過去累計使用);
    SetRecUpdateMark(true);
    if (RangeExists(RosterSheetName(), QStringLiteral("先月_結果更新")))
        NamedRange(QStringLiteral("先月_結果更新")).setValue(Value(QString()));
    TimeStamp(QStringLiteral("過去結果読込 End"));
    load.done();
}

QString PrevPeriodEditLine(qint32 id, const QDate& date, qint32 storedNo, const QString& shown)
{
    return QString::number(id) + QStringLiteral("：") + Value(date).toText() + QLatin1Char(' ') + ShiftAbbrOrRest(storedNo) +
           QStringLiteral(" > ") + QuotedValue(shown) + QStringLiteral("\r\n");
}

// Returns one line for each stored entry whose cell now names another shift, or an empty text when
// none differs or the query does not open. A RosError that is no file fault ends the scan and
// keeps the lines found so far.
QString CheckLastMonthResult()
{
    QString out;
    db::Recordset rs;
    try {
        const QDate s = PrevPeriodFirstDay(), e = PrevPeriodLastDay();
        if (OpenRsObj(rs, QStringLiteral("SELECT * FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                      {Value(jdate::storedDate(s)), Value(jdate::storedDate(e))}) != 0)
            return out;
        const xl::Range block = NamedRange(QStringLiteral("先月_結果"));
        for (; !rs.eof(); rs.moveNext()) {
            const QDate date = ValueDate(rs.value(QStringLiteral("日付")));
            const qint32 id = static_cast<qint32>(cellInt(rs.value(QStringLiteral("Id"))));
            const qint32 no = static_cast<qint32>(cellInt(rs.value(QStringLiteral("勤務No"))));
            const int m = MemberIndexOfId(id);
            if (m < 1) continue;
            // The last day gives 31 - 0 = 31 and the day 30 days earlier gives 1, matching the
            // date row written by 過去結果読込.
            const int c = 31 - static_cast<int>(date.daysTo(e));
            if (c < 1 || c > 31) continue;
            const QString text = block.cell(m, c).text();
            // Shift numbers are compared, not texts, so a different spelling that resolves to the
            // same number is no change.
            if (ShiftNoOfAbbr(text) == no) continue;
            out += PrevPeriodEditLine(id, date, no, text);
        }
    } catch (const RosError& e) {
        // A fault of the file is no "nothing changed": the caller stops.
        if (FileFaultOf(e) != db::FileFault::None) {
            CloseRsObj(rs);
            throw;
        }
    }
    CloseRsObj(rs);
    return out;
}

void SetRecUpdateMark(bool visible)
{
    if (!xlSheet) return;
    xl::Worksheet& s = *xlSheet;
    const bool wasProtected = s.protectContents();
    std::optional<ProtectAtExit> protect;
    // Set up only for a sheet that was protected, so an unprotected one stays so. It stands
    // outside the try and therefore outlasts the catch and its box.
    if (wasProtected) protect.emplace(xlSheet);
    try {
        if (wasProtected) SheetUnprotect(xlSheet);
        s.shapeRequired(QStringLiteral("rec更新")).fillVisible = visible;
    } catch (const RosError& e) {
        // The error ends here, so a mark that cannot be switched does not make 過去結果読込 fail and put
        // the month back.
        MsgBox(e.text() + QStringLiteral("\r\n\r\n前期更新無効"), btn::OkOnly);
    }
}

}  // namespace ros
