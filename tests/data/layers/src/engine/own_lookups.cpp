// An engine file that calls the look-ups on the run's own problem, one that
// falls back to the loaded model, member functions of the same names, and
// names the loaded forms only in comments and literals: let through.
// MemberNameOf(m), PlannedDaysOf(m), GetPeriodStartDate()
#include "model/dates.h"
#include "model/lookups.h"

void pass(const Problem& p, RunContext& c, const Report& report, int m, int d)
{
    use(MemberNameOf(p, m), PlannedDaysOf(p, c, m), GetPeriodStartDate(p), ReservedShift(p, m, d, true));
    use(KindNameOrLoaded(p, 3), c.MemberNameOf(m), report.GetPeriodStartDate(), report->PlannedDaysOf(m));
    use(Lookups::ShiftNameOf(3), QStringLiteral("GetPeriodStartDate()"), 'm', FormatPeriodDate(p, d, QString()));
}
