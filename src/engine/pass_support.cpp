/*
 * Runs the steps between two tries of a repair: random exchanges first, then the levelling, both
 * working on the same roster in place.
 */
#include "engine/pass_support.h"

#include "engine/random_swap.h"
#include "engine/run_host.h"
#include "engine/work_day_adjust.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

#include <algorithm>

namespace ros {

void YieldToEvents(RunContext& ctx)
{
    if (ctx.host) ctx.host->poll(ctx);
}

bool LevelWorkDays(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    Array2<qint32>& table = c.creation.levelTable;
    // The table only grows and is kept between calls, so it may hold more rows than the members of
    // the current problem.
    if (table.rowUpper() < std::max(p.Mem_Cnt, 1) || table.colUpper() < 2) table.redim(std::max(p.Mem_Cnt, 1), 2);
    const bool changed = 勤務日数平準化(p, r, c, table, nullptr);
    if (changed) host.showRoster(p, r, 1, p.Day_Cnt);
    return changed;
}

void ShakeAndLevel(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (p.Day_Cnt > 1) {
        RandomSwapPass(p, r, c, p.Day_Cnt, 1, false, nullptr);
        host.showRoster(p, r, 1, p.Day_Cnt);
    }
    LevelWorkDays(p, r, c, host);
}

}  // namespace ros
