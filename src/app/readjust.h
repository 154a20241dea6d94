// The schedule re-adjustment ("スケジュール再調整"): the shift of the cell
// selected on the roster sheet becomes a rest, and a chain of same-day
// exchanges is searched that keeps the roster valid; the user sees the
// proposal marked on the sheet, applies it and may take it back.
//
// ReadjustSearch is the search on an explicit problem and roster: every
// trial exchange it does not report is undone, so the roster leaves the
// search as it entered it; each (day, member) is searched at most once per
// search and the trial exchanges are counted against a budget, so a large
// roster answers in bounded time; the list holds at most 100 entries.
//
// ReadjustController is the window's logic on the loaded model and the
// roster sheet, without widgets: the window (readjust_ui.h) only shows it.
#pragma once

#include "engine/engine_types.h"
#include "platform/sheet/sheet_format.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct ReadjustEntry {
    int d = 0;  // day
    int a = 0;  // member rows exchanged on d
    int b = 0;
    xl::Color fillA = xl::kNone;  // the cells' fills before the proposal was marked
    xl::Color fillB = xl::kNone;
};

class ReadjustSearch {
public:
    static constexpr int kMaxEntries = 100;
    static constexpr qint64 kTrialBudget = 400000;

    ReadjustSearch(const Problem& p, Roster& r, RunContext& c);

    // The member that takes over (> 0), the list then holding the
    // exchanges to make in order; 0 when nothing was found (the list is
    // then empty). Starts a new search: the list and the marks are reset.
    int Search(int d, int m);

    int FindAdjustment(int d, int m);
    int FindRestPartner(int d, int m);
    // Exchange a and b on d: -1 refused (undone); 1 applied with only b's
    // new cell refused by the assignment rules; 0 applied and allowed.
    int TryExchange(int a, int b, int d);
    // Day -1 removes the last entry, 0 clears the list, any other day
    // appends (false when the list is full).
    bool AdjustListEdit(int d, int a, int b);

    const std::vector<ReadjustEntry>& list() const { return list_; }
    qint64 trials() const { return trials_; }

private:
    bool newCellAllowed(int m, int d);
    void undo(int a, int b, int d);

    const Problem& p_;
    Roster& r_;
    RunContext& c_;
    std::vector<ReadjustEntry> list_;
    std::vector<char> searched_;  // (day, member) entered by FindAdjustment
    qint64 trials_ = 0;
};

// What the window shows for the selected cell.
struct ReadjustSelection {
    int row = 0;  // member row
    int col = 0;  // day
    QString cellText;
    QString id, name, kindName, dateText;
    int kindIndex = 0;
};

// The sheet's marks of a proposal.
namespace readjust_colour {
constexpr xl::Color kProposalFill = xl::rgb(0, 0, 255);   // colour index 5
constexpr xl::Color kMarkBorder = xl::rgb(255, 0, 0);     // colour index 3
constexpr xl::Color kPlainBorder = xl::rgb(192, 192, 192);  // colour index 15
}  // namespace readjust_colour

// The cell (r, c) of the sheet's Time_Table range: four edges in the
// border colour, the fill too unless it is xl::kAutomatic (keep).
void MarkCell(int r, int c, xl::Color fill, xl::Color border);
xl::Color CellColourIndex(int r, int c);

class ReadjustController {
public:
    // Form_Load: the roster read once per creation attempt.
    void load();
    // The timer's tick: true when the shown texts changed.
    bool tick();
    const ReadjustSelection& selection() const { return sel_; }
    // 休みに変更: the checks, the question, the search, the proposal and
    // its application.
    void cmd再調整_Click();
    // 戻す: the applied list taken back, last entry first, on the roster
    // it was applied to only: once that roster has given way to another
    // (RosterReplaced, common/roster_replace.h) there is nothing to undo.
    void cmd戻す_Click();
    bool canUndo() const;
    const std::vector<ReadjustEntry>& list() const { return list_; }

    // The search, proposal and application for the current selection.
    void RunReadjustment();

private:
    ReadjustSelection sel_;
    int lastRow_ = -1, lastCol_ = -1;
    std::vector<ReadjustEntry> list_;
    bool canUndo_ = false;
    quint64 appliedOn_ = 0;  // the roster the applied list changed (RosterGeneration)
};

}  // namespace ros
