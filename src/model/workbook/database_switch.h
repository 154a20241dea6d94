// Making another database file the current one and bringing memory and the
// roster workbook up to date (a sample database loaded, the shared
// database changed).
#pragma once

#include "common/change_keys.h"
#include "model/workbook/model_load.h"
#include "platform/db/connection.h"

#include <QString>

namespace ros {

// Test-opens folder/name with the current password first: a file that is
// missing, not a database or keyed with another password is reported in a
// box and the current database stays in use (false). Otherwise closes the
// connections, makes it the current database, writes DbPath and DbName
// (never the password) into the roster sheet, upgrades its schema, reloads
// settings and conditions, refreshes the workbook fully and rebuilds the
// menus (true). Errors of the refresh reach the caller. The switch is
// whole or not at all: an upgrade or a load that fails leaves the database
// in use, its lock, the model and the workbook as they were. *switched
// (when given) turns true once the new database's month stands, so that a
// caller tells an error raised after that (the menus' rebuild) as one of a
// database that is in use.
bool ReopenDatabase(const QString& folder, const QString& name, bool* switched = nullptr);

// A switch of the database in use, whole or not at all: the month as it
// stands kept (a MonthLoad with the workbook), then the connections closed
// and folder/name named in use (gPaths), and the sheet's roster cleared with
// nothing of it left unsaved, so that the refresh shows the new database's
// own roster of its month. Unless done() said that the new
// database's month is loaded, the end of the scope closes the connections,
// names the database before it again and puts the month and the workbook
// back. The locks are the caller's: the one before is given up only after
// done().
class DatabaseSwitch {
public:
    DatabaseSwitch(const QString& folder, const QString& name);
    ~DatabaseSwitch();
    DatabaseSwitch(const DatabaseSwitch&) = delete;
    DatabaseSwitch& operator=(const DatabaseSwitch&) = delete;
    // The new month is loaded: raises a fault of the file met on the way
    // (the switch then goes back), else the switch stands, and the roster
    // on the sheet is the new database's, nothing of it unsaved.
    void done();

private:
    // What an editors' refresh left to apply belongs to the month before.
    UnappliedChangesAside changes_;
    MonthLoad month_;
    QString folder_, name_;
    bool done_ = false;
};

// The text of ReopenDatabase's box for a file that did not open: the file,
// why (missing, wrong password, not a database file, damaged) and that the
// current database stays in use.
QString DatabaseOpenFailureText(const QString& file, const db::OpenResult& r);

}  // namespace ros
