// The operation-settings window frm動作設定 ("作成日・動作設定") without its
// widgets: the seven tabs over the settings tables, each with an entry
// (loads the tab afresh), a save step (writes it when the tab is left or
// the window closes) and a changed mark; the loading flag that mutes the
// change handlers while code fills controls; the flags and change keys
// handed back to the editor frame's after-step.
//
// Tabs 1, 2, 3 and 7 edit the single row of a settings table through a
// BoundRow: each control shows and edits one column of it, and the tab's
// save step writes it. A save step that fails shows "number description"
// and keeps the tab, so nothing typed is lost without a word.
//
// The window (operation_settings_ui.cpp) shows it; tests drive it directly.
#pragma once

#include "platform/db/recordset.h"
#include "platform/os/value.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ros {

class RosError;

class RecordsetModel;

// One single-row settings table held for its bound controls: the first
// row, read when opened; set() checks a value against the column's type
// and length; write() stores the changed columns.
class BoundRow {
public:
    // Opens the first row of table on the current database. RosError when
    // the table cannot be read or holds no row.
    void open(const QString& table);
    void close();
    bool isOpen() const { return rs_.isOpen(); }
    QString table() const { return table_; }
    Value value(const QString& column) const;
    // RosError for an unknown column or a value the column cannot take.
    void set(const QString& column, const Value& v);
    bool pending() const;
    // Writes a pending row; RosError when the database refuses it (the
    // values stay pending, so a later write may still store them).
    void write();
    // Every column's value, in the table's order (none while closed); put
    // back by setValues, each column pending.
    std::vector<Value> values() const;
    void setValues(const std::vector<Value>& values);

private:
    db::Recordset rs_;
    QString table_;
};

// ---- period tab -----------------------------------------------------------

// The number of days of month (year, month); month 0 is December of the
// year before, 13 January of the next.
int MonthDays(int year, int month);
QStringList YearItems();   // "2006" … "2059"
QStringList MonthItems();  // "1" … "12"
QStringList DayItems(int days);
QStringList PeriodLengthItems();  // "１週間", "２週間", "１ヶ月"

// ---- creation tab ---------------------------------------------------------

// The objective weights of the collapsible section, by index 0..12.
struct WeightDef {
    const char* column;
    const char* label;
    const char* tip;
    bool listB;  // the short list " 0", " 1", " 2", " 5", "10"
    int defaultValue;
};
const std::array<WeightDef, 13>& Weights();
struct TriesDef {
    const char* column;
    const char* label;
    bool listC;  // the long list " 0" … "90"
    int defaultValue;
    int minimum;
};
const std::array<TriesDef, 7>& Tries();
QStringList WeightListA();
QStringList WeightListB();
QStringList TriesListC();
QStringList TriesListD();

// A typed weight or number of tries: its whole number (rounded) when it is
// one below 10000; false for anything else.
bool ParseWholeBelow10000(const QString& text, int& value);

// The target-shift list: selected[j] for the kind at position j + 1 of the
// shift-kind master table, from the stored text (shift numbers each
// followed by ",", or the older form of one digit per position).
std::vector<bool> TargetShiftsFromText(const QString& text, int typeCount);
// The stored text of a selection: the shift number of every selected
// position followed by ",".
QString ShiftListToText(const std::vector<bool>& selected);
// The items of the target list, in the order of the master table: the
// number right-aligned in two characters, a blank and the abbreviation
// (left out for rest kinds).
QStringList TargetShiftItems();

// Eight rows 日 … 土, 平日: selected when character i is "1".
std::array<bool, 8> ExcludedDaysFromText(const QString& text);
QString ExcludedDaysToText(const std::array<bool, 8>& selected);
QStringList ExcludedDayItems();

// ---- days-off tab ---------------------------------------------------------

// The minimum-staff table of one layout (1 休平日, 2 曜日, 3 六曜): every
// shift kind of T_勤務種別表 in the master table's order, with the counts of
// its T_休平日要人数 row (empty without one).
struct StaffNeedGrid {
    int layout = 1;
    QStringList headers;         // No, 勤務名, 略称, then the count columns
    QStringList countColumns;    // the columns of T_休平日要人数 shown from column 3
    std::vector<qint32> kinds;   // shift number of each row
    std::vector<qint64> rowIds;  // its T_休平日要人数 row (the last one stored), 0 none
    std::vector<std::vector<Value>> cells;
};
StaffNeedGrid LoadStaffNeed(int layout);
// Stores a count typed into (row, col >= 3): a whole number 0..9999 or an
// empty text (Null). A kind without a row gets one. False after a message
// when the text is not a whole number or the database refuses it.
bool StoreStaffNeed(StaffNeedGrid& grid, int row, int col, const QString& text);

// ---- national-holiday tab -------------------------------------------------

// A first field of a holiday line as a date: y/m/d or y-m-d with or
// without leading zeros (an optional time after a blank is dropped), or
// m/d of the current year. Invalid QDate when it is none of them.
QDate ParseHolidayDate(const QString& text, int currentYear);

struct HolidayLine {
    QDate date;
    QString name;
};
struct HolidayFile {
    std::vector<HolidayLine> holidays;  // in file order
    QStringList invalid;                // lines refused, as read
    QDate first, last;                  // the range (valid when holidays exist)
};
// Reads the bytes as UTF-8 (with or without a byte-order mark) or else
// CP932; lines end in CR LF, LF or CR; fields are separated by TAB.
HolidayFile ParseHolidayFile(const QByteArray& bytes, int currentYear);
// Replaces the rows of the file's range by its holidays in one
// transaction. RosError when the database refuses (nothing changed).
void ReplaceHolidays(const HolidayFile& file);

// ---- stored-shift tab -----------------------------------------------------

// The filter of the stored-shift browser: the range and, when the person
// chooser's text has two or more words, the ID in its first word.
struct AllDataFilter {
    QDate from, to;
    bool byId = false;
    qint32 id = 0;
    QString where;     // the condition with ?1, ?2 (and ?3)
    db::Params params;
};
// False (message shown) when the chooser names an ID that is not a whole
// number.
bool BuildAllDataFilter(const QDate& from, const QDate& to, const QString& chooserText, AllDataFilter& out);
// The person chooser: "*", then per member the ID right-aligned in six
// characters, " * " (taking part) or three blanks (excluded), the name.
QStringList AllDataNameItems(bool onlyTargets);

// ---- help links -----------------------------------------------------------

struct HelpLink {
    int tab;  // 1..7
    const char* label;
    const char* caption;
    const char* beside;
    const char* page;
};
const std::vector<HelpLink>& HelpLinks();

// ---- the window's logic ---------------------------------------------------

// How tab 7's クエリ実行 runs a custom query (the main window's command,
// installed by the program); until installed it reports the missing
// feature.
void SetCustomQueryRunner(std::function<void(int index)> run);
void RunCustomQueryHook(int index);

class OperationSettings {
public:
    static constexpr int kTabCount = 7;
    static QStringList TabCaptions();

    OperationSettings();
    ~OperationSettings();
    OperationSettings(const OperationSettings&) = delete;
    OperationSettings& operator=(const OperationSettings&) = delete;

    // Form_Load: the flags to 0, the tab stored in 動作設定タブNo (Null, 0
    // or a number outside 1..7 opens tab 1). Needs the current database
    // open on Cn; false (message shown) when it is not.
    bool open();
    // The tab that open() chose; run its entry with selectTab().
    int storedTab() const { return startTab_; }
    int currentTab() const { return current_; }

    // The tab switch: the save step of the tab shown (a failure keeps it:
    // false), then the entry of tab k. k outside 1..7 is refused.
    bool selectTab(int k);
    // cmdClose_Click: the save step of the tab shown (false keeps the
    // window open), the tab number stored, DataChanged 1 when any tab was
    // changed. Closes the grid recordsets.
    bool close();
    bool closed() const { return closed_; }

    bool loading = false;
    std::array<bool, kTabCount + 1> changed{};  // 1..7
    void markChanged(int tab);
    bool anyChanged() const;

    // The bound row of tabs 1, 2, 3 and 7 (the one shown).
    BoundRow row;
    // Assigns a bound column from a control: false (message shown) when
    // the column cannot take it.
    bool setBound(const QString& column, const Value& v);

    // ---- tab 1 "日付設定"
    QString monthDaysText;  // txt月日数
    QStringList dayList;    // items of cmb基準開始日 and cmb作成開始日
    void SetMonthDays();
    // cmb年_Click, cmb月_Click, cmb基準開始日_Click with the chosen text:
    // the period stored, the holiday list rebuilt, the notice, the clamp,
    // the mark and PeriodChanged. False (message) when the value is refused.
    // What was typed in the row is stored first, as the month left's; a
    // year or month that has its own copy of the conditions is entered
    // with it (the row shows that month's), one without a copy with the
    // current conditions.
    // A call while one is under way (the list's edit ends as the question
    // or the notice takes the focus) does nothing.
    bool periodClick(const QString& column, const QString& text);
    // cmb作成開始日_Click, cmb作成期間, txt概要, txt説明: stored in the row and
    // the tab marked (作成期間 also counts as a period change).
    bool dateTabEdit(const QString& column, const Value& v);
    // CheckDateCombo: 0 when text is one of the items of the list named
    // listName (cmb年, cmb月, cmb基準開始日, cmb作成開始日), else -1 after
    // "入力に誤りがあります！".
    int CheckDateCombo(const QString& listName, const QString& text);
    // 日付変更時のご注意: the conditions carried into the month, to be
    // changed for it; or (ownConditions) the month's own, from its copy.
    void ShowDateChangeNotice(bool ownConditions = false);

    // ---- tab 2 "シフト作成時設定"
    QStringList priorityItems;   // cmb優先勤務
    QString priorityAbbr;        // shown in cmb優先勤務
    std::array<QString, 2> priorityFactor;
    QStringList targetItems;     // lst勤務リスト
    std::vector<bool> targetSelected;
    std::array<bool, 8> excludedDays{};
    std::array<bool, 2> sectionOpen{};  // 最適化荷重, 試行回数
    void setPriorityShift(const QString& abbr);     // written at once
    void setPriorityFactor(int index, const QString& text);  // written at once
    // cmb最適化荷重_Validate / the tries: false after the message.
    bool setWeight(int index, const QString& text);
    bool setTries(int index, const QString& text);
    void weightDefaults(bool minimum);  // cmd値設定_荷重(0 / 1)
    void triesDefaults(bool minimum);   // cmd値設定(0 / 1)
    void setSectionOpen(int index, bool open);  // written at once
    void setTargetSelection(const std::vector<bool>& selected);
    void setExcludedDays(const std::array<bool, 8>& selected);
    void setRestColour(int code);
    // txt休み記号_Validate: false after "記号重複" when it is a shift
    // abbreviation (the text is not taken).
    bool setRestSymbol(const QString& text);
    // lblColorPalette_Click: the colour picker; true when a colour was chosen.
    bool pickRestColour();
    void pastDataSwitch(const QString& column, bool on);  // 初期値使用, 過去累計使用

    // ---- tab 3 "書式・動作設定"
    int optWeek = 0;  // OptWeek: 0 日にち, 1 曜日
    // A control of the tab changed: stored, and marks as the tab's table says.
    bool formatEdit(const QString& column, const Value& v);
    // OptWeek_Click: the "データ変更" question; false when cancelled.
    bool setOptWeek(int index);
    // cmdRefBg_Click: the picture chooser in parts/; true when a picture
    // was taken (its bare name stored).
    bool choosePicture();

    // ---- tab 4 "休日設定"
    std::array<bool, 7> fixedDays{};
    bool noNationalHoliday = false;
    bool weekdayConcentration = false;
    bool holidayColumn = false;  // 要員曜日指定休日指定
    int layout = 1;              // 指定区分
    StaffNeedGrid staffNeed;
    void setLayout(int n);  // Opt指定区分_Click
    void holidayEdit();     // chk曜日, chkNoNationalHoliday: the mark
    bool staffNeedEdit(int row, int col, const QString& text);

    // ---- tab 5 "祝日表"
    QStringList holidayYears;  // "*", 2006 … 2059
    QString holidayYear;       // cmb年_祝日
    std::array<bool, 2> sortDescending{};  // lblSort: "▽" when true
    int sortKey = -1;                      // last clicked label, -1 none
    db::Recordset holidayRs;
    // LoadHolidayGrid: false (message) when the year is not a number.
    bool LoadHolidayGrid();
    void sortHolidays(int index);  // lblSort_Click
    // Delete key on a row of the grid: "削除確認", then the row deleted.
    bool deleteHoliday(int row);
    void holidayEdited();
    // cmdUpdate_Click. True when the table was replaced.
    bool importHolidays();
    // The import of a chosen file (the dialog left out).
    bool importHolidayFile(const QString& path);

    // ---- tab 6 "全勤務データ"
    QDate allFrom, allTo;
    QStringList nameItems;
    QString nameText = QStringLiteral("*");
    bool onlyTargets = false;
    db::Recordset allRs;
    qint64 allCount = 0;  // lblCount
    bool QueryAllData();
    void setOnlyTargets(bool on);  // chk対象者のみ_Click
    bool deleteAllDataRow(int row);  // Delete key: "削除確認"
    void allDataEdited();            // a value written in the grid
    bool deleteAllData();            // cmdDelete_Click

    // ---- tab 7 "カスタマイズ"
    bool highlight = false;  // chkExcel 5
    bool lunar = false;      // chkExcel 6
    QString fontSizeText, columnWidthText;
    QString formula;
    int fontCode = 0, interiorCode = 0;
    db::Recordset waitRs;  // T_動作_間
    void excelSwitch(int index, bool on);  // chkExcel_Click
    void setFontSize(const QString& text);
    void setColumnWidth(const QString& text);
    void customText(const QString& column, const QString& text);
    // The highlight editor's OK: true when applied and stored.
    bool applyHighlight();
    void runQuery(int index);  // cmdGo_Click
    // A typed 時間 of the wait grid: digits only.
    static bool WaitTimeKeyAllowed(QChar c);

private:
    bool enterTab(int k);
    bool saveTab(int k);
    void LoadTabDate();
    void LoadTabCreate();
    void LoadTabFormat();
    void LoadTabHoliday();
    void LoadTabHolidayList();
    void LoadTabAllData();
    void LoadTabCustomize();
    void SaveTabDate();
    void SaveTabCreate();
    void SaveTabFormat();
    void SaveTabHoliday();
    void SaveTabHolidayList();
    void SaveTabAllData();
    void SaveTabCustomize();
    void rebuildHolidayList();
    // The same after a tab's settings were stored: a failure is logged and
    // left to the refresh after the window, which remakes the list (and
    // tells a failure), so that a stored change is never told as unsaved.
    void rebuildHolidayListAfterSave();
    void openRow(const QString& table);
    void writeRow();

    int startTab_ = 1;
    int current_ = 0;
    bool closed_ = false;
    bool periodChanging_ = false;  // periodClick under way
};

// What the window's two sources share: the names of the settings tables
// it reads and writes, and how it shows a failed read or save.
namespace operation_settings {
inline const QString kBase = QStringLiteral("T_基本設定");
inline const QString kFormat = QStringLiteral("T_設定値");
// The step an error ended, for what its box says became of the settings:
// the window's open, a tab's or a list's read, a change written at once,
// the save of tab `tab` (1..7) as it is left or the window closes.
enum class Failed { Open, Read, Change, Tab };
// One box: what could not be done and why (a fault of the database's file
// as every box of a failing disk tells it), what became of the change and
// what to do, and the sheet's roster as it was.
void showError(const RosError& e, Failed step = Failed::Change, int tab = 0);
}  // namespace operation_settings

}  // namespace ros
