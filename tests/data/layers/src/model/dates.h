// The period's dates as text: on a run's own problem, and the old form on
// the loaded model.
#pragma once

QString FormatPeriodDate(const Problem& p, int d, const QString& format);
QString FormatPeriodDate(int d, const QString& format);
