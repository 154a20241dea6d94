/*
 * Draws random pairs of member rows day by day and lets the swap check decide on each exchange.
 */
#include "engine/random_swap.h"

#include "common/not_built.h"
#include "engine/pass_support.h"
#include "engine/swap_check.h"
#include "model/count_limits.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {
RestWorkExchanges gRestWork = nullptr;
}  // namespace

void SetRestWorkExchanges(RestWorkExchanges f) { gRestWork = f; }

void RandomSwapPass(const Problem& p, Roster& r, RunContext& c, int L, int F, bool t, PassProgress* progress)
{
    if (L <= F) return;
    const int start = std::max(F, p.StartIdx);
    if (progress) {
        progress->message(QStringLiteral("ランダム交換中"));
        // When StartIdx lies after L the span would fall below 1, so it is held at 1: L = 5 and
        // start = 8 give -2, raised to 1.
        progress->range(1, std::max(1, L - start + 1));
        progress->value(1);
        progress->show();
    }
    // The rest/work two-day exchanges belong to the optimiser.
    if (t && !gRestWork) NotBuilt(QStringLiteral("休み勤務交換"));
    const RestWorkExchanges twoDay = t ? gRestWork : nullptr;
    const int count = p.Mem_Cnt;
    qint32 reason = 0;
    for (int d = start; d <= L && !c.StopFlag; ++d) {
        for (int i = 1; i <= count; ++i) {
            YieldToEvents(c);
            if (c.StopFlag) break;
            // Scales a draw to a row from 1 to count: 0.37 with 10 members gives 3.7, floored to
            // 3, plus 1 is row 4.
            const int a = static_cast<int>(std::floor(c.rnd(c.乱数系列) * static_cast<float>(count))) + 1;
            const int b = static_cast<int>(std::floor(c.rnd(c.乱数系列) * static_cast<float>(count))) + 1;
            // Drawing the same row twice uses up the try.
            if (a == b) continue;
            TrySwap(p, r, c, SwapMode::DayCounts, d, a, b, reason);
            // Runs whether or not the swap above was made, as its result is not read.
            if (twoDay) twoDay(p, r, c, a, d);
        }
        if (progress) {
            progress->value(d - start + 1);
            progress->show();
        }
    }
    if (progress) progress->hide();
}

}  // namespace ros
