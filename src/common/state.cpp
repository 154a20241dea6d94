#include "common/state.h"

#include "common/change_keys.h"
#include "common/logs.h"

namespace ros {

Paths gPaths;
Flags gFlags;
RunState gRun;
CreationState gCreation;
AppState gApp;
DialogState gDialog;

void resetState()
{
    gPaths = Paths();
    gFlags = Flags();
    gRun = RunState();
    gCreation = CreationState();
    gApp = AppState();
    gDialog = DialogState();
    ChangeFlagsClear();
    ResetLogCounts();
}

QString TiTle() { return QStringLiteral("ロスタリオ"); }

}  // namespace ros
