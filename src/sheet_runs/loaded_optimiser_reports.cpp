// The reports on the loaded model: the figures and the dump for the menus,
// the result box of the "処理結果" command with its log and menu state.
#include "sheet_runs/loaded_optimiser.h"
#include "optimise/reports.h"
#include "optimise/text_internal.h"

#include "common/logs.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/run_host.h"
#include "model/creation_conditions.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/clock.h"
#include "sheet_runs/host.h"

#include <QDir>
#include <QFileInfo>

namespace ros {

namespace {
using optimise_text::crlf;
}  // namespace

ObjectiveParts 分散値内訳() { return 分散値内訳(CurrentProblem(), CurrentRoster()); }

QString 配列ダンプ() { return 配列ダンプ(CurrentProblem(), CurrentRoster()); }


void 処理結果表示()
{
    gFlags.StopFlag = false;
    gRun.StaffSecured = true;
    if (xlBook) CollectCurrentStatus(false);
    else RecountStatistics(CurrentProblem(), CurrentRoster());
    const qint64 start = clock().msecs();
    DspSplashMsg(QString());
    QString text = 分散値レポート(CurrentProblem(), CurrentRoster(), clock().msecs() - start, nullptr, QString()) + crlf +
                   荷重パラメータ表示(CurrentProblem());
    if (gFlags.DebugMode) text += 配列ダンプ();
    MyMsgBox(text, btn::OkOnly, QStringLiteral("処理結果"), gFlags.DebugMode ? 1000 : 500, 450);
    LogResult(text, true);
    const QFileInfo log(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), log.exists() && log.size() > 0);
    // the main window back in its place among the windows, as the menu says
    runHost().setMainWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
}

}  // namespace ros
