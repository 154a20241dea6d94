// Speed of the full workbook refresh on a 150-member roster sheet: the ward
// sample as the build ships it with its 30 members copied four more times
// (new IDs, same groups), the previous period shown, reserved cells framed.
//
// build/bench/bench_refresh [runs]
#include "bench_workplace.h"
#include "common/change_keys.h"
#include "common/main_window_services.h"
#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ros;

// Enlarges a temporary copy of the ward sample to 150 members, opens the roster workbook on it and
// times repeated full refreshes. The database rows and settings are written before the workbook is
// opened and the model is loaded, so the refreshes run on the enlarged ward. The first refresh is
// called with true and later ones with false; all of them enter the figures.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, which picks its platform plugin then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // At least one run, since the figures below index into ms; text that is no number gives 0 and
    // so becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    FakeClock fake;
    // Declared after fake, so it is destroyed first and never outlives the clock it points to.
    ScopedClock scoped(&fake);
    gPaths.MyPath = tmp.path();
    if (!bench::OpenWorkplaceCopy(bench::WardSamplePath(), tmp.path(), QStringLiteral("ward150.mdb"))) return 1;
    // The limit on ID picks the original rows only; without it the second pass would copy the
    // first pass's copies too. Example: ID 12 becomes 10012, 20012, 30012 and 40012.
    for (int k = 1; k <= 4; ++k)
        Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"並び順\", \"氏名\", \"フリガナ\", \"グループNo\") "
                                    "SELECT \"ID\" + ?1, 0, \"並び順\" + ?2, \"氏名\" || ?3, \"フリガナ\", \"グループNo\" "
                                    "FROM \"T_名簿\" WHERE \"ID\" < 10000 AND \"除外\" = 0"),
                     {Value(10000 * k), Value(100 * k), Value(QString::number(k))});
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(-1));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"), Value(3));
    OpenRosterWorkbook();
    作業配列初期化();
    ReadPrimeData();
    作成条件読込(true);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        強制情報更新(i == 0);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    // Sorted so that front, back and middle give best, worst and median; an even number of runs
    // takes the upper of the two middle values.
    std::sort(ms.begin(), ms.end());
    std::printf("full refresh, %d members x %d days: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
                gModel.Mem_Rows, gModel.Day_Cnt, ms[ms.size() / 2], ms.front(), ms.back(), runs);
    SetCloseDbWorkbookHook(nullptr);
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return 0;
}
