// Start-up of the program on the ward sample: start → idle, and where the
// time goes. Each run starts build/app/rostario headless (offscreen) in a
// temporary copy of the program folder, with the ward sample named on the
// command line, and reads:
//   - our own wall clock: process start → the program's "idle after" line
//     → process end (the orderly exit);
//   - the program's own figures: the idle time it measures from main(),
//     the moment its start-up sequence began, and the marks of
//     log/TimeStamp.txt (time since 起動開始).
// One untimed start makes the copy a started installation (password file,
// log and backup folders); then the timed runs. Prints a table of medians;
// the last line is one JSON object.
//
// build/bench/bench_startup [runs] [--app DIR] [--keep]
#include "bench_measure.h"
#include "copy_tree.h"
#include "support/build_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

const QString kSample = QStringLiteral("病棟_30名.mdb");

struct Run {
    double wallIdleMs = 0;      // our clock: process start → idle line seen
    double wallExitMs = 0;      // our clock: idle line → process end
    double programIdleMs = 0;   // the program's clock: main() → idle
    double sequenceAtMs = 0;    // the program's clock: main() → start-up sequence
    double cpuMs = 0;           // processor time of the whole run (user + system), exit included
    std::vector<std::pair<QString, double>> marks;  // top-level TimeStamp marks, ms since 起動開始
};

// The marks the start-up sequence itself writes; the refreshes it calls
// write their own, which are left out here.
const QStringList kSequenceMarks = {
    QStringLiteral("共有フォルダチェック"),     QStringLiteral("エクセル起動 Start"),       QStringLiteral("エクセル起動 End"),
    QStringLiteral("強制情報更新 Start"),       QStringLiteral("強制情報更新 End"),         QStringLiteral("起動完了"),
    QStringLiteral("作成例の読込 Start"),       QStringLiteral("作成例の読込 End"),         QStringLiteral("最新シフト自動読込 Start"),
    QStringLiteral("最新シフト自動読込 End"),
};

// The marks of TimeStamp.txt ("00:01.540   1,540 エクセル起動 Start"), in
// milliseconds since 起動開始.
std::vector<std::pair<QString, double>> readMarks(const QString& file)
{
    std::vector<std::pair<QString, double>> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return out;
    static const QRegularExpression line(QStringLiteral("^\\d+:\\d+\\.\\d+ +([\\d,]+) (.*)$"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString& l : lines) {
        const auto m = line.match(l);
        if (!m.hasMatch()) continue;
        QString text = m.captured(2);
        text.remove(QRegularExpression(QStringLiteral("  \\(\\d+\\)$")));
        text = text.trimmed();
        if (!kSequenceMarks.contains(text)) continue;
        out.emplace_back(text, m.captured(1).remove(QLatin1Char(',')).toDouble());
    }
    return out;
}

double childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

std::optional<Run> startOnce(const QString& folder, bool quiet)
{
    const double cpuBefore = childCpuMs();
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    Run r;
    QElapsedTimer t;
    t.start();
    p.start(QDir(folder).filePath(QStringLiteral("rostario")), {kSample, QStringLiteral("--quit-after-start")});
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(p.program()));
        return std::nullopt;
    }
    static const QRegularExpression idle(QStringLiteral("idle after (\\d+) ms(?: \\(start-up sequence from (\\d+) ms\\))?"));
    QByteArray err;
    bool seen = false;
    while (p.state() != QProcess::NotRunning && t.elapsed() < 120000) {
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
        if (!seen) {
            const auto m = idle.match(QString::fromUtf8(err));
            if (m.hasMatch()) {
                seen = true;
                r.wallIdleMs = double(t.nsecsElapsed()) / 1e6;
                r.programIdleMs = m.captured(1).toDouble();
                r.sequenceAtMs = m.captured(2).isEmpty() ? 0 : m.captured(2).toDouble();
            }
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        std::fprintf(stderr, "the program did not end within 120 s\n");
        return std::nullopt;
    }
    err += p.readAllStandardError();
    r.wallExitMs = double(t.nsecsElapsed()) / 1e6 - r.wallIdleMs;
    r.cpuMs = childCpuMs() - cpuBefore;
    if (!seen || p.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the program did not reach idle (exit code %d):\n%s\n", p.exitCode(), err.constData());
        return std::nullopt;
    }
    if (!quiet && p.exitCode() != 0) std::fprintf(stderr, "note: exit code %d\n", p.exitCode());
    r.marks = readMarks(QDir(folder).filePath(QStringLiteral("log/TimeStamp.txt")));
    return r;
}

// name padded to a column of the terminal: CJK characters take two cells.
QString padded(const QString& name, int cells)
{
    int w = 0;
    for (const QChar c : name) w += c.unicode() >= 0x2E80 ? 2 : 1;
    return name + QString(std::max(1, cells - w), QLatin1Char(' '));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString appDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    // The build's program folder starts with the databases as the build
    // ships them (its pristine copies): a run of the program there may
    // have changed its own. A folder given with --app is taken as it is.
    bool pristine = true;
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const qsizetype a = args.indexOf(QStringLiteral("--app"));
    if (a >= 0 && a + 1 < args.size()) {
        appDir = args[a + 1];
        pristine = false;
        args.remove(a, 2);
    }
    const int runs = args.isEmpty() ? 5 : std::max(1, args[0].toInt());
    appDir = QDir::cleanPath(appDir);
    const QString databases = pristine ? BuildPristineDir() : appDir;
    for (const QString& need : {QDir(appDir).filePath(QStringLiteral("rostario")),
                                QDir(databases).filePath(QStringLiteral("rezevu/") + kSample),
                                QDir(databases).filePath(QStringLiteral("Shift/App_Data/shift_db.mde"))}) {
        if (!QFileInfo::exists(need)) {
            std::fprintf(stderr, "missing %s (build the program first)\n", qPrintable(need));
            return 1;
        }
    }

    // A copy of the program folder: the shipped files never change.
    QTemporaryDir tmp;
    tmp.setAutoRemove(!keep);
    const QString folder = tmp.filePath(QStringLiteral("app"));
    bool copied = ros::bench::CopyTree(appDir, folder);
    if (pristine)
        for (const QString& sub : {QStringLiteral("Shift"), QStringLiteral("rezevu")}) {
            QDir(QDir(folder).filePath(sub)).removeRecursively();
            copied = copied && ros::bench::CopyTree(QDir(databases).filePath(sub), QDir(folder).filePath(sub));
        }
    if (!copied) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(appDir));
        return 1;
    }
    // A log folder of an earlier start of the shipped folder is not ours.
    QDir(QDir(folder).filePath(QStringLiteral("log"))).removeRecursively();
    if (keep) std::printf("program folder: %s\n", qPrintable(folder));

    const std::optional<Run> first = startOnce(folder, true);
    if (!first) return 1;

    std::vector<Run> timed;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> r = startOnce(folder, false);
        if (!r) return 1;
        timed.push_back(*r);
        std::printf("run %d: start → idle %.0f ms, exit %.0f ms, processor time %.0f ms\n", i + 1, r->wallIdleMs,
                    r->wallExitMs, r->cpuMs);
    }

    // Phases: process start → main() → sequence → each top-level mark → idle.
    std::vector<QString> order;
    std::map<QString, std::vector<double>> phase;
    auto add = [&](const QString& name, double ms) {
        if (!phase.count(name)) order.push_back(name);
        phase[name].push_back(ms);
    };
    for (const Run& r : timed) {
        add(QStringLiteral("process start → main"), r.wallIdleMs - r.programIdleMs);
        if (r.sequenceAtMs > 0) add(QStringLiteral("main → 起動開始"), r.sequenceAtMs);
        QString prev = QStringLiteral("起動開始");
        double prevMs = 0;
        for (const auto& [text, ms] : r.marks) {
            if (text == QStringLiteral("起動開始")) continue;
            add(prev + QStringLiteral(" → ") + text, ms - prevMs);
            prev = text;
            prevMs = ms;
        }
        if (r.sequenceAtMs > 0) add(prev + QStringLiteral(" → idle"), r.programIdleMs - r.sequenceAtMs - prevMs);
    }
    std::vector<double> idles, exits, programIdles, cpus;
    for (const Run& r : timed) {
        cpus.push_back(r.cpuMs);
        idles.push_back(r.wallIdleMs);
        exits.push_back(r.wallExitMs);
        programIdles.push_back(r.programIdleMs);
    }

    std::printf("\nmedian of %d runs (first start, untimed: %.0f ms)\n", runs, first->wallIdleMs);
    QJsonObject phases;
    for (const QString& name : order) {
        const double m = ros::bench::Median(phase[name]);
        std::printf("  %s %8.0f ms\n", qPrintable(padded(name, 44)), m);
        phases.insert(name, qRound(m));
    }
    const double idle = ros::bench::Median(idles), exitMs = ros::bench::Median(exits), programIdle = ros::bench::Median(programIdles), cpu = ros::bench::Median(cpus);
    const std::pair<const char*, double> totals[] = {{"start → idle (wall)", idle},
                                                     {"main → idle (the program's own figure)", programIdle},
                                                     {"idle → end (orderly exit)", exitMs},
                                                     {"processor time, start to end", cpu}};
    for (const auto& [name, ms] : totals)
        std::printf("  %s %8.0f ms\n", qPrintable(padded(QString::fromUtf8(name), 44)), ms);

    QJsonObject out;
    out.insert(QStringLiteral("bench"), QStringLiteral("startup"));
    out.insert(QStringLiteral("sample"), kSample);
    out.insert(QStringLiteral("runs"), runs);
    out.insert(QStringLiteral("start_to_idle_ms"), qRound(idle));
    out.insert(QStringLiteral("main_to_idle_ms"), qRound(programIdle));
    out.insert(QStringLiteral("exit_ms"), qRound(exitMs));
    out.insert(QStringLiteral("cpu_ms"), qRound(cpu));
    out.insert(QStringLiteral("start_to_end_ms"), qRound(ros::bench::Median([&] {
                   std::vector<double> v;
                   for (const Run& r : timed) v.push_back(r.wallIdleMs + r.wallExitMs);
                   return v;
               }())));
    QJsonArray all;
    for (double v : idles) all.append(qRound(v));
    out.insert(QStringLiteral("start_to_idle_each_ms"), all);
    out.insert(QStringLiteral("phases_ms"), phases);
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}
