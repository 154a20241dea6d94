// frm名簿設定 without its widgets: the roster and group editor's own
// connection, its two tabs (the member roster and the groups) with their
// leave and enter steps, the change marks that become DataChanged and the
// change key "名簿データ" at unload, and every command of both tabs. The
// window (roster_editor_ui.cpp) shows it; tests drive it directly.
#pragma once

#include "editors/settings/roster_editor_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ros {

// Columns of DataGrid_名簿.
namespace rostercol {
enum : int { 除外 = 0, ID, 並び順, 氏名, フリガナ, グループNo, 補助GrpNo, 予定休み数, 許容日数, 予定勤務時間, メモ, Count };
}
// Columns of DataGrid_グループ.
namespace groupcol {
enum : int { No = 0, グループ名, 色, 包含Grp, メモ, Count };
}

// Widths in twips of the roster grid's columns 0..8 (9 and 10 keep the
// grid's default) and of the group grid's five columns.
const std::array<int, 9>& RosterColumnWidths();
const std::array<int, 5>& GroupColumnWidths();

// The roster query: every member, or the shift members only (除外 not
// set); blanks of 並び順 after every sorted member, ties by ID.
QString RosterQuery(bool showAll);
QString GroupQuery();

// The help pages of the four help labels (relative to the help root).
QString RosterHelpPage(const QString& label);

// The tool tip of a column of the group grid (empty for none).
QString GroupColumnToolTip(int col);
// Whether a typed character reaches the group grid's colour column.
bool ColourKeyAllowed(QChar ch);

// A text as a number the way the checks read it: blanks around, full-width
// digits and signs allowed; false when it is no number.
bool ReadNumber(const QString& text, double* out);

// The caption of a column of the roster grid.
QString RosterColumnName(int col);
// What keeps a row of the roster grid from being stored, as the row
// would be written (every column of the grid): the first column at fault
// from the left and a short reason naming it ("" and -1 when the checks
// see nothing). maxLengths: the declared text length of each column (0
// none; missing entries none).
QString RosterRowProblem(const std::vector<Value>& row, const std::vector<int>& maxLengths, int* column);
// Every column of the row at fault, each with its first reason: the checks
// RosterRowProblem names the leftmost of.
std::map<int, QString> RosterRowFaults(const std::vector<Value>& row, const std::vector<int>& maxLengths);
// The refusal of a group row whose name or memo holds a control character
// (column: the column at fault); "" when neither does.
QString GroupTextRefusal(const std::vector<Value>& row, int* column);

class RosterEditor {
public:
    RosterEditor();
    ~RosterEditor();
    RosterEditor(const RosterEditor&) = delete;
    RosterEditor& operator=(const RosterEditor&) = delete;

    // --- the window frame
    // Form_Load: the own connection, then the tab StartTabNo (1 or 2, any
    // other value the roster). False after the error message: the window
    // unloads itself without loading a tab.
    bool Form_Load();
    int currentTab() const { return tab_; }
    // A click on a tab: the leave step, then the enter step. False when
    // the leave step refused (the tab stays).
    bool selectTab(int tab);
    // The leave step; true when it refused (the cancel mark is "Cancel").
    bool TabStrip1_BeforeClick();
    // The enter step.
    void TabStrip1_Click(int tab);
    // Either 閉じる: the leave step, then Form_Unload. False when the
    // window stays open. A new row that cannot be written asks once
    // whether to drop it (確認, OK/キャンセル) instead of keeping the window.
    bool cmdClose_Click();
    // Form_Unload: everything closed, DataChanged and "名簿データ" when a
    // tab was changed.
    void Form_Unload();
    bool unloaded() const { return unloaded_; }
    // The tab's change mark ("dirty" or ""), tab 1 or 2.
    QString changeMark(int tab) const { return tag_[static_cast<size_t>(tab == 2)]; }
    void markDirty(int tab) { tag_[static_cast<size_t>(tab == 2)] = QStringLiteral("dirty"); }
    QString cancelMark() const { return cancelMark_; }
    void setCancelMark(const QString& m) { cancelMark_ = m; }
    // cmdCopy: index 0 the roster grid, 1 the group grid.
    void cmdCopy_Click(int index);
    db::Connection& connection() { return cn_; }

    // --- the roster tab
    RosterGridModel& rosterGrid() { return *roster_; }
    void LoadTabRoster();
    void LoadRosterGrid();
    void SaveTabRoster();
    QString rosterCountCaption() const { return countCaption_; }  // frMiddle
    QString retryCaption() const { return retryCaption_; }        // lbl許容適用再試行回数
    bool showAll() const { return showAll_; }                     // chk全て表示
    bool initEnabled() const { return initEnabled_; }             // cmd名簿初期化
    QString splashText() const { return splash_; }               // txtSplash ("" hidden)
    bool pasting() const { return pasting_; }
    // The grid's current cell (the window reports it; the commands read it).
    void setRosterCurrent(int row, int col) { rRow_ = row; rCol_ = col; }
    int rosterRow() const { return rRow_; }
    int rosterCol() const { return rCol_; }
    void ShowRosterCount();
    // DataGrid_名簿_BeforeColUpdate.
    bool rosterBeforeColUpdate(int col, QString& text, const Value& oldValue);
    // DataGrid_名簿_KeyDown Enter: the pending row is written and the next
    // row becomes current. False after "[ID] の入力値を確認して下さい。".
    bool rosterEnter();
    // Deleting the row (Delete key on a selected row: keyQuestion). The
    // member's stored rosters go in the same transaction. True when deleted.
    bool rosterDelete(int row, bool keyQuestion);
    void rosterClick() { markDirty(1); }
    void chk全て表示_Click(bool checked);
    void cmdRequery_Click() { LoadRosterGrid(); }
    void cmd名簿初期化_Click();
    // The group-list label (also a double click on columns 5 and 6).
    void lblグループ一覧_Click();
    void rosterDblClick(int col);
    // The paste of a table copied from a spreadsheet.
    void cmdPaste_Click();
    // Called between the rows of the paste so the window can repaint.
    std::function<void()> repaint;

    // --- the groups tab
    RosterGridModel& groupGrid() { return *group_; }
    void LoadTabGroups();
    void LoadGroupGrid();
    void SaveTabGroups();
    void setGroupCurrent(int row, int col) { gRow_ = row; gCol_ = col; }
    int groupRow() const { return gRow_; }
    int groupCol() const { return gCol_; }
    // DataGrid_グループ_KeyPress: true when the key is swallowed.
    bool groupKeyPress(QChar ch);
    bool groupDelete(int row, bool keyQuestion);
    void groupClick() { markDirty(2); }
    void groupDblClick(int col);
    void lblColorPalette_Click();
    void lblグループ一覧_Grp_Click();
    // The column the last write error check made current (-1 none).
    int groupErrorColumn() const { return groupErrorCol_; }

private:
    void closeGrid(db::Recordset& rs, RosterGridModel& m);
    bool commitOrRefuse(RosterGridModel& m);
    void rosterRefused(const RosError& e);
    // RosterRowProblem of the pending roster row.
    QString rosterProblem(int* column) const;
    std::vector<int> rosterMaxLengths() const;
    void groupRefused(const RosError& e);
    // What is wrong with the pending group row ("" when the checks see
    // nothing) and the column it names (-1 none).
    QString groupProblem(int* column) const;
    void setSplash(const QString& text);
    bool runPaste();

    db::Connection cn_;
    db::Recordset rosterRs_, groupRs_, workRs_;
    std::unique_ptr<RosterGridModel> roster_, group_;
    int tab_ = 0;
    std::array<QString, 2> tag_;
    QString cancelMark_;
    bool unloaded_ = false;
    bool closing_ = false;  // inside 閉じる's leave step
    bool showAll_ = false;
    bool initEnabled_ = true;
    bool pasting_ = false;
    QString countCaption_ = QStringLiteral("全0件");
    QString retryCaption_;
    QString splash_;
    int rRow_ = -1, rCol_ = -1, gRow_ = -1, gCol_ = -1;
    int groupErrorCol_ = -1;
};

// The reading and checking steps of the paste (cmdPaste_Click), on a table
// text: lines at CR LF or LF, cells at TAB, no quoting.
namespace roster_paste {
// The most lines the paste takes, its header line included: far more than
// a roster of 150 active members and those excluded; the question lists
// every line.
constexpr int kMaxLines = 1000;
// What Parse left out: lines after kMaxLines (blank lines not counted), or
// the end of a cell longer than a text field holds (kGridCellChars).
struct Cuts {
    bool lines = false;
    bool text = false;
};
// The pasted table: row 0 the headers; every row exactly 11 cells. Blank
// lines are skipped; cells after the 11th are left out unread.
std::vector<QStringList> Parse(const QString& text, Cuts* cuts = nullptr);
// The largest column (0-based) whose header equals name ignoring case; -1.
int FindHeaderColumn(const std::vector<QStringList>& table, const QString& name);
// The problem lines of every failed cell ("2行目 ID - 0 : …", the cell
// quoted): the paste's own reading of each cell, then what the roster
// grid refuses of the row as it would be written (RosterRowFaults, with
// the columns' lengths maxLengths as the grid's). Passing 除外 cells
// become "True" / "False".
QString Check(std::vector<QStringList>& table, const std::vector<int>& maxLengths = {});
}  // namespace roster_paste

}  // namespace ros
