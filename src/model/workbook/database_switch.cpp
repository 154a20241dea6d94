#include "model/workbook/database_switch.h"

#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/workbook/prev_period.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "model/stored_rosters.h"
#include "store/upgrade.h"

#include <QDir>

namespace ros {

QString DatabaseOpenFailureText(const QString& file, const db::OpenResult& r)
{
    QString why;
    switch (r.status) {
    case db::OpenStatus::Missing: why = QStringLiteral("が見つかりません。"); break;
    case db::OpenStatus::WrongPassword:
        why = QStringLiteral("は現在のデータベースパスワードでは開けません（パスワードが違います）。");
        break;
    case db::OpenStatus::NotADatabase: why = QStringLiteral("はデータベースファイルではありません。"); break;
    case db::OpenStatus::Damaged:
        why = QStringLiteral("は壊れています（整合性の検査に失敗しました）。\r\n") + r.message.section(QLatin1Char('\n'), 0, 2);
        break;
    default: why = QStringLiteral("を開けませんでした。（") + r.message + QStringLiteral("）"); break;
    }
    return QDir::toNativeSeparators(file) + QStringLiteral("\r\n\r\n") + why +
           QStringLiteral("\r\n\r\n現在のデータベース（") + gPaths.DbName + QStringLiteral("）のまま続けます。");
}

DatabaseSwitch::DatabaseSwitch(const QString& folder, const QString& name)
    : month_(MonthLoad::Workbook::Kept), folder_(gPaths.DbPath), name_(gPaths.DbName)
{
    CloseAllCn();
    gPaths.DbPath = folder;
    gPaths.DbName = name;
    // The sheet gives way to the other database's month: its roster is
    // cleared and nothing of it is left to store, so that the refresh shows
    // that database's own roster (a switch that fails puts the sheet and
    // the mark back with the month).
    gApp.ShiftUnsaved = false;
    try {
        if (xlApp) XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
    } catch (...) {
        // No switch: the database before named again (month_ puts the
        // month and the sheet back as it ends).
        CloseAllCn();
        gPaths.DbPath = folder_;
        gPaths.DbName = name_;
        throw;
    }
}

DatabaseSwitch::~DatabaseSwitch()
{
    if (done_) return;
    // The database before named again; the month and the workbook follow
    // as month_ ends.
    try {
        CloseAllCn();
    } catch (...) {
    }
    gPaths.DbPath = folder_;
    gPaths.DbName = name_;
}

void DatabaseSwitch::done()
{
    month_.done();
    changes_.done();
    done_ = true;
    gApp.ShiftUnsaved = false;
}

bool ReopenDatabase(const QString& folder, const QString& name, bool* switched)
{
    if (switched) *switched = false;
    const QString file = QDir(folder).filePath(name);
    // A sample is locked while it is open, as the base database is: two
    // programs (two copies sharing the sample folder included) never
    // write the same file.
    StepDbLock lock(file);
    if (const DbUse use = CheckDbUse(file); use != DbUse::Free) {
        // In use, or in a folder where no lock can be made (read-only).
        const QString text = DbInUseMessage(file);
        LogOut(QStringLiteral("ReopenDatabase: ") + (use == DbUse::InUse ? QStringLiteral("使用中 ") : QStringLiteral("ロック不可 ")) +
               QDir::toNativeSeparators(file));
        DspSplashMsg(QString());
        MsgBox(text + QStringLiteral("\r\n\r\n現在のデータベース（") + gPaths.DbName + QStringLiteral("）のまま続けます。"),
               btn::OkOnly | btn::Exclamation, use == DbUse::InUse ? QStringLiteral("使用中") : QStringLiteral("書き込めないフォルダ"));
        return false;
    }
    const db::OpenResult r = CnOpenCheck(file, gPaths.Db_Password);
    if (!r.ok()) {
        LogOut(QStringLiteral("ReopenDatabase: ") + QDir::toNativeSeparators(file) + QStringLiteral(" ") +
               db::statusName(r.status));
        DspSplashMsg(QString());
        MsgBox(DatabaseOpenFailureText(file, r), btn::OkOnly | btn::Exclamation, QStringLiteral("データベースの切替"));
        return false;
    }
    // Until the new database's month is loaded the one before keeps its
    // lock, and a failure names it again with the month and the workbook
    // as they were.
    DatabaseSwitch to(folder, name);
    xl::Application& app = XlApplication();
    app.setScreenUpdating(false);
    xl::Worksheet& sheet = RosterSheet();
    sheet.setBackgroundPicture(QString());
    NamedRange(QStringLiteral("DbPath")).setValue(Value(QDir::toNativeSeparators(folder)));
    NamedRange(QStringLiteral("DbName")).setValue(Value(name));
    NamedRange(QStringLiteral("DbPasswd")).setValue(Value(QString()));  // the password never goes into a cell
    SetSampleBackground();
    app.setScreenUpdating(true);
    if (AddTableField() != 0) return false;
    LoadModel(LoadWhat::OpenedDatabase);
    to.done();
    if (switched) *switched = true;
    // From here the file is the one in use: keep its lock, give up that of
    // the database it replaces (never the base database's).
    lock.keep();
    ReleaseDbLocksExcept({BaseDbFile(), file});
    更新履歴消去();
    app.setScreenUpdating(true);
    mainWindow().InitMenu(0);
    mainWindow().SetCustomMenu();
    Cal(true, true, true);
    return true;
}

}  // namespace ros
