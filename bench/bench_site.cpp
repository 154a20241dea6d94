// Speed of publishing the whole site for the ward sample as the build ships it:
// every section chosen, the roster filled, the real windows drawn offscreen.
// The run's fixed waits pass on a fake clock, so the time is the work
// itself: pictures drawn and converted, editor windows opened, pages written.
//
// build/bench/bench_site [runs] [selection]
#include "bench_workplace.h"
#include "common/state.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/os/clock.h"
#include "platform/os/value_utils.h"
#include "common/flex_grid_ui.h"
#include "reports/site_windows_ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ros;

// Keeps the run from starting a browser.
class UrlSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl&) {}
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString selection = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("11111111111");
    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    QTemporaryDir tmp;
    FakeClock fake;
    ScopedClock scoped(&fake);
    gPaths.MyPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    if (!bench::OpenWorkplaceCopy(bench::WardSamplePath(), tmp.path(), QStringLiteral("ward.mdb"))) return 1;
    OpenRosterWorkbook();
    作業配列初期化();
    ReadPrimeData();
    作成条件読込(true);
    強制情報更新(true);
    const xl::Range table = xlBook->name(QStringLiteral("Time_Table"));
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
    強制情報更新(false);
    OpenCn();
    SetPublishingPeers({{},
                        [] {
                            QPointer<frm要員設定> p(new frm要員設定());
                            return SitePictureWindow{p.data(), [p](int tab) { if (p) p->selectTab(tab); },
                                                     [p](int part) -> QWidget* {
                                                         if (!p) return nullptr;
                                                         return part < 0 ? static_cast<QWidget*>(p->dailyGrid()) : p->tabPage(part);
                                                     },
                                                     [p] { if (p) { p->unloadSavingSize(); delete p.data(); } }};
                        },
                        [] {
                            QPointer<frm動作設定> p(new frm動作設定());
                            return SitePictureWindow{p.data(), [p](int tab) { if (p) p->selectTab(tab); },
                                                     [p](int part) -> QWidget* { return p ? p->page(part + 1) : nullptr; },
                                                     [p] { if (p) { p->cmdClose_Click(0); delete p.data(); } }};
                        }});
    const QString out = QDir(tmp.path()).filePath(QStringLiteral("site"));
    QDir().mkpath(out);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        OpenCn();
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out));
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(selection));
        ReadPrimeData();
        QLabel picture;
        QtSiteWindows windows(nullptr, &picture);
        QElapsedTimer t;
        t.start();
        CreateWebsite(windows);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("site %s, %d members x %d days, %d kinds: median %.0f ms, best %.0f ms, worst %.0f ms (%d runs)\n",
                qPrintable(selection), gModel.Mem_Cnt, gModel.Day_Cnt, gModel.Type_Cnt, ms[ms.size() / 2], ms.front(), ms.back(), runs);
    SetPublishingPeers({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    SetCloseDbWorkbookHook(nullptr);
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return 0;
}

#include "bench_site.moc"
