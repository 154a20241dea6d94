// Rostario: monthly staff duty rosters for one workplace.
#include "app/analysis_commands.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "app/commands_ui.h"
#include "app/optimise_commands_ui.h"
#include "app/publishing_peers_ui.h"
#include "app/custom_query.h"
#include "app/data_window_ui.h"
#include "app/display_loss.h"
#include "app/display_loss_ui.h"
#include "app/database_commands.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/signal_exit.h"
#include "app/startup.h"
#include "common/files.h"
#include "common/qt_translations.h"
#include "common/state.h"
#include "common/windows_ui.h"
#include "editors/conditions/condition_dialogs_ui.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/pickers_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/settings/roster_editor_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "engine/analysis_window_ui.h"
#include "engine/run_windows_ui.h"
#include "maintenance/backup_window_ui.h"
#include "maintenance/maintenance_window_ui.h"
#include "maintenance/sibling_import.h"
#include "maintenance/stored_period_window_ui.h"
#include "maintenance/table_maintenance.h"
#include "model/db_window_ui.h"
#include "model/shift_kinds.h"
#include "optimise/optimiser.h"
#include "optimise/reports.h"
#include "platform/os/clock.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/window_handlers_ui.h"
#include "reports/tally_window_ui.h"
#include "reports/site_windows_ui.h"
#include "script/judge_engine.h"
#include "sheet_runs/host.h"
#include "sheet_runs/install.h"
#include "sheet_runs/loaded_optimiser.h"
#include "store/password_dialog_ui.h"
#include "store/sample_chooser_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

// Start-up runs in a fixed order: command line, application object, user interface, windows and
// hooks, main form, and then the event loop, whose code becomes the exit code. A usage error or a
// help request returns before any of the rest exists.
int main(int argc, char** argv)
{
    // Started ahead of everything else, so the time printed for --quit-after-start includes the
    // set-up of the application and its windows.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The command line is read before anything starts, so that the usage
    // and a refused option need no display.
    QStringList words;
    // Counts from 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    const ros::CommandLine cmd = ros::ParseCommandLine(words);
    // An error is looked at before help, so a command line with both gives the usage on stderr and
    // kUsageExitCode, not the help's 0 on stdout.
    if (!cmd.error.isEmpty()) {
        std::fprintf(stderr, "rostario: %s\n\n%s", qUtf8Printable(cmd.error), qUtf8Printable(ros::UsageText()));
        return ros::kUsageExitCode;
    }
    if (cmd.help) {
        std::fputs(qUtf8Printable(ros::UsageText()), stdout);
        return 0;
    }
    // Comes ahead of the application object and the later steps, so that files they create are
    // already covered.
    ros::RestrictNewFileAccess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rostario"));
    QApplication::setApplicationDisplayName(ros::TiTle());
    // Qt would otherwise end the event loop when the last visible window closes, for example a
    // dialog closed while no other window is open. The end of the program has to be asked for
    // explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    // Needs the application object above, since Qt works out the program's folder from it.
    ros::gPaths.MyPath = QDir::cleanPath(QCoreApplication::applicationDirPath());
    ros::InstallSignalExit();
    // A logout that takes the display away ends the program our way, not
    // the window system layer's.
    const ros::DisplayLossWatch displayLoss(&ros::X11DisplayLost);
    // Missing translations are only reported on stderr; the start goes on without them.
    if (!ros::InstallQtTranslations())
        std::fprintf(stderr, "rostario: Qt's Japanese texts not found in %s\n",
                     qUtf8Printable(ros::QtTranslationsFolder()));

    // Lives on the stack of main and is handed on by address and by reference below. It is
    // declared before mainForm and so destroyed after it, which lets the form's destructor still
    // find it.
    ros::QtUi ui;
    ros::setUi(&ui);
    ros::InstallSlotGuard();
    // No handler runs on a closed window, none under a window deleted.
    ros::InstallWindowHandlerGuard();
    ros::installSheetRuns();
    ros::InstallCommonWindows(ui);
    ros::InstallDataWindow(ui);
    ros::InstallDbPasswordDialog(ui);
    ros::InstallSampleChooser(ui);
    ros::InstallOptimiser();
    ros::InstallDbWindow(ui);
    ros::InstallAnalysisWindow(ui);
    ros::InstallConditionDialogs(ui);
    ros::InstallPickerWindows(ui);
    // The lambda puts the window off until the editor is asked for by this name; registering it
    // opens nothing.
    ros::RegisterEditor(QStringLiteral("frm勤務種別"), [] { ros::ShowShiftKindEditor(); });
    ros::InstallRunWindows();
    ros::RegisterEditor(QStringLiteral("frm予定休み"), [] { ros::ShowPlannedDaysOffEditor(); });
    ros::RegisterEditor(QStringLiteral("frm不可勤務"), [] { ros::ShowImpossibleShiftEditor(); });
    ros::RegisterEditor(QStringLiteral("frm予約勤務"), [] { ros::ShowReservationEditor(); });
    ros::RegisterEditor(QStringLiteral("frmバックアップ"), [] { ros::ShowBackupWindow(); });
    ros::RegisterEditor(QStringLiteral("frm既存シフト読込"), [] { ros::ShowStoredPeriodWindow(); });
    ros::RegisterEditor(QStringLiteral("frm名簿設定"), [] { ros::ShowRosterEditor(); });
    // StartTabNo is read inside the lambda, so each opening uses the tab number of that moment,
    // not the one at registration.
    ros::RegisterEditor(QStringLiteral("frm保守"), [] { ros::ShowMaintenanceWindow(ros::StartTabNo()); });
    ros::RegisterEditor(QStringLiteral("frm集計"), [] { ros::ShowTallyWindow(); });
    ros::RegisterEditor(QStringLiteral("frm要員設定"), [] { ros::ShowStaffingEditor(); });
    ros::SetWatchConditionHook([](const QString& watch) { ros::UserScriptWatch = watch; });
    ros::RegisterEditor(QStringLiteral("frm動作設定"), [] { ros::ShowOperationSettings(); });
    ros::SetCustomQueryRunner([](int i) { ros::RunCustomQuery(i); });
    ros::InstallMainCommands();
    ros::InstallShiftColours();
    ros::InstallWindowCommands();
    ros::InstallOptimiserCommands();
    ros::SetImportEntry([] { ros::ImportData(); });
    // The cast fixes the signature to the form without parameters that returns a QString, so the
    // hook gets exactly that function even where the name has overloads.
    ros::SetMemoryDumpEntry(static_cast<QString (*)()>(&ros::配列ダンプ));
    // 公開用HTML生成: the dialog, and the windows beside it that the site run opens.
    ros::SetPublishingWindow([] { ros::ShowPublishingWindow(); });
    ros::InstallPublishingPeers();
    ros::SetFullResetEntry([] { return ros::全て初期化(true); });
    ros::InstallJudgeScript();

    // The command line names a sample database of rezevu (optional).
    // --quit-after-start ends the program the orderly way once it is idle
    // and prints the time the start took.
    const bool quitAfterStart = cmd.quitAfterStart;

    // Built after the hooks above are in place. The one object serves as main window, application
    // window and run host, so the three pointers are set together here and cleared together after
    // the loop.
    ros::frm勤務管理 mainForm;
    ros::setMainWindow(&mainForm);
    ros::setAppWindow(&mainForm);
    ros::setRunHost(&mainForm);

    // guarded by RunStartup (the start catches what it throws) and RunCommand
    QTimer::singleShot(0, &app, [&] {
        // The zero timer fires only once app.exec() is running, so the start-up sequence can rely
        // on a live event loop. The captures are references to locals of main, which stay valid
        // because main does not return before the loop ends.
        const qint64 sequenceAt = sinceStart.elapsed();
        const ros::StartupOutcome outcome = ros::RunStartup(cmd.sample);
        // With another outcome nothing is printed or closed here, even when --quit-after-start was
        // given.
        if (outcome != ros::StartupOutcome::Idle) return;
        if (quitAfterStart) {
            // Both figures count from the start of main: "idle after 1500 ms (start-up sequence
            // from 400 ms)" means that the sequence itself took 1100 ms.
            std::fprintf(stderr, "idle after %lld ms (start-up sequence from %lld ms)\n",
                         static_cast<long long>(sinceStart.elapsed()), static_cast<long long>(sequenceAt));
            // Closes through the main form's own handler instead of leaving the event loop
            // directly, so whatever that handler does on closing is done here too.
            mainForm.cmd閉じる_Click();
        }
    });
    const int rc = app.exec();
    // The pointers are cleared while mainForm is still whole. Its destructor runs when main
    // returns, and code reached from there must not find a form that is half gone.
    ros::setMainWindow(nullptr);
    ros::setAppWindow(nullptr);
    ros::setRunHost(nullptr);
    return rc;
}
