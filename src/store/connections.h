// The process-wide connections to the workplace database and the rules by
// which they are opened, reused and closed. Every connection is keyed with
// the one current password (Db_Password); the driver choice of Conf.txt is
// read and kept, and every value of it opens the same keyed database.
#pragma once

#include "platform/db/connection.h"
#include "platform/os/error.h"

#include <QString>

#include <memory>

namespace ros {

// The main connection (every recordset of the settings and recordset
// access runs on it), the second one (table imports of the maintenance
// window) and the base-database one. Closed until first opened.
db::Connection& Cn();
db::Connection& Cn2();
db::Connection& CnBase();

// The current database: DbPath/DbName.
QString CurrentDbFile();
// The base database: BaseDbPath/DbNameOrg.
QString BaseDbFile();

// Read the driver choice (key "dbdriver" of Conf.txt in the program
// folder) into gPaths.DbDriver, lower-cased; "auto" when the file names none.
void ReadDbDriver();

// Open Cn. A non-empty path always reopens Cn on that file (under a
// CnTransaction: keeps Cn on its file, and fails for another); an empty one
// stands for the current database (path receives it) and keeps Cn as it is
// when it is open, on whatever file. True on failure (the reason is in
// LastOpenResult()).
bool OpenCn(QString& path);
bool OpenCn();
// Cn opened on the current database, or a RosError with the reason.
db::Connection& OpenedCn();
// The same on a connection the caller owns.
bool OpenCnObj(db::Connection& cn, QString& path);
// Open cn on path whatever driver is named (the name is lower-cased and
// kept for the logs): 0 on success, -1 on failure. An open connection
// counts as success.
int OpenCnByDriver(db::Connection& cn, const QString& path, const QString& driver);

// The result of the last failed or successful open made here.
const db::OpenResult& LastOpenResult();
// The error a failed open reaches a caller with: "file not found" for a
// missing file, else the engine's number (not a database 3026, ...).
RosError OpenError(const db::OpenResult& r);

// One transaction on Cn, opened on the current database, around a command
// whose writes, and the reads that must see them, reach the file whole or
// not at all (a stored period's load): a db::OuterTransaction, so that
// what its steps begin nests in it and nothing commits before commit().
// While one lives Cn stays open on that file: CloseAllCn leaves it open
// (its close would roll the transaction back under the steps after it),
// and an open of Cn on another file fails. Every step must read and write
// through Cn: another connection would not see what the transaction wrote,
// and its writes would meet the transaction's lock. A failure, the
// transaction's end without commit(), rolls it back; a program cut off
// meanwhile leaves a journal that the next open of the file rolls back
// (CnOpenCheck's at the start). Raises what keeps Cn from opening.
class CnTransaction {
public:
    CnTransaction();
    ~CnTransaction();
    CnTransaction(const CnTransaction&) = delete;
    CnTransaction& operator=(const CnTransaction&) = delete;
    // Raises the failure that ended the transaction early, or the commit's.
    void commit();

private:
    std::unique_ptr<db::OuterTransaction> tx_;
};

// Close Cn (unless a CnTransaction holds it), Cn2 and CnBase; never fails.
void CloseAllCn();

// Can file be opened with password? Closes every connection first and
// leaves none open. The result tells a wrong password from a file that is
// not a database and from a missing one without reading any message text;
// a file that opens but fails the quick integrity check is Damaged (the
// engine's findings in the message). Opening rolls back a hot journal
// left by a crash.
db::OpenResult CnOpenCheck(const QString& file, const QString& password);

}  // namespace ros
