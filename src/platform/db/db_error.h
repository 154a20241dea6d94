// Error numbers of the database layer. Engine errors are err::Database plus
// the engine's primary result code (3005 busy, 3013 disk full, 3026 not a
// database, ...), with the engine's own text; the layer's own errors use
// the numbers a program of this kind has always seen for them.
#pragma once

#include "platform/os/error.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace ros::db {

namespace dberr {
constexpr long Busy = err::Database + 5;        // the file is locked by another connection
constexpr long DiskFull = err::Database + 13;   // database or disk is full
constexpr long NotADb = err::Database + 26;     // not a database, or the wrong key
constexpr long FieldTooSmall = 3163;            // text longer than the column's declared length
constexpr long RecordDeleted = 3167;            // the row is gone (deleted elsewhere)
constexpr long NoCurrentRecord = 3021;          // BOF or EOF, or the current row is deleted
constexpr long NotUpdatable = 3251;             // read-only recordset or field
constexpr long ItemNotFound = 3265;             // no field of that name or position
constexpr long TypeConversion = 3421;           // the value does not fit the field's type
constexpr long ObjectClosed = 3704;             // the recordset or connection is closed
constexpr long AlreadyOpen = 3705;
constexpr long NoConnection = 3709;             // the connection is not open
constexpr long UnknownTable = 3078;             // a table name not in the catalogue
}  // namespace dberr

// Result codes that tell of the file or the disk rather than of a
// statement: full, damaged, read-only, cannot open, input/output, not a
// database, no access. Their errors say so in plain words and name the
// file: "ディスクがいっぱいです（database or disk is full）" and a line
// "ファイル: <path>".
bool isFileFault(int rc);
QString faultReason(int rc);  // empty for any other code
// The engine's text for rc as the planner reads it: for such a code the
// reason in Japanese with the engine's words after it in brackets
// ("ディスクの読み書きに失敗しました（disk I/O error）"), else the engine's
// text as it stands.
QString faultText(int rc, const QString& engineText);
// The code of a fault as the system's error number behind it tells it: an
// input/output failure or a file that cannot be opened because the drive
// is read-only (EROFS) is SQLITE_READONLY, because access is refused
// (EACCES, EPERM) SQLITE_PERM, because the disk is full SQLITE_FULL; any
// other code, or error number, stays as it is.
int systemFaultCode(int rc, int systemErrno);

// What a result code says of the file, as the planner is told it: the
// disk failing, a full disk, a read-only drive or file, a refused access,
// a lock another connection or program holds, a damaged file, a file that
// cannot be opened; None for any other code. Unlike isFileFault it counts
// a lock.
enum class FileFault { None, Disk, Full, ReadOnly, Refused, Locked, Damaged, CannotOpen };
FileFault fileFaultOf(int rc);
// What a box that tells such a fault adds of the file, where the error's
// own words (faultReason) do not say it: that the disk may be failing, that
// another program holds the file; empty for the rest. One table words
// both, so that no cause is told two ways in one box.
QString faultNote(FileFault f);

// The last such error raised by this layer, and how many were raised in
// this process: a caller that counts before a long piece of work can tell
// that one of the errors it passed over was a fault of the file.
const RosError& lastFileFault();
int fileFaultCount();

// What a statement does to the file: Write for one that changes the
// database, ends a transaction or takes the lock to write; Read for the
// rest (a null statement: the schema read by a prepare).
FileAccess statementAccess(sqlite3_stmt* s);

// A RosError for the engine's last error on db (rc is the result code of
// the failed call); `what` is put before the engine's text when given. A
// fault the system's error number tells otherwise (systemFaultCode) takes
// that code, with the system's words for the engine's. The error carries
// what the failing call did to the file, as the engine's code tells it,
// else `statement`: what the statement that failed does.
RosError engineError(sqlite3* db, int rc, const QString& what = QString(), FileAccess statement = FileAccess::Read);
[[noreturn]] void throwEngine(sqlite3* db, int rc, const QString& what = QString(),
                              FileAccess statement = FileAccess::Read);

// The texts of the layer's own errors.
[[noreturn]] void throwNoCurrentRecord();
[[noreturn]] void throwItemNotFound(const QString& name);
[[noreturn]] void throwObjectClosed();

}  // namespace ros::db
