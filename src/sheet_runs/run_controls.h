// The creation run's controls on the main window: its stop button and the
// caption timer of best-shift runs. The run hears the stop at its host's
// next poll (gFlags.StopFlag into the context's StopFlag).
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

// The stop button: asks "中止しますか？" (title "中止"); Yes sets StopFlag
// and disables the button.
void cmd停止_MouseUp();
// The caption timer's tick (every second while a run is busy): the
// best-shift caption while a run is in progress, nothing otherwise.
void Timer_Caption_Timer();
// The caption a best-shift run shows elapsedMs after its start.
QString BestShiftCaption(int count, int ok, int ng, float limitMinutes, qint64 elapsedMs, qint32 series);

}  // namespace ros
