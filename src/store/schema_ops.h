// The schema primitives on one open connection: tables and columns are
// looked up in the catalogue (names without regard to case), and what the
// engine cannot alter in place (adding or dropping a key, changing a
// column's type, a copy that keeps declared types) is a rebuild of the
// table inside one savepoint: whole or not at all, with every row and every
// other column kept.
//
// Each operation returns the program's result codes; the reason of a
// failure is kept in lastSchemaError() and written to the log.
#pragma once

#include "platform/db/connection.h"
#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ros::schema {

// "create table " + definition: 0 created, 1 the table exists already, -1
// failed. A definition without a column list names a table of the
// workplace schema, which is created with its columns and key.
int CreateTable(db::Connection& cn, const QString& definition);
// Add the column of "name type" to the table: 0 added, 1 the column exists
// already, -1 failed (no such table, bad definition, engine error). When a
// column name is given, a successful add writes the value into the new
// column of every row (the settings tables hold one).
int AddField(db::Connection& cn, const QString& table, const QString& definition,
             const QString& columnName = QString(), const Value& value = Value());
// Make the column the table's primary key (the rebuild refuses duplicate or
// empty keys and leaves the table as it was). 0 done or already so, -1 failed.
int AddPrimaryKey(db::Connection& cn, const QString& table, const QString& column);
// The same key, unless the rows repeat a value of the column or leave it
// empty: then nothing changes, every row stays, and the log names the
// table and the values. 0 keyed (or already so), 1 left without the key
// for its rows, -1 failed (no such table or column, engine error).
int AddPrimaryKeyUnlessRepeated(db::Connection& cn, const QString& table, const QString& column);
// Remove the table's primary key and indexes. 0 done or nothing to remove,
// -1 failed (the table stays as it was).
int DropPrimaryKey(db::Connection& cn, const QString& table);
// Rebuild the table through a temporary copy: same columns, declared types
// and rows, without keys or indexes. 0 done, -1 failed (nothing changed).
int RebuildViaTemp(db::Connection& cn, const QString& table);
// Puts the long texts of a table (texts of no declared length) after its
// other columns, rebuilding it (rows, key and indexes kept) when a column
// follows one of them: a read of another column then never passes through
// the pages of a long text (a stored script of megabytes). 0 when they are
// last already or were put there, -1 when the rebuild failed (the table
// unchanged).
int KeepLongTextsLast(db::Connection& cn, const QString& table);
// Whether a table or stored query of that name exists.
bool TableExists(const db::Connection& cn, const QString& table);
// "select * into target from source", keeping the declared column types;
// an existing target is replaced. -1 when the source does not exist
// (nothing done) or the copy failed (the old target stays), 0 done.
int CopyTable(db::Connection& cn, const QString& source, const QString& target);
// CopyTable with further columns after the source's, each given as its
// definition ("\"祝日名\" text(20)"), empty on every row. A target this
// same copy made before takes the rows in place: no table made again.
int CopyTableAdding(db::Connection& cn, const QString& source, const QString& target, const QStringList& extra);
// CopyTable, then AddPrimaryKeyUnlessRepeated of the column on the target,
// with the same result: a source whose rows the key allows gives a target
// made with its key at once (no rebuild). 0 keyed, 1 copied without the
// key (the source has no such column; its rows, or a failure of the key:
// logged), -1 the copy failed (the old target stays).
int CopyTableWithKey(db::Connection& cn, const QString& source, const QString& target, const QString& column);
// CopyTable and CopyTableWithKey for a run of copies whose sources and
// targets are all different tables (a month's copy put over the live
// tables): the catalogue is read once, when the copier is made (a read
// that fails raises), in place of several reads for each table.
class TableCopier {
public:
    explicit TableCopier(db::Connection& cn);
    ~TableCopier();
    TableCopier(const TableCopier&) = delete;
    TableCopier& operator=(const TableCopier&) = delete;
    int copy(const QString& source, const QString& target);
    int copyWithKey(const QString& source, const QString& target, const QString& column);

    struct Catalogue;

private:
    db::Connection& cn_;
    std::unique_ptr<Catalogue> catalogue_;
};
// Drop the table when it exists: 0 dropped or absent, -1 failed.
int DropTable(db::Connection& cn, const QString& table);
// Whether the table (or stored query) has the column.
bool FieldExists(const db::Connection& cn, const QString& table, const QString& column);
// Change the declared type of a column, keeping rows, key and indexes.
// 0 done or already of that type, -1 failed (nothing changed).
int AlterColumn(db::Connection& cn, const QString& table, const QString& column, const QString& type);
// Create the stored queries of the workplace schema that are missing and
// replace those whose text is not the current one. Returns the number
// made; failures are logged.
int EnsureViews(db::Connection& cn);

// The catalogue's spelling of a column, empty when the table lacks it.
QString columnName(const db::Connection& cn, const QString& table, const QString& column);
// A table's or column's name as the engine compares names (ASCII letters
// in any case, every other character as it is): equal keys, one name.
QString NameKey(const QString& name);
// Whether the table has a primary key or an index.
bool hasPrimaryKey(const db::Connection& cn, const QString& table);
bool hasIndexes(const db::Connection& cn, const QString& table);

// A savepoint that rolls back unless released (db::Savepoint).
using Savepoint = db::Savepoint;

// The reason of the last failure of these operations ("" after a success).
QString lastSchemaError();

}  // namespace ros::schema
