#include "maintenance/backup.h"
#include "common/backup_settings.h"
#include "common/files.h"
#include "common/logs.h"
#include "common/state.h"
#include "platform/os/error.h"

#include "platform/db/connection.h"
#include "platform/os/durable_files.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace ros;

namespace {

const QDateTime kT0(QDate(2024, 1, 31), QTime(9, 5));

void writeFile(const QString& path, const QByteArray& content, const QDateTime& mtime)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    f.flush();  // written before the time is set, or closing would move it
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

// A small keyed database holding one marker text, with the given time.
void writeDb(const QString& path, const QString& marker, const QDateTime& mtime)
{
    QFile::remove(path);
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(path, gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok());
        cn.execute(QStringLiteral("CREATE TABLE t(v TEXT)"));
        cn.execute(QStringLiteral("INSERT INTO t VALUES (?1)"), {Value(marker)});
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

// Bytes no key produced over the second page (the table's rows): the file
// opens, its rows do not read back.
void damage(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(1024 + 100));
    f.write(QByteArray(200, '\x5a'));
}

// The marker of a copy, read through the engine with the key; empty when
// it does not open or read.
QString markerOf(const QString& path)
{
    db::Connection cn;
    if (!cn.open(path, gPaths.Db_Password).ok() || !cn.quickCheck().isEmpty()) return QString();
    return cn.scalar(QStringLiteral("SELECT v FROM t")).toText();
}

}  // namespace

class BackupTest : public test::StateFixture {
protected:
    BackupTest()
    {
        gPaths.SharePath = path("Shift");
        gPaths.DbPath = path("Shift/App_Data");
        gPaths.DbName = QStringLiteral("shift_db.mde");
        gPaths.Db_Password = QStringLiteral("pw");
        QDir().mkpath(gPaths.DbPath);
        clock_.setNow(QDateTime(QDate(2024, 2, 1), QTime(8, 30)));
    }
    QString db() const { return QDir(gPaths.DbPath).filePath(gPaths.DbName); }
    QString bk(const QString& name) const { return QDir(BackupFolder()).filePath(name); }
    QStringList copies() const
    {
        return QDir(BackupFolder()).entryList({QStringLiteral("*.mde"), QStringLiteral("*.MDE")}, QDir::Files, QDir::Name);
    }
};

TEST_F(BackupTest, FirstStartMakesTheFolderAndACopyWithTheDatabasesTime)
{
    writeDb(db(), QStringLiteral("database"), kT0);
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    EXPECT_EQ(r.copied, bk(QStringLiteral("shift_db_20240201_0830.mde")));
    EXPECT_EQ(copies(), QStringList{QStringLiteral("shift_db_20240201_0830.mde")});
    EXPECT_EQ(QFileInfo(r.copied).lastModified(), kT0);
    EXPECT_EQ(markerOf(r.copied), QStringLiteral("database"));  // opens with the key, reads whole
    // A second start without a change of the database makes none.
    clock_.setNow(QDateTime(QDate(2024, 2, 3), QTime(8, 30)));
    EXPECT_TRUE(BackupOnStart(QStringLiteral("shift_db")).copied.isEmpty());
    EXPECT_EQ(copies().size(), 1);
}

TEST_F(BackupTest, CopiesOnlyWhenTheDatabaseIsNewerByMoreThanTheMinimum)
{
    struct Case {
        const char* settings;  // 設定.txt, nullptr = none
        int minutesNewer;
        bool copy;
    };
    const Case cases[] = {
        {nullptr, 30, false},
        {nullptr, 60, false},  // exactly the minimum is not more
        {nullptr, 61, true},
        {"最小更新時間 = 2\r\n", 90, false},
        {"最小更新時間 = 2\r\n", 121, true},
        {"最小更新時間 = 0\r\n", 61, true},  // 0 reads as 1
        {"最小更新時間 = 48\r\n", 47 * 60, false},  // hours beyond a day
        {nullptr, -600, false},  // a copy newer than the database
    };
    for (const Case& c : cases) {
        QDir(BackupFolder()).removeRecursively();
        QDir().mkpath(BackupFolder());
        if (c.settings) writeFile(BackupSettingsPath(), c.settings, kT0);
        writeFile(bk(QStringLiteral("shift_db_20240131_0905.mde")), "old", kT0);
        writeDb(db(), QStringLiteral("database"), kT0.addSecs(c.minutesNewer * 60));
        const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
        EXPECT_EQ(!r.copied.isEmpty(), c.copy) << (c.settings ? c.settings : "-") << " " << c.minutesNewer;
        EXPECT_EQ(copies().size(), c.copy ? 2 : 1) << c.minutesNewer;
    }
}

// An earlier copy of the same minute keeps its name and content: the new
// copy takes the next free numbered name.
TEST_F(BackupTest, ACopyInTheSameMinuteTakesTheNextNameAndKeepsTheEarlierOne)
{
    QDir().mkpath(BackupFolder());
    writeDb(bk(QStringLiteral("shift_db_20240201_0830.mde")), QStringLiteral("earlier"), kT0);
    writeDb(db(), QStringLiteral("database"), kT0.addDays(1));
    EXPECT_EQ(BackupOnStart(QStringLiteral("shift_db")).copied, bk(QStringLiteral("shift_db_20240201_08301.mde")));
    EXPECT_EQ(markerOf(bk(QStringLiteral("shift_db_20240201_0830.mde"))), QStringLiteral("earlier"));
    EXPECT_EQ(markerOf(bk(QStringLiteral("shift_db_20240201_08301.mde"))), QStringLiteral("database"));
}

// A symbolic link in the folder under a copy's name (here the next copy's
// own name, to a file dated after the database) is no backup: its date
// does not make the copy needless, the copy takes the next name rather
// than write through the link or remove it, and the log names the link.
TEST_F(BackupTest, ALinkInTheFolderIsNoCopyAndNoReasonToSkipOne)
{
    QDir().mkpath(BackupFolder());
    const QString outside = path("outside.mde");
    writeFile(outside, "someone else's", kT0.addDays(5));
    const QString next = bk(QStringLiteral("shift_db_20240201_0830.mde"));
    ASSERT_TRUE(QFile::link(outside, next));
    ASSERT_TRUE(QFile::link(outside, bk(QStringLiteral("shift_db_20240125_0000.mde"))));
    writeDb(db(), QStringLiteral("database"), kT0);
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    EXPECT_EQ(r.copied, bk(QStringLiteral("shift_db_20240201_08301.mde")));
    EXPECT_FALSE(QFileInfo(r.copied).isSymLink());
    EXPECT_EQ(markerOf(r.copied), QStringLiteral("database"));
    EXPECT_TRUE(QFileInfo(next).isSymLink());
    QFile o(outside);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("someone else's"));
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    for (const char* name : {"shift_db_20240201_0830.mde", "shift_db_20240125_0000.mde"})
        EXPECT_TRUE(text.contains(QStringLiteral("バックアップフォルダのリンクはバックアップとして数えません: ") +
                                  QDir::toNativeSeparators(bk(QString::fromUtf8(name)))))
            << text.toStdString();
    // Nor does a link count as a generation of the pruning: with one kept,
    // the copy stays and so do the links.
    EXPECT_EQ(PruneBackups(BackupFolder(), 1), 0);
    EXPECT_TRUE(QFileInfo(r.copied).isFile());
    EXPECT_TRUE(QFileInfo(next).isSymLink());
    EXPECT_TRUE(QFileInfo(bk(QStringLiteral("shift_db_20240125_0000.mde"))).isSymLink());
}

// The newest copy that a box names is a real one, whatever lies in the
// folder dated after it: an unfinished or refused copy ("….mde.part"), its
// journal, a link under a copy's name, a second name of the database.
TEST_F(BackupTest, TheNewestCopyNamedIsARealOne)
{
    EXPECT_EQ(NewestBackup(BackupFolder()), QString());  // no folder
    QDir().mkpath(BackupFolder());
    EXPECT_EQ(NewestBackup(BackupFolder()), QString());  // no copy
    writeDb(db(), QStringLiteral("database"), kT0.addDays(3));
    const QString outside = path("outside.mde");
    writeFile(outside, "someone else's", kT0.addDays(5));
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } newer[] = {
        {"shift_db_20240201_0830.mde.part", [](const QString& f) { writeFile(f, "half a copy", kT0.addDays(4)); }},
        {"SHIFT_DB_20240201_0831.MDE.PART", [](const QString& f) { writeFile(f, "half a copy", kT0.addDays(4)); }},
        {"shift_db_20240201_0832.mde.part-journal", [](const QString& f) { writeFile(f, "its journal", kT0.addDays(4)); }},
        {"shift_db_20240201_0900.mde", [&](const QString& f) { ASSERT_TRUE(QFile::link(outside, f)); }},
        {"shift_db_20240201_0830_x.mde",
         [&](const QString& f) { ASSERT_EQ(::link(QFile::encodeName(db()).constData(), QFile::encodeName(f).constData()), 0); }},
    };
    for (const auto& n : newer) n.make(bk(QString::fromUtf8(n.name)));
    EXPECT_EQ(NewestBackup(BackupFolder()), QString());  // still none
    writeDb(bk(QStringLiteral("shift_db_20240130_0900.mde")), QStringLiteral("older"), kT0.addDays(-2));
    writeDb(bk(QStringLiteral("shift_db_20240131_0900.mde")), QStringLiteral("newest"), kT0.addDays(-1));
    EXPECT_EQ(NewestBackup(BackupFolder()), bk(QStringLiteral("shift_db_20240131_0900.mde")));
}

TEST_F(BackupTest, PruningKeepsTheNewestPlainCopiesByFileTime)
{
    QDir().mkpath(BackupFolder());
    // Names and times deliberately out of step: the times decide.
    struct Copy {
        const char* name;
        int hoursOld;
    };
    const Copy all[] = {
        {"shift_db_20240131_0905.mde", 1},
        {"shift_db_20240130_1000_x.mde", 70},     // set aside by a restore
        {"bk_shift_db_20240129_1000.mde", 2},     // before a new database
        {"shift_db_20240128_1000_1.mde", 50},     // numbered manual copy
        {"SHIFT_DB_20240101_1200.MDE", 3},        // upper case matches too
        {"shift_db_20230101_0000-月末確定.mde", 900},  // with a comment: never pruned
        {"other.mde", 800},                       // not a plain copy
    };
    for (const Copy& c : all) writeFile(bk(QString::fromUtf8(c.name)), "x", kT0.addSecs(-3600 * c.hoursOld));
    writeFile(BackupSettingsPath(), "最大世代数 = 2\r\n", kT0);
    // No database: nothing is copied, the pruning still runs.
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    EXPECT_TRUE(r.copied.isEmpty());
    EXPECT_EQ(r.pruned, 3);
    QStringList left = copies();
    left.sort();
    QStringList want{QStringLiteral("bk_shift_db_20240129_1000.mde"), QStringLiteral("other.mde"),
                     QStringLiteral("shift_db_20230101_0000-月末確定.mde"),
                     QStringLiteral("shift_db_20240131_0905.mde")};
    want.sort();
    EXPECT_EQ(left, want);
}

TEST_F(BackupTest, ACopyAtStartThenPruningToTheMaximum)
{
    QDir().mkpath(BackupFolder());
    for (int i = 0; i < 5; ++i)
        writeFile(bk(QStringLiteral("shift_db_2024012%1_1000.mde").arg(i)), "x", kT0.addDays(-10 + i));
    writeFile(BackupSettingsPath(), "最小更新時間 = 1\r\n最大世代数 = 2.5\r\n", kT0);  // 2.5 gives 2
    writeDb(db(), QStringLiteral("database"), kT0);
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    EXPECT_FALSE(r.copied.isEmpty());
    EXPECT_EQ(r.pruned, 4);
    EXPECT_EQ(copies(), (QStringList{QStringLiteral("shift_db_20240124_1000.mde"),
                                     QStringLiteral("shift_db_20240201_0830.mde")}));
}

TEST_F(BackupTest, NoDatabaseAndNoFolderIsQuiet)
{
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    EXPECT_TRUE(r.copied.isEmpty());
    EXPECT_EQ(r.pruned, 0);
    EXPECT_FALSE(QFileInfo::exists(BackupFolder()));
}

// A backup folder that cannot take a copy is named with what is wrong, in
// the result and the log; nothing in its place is touched, the database
// stays and no copy is made.
TEST_F(BackupTest, ABackupFolderThatIsNoFolderIsNamedWithWhatIsWrong)
{
    writeDb(db(), QStringLiteral("database"), kT0);
    const QString folder = path("Shift/BackUp");
    const QString outside = path("outside.txt");
    writeFile(outside, "someone else's", kT0);
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a file", [&] { writeFile(folder, "a file in the way", kT0); }, "バックアップのフォルダの位置にファイルがあります。"},
        {"a link to a file", [&] { ASSERT_TRUE(QFile::link(outside, folder)); }, "ファイル"},
        {"a link that leads nowhere", [&] { ASSERT_TRUE(QFile::link(path("gone"), folder)); }, "存在しない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        QFile::remove(path("log/log.txt"));
        const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
        EXPECT_TRUE(r.copied.isEmpty());
        EXPECT_TRUE(r.folderError.startsWith(QDir::toNativeSeparators(folder))) << r.folderError.toStdString();
        EXPECT_TRUE(r.folderError.contains(QString::fromUtf8(c.says))) << r.folderError.toStdString();
        if (std::strcmp(c.name, "a link to a file") == 0) {
            EXPECT_TRUE(r.folderError.contains(QDir::toNativeSeparators(outside))) << r.folderError.toStdString();
        }
        QFile log(path("log/log.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8(c.says)));
        EXPECT_EQ(markerOf(db()), QStringLiteral("database"));
        QFile::remove(folder);
    }
    QFile o(outside);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("someone else's"));
    // One that cannot be written: said as such.
    ASSERT_TRUE(QDir().mkpath(folder));
    durable::SetFaultHook([](durable::Step step, const QByteArray& p) {
        return step == durable::Step::Create && p.endsWith("BackUp") ? EROFS : 0;
    });
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    durable::SetFaultHook(nullptr);
    EXPECT_TRUE(r.copied.isEmpty());
    EXPECT_TRUE(r.folderError.contains(QStringLiteral("バックアップのフォルダに書き込めません（読み取り専用です）。")))
        << r.folderError.toStdString();
}

TEST_F(BackupTest, AFailedCopyIsLoggedAndPassedOver)
{
    writeDb(db(), QStringLiteral("database"), kT0);
    QDir().mkpath(BackupFolder());
    // A folder where the copy should go: the copy fails.
    QDir().mkpath(bk(QStringLiteral("shift_db_20240201_0830.mde")));
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    EXPECT_TRUE(r.copied.isEmpty());
    EXPECT_FALSE(r.copyError.isEmpty());
}

// A copy that cannot be written whole or synced, or does not read back, is
// deleted and logged with the error and the file, and the copies kept
// before it (one of the same minute too) stay the generations. One that
// does not read back and cannot be removed either is said to be left,
// never under a copy's name, so that it is neither the newest copy nor a
// generation.
TEST_F(BackupTest, ACopyThatFailsOrDoesNotReadBackIsDeletedAndNeverAGeneration)
{
    struct Case {
        const char* name;
        durable::Step step;  // the step that fails (SyncFolder for none: see damaged)
        int error;
        bool damaged;        // the database does not read back whole
        const char* logged;
    };
    const Case cases[] = {
        {"disk full", durable::Step::Write, ENOSPC, false, "61 ディスクの空き容量が不足しています。"},
        {"the copy's sync", durable::Step::SyncFile, EIO, false, "57 デバイス I/O エラーです。"},
        {"the folder's sync", durable::Step::SyncFolder, EIO, false, "57 デバイス I/O エラーです。"},
        {"its name", durable::Step::Rename, ENOSPC, false, "61 ディスクの空き容量が不足しています。"},
        {"does not read back", durable::Step::Create, 0, true, "整合性の検査に失敗したため削除しました"},
        {"does not read back, nor go", durable::Step::Remove, EIO, true,
         "読み戻せないコピーを削除できませんでした: 57 デバイス I/O エラーです。"},
    };
    static durable::Step failing;
    static int error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(BackupFolder()).removeRecursively();
        QDir().mkpath(BackupFolder());
        writeFile(BackupSettingsPath(), "最大世代数 = 2\r\n", kT0);
        writeDb(bk(QStringLiteral("shift_db_20240130_0900.mde")), QStringLiteral("older"), kT0.addDays(-2));
        // Named as the new copy would be: the new one must never touch it.
        writeDb(bk(QStringLiteral("shift_db_20240201_0830.mde")), QStringLiteral("old"), kT0.addDays(-1));
        writeDb(db(), QStringLiteral("database"), kT0);
        if (c.damaged) damage(db());
        QFile::remove(path("log/log.txt"));
        failing = c.step;
        error = c.error;
        durable::SetFaultHook([](durable::Step step, const QByteArray& p) {
            return step == failing && p.contains("BackUp") ? error : 0;
        });
        const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
        durable::SetFaultHook(nullptr);
        EXPECT_TRUE(r.copied.isEmpty());
        EXPECT_TRUE(r.copyError.contains(QString::fromUtf8(c.logged))) << r.copyError.toStdString();
        if (!c.damaged) {  // the file or folder the failing step met
            EXPECT_TRUE(r.copyError.contains(QDir::toNativeSeparators(BackupFolder()))) << r.copyError.toStdString();
        }
        EXPECT_EQ(r.pruned, 0);
        EXPECT_EQ(copies(), (QStringList{QStringLiteral("shift_db_20240130_0900.mde"), QStringLiteral("shift_db_20240201_0830.mde")}));
        EXPECT_EQ(markerOf(bk(QStringLiteral("shift_db_20240201_0830.mde"))), QStringLiteral("old"));
        // The two and 設定.txt: nothing half written, but for a broken copy
        // that could not go, under its temporary name (the file named).
        const QString left = bk(QStringLiteral("shift_db_20240201_08301.mde.part"));
        const bool stays = c.step == durable::Step::Remove;
        EXPECT_EQ(QDir(BackupFolder()).entryList(QDir::Files).size(), stays ? 4 : 3);
        EXPECT_EQ(QFileInfo::exists(left), stays);
        if (stays) {
            EXPECT_TRUE(r.copyError.contains(QDir::toNativeSeparators(left))) << r.copyError.toStdString();
            // The next start's clearing removes it, and logs it as what it is.
            EXPECT_TRUE(RemoveInterruptedLeftovers(db(), BackupFolder()).contains(left));
            QFile log(path("log/log.txt"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(log.readAll());
            EXPECT_TRUE(text.contains(QStringLiteral("完了しなかったバックアップの残りを削除しました: ") + QDir::toNativeSeparators(left)))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("中断された復元・インポート"))) << text.toStdString();
        }
        QFile log(path("log/log.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8(c.logged)));
        if (!c.damaged) {
            EXPECT_EQ(markerOf(db()), QStringLiteral("database"));
        }
    }
}

// What the program makes is closed to other users (owner and group only),
// even beside a database an older version left readable by all.
TEST_F(BackupTest, FilesAndFoldersTheProgramMakesAreClosedToOtherUsers)
{
    const unsigned atStart = RestrictNewFileAccess();
    SetFileCreationMask(022);  // a usual login's mask
    struct Back {
        unsigned mask;
        ~Back() { SetFileCreationMask(mask); }
    } back{atStart};
    EXPECT_EQ(RestrictNewFileAccess(), 022u);
    auto othersOf = [](const QString& p) {
        struct stat st = {};
        EXPECT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0) << p.toStdString();
        return st.st_mode & 0777;
    };
    writeDb(db(), QStringLiteral("database"), kT0);  // a database made now
    EXPECT_EQ(othersOf(db()) & 007, 0u) << std::oct << othersOf(db());
    EXPECT_NE(othersOf(db()) & 070, 0u);  // the group keeps its access
    ASSERT_TRUE(QFile::setPermissions(db(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const BackupOnStartResult r = BackupOnStart(QStringLiteral("shift_db"));
    ASSERT_FALSE(r.copied.isEmpty());
    const QString sample = path("rezevu/copy.mdb");
    ASSERT_EQ(MakeFolders(path("rezevu")), QString());
    ASSERT_EQ(MyFileCopy(db(), sample, false), QString());
    const QString temp = MakeTempFile();
    for (const QString& p : {BackupFolder(), r.copied, path("rezevu"), sample, temp})
        EXPECT_EQ(othersOf(p) & 007, 0u) << p.toStdString() << " " << std::oct << othersOf(p);
    QFile::remove(temp);
}
