// The sheet host's copy of a pass's result and warning logs: kept as they
// stand and put back over later ones; a log that is no regular file or is
// beyond the cap of the files read whole is neither read nor written over.
#include "sheet_runs/host.h"

#include "common/logs.h"
#include "model/run_context.h"
#include "support/fixture.h"
#include "support/unreadable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ros {
namespace {

// The tests work on real files in LogFolder(), which the constructor creates because write()
// cannot open a file in a folder that does not exist.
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
        // A failed ASSERT leaves only this helper; the calling test runs on, though it is marked
        // as failed.
        QFile f(logPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray read(const char* name)
    {
        QFile f(logPath(name));
        // The marker tells a log that cannot be opened from one that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
    }
    SheetRunHost host;
};

TEST_F(PassLogsTest, KeptLogsArePutBackAndAMissingOneEmpty)
{
    write("log_result.txt", "月日=04/04,勤務=1(日勤),適合無し\r\n");
    // No warning log has been written here: that still counts as kept, with an empty text, and
    // putting it back must leave an empty file in place of the later one.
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
    // Each kind of unreadable file is tried in place of either log, as one bad log is enough to
    // leave the whole copy not kept.
    for (const test::UnreadableFile& c : test::kUnreadableFiles) {
        for (const auto& [file, other] : {std::pair{"log_result.txt", "log_warning.txt"}, std::pair{"log_warning.txt", "log_result.txt"}}) {
            SCOPED_TRACE(std::string(c.name) + " as " + file);
            QFile::remove(logPath(file));
            c.plant(logPath(file));
            // A fatal failure inside plant() only returns from there, so the test has to stop here
            // itself.
            if (HasFatalFailure()) return;
            const qint64 planted = QFileInfo(logPath(file)).size();
            write(other, "kept\r\n");

            const PassLogs copy = host.passLogs();
            EXPECT_FALSE(copy.kept);
            EXPECT_TRUE(QString::fromUtf8(read("log.txt")).contains(QDir::toNativeSeparators(logPath(file)) + u' ' + QString::fromUtf8(c.why)));

            // The text differs from the one present when the copy was taken, so a put-back would
            // show.
            write(other, "later\r\n");
            host.putBackPassLogs(copy);
            EXPECT_EQ(read(other), QByteArray("later\r\n")) << "a copy not kept puts nothing back";
            // The planted file cannot be read whole, so its unchanged size stands in for a
            // comparison of contents.
            EXPECT_EQ(QFileInfo(logPath(file)).size(), planted);
            // The next round may write a plain log under this name, so the planted one must not
            // stay behind.
            QFile::remove(logPath(file));
        }
    }
}

}  // namespace
}  // namespace ros
