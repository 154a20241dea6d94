/*
 * Lets the user stop a creation run and shows its progress in the window caption. The stop handler
 * changes nothing in the run directly: it leaves a flag for the run to notice. The timer handler
 * only reads the run's shared state and the optimiser's counters, and hands the numbers to a
 * function that builds the text from its arguments alone.
 */
#include "sheet_runs/run_controls.h"

#include "common/main_window_services.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "model/model_state.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_optimiser.h"

#include <cmath>

namespace ros {

void cmd停止_MouseUp()
{
    if (MsgBox(QStringLiteral("中止しますか？"), btn::YesNo | btn::DefaultButton2, QStringLiteral("中止")) != answer::Yes)
        return;
    // Set before events are pumped, so whatever DoEvents handles already sees the stop.
    gFlags.StopFlag = true;
    DoEvents();
    mainWindow().SetMenuEnabled(QStringLiteral("cmd停止"), false);
}

QString BestShiftCaption(int count, int ok, int ng, float limitMinutes, qint64 elapsedMs, qint32 series)
{
    QString c = QStringLiteral("★ ベストシフト ") + QString::number(count + 1) + QStringLiteral("th");
    if (ok > 0) c += QStringLiteral(" ok=") + QString::number(ok);
    if (ng > 0) c += QStringLiteral(" ?=") + QString::number(ng);
    const double elapsed = static_cast<double>(elapsedMs) / 1000.0;
    // Whole minutes left, rounded down: with a limit of 10 and 90000 ms elapsed, (600 - 90) / 60 =
    // 8.5 shows 8.
    const double left = std::floor((static_cast<double>(limitMinutes) * 60.0 - elapsed) / 60.0);
    c += QStringLiteral(" 残") + QString::number(static_cast<qint64>(left));
    if (series < 0) c += QStringLiteral(" r=") + QString::number(series);
    return c;
}

void Timer_Caption_Timer()
{
    // Only a run in progress has a caption of its own: a tick before the
    // run begins or after it has left its roster (the title put back)
    // changes nothing.
    if (gSettings.ベストシフト != 1 || !gCreation.running) return;
    const OptimiserHooks& o = optimiser();
    runHost().setMainCaption(BestShiftCaption(o.BestShiftCount(), o.BestShiftOkCount(), o.BestShiftNgCount(),
                                              gSettings.作成時間上限, clock().msecs() - gCreation.StartTick,
                                              gRun.乱数系列));
}

}  // namespace ros
