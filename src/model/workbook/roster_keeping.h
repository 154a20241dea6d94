// The roster block through a refresh of the workbook. What a cell of the
// roster sheet means is (member ID, date, kind); where it stands (row,
// column, text) follows from the member list, the period and the kinds,
// which a refresh reloads. Both refreshes take the block as the sheet shows
// it before they reload anything, and put it back once the member list,
// the period and the kinds are the database's: each cell on its member's
// row and its date's column, written with its kind's abbreviation of now.
//
// A cell after the refresh, for a member of the loaded list on a day of the
// loaded period:
// - the sheet showed no month (a new workbook): empty;
// - the sheet showed another month (the period changed, or the database
//   gave way to another): the stored roster of the date (T_勤務表), else
//   empty, as a fresh start on the month shows it;
// - the same month with unsaved work: the sheet's cell of the member and
//   date, else the stored one, else empty (a member the sheet did not
//   show gets the database's row, a new one an empty row);
// - the same month with nothing unsaved: the stored cell, else the sheet's,
//   else empty (what is shown with nothing unsaved is the database's).
// A member who left takes his cells with him. A cell whose kind no longer
// exists is emptied and told (TellDeletedKindCells), never read as another
// kind; a text that names no kind of the sheet's stays as it was typed.
// The refreshes write the reservations (from the creation's first day, as
// シフト表初期化 always has) where the month stores no row for the member
// and date (StoredCellsFirst): a stored cell keeps what it shows, and a
// reservation that differs from it is marked and told once
// (TellHeldReservations). A reserved cell whose kind is gone is emptied and
// told with the others. No refresh marks the roster unsaved: the sheet
// shows what is stored until the planner types or a run changes it.
#pragma once

#include "model/stored_rosters.h"
#include "model/workbook/roster_transfer.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace ros {

class KeptRoster {
public:
    // The block as the sheet shows it now, and whether it holds unsaved
    // work (gApp.ShiftUnsaved). Reads the sheet only.
    static KeptRoster take();

    // What a put-back did.
    struct Result {
        // The sheet showed another month: nothing of it was kept.
        bool otherMonth = false;
        // A cell's text changed (the rows moved, a kind was renamed).
        bool changed = false;
        // Cells emptied because their kind is gone: (member row, day) ->
        // the kind's No and the kind as the sheet showed it ("夜（No 3）").
        struct Gone {
            qint32 no = 0;
            QString kind;
        };
        QHash<std::pair<int, int>, Gone> gone;
        // The stored rows of the loaded period that the put-back read
        // (none while the sheet showed no month), of storedFrom..storedTo
        // (invalid dates when it read none).
        StoredShifts stored;
        QDate storedFrom, storedTo;
    };
    // Writes the block of the loaded members (gModel.Member_Table) and
    // period (基準開始日付, Day_Cnt) with the loaded kinds onto the sheet's
    // range Time_Table in one write; rows and days beyond them are
    // emptied, text and colours, as in a new workbook. Reads the stored
    // rows of the period when the rule above needs them. Memory is not
    // touched (the caller reads the sheet back).
    Result putBack() const;
    // After the full refresh has written the reservations (from day
    // fromDay on): a reserved cell whose kind is gone is emptied, on the
    // sheet and in Time_Table, and counted in result with the cells the
    // put-back emptied, never shown as a kind.
    void emptyReservedOfGoneKinds(Result& result, int fromDay) const;

    // The sheet showed a month (a period and kinds).
    bool showsMonth() const { return first_.isValid(); }

private:
    // A kind that is gone as the sheet showed it: 「夜（No 3）」.
    QString goneKind(qint32 no) const;
    struct Cell {
        qint32 no = 0;   // the kind's No, 0 empty, 200 "??", 999 "*"; -1 a text of no kind
        QString text;    // that text
    };
    QDate first_;
    bool unsaved_ = false;
    QHash<std::pair<qint64, qint64>, Cell> cells_;  // (member ID, Julian day)
    QHash<qint32, QString> kindAbbr_;               // the sheet's kinds: No -> abbreviation
};

// Whether the database's period (T_PrimeData) begins on another day than
// the month the sheet shows, so that a refresh puts another month on it;
// false while the sheet shows none or the database holds no period. A
// read that fails never answers: it raises as a failed load of the month
// (FailedLoadBoxText tells it), the model and the unsaved mark as they were.
bool DatabaseHoldsAnotherMonth();
// Whether the sheet's member list (column B, List_要員配置表) shows the
// loaded members, row by row, and no more.
bool SheetListsLoadedMembers();
// Whether the sheet shows a month other than the loaded period (another
// first day); false while it shows none.
bool SheetShowsAnotherMonth();
// One box naming the kinds whose cells a refresh emptied, and how many;
// a cell is told once (its member, date and kind), nothing when none is
// new. The roster keeps its unsaved mark as it was: the stored rows keep
// the kind's number until the planner stores the month.
void TellDeletedKindCells(const KeptRoster::Result& result);

// A reservation the roster does not show: a reserved cell from the
// creation's first day whose kind exists and which shows another kind (a
// stored cell a refresh kept, StoredCellsFirst in model/stored_rosters.h;
// the planner's edit over it).
struct HeldReservation {
    int row = 0;
    int day = 0;
    qint32 shown = 0;     // the kind the cell shows (0 rest)
    qint32 reserved = 0;  // the reserved kind
};
// Those of the loaded model (its Time_Table and Reserve_Flag), row by row.
std::vector<HeldReservation> HeldReservations();
// One notice listing the reservations the roster does not show that no
// notice listed before (member, date, shown kind -> reserved kind; at most
// a screen's worth, then how many more), and that シフト表作成 or a typed
// edit brings them in. Nothing when none is new. What is told is told of
// the database file in use: another file's cells are told afresh.
void TellHeldReservations();

}  // namespace ros
