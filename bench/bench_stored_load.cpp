// Speed of loading a stored period back into the workbook on the ward
// sample as the build ships it: its period saved once (roster rows and the
// condition snapshot), then the list built and the period loaded again
// and again (settings and conditions reloaded, the roster written in one
// block, the workbook refreshed); then the month before and the period
// loaded in turn (each the other month's snapshot put over the live
// tables); then the period moved to the next month in 作成日・動作設定 and
// back (the copy of the month left kept, the month entered with its own
// copy when it has one, the refresh after the window: a month with a
// stored roster loaded as stored).
//
// build/bench/bench_stored_load [runs]
#include "bench_workplace.h"
#include "app/editor_frame.h"
#include "common/state.h"
#include "editors/settings/operation_settings.h"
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
    // The list's selection (the month the workplace is on), or the row
    // that starts on `start`: the time of its load.
    const auto load = [](const QDate& start) -> double {
        StoredPeriodForm form;
        form.Form_Load();
        for (size_t i = 0; i < form.rows().size(); ++i)
            if (form.rows()[i].start == start) form.select(static_cast<int>(i));
        QElapsedTimer t;
        t.start();
        if (!form.cmd読み込み_Click()) return -1;
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    };
    const auto report = [&](const char* what, std::vector<double>& ms) {
        std::sort(ms.begin(), ms.end());
        std::printf("%s, %d members x %d days: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n", what, gModel.Mem_Rows,
                    gModel.Day_Cnt, ms[ms.size() / 2], ms.front(), ms.back(), static_cast<int>(ms.size()));
    };
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) ms.push_back(load(QDate()));
    // Another month and back: the stored month before it, then the month
    // itself again, each put over the live tables of the other.
    const QDate current(gModel.作成年, gModel.作成月, 1);
    std::vector<double> other;
    for (int i = 0; i < runs; ++i)
        for (const QDate& month : {current.addMonths(-1), current}) other.push_back(load(month));
    if (std::min(*std::min_element(ms.begin(), ms.end()), *std::min_element(other.begin(), other.end())) < 0) {
        std::fprintf(stderr, "the load failed\n");
        return 1;
    }
    // The period to the next month and back in 作成日・動作設定, each with
    // the refresh after the window.
    const auto moveTo = [](const QDate& month) -> double {
        gApp.ShiftUnsaved = false;  // nothing typed on the sheet to ask about
        QElapsedTimer t;
        t.start();
        bool moved = false;
        RunEditorFrame(
            [&] {
                OperationSettings w;
                if (!w.open() || !w.selectTab(1)) return;
                moved = (month.year() == gModel.作成年 ||
                         w.periodClick(QStringLiteral("作成年"), QString::number(month.year()))) &&
                        w.periodClick(QStringLiteral("作成月"), QString::number(month.month())) && w.close();
            },
            0);
        return moved && gModel.作成月 == month.month() ? static_cast<double>(t.nsecsElapsed()) / 1e6 : -1;
    };
    std::vector<double> periods;
    for (int i = 0; i < runs; ++i)
        for (const QDate& month : {current.addMonths(1), current}) periods.push_back(moveTo(month));
    if (*std::min_element(periods.begin(), periods.end()) < 0) {
        std::fprintf(stderr, "the period change failed\n");
        return 1;
    }
    report("stored-period load", ms);
    report("stored-period load of another month", other);
    report("period change in 作成日・動作設定 (with the refresh)", periods);
    SetCloseDbWorkbookHook(nullptr);
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return 0;
}
