/*
 * Serves the windows around a creation run: notices told once, the stop request, the progress
 * caption and the pick of the best-shift candidate to restore. Stopping is only a request, left in
 * gFlags.StopFlag for other code to act on. The caption and the pick read the same optimiser
 * hooks; the caption also needs the start tick in gCreation.
 */
#include "engine/creation_run.h"

#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "engine/creation.h"
#include "engine/creation_state.h"
#include "model/day_counting.h"
#include "engine/random_swap.h"
#include "engine/scans.h"
#include "engine/work_day_adjust.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "common/not_built.h"
#include "model/creation_conditions.h"
#include "model/comb_rules.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/roster_utils.h"
#include "model/prime_loader.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/log_viewer.h"
#include "common/logs.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ros {

CreationState gCreation;

void NotBuiltOncePerRun(const QString& feature)
{
    if (gCreation.told.contains(feature)) return;
    // Recorded before NotBuilt is called, so that a repeat for the same feature returns at once
    // even if it comes while the first is being told.
    gCreation.told.insert(feature);
    NotBuilt(feature);
}

bool BestShiftModeOn() { return gSettings.ベストシフト != 0 && optimiser().bestShiftStoreBuilt(); }

// --- the stop button and the caption

void cmd停止_MouseUp()
{
    if (MsgBox(QStringLiteral("中止しますか？"), btn::YesNo | btn::DefaultButton2, QStringLiteral("中止")) != answer::Yes)
        return;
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
    // Whole minutes left, rounded down: a limit of 10 minutes with 90000 ms gone gives (600 - 90)
    // / 60 = 8.5, shown as 8. Past the limit the figure is negative.
    const double left = std::floor((static_cast<double>(limitMinutes) * 60.0 - elapsed) / 60.0);
    c += QStringLiteral(" 残") + QString::number(static_cast<qint64>(left));
    if (series < 0) c += QStringLiteral(" r=") + QString::number(series);
    return c;
}

void Timer_Caption_Timer()
{
    if (gSettings.ベストシフト != 1) return;
    const OptimiserHooks& o = optimiser();
    runHost().setMainCaption(BestShiftCaption(o.BestShiftCount(), o.BestShiftOkCount(), o.BestShiftNgCount(),
                                              gSettings.作成時間上限, clock().msecs() - gCreation.StartTick,
                                              gRun.乱数系列));
}

// --- reload sequences and adjustments
int BestShiftChoice(const std::vector<std::pair<QString, QString>>& c)
{
    const auto value = [](const QString& t) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    // The first pass takes unmarked candidates only. The strict comparison keeps the earliest of
    // equal values, and text that is not a number ranks as 0. For (5, unmarked), (3, marked), (5,
    // unmarked) the answer is 1.
    int choice = 0;
    double best = 999999;
    for (size_t i = 0; i < c.size(); ++i) {
        const double v = value(c[i].first);
        if (c[i].second.isEmpty() && v < best) {
            best = v;
            choice = static_cast<int>(i) + 1;
        }
    }
    if (choice == 0) {
        best = 999999;
        for (size_t i = 0; i < c.size(); ++i) {
            const double v = value(c[i].first);
            if (v < best) {
                best = v;
                choice = static_cast<int>(i) + 1;
            }
        }
    }
    // An empty list also ends here with 1, so the result does not prove that such a candidate
    // exists.
    return choice == 0 ? 1 : choice;
}

int BestShiftList()
{
    const OptimiserHooks& o = optimiser();
    std::vector<std::pair<QString, QString>> c;
    // Candidates are read from 1 but stored from index 0; BestShiftChoice adds the 1 back.
    for (int i = 1; i <= o.BestShiftCount(); ++i) c.emplace_back(o.BestShiftValue(i), o.BestShiftMark(i));
    return BestShiftChoice(c);
}

}  // namespace ros
