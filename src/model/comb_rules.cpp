/*
 * Judges prohibited and mandatory member combinations on one day by walking the compiled rules
 * from index 1 and counting the listed members whose roster cell holds the rule's shift. The
 * overloads that take a problem and roster do the work, and those at the end hand them the loaded
 * model. The answers have opposite senses: -1 means refused for a prohibition but fulfilled for a
 * mandatory rule. Nothing here writes to the roster.
 */
#include "model/comb_rules.h"

#include "common/state.h"
#include "model/model_state.h"
#include "model/rule_tables.h"
#include "model/run_context.h"

namespace ros {

namespace {

bool condMet(const Problem& p, DayCond c, int pattern, int d)
{
    switch (c) {
    case DayCond::Always: return true;
    case DayCond::Never: return false;
    case DayCond::Ordinary:
    case DayCond::Holiday: {
        const auto& h = p.Holiday_Flag;
        // A day outside the flag table counts as no holiday, so Ordinary holds for it and Holiday
        // does not.
        const bool holiday = d >= 0 && static_cast<size_t>(d) < h.size() && h[static_cast<size_t>(d)] != 0;
        return c == DayCond::Holiday ? holiday : !holiday;
    }
    case DayCond::Pattern: {
        // Weekday 0 stands for a day outside 0..33 and makes the pattern fail before its table is
        // read.
        const int w = (d >= 0 && d < 34) ? p.rules.weekday[static_cast<size_t>(d)] : 0;
        return w > 0 && p.曜日別条件.get(pattern, w, 0) != 0;
    }
    }
    return false;
}

inline qint32 cellOf(const Roster& r, int m, int d) { return r.Time_Table.get(m, d, 0); }

}  // namespace

bool 曜日条件一致(const Problem& p, int d, const QString& cond, int use)
{
    if (use == 0) return true;
    const QString t = cond.trimmed();
    if (t.isEmpty() || t == QLatin1String("0")) return true;
    if (t == QStringLiteral("平")) return condMet(p, DayCond::Ordinary, 0, d);
    if (t == QStringLiteral("休")) return condMet(p, DayCond::Holiday, 0, d);
    // Code 65 less 64 makes "A" pattern 1, and "H" likewise becomes 8. Text that matches no form
    // ends in false, so its rule never applies.
    if (t.size() == 1 && t.at(0) >= QLatin1Char('A') && t.at(0) <= QLatin1Char('H'))
        return condMet(p, DayCond::Pattern, t.at(0).unicode() - 64, d);
    return false;
}

// Tests a candidate before it is placed: m's own cell is not read, and m counts as one holder of
// s.
int 組合せ禁止判定(const Problem& p, const Roster& ro, const RunContext& ctx, int m, qint32 s, int d)
{
    const RuleTables& r = p.rules;
    const size_t row = static_cast<size_t>(m);
    const bool lastPass = ctx.TrialNo >= p.settings.試行回数;
    for (size_t i = 1; i < r.ng.size(); ++i) {
        const CompiledComb& c = r.ng[i];
        if (c.shift <= 0) continue;
        if (!condMet(p, c.cond, c.pattern, d)) continue;
        if (c.shift != s && c.shift != 999) continue;
        if (row >= c.listed.size() || !c.listed[row]) continue;
        int k = 0;
        for (int e = 1; e <= c.entries; ++e) {
            const int other = c.rows[static_cast<size_t>(e)];
            if (other < 1 || other == m) continue;
            const qint32 v = cellOf(ro, other, d);
            if (c.shift == 999 ? v > 0 : v == s) ++k;
        }
        // The candidate supplies the missing one. With a count of 3, two others on the shift are
        // enough to refuse, and with a count of 1 the candidate alone is.
        if (k < c.count - 1) continue;
        // An effort rule gives way on the last pass; the rules after it
        // still apply.
        if (c.effort == 1 && lastPass) continue;
        return -1;
    }
    return 0;
}

// Judges the cells as they stand, with no candidate to add, so it compares with the full count
// where 組合せ禁止判定 uses one less.
int メンバー組合せ判定(const Problem& p, const Roster& ro, int, int d)
{
    const RuleTables& r = p.rules;
    for (size_t i = 1; i < r.ng.size(); ++i) {
        const CompiledComb& c = r.ng[i];
        if (c.shift <= 0) continue;
        int k = 0;
        for (int e = 1; e <= c.entries; ++e) {
            const int who = c.rows[static_cast<size_t>(e)];
            if (who >= 1 && who <= p.Mem_Rows && cellOf(ro, who, d) == c.shift) ++k;
        }
        if (k >= c.count) return -1;
    }
    return 0;
}

int 必須メンバー判定(const Problem& p, const Roster& ro, int d, QString& detail)
{
    const RuleTables& r = p.rules;
    const int memRows = p.Mem_Rows;
    for (size_t i = 1; i < r.must.size(); ++i) {
        const CompiledComb& c = r.must[i];
        if (c.shift < 1) continue;
        if (!condMet(p, c.cond, c.pattern, d)) continue;
        // A list shorter than the required number could not be met by any roster, so the rule is
        // passed over instead of failing every day.
        if (c.entries < c.count) continue;
        int k = 0;
        for (int e = 1; e <= c.entries && e <= memRows; ++e) {
            const int who = c.rows[static_cast<size_t>(e)];
            if (who < 1) break;
            if (cellOf(ro, who, d) == c.shift) ++k;
        }
        if (k < c.count) {
            // Rule 2 wanting two members on shift 3 with effort 0 and finding one gives
            // "2,3,2,0,1". When every rule is met, detail keeps its former content.
            detail = QString::number(i) + QLatin1Char(',') + QString::number(c.shift) + QLatin1Char(',') +
                     QString::number(c.count) + QLatin1Char(',') + QString::number(c.effort) +
                     QLatin1Char(',') + QString::number(k);
            return 0;
        }
    }
    return -1;
}

// The list counts from 1, so it needs n + 1 elements. An n of 0 or less gives 0.
int リスト内勤務人数(const Roster& ro, int d, qint32 s, const int* list, int n)
{
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (cellOf(ro, list[i], d) == s) ++k;
    return k;
}

// --- on the loaded model

bool 曜日条件一致(int d, const QString& cond, int use) { return 曜日条件一致(CurrentProblem(), d, cond, use); }

int 組合せ禁止判定(int m, qint32 s, int d)
{
    // The run context is needed for TrialNo, which decides whether effort rules give way.
    RunScope run;
    return 組合せ禁止判定(CurrentProblem(), CurrentRoster(), run.ctx(), m, s, d);
}

int メンバー組合せ判定(int m, int d) { return メンバー組合せ判定(CurrentProblem(), CurrentRoster(), m, d); }

int 必須メンバー判定(int d, QString& detail) { return 必須メンバー判定(CurrentProblem(), CurrentRoster(), d, detail); }

int リスト内勤務人数(int d, qint32 s, const int* list, int n) { return リスト内勤務人数(CurrentRoster(), d, s, list, n); }

}  // namespace ros
