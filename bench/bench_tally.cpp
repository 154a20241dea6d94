// Speed of the tally window's crosstabs on the ward sample as the build ships it
// over its three stored months (October to December 2026): each crosstab
// run and pivoted, its list texts built, and the whole list tab filled in
// the window (query, texts, items, fitted widths).
//
// build/bench/bench_tally [runs]
#include "bench_workplace.h"
#include "bench_measure.h"

#include "common/state.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "platform/db/recordset.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "reports/tally_lists.h"
#include "reports/tally_queries.h"
#include "reports/tally_window_ui.h"
#include "store/connections.h"
#include "store/password_file.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

using namespace ros;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir tmp;
    FakeClock fake;
    ScopedClock scoped(&fake);
    bench::QuietUi quiet;
    ScopedUi scopedUi(&quiet);
    gPaths.MyPath = tmp.path();
    if (!bench::OpenWorkplaceCopy(bench::WardSamplePath(), tmp.path(), QStringLiteral("ward.mdb"))) return 1;
    勤務種別読込();
    gModel.作成年 = 2026;
    gModel.作成月 = 10;
    gModel.基準開始日 = 1;

    const TallyRange quarter{QDate(2026, 10, 1), QDate(2026, 12, 31)};
    struct Kind {
        const char* name;
        schema::Crosstab kind;
        const char* choice;
    } kinds[] = {{"勤務日数", schema::Crosstab::勤務日数, ""}, {"勤務時間", schema::Crosstab::勤務時間, ""},
                 {"種別日数", schema::Crosstab::種別日数, ""}, {"種別曜日 *", schema::Crosstab::種別曜日, "*"},
                 {"休日勤務", schema::Crosstab::休日勤務, ""},  {"休み曜日", schema::Crosstab::休み曜日, ""}};
    std::printf("ward sample, 3 stored months (2760 rows), %d runs each\n", runs);
    for (const Kind& k : kinds) {
        db::Recordset rs;
        const schema::CrosstabQuery q = schema::crosstabQuery(k.kind, QString::fromUtf8(k.choice));
        size_t rows = 0;
        const QByteArray label = QByteArray("crosstab + list texts: ") + k.name;
        bench::measure(label.constData(), runs, [&](int) {
            const schema::CrosstabResult r = RunCrosstab(Cn(), rs, q, quarter);
            rows = BuildListFill(r.columns, r.rows).rows.size();
        });
        if (rows != 30) std::fprintf(stderr, "  unexpected row count %zu\n", rows);
    }
    frm集計 w;
    w.Form_Load();
    w.Timer_Bigin_Timer();
    for (int tab = 2; tab <= 7; ++tab) {
        w.TabStrip1->setCurrentIndex(tab);
        const QByteArray label = QByteArray("window list fill, tab ") + QByteArray::number(tab);
        bench::measure(label.constData(), runs, [&](int i) {
            // alternate the last day so that every call runs the fill
            w.DTP[tab][1]->setDate(i % 2 ? QDate(2026, 12, 31) : QDate(2026, 12, 30));
        });
    }
    w.close();
    CloseAllCn();
    return 0;
}
