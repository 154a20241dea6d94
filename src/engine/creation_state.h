// What the windows know of a creation run: whether one is running, when it
// started (the caption and the time limit) and what it has told. The run's
// own working state is in its RunContext (CreationScratch).
#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct CreationState {
    qint64 StartTick = 0;  // clock().msecs() when the run started
    bool ReadjustLoaded = false;
    bool ScriptDebugStop = false;
    // The run is inside the creation loop (the stop button and the caption
    // timer look at it).
    bool running = false;
    // Features not built yet that this run has already told about.
    QSet<QString> told;
};

extern CreationState gCreation;

// Tell a missing feature once per run (NotBuilt), then let the run go on.
void NotBuiltOncePerRun(const QString& feature);

}  // namespace ros
