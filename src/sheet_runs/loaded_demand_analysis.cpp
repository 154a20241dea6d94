/*
 * Computes the demand figures with the stored tolerance days added in, then asks for a decision on
 * them; the figures go into AnalyzeStat first because the fallback answer is derived from it.
 */
#include "sheet_runs/loaded_demand_analysis.h"

#include "common/state.h"
#include "engine/demand_analysis.h"
#include "model/problem.h"
#include "platform/os/value.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "store/recordset_access.h"

namespace ros {

double StoredToleranceDays()
{
    double sum = 0;
    if (OpenRs(QStringLiteral("SELECT \"許容日数\" FROM \"T_Work_予定休み数\"")) != 0) return 0;
    db::Recordset& rs = Rs();
    for (; !rs.eof(); rs.moveNext()) sum += cellNumber(rs.value(0));
    CloseRs();
    return sum;
}

bool RestDayAnalysis(const Problem& p)
{
    AnalyzeStat = ComputeAnalyzeStat(p, StoredToleranceDays());
    // Clears the answer of an earlier analysis before the window is asked.
    gDialog.DialogValue = Value();
    Value answer = ui().decide(QStringLiteral("frm分析結果"), Value());
    // Without the window (unattended) the countdown's own ending decides.
    if (answer.isEmpty() || answer.isNull()) answer = Value(AnalysisPreset(AnalyzeStat));
    gDialog.DialogValue = answer;
    bool ok = false;
    // Only 1 stops the creation; an answer that is not a number leaves ok false and lets it
    // continue.
    return answer.toInt64(&ok) == 1 && ok;
}

}  // namespace ros
