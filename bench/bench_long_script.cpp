// A workplace whose stored scripts are far longer than the script editor
// takes (T_基本設定.UserScriptVB and UserScriptJS of 5 MB each, as an
// earlier editor stored any paste whole) against the same workplace
// without them, side by side:
//   - the start of the program on the ward sample: build/bench/bench_startup
//     on two copies of the program folder, one with the scripts stored,
//     run in turns;
//   - 強制更新 (the full refresh of a 150-member roster, as bench_refresh),
//     in this process, the scripts stored and taken away between the runs;
//   - a click on 要員設定's script tab (the window offscreen): its time and
//     the process's peak memory while it opens.
// Prints the medians of each pair and their ratio; the last line is one
// JSON object.
//
// build/bench/bench_long_script [rounds] [--mb N] [--app DIR]
// (--app: the program folder whose start is timed, the build's by default;
// the rest runs in this process, with this build's code.)
#include "app/script_windows_ui.h"
#include "bench_workplace.h"
#include "common/state.h"
#include "editors/requirements/script_tab_slot_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "script/script_tab_ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "store/upgrade.h"
#include "bench_measure.h"
#include "copy_tree.h"
#include "support/build_paths.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace ros;

namespace {

const QString kSample = QStringLiteral("病棟_30名.mdb");

// A script of comment lines, about mb megabytes.
QString longScript(int mb)
{
    const QString line = QStringLiteral("' 貼り付けられたままのスクリプトの一行 (a line of a script pasted whole)\r\n");
    return line.repeated(qsizetype(mb) * 1024 * 1024 / line.toUtf8().size() + 1);
}

// The program folder of the build with the databases as the build ships
// them, in folder; with the scripts stored in the sample when given.
bool programFolder(const QString& appDir, const QString& folder, const QString* script)
{
    bool ok = bench::CopyTree(appDir, folder);
    for (const QString& sub : {QStringLiteral("Shift"), QStringLiteral("rezevu")}) {
        QDir(QDir(folder).filePath(sub)).removeRecursively();
        ok = ok && bench::CopyTree(BuildPristineDir(u"/") + sub, QDir(folder).filePath(sub));
    }
    QDir(QDir(folder).filePath(QStringLiteral("log"))).removeRecursively();
    if (!ok || !script) return ok;
    db::Connection cn;
    if (!cn.open(QDir(folder).filePath(QStringLiteral("rezevu/") + kSample), DefaultDbPassword()).ok()) return false;
    cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"UserScriptVB\" = ?1, \"UserScriptJS\" = ?1"), {Value(*script)});
    return true;
}

// One bench_startup run on the folder: its start → idle, in ms.
std::optional<double> startOnce(const QString& folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup"),
            {QStringLiteral("1"), QStringLiteral("--app"), folder});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup failed:\n%s\n", p.readAllStandardError().constData());
        return std::nullopt;
    }
    const QByteArray output = p.readAllStandardOutput();
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) std::printf("%s", output.constData());
    const QList<QByteArray> lines = output.trimmed().split('\n');
    const QJsonObject o = QJsonDocument::fromJson(lines.isEmpty() ? QByteArray() : lines.back()).object();
    if (!o.contains(QStringLiteral("start_to_idle_ms"))) return std::nullopt;
    return o.value(QStringLiteral("start_to_idle_ms")).toDouble();
}

void storeScripts(const QString& script)
{
    OpenedCn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"UserScriptVB\" = ?1, \"UserScriptJS\" = ?1"),
                 {script.isEmpty() ? Value::null() : Value(script)});
}

double refreshMs()
{
    QElapsedTimer t;
    t.start();
    強制情報更新(false);
    return double(t.nsecsElapsed()) / 1e6;
}

// The process's resident memory (kB): now, and the peak since the last reset.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

struct TabOpening {
    double ms = 0;
    long peakMb = 0;
    long beforeMb = 0;
};

// A click on the script tab of a fresh staffing window.
TabOpening openTab()
{
    frm要員設定 w;
    w.show();
    QApplication::processEvents();
    TabOpening r;
    r.beforeMb = statusKb("VmRSS:") / 1024;
    resetPeak();
    QElapsedTimer t;
    t.start();
    w.selectTab(4);
    QApplication::processEvents();
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.peakMb = statusKb("VmHWM:") / 1024;
    gFlags.DataChanged = 0;
    w.unloadSavingSize();
    return r;
}

void printPair(const char* what, double without, double with)
{
    std::printf("  %-34s %10.0f ms %10.0f ms %8.2fx\n", what, without, with, without > 0 ? with / without : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int mb = 5;
    const qsizetype m = args.indexOf(QStringLiteral("--mb"));
    if (m >= 0 && m + 1 < args.size()) {
        mb = std::max(1, args[m + 1].toInt());
        args.remove(m, 2);
    }
    // The program folder whose start is timed (another build's, say).
    QString appDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app"));
    const qsizetype at = args.indexOf(QStringLiteral("--app"));
    if (at >= 0 && at + 1 < args.size()) {
        appDir = QDir::cleanPath(args[at + 1]);
        args.remove(at, 2);
    }
    const int rounds = args.isEmpty() ? 3 : std::max(1, args[0].toInt());
    const QString script = longScript(mb);
    std::printf("stored scripts: %d MB each (%lld characters)\n", mb, static_cast<long long>(script.size()));
    std::fflush(stdout);
    bench::QuietUi ui;
    ScopedUi scopedUi(&ui);
    QTemporaryDir tmp;
    gPaths.MyPath = tmp.path();

    // The start, in turns.
    QTemporaryDir folders;
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
        folders.setAutoRemove(false);
        std::printf("program folders in %s\n", qPrintable(folders.path()));
    }
    const QString plain = folders.filePath(QStringLiteral("without")), stored = folders.filePath(QStringLiteral("with"));
    if (!programFolder(appDir, plain, nullptr) || !programFolder(appDir, stored, &script)) {
        std::fprintf(stderr, "cannot prepare the program folders (build the program first)\n");
        return 1;
    }
    std::vector<double> startWithout, startWith;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<double> a = startOnce(plain), b = startOnce(stored);
        if (!a || !b) return 1;
        startWithout.push_back(*a);
        startWith.push_back(*b);
        std::printf("start %d: %.0f ms without, %.0f ms with\n", i + 1, *a, *b);
        std::fflush(stdout);
    }

    // 強制更新 in this process, as bench_refresh.
    FakeClock fake;
    ScopedClock scoped(&fake);
    QDir().mkpath(tmp.filePath(QStringLiteral("parts")));
    for (const char* f : {"lunar-solar-calendar.txt", "script-functions.txt"})
        QFile::copy(BuildAppDir(u"/parts/") + QString::fromUtf8(f), tmp.filePath(QStringLiteral("parts/")) + QString::fromUtf8(f));
    if (!bench::OpenWorkplaceCopy(bench::WardSamplePath(), tmp.path(), QStringLiteral("ward150.mdb"))) return 1;
    // As at every start of use of a database (which closes it).
    if (AddTableField() != 0 || OpenCn()) return 1;
    for (int k = 1; k <= 4; ++k)
        Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"並び順\", \"氏名\", \"フリガナ\", \"グループNo\") "
                                    "SELECT \"ID\" + ?1, 0, \"並び順\" + ?2, \"氏名\" || ?3, \"フリガナ\", \"グループNo\" "
                                    "FROM \"T_名簿\" WHERE \"ID\" < 10000 AND \"除外\" = 0"),
                     {Value(10000 * k), Value(100 * k), Value(QString::number(k))});
    std::printf("script language %s, used %s\n",
                qPrintable(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang")))),
                qPrintable(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")))));
    OpenRosterWorkbook();
    作業配列初期化();
    ReadPrimeData();
    作成条件読込(true);
    強制情報更新(true);
    std::vector<double> refreshWithout, refreshWith;
    for (int i = 0; i < rounds * 2; ++i) {
        // In turns, each side first every other round.
        for (bool with : {i % 2 == 1, i % 2 == 0}) {
            storeScripts(with ? script : QString());
            (with ? refreshWith : refreshWithout).push_back(refreshMs());
        }
    }

    // The script tab, with the scripts stored and without.
    InstallScriptWindows();
    storeScripts(QString());
    const TabOpening tabWithout = openTab();
    storeScripts(script);
    const TabOpening tabWith = openTab();
    storeScripts(QString());

    const double sA = ros::bench::Median(startWithout), sB = ros::bench::Median(startWith);
    const double rA = ros::bench::Median(refreshWithout), rB = ros::bench::Median(refreshWith);
    std::printf("\nmedians (%d starts, %d refreshes each)     without        with    ratio\n", rounds, rounds * 2);
    printPair("start → idle", sA, sB);
    printPair("強制更新 (150 members)", rA, rB);
    printPair("script tab click", tabWithout.ms, tabWith.ms);
    std::printf("  script tab: peak %ld MB with the scripts (%ld MB before the click), %ld MB without\n", tabWith.peakMb,
                tabWith.beforeMb, tabWithout.peakMb);

    QJsonObject out;
    out.insert(QStringLiteral("bench"), QStringLiteral("long_script"));
    out.insert(QStringLiteral("script_mb"), mb);
    out.insert(QStringLiteral("rounds"), rounds);
    out.insert(QStringLiteral("start_without_ms"), qRound(sA));
    out.insert(QStringLiteral("start_with_ms"), qRound(sB));
    out.insert(QStringLiteral("start_ratio"), sA > 0 ? qRound(sB / sA * 100) / 100.0 : 0);
    out.insert(QStringLiteral("refresh_without_ms"), qRound(rA));
    out.insert(QStringLiteral("refresh_with_ms"), qRound(rB));
    out.insert(QStringLiteral("refresh_ratio"), rA > 0 ? qRound(rB / rA * 100) / 100.0 : 0);
    out.insert(QStringLiteral("tab_without_ms"), qRound(tabWithout.ms));
    out.insert(QStringLiteral("tab_with_ms"), qRound(tabWith.ms));
    out.insert(QStringLiteral("tab_peak_mb"), static_cast<qint64>(tabWith.peakMb));
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());

    SetScriptTabFactory(nullptr);
    SetCloseDbWorkbookHook(nullptr);
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return 0;
}
