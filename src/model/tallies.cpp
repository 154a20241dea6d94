#include "model/tallies.h"

#include "model/model_state.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"

namespace ros {

void メンバー集計設定(int p, qint32 q, int d, int c)
{
    RosterModel& m = gModel;
    if (p < 0 || p > m.Member_Sum.rowUpper()) return;
    // Column q exists for shift numbers only (1..31, and 0 for rests);
    // column 32 counts every entry.
    if (q >= 0 && q <= lim::ShiftKinds) m.Member_Sum(p, q) += static_cast<float>(c);
    if (m.Member_Sum.colUpper() >= 32) m.Member_Sum(p, 32) += static_cast<float>(c);
    // A rest (0, a kind whose 区分 is 0, any number that names no kind)
    // stops here.
    const int pos = q == 0 ? 0 : ShiftPosOf(q);
    if (pos == 0) return;
    const float dayValue = static_cast<float>(cellNumber(m.Type_Table.get(pos, tcol::区分)));
    if (dayValue == 0) return;
    const float hours = static_cast<float>(cellNumber(m.Type_Table.get(pos, tcol::勤務時間)));
    const size_t i = static_cast<size_t>(p);
    if (i < m.Member_DaySum.size()) m.Member_DaySum[i] += static_cast<float>(c) * dayValue;
    const qint16 hol = (d >= 0 && static_cast<size_t>(d) < m.Holiday_Flag.size()) ? m.Holiday_Flag[static_cast<size_t>(d)] : 0;
    const float sign = hol > 0 ? 1.0f : (hol < 0 ? -1.0f : 0.0f);
    if (i < m.Member_Sum_K.size()) m.Member_Sum_K[i] += static_cast<float>(c) * sign;
    if (i < m.Member_Hours.size()) m.Member_Hours[i] += static_cast<float>(c) * hours;
}

void メンバー集計設定(const Problem& pr, Roster& r, int p, qint32 q, int d, int c) { TallyCell(pr, r, p, q, d, c); }

}  // namespace ros
