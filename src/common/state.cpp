#include "common/state.h"

#include "common/change_keys.h"
#include "common/logs.h"
#include "common/random_series.h"
#include "platform/os/rnd.h"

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
    ChangesApplied();
    ResetLogCounts();
    // The windows' commands draw from the process's series: each test
    // starts it where a new process does, whatever ran before.
    seriesGenerator().reset();
}

QString TiTle() { return QStringLiteral("ロスタリオ"); }

}  // namespace ros
