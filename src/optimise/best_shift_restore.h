// The best-shift list's restore draws the chosen candidate on the roster
// sheet, which the optimiser does not reach: the layer that drives the
// sheet installs the two steps at start-up. Until then a restore tells
// that it is missing and restores nothing.
#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace ros {

struct BestShiftRestoreSteps {
    // Candidate n into the model and the sheet; true when it was restored.
    std::function<bool(int n)> restore;
    // The sheet's abbreviations, colours and reservation frames after a
    // restore; the outcome text ("成功" / "失敗") has no effect.
    std::function<void(const QString& outcome)> finish;
};

void setBestShiftRestore(BestShiftRestoreSteps steps);

// The installed steps.
bool RestoreBestShiftCandidate(int n);
void FinishRestoredRoster(const QString& outcome);

// The candidate to restore of (ranking value text, warning mark) pairs,
// numbered from 1: the smallest value without a mark, else the smallest,
// else 1.
int BestShiftChoice(const std::vector<std::pair<QString, QString>>& candidates);

}  // namespace ros
