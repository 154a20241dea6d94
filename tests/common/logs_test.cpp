#include "common/logs.h"
#include "common/logs_kept_open.h"

#include "common/not_built.h"
#include "common/state.h"

#include "model/lookups.h"
#include "model/model_state.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/unreadable_files.h"

#include <QFile>

using namespace ros;

namespace {
QString readLog(const QString& name)
{
    QFile f(QDir(LogFolder()).filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}
}  // namespace

class LogsTest : public test::StateFixture {
protected:
    LogsTest() { ResetLogState(); }
};

TEST_F(LogsTest, BootLogKeepsAtMost201NumberedLines)
{
    LogBoot(QStringLiteral("-- Start Init --"), true);
    for (int i = 0; i < 205; ++i) LogBoot(QStringLiteral("Call Step%1").arg(i));
    QStringList lines = readLog(QStringLiteral("log_boot.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 202);
    EXPECT_EQ(lines.first(), QStringLiteral("-- Start Init --"));
    EXPECT_EQ(lines.at(1), QStringLiteral("    1 Call Step0"));
    EXPECT_EQ(lines.last(), QStringLiteral("  201 Call Step200"));
    // A truncating call still rewrites the file; the count is not reset.
    LogBoot(QStringLiteral("again"), true);
    LogBoot(QStringLiteral("ignored"));
    EXPECT_EQ(readLog(QStringLiteral("log_boot.txt")), QStringLiteral("again\r\n"));
}

TEST_F(LogsTest, TimeStampEndCarriesTheTimeSinceItsStart)
{
    TimeStamp(QStringLiteral("起動開始"), true);
    clock_.advance(1500);
    TimeStamp(QStringLiteral("シフト表作成 Start"));
    clock_.advance(2250);
    TimeStamp(QStringLiteral("シフト表作成 End"));
    clock_.advance(5);
    TimeStamp(QStringLiteral("不明 End"));
    const QStringList lines = readLog(QStringLiteral("TimeStamp.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" 起動開始-------"))) << lines.at(0).toStdString();
    EXPECT_EQ(lines.at(1), QString());
    EXPECT_EQ(lines.at(2), QStringLiteral("00:01.500   1,500 シフト表作成 Start"));
    EXPECT_EQ(lines.at(3), QStringLiteral("00:03.750   3,750 シフト表作成 End  (2250)"));
    // No matching start: the raw tick count.
    EXPECT_EQ(lines.at(4), QStringLiteral("00:03.755   3,755 不明 End  (%1)").arg(clock_.msecs()));
    EXPECT_EQ(FormatMs(3723045), QStringLiteral("02:03.045"));
}

TEST_F(LogsTest, WarningDayRunsIntoTheNextMonth)
{
    SetPeriod(2026, 4, 30, 30);
    LogWarning(0, QString(), true);
    LogWarning(1, QStringLiteral("不足"));
    LogWarning(2, QStringLiteral("過剰"));
    LogWarning(QDate(), QStringLiteral("日付なし"));
    EXPECT_EQ(readLog(QStringLiteral("log_warning.txt")),
              QStringLiteral("04/30  不足\r\n05/01  過剰\r\n--/--  日付なし\r\n"));
    LogWarning(0, QString(), true);
    EXPECT_EQ(readLog(QStringLiteral("log_warning.txt")), QString());
}

TEST_F(LogsTest, WritersStampAndTruncate)
{
    LogOut(QStringLiteral("起動"), true);
    LogOut(QStringLiteral("二行目"));
    const QStringList lines = readLog(QStringLiteral("log.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("2026/04/01 09:00:00,起動"));
    LogResult(QString(), true);
    EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QString());
    LogResult(QString());
    EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QString());
    LogAnalyze(QStringLiteral("要求人員総数"), Value(120), true);
    LogAnalyze(QStringLiteral("要求率"), Value(0.5));
    bool ok = false;
    EXPECT_EQ(ReadLogAnalyze(&ok), QStringLiteral("要求人員総数\t120\r\n要求率\t0.5\r\n"));
    EXPECT_TRUE(ok);
}

TEST_F(LogsTest, HeaderNamesTheVersionAsTheTitleDoes)
{
    LogHeader(7);
    const QStringList lines = readLog(QStringLiteral("log.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(2), QStringLiteral("Me Ver    : ") + MyVersion());
    EXPECT_TRUE(MyVersion().startsWith(QStringLiteral("Ver")));
}

TEST_F(LogsTest, FailuresNeverReachTheCaller)
{
    // The log folder cannot be made: a file stands where it should be.
    QFile blocker(path(QStringLiteral("log")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogOut(QStringLiteral("x"));
    LogBoot(QStringLiteral("y"));
    TimeStamp(QStringLiteral("z"), true);
    LogHeader(5);
    EXPECT_GE(LogFailureCount(), 4);

    // A missing analysis log gives a message and an empty result.
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("log_analyze.txt"));
    bool ok = true;
    EXPECT_EQ(ReadLogAnalyze(&ok), QString());
    EXPECT_FALSE(ok);
}

// The analysis log is read only when it is a regular file within the cap
// of the files read whole: a pipe is never waited on, a huge file never
// read, and the message says which.
TEST_F(LogsTest, AnAnalysisLogThatCannotBeReadWholeIsToldUnread)
{
    QDir().mkpath(LogFolder());
    const QString log = QDir(LogFolder()).filePath(QStringLiteral("log_analyze.txt"));
    for (const test::UnreadableFile& c : test::kUnreadableFiles) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        c.plant(log);
        if (HasFatalFailure()) return;
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.why));
        bool ok = true;
        EXPECT_EQ(ReadLogAnalyze(&ok), QString());
        EXPECT_FALSE(ok);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages().at(0).prompt.contains(QStringLiteral("分析結果を表示できません"))) << ui.messages().at(0).prompt.toStdString();
    }
}

TEST_F(LogsTest, AMissingFeatureIsToldAndLogged)
{
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("作成例に保存"));
    NotBuilt(QStringLiteral("作成例に保存"));
    EXPECT_TRUE(readLog(QStringLiteral("log.txt")).contains(QStringLiteral("作成例に保存")));
}

// Held writes touch no file until committed; committed, they land in
// order, a truncating one emptying its file then; dropped, they never land.
TEST_F(LogsTest, HeldWritesLandInOrderOnCommitAndNeverOnDrop)
{
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(LogFolder());
        QFile f(QDir(LogFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "drop");
        ResetLogState();
        write(QStringLiteral("log.txt"), "other instance\r\n");
        write(QStringLiteral("log_boot.txt"), "other boot\r\n");
        HoldLogs();
        LogBoot(QStringLiteral("before"));
        LogBoot(QStringLiteral("-- Start Init"), true);
        LogBoot(QStringLiteral("after"));
        LogOut(QStringLiteral("起動"), true);
        TimeStamp(QStringLiteral("起動開始"), true);
        EXPECT_TRUE(LogsHeld());
        EXPECT_EQ(readLog(QStringLiteral("log.txt")), QStringLiteral("other instance\r\n"));
        EXPECT_EQ(readLog(QStringLiteral("log_boot.txt")), QStringLiteral("other boot\r\n"));
        EXPECT_FALSE(QFile::exists(QDir(LogFolder()).filePath(QStringLiteral("TimeStamp.txt"))));
        if (commit) CommitHeldLogs();
        else DropHeldLogs();
        EXPECT_FALSE(LogsHeld());
        LogOut(QStringLiteral("end"));
        const QString run = readLog(QStringLiteral("log.txt"));
        const QString boot = readLog(QStringLiteral("log_boot.txt"));
        if (commit) {
            EXPECT_FALSE(run.contains(QStringLiteral("other instance")));
            EXPECT_TRUE(run.contains(QStringLiteral("起動")) && run.endsWith(QStringLiteral("end\r\n"))) << run.toStdString();
            EXPECT_TRUE(boot.startsWith(QStringLiteral("-- Start Init\r\n")) && boot.contains(QStringLiteral("after")) &&
                        !boot.contains(QStringLiteral("before")))
                << boot.toStdString();
            EXPECT_TRUE(readLog(QStringLiteral("TimeStamp.txt")).contains(QStringLiteral("起動開始")));
        } else {
            EXPECT_TRUE(run.startsWith(QStringLiteral("other instance\r\n")) && run.endsWith(QStringLiteral("end\r\n")));
            EXPECT_EQ(run.count(QStringLiteral("\r\n")), 2);
            EXPECT_EQ(boot, QStringLiteral("other boot\r\n"));
            EXPECT_FALSE(QFile::exists(QDir(LogFolder()).filePath(QStringLiteral("TimeStamp.txt"))));
        }
    }
}
namespace ros::test {
namespace {

// The version the program shows and logs is the build's, not a copy, and
// every text of it is made from that one number: Ver, major, ".", minor
// and revision run together.
TEST(MyVersionTest, IsTheProjectVersionInOneForm)
{
    EXPECT_EQ(ProgramVersion(), QStringLiteral(ROSTARIO_PROJECT_VERSION));
    const QStringList parts = ProgramVersion().split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(MyVersion(), QStringLiteral("Ver") + QString::number(parts[0].toInt()) + QLatin1Char('.') +
                               QString::number(parts[1].toInt()) + QString::number(parts[2].toInt()));
}

}  // namespace
}  // namespace ros::test

TEST_F(LogsTest, LogsKeptOpenForARunAreOnDiskAtEveryLine)
{
    LogResult(QStringLiteral("before the run"), true);
    {
        LogFilesKeptOpen run;
        LogResult(QStringLiteral("one"));
        // Each line is in the file as soon as it is written: a program
        // that died now would have lost nothing.
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("before the run\r\none\r\n"));
        {
            LogFilesKeptOpen nested;
            LogResult(QStringLiteral("emptied"), true);
        }
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("emptied\r\n")) << "a truncating write empties it";
        LogResult(QStringLiteral("two"));
        LogWarning(QDate(2024, 4, 3), QStringLiteral("warn"));
        LogWarning(QDate(), QString(), true);
        LogWarning(QDate(2024, 4, 5), QStringLiteral("after"));
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("emptied\r\ntwo\r\n"));
        EXPECT_EQ(readLog(QStringLiteral("log_warning.txt")), QStringLiteral("04/05  after\r\n"));
        // Written by someone else meanwhile (an append of another handle):
        // the kept file goes on at the end, nothing is overwritten.
        QFile other(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
        other.write("other\r\n");
        other.close();
        LogResult(QStringLiteral("three"));
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("emptied\r\ntwo\r\nother\r\nthree\r\n"));
    }
    // After the run each write opens its file again.
    LogResult(QStringLiteral("four"));
    EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("emptied\r\ntwo\r\nother\r\nthree\r\nfour\r\n"));
    EXPECT_EQ(LogFailureCount(), 0);
}

// During a run a log file or the log folder removed is made again at the
// next write, and nothing is lost; one that cannot be made again (a file
// stands where the folder or the log should be) is counted at every line
// and told once in the run, in a box that closes itself.
TEST_F(LogsTest, LogsKeptOpenAreMadeAgainOrTheLossIsToldOnce)
{
    const QString folder = LogFolder();
    const QString result = QDir(folder).filePath(QStringLiteral("log_result.txt"));
    test::ScriptedUi ui;
    {
        LogFilesKeptOpen run;
        LogResult(QStringLiteral("one"), true);
        ASSERT_TRUE(QFile::remove(result));
        LogResult(QStringLiteral("two"));
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("two\r\n")) << "the file removed";
        LogWarning(QDate(2024, 4, 3), QStringLiteral("warn"));
        ASSERT_TRUE(QDir(folder).removeRecursively());
        LogResult(QStringLiteral("three"));
        LogWarning(QDate(2024, 4, 4), QStringLiteral("again"));
        LogAnalyzeText(QStringLiteral("key"), QStringLiteral("value"));
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("three\r\n")) << "the folder removed";
        EXPECT_EQ(readLog(QStringLiteral("log_warning.txt")), QStringLiteral("04/04  again\r\n"));
        EXPECT_EQ(readLog(QStringLiteral("log_analyze.txt")), QStringLiteral("key\tvalue\r\n"));
        EXPECT_EQ(LogFailureCount(), 0);
        EXPECT_TRUE(ui.messages().empty());

        // The folder blocked by a file: every line counted, told once.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ui.answerMsg(answer::Ok, QStringLiteral("log_result.txt"));
        LogResult(QStringLiteral("lost 1"));
        LogWarning(QDate(2024, 4, 5), QStringLiteral("lost 2"));
        LogOut(QStringLiteral("lost 3"));
        EXPECT_EQ(LogFailureCount(), 3);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages().front().waitMs, 10000) << "an unattended run is not held";

        // Unblocked, the next line lands again.
        ASSERT_TRUE(QFile::remove(folder));
        LogResult(QStringLiteral("four"));
        EXPECT_EQ(readLog(QStringLiteral("log_result.txt")), QStringLiteral("four\r\n"));
        // A directory where the log should be: counted, not told again.
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("log_exl.txt")));
        LogExl(QStringLiteral("lost 4"));
        EXPECT_EQ(LogFailureCount(), 4);
        EXPECT_EQ(ui.messages().size(), 1u);
    }
    // The next run tells its own first loss.
    {
        LogFilesKeptOpen run;
        ui.answerMsg(answer::Ok, QStringLiteral("log_exl.txt"));
        LogExl(QStringLiteral("lost 5"));
        EXPECT_EQ(LogFailureCount(), 5);
        EXPECT_EQ(ui.messages().size(), 2u);
    }
    // Outside a run a loss is counted only, as before.
    LogExl(QStringLiteral("lost 6"));
    EXPECT_EQ(LogFailureCount(), 6);
    EXPECT_EQ(ui.messages().size(), 2u);
}
