#include "store/recordset_access.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"

namespace ros {

namespace {

RosError gLastError(0, QString());

db::LockType lockOf(bool readOnly) { return readOnly ? db::LockType::ReadOnly : db::LockType::Optimistic; }
db::CursorType cursorOf(bool forwardOnly) { return forwardOnly ? db::CursorType::ForwardOnly : db::CursorType::Keyset; }

// Open rs on Cn; the error, when it failed.
bool tryOpen(db::Recordset& rs, const QString& sql, const db::Params& params, bool readOnly, const QString& path,
             bool forwardOnly, RosError* error)
{
    QString p = path;
    if (OpenCn(p)) {
        *error = OpenError(LastOpenResult());
        return false;
    }
    try {
        rs.close();
        rs.open(Cn(), sql, params, lockOf(readOnly), cursorOf(forwardOnly));
        return true;
    } catch (const RosError& e) {
        rs.close();
        *error = e;
        return false;
    }
}

}  // namespace

db::Recordset& Rs()
{
    static db::Recordset r;
    return r;
}

const RosError& LastDbError() { return gLastError; }

void ShowOpenError(const RosError& e, const QString& sql)
{
    MsgBox(QString::number(e.number()) + QStringLiteral("  ") + e.description() +
               QStringLiteral("\n\nテーブル／クエリのオープンに失敗しました。\n\nSQL = ") + sql,
           btn::OkOnly | btn::SystemModal, QStringLiteral("テーブル／クエリオープンエラー"));
}

int OpenRs(const QString& sql, bool readOnly, const QString& path, bool forwardOnly, bool silent)
{
    return OpenRs(sql, db::Params{}, readOnly, path, forwardOnly, silent);
}

int OpenRs(const QString& sql, const db::Params& params, bool readOnly, const QString& path, bool forwardOnly,
           bool silent)
{
    gFlags.DbError = false;
    RosError e(0, QString());
    if (tryOpen(Rs(), sql, params, readOnly, path, forwardOnly, &e)) return 0;
    gLastError = e;
    if (!silent && !gFlags.OpenFailedOnce) {
        ShowOpenError(e, sql);
        gFlags.DbError = true;
    }
    gFlags.OpenFailedOnce = true;
    return -1;
}

int OpenRsObj(db::Recordset& rs, const QString& sql, bool readOnly, const QString& path, bool forwardOnly, bool silent)
{
    return OpenRsObj(rs, sql, db::Params{}, readOnly, path, forwardOnly, silent);
}

int OpenRsObj(db::Recordset& rs, const QString& sql, const db::Params& params, bool readOnly, const QString& path,
              bool forwardOnly, bool silent)
{
    gFlags.DbError = false;
    RosError e(0, QString());
    if (tryOpen(rs, sql, params, readOnly, path, forwardOnly, &e)) return 0;
    gLastError = e;
    if (!silent) {
        ShowOpenError(e, sql);
        gFlags.DbError = true;
    }
    return -1;
}

void CloseRs() { Rs().close(); }
void CloseRsObj(db::Recordset& rs) { rs.close(); }

int UpdateTry(db::Recordset& rs)
{
    try {
        rs.update();
        return 0;
    } catch (const RosError& e) {
        gLastError = e;
        return -1;
    }
}

int UpdateRs()
{
    if (UpdateTry(Rs()) == 0) return 0;
    LogOut(QStringLiteral("DB更新失敗 ") + gLastError.text());
    return -1;
}

void UpdateRetry(db::Recordset& rs)
{
    qint64 wait = 10;
    for (int i = 1; i <= 5; ++i) {
        if (UpdateTry(rs) == 0) return;
        clock().sleep(static_cast<int>(wait));
        DoEvents();
        wait *= 2;
    }
    LogOut(QStringLiteral("DB更新失敗 Rs.Update ") + gLastError.text());
    throw gLastError;
}

int UpdateAndClose(db::Recordset& rs)
{
    const int r = UpdateTry(rs);
    if (r != 0) LogOut(QStringLiteral("DB更新失敗 ") + gLastError.text());
    rs.close();
    return r;
}

int MoveNextTry()
{
    try {
        Rs().moveNext();
        return 0;
    } catch (const RosError& e) {
        gLastError = e;
        return -1;
    }
}

int MoveNextRetry()
{
    if (MoveNextTry() == 0) return 0;
    qint64 wait = 10;
    for (int k = 1; k <= 10; ++k) {
        Wait(wait);
        if (MoveNextTry() == 0) return 0;
        if (gFlags.StopFlag) break;
        wait *= 2;
    }
    return -1;
}

int AddNewTry(db::Recordset& rs)
{
    try {
        rs.addNew();
        return 0;
    } catch (const RosError& e) {
        gLastError = e;
        return -1;
    }
}

int AddNewRetry(db::Recordset& rs)
{
    for (int i = 0; i < 10; ++i) {
        if (AddNewTry(rs) == 0) return i;
        DoEvents();
        clock().sleep(10);
    }
    return -1;
}

int OpenRsIdentity(db::Connection& cn, db::Recordset& rs, const QString& source, const db::Params& params)
{
    try {
        rs.open(cn, source, params, db::LockType::Optimistic, db::CursorType::Keyset);
        return 0;
    } catch (const RosError& e) {
        gLastError = e;
        return -1;
    }
}

int ExecuteSql(db::Connection& cn, const QString& sql, const db::Params& params)
{
    try {
        cn.execute(sql, params);
        return 0;
    } catch (const RosError& e) {
        gLastError = e;
        return -1;
    }
}

int ExecuteWithRetry(db::Connection& cn, const QString& sql, const db::Params& params)
{
    for (int i = 0; i < 10; ++i) {
        if (ExecuteSql(cn, sql, params) == 0) return 0;
        for (int k = 0; k < 10; ++k) {
            clock().sleep(100);
            DoEvents();
        }
    }
    return -1;
}

}  // namespace ros
