// What every condition editor shares around its grid: stored window sizes,
// the colour of a flag mask, the member-by-day layout, cell marks, the
// row and column highlight, Enter navigation, the grid snapshot, the
// キャンセル question and the save that replaces a table's rows in one
// transaction. All of it works on GridData, so tests and the web-site
// generator need no window.
#pragma once

#include "common/grid_data.h"
#include "platform/os/value.h"

#include <QString>

#include <functional>
#include <vector>

namespace ros::db {
class Connection;
}

namespace ros {

class RosError;

// A marked cell: this back colour, white text.
constexpr qint32 kMarkBack = 0x700000;
constexpr qint32 kMarkFore = 0xFFFFFF;
inline bool IsMarkedCell(const GridData& g, int r, int c) { return g.backColour(r, c) == kMarkBack; }

// The back and text colours of a cell showing the kind of this code (never
// 0, which the grid reads as no colour).
qint32 KindCellBack(int code);
qint32 KindCellFore(int code);

// --- stored window sizes (T_書式_画面, twips)
void SaveFormSize(int no, qint32 width, qint32 height);
// Reads the row; a width (height) that is Null or below the screen's
// width (height) / 6 becomes that sixth.
void LoadFormSize(int no, qint32& width, qint32& height, qint32 screenWidth, qint32 screenHeight);
// The bounds alone.
void BoundFormSize(const Value& storedWidth, const Value& storedHeight, qint32 screenWidth, qint32 screenHeight,
                   qint32& width, qint32& height);

// The colour code of a flag mask: 15 for 0 or less and for several bits,
// else the colour of the kind whose number the single bit gives.
int FlagColorIndex(qint32 mask);

// --- member-by-day grid layout
struct MemberDayLayout {
    int idWidth = 0;        // T_設定値.列幅_ID
    int nameWidth = 0;      // T_設定値.列幅_氏名
    int shiftWidth = 270;   // T_設定値.列幅_シフト
    QString widthFactor = QStringLiteral("1.6");  // T_設定値.列幅拡張率, read as a number
};
MemberDayLayout ReadMemberDayLayout();
// Width of a day column: shift width × factor, halves to the even neighbour.
int DayColumnWidth(int shiftWidth, const QString& factor);
// "ddaaa" of a period day and its text colour code (44 Sunday, 40
// Saturday, 12 a holiday, which wins; 0 none).
QString DayHeaderText(const QDate& d);
int DayHeaderColourCode(const QDate& d, int holidayFlag);
// "000 " + "　" + name.
QString MemberHeaderText(qint32 id, const QString& name);
// Lays out rows (members of Member_Table) and columns (member column,
// extraCols, one per day of the period) with headers and colours; the
// current cell becomes (1, 1) when there is one.
void LayoutMemberDayGrid(GridData& g, const MemberDayLayout& layout, int extraCols);

// --- cell marking and highlight
// Left button released: Ctrl alone toggles the mark of the current cell
// (when its column >= firstDayCol; recolour gives an unmarked cell its
// value colours); no modifier on a single-cell selection recolours every
// cell (recolourAll), which removes all marks; anything else changes
// nothing. True when colours changed.
bool CellMarkingMouseUp(GridData& g, bool ctrl, bool shift, int firstDayCol,
                        const std::function<void(int r, int c)>& recolour, const std::function<void()>& recolourAll);

// The inverted row and column of the last press.
class RowColHighlight {
public:
    // A left-button press: restores the last highlight and highlights the
    // current cell's row and column when the setting is on.
    void press(GridData& g, bool highlightOn);
    int row() const { return row_; }
    int col() const { return col_; }

private:
    int row_ = -1;
    int col_ = -1;
    bool highlighted_ = false;
};

// Enter: one row down; from the last row to row 1 of the next column; from
// the last cell to (1, 1).
void EnterNavigate(GridData& g);

// The grid as text (cells TAB, rows CR LF): what the snapshot holds.
QString GridSnapshot(const std::vector<const GridData*>& grids);

// --- changed state and closing
// キャンセル of an editor: with unsaved changes (DataChanged not 0) asks
// "変更を保存せずに終了しますか？"; OK sets DataChanged 0. True when the
// window may unload.
bool ConfirmCancelClose();


// --- a save that failed
// The box of an editor's step that an error ended, a fault of the
// database's file above all: what could not be done `during`
// (「予約勤務設定の保存中に」): read or write the database, why, the error
// with its file (another error: that one occurred, and the error); then
// `outcome`, what became of the change and what to do; and that the roster
// on the sheet is as it was (and, when it holds unsaved work, not stored).
QString EditorFailureText(const QString& during, const RosError& e, const QString& outcome);
// The box of an editor's save that failed, its window left open with what
// was typed: in `editor` the change could not be stored (why, as above),
// the database holds what it held before the save, the window keeps what
// was typed; the cause's advice (FileFaultAdvice) and `again`, how to save
// once more and how to leave without saving; the roster on the sheet as it
// was.
QString EditorSaveFailureText(const QString& editor, const RosError& e, const QString& again);
// The box of an editor's load of `what` (「予約勤務」) that failed, its
// window open: during the load of `what` in `editor`, why (as above); that
// the window does not show `what` as stored, so that 保存 would store the
// window's and drop the rest; what to do; the roster on the sheet as it
// was.
QString EditorLoadFailureText(const QString& editor, const QString& what, const RosError& e);
// The save's question of 予約 and 不可 when a reserved cell is also an
// impossible one (`overlaps`, which reads the database): true to go on
// (no overlap, or OK). A read that fails stores nothing and is told in
// `editor`'s box.
bool OverlapAllowsSave(const std::function<bool()>& overlaps, const QString& editor);
// again for the editors with 保存 and キャンセル.
QString SaveOrCancelAgain();
// The box shown: critical, OK only, the program's title.
void ShowEditorFailure(const QString& text);

// Runs write (its deletes and inserts) and the update history entries in
// one transaction on the current database. A failure puts every row back
// and raises.
void ReplaceInOneTransaction(const std::function<void(db::Connection&)>& write, const QStringList& historyNames);
// Save by replacement: ReplaceInOneTransaction, a failure told in the
// editor's box (EditorSaveFailureText, the editor named `editor`, `again`
// what to do) and false.
bool SaveByReplacement(const std::function<void(db::Connection&)>& write, const QStringList& historyNames,
                       const QString& editor, const QString& again = SaveOrCancelAgain());

// --- rows of no member
// The rows of a member × day condition table (T_Work_不可, T_Work_予約)
// whose ID is in no row of the roster: those of a member deleted, or of
// one whose ID was changed. No window shows them and no run reads them,
// and a member typed later under that ID would take them unseen. An
// excluded member's rows are none of them: they stay, unseen, and come
// back with him when he is included again.
class RowsOfNoMember {
public:
    // table: the condition table; what: its rows as the box names them
    // (「不可勤務」); editor: the window whose 保存 removes them.
    RowsOfNoMember(QString table, QString what, QString editor);
    // Read at each load of the editor. A read that fails finds none (and
    // logs why): nothing is told, nothing removed.
    void read();
    bool empty() const { return found_.empty(); }
    // The box of the editor's open: each ID with its days, that the window
    // does not show them and no run reads them, that 保存 removes them and
    // キャンセル keeps them, and that the member put back in the roster under
    // that ID takes them again.
    QString text() const;
    // Told to the planner where his step clears them: the editor opened
    // from the main window (not the site, which loads it unseen). Only
    // what was told is removed by the save.
    void tell();
    // Inside the save's transaction: removes the rows told of, except those
    // of an ID the roster holds again.
    void drop(db::Connection& cn) const;
    // The save of an editor that shows no member: drop in a save of its own
    // (SaveByReplacement, the update history under historyName). True when
    // nothing was told.
    bool dropAlone(const QString& historyName) const;

    struct Rows {
        Value id;
        qint64 count = 0;
    };

private:
    QString table_;
    QString what_;
    QString editor_;
    std::vector<Rows> found_;
    std::vector<Rows> told_;
};

}  // namespace ros
