/*
 * Reads and writes single values in the first row of a base-database table. A call opens the
 * connection if needed, opens the recordset on a one-row query and works on that row. Connection
 * and recordset are shared by all calls, so opening a second query closes the first one's. The
 * latest failure is kept in one variable, from which the message, the log line or the raised fault
 * is made.
 */
#include "store/base_settings.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/db/db_value.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"

namespace ros {

namespace {

RosError gBaseError(0, QString());

QString selectFirstRow(const QString& table) { return QStringLiteral("select * from ") + db::quoteIdent(table) + QStringLiteral(" limit 1"); }

}  // namespace

db::Recordset& RsBase()
{
    static db::Recordset r;
    return r;
}

int BaseCnOpen(const QString& path)
{
    const QString file = path.isEmpty() ? CurrentDbFile() : path;
    db::Connection& cn = CnBase();
    if (cn.isOpen()) {
        // An empty path accepts an open connection on whatever file; a named one is compared as
        // text, and a different file closes the connection first.
        if (path.isEmpty() || cn.path() == file) return 0;
        cn.close();
    }
    const db::OpenResult r = cn.open(file, gPaths.Db_Password);
    if (r.ok()) return 0;
    gBaseError = OpenError(r);
    return -1;
}

int BaseRsOpen(const QString& sql, bool readOnly, const QString& path, bool forwardOnly, bool silent)
{
    gFlags.DbError = false;
    db::Recordset& rs = RsBase();
    // Kept apart from a failing query, because the fault handling below is told at which of the
    // two steps it happened.
    const bool atConnectionOpen = BaseCnOpen(path) != 0;
    if (!atConnectionOpen) {
        try {
            rs.close();
            rs.open(CnBase(), sql, {}, readOnly ? db::LockType::ReadOnly : db::LockType::Optimistic,
                    forwardOnly ? db::CursorType::ForwardOnly : db::CursorType::Keyset);
            return 0;
        } catch (const RosError& e) {
            rs.close();
            gBaseError = e;
        }
    }
    // A fault of the file is held or raised as the other opens do.
    const bool held = HoldOrRaiseFileFault(gBaseError, silent, atConnectionOpen);
    // Reached when the fault was not raised: a silent caller gets just the -1, with DbError left
    // false.
    if (!silent) {
        if (!held) ShowOpenError(gBaseError, sql);
        gFlags.DbError = true;
    }
    return -1;
}

void BaseRsClose() { RsBase().close(); }

Value GetDtFromBase(const QString& table, const QString& column, bool quiet)
{
    db::Recordset& rs = RsBase();
    BaseRsOpen(selectFirstRow(table), true, BaseDbFile(), true, false);
    try {
        Value v = rs.value(column);
        BaseRsClose();
        return v;
    } catch (const RosError&) {
        if (quiet) BaseRsClose();
        return Value();
    }
}

bool PutDtToBase(const QString& table, const QString& column, const Value& value)
{
    db::Recordset& rs = RsBase();
    if (BaseRsOpen(selectFirstRow(table), false, BaseDbFile(), false, false) != 0) return false;
    // Closes the recordset on each way out, also when setValue raises for a column the table
    // lacks.
    struct Close {
        ~Close() { BaseRsClose(); }
    } close;
    rs.setValue(column, value);
    return BaseRsUpdateRetry(rs);
}

bool BaseRsUpdateTry(db::Recordset& rs)
{
    try {
        rs.update();
        return true;
    } catch (const RosError& e) {
        gBaseError = e;
        return false;
    }
}

bool BaseRsUpdateRetry(db::Recordset& rs)
{
    qint64 wait = 10;
    // The wait doubles after each failure, the tenth included: 10 + 20 + ... + 5120 = 10230 ms
    // before giving up.
    for (int i = 1; i <= 10; ++i) {
        if (BaseRsUpdateTry(rs)) return true;
        // A write the disk refused is no lock to wait for, and a try after
        // a write that went through but whose read-back failed (nothing
        // left pending) would pass over the fault: it is held or raised as
        // an open's is.
        const db::FileFault fault = FileFaultOf(gBaseError);
        const bool pending = rs.editMode() != db::EditMode::None;
        if (fault != db::FileFault::None && (!pending || fault != db::FileFault::Locked)) {
            // The edit is dropped before the fault is handled, since a raise there would skip any
            // later clean-up.
            rs.cancelUpdate();
            LogOut(QStringLiteral("DB更新失敗 Rs.Update ") + gBaseError.text());
            if (HoldOrRaiseFileFault(gBaseError, false, false)) return false;
        }
        Wait(wait);
        wait *= 2;
    }
    LogOut(QStringLiteral("DB更新失敗 Rs.Update ") + gBaseError.text());
    MsgBoxRequest r;
    r.prompt = QStringLiteral("DB更新失敗 Rs.Update");
    r.title = QStringLiteral("Warning!");
    r.width = 400;
    r.height = 100;
    r.waitMs = 5000;
    ui().msgBox(r);
    // The column keeps its stored value: the recordset forgets the edit.
    rs.cancelUpdate();
    return false;
}

}  // namespace ros
