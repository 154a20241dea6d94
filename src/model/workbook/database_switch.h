// Making another database file the current one and bringing memory and the
// roster workbook up to date (a sample database loaded, the shared
// database changed).
#pragma once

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
// in use, its lock, the model and the workbook as they were.
bool ReopenDatabase(const QString& folder, const QString& name);

// The database in use named folder/name (gPaths) for the life of a switch,
// connections closed first; unless keep() said that the switch stands, the
// end of the scope closes the connections and names the database before it
// again.
class DatabaseInUse {
public:
    DatabaseInUse(const QString& folder, const QString& name);
    ~DatabaseInUse();
    DatabaseInUse(const DatabaseInUse&) = delete;
    DatabaseInUse& operator=(const DatabaseInUse&) = delete;
    void keep() { kept_ = true; }

private:
    QString folder_, name_;
    bool kept_ = false;
};

// The text of ReopenDatabase's box for a file that did not open: the file,
// why (missing, wrong password, not a database file, damaged) and that the
// current database stays in use.
QString DatabaseOpenFailureText(const QString& file, const db::OpenResult& r);

}  // namespace ros
