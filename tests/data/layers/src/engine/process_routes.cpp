// An engine file that reaches process-wide objects by every way other than
// their names: refused once for each.
#include "model/model_state.h"
#include "common/state.h"

void pass(const Problem& p, RunContext& c, qint32 kind)
{
    VbRandom& gen = seriesGenerator ();
    const bool best = optimiser( ).bestShiftStoreBuilt();
    processingPanel().poll();
    optimisePanel().load(host);
    DoEvents();
    PollRun();
    RunHost& quiet = headlessRunHost();
    runHost().notice(text);
    shownBestShifts().BestShift_Cnt = 0;
    optimiserStats().passes += 1;
    gStats.passes += 1;
    gLastEvents = 0;
    const QString abbr = ShiftAbbr(cellInt(p.Type_Table.get(kind, col)));
}
