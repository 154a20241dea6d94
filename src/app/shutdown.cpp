#include "app/shutdown.h"

#include "app/app_window.h"
#include "app/peers.h"
#include "app/workbook_events.h"
#include "common/notices.h"
#include "common/program_end.h"
#include "maintenance/save_question.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"

namespace ros {

namespace {

template <class Fn>
void ignoringFailure(Fn&& fn)
{
    try {
        fn();
    } catch (...) {
    }
}

}  // namespace

bool cmd閉じる_Click()
{
    if (シフト保存確認() == 2) return false;
    AppSaveShiftData(true, false);

    // From here on every step ignores its own failure and the next runs.
    ignoringFailure([] { DspSplashMsg(QStringLiteral("終了処理中")); });
    ignoringFailure([] {
        if (xlApp) xlApp->setEnableEvents(false);
        UnbindWorkbookEvents();
        appWindow().closeRosterWindow();
        ReleaseXlApps();
    });
    ignoringFailure([] {
        const QString file = CurrentDbFile();
        const QString rc = AppCompactDb(file);
        if (!rc.isEmpty()) LogOut(QStringLiteral("CompactDb ") + file + QStringLiteral(": ") + rc);
    });
    ignoringFailure([] {
        CloseAllCn();
        ReleaseAllDbLocks();
    });
    ignoringFailure([] { appWindow().closeMain(); });
    EndProgram(0);
    return true;
}

}  // namespace ros
