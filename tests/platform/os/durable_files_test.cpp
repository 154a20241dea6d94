// Renames, second names and removals of files that last: the results on
// the disk, the refusals, and the moments the cut-off tests count.
#include "platform/os/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace ros {
namespace {

int gSteps = 0;
void countStep() { ++gSteps; }

class DurableFiles : public ::testing::Test {
protected:
    ~DurableFiles() override
    {
        durable::SetStepHook(nullptr);
        durable::SetFaultHook(nullptr);
        durable::SetFailureLog(nullptr);
    }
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

// The failing steps, chosen by kind (the path they work on does not
// matter here).
durable::Step gFailing = durable::Step::SyncFolder;
int gError = 0;
QStringList gLogged;
int failChosen(durable::Step step, const QByteArray&) { return step == gFailing ? gError : 0; }
void logLine(const QString& line) { gLogged << line; }

// A folder that cannot be synced: the change may not last, so the call
// fails, says why and writes the failure to the log; a rename says that the
// name changed all the same, a second name is taken back.
TEST_F(DurableFiles, AFolderThatCannotBeSyncedIsAFailureAndLogged)
{
    durable::SetFailureLog(logLine);
    durable::SetFaultHook(failChosen);
    gFailing = durable::Step::SyncFolder;
    gError = EIO;
    struct Case {
        const char* name;
        std::function<bool(QString*)> call;
        std::function<void()> check;
    } cases[] = {
        {"rename",
         [&](QString* why) {
             bool renamed = false;
             const bool ok = durable::Rename(path(QStringLiteral("a")), path(QStringLiteral("b")), why, &renamed);
             EXPECT_TRUE(renamed);
             return ok;
         },
         [&] { EXPECT_EQ(read(QStringLiteral("b")), QByteArray("a")); }},
        {"second name",
         [&](QString* why) { return durable::KeepSecondName(path(QStringLiteral("a")), path(QStringLiteral("a_x")), why); },
         [&] { EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a_x")))); }},
        {"removal", [&](QString* why) { return durable::Remove(path(QStringLiteral("a")), why); }, [] {}},
        {"whole new content",
         [&](QString* why) { return durable::WriteFile(path(QStringLiteral("a")), "new", why); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(QStringLiteral("b")));
        write(QStringLiteral("a"), "a");
        gLogged.clear();
        QString why;
        EXPECT_FALSE(c.call(&why));
        EXPECT_TRUE(why.contains(QStringLiteral("フォルダを同期できません"))) << why.toStdString();
        // An input/output error said as such, with the folder it met.
        EXPECT_TRUE(why.contains(QDir(tmp_.path()).absolutePath() + QStringLiteral("）: デバイス I/O エラーです。"))) << why.toStdString();
        EXPECT_EQ(durable::LastFailure().error, EIO);
        EXPECT_EQ(durable::LastFailure().path, QDir(tmp_.path()).absolutePath());
        ASSERT_EQ(gLogged.size(), 1);
        EXPECT_TRUE(gLogged[0].contains(QDir::toNativeSeparators(tmp_.path()))) << gLogged[0].toStdString();
        c.check();
    }
    EXPECT_FALSE(durable::SyncFolderOf(path(QStringLiteral("a"))));
    // A file's own sync: its error and the file.
    gFailing = durable::Step::SyncFile;
    write(QStringLiteral("a"), "a");
    EXPECT_FALSE(durable::SyncFile(path(QStringLiteral("a"))));
    EXPECT_EQ(durable::LastFailure().error, EIO);
    EXPECT_EQ(durable::LastFailure().path, path(QStringLiteral("a")));
}

// A second name is a link; only where this file system can make no link is
// it a copy. Any other failure refuses, and a name taken meanwhile is never
// replaced.
TEST_F(DurableFiles, ASecondNameIsACopyOnlyWhereNoLinkCanBeMade)
{
    durable::SetFaultHook(failChosen);
    gFailing = durable::Step::Link;
    struct Case {
        int error;
        bool copied;  // else refused
    } cases[] = {
        {EXDEV, true}, {EPERM, true}, {ENOTSUP, true}, {EMLINK, true},
        {EACCES, false}, {ENOSPC, false}, {EIO, false}, {EROFS, false}, {ENOENT, false},
    };
    write(QStringLiteral("db"), "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        gError = c.error;
        QFile::remove(path(QStringLiteral("db_x")));
        QString why;
        EXPECT_EQ(durable::KeepSecondName(path(QStringLiteral("db")), path(QStringLiteral("db_x")), &why), c.copied) << why.toStdString();
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("db_x"))), c.copied);
        if (c.copied) {
            EXPECT_EQ(read(QStringLiteral("db_x")), QByteArray("data"));
            EXPECT_NE(inode(path(QStringLiteral("db_x"))), inode(path(QStringLiteral("db"))));
        }
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("db_x.part"))));
    }
    // The name taken between the check and the link (another program's
    // file): refused, and that file left as it is.
    durable::SetFaultHook([](durable::Step step, const QByteArray& p) {
        if (step == durable::Step::Link) {
            QFile f(QFile::decodeName(p));
            if (f.open(QIODevice::WriteOnly)) f.write("theirs");
        }
        return 0;
    });
    QFile::remove(path(QStringLiteral("db_x")));
    QString why;
    EXPECT_FALSE(durable::KeepSecondName(path(QStringLiteral("db")), path(QStringLiteral("db_x")), &why));
    EXPECT_EQ(read(QStringLiteral("db_x")), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("db_x.part"))));
    // And the same for a copy's last step.
    static int links = 0;
    links = 0;
    durable::SetFaultHook([](durable::Step step, const QByteArray& p) {
        if (step == durable::Step::Link && links++ == 0) return EXDEV;
        if (step == durable::Step::Rename) {
            QFile f(QFile::decodeName(p));
            if (f.open(QIODevice::WriteOnly)) f.write("theirs too");
        }
        return 0;
    });
    QFile::remove(path(QStringLiteral("db_x")));
    EXPECT_FALSE(durable::KeepSecondName(path(QStringLiteral("db")), path(QStringLiteral("db_x")), &why));
    EXPECT_EQ(read(QStringLiteral("db_x")), QByteArray("theirs too"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("db_x.part"))));
}

// A whole new content: the owner's alone, and on a failure the old file as
// it was with no temporary beside it.
TEST_F(DurableFiles, ANewContentReplacesTheOldWholeOrNotAtAll)
{
    write(QStringLiteral("pass"), "old");
    QString why;
    ASSERT_TRUE(durable::WriteFile(path(QStringLiteral("pass")), "new", &why)) << why.toStdString();
    EXPECT_EQ(read(QStringLiteral("pass")), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("pass"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    durable::SetFaultHook(failChosen);
    for (const durable::Step step : {durable::Step::Create, durable::Step::Write, durable::Step::SyncFile, durable::Step::Rename}) {
        gFailing = step;
        gError = ENOSPC;
        EXPECT_FALSE(durable::WriteFile(path(QStringLiteral("pass")), "newer", &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(read(QStringLiteral("pass")), QByteArray("new"));
        EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files), QStringList{QStringLiteral("pass")});
    }
}

// A lasting copy: the whole file with its time, refused over a name taken
// unless it may replace it. A step that fails (each in turn) says so with
// its error and the file, leaves nothing beside the name and no new name;
// an old file under the name is as it was, except after a replacement whose
// folder could not be synced (it is gone whatever is done: its whole
// successor stays).
TEST_F(DurableFiles, ACopyIsWholeOrNoNewNameWhicheverStepFails)
{
    const QByteArray data(200000, 'd');
    write(QStringLiteral("db"), data);
    const QDateTime when(QDate(2024, 1, 15), QTime(12, 0));
    {
        QFile f(path(QStringLiteral("db")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QString why;
    ASSERT_TRUE(durable::CopyFile(path(QStringLiteral("db")), path(QStringLiteral("copy")), false, &why)) << why.toStdString();
    EXPECT_EQ(read(QStringLiteral("copy")), data);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("copy"))).lastModified(), when);
    write(QStringLiteral("old"), "old");
    EXPECT_FALSE(durable::CopyFile(path(QStringLiteral("db")), path(QStringLiteral("old")), false, &why));
    EXPECT_EQ(durable::LastFailure().error, EEXIST);
    EXPECT_EQ(read(QStringLiteral("old")), QByteArray("old"));
    ASSERT_TRUE(durable::CopyFile(path(QStringLiteral("db")), path(QStringLiteral("old")), true, &why)) << why.toStdString();
    EXPECT_EQ(read(QStringLiteral("old")), data);

    durable::SetFaultHook(failChosen);
    const struct {
        durable::Step step;
        int error;
    } cases[] = {{durable::Step::Create, EACCES}, {durable::Step::Write, ENOSPC}, {durable::Step::SyncFile, EIO},
                 {durable::Step::Rename, ENOSPC}, {durable::Step::SyncFolder, EIO}};
    for (const auto& c : cases)
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + (replace ? " replacing" : " new"));
            gFailing = c.step;
            gError = c.error;
            QFile::remove(path(QStringLiteral("new")));
            write(QStringLiteral("old"), "old");
            const QString target = path(replace ? QStringLiteral("old") : QStringLiteral("new"));
            EXPECT_FALSE(durable::CopyFile(path(QStringLiteral("db")), target, replace, &why));
            EXPECT_FALSE(why.isEmpty());
            EXPECT_EQ(durable::LastFailure().error, c.error);
            // The copy's own steps name the file it is for, a folder's sync
            // the folder.
            EXPECT_EQ(durable::LastFailure().path,
                      c.step == durable::Step::SyncFolder ? QDir(tmp_.path()).absolutePath() : target);
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new"))));
            const bool replaced = replace && c.step == durable::Step::SyncFolder;
            EXPECT_EQ(read(QStringLiteral("old")), replaced ? data : QByteArray("old"));
            EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files).size(), 3) << "db, copy and old only";
        }
}

}  // namespace
}  // namespace ros
