// One candidate of an earlier best-shift run, as the best-shift list keeps
// it for ベストシフト 復元: the given roster, ranked first.
#pragma once

#include "optimise/best_shift_store.h"
#include "platform/os/array2.h"
#include "sheet_runs/loaded_optimiser.h"

namespace ros::test {

inline void KeepOneBestShiftCandidate(const Array2<qint32>& cells)
{
    BestShiftStore& st = shownBestShifts();
    st = BestShiftStore{};
    st.BestShift_Cnt = st.BestShift_OkCnt = 1;
    BestShiftFields f{};
    f[0] = QStringLiteral("1");
    st.BestShift_List.push_back(f);
    st.BestShift_Table.push_back(cells);
}

}  // namespace ros::test
