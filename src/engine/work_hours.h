// The automatic working-hour adjustment: members with planned total hours
// take more shifts, kind by kind on the days of lowest staffing surplus,
// each placement tested against the member's rules (the hours limit among
// them). Empty cells and unreserved rest-kind cells count as free; a
// reserved cell is never overwritten.
#pragma once

#include "engine/engine_types.h"
#include "engine/pass_progress.h"

#include <QtGlobal>

#include <vector>

namespace ros {

// The work-day deviation result (as AdjustWorkDays); 0 at once when
// 勤務時間調整 is off or a stop is requested. kinds as 割当勤務リスト作成
// gives them (kinds[0] not used).
int AdjustWorkHours(const Problem& p, Roster& r, RunContext& c, bool avoidSingles, const std::vector<qint32>& kinds,
                    PassProgress* progress = nullptr);

}  // namespace ros
