// The reader of the files the program reads whole: what it reads, and the
// names it refuses without waiting or filling memory (a pipe with no
// writer, a device, a folder, a file beyond the cap), with Conf.txt's
// reader on top of it.
#include "platform/os/conf_txt.h"
#include "platform/os/small_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace ros {
namespace {

// Gives each test its own folder, plus a second one for link targets that must lie elsewhere. The
// members are public because the table's lambdas reach them through a SmallFileTest reference, and
// a test derived from the fixture may not use protected members that way.
class SmallFileTest : public ::testing::Test {
public:
    QString path(const QString& name) const { return QDir(tmp_.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes)
    {
        // The file object closes on leaving this function, so the bytes are on the disk before a
        // reader opens the name. A failed assertion returns from here only; the calling test goes
        // on.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir tmp_;
    QTemporaryDir outside_;
};

TEST_F(SmallFileTest, ReadsRegularFilesWithinTheCapAndRefusesEveryOtherName)
{
    // Small enough to test both sides of the limit cheaply: 1024 bytes are read, 1025 are refused.
    const qint64 cap = 1024;
    const struct Case {
        const char* name;
        // Puts the thing to be read at the given path; the fixture is passed in so that a case can
        // use its folders.
        std::function<void(SmallFileTest&, const QString&)> plant;
        SmallFileStatus status;
        // Empty for every refusal: a file that is too large must not come back as its first part.
        QByteArray bytes;
    } cases[] = {
        {"a text file", [](SmallFileTest& t, const QString& p) { t.write(QFileInfo(p).fileName(), "key=value\r\n"); },
         SmallFileStatus::Read, "key=value\r\n"},
        {"an empty file", [](SmallFileTest& t, const QString& p) { t.write(QFileInfo(p).fileName(), ""); }, SmallFileStatus::Read, ""},
        {"exactly the cap", [](SmallFileTest& t, const QString& p) { t.write(QFileInfo(p).fileName(), QByteArray(1024, 'a')); },
         SmallFileStatus::Read, QByteArray(1024, 'a')},
        {"one byte beyond the cap",
         [](SmallFileTest& t, const QString& p) { t.write(QFileInfo(p).fileName(), QByteArray(1025, 'a')); },
         SmallFileStatus::TooLarge, {}},
        // 100 MB that are never read: refused by their size.
        {"a file of 100 MB", [](SmallFileTest&, const QString& p) {
             // The length is set without writing any data, so the case costs the test next to
             // nothing.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(100LL * 1024 * 1024)); },
         SmallFileStatus::TooLarge, {}},
        {"missing", [](SmallFileTest&, const QString&) {}, SmallFileStatus::Missing, {}},
        {"a link to nothing", [](SmallFileTest&, const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/x"), p)); },
         SmallFileStatus::Missing, {}},
        {"a folder", [](SmallFileTest&, const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, SmallFileStatus::NotAFile, {}},
        // Opened for reading, a pipe with no writer would wait for good.
        {"a named pipe", [](SmallFileTest&, const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         SmallFileStatus::NotAFile, {}},
        // Read whole, /dev/zero never ends.
        {"a link to /dev/zero", [](SmallFileTest&, const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); },
         SmallFileStatus::NotAFile, {}},
        {"a link to a small file elsewhere",
         [](SmallFileTest& t, const QString& p) {
             const QString target = QDir(t.outside_.path()).filePath(QStringLiteral("conf"));
             QFile f(target);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("elsewhere");
             f.close();
             ASSERT_TRUE(QFile::link(target, p));
         },
         SmallFileStatus::Read, "elsewhere"},
        {"a link to a large file elsewhere",
         [](SmallFileTest& t, const QString& p) {
             // The size that counts is the target's, 4096 bytes against a cap of 1024, not that of
             // the link.
             const QString target = QDir(t.outside_.path()).filePath(QStringLiteral("large"));
             QFile f(target);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(4096));
             f.close();
             ASSERT_TRUE(QFile::link(target, p));
         },
         SmallFileStatus::TooLarge, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for every case (f1, f2, …), so that a pipe, folder or link planted earlier is
        // never in the way of the next one.
        const QString p = path(QStringLiteral("f%1").arg(++n));
        c.plant(*this, p);
        // An assertion that fails inside a lambda leaves only the lambda. Without this check the
        // test would go on to read a name that was not planted as the case describes.
        if (HasFatalFailure()) return;
        const SmallFile f = ReadSmallFile(p, cap);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.bytes, c.bytes);
        // A refusal says what it was; a file read or missing says nothing.
        EXPECT_EQ(f.why.isEmpty(), c.status == SmallFileStatus::Read || c.status == SmallFileStatus::Missing) << f.why.toStdString();
    }
    // The default cap is a few megabytes.
    write(QStringLiteral("three"), QByteArray(3 * 1024 * 1024, 'x'));
    // Read without a cap argument: 3145728 bytes must fit under the default.
    EXPECT_TRUE(ReadSmallFile(path(QStringLiteral("three"))).ok());
}

TEST_F(SmallFileTest, ConfTxtThatCannotBeReadWholeGivesNoKeysAndSaysWhy)
{
    // With no writer at the other end, a reader that simply opened this name would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("Conf.txt"))).constData(), 0600), 0);
    const ConfTxt fifo = ConfTxt::read(path(QStringLiteral("Conf.txt")));
    EXPECT_FALSE(fifo.exists());
    EXPECT_FALSE(fifo.contains(QStringLiteral("defaultdbpassword")));
    EXPECT_TRUE(fifo.error().contains(QStringLiteral("通常のファイルではありません"))) << fifo.error().toStdString();

    // A missing file is an ordinary state and not an error: exists() is false as for the pipe
    // above, but error() stays empty, which is how a caller tells the two apart.
    const ConfTxt none = ConfTxt::read(path(QStringLiteral("none.txt")));
    EXPECT_FALSE(none.exists());
    EXPECT_TRUE(none.error().isEmpty());

    // The key is looked up in lower case below, and the value must come back without the blanks
    // around the equals sign or the line end.
    write(QStringLiteral("ok.txt"), "DefaultDbPassword = abc\r\n");
    const ConfTxt ok = ConfTxt::read(path(QStringLiteral("ok.txt")));
    EXPECT_TRUE(ok.exists());
    EXPECT_EQ(ok.value(QStringLiteral("defaultdbpassword")), QStringLiteral("abc"));
    EXPECT_TRUE(ok.error().isEmpty());
}

}  // namespace
}  // namespace ros
