// The roster workbook: creation, the static frame of its sheets, names,
// buttons and context-menu items, and the hooks that keep it alive.
#include "model/workbook/roster_workbook.h"

#include "common/state.h"
#include "model/workbook/roster_workbook_impl.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/db_release.h"

#include <QDateTime>

#include <cmath>

namespace ros {

using namespace xl;
using namespace book;

namespace book {

QString baseFontName() { return QStringLiteral("IPAPGothic"); }

int ctlInt(Worksheet& s, CtlRow row) { return int(s.cellAt(row, cCtlValue).value.toReal()); }

// Adds startDay - 1 days to the first of the month, so a start day beyond the month's end rolls
// into the next month: February 2024 with start day 31 gives 2 March. Arguments out of range give
// an invalid date, which periodDays turns into 0 days.
QDate periodStart(int year, int month, int startDay)
{
    if (year < 1 || month < 1 || month > 12 || startDay < 1) return QDate();
    return QDate(year, month, 1).addDays(startDay - 1);
}

// Counts from this period's start to the same offset in the next month. Both ends shift equally,
// so the result is the length of the named calendar month: February 2024 from day 21 runs to 21
// March, 29 days.
int periodDays(int year, int month, int startDay)
{
    const QDate a = periodStart(year, month, startDay);
    if (!a.isValid()) return 0;
    const QDate b = QDate(year, month, 1).addMonths(1).addDays(startDay - 1);
    return int(std::clamp<qint64>(a.daysTo(b), 0, kMaxDays));
}

void gridBorders(Worksheet& s, int r1, int c1, int r2, int c2)
{
    s.block(r1, c1, r2, c2).setAllBorders(Border{line::Continuous, weight::Thin, kGrid});
}

namespace {

// mergeTo and mergeRows are the last column and last row of the merge as sheet positions, not
// counts. Left at 0 they are below any position, so the cell stays single.
void label(Worksheet& s, int row, int col, const QString& text, int mergeTo = 0, int mergeRows = 0)
{
    s.setValue(row, col, Value(text));
    if (mergeTo > col || mergeRows > row) s.block(row, col, std::max(row, mergeRows), std::max(col, mergeTo)).merge();
}

// The text goes into the top-left cell, the one that speaks for a merged block.
void frameHeaderCell(Worksheet& s, int r1, int c1, int r2, int c2, const QString& text)
{
    s.setValue(r1, c1, Value(text));
    if (r2 > r1 || c2 > c1) s.block(r1, c1, r2, c2).merge();
}

// What the workbook's buttons and menu items do: write a trigger cell as
// the user would, so the program's change handler sees it.
void pressUpdate(Worksheet& s) { s.buttonWrite(ctl(s, ctl前期勤務変更), Value(1)); }
void pressRestore(Worksheet& s)
{
    // Any change of the cell asks for the restore: a running count.
    s.buttonWrite(ctl(s, ctl前期勤務復元), Value(ctlInt(s, ctl前期勤務復元) + 1));
}

// An edit of the roster or the previous-period block: colour what the
// user typed as the workbook colours the whole block. A cell the user
// emptied (Delete, Backspace, a paste of empty cells) among the present
// members and days is painted as the refresh paints an empty cell: the rest
// symbol in the rest colours, in the previous period without colours while
// its data are not used. Borders stay, so a reserved cell keeps its frame;
// 先月_末日 takes the colours of the previous period's last day it shows.
void onRosterEdit(Worksheet& s, const Range& target)
{
    // The counts and colours come from the workbook itself, so an edit is painted to match what
    // the sheet shows even if gModel holds another month.
    const BookData d = readBookData(s.workbook());
    // A copy, so that dropping the rest colours for the previous period does not affect the
    // current days painted with d.
    BookData prev = d;
    if (!gFlags.Sw_初期値使用) {
        prev.restFill = kNone;
        prev.restInk = kAutomatic;
    }
    // With 20 members this is row 29. With none it is row 9, above the first member row, so the
    // second pass in paint finds nothing to do.
    const int lastMember = rFirstMember + d.memberCnt - 1;
    // Works in two passes: the first colours the whole edited part of the block, the second covers
    // only the part within the present members and up to lastPresent. An edit reaching past them,
    // such as a large paste, is therefore cut down before the second pass.
    const auto paint = [&](const BookData& colours, int c1, int c2, int lastPresent) {
        const auto hit = intersect(Range(&s, rFirstMember, c1, rLastMember, c2), target);
        if (!hit) return;
        colourBlock(s, colours, hit->row(), hit->column(), hit->lastRow(), hit->lastColumn(), true, true, false);
        const int r2 = std::min(hit->lastRow(), lastMember), last = std::min(hit->lastColumn(), lastPresent);
        if (hit->row() <= r2 && hit->column() <= last)
            colourBlock(s, colours, hit->row(), hit->column(), r2, last, false, true, true);
    };
    paint(d, cFirstDay, cLastDay, cFirstDay + d.dayCnt - 1);
    // The previous-period block has no shorter months to allow for here: its last column is the
    // day before day 1, so lastPresent is the block's own end.
    paint(prev, cFirstPrev, cLastPrev, cLastPrev);
    // Without members the range below would end one row above its start.
    if (d.memberCnt < 1) return;
    // Only an edit that touches CW, the last previous day, can change the colours of 先月_末日 beside
    // it.
    if (const auto hit = intersect(Range(&s, rFirstMember, cLastPrev, lastMember, cLastPrev), target)) {
        for (int r = hit->row(); r <= hit->lastRow(); ++r) {
            const int k = prev.kindOf(s.cellAt(r, cLastPrev).value.toText());
            if (k != -2) paintAsKind(s, prev, r, cPrevLast, k);  // a text that names no kind keeps its colours
        }
        s.noteCells(hit->row(), cPrevLast, hit->lastRow(), cPrevLast, false);
    }
}

// The selected cell in the roster: 行番号 and 列番号 (0 outside the roster
// of the present members and days).
void onRosterSelect(Worksheet& s, const Range& r)
{
    // The active cell counts first, since a selected range may have it elsewhere than in its
    // top-left corner; the corner serves when no active cell is given.
    const int row = s.activeRow() ? s.activeRow() : r.row();
    const int col = s.activeColumn() ? s.activeColumn() : r.column();
    const int m = row - rFirstMember + 1, d = col - cFirstDay + 1;
    // The limits are the present counts in the control cells, not the sheet's 150 rows and 31
    // days. With 20 members, row 30 is member 21 and so counts as outside.
    const bool inside = m >= 1 && m <= ctlInt(s, ctlMember_Cnt) && d >= 1 && d <= ctlInt(s, ctlDay_Cnt);
    const Value mv(inside ? m : 0), dv(inside ? d : 0);
    // Written only when the value differs, so moving about outside the roster, where both stay 0,
    // causes no writes.
    if (!(s.cellAt(ctl行番号, cCtlValue).value == mv)) s.setValue(ctl行番号, cCtlValue, mv);
    if (!(s.cellAt(ctl列番号, cCtlValue).value == dv)) s.setValue(ctl列番号, cCtlValue, dv);
}

}  // namespace

// Builds what does not depend on a month: sizes, headings, borders, names, controls, buttons and
// hooks. Dates, members and shift kinds are left to recalcRoster, which is set as the
// recalculation hook near the end. Later formatting overrides earlier formatting, so the order of
// the blocks matters.
void layoutRosterSheet(Worksheet& s)
{
    Workbook& b = s.workbook();
    Font base;
    base.name = baseFontName();
    base.size = 10;
    s.setStandardFont(base);
    s.setStandardHeight(15);

    // Column widths.
    s.setColumnWidth(cNo, 3.2);
    s.setColumnWidth(cId, 4.6);
    s.setColumnWidth(cName, 10.5);
    for (int c = cFirstDay; c <= cLastDay; ++c) s.setColumnWidth(c, 2.9);
    for (int c = cFirstKindSum; c <= cLastKindSum; ++c) s.setColumnWidth(c, 3.0);
    for (int c = cWorkDays; c <= cHolidayWork; ++c) s.setColumnWidth(c, 3.6);
    s.setColumnWidth(cGap1, 1.2);
    for (int c = cFirstPrev; c <= cLastPrev; ++c) s.setColumnWidth(c, 2.9);
    s.setColumnWidth(cPrevLast, 3.2);
    s.setColumnWidth(cGap2, 1.2);
    for (int c = cFirstPast; c <= cLastPast; ++c) s.setColumnWidth(c, 3.0);
    s.setColumnWidth(cCtlLabel, 14);
    s.setColumnWidth(cCtlValue, 16);
    s.setColumnHidden(cCtlLabel, true);
    s.setColumnHidden(cCtlValue, true);
    s.setRowHeight(rTitle, 24);
    s.setRowHeight(rLunar, 12);
    s.setRowHeight(rHoliday, 12);
    s.setRowHeight(rRokuyo, 12);

    // Title, status, period.
    s.block(rTitle, cNo, rTitle, cName).merge();
    s.setValue(rTitle, cFirstDay, Value(QStringLiteral("勤務表")));
    Font title = base;
    title.size = 14;
    title.bold = true;
    s.block(rTitle, cNo, rTitle, cFirstDay).setFont(title);
    s.cells(rStatus, cFirstDay).setFontColor(rgb(89, 89, 89));
    label(s, rStatus, cId, QStringLiteral("年"));
    label(s, rStatus, cName, QStringLiteral("月"));
    s.block(rStatus, cId, rStatus, cName).setHAlign(align::Center);
    s.block(rStatus, cId, rStatus, cName).setFontColor(rgb(128, 128, 128));
    s.block(rStatus, cId, rStatus, cName).setFontSize(8);
    s.block(rPeriod, cId, rPeriod, cName).setHAlign(align::Center);
    s.block(rPeriod, cId, rPeriod, cName).setBold(true);
    label(s, rLegend, cName, QStringLiteral("凡例"));
    s.cells(rLegend, cName).setHAlign(align::Right);
    s.cells(rLegend, cName).setFontColor(rgb(89, 89, 89));

    // Header of the table.
    frameHeaderCell(s, rDate, cNo, rRokuyo, cNo, QStringLiteral("No"));
    frameHeaderCell(s, rDate, cId, rRokuyo, cId, QStringLiteral("ID"));
    frameHeaderCell(s, rDate, cName, rRokuyo, cName, QStringLiteral("氏　名"));
    label(s, rLunar, cName, QStringLiteral("旧暦"));
    label(s, rHoliday, cName, QStringLiteral("祝日"));
    s.block(rLunar, cName, rHoliday, cName).setHAlign(align::Right);
    s.block(rLunar, cName, rHoliday, cName).setFontSize(8);
    s.block(rLunar, cFirstDay, rHoliday, cLastDay).setFontSize(7);
    s.block(rRokuyo, cFirstDay, rRokuyo, cLastDay).setFontSize(7);
    // Both header rows are formatted for date values: for 5 January 2024 "d" shows 5 and "aaa"
    // shows 金. A plain day number or a weekday text in these cells would not display correctly.
    s.block(rDate, cFirstDay, rDate, cLastDay).setNumberFormat(QStringLiteral("d"));
    s.block(rWeekday, cFirstDay, rWeekday, cLastDay).setNumberFormat(QStringLiteral("aaa"));
    // Merged across the date row only, which leaves the two rows beneath with a separate cell for
    // each kind column; the four totals after it are merged downwards instead.
    frameHeaderCell(s, rDate, cFirstKindSum, rDate, cLastKindSum, QStringLiteral("勤務別回数"));
    frameHeaderCell(s, rDate, cWorkDays, rRokuyo, cWorkDays, QStringLiteral("出勤"));
    frameHeaderCell(s, rDate, cRestDays, rRokuyo, cRestDays, QStringLiteral("休み"));
    frameHeaderCell(s, rDate, cHours, rRokuyo, cHours, QStringLiteral("時間"));
    frameHeaderCell(s, rDate, cHolidayWork, rRokuyo, cHolidayWork, QStringLiteral("休出"));
    s.block(rDate, cNo, rRokuyo, cHolidayWork).setHAlign(align::Center);
    s.block(rDate, cNo, rWeekday, cHolidayWork).setBold(true);
    s.block(rDate, cNo, rRokuyo, cName).setFill(kHeadFill);
    s.block(rDate, cFirstDay, rRokuyo, cHolidayWork).setFill(kHeadFill);

    // Previous period and past totals.
    // wide enough for the heading that names the switch when it is off
    label(s, rHoliday, cFirstPrev, QStringLiteral("前期勤務"), cFirstPrev + 11);
    // Sits beside the cell named 先月_月, so the month number and this sign read together.
    label(s, rDate, cFirstPrev + 1, QStringLiteral("月"));
    // The previous period uses the header rows differently: the month is in the date row, and the
    // day of the month is in the weekday row, hence "d" and not "aaa".
    s.block(rWeekday, cFirstPrev, rWeekday, cLastPrev).setNumberFormat(QStringLiteral("d"));
    s.block(rRokuyo, cFirstPrev, rRokuyo, cLastPrev).setFontSize(8);
    frameHeaderCell(s, rDate, cPrevLast, rRokuyo, cPrevLast, QStringLiteral("前日"));
    frameHeaderCell(s, rDate, cFirstPast, rDate, cLastPast, QStringLiteral("過去計"));
    // Offset 31 is the first column after the 31 that kMaxKinds allows for kinds, so the three
    // totals take columns 32 to 34 of 過去計.
    label(s, rRokuyo, cFirstPast + 31, QStringLiteral("出勤"));
    label(s, rRokuyo, cFirstPast + 32, QStringLiteral("休み"));
    label(s, rRokuyo, cFirstPast + 33, QStringLiteral("休出"));
    for (const auto& [c1, c2] : {std::pair{cFirstPrev, cPrevLast}, std::pair{cFirstPast, cLastPast}}) {
        s.block(rDate, c1, rRokuyo, c2).setFill(kHeadFill);
        s.block(rDate, c1, rRokuyo, c2).setHAlign(align::Center);
        s.block(rDate, c1, rDate, c2).setBold(true);
        gridBorders(s, rDate, c1, rLastMember, c2);
        s.block(rFirstMember, c1, rLastMember, c2).setHAlign(align::Center);
    }
    // Unlocked so that the user can type here when the sheet is protected, as in the day columns.
    // 先月_末日 is left out because it follows column CW.
    s.block(rFirstMember, cFirstPrev, rLastMember, cLastPrev).setLocked(false);

    // Member rows.
    Array2<Value> no(kMaxMembers, 1);
    // All 150 rows are numbered now, hidden ones included, so showing a row later needs no new
    // number.
    for (int m = 1; m <= kMaxMembers; ++m) no(m, 1) = Value(m);
    s.block(rFirstMember, cNo, rLastMember, cNo).setValues(no);
    s.block(rFirstMember, cNo, rLastMember, cNo).setFontColor(rgb(128, 128, 128));
    s.block(rFirstMember, cNo, rLastMember, cId).setHAlign(align::Center);
    s.block(rFirstMember, cFirstDay, rLastMember, cHolidayWork).setHAlign(align::Center);
    s.block(rFirstMember, cFirstDay, rLastMember, cLastDay).setLocked(false);
    s.block(rFirstMember, cWorkDays, rLastMember, cWorkDays).setBold(true);
    gridBorders(s, rDate, cNo, rLastMember, cHolidayWork);

    // Per-day tallies.
    label(s, rDayHead, cName, QStringLiteral("日別集計"));
    s.cells(rDayHead, cName).setBold(true);
    label(s, rDayWorkers, cName, QStringLiteral("出勤計"));
    label(s, rDayRequired, cName, QStringLiteral("必要数"));
    label(s, rDayBalance, cName, QStringLiteral("過不足"));
    s.block(rDayHead, cNo, rLastUsed, cName).setFill(kHeadFill);
    s.block(rFirstKindDay, cFirstDay, rLastUsed, cLastDay).setHAlign(align::Center);
    s.block(rDayWorkers, cNo, rDayWorkers, cLastDay).setBold(true);
    gridBorders(s, rDayHead, cNo, rLastUsed, cLastDay);

    // Outlines that make the blocks read as one table.
    const Border medium{line::Continuous, weight::Medium, kFrame};
    // Comes after the gridBorders calls: the outlines lie on edges that the thin grid also sets,
    // and a later grid would draw over them.
    s.block(rDate, cNo, rRokuyo, cHolidayWork).borderAround(medium);
    s.block(rDate, cFirstDay, rLastUsed, cLastDay).borderAround(medium);
    s.block(rDate, cFirstKindSum, rLastMember, cHolidayWork).borderAround(medium);
    s.block(rDayHead, cNo, rLastUsed, cLastDay).borderAround(medium);

    // Option cells (the user may switch them here; the program stores them
    // back into the settings on the next recalculation).
    const struct {
        int row;
        const char* text;
        const char* name;
    } options[] = {{rOpt旧暦表示, "旧暦・六曜表示", "旧暦表示"},
                   {rOptFixShift, "枠固定を日付の右に", "FixShift"},
                   {rOpt行列ハイライト, "行列ハイライト", "行列ハイライト"},
                   {rOptシート見出し, "シート見出し", "シート見出し"}};
    // Each is a check box linked to its cell, as a spreadsheet shows one:
    // the cell keeps the value (hidden by its number format) and the box
    // covers it; neither is in the pictures of the sheet.
    for (const auto& o : options) {
        s.setValue(o.row, cOptionValue, Value(false));
        const Range v = s.cells(o.row, cOptionValue);
        v.setLocked(false);
        v.setNumberFormat(QStringLiteral(";;;"));
        b.addName(QString::fromUtf8(o.name), v);
        Shape box;
        box.name = QString::fromUtf8(o.text);
        box.row = o.row;
        box.column = cOptionLabel;
        box.width = 0;
        // Turns widths in characters into pixels, 7 per character plus 5 for each column, over the
        // label, value and one further column. Seven columns of width 3.0 give 7 times 26, or 182.
        // The kind columns measured here are hidden only further down.
        for (int c = cOptionLabel; c <= cOptionValue + 1; ++c)
            box.width += int(std::lround(s.columnWidth(c) * 7.0 + 5.0));
        // Points to pixels at 96 per 72, less one so the box stays within its row: 15 points give
        // 19 and the lower lunar row of 12 points gives 15.
        box.height = std::max(12, int(std::lround(s.rowHeight(o.row) * 96.0 / 72.0)) - 1);
        box.lineVisible = false;
        box.text = QString::fromUtf8(o.text);
        box.checkBox = true;
        // Ties the box to the cell named above, so ticking it and writing the cell change the same
        // value.
        box.linkRow = o.row;
        box.linkColumn = cOptionValue;
        box.printObject = false;
        s.addShape(box);
    }

    // Control cells.
    const struct {
        CtlRow row;
        const char* name;
    } controls[] = {{ctlMember_Cnt, "Member_Cnt"},  {ctlDay_Cnt, "Day_Cnt"},     {ctlShiftData, "shift_データ数"},
                    {ctl行番号, "行番号"},          {ctl列番号, "列番号"},        {ctlTimeSum, "TimeSum"},
                    {ctlDbPath, "DbPath"},          {ctlDbName, "DbName"},        {ctlDbPasswd, "DbPasswd"},
                    {ctl前期勤務変更, "前期勤務変更"}, {ctl前期勤務復元, "前期勤務復元"}, {ctl先月_結果更新, "先月_結果更新"},
                    {ctl基準開始日, "基準開始日"},  {ctlLoading, "読込中"}};
    for (const auto& c : controls) {
        s.setValue(c.row, cCtlLabel, Value(QString::fromUtf8(c.name)));
        s.setValue(c.row, cCtlValue, Value(0));
        // The loading mark and the start day get no workbook name; they are reached by their row
        // in CtlRow. The others can be found by name, as WriteDbCells does.
        if (c.row != ctlLoading && c.row != ctl基準開始日) b.addName(QString::fromUtf8(c.name), ctl(s, c.row));
    }
    // The loop above put 0 everywhere; from here the cells that hold a text or a truth value get a
    // start value of their own type.
    for (CtlRow r : {ctlDbPath, ctlDbName, ctlDbPasswd}) s.setValue(r, cCtlValue, Value(QString()));
    s.setValue(ctlTimeSum, cCtlValue, Value(false));
    s.setValue(ctlLoading, cCtlValue, Value(false));
    // The start day begins at 1, because periodStart rejects 0 as a day.
    s.setValue(ctl基準開始日, cCtlValue, Value(1));
    // The buttons write these two cells as the user would, so they must accept input. The block
    // relies on the two being neighbours in CtlRow, rows 10 and 11.
    s.block(ctl前期勤務変更, cCtlValue, ctl前期勤務復元, cCtlValue).setLocked(false);

    // Names of the blocks.
    b.addName(QStringLiteral("Time_Table"), s.block(rFirstMember, cFirstDay, rLastMember, cLastDay));
    // Starts one column before Time_Table so that, counted from 0, a field's index equals its day.
    // Moving either edge would shift every day that ReadTimeTable reads.
    b.addName(QStringLiteral("Time_Table_Ex"), s.block(rFirstMember, cName, rLastMember, cLastDay));
    b.addName(QStringLiteral("List_要員配置表"), s.block(rFirstMember, cId, rLastMember, cName));
    b.addName(QStringLiteral("status"), s.cells(rStatus, cFirstDay));
    b.addName(QStringLiteral("年"), s.cells(rPeriod, cId));
    b.addName(QStringLiteral("月"), s.cells(rPeriod, cName));
    b.addName(QStringLiteral("休日調査"), s.block(rHoliday, cFirstDay, rHoliday, cLastDay));
    b.addName(QStringLiteral("行列ハイライト条件付き書式範囲"), s.block(rFirstMember, cFirstDay, rLastMember, cLastDay));
    b.addName(QStringLiteral("先月_結果"), s.block(rFirstMember, cFirstPrev, rLastMember, cLastPrev));
    b.addName(QStringLiteral("先月_日"), s.block(rWeekday, cFirstPrev, rRokuyo, cLastPrev));
    b.addName(QStringLiteral("先月_月"), s.cells(rDate, cFirstPrev));
    b.addName(QStringLiteral("先月_末日"), s.block(rFirstMember, cPrevLast, rLastMember, cPrevLast));
    b.addName(QStringLiteral("過去計"), s.block(rFirstMember, cFirstPast, rLastMember, cLastPast));

    // The previous-period buttons and mark.
    Shape mark;
    mark.name = shapeRecUpdate();
    mark.row = rPeriod;
    mark.column = cFirstPrev + 12;
    mark.width = 64;
    mark.height = 20;
    mark.fill = rgb(255, 192, 0);
    // The mark starts without its fill.
    mark.fillVisible = false;
    mark.text = QStringLiteral("記録済");
    s.addShape(mark);
    Shape update;
    update.name = shapeUpdate();
    update.row = rPeriod;
    update.column = cFirstPrev;
    update.width = 64;
    update.height = 20;
    update.fill = rgb(221, 235, 247);
    update.text = shapeUpdate();
    // The handler keeps a reference to the sheet, which must therefore live as long as the button;
    // the menu items below depend on it in the same way.
    update.onClick = [&s] { pressUpdate(s); };
    update.printObject = false;
    s.addShape(update);
    // Copied from the update button to share its row, height and print setting. The name, text and
    // click handler have to be replaced, or the copy would act as a second update button.
    Shape restore = update;
    restore.name = shapeRestore();
    restore.column = cFirstPrev + 6;
    restore.width = 40;
    restore.fill = rgb(242, 242, 242);
    restore.text = shapeRestore();
    restore.onClick = [&s] { pressRestore(s); };
    s.addShape(restore);
    s.addContextMenuItem(menuUpdate(), [&s] { pressUpdate(s); });
    s.addContextMenuItem(menuRestore(), [&s] { pressRestore(s); });

    // Hidden until a period and members are known.
    for (int r = rFirstMember; r <= rLastMember; ++r) s.setRowHidden(r, true);
    for (int r = rFirstKindDay; r <= rLastKindDay; ++r) s.setRowHidden(r, true);
    // Rows 195 to 228 lie below the last tally and hold nothing, yet they belong to the block that
    // is published.
    for (int r = rLastUsed + 1; r <= kRows; ++r) s.setRowHidden(r, true);
    for (int c = cFirstKindSum; c <= cLastKindSum; ++c) s.setColumnHidden(c, true);
    s.setColumnHidden(cHours, true);

    // The hooks are set once the cells they read exist: the edit and selection handlers take the
    // member and day counts from the control cells.
    s.setRecalcHook(recalcRoster);
    s.setEditHook(onRosterEdit);
    s.setSelectionHook(onRosterSelect);
    // Keeps the header rows 1 to 9 and the columns No, ID and name in view while the rest scrolls.
    s.freezeAt(rFirstMember, cFirstDay);
    // Member_Cnt and Day_Cnt are still 0 here, so onRosterSelect counts even D10 as outside the
    // roster and the position cells stay 0.
    s.select(s.cells(rFirstMember, cFirstDay));
}

}  // namespace book

// All three sheets are added before any layout runs, and the roster is calculated last, when its
// hook, its names and the web sheets are in place. The result is a reference into app, so it must
// not be used after the workbook is closed.
xl::Workbook& CreateRosterWorkbook(xl::Application& app, const QString& name)
{
    Workbook& b = app.addWorkbook(name);
    Worksheet& roster = b.addSheet(sRoster(), kRows, kCols);
    Worksheet& dbSheet = b.addSheet(sDb());
    Worksheet& cmb = b.addSheet(sCmbList());
    dbSheet.setVisible(false);
    cmb.setVisible(false);
    layoutRosterSheet(roster);
    layoutWebSheets(b);
    registerMacros(b);
    b.activate(roster);
    app.activate(b);
    roster.calculate();
    return b;
}

// Sets the globals that the rest of the program works through; rosterRange, for one, throws until
// xlBook is set. An existing xlApp is reused, but each call creates another workbook and points
// xlBook and xlSheet at it.
void OpenRosterWorkbook()
{
    if (!xlApp) xlApp = GetXlApp();
    xlBook = &CreateRosterWorkbook(*xlApp, gPaths.ExcelName);
    xlSheet = &xlBook->sheet(sRoster());
    SetCloseDbWorkbookHook([] {
        // Tested when the hook runs, not when it is set, since the application may be gone or
        // hidden by then.
        if (xlApp && xlApp->isVisible()) xlApp->run(RosterMacroRef(QStringLiteral("CloseDb")));
    });
}

// Finds its cells by the names that layoutRosterSheet registers, so the sheet must have been laid
// out first.
void WriteDbCells(xl::Worksheet& roster, const QString& status)
{
    Workbook& b = roster.workbook();
    b.name(QStringLiteral("DbPath")).setValue(Value(gPaths.DbPath));
    b.name(QStringLiteral("DbName")).setValue(Value(gPaths.DbName));
    b.name(QStringLiteral("DbPasswd")).setValue(Value(QString()));
    b.name(QStringLiteral("status")).setValue(Value(status));
}

void RecalcRosterWorkbook(xl::Workbook& book) { book.calculate(); }

// Takes a snapshot from the workbook's cells without consulting gModel, which is why shownPeriod
// can rely on it while the two differ. Later changes to the sheet do not reach the returned copy.
ShownMonth ShownMonthOf(xl::Workbook& b)
{
    const BookData d = readBookData(b);
    ShownMonth m;
    m.first = d.start;
    m.days = d.dayCnt;
    m.members = d.memberCnt;
    m.kinds.reserve(d.kinds.size());
    for (const Kind& k : d.kinds) m.kinds.emplace_back(k.no, k.abbr);
    m.restSymbol = d.restSymbol;
    return m;
}

// Builds the form book!module.macro: with a workbook called Roster and the macro CloseDb it gives
// Roster!MyMainから起動.CloseDb.
QString RosterMacroRef(const QString& macro)
{
    return gPaths.ExcelName + QLatin1Char('!') + kModule() + QLatin1Char('.') + macro;
}

}  // namespace ros
