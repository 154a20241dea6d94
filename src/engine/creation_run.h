// The creation run's controls that need no sheet: the stop button, the
// caption timer of best-shift runs, the choice of the best-shift candidate
// to restore and best-shift mode as the run sees it. The request of the
// create button, the start button, the end of the run and the restore
// itself are in sheet_runs/creation.h.
#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace ros {

// The stop button: asks "中止しますか？" (title "中止"); Yes sets StopFlag
// and disables the button.
void cmd停止_MouseUp();
// The caption timer's tick (every second while a run is busy).
void Timer_Caption_Timer();
// The caption a best-shift run shows elapsedMs after its start.
QString BestShiftCaption(int count, int ok, int ng, float limitMinutes, qint64 elapsedMs, qint32 series);

// Best-shift restore.
// The candidate to restore of (ranking value text, warning mark) pairs,
// numbered from 1: the smallest value without a mark, else the smallest,
// else 1.
int BestShiftChoice(const std::vector<std::pair<QString, QString>>& candidates);
int BestShiftList();

// Best-shift mode as the run sees it: the setting, as long as the store
// of candidates exists.
bool BestShiftModeOn();

}  // namespace ros
