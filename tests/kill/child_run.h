// One run of the kill tests' helper program (kill_child) and what it
// printed.
#pragma once

#include "support/build_paths.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <vector>

namespace ros::test {

struct ChildRun {
    bool killed = false;
    int exitCode = 0;
    long steps = -1;
    std::vector<long> fileSteps;  // the moments that are renames, links, removals, syncs
    QString output;
};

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
    return env;
}

// The helper's one operation in env (its ROS_KILL_ variables), to its end.
inline ChildRun RunKillChild(const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(BuildBinaryDir(u"/tests/kill_child"), {QStringLiteral("--gtest_filter=KillChild.Run")});
    ChildRun r;
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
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

}  // namespace ros::test
