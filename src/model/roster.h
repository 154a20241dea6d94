// The roster of a run: the cells and every tally that follows them. A
// plain value: copy it to try a candidate or keep a best-shift entry, and
// restore it by assignment (same shape, so no allocation). See problem.h
// for how it works with the problem and the run context.
#pragma once

#include "platform/os/array2.h"

#include <QtGlobal>

#include <vector>

namespace ros {

struct Roster {
    // Shift number by (member row, day); day 0 is the previous period's
    // last day; (151, 32).
    Array2<qint32> Time_Table;
    // Reserved shift by (member row, day), (Mem_Rows+1, Day_Cnt+1); 200 is
    // reserved but undecided. Part of the roster because the run reserves
    // the follow-up cells of a required chain as it lays them; the user's
    // own reservations stay in Problem::Reserve_Flag.
    Array2<qint32> Reserve_Table;

    // The tallies, single precision as the program has always counted them.
    Array2<float> Member_Sum;          // (151, 35); (Mem_Rows+1, 34) after 集計配列再定義
    std::vector<float> Member_DaySum;  // work-day value (区分) per member: the day sums
    std::vector<float> Member_Hours;   // hours per member
    std::vector<float> Member_Sum_K;   // holiday work days per member

    bool operator==(const Roster&) const = default;
};

}  // namespace ros
