// Bringing a workplace database up to the current schema, and making a new
// one. Every step reads the catalogue first, so a run on an up-to-date
// database changes nothing; what a step could not do is reported and the
// rows are kept.
#pragma once

#include "platform/db/connection.h"

#include "platform/os/value.h"

#include <QStringList>

namespace ros::schema {

struct UpgradeReport {
    QStringList problems;  // what could not be done, one line each
    QStringList changed;   // tables, views and indexes made or rebuilt, one line each
    bool ok() const { return problems.isEmpty(); }
};

// The upgrade on an open connection (steps 2 to 22 of the start-up
// upgrade, plus the tables, stored queries, rows and columns of the schema
// that a foreign or damaged database lacks).
UpgradeReport upgradeDatabase(db::Connection& cn);

// A new workplace database on an open, empty connection: every table with
// its first values, the stored queries and the rows a workplace holds.
// Throws RosError when a table cannot be made.
void createWorkplace(db::Connection& cn);

}  // namespace ros::schema

namespace ros {

// ---- on the database in use (Cn) -------------------------------------

// The upgrade at every start of use of a database: 0 when the database
// could be opened (what a step could not do is logged and shown once), -1
// when not (after the message naming the base database). With `told`
// given, neither box is shown: its text goes there (empty when the upgrade
// did every step), for the caller to tell in the one box of its own step.
int AddTableField(QString* told = nullptr);
// The text of that box: what could not be done (and so is unchanged) and
// what the upgrade did change and commit.
QString UpgradeProblemText(const schema::UpgradeReport& r);

// The schema primitives on the current database (results as in
// store/schema_ops.h).
int CreateTable(const QString& definition);
int AddField(const QString& table, const QString& definition, const QString& columnName = QString(),
             const Value& value = Value());
int AddPrimaryKey(const QString& table, const QString& column);
int DropPrimaryKey(const QString& table);
int RebuildViaTemp(const QString& table);
// On the current database, or on the given database file (opened with the
// current password, read only, and closed again).
bool TableExists(const QString& table, const QString& dbFile = QString());
int CopyTable(const QString& source, const QString& target);
int DropTable(const QString& table);
bool FieldExists(const QString& table, const QString& column);
int AlterColumn(const QString& table, const QString& column, const QString& type);

// Factory values and default rows on the current database.
void 設定値初期化();  // raises at the first write that fails
bool EnsureRowByKey(const QString& table, const QString& keyColumn, const Value& key, const QStringList& assignments);
int GetActionInterval(const QString& name);
int EnsureActionInterval(const QString& name, qint32 ms, const QString& description);
void EnsureKeyRows(const QString& table, const QString& keyColumn, int n);
void 勤務種別キー行補正();
void 列幅_シフト補正();

}  // namespace ros
