// The roster workbook's computed cells: the header rows of the period, the
// counters, the tallies beside and under the roster, and the web-site
// sheets, all kept by the sheets' recalculation hooks.
#include "common/lunar.h"
#include "model/workbook/roster_workbook_impl.h"
#include "platform/os/encoding.h"
#include "platform/os/jdate.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ros::book {

using namespace xl;

namespace {

// Write a value only when it differs, so a recalculation that changes
// nothing sends no notice to the window.
void put(Worksheet& s, int row, int col, const Value& v)
{
    if (!(s.cellAt(row, col).value == v)) s.setValue(row, col, v);
}

// Only the pair chosen by `rows` is used, so callers pass 0, 0 for the other one. An inverted
// range does nothing: with no kinds, cFirstKindSum to cFirstKindSum + K - 1 ends before it starts.
// A row or column already in the wanted state is left alone.
void setHidden(Worksheet& s, int row1, int row2, int col1, int col2, bool rows, bool hidden)
{
    if (rows) {
        for (int r = row1; r <= row2; ++r)
            if (s.isRowHidden(r) != hidden) s.setRowHidden(r, hidden);
    } else {
        for (int c = col1; c <= col2; ++c)
            if (s.isColumnHidden(c) != hidden) s.setColumnHidden(c, hidden);
    }
}

// Values and colours of a block emptied (none when the block is empty).
void clearBlock(Worksheet& s, int r1, int c1, int r2, int c2)
{
    if (r1 > r2 || c1 > c2) return;
    const Range b = s.block(r1, c1, r2, c2);
    b.clearContents();
    b.setFill(kNone);
    b.setFontColor(kAutomatic);
}

// `day` counts from 1 and the row and column are the roster's, so `s` has to be the roster sheet
// even when a web-site sheet is being filled. Any text in the holiday row makes the day a holiday.
bool holidayOf(Worksheet& s, int day) { return !s.cellAt(rHoliday, cFirstDay + day - 1).value.toText().isEmpty(); }

// The spreadsheet serial of a date, counted in days from 1899-12-30, so 1900-03-01 gives 61.
// LunarCalendar is called with this number instead of a QDate.
qint32 serialOf(const QDate& d) { return qint32(QDate(1899, 12, 30).daysTo(d)); }

Worksheet& rosterOf(Workbook& b) { return b.sheet(sRoster()); }

// The members' IDs and names of the roster sheet (member row 1..n).
QString memberName(Worksheet& roster, int m) { return roster.cellAt(rFirstMember + m - 1, cName).value.toText(); }
QString memberId(Worksheet& roster, int m) { return roster.cellAt(rFirstMember + m - 1, cId).value.toText(); }
QString cellText(Worksheet& roster, int m, int d)
{
    return roster.cellAt(rFirstMember + m - 1, cFirstDay + d - 1).value.toText();
}

// Weekday 1 is Sunday and 7 is Saturday. The holiday test comes first, so a holiday on a Saturday
// gets the Sunday colours. The formats are written in place, and the caller reports the whole
// block with noteCells once its loop is done.
void headerColours(Worksheet& s, int col, int r1, int r2, const QDate& date, bool holiday)
{
    const int wd = jdate::vbWeekday(date);
    const Color fill = (wd == 1 || holiday) ? kSunFill : wd == 7 ? kSatFill : kHeadFill;
    const Color ink = (wd == 1 || holiday) ? kSunInk : wd == 7 ? kSatInk : kAutomatic;
    for (int r = r1; r <= r2; ++r) {
        CellFormat& f = s.formatForWrite(r, col);
        f.fill = fill;
        f.fontColor = ink;
    }
}

void writeHeader(Worksheet& s, const BookData& d)
{
    // This one switch decides both the lunar texts written below and whether the rLunar row is
    // shown. While it is off the lunar calendar is not asked at all and both texts are written
    // empty.
    const bool lunarOn = s.workbook().name(QStringLiteral("旧暦表示")).value().toBool();
    if (d.start.isValid()) {
        put(s, rTitle, cNo,
            Value(QStringLiteral("%1年%2月").arg(s.cellAt(rPeriod, cId).value.toText(), s.cellAt(rPeriod, cName).value.toText())));
        // The last day is inclusive, hence the minus one: a period of 31 days from 21 January ends
        // on 20 February.
        const QDate last = d.start.addDays(d.dayCnt - 1);
        put(s, rPeriod, cFirstDay,
            Value(QStringLiteral("%1～%2　%3日間・%4名")
                      .arg(jdate::format(d.start, QStringLiteral("yyyy/mm/dd(aaa)")),
                           jdate::format(last, QStringLiteral("yyyy/mm/dd(aaa)")))
                      .arg(d.dayCnt)
                      .arg(d.memberCnt)));
    } else {
        put(s, rTitle, cNo, Value());
        put(s, rPeriod, cFirstDay, Value(QString()));
    }
    for (int day = 1; day <= kMaxDays; ++day) {
        const int col = cFirstDay + day - 1;
        // Columns past the end of the period are emptied, or the dates of a longer month would
        // stay behind. Their colours are not touched here. Without a valid first day this branch
        // takes each column.
        if (!d.start.isValid() || day > d.dayCnt) {
            put(s, rDate, col, Value());
            put(s, rWeekday, col, Value());
            put(s, rLunar, col, Value());
            put(s, rRokuyo, col, Value());
            continue;
        }
        const QDate date = d.start.addDays(day - 1);
        put(s, rDate, col, Value(date));
        put(s, rWeekday, col, Value(date));
        QString lunarText, rokuyo;
        if (lunarOn) {
            // Mode 0 is expected to give eight characters with the month at position 4 and the day
            // at position 6; toInt drops the leading zeros, so "20240105" becomes "1/5". Any other
            // result leaves the cell's text empty.
            const Value lv = LunarCalendar(serialOf(date), 0);
            if (lv.isText() && lv.asText().size() == 8)
                lunarText = QStringLiteral("%1/%2").arg(lv.asText().mid(4, 2).toInt()).arg(lv.asText().mid(6, 2).toInt());
            const Value rv = LunarCalendar(serialOf(date), 1);
            if (rv.isText()) rokuyo = rv.asText();
        }
        put(s, rLunar, col, Value(lunarText));
        put(s, rRokuyo, col, Value(rokuyo));
        headerColours(s, col, rLunar, rRokuyo, date, holidayOf(s, day));
    }
    s.noteCells(rLunar, cFirstDay, rRokuyo, cLastDay, false);
    // At least 28 day columns stay visible, even when the period is empty; the next call hides the
    // rest. With 30 days the first 30 columns are shown and those from the 31st on are hidden.
    setHidden(s, 0, 0, cFirstDay, cFirstDay + std::max(d.dayCnt, 28) - 1, false, false);
    setHidden(s, 0, 0, cFirstDay + std::max(d.dayCnt, 28), cLastDay, false, true);
    setHidden(s, rLunar, rLunar, 0, 0, true, !lunarOn);
}

// Builds both blocks in memory from the roster cells and writes them with one setValues each,
// instead of cell by cell. Unlike put, this writes the values whether or not they changed.
void writeMemberTallies(Worksheet& s, const BookData& d)
{
    const int K = int(d.kinds.size()), M = d.memberCnt, D = d.dayCnt;
    if (M < 1) return;
    std::array<bool, kMaxDays + 1> hol{};
    // The holiday row is read once per day here rather than again for each member. Index 0 stays
    // unused so that the day number is the index.
    for (int day = 1; day <= D; ++day) hol[size_t(day)] = holidayOf(s, day);
    // The width is kept at one or more so that the array has a column even without kinds; the
    // write below is skipped when K is 0.
    Array2<Value> counts(M, std::max(K, 1)), totals(M, 4);
    std::vector<int> cnt(size_t(std::max(K, 1)));
    for (int m = 1; m <= M; ++m) {
        std::fill(cnt.begin(), cnt.end(), 0);
        double work = 0, hours = 0;
        int holidayWork = 0;
        for (int day = 1; day <= D; ++day) {
            // A negative result is no kind: -1 stands for an empty cell or the rest symbol, -2 for
            // a text that names nothing known. Neither adds to a tally here.
            const int k = d.kindOf(cellText(s, m, day));
            if (k < 0) continue;
            ++cnt[size_t(k)];
            const Kind& kind = d.kinds[size_t(k)];
            // A kind that is not work is counted in its own column but adds no days, hours or
            // holiday work.
            if (!kind.isWork()) continue;
            work += kind.dayValue;
            hours += kind.hours;
            if (hol[size_t(day)]) ++holidayWork;
        }
        // A count of zero is written as an empty cell, to keep the member's row readable;
        // writeDayTallies writes the zero.
        for (int k = 0; k < K; ++k) counts(m, k + 1) = cnt[size_t(k)] ? Value(cnt[size_t(k)]) : Value();
        totals(m, 1) = Value(work);
        // Days off are what the worked days leave of the period, not a count of rest cells. Empty
        // cells, unknown texts and kinds that are not work therefore all fall in here: 31 days
        // with 20.5 worked give 10.5.
        totals(m, 2) = Value(D - work);
        // Rounded to two decimals so that adding up fractions of an hour leaves no stray digits in
        // the cell: 7.754 becomes 7.75.
        totals(m, 3) = Value(std::round(hours * 100) / 100);
        totals(m, 4) = holidayWork ? Value(holidayWork) : Value();
    }
    if (K > 0) s.block(rFirstMember, cFirstKindSum, rFirstMember + M - 1, cFirstKindSum + K - 1).setValues(counts);
    s.block(rFirstMember, cWorkDays, rFirstMember + M - 1, cHolidayWork).setValues(totals);
}

// Per day, counts each kind and compares it with the number required on that day. The kinds' rows
// come first, then three foot rows: workers, required and the balance of the two. Members without
// a known kind are passed over, as in writeMemberTallies.
void writeDayTallies(Worksheet& s, const BookData& d)
{
    const int K = int(d.kinds.size()), M = d.memberCnt, D = d.dayCnt;
    if (D < 1) return;
    Array2<Value> counts(std::max(K, 1), D), foot(3, D);
    std::vector<int> cnt(size_t(std::max(K, 1)));
    for (int day = 1; day <= D; ++day) {
        std::fill(cnt.begin(), cnt.end(), 0);
        int workers = 0, required = 0;
        for (int m = 1; m <= M; ++m) {
            const int k = d.kindOf(cellText(s, m, day));
            if (k < 0) continue;
            ++cnt[size_t(k)];
            if (d.kinds[size_t(k)].isWork()) ++workers;
        }
        for (int k = 0; k < K; ++k) {
            const int req = d.required[size_t(k)][size_t(day)];
            // Both sides of the balance take work kinds only. A requirement set on a kind that is
            // not work still colours that kind's own row but stays out of the foot.
            if (d.kinds[size_t(k)].isWork()) required += req;
            counts(k + 1, day) = Value(cnt[size_t(k)]);
            CellFormat& f = s.formatForWrite(rFirstKindDay + k, cFirstDay + day - 1);
            // A requirement of 0 means none is set, so the count is then neither short nor over.
            // With 3 required, 2 is short, 3 is plain and 4 is over.
            const bool short_ = req > 0 && cnt[size_t(k)] < req, over = req > 0 && cnt[size_t(k)] > req;
            // A shortage is filled; a surplus only shows in the ink.
            f.fill = short_ ? kShortFill : kNone;
            f.fontColor = short_ ? kShortInk : over ? kOverInk : kAutomatic;
        }
        foot(1, day) = Value(workers);
        foot(2, day) = required ? Value(required) : Value();
        // Without a requirement the day shows no balance at all, instead of a surplus equal to its
        // workers. With 5 workers and 6 required the cell holds -1 and gets the shortage colours
        // below.
        foot(3, day) = required ? Value(workers - required) : Value();
        CellFormat& f = s.formatForWrite(rDayBalance, cFirstDay + day - 1);
        f.fontColor = required && workers < required ? kShortInk : kAutomatic;
        f.fill = required && workers < required ? kShortFill : kNone;
    }
    if (K > 0) {
        s.block(rFirstKindDay, cFirstDay, rFirstKindDay + K - 1, cFirstDay + D - 1).setValues(counts);
        // The colours were set through formatForWrite, apart from setValues, so the block is
        // reported here. For the foot, only the balance row is reported below, since the other two
        // rows change no colours.
        s.noteCells(rFirstKindDay, cFirstDay, rFirstKindDay + K - 1, cFirstDay + D - 1, false);
    }
    s.block(rDayWorkers, cFirstDay, rDayBalance, cFirstDay + D - 1).setValues(foot);
    s.noteCells(rDayBalance, cFirstDay, rDayBalance, cFirstDay + D - 1, false);
}

}  // namespace

// Takes a fresh snapshot of the kinds, requirements, period and member count from the cells. Each
// recalculation calls it for itself, so nothing is carried over between them. The day count is
// worked out from the period and not read from the Day_Cnt cell, so the web-site sheets do not
// depend on the roster having been recalculated first.
BookData readBookData(Workbook& b)
{
    BookData d;
    Worksheet& r = rosterOf(b);
    // A workbook without this sheet yields no kinds and keeps the default rest colours; the period
    // and the member count are still read from the roster sheet.
    if (Worksheet* dbs = b.findSheet(sDb())) {
        // The count comes from a cell, so it is limited to the rows the sheet and the tallies have
        // room for. A negative number is taken as no kinds.
        const int n = std::clamp(int(dbs->cellAt(dbsheet::setKindCount, dbsheet::cSetValue).value.toReal()), 0, kMaxKinds);
        d.kinds.reserve(size_t(n));
        d.required.assign(size_t(n), {});
        for (int i = 0; i < n; ++i) {
            const int row = dbsheet::rFirstKind + i;
            Kind k;
            k.no = int(dbs->cellAt(row, dbsheet::cNo).value.toReal());
            k.name = dbs->cellAt(row, dbsheet::cName).value.toText();
            k.abbr = dbs->cellAt(row, dbsheet::cAbbr).value.toText();
            k.dayValue = dbs->cellAt(row, dbsheet::cDayValue).value.toReal();
            k.hours = dbs->cellAt(row, dbsheet::cHours).value.toReal();
            k.fill = Color(dbs->cellAt(row, dbsheet::cFill).value.toReal());
            k.ink = Color(dbs->cellAt(row, dbsheet::cInk).value.toReal());
            k.start = dbs->cellAt(row, dbsheet::cStart).value.toDateTime().time();
            k.end = dbs->cellAt(row, dbsheet::cEnd).value.toDateTime().time();
            // When two kinds share an abbreviation, the first one in sheet order keeps the entry.
            // An empty abbreviation is not entered, so an empty roster cell cannot match a kind
            // through it.
            if (!k.abbr.isEmpty() && !d.byAbbr.contains(k.abbr)) d.byAbbr.insert(k.abbr, i);
            d.kinds.push_back(k);
            for (int day = 1; day <= kMaxDays; ++day)
                d.required[size_t(i)][size_t(day)] =
                    int(dbs->cellAt(row, dbsheet::cFirstRequired + day - 1).value.toReal());
        }
        d.restSymbol = dbs->cellAt(dbsheet::setRestSymbol, dbsheet::cSetValue).value.toText();
        const Value rf = dbs->cellAt(dbsheet::setRestFill, dbsheet::cSetValue).value;
        const Value ri = dbs->cellAt(dbsheet::setRestInk, dbsheet::cSetValue).value;
        // An empty colour cell keeps the default that BookData starts with.
        if (!rf.isEmpty()) d.restFill = Color(rf.toReal());
        if (!ri.isEmpty()) d.restInk = Color(ri.toReal());
    }
    const int year = int(r.cellAt(rPeriod, cId).value.toReal());
    const int month = int(r.cellAt(rPeriod, cName).value.toReal());
    // An empty or zero start day is taken as the 1st. The same value goes into both calls below,
    // so the first day and the length describe the same period.
    const int startDay = std::max(1, ctlInt(r, ctl基準開始日));
    d.start = periodStart(year, month, startDay);
    d.dayCnt = periodDays(year, month, startDay);
    // The member loops turn this number straight into sheet rows, so a larger entry in the cell
    // must not get past the last member row.
    d.memberCnt = std::clamp(ctlInt(r, ctlMember_Cnt), 0, kMaxMembers);
    d.timeSum = r.cellAt(ctlTimeSum, cCtlValue).value.toBool();
    return d;
}

// A negative `k` gives the rest colours, including -2 for unknown text, so a caller that wants to
// keep such cells as they are has to skip them first, as colourBlock does. The caller also reports
// the change with noteCells.
void paintAsKind(Worksheet& s, const BookData& d, int r, int c, int k)
{
    CellFormat& f = s.formatForWrite(r, c);
    f.fill = k >= 0 ? d.kinds[size_t(k)].fill : d.restFill;
    f.fontColor = k >= 0 ? d.kinds[size_t(k)].ink : d.restInk;
}

// `kinds` asks for the cells holding a kind and `rests` for the resting ones. `restEmpty` matters
// only together with `rests`: it lets empty cells count as resting, which also writes the rest
// symbol into them.
void colourBlock(Worksheet& s, const BookData& d, int r1, int c1, int r2, int c2, bool kinds, bool rests,
                 bool restEmpty)
{
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const QString text = s.cellAt(r, c).value.toText();
            const int k = d.kindOf(text);
            // Only the side asked for; a text that names no kind keeps its colours.
            if (k >= 0 ? !kinds : (k == -2 || !rests || (text.isEmpty() && !restEmpty))) continue;
            // Reached by an empty cell only when `restEmpty` allowed it. If no rest symbol is set,
            // the cell stays empty and just gets the rest colours.
            if (text.isEmpty() && !d.restSymbol.isEmpty()) s.setValue(r, c, Value(d.restSymbol));
            paintAsKind(s, d, r, c, k);
        }
    s.noteCells(r1, c1, r2, c2, false);
}

void clearRosterBlock(Worksheet& s)
{
    // Clears the full capacity of members and days, not just the present ones, so that rows and
    // columns now hidden hold nothing old when they are shown again.
    const Range t = s.block(rFirstMember, cFirstDay, rLastMember, cLastDay);
    t.clearContents();
    t.setFill(kNone);
    t.setFontColor(kAutomatic);
    gridBorders(s, rFirstMember, cFirstDay, rLastMember, cLastDay);
    // Drawn after the grid, so that the medium frame stays where the two share an edge.
    s.block(rDate, cFirstDay, rLastUsed, cLastDay).borderAround(Border{line::Continuous, weight::Medium, kFrame});
}

namespace {

// The tallies hold the present kinds, members and days only: what lies
// beyond them is emptied, as a new workbook has it, so that a kind, a
// member or a day that went leaves no count behind (hidden or not) and
// one that came finds its cells empty. The recalculation writes the
// present block.
void clearTalliesBeyond(Worksheet& s, const BookData& d)
{
    // For example, with K = 5 and M = 10 the first call empties the kind columns from the sixth on
    // for ten members, and the second empties the whole tally width from the eleventh member row
    // down.
    const int K = int(d.kinds.size()), M = d.memberCnt, D = d.dayCnt;
    // Per member: the kinds' columns beyond the present kinds, and every
    // tally of the rows below the last member.
    clearBlock(s, rFirstMember, cFirstKindSum + K, rFirstMember + M - 1, cLastKindSum);
    clearBlock(s, rFirstMember + M, cFirstKindSum, rLastMember, cHolidayWork);
    // Per day: the rows of the kinds beyond the present ones, and every
    // row's days beyond the period.
    clearBlock(s, rFirstKindDay + K, cFirstDay, rLastKindDay, cLastDay);
    // This reaches down to rDayBalance, so it covers the three foot rows as well. With a period of
    // no days it empties every day tally, which matters because writeDayTallies returns early
    // then.
    clearBlock(s, rFirstKindDay, cFirstDay + D, rDayBalance, cLastDay);
}

}  // namespace

// Sets the legend, the headings and the visibility of the tallies to the present kinds.
// recalcRoster fills in the counts but does none of this, so a change of the kinds needs this call
// as well as a recalculation.
void layoutKinds(Worksheet& s, const BookData& d)
{
    const int K = int(d.kinds.size());
    // Legend: abbreviation in its colours and the kind's name, three
    // columns each, as many as the day columns hold.
    s.block(rLegend, cFirstDay, rLegend, cLastDay).clearContents();
    // The formats go too, since a shorter list of kinds would otherwise leave the borders and
    // colours of old legend cells behind.
    s.block(rLegend, cFirstDay, rLegend, cLastDay).clearFormats();
    // A kind is shown only if its three columns fit. With 31 day columns, k = 9 uses offsets 27 to
    // 29 and fits, while k = 10 would need offset 32, so the legend stops after ten kinds.
    for (int k = 0; k < K && cFirstDay + 3 * k + 2 <= cLastDay; ++k) {
        const Kind& kind = d.kinds[size_t(k)];
        const int col = cFirstDay + 3 * k;
        const Range cell = s.cells(rLegend, col);
        cell.setValue(Value(kind.abbr));
        cell.setFill(kind.fill);
        cell.setFontColor(kind.ink);
        cell.setHAlign(align::Center);
        cell.borderAround(Border{line::Continuous, weight::Thin, kGrid});
        s.cells(rLegend, col + 1).setValue(Value(kind.name));
        s.cells(rLegend, col + 1).setFontSize(8);
    }
    // Headings of the tallies.
    for (int k = 0; k < kMaxKinds; ++k) {
        // The loop runs over the full capacity, so places without a kind lose the heading an
        // earlier kind left there.
        const bool on = k < K;
        const Value abbr = on ? Value(d.kinds[size_t(k)].abbr) : Value();
        const Color fill = on ? d.kinds[size_t(k)].fill : kHeadFill, ink = on ? d.kinds[size_t(k)].ink : kAutomatic;
        // The same heading goes over two blocks of columns, the tallies and the one starting at
        // cFirstPast; both keep the kinds in the same order.
        for (const auto& [row, col] : {std::pair{rWeekday, cFirstKindSum + k}, std::pair{rWeekday, cFirstPast + k}}) {
            s.setValue(row, col, abbr);
            s.block(row, col, rRokuyo, col).setFill(fill);
            s.block(row, col, rRokuyo, col).setFontColor(ink);
        }
        s.setValue(rFirstKindDay + k, cId, abbr);
        s.cells(rFirstKindDay + k, cId).setFill(on ? fill : kNone);
        s.cells(rFirstKindDay + k, cId).setFontColor(ink);
        s.cells(rFirstKindDay + k, cId).setHAlign(align::Center);
        s.setValue(rFirstKindDay + k, cName, on ? Value(d.kinds[size_t(k)].name) : Value());
    }
    setHidden(s, 0, 0, cFirstKindSum, cFirstKindSum + K - 1, false, false);
    setHidden(s, 0, 0, cFirstKindSum + K, cLastKindSum, false, true);
    setHidden(s, rFirstKindDay, rFirstKindDay + K - 1, 0, 0, true, false);
    setHidden(s, rFirstKindDay + K, rLastKindDay, 0, 0, true, true);
    clearTalliesBeyond(s, d);
}

// Reads its inputs once, then settles the header, the visible rows and columns, the counters and
// the tallies, and finally marks the web-site sheets. Single cells go through put, so a pass that
// changes nothing stays quiet there.
void recalcRoster(Worksheet& s)
{
    Workbook& b = s.workbook();
    // The workbook never keeps a password: its macros use the program's
    // connection.
    if (!s.cellAt(ctlDbPasswd, cCtlValue).value.toText().isEmpty()) s.setValue(ctlDbPasswd, cCtlValue, Value(QString()));
    const BookData d = readBookData(b);
    put(s, ctlDay_Cnt, cCtlValue, Value(d.dayCnt));
    writeHeader(s, d);
    setHidden(s, rFirstMember, rFirstMember + d.memberCnt - 1, 0, 0, true, false);
    // With no members the range above is empty and this hides all the member rows.
    setHidden(s, rFirstMember + d.memberCnt, rLastMember, 0, 0, true, true);
    setHidden(s, 0, 0, cHours, cHours, false, !d.timeSum);

    // 先月_末日: the last day before the period, per member row.
    for (int m = 1; m <= d.memberCnt; ++m) {
        // Copied as text, so a number becomes its text, while an empty cell stays truly empty
        // rather than turning into an empty text.
        const Value v = s.cellAt(rFirstMember + m - 1, cLastPrev).value;
        put(s, rFirstMember + m - 1, cPrevLast, v.isEmpty() ? Value() : Value(v.toText()));
    }

    // shift_データ数: roster cells holding a shift (not empty, not the rest
    // symbol).
    int data = 0;
    // The test is against -1 alone, so a text that names no known kind (-2) is counted as data
    // although the tallies leave it out.
    for (int m = 1; m <= d.memberCnt; ++m)
        for (int day = 1; day <= d.dayCnt; ++day)
            if (d.kindOf(cellText(s, m, day)) != -1) ++data;
    put(s, ctlShiftData, cCtlValue, Value(data));

    // While the loading flag is set the tallies keep their old values; the header and the counters
    // above are updated all the same. A recalculation after the flag is cleared brings the tallies
    // up to date.
    if (!s.cellAt(ctlLoading, cCtlValue).value.toBool()) {
        writeMemberTallies(s, d);
        writeDayTallies(s, d);
    }
    // The web-site sheets follow the roster at their next read.
    for (const QString& name : {sByShift(), sShiftList(), sDayShift(), sDayTime(), sPerson()})
        if (Worksheet* w = b.findSheet(name)) w->noteCells(1, 1, 1, 1, true);
}

// ---------------------------------------------------------------- web sheets

namespace {

// Brings the number in the named cell into 1 to `upper`, or returns 0 when there is nothing to
// choose. With an upper limit of 5, 9 becomes 5 and 0 becomes 1. Callers treat 0 as "show
// nothing".
int selector(Worksheet& s, const QString& name, int upper)
{
    const int v = int(s.workbook().name(name).value().toReal());
    return std::clamp(v, upper > 0 ? 1 : 0, std::max(upper, 0));
}

// The members of a kind on a day, in roster order.
QStringList membersOn(Worksheet& roster, const BookData& d, int kind, int day)
{
    // Reads the roster cells anew on each call and compares by kind index, so two kinds never
    // share a member on one day.
    QStringList out;
    for (int m = 1; m <= d.memberCnt; ++m)
        if (d.kindOf(cellText(roster, m, day)) == kind) out << memberName(roster, m);
    return out;
}

QString dayText(const BookData& d, int day)
{
    return d.start.isValid() ? jdate::format(d.start.addDays(day - 1), QStringLiteral("m/d")) : QString();
}
QString weekdayText(const BookData& d, int day)
{
    return d.start.isValid() ? jdate::weekdayShort(d.start.addDays(day - 1)) : QString();
}

}  // namespace

void recalcByShift(Worksheet& s)
{
    Workbook& b = s.workbook();
    Worksheet& roster = rosterOf(b);
    const BookData d = readBookData(b);
    const int K = int(d.kinds.size());
    // The selector counts from 1, the kinds from 0. Without kinds this gives -1, which the loop
    // condition below turns into an empty sheet.
    const int k = selector(s, QStringLiteral("SelectShift"), K) - 1;
    // Wide enough for all members, and done before writing: a day with fewer names than last time
    // would otherwise keep the old ones at its end.
    clearBlock(s, web::byShiftFirstDay, 2, web::byShiftFirstDay + kMaxDays, 4 + kMaxMembers);
    put(s, 2, 4, k >= 0 ? Value(d.kinds[size_t(k)].name + QStringLiteral("（") + d.kinds[size_t(k)].abbr + QStringLiteral("）"))
                        : Value());
    int widest = 0;
    for (int day = 1; day <= d.dayCnt && k >= 0; ++day) {
        const int row = web::byShiftFirstDay + day - 1;
        const QStringList names = membersOn(roster, d, k, day);
        s.setValue(row, 2, Value(dayText(d, day)));
        s.setValue(row, 3, Value(weekdayText(d, day)));
        s.setValue(row, 4, Value(int(names.size())));
        for (int i = 0; i < names.size(); ++i) {
            s.setValue(row, 5 + i, Value(names[i]));
            s.cells(row, 5 + i).setFill(d.kinds[size_t(k)].fill);
            s.cells(row, 5 + i).setFontColor(d.kinds[size_t(k)].ink);
        }
        widest = std::max(widest, int(names.size()));
    }
    // The longest list of the month, kept in a cell whose font layoutWebSheets makes white, so it
    // does not show on the page.
    put(s, 4, 1, Value(widest));
}

// シフト一覧's cells of the names: a day's column as wide as its longest
// name (at least 9 characters, at most 24), each kind's row as tall as the
// lines of its fullest day, so that the wrapped names never run over each
// other or out of their cell. The sizes are counted in half-width
// characters of the sheet's 10-point font: a full-width character takes
// two, a line 12 points (16 pixels).
constexpr double kListLinePoints = 12.0;

// Estimates the wrapped lines of one cell. The division rounds up: a text of 20 half-width
// characters on lines of 9 takes 3. An empty list still counts as one line.
int listLines(const QStringList& names, const QString& sep, int lineBytes)
{
    if (names.isEmpty()) return 1;
    const auto linesOf = [lineBytes](const QString& t) {
        return std::max(1, (enc::cp932Length(t) + lineBytes - 1) / lineBytes);
    };
    if (sep == QStringLiteral("\n")) {
        // With line breaks each name starts its own line, so the names are rounded up one by one:
        // lengths 8 and 12 on lines of 10 take 1 + 2 = 3 lines.
        int n = 0;
        for (const QString& name : names) n += linesOf(name);
        return n;
    }
    // Run on: one line more for the breaks that fall inside a name.
    return linesOf(names.join(sep)) + 1;
}

void recalcShiftList(Worksheet& s)
{
    Workbook& b = s.workbook();
    Worksheet& roster = rosterOf(b);
    const BookData d = readBookData(b);
    const int K = int(d.kinds.size());
    const QString sep = selector(s, QStringLiteral("Shift_List_Sepalate"), 2) == 1 ? QStringLiteral("\n") : QStringLiteral("／");
    // Cleared to the full number of kinds and some rows more, because the foot follows the last
    // kind and moves when their number changes. Column 3 is cleared apart, from the first kind
    // down, to spare its heading in row 4.
    clearBlock(s, 4, 4, web::listFirstKind + kMaxKinds + 6, 4 + kMaxDays);
    clearBlock(s, web::listFirstKind, 3, web::listFirstKind + kMaxKinds + 6, 3);
    for (int day = 1; day <= d.dayCnt; ++day) {
        s.setValue(4, 3 + day, Value(dayText(d, day)));
        s.setValue(5, 3 + day, Value(weekdayText(d, day)));
    }
    // The names are collected before anything is laid out: the column width depends on the longest
    // name of the month, and the row heights depend on that width. Index 0 of the days is unused.
    std::vector<std::vector<QStringList>> names(size_t(K), std::vector<QStringList>(size_t(d.dayCnt) + 1));
    int widest = 0;
    for (int k = 0; k < K; ++k)
        for (int day = 1; day <= d.dayCnt; ++day) {
            names[size_t(k)][size_t(day)] = membersOn(roster, d, k, day);
            for (const QString& n : names[size_t(k)][size_t(day)]) widest = std::max(widest, enc::cp932Length(n));
        }
    // One width serves all the day columns, taken from the longest name on any day plus one: 4
    // gives 9, 15 gives 16 and 30 gives 24.
    const int chars = std::clamp(widest + 1, 9, 24);
    for (int c = 4; c <= 3 + kMaxDays; ++c) s.setColumnWidth(c, chars);
    // The bytes of a line: the column's pixels (7 per character and 5)
    // less the cell's padding, 6.5 pixels a half-width character.
    const int lineBytes = std::max(2, int((chars * 7.0 + 5.0 - 4.0) / 6.5));
    for (int k = 0; k < K; ++k) {
        const int row = web::listFirstKind + k;
        s.setValue(row, 3, Value(d.kinds[size_t(k)].name));
        s.cells(row, 3).setFill(d.kinds[size_t(k)].fill);
        s.cells(row, 3).setFontColor(d.kinds[size_t(k)].ink);
        int lines = 1;
        for (int day = 1; day <= d.dayCnt; ++day) {
            const QStringList& on = names[size_t(k)][size_t(day)];
            s.setValue(row, 3 + day, Value(on.join(sep)));
            lines = std::max(lines, listLines(on, sep, lineBytes));
        }
        // One line gives 15 points, the standard height; three lines give 3 * 12 + 3 = 39.
        s.setRowHeight(row, std::max(15.0, lines * kListLinePoints + 3.0));
    }
    // The rows after the last kind may still be tall from a longer list of kinds, so they go back
    // to the standard height, the foot among them.
    for (int row = web::listFirstKind + K; row <= web::listFirstKind + kMaxKinds; ++row) s.setRowHeight(row, 15.0);
    const int foot = web::listFirstKind + K;
    s.setValue(foot, 3, Value(QStringLiteral("出勤計")));
    s.setValue(foot + 1, 3, Value(QStringLiteral("必要数")));
    for (int day = 1; day <= d.dayCnt; ++day) {
        int workers = 0, required = 0;
        for (int k = 0; k < K; ++k)
            if (d.kinds[size_t(k)].isWork()) {
                // Work kinds only, the same rule as in writeDayTallies, so the two sheets agree on
                // workers and requirement.
                workers += int(names[size_t(k)][size_t(day)].size());
                required += d.required[size_t(k)][size_t(day)];
            }
        s.setValue(foot, 3 + day, Value(workers));
        if (required) s.setValue(foot + 1, 3 + day, Value(required));
    }
}

void recalcDayShift(Worksheet& s)
{
    Workbook& b = s.workbook();
    Worksheet& roster = rosterOf(b);
    const BookData d = readBookData(b);
    const int K = int(d.kinds.size());
    // This is 0 when the period has no days; the date and the list below then stay empty.
    const int day = selector(s, QStringLiteral("DT_日別シフト"), d.dayCnt);
    clearBlock(s, web::dayShiftFirstKind, 2, web::dayShiftFirstKind + kMaxKinds, 4 + kMaxMembers);
    put(s, 1, 3, day > 0 && d.start.isValid()
                     ? Value(jdate::format(d.start.addDays(day - 1), QStringLiteral("yyyy/mm/dd(aaa)")))
                     : Value());
    int widest = 0;
    for (int k = 0; k < K && day > 0; ++k) {
        const int row = web::dayShiftFirstKind + k;
        const QStringList names = membersOn(roster, d, k, day);
        s.setValue(row, 2, Value(d.kinds[size_t(k)].name));
        s.setValue(row, 3, Value(d.kinds[size_t(k)].abbr));
        s.cells(row, 3).setFill(d.kinds[size_t(k)].fill);
        s.cells(row, 3).setFontColor(d.kinds[size_t(k)].ink);
        s.setValue(row, 4, Value(int(names.size())));
        for (int i = 0; i < names.size(); ++i) s.setValue(row, 5 + i, Value(names[i]));
        widest = std::max(widest, int(names.size()));
    }
    put(s, 3, 1, Value(widest));
}

void recalcDayTime(Worksheet& s)
{
    Workbook& b = s.workbook();
    Worksheet& roster = rosterOf(b);
    const BookData d = readBookData(b);
    const int day = selector(s, QStringLiteral("No_Org"), d.dayCnt);
    const int first = web::dayTimeFirstMember, slot0 = web::dayTimeFirstSlot;
    const int lastSlot = slot0 + web::dayTimeSlots - 1;
    // Takes in the time slots too, so a bar from the day shown before is removed along with the
    // texts.
    clearBlock(s, first, 1, first + kMaxMembers - 1, lastSlot);
    put(s, 1, 3, day > 0 && d.start.isValid()
                     ? Value(jdate::format(d.start.addDays(day - 1), QStringLiteral("yyyy/mm/dd(aaa)")))
                     : Value());
    for (int m = 1; m <= d.memberCnt && day > 0; ++m) {
        const int row = first + m - 1;
        s.setValue(row, 1, Value(memberId(roster, m)));
        s.setValue(row, 2, Value(memberName(roster, m)));
        const QString text = cellText(roster, m, day);
        s.setValue(row, 3, Value(text));
        const int k = d.kindOf(text);
        // A member who is resting, or whose kind is not work or has no start time, keeps the ID,
        // name and abbreviation already written but gets no time and no bar.
        if (k < 0 || !d.kinds[size_t(k)].isWork() || !d.kinds[size_t(k)].start.isValid()) continue;
        const Kind& kind = d.kinds[size_t(k)];
        // Minutes since midnight. From 22:00 to 6:00 gives 1320 and 360; the end is then moved by
        // a day to 1800, so that it lies after the start.
        const int from = kind.start.msecsSinceStartOfDay() / 60000;
        int to = kind.end.isValid() ? kind.end.msecsSinceStartOfDay() / 60000 : from;
        if (to <= from) to += 24 * 60;  // ends on the next day
        s.setValue(row, 4, Value(kind.start.toString(QStringLiteral("H:mm")) + QLatin1Char('-') +
                                 kind.end.toString(QStringLiteral("H:mm"))));
        // With slots of 10 minutes, 8:30 to 17:00 is 510 to 1020 and colours slots 51 to 101. The
        // minus one in the next line keeps the slot beginning at 17:00 clear, and the limit there
        // cuts off a night shift at the sheet's last slot.
        const int a = slot0 + from / web::dayTimeSlotMinutes;
        const int z = std::min(lastSlot, slot0 + (to - 1) / web::dayTimeSlotMinutes);
        for (int c = a; c <= z; ++c) s.formatForWrite(row, c).fill = kind.fill;
        // If the start lies beyond the last slot, nothing is coloured and `z` is less than `a`;
        // the maximum keeps the reported range from being inverted.
        s.noteCells(row, a, row, std::max(a, z), false);
    }
}

void recalcPerson(Worksheet& s)
{
    Workbook& b = s.workbook();
    Worksheet& roster = rosterOf(b);
    const BookData d = readBookData(b);
    const int m = selector(s, QStringLiteral("SelectIdx"), d.memberCnt);
    const int first = web::personFirstDay;
    clearBlock(s, first, 2, first + kMaxDays - 1, 9);
    // The foot sits at fixed rows whatever the length of the period. layoutWebSheets writes the
    // labels for the same four rows in column 2, so the two have to change together.
    clearBlock(s, 37, 3, 40, 3);
    put(s, 3, 2, m > 0 ? Value(memberId(roster, m) + QStringLiteral("　") + memberName(roster, m)) : Value());
    double work = 0, hours = 0;
    int holidayWork = 0;
    for (int day = 1; day <= d.dayCnt && m > 0; ++day) {
        const int row = first + day - 1;
        s.setValue(row, 2, Value(dayText(d, day)));
        s.setValue(row, 3, Value(weekdayText(d, day)));
        const QString text = cellText(roster, m, day);
        s.setValue(row, 4, Value(text));
        const bool holiday = holidayOf(roster, day);
        if (holiday) s.setValue(row, 9, Value(roster.cellAt(rHoliday, cFirstDay + day - 1).value.toText()));
        const int k = d.kindOf(text);
        // Rest days and unknown texts show the date, the text and a holiday's name, but no kind,
        // times or hours.
        if (k < 0) continue;
        const Kind& kind = d.kinds[size_t(k)];
        s.setValue(row, 5, Value(kind.name));
        s.cells(row, 4).setFill(kind.fill);
        s.cells(row, 4).setFontColor(kind.ink);
        if (kind.start.isValid() && kind.isWork()) {
            s.setValue(row, 6, Value(kind.start.toString(QStringLiteral("H:mm"))));
            s.setValue(row, 7, Value(kind.end.toString(QStringLiteral("H:mm"))));
        }
        if (kind.isWork()) {
            s.setValue(row, 8, Value(kind.hours));
            work += kind.dayValue;
            hours += kind.hours;
            if (holiday) ++holidayWork;
        }
    }
    if (m > 0) {
        s.setValue(37, 3, Value(work));
        // The same reckoning as on the roster sheet: whatever is not worked in the period counts
        // as off.
        s.setValue(38, 3, Value(d.dayCnt - work));
        s.setValue(39, 3, Value(hours));
        s.setValue(40, 3, Value(holidayWork));
    }
}

void layoutWebSheets(Workbook& b)
{
    Font base;
    base.name = baseFontName();
    base.size = 10;
    const auto sheet = [&](const QString& name, const QString& title, int titleCol) -> Worksheet& {
        // The name lists start at column 5 with one member per column, so the sheet needs at least
        // 4 + kMaxMembers columns; sixteen are added to spare.
        Worksheet& s = b.addSheet(name, kRows, 4 + kMaxMembers + 16);
        s.setStandardFont(base);
        s.setStandardHeight(15);
        s.setValue(1, titleCol, Value(title));
        s.cells(1, titleCol).setBold(true);
        s.cells(1, titleCol).setFontSize(13);
        return s;
    };
    // Places a choice cell with its caption in the column to the left, so `col` must be 2 or more.
    // It starts at 1 and is unlocked, which keeps it editable when the sheet is protected.
    const auto selectorCell = [&](Worksheet& s, int row, int col, const QString& name, const QString& caption) {
        s.setValue(row, col - 1, Value(caption));
        s.setValue(row, col, Value(1));
        s.cells(row, col).setLocked(false);
        s.cells(row, col).borderAround(Border{line::Continuous, weight::Thin, kGrid});
        // The recalculation finds the cell by this name through selector, so the text must match
        // the one used there exactly.
        b.addName(name, s.cells(row, col));
    };
    {
        Worksheet& s = sheet(sByShift(), QStringLiteral("シフト別人員一覧"), 2);
        selectorCell(s, 2, 3, QStringLiteral("SelectShift"), QStringLiteral("勤務"));
        s.cells(4, 1).setFontColor(rgb(255, 255, 255));
        const char* head[] = {"日付", "曜日", "人数", "氏名"};
        for (int i = 0; i < 4; ++i) s.setValue(4, 2 + i, Value(QString::fromUtf8(head[i])));
        s.block(4, 2, 4, 5).setBold(true);
        s.setColumnWidth(1, 3);
        for (int c = 5; c <= 4 + 40; ++c) s.setColumnWidth(c, 9);
        // Drawn once for the longest possible period: clearBlock removes values and colours but
        // leaves borders, so the grid survives each recalculation.
        gridBorders(s, 4, 2, 4 + kMaxDays, 12);
        s.setRecalcHook(recalcByShift);
    }
    {
        Worksheet& s = sheet(sShiftList(), QStringLiteral("シフト一覧"), 2);
        selectorCell(s, 2, 3, QStringLiteral("Shift_List_Sepalate"), QStringLiteral("氏名区切り"));
        s.setValue(4, 3, Value(QStringLiteral("勤務")));
        for (int c = 4; c <= 3 + kMaxDays; ++c) s.setColumnWidth(c, 9);
        s.setColumnWidth(3, 10);
        // Wrapping is what the row heights worked out in recalcShiftList count on; without it the
        // names would not break into the lines counted there.
        s.block(web::listFirstKind, 4, web::listFirstKind + kMaxKinds, 3 + kMaxDays).setWrap(true);
        s.block(4, 3, 5, 3 + kMaxDays).setHAlign(align::Center);
        s.setRecalcHook(recalcShiftList);
    }
    {
        Worksheet& s = sheet(sDayShift(), QStringLiteral("日別要員一覧"), 5);
        selectorCell(s, 1, 2, QStringLiteral("DT_日別シフト"), QStringLiteral("日"));
        s.cells(3, 1).setFontColor(rgb(255, 255, 255));
        const char* head[] = {"勤務", "略称", "人数", "氏名"};
        for (int i = 0; i < 4; ++i) s.setValue(3, 2 + i, Value(QString::fromUtf8(head[i])));
        s.block(3, 2, 3, 5).setBold(true);
        for (int c = 5; c <= 4 + 40; ++c) s.setColumnWidth(c, 9);
        s.setRecalcHook(recalcDayShift);
    }
    {
        Worksheet& s = sheet(sDayTime(), QStringLiteral("時間帯別勤務状況"), 5);
        selectorCell(s, 1, 2, QStringLiteral("No_Org"), QStringLiteral("日"));
        s.setValue(3, 1, Value(QStringLiteral("時間帯別勤務状況")));
        const char* head[] = {"ID", "氏名", "勤務", "時間"};
        for (int i = 0; i < 4; ++i) s.setValue(7, 1 + i, Value(QString::fromUtf8(head[i])));
        for (int i = 0; i < web::dayTimeSlots; ++i) {
            const int col = web::dayTimeFirstSlot + i;
            s.setColumnWidth(col, 0.6);
            // Six slots make an hour, so every sixth column gets the hour as its heading: slot 48
            // shows 8.
            if (i % 6 == 0) s.setValue(7, col, Value(i / 6));
        }
        s.setColumnWidth(2, 10);
        s.setColumnWidth(4, 9);
        s.setRecalcHook(recalcDayTime);
    }
    {
        Worksheet& s = sheet(sPerson(), QStringLiteral("個人別勤務表"), 2);
        selectorCell(s, 2, 3, QStringLiteral("SelectIdx"), QStringLiteral("No"));
        const char* head[] = {"日付", "曜日", "略称", "勤務名", "開始", "終了", "時間", "備考"};
        for (int i = 0; i < 8; ++i) s.setValue(4, 2 + i, Value(QString::fromUtf8(head[i])));
        s.block(4, 2, 4, 9).setBold(true);
        const char* foot[] = {"出勤日数", "休み日数", "勤務時間", "休日出勤"};
        for (int i = 0; i < 4; ++i) s.setValue(37 + i, 2, Value(QString::fromUtf8(foot[i])));
        s.setColumnWidth(5, 10);
        gridBorders(s, 4, 2, 4 + kMaxDays, 9);
        s.setRecalcHook(recalcPerson);
    }
}

}  // namespace ros::book
