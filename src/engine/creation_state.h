// The state of a creation run that the run's own procedures share beyond
// the process-wide values of common/state.h (TrialNo, RetryNo, BestTryNo,
// StaffSecured, CreateResult, ShortageMsg, 乱数系列).
#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct CreationState {
    qint64 StartTick = 0;  // clock().msecs() when the run started
    // The day's column as the last failed try left it; element 0 is 1 once
    // a try failed.
    std::vector<qint32> LastTryColumn;
    // The random order of the member rows drawn at every try of a day
    // (Member_Flag), from which the member choice starts.
    std::vector<qint16> MemberOrder;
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
