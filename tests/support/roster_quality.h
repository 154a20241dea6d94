// The figures by which a finished roster is judged, shared by the creation
// benchmark and the tests: staffing shortfall, members off their plan, and
// the broken hard rules the rule scans find (a week over the weekly limit
// counted once, not by the weekly test's cell findings); the benchmark's
// count also has a required follow-up missing where a forbidden pattern
// stands in the way, and the members below a minimum count.
#pragma once

#include "model/day_counting.h"
#include "engine/count_minimum.h"
#include "engine/scans.h"
#include "model/comb_rules.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/roster_utils.h"
#include "model/shift_kinds.h"

#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "sheet_runs/repairs.h"

#include <QString>

#include <algorithm>

namespace ros::bench {

struct Quality {
    int shortfall = 0;       // person-days below the requirement
    int membersOffPlan = 0;  // members whose work days miss the plan
    int hardViolations = 0;  // findings of the rule scans
};

inline int reportLines(const QString& text)
{
    int n = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

// The rule scan's findings less its weekly ones: the weekly test's
// over-plan clause (a member whose work-day value is over the plan) is the
// fill's guard and flags every work cell of that member; the weeks are
// counted by WeeksOverLimit instead.
inline QString ScanFindingsButWeekly(const QString& scan)
{
    QString out;
    for (const QString& line : scan.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty() && !line.contains(QStringLiteral("週間勤務日数不可"))) out += line + QStringLiteral("\r\n");
    return out;
}

// Member-weeks whose work days are over the weekly limit (週間勤務日数上限,
// weeks from 基点曜日; the first week with the previous period's days), a
// week whose reserved work days alone are over the limit left out (the
// reservations force it). With text, one line per week.
inline int WeeksOverLimit(QString* text = nullptr)
{
    const Problem& p = CurrentProblem();
    const Roster& r = CurrentRoster();
    const int limit = p.settings.週間勤務日数上限;
    if (limit <= 0) return 0;
    int found = 0;
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        int d = 1;
        while (d <= p.Day_Cnt) {
            int base = p.settings.基点曜日 + 1;
            const int start = WeekStartDay(p, d, base);
            const int n = WeeklyCount(p, r, m, d, base, 0, -1);
            int reserved = 0;
            for (int e = std::max(start, 1); e <= std::min(start + 6, p.Day_Cnt); ++e) {
                const qint32 v = p.Reserve_Flag.get(m, e, 0);
                if (v > 0 && v < 100 && !IsRestShift(v)) ++reserved;
            }
            if (n > limit && reserved <= limit) {
                ++found;
                if (text)
                    *text += QStringLiteral("week over the limit: row %1 from day %2, %3 work days\n").arg(m).arg(start).arg(n);
            }
            d = start + 7;
        }
    }
    return found;
}

// Required next-day shifts that are missing, a follow-up that a forbidden
// pattern stands in the way of included (the menu's report leaves those
// out; a finished roster still breaks the pair).
inline QString RequiredPairsBroken()
{
    RunScope scope;
    return HissuPatternScan(CurrentProblem(), CurrentRoster(), scope.ctx(), true);
}

// Members below a kind's minimum count or a group minimum, one per line of
// the two reports.
inline int MembersBelowMinimum(QString* text = nullptr)
{
    int n = 0;
    for (const QString& report : {勤務回数下限不足(CurrentProblem(), CurrentRoster()), 勤務回数下限Grp不足(CurrentProblem(), CurrentRoster())})
        for (const QString& line : report.split(QStringLiteral("\r\n")))
            if (line.contains(QStringLiteral(" 不足:"))) {
                ++n;
                if (text) *text += QStringLiteral("below a minimum count: ") + line.trimmed() + QLatin1Char('\n');
            }
    return n;
}

// everyRule (the benchmark's count) adds the members below a minimum count
// and the required follow-ups that a forbidden pattern stands in the way
// of, which the menu's report of required patterns leaves out.
inline Quality MeasureQuality(bool everyRule = false)
{
    const RosterModel& md = gModel;
    Quality q;
    for (int d = 1; d <= md.Day_Cnt; ++d)
        for (int k = 1; k <= md.Type_Cnt; ++k) {
            const int short_ = md.Require_Table.get(k, d, 0) - CountShiftOnDay(ShiftNoAt(k), d);
            if (short_ > 0) q.shortfall += short_;
        }
    for (int m = 1; m <= md.Mem_Rows; ++m)
        if (WorkDayDeviation(m) != 0) ++q.membersOffPlan;
    int to = -1, from = -1;
    q.hardViolations += reportLines(ScanFindingsButWeekly(RuleViolationScan(to, from)));
    q.hardViolations += WeeksOverLimit();
    if (everyRule) {
        q.hardViolations += reportLines(RequiredPairsBroken());
        q.hardViolations += MembersBelowMinimum();
    } else {
        q.hardViolations += reportLines(HissuPatternScan(true));
    }
    std::vector<WorkRunEntry> runs;
    q.hardViolations += ConsecutiveWorkScan(runs, true);
    for (int d = 1; d <= md.Day_Cnt; ++d) {
        if (メンバー組合せ判定(0, d) != 0) ++q.hardViolations;
        QString detail;
        if (必須メンバー判定(d, detail) == 0) ++q.hardViolations;
    }
    return q;
}

// The findings behind hardViolations, as text.
inline QString QualityReport(bool everyRule = false)
{
    const RosterModel& md = gModel;
    QString out;
    int to = -1, from = -1;
    out += ScanFindingsButWeekly(RuleViolationScan(to, from));
    WeeksOverLimit(&out);
    if (everyRule) {
        out += RequiredPairsBroken();
        MembersBelowMinimum(&out);
    } else {
        out += HissuPatternScan(true);
    }
    std::vector<WorkRunEntry> runs;
    ConsecutiveWorkScan(runs, true);
    for (const WorkRunEntry& e : runs)
        out += QStringLiteral("work run: row %1 from day %2, %3 days\n").arg(e.m).arg(e.first).arg(e.length);
    for (int d = 1; d <= md.Day_Cnt; ++d) {
        if (メンバー組合せ判定(0, d) != 0) out += QStringLiteral("forbidden combination on day %1\n").arg(d);
        QString detail;
        if (必須メンバー判定(d, detail) == 0) out += QStringLiteral("required members on day %1: %2\n").arg(d).arg(detail);
    }
    return out;
}

// The roster as lines "ID,day,shift" (nothing after the comma for an empty
// cell).
inline QString RosterCsv()
{
    const RosterModel& md = gModel;
    QString out;
    for (int m = 1; m <= md.Mem_Rows; ++m)
        for (int d = 1; d <= md.Day_Cnt; ++d) {
            const qint32 s = md.Time_Table.get(m, d, 0);
            out += QString::number(MemberIdOf(m)) + QLatin1Char(',') + QString::number(d) + QLatin1Char(',') +
                   (s > 0 ? QString::number(s) : QString()) + QLatin1Char('\n');
        }
    return out;
}

}  // namespace ros::bench
