// Internals of the roster workbook shared by its three source files
// (layout and hooks, computed cells, macros). Not for other modules.
#pragma once

#include "model/workbook/roster_layout.h"
#include "platform/sheet/workbook.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

#include <array>
#include <vector>

namespace ros::book {

// One shift kind as the workbook keeps it on its sheet DB.
struct Kind {
    int no = 0;
    QString name, abbr;
    double dayValue = 0;  // 区分: 0 is a kind of rest
    double hours = 0;
    xl::Color fill = xl::kNone, ink = xl::kAutomatic;
    QTime start, end;
    bool isWork() const { return dayValue != 0; }
};

// What the computed cells need, read from the sheets DB and 人員配置表.
struct BookData {
    std::vector<Kind> kinds;             // table order
    QHash<QString, int> byAbbr;          // abbreviation -> index into kinds
    QString restSymbol;
    xl::Color restFill = xl::kNone, restInk = xl::kAutomatic;
    // required(k, d): staff required for kind k (0-based) on day d (1..31).
    std::vector<std::array<int, kMaxDays + 1>> required;
    QDate start;      // first day of the period (invalid when 年/月 are empty)
    int dayCnt = 0;
    int memberCnt = 0;
    bool timeSum = false;
    // Index of the kind of a cell text; -1 for the rest symbol and empty
    // texts, -2 for a text that names no kind.
    int kindOf(const QString& text) const
    {
        if (text.isEmpty() || text == restSymbol) return -1;
        const auto it = byAbbr.constFind(text);
        return it == byAbbr.cend() ? -2 : it.value();
    }
};

BookData readBookData(xl::Workbook& book);

// The first day of the period and its length from year, month and start
// day (days of month beyond the month's end run on into the next month).
QDate periodStart(int year, int month, int startDay);
int periodDays(int year, int month, int startDay);

// A control cell of the roster sheet (hidden column EJ).
inline xl::Range ctl(xl::Worksheet& s, CtlRow row) { return s.cells(row, cCtlValue); }
int ctlInt(xl::Worksheet& s, CtlRow row);

// Colour the cells of a block by their texts: kinds with their fill and
// ink, the rest symbol (and, with restEmpty, empty cells, which then get
// the rest symbol) with the rest colours; unknown texts keep their format.
// kindsOnly / restOnly restrict it to one side. Program writes.
void colourBlock(xl::Worksheet& s, const BookData& d, int r1, int c1, int r2, int c2, bool kinds, bool rests,
                 bool restEmpty);
// Paint one cell in the fill and ink of kind k (an index into d.kinds), or
// of the rest when k is -1.
void paintAsKind(xl::Worksheet& s, const BookData& d, int r, int c, int k);

// The static frame of each sheet (done once at creation).
void layoutRosterSheet(xl::Worksheet& s);
void layoutWebSheets(xl::Workbook& book);
// The parts of the frame that follow the shift kinds (legend, tally
// headings, the tallies beyond the present kinds, members and days
// emptied); run by 基本情報設定.
void layoutKinds(xl::Worksheet& s, const BookData& d);

// Recalculation hooks.
void recalcRoster(xl::Worksheet& s);
void recalcByShift(xl::Worksheet& s);
void recalcShiftList(xl::Worksheet& s);
void recalcDayShift(xl::Worksheet& s);
void recalcDayTime(xl::Worksheet& s);
void recalcPerson(xl::Worksheet& s);

// Clear the roster block (values, colours, borders back to the grid).
void clearRosterBlock(xl::Worksheet& s);
// The roster grid style on a block: thin grey lines.
void gridBorders(xl::Worksheet& s, int r1, int c1, int r2, int c2);

void registerMacros(xl::Workbook& book);

// Styles shared by the files.
constexpr xl::Color kGrid = xl::rgb(191, 191, 191);
constexpr xl::Color kFrame = xl::rgb(64, 64, 64);
constexpr xl::Color kHeadFill = xl::rgb(242, 242, 242);
constexpr xl::Color kSunFill = xl::rgb(252, 228, 214), kSunInk = xl::rgb(192, 0, 0);
constexpr xl::Color kSatFill = xl::rgb(221, 235, 247), kSatInk = xl::rgb(0, 70, 170);
constexpr xl::Color kShortFill = xl::rgb(255, 199, 206), kShortInk = xl::rgb(156, 0, 6);
constexpr xl::Color kOverInk = xl::rgb(0, 97, 0);
QString baseFontName();

}  // namespace ros::book
