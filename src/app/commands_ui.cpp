#include "app/commands_ui.h"

#include "app/commands.h"
#include "app/script_tab_adapter_ui.h"
#include "model/debug_views_ui.h"
#include "script/script_testers_ui.h"

namespace ros {

void InstallWindowCommands()
{
    // Shown modeless on the arrays as they are when the item is clicked.
    RegisterCommand(QStringLiteral("mnuShowTimeTable"), [](int) { ShowDebugTimeTable(); });
    RegisterCommand(QStringLiteral("mnuShowMemberSum"), [](int) { ShowDebugMemberSum(); });
    // The judgement script's testers, on the data collected afresh.
    RegisterCommand(QStringLiteral("mnuDebug_ScriptFunction1"), [](int) { ShowScriptFunctionTester(); });
    RegisterCommand(QStringLiteral("mnuDebug_ScriptFunction2"), [](int) { ShowScriptFunctionTester(); });
    RegisterCommand(QStringLiteral("mnu勤務可能判定"), [](int) { ShowFeasibilityTester(); });
    InstallScriptTab();
}

}  // namespace ros
