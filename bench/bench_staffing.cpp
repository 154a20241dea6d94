// Speed of the staffing window on a workplace of 150 members: the ward
// sample with its 30 members copied four more times under new IDs (with
// their combination-rule memberships), then the editor's load, the whole
// window's opening (offscreen) and 保存, each timed over a few rounds.
//
// QT_QPA_PLATFORM=offscreen build/bench/bench_staffing [ward database file]
#include "common/state.h"
#include "editors/requirements/staffing_editor.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "platform/db/connection.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "support/build_paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace ros;

namespace {

const char* kDefaultPassword = "ZA460735";

// Every question answered with its default button.
class DefaultUi final : public Ui {
public:
    int msgBox(const MsgBoxRequest& r) override { return defaultAnswer(r.buttons); }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override
    {
        if (cancelled) *cancelled = false;
        return r.defaultText;
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

template <class Fn>
double bestMs(int rounds, Fn fn)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = qMin(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DefaultUi ui;
    setUi(&ui);
    QTemporaryDir tmp;
    gPaths.MyPath = tmp.path();
    gPaths.Db_Password = QString::fromLatin1(kDefaultPassword);
    const QString appDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    QDir().mkpath(tmp.path() + QStringLiteral("/parts"));
    QFile::copy(appDir + QStringLiteral("/parts/lunar-solar-calendar.txt"), tmp.path() + QStringLiteral("/parts/lunar-solar-calendar.txt"));
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : BuildAppDir(u"/rezevu/病棟_30名.mdb");
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("ward150.mdb");
    const QString work = QDir(tmp.path()).filePath(gPaths.DbName);
    if (!QFile::copy(source, work)) {
        std::fprintf(stderr, "no ward database at %s\n", qPrintable(source));
        return 1;
    }
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
    QString path = work;
    if (OpenCn(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(work));
        return 1;
    }
    // 30 members become 150: four copies under IDs + 10000 k.
    for (int k = 1; k <= 4; ++k) {
        Cn().execute(QStringLiteral("CREATE TEMP TABLE copy AS SELECT * FROM \"T_名簿\""));
        Cn().execute(QStringLiteral("UPDATE copy SET \"ID\" = \"ID\" + ?1"), {Value(10000 * k)});
        Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" SELECT * FROM copy WHERE \"ID\" < 10000 + ?1"), {Value(10000 * k)});
        Cn().execute(QStringLiteral("DROP TABLE copy"));
        Cn().execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Sub\" (\"No\", \"Id\") SELECT \"No\", \"Id\" + ?1 FROM \"T_Work_組み合せ条件_Sub\" WHERE \"Id\" < 10000"),
                     {Value(10000 * k)});
    }
    ReadPrimeData();
    std::printf("members: %d, days: %d, kinds: %d\n", gModel.Mem_Cnt, gModel.Day_Cnt, gModel.Type_Cnt);

    const int rounds = 5;
    const double load = bestMs(rounds, [] {
        StaffingEditor e;
        e.load();
    });
    const double loadTab5 = bestMs(rounds, [] {
        StaffingEditor e;
        e.load();
        e.selectTab(5);
    });
    const double save = bestMs(rounds, [] {
        StaffingEditor e;
        e.load();
        e.selectTab(5);
        e.daily.setTextMatrix(5, 5, QStringLiteral("4"));
        e.saveAll();
    });
    const double window = bestMs(rounds, [] {
        frm要員設定 w;
        w.show();
        QApplication::processEvents();
        w.unloadSavingSize();
    });
    std::printf("editor load: %.1f ms\n", load);
    std::printf("editor load + individual tab: %.1f ms\n", loadTab5);
    std::printf("load + save (one transaction): %.1f ms (save alone about %.1f ms)\n", save, save - loadTab5);
    std::printf("window opened and shown: %.1f ms\n", window);
    CloseAllCn();
    return 0;
}
