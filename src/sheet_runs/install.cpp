#include "sheet_runs/install.h"

#include "engine/run_host.h"
#include "optimise/best_shift_restore.h"
#include "sheet_runs/creation.h"
#include "sheet_runs/host.h"

namespace ros {

void installSheetRuns()
{
    setFallbackRunHost(&sheetRunHost());
    setBestShiftRestore({&RestoreBestShiftNo, &作成後処理});
}

}  // namespace ros
