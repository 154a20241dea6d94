// The sheet host's copy of a pass's result and warning logs: kept as they
// stand and put back over later ones; a log that is no regular file or is
// beyond the cap of the files read whole is neither read nor written over.
#include "sheet_runs/host.h"

#include "common/logs.h"
#include "model/run_context.h"
#include "platform/os/small_file.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace ros {
namespace {

class PassLogsTest : public test::StateFixture {
protected:
    PassLogsTest()
    {
        ResetLogState();
        QDir().mkpath(LogFolder());
    }
    static QString logPath(const char* name) { return QDir(LogFolder()).filePath(QString::fromLatin1(name)); }
    static void write(const char* name, const QByteArray& bytes)
    {
        QFile f(logPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray read(const char* name)
    {
        QFile f(logPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
    }
    SheetRunHost host;
};

TEST_F(PassLogsTest, KeptLogsArePutBackAndAMissingOneEmpty)
{
    write("log_result.txt", "月日=04/04,勤務=1(日勤),適合無し\r\n");
    const PassLogs kept = host.passLogs();
    ASSERT_TRUE(kept.kept);
    EXPECT_TRUE(kept.warning.isEmpty());

    write("log_result.txt", "later\r\n");
    write("log_warning.txt", "later\r\n");
    host.putBackPassLogs(kept);
    EXPECT_EQ(read("log_result.txt"), QByteArray("月日=04/04,勤務=1(日勤),適合無し\r\n"));
    EXPECT_EQ(read("log_warning.txt"), QByteArray());
}

TEST_F(PassLogsTest, ALogThatCannotBeReadWholeKeepsNoCopyAndIsNotWrittenOver)
{
    const struct Case {
        const char* name;
        const char* file;
        const char* other;
        std::function<void(const QString&)> plant;
        qint64 size;  // what the planted name's size stays
        const char* why;
    } cases[] = {
        // Opened, a pipe with no one at its other end would stop the run.
        {"a named pipe", "log_warning.txt", "log_result.txt",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, 0,
         "通常のファイルではありません"},
        {"a log beyond the cap", "log_result.txt", "log_warning.txt",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(kSmallFileCap + 1));
         },
         kSmallFileCap + 1, "ファイルが大きすぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(logPath(c.file));
        c.plant(logPath(c.file));
        if (HasFatalFailure()) return;
        write(c.other, "kept\r\n");

        const PassLogs copy = host.passLogs();
        EXPECT_FALSE(copy.kept);
        EXPECT_TRUE(QString::fromUtf8(read("log.txt")).contains(QDir::toNativeSeparators(logPath(c.file)) + u' ' + QString::fromUtf8(c.why)));

        write(c.other, "later\r\n");
        host.putBackPassLogs(copy);
        EXPECT_EQ(read(c.other), QByteArray("later\r\n")) << "a copy not kept puts nothing back";
        EXPECT_EQ(QFileInfo(logPath(c.file)).size(), c.size);
        QFile::remove(logPath(c.file));
    }
}

}  // namespace
}  // namespace ros
