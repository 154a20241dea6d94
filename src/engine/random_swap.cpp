#include "engine/random_swap.h"

#include "common/not_built.h"
#include "common/random_series.h"
#include "common/state.h"
#include "engine/pass_support.h"
#include "engine/swap_check.h"
#include "model/count_limits.h"
#include "model/model_state.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

void pass(int L, int F, bool t, PassProgress* progress)
{
    RosterModel& md = gModel;
    if (L <= F) return;
    const int start = std::max(F, md.StartIdx);
    if (progress) {
        progress->message(QStringLiteral("ランダム交換中"));
        progress->range(1, std::max(1, L - start + 1));
        progress->value(1);
        progress->show();
    }
    // The rest/work two-day exchanges belong to the optimiser.
    if (t) NotBuilt(QStringLiteral("休み勤務交換"));
    const int count = md.Mem_Cnt;
    qint32 reason = 0;
    for (int d = start; d <= L && !gFlags.StopFlag; ++d) {
        for (int i = 1; i <= count; ++i) {
            YieldToEvents();
            if (gFlags.StopFlag) break;
            const int a = static_cast<int>(std::floor(MyRnd(gRun.乱数系列) * static_cast<float>(count))) + 1;
            const int b = static_cast<int>(std::floor(MyRnd(gRun.乱数系列) * static_cast<float>(count))) + 1;
            if (a == b) continue;
            勤務入替(a, b, d);
            if (入替可否判定(QStringLiteral("勤務日数判定要"), d, a, b, reason) == -1) 勤務入替(a, b, d);
        }
        if (progress) {
            progress->value(d - start + 1);
            progress->show();
        }
    }
    if (progress) progress->hide();
}

}  // namespace

void RandomSwapPass(int L, int F, bool t)
{
    if (L <= F) return;
    pass(L, F, t, nullptr);
    WriteRosterRange();
}

}  // namespace ros
