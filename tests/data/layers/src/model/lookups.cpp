// The look-ups' forms on the loaded model read it each in another way: by
// name, through a file-local helper, through an adapter, through another
// form of the file.
#include "model/lookups.h"

namespace ros {

namespace {
const Problem& loaded() { return gModel; }
float plannedDays(const Problem& p, int retry, int m) { return p.days(m) + (retry > 1 ? p.tolerance : 0); }
}  // namespace

QString MemberNameOf(const Problem& p, int m) { return p.name(m); }
QString MemberNameOf(int m) { return MemberNameOf(loaded(), m); }

float PlannedDaysOf(const Problem& p, const RunContext& ctx, int m) { return plannedDays(p, ctx.RetryNo, m); }
float PlannedDaysOf(int m) { return plannedDays(gModel, gRun.RetryNo, m); }

QDate GetPeriodStartDate(const Problem& p) { return p.start; }
QDate GetPeriodStartDate() { return GetPeriodStartDate(CurrentProblem()); }

qint32 ReservedShift(const Roster& r, int m, int d, bool raw) { return r.reserved(m, d, raw); }
qint32 ReservedShift(int m, int d, bool raw)
{
    // gSettings named in a comment is no read
    return ReservedShift(gModel, m, d, raw);
}

int ShiftPosOf(qint32 no) { return loaded().pos(no); }
QString ShiftNameOf(qint32 no) { return loaded().kindName(ShiftPosOf(no)); }

QString KindNameOrLoaded(const Problem& p, qint32 no) { return p.has(no) ? p.kindName(no) : ShiftNameOf(no); }

}  // namespace ros
