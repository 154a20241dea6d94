// Speed of loading a stored period back into the workbook on the ward
// sample as the build ships it: its period saved once (roster rows and the
// condition snapshot), then the list built and the period loaded again
// and again (the snapshot restored, settings and conditions reloaded, the
// roster written in one block, the workbook refreshed).
//
// build/bench/bench_stored_load [runs]
#include "bench_workplace.h"
#include "common/state.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ros;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    FakeClock fake;
    ScopedClock scoped(&fake);
    bench::QuietUi quiet;
    ScopedUi scopedUi(&quiet);
    gPaths.MyPath = tmp.path();
    if (!bench::OpenWorkplaceCopy(bench::WardSamplePath(), tmp.path(), QStringLiteral("ward.mdb"))) return 1;
    OpenRosterWorkbook();
    作業配列初期化();
    ReadPrimeData();
    作成条件読込(true);
    強制情報更新(true);
    {
        const xl::Range table = xlBook->name(QStringLiteral("Time_Table"));
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) table.cell(r, d).setValue(Value(ShiftAbbr((r + d) % 5 + 1)));
    }
    if (SaveShiftData(true, true) != 0) {
        std::fprintf(stderr, "the period could not be saved\n");
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        StoredPeriodForm form;
        form.Form_Load();
        QElapsedTimer t;
        t.start();
        if (!form.cmd読み込み_Click()) {
            std::fprintf(stderr, "the load failed\n");
            return 1;
        }
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("stored-period load, %d members x %d days: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
                gModel.Mem_Rows, gModel.Day_Cnt, ms[ms.size() / 2], ms.front(), ms.back(), runs);
    SetCloseDbWorkbookHook(nullptr);
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return 0;
}
