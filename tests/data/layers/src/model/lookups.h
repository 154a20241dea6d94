// The look-ups: each on a run's own problem, and the old form on the loaded
// model.
#pragma once

QString MemberNameOf(const Problem& p, int m);
QString MemberNameOf(int m);
float PlannedDaysOf(const Problem& p, const RunContext& ctx, int m);
float PlannedDaysOf(int m);
QDate GetPeriodStartDate(const Problem& p);
QDate GetPeriodStartDate();
qint32 ReservedShift(const Roster& r, int m, int d, bool raw = false);
qint32 ReservedShift(int m, int d, bool raw = false);
QString ShiftNameOf(qint32 no);
// A run's own form that falls back to the loaded model for a kind its
// problem lacks.
QString KindNameOrLoaded(const Problem& p, qint32 no);
