// The random series -1 in two processes: the creation benchmark, run twice
// on the ward sample, writes the same roster and the same result and
// warning logs (no hash order, address or time of day decides).
#include "support/fixture.h"
#include "support/build_paths.h"

#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(TwoProcesses, SameSeriesSameRosterAndLogs)
{
    const QString bench = BuildBinaryDir(u"/bench/bench_create");
    if (!QFile::exists(bench)) GTEST_SKIP() << "bench_create not built";
    QTemporaryDir tmp;
    QList<QByteArray> rosters, results, warnings;
    for (int i = 0; i < 2; ++i) {
        const QString dir = QDir(tmp.path()).filePath(QString::number(i));
        QProcess p;
        p.start(bench, {QStringLiteral("--series"), QStringLiteral("-1"), QStringLiteral("--csv"),
                        QDir(dir).filePath(QStringLiteral("roster.csv")), QStringLiteral("--log-dir"), dir});
        QDir().mkpath(dir);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        rosters << readAll(QDir(dir).filePath(QStringLiteral("roster.csv")));
        results << readAll(QDir(dir).filePath(QStringLiteral("log_result.txt")));
        warnings << readAll(QDir(dir).filePath(QStringLiteral("log_warning.txt")));
    }
    EXPECT_EQ(rosters[0].count('\n'), 30 * 31);
    EXPECT_EQ(rosters[0], rosters[1]);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(warnings[0], warnings[1]);
}

}  // namespace
}  // namespace ros::test
