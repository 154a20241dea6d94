#include "app/optimise_commands_ui.h"

#include "app/commands.h"
#include "common/not_built.h"
#include "optimise/analysis_links.h"
#include "optimise/optimise_windows_ui.h"
#include "optimise/weights_window_ui.h"
#include "sheet_runs/loaded_creation.h"

namespace ros {

void InstallOptimiserCommands()
{
    InstallOptimiserWindows();
    // The lists open a report inside a command of their own (their line
    // or link): the report is a command that command runs.
    setAnalysisCommandRunner([](const QString& menu) {
        if (IsCommandWired(menu))
            RunCommand(menu, -1, StartedBy::Command);
        else
            NotBuilt(menu);
    });
    RegisterCommand(QStringLiteral("mnuOptimize"), [](int i) { ShowOptimiseWeights(i); });
    RegisterCommand(QStringLiteral("mnuRestoreBestTimeTable"), [](int) { Sub_mnuRestoreBestTimeTable(); });
}

}  // namespace ros
