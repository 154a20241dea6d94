#include "store/recordset_access.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"

#include <QDir>

#include <optional>

namespace ros {

namespace {

RosError gLastError(0, QString());

struct Held {
    int depth = 0;
    std::optional<RosError> first;
};
Held gHeld;

db::LockType lockOf(bool readOnly) { return readOnly ? db::LockType::ReadOnly : db::LockType::Optimistic; }
db::CursorType cursorOf(bool forwardOnly) { return forwardOnly ? db::CursorType::ForwardOnly : db::CursorType::Keyset; }

// Open rs on Cn; the error, when it failed, and whether the connection's
// own open failed.
bool tryOpen(db::Recordset& rs, const QString& sql, const db::Params& params, bool readOnly, const QString& path,
             bool forwardOnly, RosError* error, bool* atConnectionOpen)
{
    *atConnectionOpen = false;
    QString p = path;
    if (OpenCn(p)) {
        *error = OpenError(LastOpenResult());
        *atConnectionOpen = true;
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

db::FileFault FileFaultOf(const RosError& e)
{
    if (e.number() == err::FileNotFound || e.number() == err::PathNotFound) return db::FileFault::CannotOpen;
    if (e.number() <= err::Database || e.number() > err::Database + 0xff) return db::FileFault::None;
    return db::fileFaultOf(static_cast<int>(e.number() - err::Database));
}

FileFaultHold::FileFaultHold()
{
    if (gHeld.depth++ == 0) gHeld = Held{1, std::nullopt};
}

FileFaultHold::~FileFaultHold()
{
    if (--gHeld.depth == 0) gHeld.first.reset();
}

const RosError* HeldFileFault() { return gHeld.first ? &*gHeld.first : nullptr; }

void RaiseHeldFileFault()
{
    if (gHeld.first) throw *gHeld.first;
}

namespace {
int g_heldFaults = 0;
}  // namespace

bool HoldFileFault(const RosError& e)
{
    if (gHeld.depth == 0 || FileFaultOf(e) == db::FileFault::None) return false;
    if (!gHeld.first) gHeld.first = e;
    ++g_heldFaults;
    return true;
}

int HeldFileFaultCount() { return g_heldFaults; }

bool HoldOrRaiseFileFault(const RosError& e, bool silent, bool atConnectionOpen)
{
    if (HoldFileFault(e)) return true;
    const db::FileFault f = FileFaultOf(e);
    const bool refused = atConnectionOpen && (f == db::FileFault::CannotOpen || f == db::FileFault::Damaged);
    if (silent || refused || f == db::FileFault::None) return false;
    gFlags.DbError = true;
    throw e;
}

QString FileFaultBoxText(const QString& during, const RosError& e, const QString& roster)
{
    const QString what = e.access() == FileAccess::Write ? QStringLiteral("データベースに書き込めませんでした。")
                                                         : QStringLiteral("データベースを読み込めませんでした。");
    QString error = e.text();
    // The database layer names the file of the faults it raises; a failed
    // open or a lock is named here, by the file the error was met on (a
    // load that failed has put the database before back in use by now).
    if (!error.contains(QStringLiteral("ファイル: ")) && !e.file().isEmpty())
        error += QStringLiteral("\r\nファイル: ") + QDir::toNativeSeparators(e.file());
    return during + what + db::faultNote(FileFaultOf(e)) + QStringLiteral("\r\n\r\n") + error +
           QStringLiteral("\r\n\r\n") + roster;
}

QString FileFaultAdvice(const RosError& e)
{
    switch (FileFaultOf(e)) {
    case db::FileFault::None: return QString();
    case db::FileFault::Full: return QStringLiteral("ディスクの空きを確かめてから、");
    case db::FileFault::Locked: return QStringLiteral("データベースを使っているほかのプログラムが終わってから、");
    default: return QStringLiteral("ディスクを確かめてから、");
    }
}

QString SheetRosterUntouchedText()
{
    QString text = QStringLiteral("シートのシフト表は変わっていません。");
    if (gApp.ShiftUnsaved) text += QStringLiteral("\r\nシートのシフト表はデータベースに保存されていません。");
    return text;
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
    bool atConnectionOpen = false;
    if (tryOpen(Rs(), sql, params, readOnly, path, forwardOnly, &e, &atConnectionOpen)) return 0;
    gLastError = e;
    const bool held = HoldOrRaiseFileFault(e, silent, atConnectionOpen);
    if (!silent && !gFlags.OpenFailedOnce) {
        if (!held) ShowOpenError(e, sql);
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
    bool atConnectionOpen = false;
    if (tryOpen(rs, sql, params, readOnly, path, forwardOnly, &e, &atConnectionOpen)) return 0;
    gLastError = e;
    const bool held = HoldOrRaiseFileFault(e, silent, atConnectionOpen);
    if (!silent) {
        if (!held) ShowOpenError(e, sql);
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
    std::optional<RosError> first;
    for (int i = 1; i <= 5; ++i) {
        if (UpdateTry(rs) == 0) return;
        if (!first) first = gLastError;
        // The write went through and only its read-back failed (nothing is
        // left pending): a try after it would pass over the fault.
        if (rs.editMode() == db::EditMode::None && FileFaultOf(gLastError) != db::FileFault::None) break;
        clock().sleep(static_cast<int>(wait));
        DoEvents();
        wait *= 2;
    }
    LogOut(QStringLiteral("DB更新失敗 Rs.Update ") + gLastError.text());
    // A fault of the file is held and raised as the first try met it: on a
    // failing disk the write fails, and the tries after it fail already at
    // reading, or on the recordset the failed write left closed.
    if (!HoldFileFault(*first)) HoldFileFault(gLastError);
    if (FileFaultOf(*first) != db::FileFault::None) gLastError = *first;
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
