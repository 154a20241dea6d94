// One run of the kill tests' helper program (kill_child) and what it
// printed.
#pragma once

#include "support/build_paths.h"
#include "support/busy_machine.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace ros::test {

struct ChildRun {
    bool killed = false;
    int exitCode = 0;
    long steps = -1;
    std::vector<long> fileSteps;  // the moments that are renames, links, removals, syncs
    QString output;
};

// The folder the helpers make their own temporary folders in: a helper that
// kills itself cannot remove them, so they stay below one folder of this
// test process, which removes it when it ends.
inline QString KillChildTemp()
{
    static QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/kill_children-XXXXXX"));
    return temp.path();
}

// The helper's environment for one operation: the test's own, with the
// operation, the folder, the database and the shared folder in it
// (default: the folder itself) and the moment (-1 the preparations only).
inline QProcessEnvironment KillChildEnvironment(const QString& op, const QString& dir, const QString& database, long at,
                                                const QString& share = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ROS_KILL_OP"), op);
    env.insert(QStringLiteral("ROS_KILL_DIR"), dir);
    env.insert(QStringLiteral("ROS_KILL_DB"), database);
    if (!share.isEmpty()) env.insert(QStringLiteral("ROS_KILL_SHARE"), share);
    env.insert(QStringLiteral("ROS_KILL_AT"), QString::number(at));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), KillChildTemp());
    return env;
}

namespace detail {

inline void startKillChild(QProcess& p, const QProcessEnvironment& env)
{
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(BuildBinaryDir(u"/tests/kill_child"), {QStringLiteral("--gtest_filter=KillChild.Run")});
}

// What the helper p said and did, once it has ended (or not, in time).
inline ChildRun finishKillChild(QProcess& p)
{
    ChildRun r;
    if (!p.waitForStarted(kHangMs) || !p.waitForFinished(kHangMs)) {
        p.kill();
        p.waitForFinished(kHangMs);
        r.output = QStringLiteral("did not finish");
        r.exitCode = -1;
        return r;
    }
    r.output = QString::fromUtf8(p.readAll());
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    const qsizetype at2 = r.output.indexOf(QStringLiteral("ROS_KILL_STEPS="));
    if (at2 >= 0) r.steps = r.output.mid(at2 + 15).section(u'\n', 0, 0).trimmed().toLong();
    const QString fileKey = QStringLiteral("ROS_KILL_FILE_STEPS=");
    const qsizetype at3 = r.output.indexOf(fileKey);
    if (at3 >= 0)
        for (const QString& k : r.output.mid(at3 + fileKey.size()).section(u'\n', 0, 0).split(u',', Qt::SkipEmptyParts))
            r.fileSteps.push_back(k.toLong());
    return r;
}

}  // namespace detail

// The helper's one operation in env (its ROS_KILL_ variables), to its end.
inline ChildRun RunKillChild(const QProcessEnvironment& env)
{
    QProcess p;
    detail::startKillChild(p, env);
    return detail::finishKillChild(p);
}

// The helper's operations in envs, each on a folder of its own, up to
// `jobs` at a time: what each said and did, in the order of envs.
inline std::vector<ChildRun> RunKillChildren(const std::vector<QProcessEnvironment>& envs, int jobs)
{
    std::vector<ChildRun> runs(envs.size());
    std::deque<std::pair<size_t, std::unique_ptr<QProcess>>> running;
    for (size_t next = 0; next < envs.size() || !running.empty();) {
        if (next < envs.size() && static_cast<int>(running.size()) < jobs) {
            running.emplace_back(next, std::make_unique<QProcess>());
            detail::startKillChild(*running.back().second, envs[next++]);
            continue;
        }
        // They take about as long as each other: the oldest ends first.
        runs[running.front().first] = detail::finishKillChild(*running.front().second);
        running.pop_front();
    }
    return runs;
}

}  // namespace ros::test
