#include "app/commands_ui.h"

#include "app/commands.h"
#include "app/script_windows_ui.h"
#include "model/debug_views_ui.h"

#include <QPixmapCache>

namespace ros {

void InstallWindowCommands()
{
    // Shown modeless on the arrays as they are when the item is clicked.
    RegisterCommand(QStringLiteral("mnuShowTimeTable"), [](int) { ShowDebugTimeTable(); });
    RegisterCommand(QStringLiteral("mnuShowMemberSum"), [](int) { ShowDebugMemberSum(); });
    InstallScriptWindows();
    SetAfterCommandStep([] { QPixmapCache::clear(); });
}

}  // namespace ros
