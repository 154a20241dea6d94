/*
 * Goes through the members in row order, offers those with planned hours above zero each kind in
 * turn, and writes a cell and its tallies together. A placement needs a free, unreserved cell and
 * no refusal from 不可理由. Hours are not compared here, so that test alone holds a member back from
 * further shifts. A stop takes effect between kinds, after the current kind's days are done.
 */
#include "engine/work_hours.h"

#include "model/day_counting.h"
#include "engine/pass_support.h"
#include "engine/run_host.h"
#include "engine/work_day_adjust.h"
#include "model/assignment_check.h"
#include "model/creation_conditions.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/run_context.h"

namespace ros {

namespace {

// A day outside Holiday_Flag counts as no holiday. The sign is tested before the cast, which would
// turn -1 into a huge index.
inline bool holiday(const Problem& p, int d)
{
    return d >= 0 && static_cast<size_t>(d) < p.Holiday_Flag.size() && p.Holiday_Flag[static_cast<size_t>(d)] != 0;
}

inline float plannedHours(const Problem& p, int m)
{
    return static_cast<float>(cellNumber(p.Member_Table.get(m, mcol::予定総勤務時間)));
}

}  // namespace

int AdjustWorkHours(const Problem& p, Roster& r, RunContext& c, bool avoidSingles, const std::vector<qint32>& kinds,
                    PassProgress* progress)
{
    if (!p.settings.Sw_勤務時間調整 || c.StopFlag) return 0;
    if (progress) {
        progress->message(QStringLiteral("勤務時間調整中・・"));
        progress->range(0, std::max(1, p.Mem_Cnt));
        progress->show();
    }
    YieldToEvents(c);
    RunHost& host = HostOf(c);
    host.notice(QStringLiteral("勤務時間調整中"));
    if (kinds.size() <= 1) {
        if (progress) progress->hide();
        host.notice(QString());
        return 0;
    }
    CandidateDays days;
    QString why;
    for (int m = 1; m <= p.Mem_Cnt && !c.StopFlag; ++m) {
        if (!(plannedHours(p, m) > 0)) continue;
        if (progress) progress->value(m);
        for (size_t e = 1; e < kinds.size() && !c.StopFlag; ++e) {
            const qint32 s = kinds[e];
            // The order is built once per member and kind, so a surplus changed by a placement
            // below counts only from the next build on.
            CandidateDayList(p, r, c, days);
            for (int k = 1; k <= days.n; ++k) {
                const int d = days.day[static_cast<size_t>(k)];
                // A cell outside the table reads as -1, which is neither empty nor above 0, and is
                // passed over.
                const qint32 old = r.Time_Table.get(m, d, -1);
                if (old != 0 && !(old > 0 && isRest(p.rules, old))) continue;
                // A reserved cell (a requested day off included) stays.
                if (r.Reserve_Table.get(m, d, 0) != 0 || p.Reserve_Flag.get(m, d, 0) != 0) continue;
                if (holiday(p, d) && p.settings.Sw_休日対象外) continue;
                why.clear();
                if (不可理由(p, r, c, s, d, m, p.Day_Cnt, why) != 0 || !why.isEmpty()) continue;
                if (avoidSingles && !isRest(p.rules, s)) {
                    if (!SingleDayRisk(p, r, m, d)) break;
                    continue;
                }
                // The replaced rest kind leaves the tallies first; otherwise it would stay counted
                // beside the new shift.
                if (old != 0) TallyCell(p, r, m, old, d, -1);
                r.Time_Table(m, d) = s;
                TallyCell(p, r, m, s, d, 1);
            }
            YieldToEvents(c);
        }
    }
    if (progress) progress->hide();
    QString text;
    const int result = static_cast<int>(WorkDayDeviationReport(p, r, text));
    host.notice(QString());
    return result;
}

}  // namespace ros
