// Maintenance of the workplace database table by table: the list of the
// tables that can be maintained (T_TableList), their initialisation, the
// import of tables from another database file (one of ours, or an Access
// file through the Access reader) and the stored shift data of members.
// Questions and boxes go through the UI seam; the maintenance window only
// shows what these return.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace ros {

// One row of T_TableList: its five fields as texts (Null as "").
struct TableListEntry {
    QStringList fields;
    QString table() const { return fields.value(1); }
    QString initType() const { return fields.value(3); }
    // "不要" marks a table that is never initialised.
    bool initialisable() const { return initType() != QStringLiteral("不要"); }
};

struct TableList {
    QStringList headers;  // the field names
    std::vector<TableListEntry> rows;
};

// The rows of T_TableList in the order the query returns them. Throws a
// RosError when the table cannot be read.
TableList LoadTableListData();

// Initialise one table by its type: "レコード削除" deletes every row;
// "クリア" keeps the rows and resets every field after the first (Yes/No to
// False, texts to "", dates to the zero date, numbers to 0); any other type
// changes nothing. The name must be a table of the database. 0, or -1 after
// an error, which is shown in a box titled "frm保守"; a fault of the
// database's file raises (the caller tells it, naming its step), the table
// as it was.
int InitTable(const QString& table, const QString& type);

// Whether the roster sheet shows what the table holds (its members, their
// groups' colours, the kinds of its cells, the reserved cells): initialising
// or importing it alone changes the roster shown, so an unsaved roster is
// asked about first (保存確認), as the whole initialisation does.
bool SheetShowsTable(const QString& table);

// After an import of every table: the roster on the sheet is no roster of
// the imported data. Nothing of it is left to store and its block is
// cleared, so that the refresh after the window shows the imported
// database's own roster of the month (its stored rows, else an empty one).
void RosterGivesWayToImport();

// Progress of a long operation: value, maximum, status text.
using MaintenanceProgress = std::function<void(int value, int max, const QString& status)>;

// Return the whole database to an empty working state: every listed table
// by its type, the settings to their factory values, the stored-period
// snapshots dropped, the start of the period reset; one savepoint, so that a
// failure changes nothing. Then the roster arrays and the workbook are
// cleared, and the roster counts as unsaved no more. Unless silent, the
// save question (when the sheet holds an unsaved roster) and two questions
// come first and a box after; a silent caller asks itself.
// 1 when a question was cancelled, 0 when done, -1 after a failure
// (nothing changed; the failure was shown in a box, or, when failure is
// given, put there for the caller to tell as its own).
int 全て初期化(bool silent, const MaintenanceProgress& progress = {}, QString* failure = nullptr);

// Word n (from 0) of a text whose words are separated by blanks; the whole
// trimmed text when it holds no blank.
QString WordAt(const QString& text, int n);

// A chosen source of an import.
struct ImportSource {
    QString path;
    bool access = false;  // an Access file, read through the Access reader
    QString key;          // the key of one of our databases
};

enum class SourceCheck { Ok, Current, Cancelled, Unreadable };

// Check a chosen file: the database in use is refused (compared as
// canonical paths); a file with the Access signature is read as Access;
// else it must open as one of our databases with the current key or a key
// the user gives. Unreadable: *error says why.
SourceCheck PrepareImportSource(const QString& path, ImportSource& source, QString* error);

// 0 when the table can be read in the source, -1 otherwise.
int SourceTableExists(const ImportSource& source, const QString& table);

// Replace the table of the database in use by the source's table of the
// same name (its columns and rows, no keys: the schema upgrade adds them),
// in one transaction. 0, or -1 with the reason in *error; a fault of the
// database's file met writing it raises (the caller tells it, naming its
// step), the table as it was.
int ImportTable(const QString& table, const ImportSource& source, QString* error);

// Every listed table the source has, in one transaction, with the safety
// copy "tmp_" + DbName beside the database while it runs (deleted on every
// way out). Tables the source lacks are skipped. 0, or -1 with the
// reason in *error.
int ImportAllTables(const QStringList& tables, const ImportSource& source, const MaintenanceProgress& progress,
                    QString* error);

// Rows of T_勤務表 by position: member ID, date, shift number.
using ShiftRow = std::array<Value, 3>;

// Delete the stored shifts of one member ("*": of every member). 0 or -1.
int DeleteMemberShifts(const QString& id);
// Read the stored shifts of one member ("*": all) from the source. 0 or -1
// with the reason in *error.
int ReadSourceShifts(const ImportSource& source, const QString& id, std::vector<ShiftRow>& rows, QString* error);
// The shift numbers of the rows that no current shift kind has, in order
// of first appearance, each followed by ",".
QString UnknownShiftNumbers(const std::vector<ShiftRow>& rows);
// Replace the stored shifts of one member ("*": all) by the rows, in one
// transaction. 0 or -1 with the reason in *error.
int ReplaceMemberShifts(const QString& id, const std::vector<ShiftRow>& rows, QString* error);

}  // namespace ros
