// The logic of the two tester windows that needs no window: the entries of
// their member, day and shift pickers, which entries follow a roster cell,
// the reading of a typed built-in call, and the feasibility report.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace ros {

// Member entries: `first` ("*" or "*：(全員判定)"), then "ID:\tname" for every
// member row in roster order.
QStringList TesterMemberEntries(const QString& first);
// Day entries: the day of month of every day of the period.
QStringList TesterDayEntries();
// Shift entries: "0:\t" and the rest symbol, then "No:\tabbr" for every
// shift kind in table order.
QStringList TesterShiftEntries();
// The number before the ":" of an entry (0 when there is none); the member
// ID of "*" entries is 0.
qint32 EntryNumber(const QString& entry);

// Where the pickers go for the roster cell at (member row, day index) that
// the sheet reports: the member entry (0, the first, when the row's member
// has none), the day entry and the shift entry of the cell's text (0 for a
// rest or empty cell; 0 too for a text no entry has), and the cell's text.
// Nothing (the pickers stay) when row or column is not a whole number
// inside the roster.
struct FollowedCell {
    int memberEntry = 0;
    int dayEntry = 0;
    int shiftEntry = 0;
    QString cellText;
};
std::optional<FollowedCell> FollowRosterCell(const Value& row, const Value& col, const QString& cellText,
                                             const QStringList& memberEntries, const QStringList& shiftEntries);

// A typed call of one built-in: the name before the last "(" of the first
// line, the arguments up to the ")" that ends a line. ok is false when no
// name can be found.
struct TypedCall {
    bool ok = false;
    QString name;
    QString args;
};
TypedCall ParseTypedCall(const QString& input);

// Blanks that line names of full-width characters up in a fixed-pitch font:
// width minus twice the name's length, none when negative.
QString 全角幅調整(const QString& name, int width);
// One line of the feasibility report: the ID right-aligned in four
// characters (its last four), ":", the name, the fill, " - ", the answer.
QString FeasibilityLine(qint32 id, const QString& name, int width, const QString& answer);
// The heading, the rules and the legend in front of the member lines.
QString FeasibilityHeading(const QString& dayText, qint32 shift);
// The answer of the assignment check for one member (m a member row) as a
// report line answer: "" becomes allowText.
QString FeasibilityAnswer(int m, qint32 shift, int day, const QString& allowText);
// The whole report for one member row (m >= 1) or every member (m < 1).
QString FeasibilityReport(const QString& dayText, qint32 shift, int day, int m);

}  // namespace ros
