// The counters of a creation run that the rule checks and reports read:
// a run keeps them in its context (RunContext), the windows' copy is gRun
// (common/state.h).
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

struct RunState {
    qint32 TrialNo = 0;
    qint32 RetryNo = 0;
    qint32 BestTryNo = 0;
    bool StaffSecured = false;
    // Result of the current pass: -1 while an attempt runs (and after the
    // roster is cleared), 1 success, 0 failure.
    qint32 CreateResult = 0;
    QString ShortageMsg;
    qint32 乱数系列 = 1;  // the random-series setting (negative: repeatable)
};

}  // namespace ros
