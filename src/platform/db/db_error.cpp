#include "platform/db/db_error.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>

#include <cerrno>
#include <cstring>

namespace ros::db {

namespace {
RosError gLastFault(0, QString());
int gFaultCount = 0;

// The causes a fault of the file may have, each worded once for every
// message that tells it: `reason` is put before the engine's own words in
// the error (none for a lock, which keeps the engine's words and is no
// fault of the file's own); `note` is what a box that tells the fault adds
// of the file where the error does not already say it.
struct FaultWords {
    int code;  // the engine's primary result code
    FileFault fault;
    const char* reason;
    const char* note;
};
constexpr char kLockedNote[] = "データベースのファイルを他のプログラムが使用中（ロック中）です。";
constexpr FaultWords kFaultWords[] = {
    {SQLITE_IOERR, FileFault::Disk, "ディスクの読み書きに失敗しました", "ディスクに障害があるおそれがあります。"},
    {SQLITE_FULL, FileFault::Full, "ディスクがいっぱいです", ""},
    {SQLITE_READONLY, FileFault::ReadOnly, "読み取り専用のため書き込めません", ""},
    {SQLITE_PERM, FileFault::Refused, "アクセス権がありません", ""},
    {SQLITE_BUSY, FileFault::Locked, "", kLockedNote},
    {SQLITE_LOCKED, FileFault::Locked, "", kLockedNote},
    {SQLITE_CORRUPT, FileFault::Damaged, "データベースが壊れています", ""},
    {SQLITE_NOTADB, FileFault::Damaged, "データベースではないか、壊れています", ""},
    {SQLITE_CANTOPEN, FileFault::CannotOpen, "ファイルを開けません", ""},
};

const FaultWords* faultWordsOf(int rc)
{
    for (const FaultWords& w : kFaultWords)
        if (w.code == (rc & 0xff)) return &w;
    return nullptr;
}

}  // namespace

bool isFileFault(int rc) { return !faultReason(rc).isEmpty(); }

QString faultReason(int rc)
{
    const FaultWords* w = faultWordsOf(rc);
    return w ? QString::fromUtf8(w->reason) : QString();
}

QString faultNote(FileFault f)
{
    for (const FaultWords& w : kFaultWords)
        if (w.fault == f) return QString::fromUtf8(w.note);
    return QString();
}

QString faultText(int rc, const QString& engineText)
{
    const QString reason = faultReason(rc);
    return reason.isEmpty() ? engineText : reason + QStringLiteral("（") + engineText + QStringLiteral("）");
}

int systemFaultCode(int rc, int systemErrno)
{
    const int primary = rc & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) return rc;
    switch (systemErrno) {
    case EROFS: return SQLITE_READONLY;
    case EACCES:
    case EPERM: return SQLITE_PERM;
    case ENOSPC:
    case EDQUOT: return SQLITE_FULL;
    default: return rc;
    }
}

FileFault fileFaultOf(int rc)
{
    const FaultWords* w = faultWordsOf(rc);
    return w ? w->fault : FileFault::None;
}

const RosError& lastFileFault() { return gLastFault; }
int fileFaultCount() { return gFaultCount; }

namespace {

// What the failing call did to the file. The engine's extended code tells
// a read from a write, sync, truncation or removal; a full disk or a
// read-only file meets only a write, a damaged page only a read. For the
// rest (a lock, a file that cannot be opened, an input/output failure the
// code does not place) it is what the statement does.
FileAccess accessOf(int extended, FileAccess statement)
{
    switch (extended) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_FSTAT:
    case SQLITE_IOERR_SEEK:
    case SQLITE_IOERR_MMAP:
    case SQLITE_IOERR_ACCESS:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
    case SQLITE_IOERR_RDLOCK: return FileAccess::Read;
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_DELETE: return FileAccess::Write;
    default: break;
    }
    switch (extended & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY: return FileAccess::Write;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return FileAccess::Read;
    default: return statement;
    }
}

}  // namespace

FileAccess statementAccess(sqlite3_stmt* s)
{
    if (!s) return FileAccess::Read;
    if (!sqlite3_stmt_readonly(s)) return FileAccess::Write;
    // The engine counts the statements that end or take a transaction as
    // read-only; the ones that write its changes or take the lock to write
    // are writes here.
    const QByteArray sql = QByteArray(sqlite3_sql(s)).trimmed().toUpper();
    for (const char* w : {"COMMIT", "END", "RELEASE", "ROLLBACK", "BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"})
        if (sql.startsWith(w)) return FileAccess::Write;
    return FileAccess::Read;
}

RosError engineError(sqlite3* db, int rc, const QString& what, FileAccess statement)
{
    int primary = rc & 0xff;
    const int extended = db && (sqlite3_extended_errcode(db) & 0xff) == primary ? sqlite3_extended_errcode(db) : rc;
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (db && (sqlite3_errcode(db) & 0xff) != primary) text = QString::fromUtf8(sqlite3_errstr(rc));
    // A read-only drive or a refused access is not told as the disk
    // failing ("disk I/O error").
    if (const int sys = db ? sqlite3_system_errno(db) : 0; systemFaultCode(primary, sys) != primary) {
        primary = systemFaultCode(primary, sys);
        text = QString::fromLocal8Bit(std::strerror(sys));
    }
    const bool fault = isFileFault(primary);
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = name ? QString::fromUtf8(name) : QString();
    if (fault) {
        text = faultText(primary, text);
        if (!file.isEmpty()) text += QStringLiteral("\r\nファイル: ") + QDir::toNativeSeparators(file);
    }
    if (!what.isEmpty()) text = what + QStringLiteral(": ") + text;
    RosError e(err::Database + primary, text, QStringLiteral("db"));
    e.setAccess(accessOf(extended, statement)).setFile(file);
    if (fault) {
        gLastFault = e;
        ++gFaultCount;
    }
    return e;
}

void throwEngine(sqlite3* db, int rc, const QString& what, FileAccess statement)
{
    throw engineError(db, rc, what, statement);
}

void throwNoCurrentRecord()
{
    throw RosError(dberr::NoCurrentRecord,
                   QStringLiteral("BOF と EOF のいずれかが True になっているか、または現在のレコードが削除されています。"
                                  "要求された操作には、現在のレコードが必要です。"));
}

void throwItemNotFound(const QString& name)
{
    throw RosError(dberr::ItemNotFound,
                   QStringLiteral("要求された名前、または序数に対応する項目がコレクションで見つかりません。(%1)").arg(name));
}

void throwObjectClosed()
{
    throw RosError(dberr::ObjectClosed, QStringLiteral("オブジェクトが閉じている場合は、操作は許可されません。"));
}

}  // namespace ros::db
