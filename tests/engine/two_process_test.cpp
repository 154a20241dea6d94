// The random series -1 in two processes: the creation benchmark, run twice
// on the ward sample, writes the same roster and the same result and
// warning logs (no hash order, address or time of day decides).
#include "support/fixture.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"

#include "common/state.h"
#include "model/prime_loader.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"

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
        ASSERT_TRUE(p.waitForFinished(test::kHangMs));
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

namespace ros::test {
namespace {

// The benchmark on a workplace the program refuses (151 active members):
// the program's message on stderr, no figures of a roster it did not make,
// a non-zero exit; in a sweep no refused series counts as complete.
class BenchRefusal : public StateFixture {};

TEST_F(BenchRefusal, ARefusedRunSaysWhyAndExitsNonZero)
{
    const QString bench = BuildBinaryDir(u"/bench/bench_create");
    if (!QFile::exists(bench)) GTEST_SKIP() << "bench_create not built";
    QTemporaryDir tmp;
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("151.mdb");
    gPaths.Db_Password = DefaultDbPassword();
    const QString file = CurrentDbFile();
    ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/病棟_30名.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    {
        QString path = file;
        ASSERT_FALSE(OpenCn(path));
        // The ward's 30 members five times over and one more: 151 active.
        for (int k = 1; k <= 5; ++k)
            Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"並び順\", \"氏名\", \"フリガナ\", \"グループNo\", "
                                        "\"補助GrpNo\", \"予定総勤務時間\") "
                                        "SELECT \"ID\" + ?1, 0, \"並び順\", \"氏名\" || ?2, \"フリガナ\", \"グループNo\", \"補助GrpNo\", "
                                        "\"予定総勤務時間\" FROM \"T_名簿\" WHERE \"ID\" < 10000 AND COALESCE(\"除外\", 0) = 0"),
                         {Value(100000 * k), Value(QString::number(k))});
        Cn().execute(QStringLiteral("DELETE FROM \"T_名簿\" WHERE \"ID\" < 10000 AND \"ID\" <> (SELECT MIN(\"ID\") FROM \"T_名簿\")"));
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0"));
        ASSERT_EQ(rs.value(0).toInt64(), 151);
        CloseAllCn();
        ReleaseAllDbLocks();
    }
    const struct {
        QStringList args;
        const char* lastLine;
    } cases[] = {
        {{QStringLiteral("--series"), QStringLiteral("-1")}, "\"refused\": true"},
        {{QStringLiteral("--sweep"), QStringLiteral("-1"), QStringLiteral("-2")}, "\"complete\": 0"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(bench, QStringList{QStringLiteral("--db"), file} + c.args);
        ASSERT_TRUE(p.waitForFinished(test::kHangMs));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_NE(p.exitCode(), 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(MemberLimitText(151))) << err.toStdString();
        ASSERT_FALSE(out.isEmpty());
        EXPECT_TRUE(out.last().contains(QString::fromUtf8(c.lastLine))) << out.last().toStdString();
        for (const QString& line : out) EXPECT_FALSE(line.contains(QStringLiteral("\"members\""))) << line.toStdString();
        if (c.args.first() == QStringLiteral("--sweep")) {
            EXPECT_TRUE(out.last().contains(QStringLiteral("\"refused\": 2")));
        }
    }
}

// Each series of a sweep starts from the same sheet: the sweep's last
// series makes the roster that series makes alone.
TEST(BenchSweep, EverySeriesStartsFromTheSameSheet)
{
    const QString bench = BuildBinaryDir(u"/bench/bench_create");
    if (!QFile::exists(bench)) GTEST_SKIP() << "bench_create not built";
    QTemporaryDir tmp;
    const QString swept = QDir(tmp.path()).filePath(QStringLiteral("swept.txt"));
    const QString alone = QDir(tmp.path()).filePath(QStringLiteral("alone.txt"));
    for (const QStringList& args : {QStringList{QStringLiteral("--sweep"), QStringLiteral("-2"), QStringLiteral("-1"),
                                                QStringLiteral("--roster-out"), swept},
                                    QStringList{QStringLiteral("--series"), QStringLiteral("-1"), QStringLiteral("--roster-out"), alone}}) {
        QProcess p;
        p.start(bench, args);
        ASSERT_TRUE(p.waitForFinished(test::kHangMs));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    const QByteArray all = readAll(swept);
    const qsizetype last = all.indexOf("series -1\n");
    ASSERT_GT(last, 0);
    EXPECT_EQ(all.mid(last), readAll(alone));
}

// --script vbs and js find the weekend rule of the source tree whatever
// the working folder (the build names no folder of the tree): the script
// is read before the workplace, so a missing workplace file is the first
// complaint and no run is made.
TEST(BenchScript, TheWeekendRuleIsFoundFromAnyFolder)
{
    const QString bench = BuildBinaryDir(u"/bench/bench_create");
    if (!QFile::exists(bench)) GTEST_SKIP() << "bench_create not built";
    QTemporaryDir elsewhere;
    const QString missing = QDir(elsewhere.path()).filePath(QStringLiteral("none.mdb"));
    for (const QString& choice : {QStringLiteral("vbs"), QStringLiteral("js")}) {
        SCOPED_TRACE(choice.toStdString());
        QProcess p;
        p.setWorkingDirectory(elsewhere.path());
        p.start(bench, {QStringLiteral("--script"), choice, QStringLiteral("--db"), missing});
        ASSERT_TRUE(p.waitForFinished(test::kHangMs));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("no workplace file at ") + missing)) << err.toStdString();
    }
}

}  // namespace
}  // namespace ros::test
