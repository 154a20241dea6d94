// Renames, second names and removals of files that last: the results on
// the disk, the refusals, and the moments the cut-off tests count.
#include "platform/os/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ros {
namespace {

int gSteps = 0;
void countStep() { ++gSteps; }

class DurableFiles : public ::testing::Test {
protected:
    ~DurableFiles() override { durable::SetStepHook(nullptr); }
    QString path(const QString& name) const { return QDir(tmp_.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    static ino_t inode(const QString& p)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_ino : 0;
    }

    QTemporaryDir tmp_;
};

TEST_F(DurableFiles, RenameReplacesInOneStepAndDropsASecondNameOfTheSameFile)
{
    write(QStringLiteral("new"), "new");
    write(QStringLiteral("db"), "old");
    QString why;
    ASSERT_TRUE(durable::Rename(path(QStringLiteral("new")), path(QStringLiteral("db")), &why)) << why.toStdString();
    EXPECT_EQ(read(QStringLiteral("db")), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("new"))));

    // Two names of one file: rename(2) alone would leave both.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("db")), path(QStringLiteral("db.sym"))));  // a symbolic link stays
    ASSERT_EQ(::link(QFile::encodeName(path(QStringLiteral("db"))).constData(),
                     QFile::encodeName(path(QStringLiteral("db.old"))).constData()),
              0);
    ASSERT_TRUE(durable::Rename(path(QStringLiteral("db.old")), path(QStringLiteral("db"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("db.old"))));
    EXPECT_EQ(read(QStringLiteral("db")), QByteArray("new"));

    // A missing source: refused with the reason, the target untouched.
    EXPECT_FALSE(durable::Rename(path(QStringLiteral("none")), path(QStringLiteral("db")), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(read(QStringLiteral("db")), QByteArray("new"));
}

TEST_F(DurableFiles, ASecondNameIsALinkNeverOverAnotherFile)
{
    write(QStringLiteral("db"), "data");
    QString why;
    ASSERT_TRUE(durable::KeepSecondName(path(QStringLiteral("db")), path(QStringLiteral("db_x")), &why)) << why.toStdString();
    EXPECT_EQ(inode(path(QStringLiteral("db"))), inode(path(QStringLiteral("db_x"))));

    write(QStringLiteral("taken"), "theirs");
    EXPECT_FALSE(durable::KeepSecondName(path(QStringLiteral("db")), path(QStringLiteral("taken")), &why));
    EXPECT_EQ(read(QStringLiteral("taken")), QByteArray("theirs"));
    QDir().mkpath(path(QStringLiteral("folder")));
    EXPECT_FALSE(durable::KeepSecondName(path(QStringLiteral("db")), path(QStringLiteral("folder")), &why));
    EXPECT_FALSE(durable::KeepSecondName(path(QStringLiteral("none")), path(QStringLiteral("none_x")), &why));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none_x"))));
}

// On another file system no link can be made: a whole copy with the
// file's time, and no unfinished copy beside it.
TEST_F(DurableFiles, ASecondNameOnAnotherFileSystemIsAWholeCopy)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/durable-XXXXXX"));
    struct stat a {}, b {};
    const bool twoDevices = other.isValid() && ::stat(QFile::encodeName(other.path()).constData(), &a) == 0 &&
                            ::stat(QFile::encodeName(tmp_.path()).constData(), &b) == 0 && a.st_dev != b.st_dev;
    if (!twoDevices) GTEST_SKIP() << "no second file system at /dev/shm";
    QByteArray data(300000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
    write(QStringLiteral("db"), data);
    const QDateTime when(QDate(2024, 1, 15), QTime(12, 0));
    {
        QFile f(path(QStringLiteral("db")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QString copy = QDir(other.path()).filePath(QStringLiteral("db_x"));
    QString why;
    ASSERT_TRUE(durable::KeepSecondName(path(QStringLiteral("db")), copy, &why)) << why.toStdString();
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), data);
    EXPECT_EQ(QFileInfo(copy).lastModified(), when);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));
}

TEST_F(DurableFiles, RemoveIsTrueWhenTheNameIsGoneAndEveryChangeIsAMoment)
{
    write(QStringLiteral("a"), "a");
    write(QStringLiteral("b"), "b");
    gSteps = 0;
    durable::SetStepHook(countStep);
    EXPECT_TRUE(durable::Remove(path(QStringLiteral("a"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a"))));
    const int perRemove = gSteps;
    EXPECT_GE(perRemove, 2);  // the removal, the folder's sync
    EXPECT_TRUE(durable::Remove(path(QStringLiteral("a"))));  // nothing there: no moment
    EXPECT_EQ(gSteps, perRemove);
    QDir().mkpath(path(QStringLiteral("dir")));
    EXPECT_FALSE(durable::Remove(path(QStringLiteral("dir"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("dir"))).isDir());

    EXPECT_TRUE(durable::SyncFile(path(QStringLiteral("b"))));
    EXPECT_TRUE(durable::SyncFolderOf(path(QStringLiteral("b"))));
    EXPECT_FALSE(durable::SyncFile(path(QStringLiteral("none"))));
    EXPECT_EQ(gSteps, perRemove + 2);
}

}  // namespace
}  // namespace ros
