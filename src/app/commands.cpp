#include "app/commands.h"

#include "app/analysis_commands.h"
#include "app/app_window.h"
#include "app/database_commands.h"
#include "app/custom_query.h"
#include "app/editor_frame.h"
#include "app/menu_state.h"
#include "app/menu_tree.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/change_keys.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/online_help.h"
#include "common/roster_replace.h"
#include "common/state.h"
#include "maintenance/save_question.h"
#include "maintenance/snapshots.h"
#include "model/model_state.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "optimise/reports.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/run_controls.h"
#include "store/log_viewer.h"
#include "common/logs.h"
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <utility>

namespace ros {

namespace {

int gCommandDepth = 0;
std::function<void()> gAfterCommand;

QHash<QString, CommandFn>& table()
{
    static QHash<QString, CommandFn> t;
    return t;
}

// Pattern T: invert the item's mark and store the new state at once.
bool toggle(const QString& item, const QString& table, const QString& column)
{
    const bool on = !mainWindow().IsMenuChecked(item);
    mainWindow().SetMenuChecked(item, on);
    PutDt(table, column, Value(on));
    return on;
}

// The run logs of the File menu: a log that is missing or empty shows
// nothing at all.
void showLogIfWritten(const QString& fileName)
{
    const QFileInfo f(QDir(LogFolder()).filePath(fileName));
    if (f.isFile() && f.size() > 0) DspLog(fileName);
}

// The help pages of the buttons and menu items, under the help root. With
// no connection each shows the standard message.
struct HelpPage {
    const char* control;
    const char* page;
};
constexpr HelpPage kHelpPages[] = {
    {"cmdH個人不可設定", "joken_settei/fuka.html"},
    {"cmdH個人予約設定", "joken_settei/yoyaku.htm"},
    {"cmdH要員", "joken_settei/youin.htm"},
    {"cmdH基本", "joken_settei/kinmu_syubetu_hyou.htm"},
    {"cmdH設定値変更", "joken_settei/kaisi_bi.htm"},
    {"mnuHelpDemo", "op-imgs/index.html"},
    {"mnuHelpInf", "index_portable.htm"},
    {"mnuHlpFaq", "faq/faq_index.htm"},
};

// What a message calls a running command: the name of the window it opens
// (the one its boxes give it, whichever control opened it), else the
// caption of its menu item or button as designed, without the blanks that
// indent it in its menu.
QString commandCaption(const QString& name, int index)
{
    for (const EditorMenu& e : EditorMenus())
        if (e.control == name && !e.name.isEmpty()) return e.name;
    if (const MenuItemDef* d = FindMenuDef(MenuKey(name, index))) return d->caption.trimmed();
    for (const ButtonDef& b : MainButtons())
        if (b.name == name) return b.caption.trimmed();
    return QString();
}

}  // namespace

void cmd勤務表クリア_Click()
{
    mainWindow().SetTransparency(gSettings.透明度);
    if (!xlBook) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。(ワークブックが開かれていません)"));
    xlSheet = &xlBook->sheet(RosterSheetName());
    xlBook->activate(*xlSheet);
    RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務AllClear"));
    RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
    gRun.CreateResult = -1;
    RosterReplaced();
}

void RegisterCommand(const QString& name, CommandFn fn) { table().insert(name, std::move(fn)); }

bool IsCommandWired(const QString& name) { return table().contains(name); }

QStringList CommandNames()
{
    QStringList names = table().keys();
    names.sort();
    return names;
}

void ClearCommands()
{
    table().clear();
    gAfterCommand = nullptr;
}

bool IsCommandRunning() { return gCommandDepth > 0; }

namespace {

// A command's run: the planner's start refused while the program is held
// (but ■停止's), the cell being typed ended, the hold under its caption
// and the guard for its work's life, the step after the outermost.
bool runCommand(const QString& name, const QString& caption, StartedBy by, const std::function<void()>& work)
{
    // The planner's click that a pump of the command holding the program
    // delivered (a notice, a poll, a box's wait) starts nothing inside it.
    if (by == StartedBy::Planner && !PlannerMayStart() && name != QStringLiteral("cmd停止")) return false;
    // A cell of the roster sheet still being typed in (the planner clicked
    // the command without leaving it) is ended first, its edit and events
    // run as if the cell had been left: the command works on the sheet as
    // the planner sees it, and no edit of the sheet runs in the middle of
    // the command's work. An editor opened and left as it was writes
    // nothing. A command started by another one finds nothing of the
    // planner's to end.
    if (gCommandDepth == 0) appWindow().endRosterCellEdit();
    // The command holds the program until it returns, however long it
    // waits for a window or a run of its own.
    const CommandHold hold(caption);
    if (gCommandDepth == 0) ForgetFailedLoad();  // what an earlier command left untold is not this one's
    ++gCommandDepth;
    const bool ok = RunGuarded(name, work);
    --gCommandDepth;
    if (gCommandDepth == 0 && gAfterCommand) gAfterCommand();
    return ok;
}

}  // namespace

bool RunCommand(const QString& name, int index, StartedBy by)
{
    const auto it = table().constFind(name);
    if (it == table().cend()) return false;
    const CommandFn fn = *it;
    return runCommand(name, commandCaption(name, index), by, [&] { fn(index); });
}

void SetAfterCommandStep(std::function<void()> step) { gAfterCommand = std::move(step); }

void InstallMainCommands()
{
    const QString values = QStringLiteral("T_設定値");
    // The buttons of the windows beside the main window run as its commands do.
    SetWindowCommandRunner([](const QString& name, const std::function<void()>& work) {
        return runCommand(name, name, StartedBy::Planner, work);
    });
    RegisterCommand(QStringLiteral("cmd閉じる"), [](int) { cmd閉じる_Click(); });
    RegisterCommand(QStringLiteral("mnuClose"), [](int) { cmd閉じる_Click(); });
    RegisterCommand(QStringLiteral("cmd停止"), [](int) { cmd停止_MouseUp(); });
    RegisterCommand(QStringLiteral("cmd勤務表作成"), [](int) { cmd勤務表作成_Click(); });
    // The windows below the save (the period of 作成日・動作設定) ask the
    // save question through this.
    SetReplacingRosterQuestion(SaveQuestionBeforeReplacing);
    RegisterCommand(QStringLiteral("mnu既定のデータベース"), [](int) { Sub_mnu既定のデータベース(); });
    RegisterCommand(QStringLiteral("mnu作成例の読込"), [](int) {
        QString name;
        Sub_mnu作成例の読込(name);
    });
    RegisterCommand(QStringLiteral("mnuCustomQuery"), [](int i) { RunCustomQuery(i); });
    RegisterCommand(QStringLiteral("mnu設定値の初期化"), [](int) { ResetSettings(); });
    RegisterCommand(QStringLiteral("mnul強制情報更新"), [](int) { mnul強制情報更新_Click(); });
    RegisterCommand(QStringLiteral("mnuVersion"), [](int) { appWindow().showAbout(); });
    RegisterCommand(QStringLiteral("mnuDebugRndConst"), [](int) {
        const bool on = !mainWindow().IsMenuChecked(QStringLiteral("mnuDebugRndConst"));
        gRun.乱数系列 = SetRandomSeries(on ? -1 : 1, true);
    });
    RegisterCommand(QStringLiteral("mnuDebugRndUpDown"), [](int i) {
        gRun.乱数系列 = SetRandomSeries(gRun.乱数系列 + (i == 0 ? -1 : 1), true);
    });
    RegisterCommand(QStringLiteral("mnuDebugRndChange"), [](int) {
        toggle(QStringLiteral("mnuDebugRndChange"), QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数CountUp"));
    });
    RegisterCommand(QStringLiteral("mnuReTry"), [values](int) {
        toggle(QStringLiteral("mnuReTry"), values, QStringLiteral("自動再挑戦"));
    });
    RegisterCommand(QStringLiteral("mnuUseInitVal"), [](int) {
        toggle(QStringLiteral("mnuUseInitVal"), QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"));
        gFlags.DataChanged = true;
        ChangeFlagAdd(QStringLiteral("過去データ"));
        共通キー後処理(false);
    });
    RegisterCommand(QStringLiteral("mnuBackGround"), [values](int) {
        const bool on = !mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround"));
        appWindow().setWindowOrder(on);
        mainWindow().SetMenuChecked(QStringLiteral("mnuBackGround"), on);
        PutDt(values, QStringLiteral("バックグラウンド"), Value(on));
    });
    RegisterCommand(QStringLiteral("mnuSkipEnding"), [](int) {
        const QString item = QStringLiteral("mnuSkipEnding");
        mainWindow().SetMenuChecked(item, !mainWindow().IsMenuChecked(item));
    });
    RegisterCommand(QStringLiteral("mnu単勤単休最少化"), [](int i) { Sub_mnu単勤単休最少化(i, false); });
    RegisterCommand(QStringLiteral("mnu前期データ更新"), [](int) { mnu前期データ更新_Click(); });
    RegisterCommand(QStringLiteral("cmd勤務表クリア"), [](int) {
        cmd勤務表クリア_Click();
        // The planner's clear (not the one of a backup's restore) leaves a
        // roster that is not the stored one.
        gApp.ShiftUnsaved = true;
    });
    RegisterCommand(QStringLiteral("mnuシフト表保存"), [](int) { SaveShiftData(false, true); });
    RegisterCommand(QStringLiteral("mnu実行結果ログ表示"), [](int) { showLogIfWritten(QStringLiteral("log_result.txt")); });
    RegisterCommand(QStringLiteral("mnu勤務分散解析"), [](int) { 処理結果表示(); });
    RegisterCommand(QStringLiteral("mnu実行結果注意ログ表示"), [](int) { showLogIfWritten(QStringLiteral("log_warning.txt")); });
    RegisterCommand(QStringLiteral("mnu設定条件値ログ表示"), [](int) { DspLog(QStringLiteral("log_analyze.txt")); });
    for (const HelpPage& h : kHelpPages) {
        const QString page = QString::fromUtf8(h.page);
        RegisterCommand(QString::fromUtf8(h.control), [page](int) { OnlineHelp(page); });
    }
    // The settings editors that this build has.
    for (const EditorMenu& e : EditorMenus()) {
        if (!IsEditorRegistered(e.form)) continue;
        const QString control = e.control;
        RegisterCommand(control, [control](int i) { OpenEditorOf(control, i); });
    }
    // The analysis, adjustment and mode commands and the database commands.
    InstallAnalysisCommands();
    InstallDatabaseCommands();
}

}  // namespace ros
