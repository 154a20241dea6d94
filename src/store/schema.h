// The workplace database as data: every table with its columns, declared
// types, key and first values, the single-row settings tables with their
// row, the stored queries Q_* as SQLite views, the period snapshot names
// and the crosstab queries, which SQLite cannot store, as C++ builders.
//
// Names are written as the program writes them and compared without regard
// to case. Declared types use the DDL vocabulary of the program: int, real,
// date, YesNo, text(n), char(n), LONGTEXT; columns whose type the program
// never declares itself are int (whole numbers), double (numbers with a
// fraction), YesNo, date or text(255).
#pragma once

#include "platform/os/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace ros::schema {

struct ColumnDef {
    QString name;
    QString type;       // declared type, DDL vocabulary
    Value atUpgrade;    // written when the upgrade adds the column; Empty: added empty
    int splitterPixels = 0;  // > 0: the first value is this many pixels in twips
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QString primaryKey;     // empty: no key
    bool singleRow = false;  // a settings table: exactly one row
    const ColumnDef* column(const QString& name) const;  // case-insensitive
};

struct ViewDef {
    QString name;
    // The select statement of the view. A view that a grid edits selects
    // its base table's rowid as ros_rowid (the recordset writes through it).
    QString sql;
    // Declared types of the view's columns (name, type), in column order:
    // what a copy made from the view ("select into") declares.
    QList<QPair<QString, QString>> columns;
};

// Every table of a workplace database, in creation order.
const QList<TableDef>& tables();
// The table of that name (case-insensitive), or nullptr.
const TableDef* findTable(const QString& name);
// The stored queries, in creation order (a view may use an earlier one).
const QList<ViewDef>& views();
const ViewDef* findView(const QString& name);

// The first value of a column when the upgrade adds it (the splitter
// columns depend on the screen: pixels × gApp.TwipsPerPixelY).
Value atUpgradeValue(const ColumnDef& c);

// Column definition for CREATE TABLE / ALTER TABLE ADD: "name" type.
QString columnDdl(const QString& name, const QString& type);
// CREATE TABLE statement of a table definition (with its key).
QString createTableSql(const TableDef& t);
// Parses a column definition of the DDL vocabulary, "許容日数 char(10)"
// (name and type may be separated by several blanks). False when there is
// no name or no type.
bool parseColumnDef(const QString& def, QString* name, QString* type);
// Whether two declared types are the same (case and blanks ignored).
bool sameType(const QString& a, const QString& b);
// Maximum length of a text(n)/char(n) type, 0 for other types.
int textLength(const QString& type);
bool isYesNo(const QString& type);

// Period snapshots: "yyyymm_" followed by the table name.
QString snapshotName(int year, int month, const QString& table);
// Whether a table name matches "######_T_*" (six digits, an underscore, T_).
bool isSnapshotName(const QString& name);

// The rows that a workplace database must hold.
struct FormatRow { int no; const char* name; int width; int height; };
const std::vector<FormatRow>& formatRows();          // T_書式_画面 1..6
struct IntervalRow { const char* name; int ms; const char* description; };
const std::vector<IntervalRow>& intervalRows();      // the four ensured T_動作_間 rows
struct TableListRow { int no; const char* table; const char* description; const char* initType; const char* note; };
const std::vector<TableListRow>& tableListRows();    // T_TableList 1..16
const TableListRow& tableListRow16();
// 補色 of palette code 0..45 (rows 0..15 of the shipped palette, 16..45
// added by the upgrade to a 16-row palette).
int paletteComplement(int code);

// The work tables kept without a key: the upgrade at start removes their
// keys, and a stored period is restored into them without one.
inline constexpr const char* kKeylessWorkTables[] = {"T_Work_要員", "T_Work_不可", "T_Work_予約", "T_Work_組み合せ条件_Sub"};

// The retry notice of the creation run: one name on both sides.
inline const char* const kRetryIntervalName = "連続休み数超過！再挑戦！";

// ---- crosstabs ------------------------------------------------------------
// A crosstab (TRANSFORM … PIVOT) is a GROUP BY whose heading column is
// spread into one column per heading, in ascending order of the heading
// text; a cell without a row is Null.
struct CrosstabResult {
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};
// Pivots rows of (keys..., heading, value): one output row per distinct key
// tuple in first-seen order, columns keys, [total], headings ascending.
CrosstabResult pivot(const QStringList& keyNames, const std::vector<std::vector<Value>>& rows,
                     bool withTotal, const QString& totalName);

// The crosstabs of the tally window over Q_勤務表, for a date range
// (inclusive), as their GROUP BY statements; pivot the rows of the
// statement (row keys, heading, value) with pivot().
enum class Crosstab { 勤務日数, 勤務時間, 種別日数, 種別曜日, 休日勤務, 休み曜日 };
struct CrosstabQuery {
    QString sql;            // GROUP BY over Q_勤務表; first parameters ?1 first day, ?2 last day
    QStringList keyNames;   // ID, 氏名
    bool withTotal = false;
    QString totalName;
    std::vector<Value> params;  // bound after the two dates (?3 ...)
};
// shiftChoice for 種別曜日: "*" working shifts, "-" rest days, else a shift
// number (bound as ?3).
CrosstabQuery crosstabQuery(Crosstab kind, const QString& shiftChoice = QString());
// The day-by-day staffing crosstab: one row per day (日付) with one column
// per shift heading ("No:略称") holding the number of members on it.
CrosstabQuery dailyStaffingCrosstab();

}  // namespace ros::schema
