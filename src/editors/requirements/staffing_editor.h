// The staffing window frm要員設定 without its widgets: the daily requirement
// grid with its summary and quick fill, the member and group combination
// rules with the day conditions A..H and their four switches, the
// flexible-staff grids and the per-group minimum shift counts, the tab
// set-up record, and the save that checks everything first and then writes
// everything in one transaction. The window (staffing_editor_ui.cpp) shows
// it; tests drive it directly.
#pragma once

#include "common/grid_data.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ros {

// Rows of flx要員設定: four header rows, then one per shift kind.
namespace reqrow {
enum : int { Date = 0, Lunar = 1, Rokuyo = 2, Available = 3, FirstShift = 4 };
}

// Combination rules: 10 person rows, 40 group rows (20 per kind).
constexpr int kPersonRows = 10;
constexpr int kGroupRows = 40;
constexpr int kDayConds = 8;

struct MemberEntry {
    qint32 id = 0;
    QString name;
    bool ticked = false;
};

// One person row of the rule panes (ListV, cmb勤務, cmb条件No, cmb人数, chk努力).
struct PersonRow {
    std::vector<MemberEntry> members;  // in the list's current order
    QString shift;     // 勤務名 or "" (a stored number that names no kind shows as such)
    QString count;     // typed or chosen
    QString dayCond;   // "", 平, 休, A..H
    bool effort = false;
    QString tickedLabel;  // the ticked-count label
    QString shiftTip;
    qint32 shiftNo = 0;   // the stored number behind a shift text that names no kind
};

// One group row (cmb条件No_Group, cmb勤務_Group, cmb_Group, cmb人数_Group,
// chk努力_Group, cmb_GroupAlt).
struct GroupRuleRow {
    QString dayCond, shift, group, count, alt;
    bool effort = false;
    qint32 back = 0;  // 0 = the window colour, else the highlight
    QString shiftTip, groupTip;
    qint32 shiftNo = 0;  // stored number kept for a shift text that names no kind
    qint32 altNo = 0;    // stored 代替Grp, written back unchanged
};

// The display order of the group rows of kind k (0 禁止, 1 必須).
std::array<int, 20> GroupDisplayOrder(int kind);
// The kind of a person row (0..9) or group row (0..39).
inline int PersonKind(int row) { return row < 5 ? 0 : 1; }
inline int GroupKind(int row) { return (row < 5 || (row >= 10 && row < 25)) ? 0 : 1; }
// 隣接行取得: the neighbour of row in the order, -1 at an end or for a row
// not in it or direction 0.
int AdjacentRow(const std::array<int, 20>& order, int row, int direction);

// The text of a flexible-staff grid (rows 1..7, day cells each followed by
// a TAB, CR LF after every line, rows 5 and 6 empty). refused: a shift or
// group that cannot be stored was found (written empty).
QString FlexGridText(const GridData& g, bool* refused);
// The grid's cells from a stored text (as far as the grid reaches).
void FlexGridFromText(GridData& g, const QString& text);
// The minimum-count rules of a text: lines of three cells up to the first
// line without an abbreviation.
std::vector<std::array<QString, 3>> ParseMinCountText(const QString& text);

// A need of the daily grid as the grid keeps it: empty, or a number (blanks
// around it and full-width digits allowed) whose whole value lies within
// ±32767, written back as typed in half-width form. False when the text is
// no need the grid can store.
bool ReadNeedText(const QString& text, QString* kept = nullptr);

// Where a changed watch condition goes besides T_基本設定 (the script
// engine's copy); installed by the application.
void SetWatchConditionHook(std::function<void(const QString&)> hook);

// The window as every box of it names it (its caption).
inline const QString kStaffingEditorName = QStringLiteral("要員設定");

class StaffingEditor {
    std::vector<std::unique_ptr<GridData>> own_;

public:
    // The grids the window shows (its FlexGrids' data); none: its own.
    struct Grids {
        GridData* daily = nullptr;
        std::array<GridData*, 3> flex{};
        GridData* minCount = nullptr;
    };
    StaffingEditor();
    explicit StaffingEditor(const Grids& grids);
    ~StaffingEditor();
    StaffingEditor(const StaffingEditor&) = delete;
    StaffingEditor& operator=(const StaffingEditor&) = delete;

    // ---- the window frame
    // Form_Load without the widgets (steps 2..27). The start tab is
    // selected through selectTab, so the deferred set-up runs.
    void load();
    bool busy = false;        // the window changes its own controls
    bool relax = false;       // chk確保条件緩和
    int selectedTab = 1;      // 1..5
    QString tabTag;           // the tab set-up record ("k," per switch)
    bool tabInitialised(int k) const;
    // The tab switch: records the tab and runs the deferred set-up of tab
    // 5 (the window runs the script tab's). True when this was the first
    // visit of page k.
    bool selectTab(int tabNo);
    // The script tab's saver, run inside the save transaction when the tab
    // was set up (installed by the window when a script tab exists).
    std::function<void()> scriptSave;
    // Its questions, asked before the transaction: false stops the save.
    std::function<bool()> scriptSaveCheck;
    // 保存 (index 0) and キャンセル (1). True when the window may unload.
    bool cmd閉じる_Click(int index);
    // The daily grid's cells: false after a message naming the first cell
    // whose text cannot be stored (made current).
    bool checkDaily();
    // Every check of 保存: false after its message (tab and cell made current).
    bool checkAll();
    // The writes of 保存 in one transaction; false after "number description".
    bool saveAll();
    // chk確保条件緩和_Click with the new state: true when the exemption
    // list is to be shown (checked while not busy).
    void setRelax(bool on);
    // cmdWatch_Click: asks for the watch condition; true when it changed.
    bool cmdWatch_Click();
    static QString watchPrompt();

    // ---- daily requirement grid
    GridData& daily;
    void buildDaily();
    void 要員読込();
    void 要員数入力();
    // flx要員設定_KeyDown with a Qt key; ctrl alone held. True when taken.
    bool dailyKeyDown(int key, bool ctrl);
    void dailySelChange() { typedRow_ = typedCol_ = 0; }
    // Menu 貼り付け and Ctrl+V: a block with a text that is no need is
    // refused whole, with a message naming its cells.
    void dailyPaste(const QString& text);
    // The cell of the daily grid as the planner reads it ("1月5日 の 日勤（日）").
    QString dailyCellName(int row, int col) const;
    void dailyCut();                       // menu 切り取り (clipboard by caller)
    QString dailyHtmlCaption() const;

    // ---- summary and quick fill
    QString lbl総人日数, lbl休み人数, lbl可働人数, lbl要求人数, lbl要求率;
    qint32 ratioBack = 0;   // colour code of 要求率's background
    void 集計表示();
    // Re-reads the impossible shifts, reservations and planned days the
    // summary counts (at load and after the planned-days-off editor).
    void refreshAvailability();
    bool 休平日要人数読込();
    bool quickFillEnabled = false;
    int quickFillMode() const { return mode_; }
    // cmd簡単転記_Click: asks first; true when the grid was filled.
    bool cmd簡単転記_Click();
    // What cmd月間休み日数設定_Click does after the editor closed.
    void afterPlannedDaysOff();

    // ---- combination rules
    std::array<PersonRow, kPersonRows> person;
    std::array<GroupRuleRow, kGroupRows> group;
    std::array<std::array<bool, 7>, kDayConds> dayConds{};
    std::array<bool, 2> dayCondUse{};  // 曜日別条件使用 禁止 / 必須
    std::array<bool, 2> effortUse{};   // 努力目標使用 禁止 / 必須
    std::array<int, 2> highlighted{{-1, -1}};  // group row per kind
    QStringList shiftChoices() const;   // "", non-rest 勤務名..., ""
    QStringList countChoices() const;   // "", 1..Mem_Cnt, ""
    QStringList groupChoices() const;   // "", "*", group names..., ""
    static QStringList dayCondChoices();
    void 組合せ条件読込();
    // True when it reported a fault (tab selected, faultField set).
    bool 組合せ条件入力チェック();
    struct FaultField {
        bool person = false;
        int row = -1;
        QString field;  // "count" or "group"
    } faultField;
    int チェック人数表示(int row);
    void 勤務欄ヒント設定(int row);
    void グループ勤務欄ヒント設定(int row);
    void グループ欄ヒント設定(int row);
    // Edits through the panes (each marks the window changed).
    void setPersonShift(int row, const QString& name);
    void setPersonCount(int row, const QString& text);
    void setPersonDayCond(int row, const QString& text);
    void setPersonEffort(int row, bool on);
    void tickMember(int row, int entry, bool on);
    void setGroupField(int row, int field, const QString& text);  // 0 day, 1 shift, 2 group, 3 count, 4 alt
    void setGroupEffort(int row, bool on);
    void setDayCond(int cond, int weekday, bool on);
    void setDayCondUse(int kind, bool on);
    void setEffortUse(int kind, bool on);
    void メンバー一覧並替(int row, int column);
    void 個人条件クリア(int row);
    void グループ条件クリア(int row);
    // The clear pictures: ask "クリア確認" first; true when cleared.
    bool clearPersonAll(int kind);
    bool clearPersonRow(int row);
    bool clearGroupAll(int kind);
    void グループ条件行強調(int row);
    // The up-down control of kind k: -1 up, +1 down. The target row, or -1.
    int moveGroupRow(int kind, int direction);
    void 条件行入替(int a, int b);

    // ---- flexible staff and minimum counts (tab 5)
    GridData& flexGrid(int i) { return *flex_[static_cast<size_t>(i)]; }
    bool flexPri = true;
    int flexCurrent = 0;       // frFlex.Tag
    int flexSelected = 0;      // lblFlexNo
    GridData& minCount;
    void 個別条件タブ初期化();
    void フレックス要員読込();
    bool flexKeyDown(int i, int key, bool ctrl);
    void flexSelChange(int i);  // mouse moved the cell: next digit replaces
    void フレックス要員入力();
    void flexPaste(const QString& text);
    void flexCut();
    // The three texts; -1 with the message when a grid is refused.
    int フレックス要員検査(std::array<QString, 3>& texts);
    void 勤務回数下限読込();
    void minCountClick(int row);
    // 勤務回数下限入力 on the current cell of the column; true after OK.
    bool 勤務回数下限入力(int col);
    bool minCountKeyDown(int key, bool ctrl);
    void minCountPaste(const QString& text);
    void minCountCut();
    // The text; -1 with the message when a rule is incomplete or wrong.
    int 勤務回数下限検査(QString& text);
    // The note a save shows when a minimum-count rule names group 0, which
    // holds nobody ("" when none does).
    QString minCountNoGroupNote() const;

    // Where a refused check points (tab 5, or the daily grid above the
    // tabs): grid, row and column.
    struct Focus {
        int tab = 0;
        int grid = -1;  // 0..2 flex, 3 the minimum-count grid, 4 the daily grid
        int row = -1, col = -1;
    } focus;

    qint32 minStaff(int s, int c) const;

private:
    void edited();
    void showPersonRow(int r, const std::vector<qint32>& ids, qint32 shift, qint32 count, const QString& cond, qint32 effort);
    void fillDay(int d, int c);
    bool askClear(const QString& text);

    std::array<GridData*, 3> flex_{};
    int typedRow_ = 0, typedCol_ = 0;
    std::array<QString, 3> flexTag_;  // the cell of each grid's last key
    int mode_ = 0;
    std::vector<std::array<double, 18>> minStaff_;  // 0..32
    std::vector<int> availableByDay_;   // 1..Day_Cnt
    double offDays_ = 0;
    int lastSortCol_ = -1;
    bool lastSortDesc_ = false;
    qint32 callerDataChanged_ = 0;
    bool hasAltColumn_ = false;
};

}  // namespace ros
