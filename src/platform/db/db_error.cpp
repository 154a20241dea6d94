#include "platform/db/db_error.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>

#include <cerrno>
#include <cstring>

namespace ros::db {

namespace {
RosError gLastFault(0, QString());
int gFaultCount = 0;
}  // namespace

bool isFileFault(int rc) { return !faultReason(rc).isEmpty(); }

QString faultReason(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL: return QStringLiteral("ディスクがいっぱいです");
    case SQLITE_CORRUPT: return QStringLiteral("データベースが壊れています");
    case SQLITE_NOTADB: return QStringLiteral("データベースではないか、壊れています");
    case SQLITE_READONLY: return QStringLiteral("読み取り専用のため書き込めません");
    case SQLITE_CANTOPEN: return QStringLiteral("ファイルを開けません");
    case SQLITE_IOERR: return QStringLiteral("ディスクの読み書きに失敗しました");
    case SQLITE_PERM: return QStringLiteral("アクセス権がありません");
    default: return QString();
    }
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
    switch (rc & 0xff) {
    case SQLITE_IOERR: return FileFault::Disk;
    case SQLITE_FULL: return FileFault::Full;
    case SQLITE_READONLY: return FileFault::ReadOnly;
    case SQLITE_PERM: return FileFault::Refused;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return FileFault::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return FileFault::Damaged;
    case SQLITE_CANTOPEN: return FileFault::CannotOpen;
    default: return FileFault::None;
    }
}

const RosError& lastFileFault() { return gLastFault; }
int fileFaultCount() { return gFaultCount; }

RosError engineError(sqlite3* db, int rc, const QString& what)
{
    int primary = rc & 0xff;
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (db && (sqlite3_errcode(db) & 0xff) != primary) text = QString::fromUtf8(sqlite3_errstr(rc));
    // A read-only drive or a refused access is not told as the disk
    // failing ("disk I/O error").
    if (const int sys = db ? sqlite3_system_errno(db) : 0; systemFaultCode(primary, sys) != primary) {
        primary = systemFaultCode(primary, sys);
        text = QString::fromLocal8Bit(std::strerror(sys));
    }
    const bool fault = isFileFault(primary);
    if (fault) {
        text = faultText(primary, text);
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        if (file && *file) text += QStringLiteral("\r\nファイル: ") + QDir::toNativeSeparators(QString::fromUtf8(file));
    }
    if (!what.isEmpty()) text = what + QStringLiteral(": ") + text;
    RosError e(err::Database + primary, text, QStringLiteral("db"));
    if (fault) {
        gLastFault = e;
        ++gFaultCount;
    }
    return e;
}

void throwEngine(sqlite3* db, int rc, const QString& what) { throw engineError(db, rc, what); }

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
