// The one way the program reads and writes a setting: a column of a
// single-row settings table (GetDt, PutDt), plus keyed reads and writes
// of small tables, a row count and a loader of a whole table into a
// two-dimensional array. All of them work on the current database (Cn).
//
// Table names are quoted identifiers, and the keyed calls check them
// against the catalogue first; keys and values are always bound.
#pragma once

#include "platform/db/recordset.h"
#include "platform/os/array2.h"
#include "platform/os/value.h"

#include <QString>

namespace ros {

// The recordset of GetDt and PutDt (and of the member list), apart from Rs.
db::Recordset& RsSettings();

// The column of the first row of the table: its value, Null for an empty
// field, Empty when the table cannot be opened (after the open-error box),
// has no row or no such column. Never raises. It reads that column alone:
// a long text of the same row (a stored script of megabytes) is not read.
Value GetDt(const QString& table, const QString& column, bool ignoreError = false);
// While one lives, GetDt reads the first row of each table once and
// answers the later columns of that table from it (a load asks a few
// dozen columns of the same few tables); PutDt of a table, and the end of
// the outermost one, drop what was read. The row leaves out the long
// texts (texts of no declared length): each is read on its own when it is
// asked for. Only for a stretch of reads that writes the settings tables
// through PutDt alone.
class SettingsReadScope {
public:
    SettingsReadScope();
    ~SettingsReadScope();
    SettingsReadScope(const SettingsReadScope&) = delete;
    SettingsReadScope& operator=(const SettingsReadScope&) = delete;
};

// Write the column of the first row (read with that column alone). Raises to the caller on any error: a
// missing table (after the open-error box), a file that cannot be read or
// written (its own error, after the box), no row, no such column, a value
// the column cannot take, and an update that fails after its retries.
void PutDt(const QString& table, const QString& column, const Value& value);

// The column of the first row whose key column equals key (bound), or
// Empty. Never raises; a table that is not in the catalogue gives Empty
// (after the open-error box, under the rule of the shared recordset).
Value GetDtWhere(const QString& table, const QString& keyColumn, const Value& key, const QString& column);
// Write the column of the first row (in table order) whose key column
// equals key, compared as values. True when a row was written; false when
// there is none, or the write failed (logged). Never raises.
bool PutDtWhere(const QString& table, const QString& keyColumn, const Value& key, const QString& column,
                const Value& value);
// The column of the first row whose key column equals key, or Empty.
Value LookupWhere(const QString& table, const QString& keyColumn, const Value& key, const QString& column);

// The number of rows of a table or view, Empty when it cannot be read.
Value GetRecordCount(const QString& table, bool ignoreError = false);

// Load a table (in the order of its first column) or a SELECT statement
// into arr, sized (0..rows, 0..fields): row r (from 1), field c (from 0) at
// (r, c), Null stored as an empty text, (0, 0) the number of rows. The
// number of rows read; 0 when the open failed (arr unchanged).
int ReadTableToArray(Array2<Value>& arr, const QString& source);

// Values compared as the runtime's "=" compares them: numbers by value
// (a numeric text too), texts exactly, dates by value; Null and Empty equal
// nothing.
bool ValuesEqual(const Value& a, const Value& b);

// The setting T_設定値.HTML_SheetData: grid copies go to the clipboard as
// an HTML table rather than as text.
bool GridCopyAsHtml();

}  // namespace ros
