// The backup manager on a fixture program folder: the list and the names
// of the copies, the comment edit, the manual copy, the delete, the two
// settings and the restore with its refusals and its way back.
#include "maintenance/backup_manager.h"
#include "maintenance/backup.h"
#include "common/backup_settings.h"
#include "common/state.h"
#include "common/logs.h"
#include "common/text_utils.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/sync_fault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

using namespace ros;
using namespace ros::test;

namespace {

const QDateTime kBaseTime(QDate(2024, 1, 30), QTime(18, 0));

// A small keyed database holding one marker text, with the given time.
void writeKeyedDb(const QString& path, const QString& marker, const QString& key, const QDateTime& mtime = kBaseTime)
{
    QFile::remove(path);
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(path, key, db::OpenMode::CreateIfMissing).ok());
        cn.execute(QStringLiteral("CREATE TABLE t(v TEXT)"));
        cn.execute(QStringLiteral("INSERT INTO t VALUES (?1)"), {Value(marker)});
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

// The marker of a database opened with key; "" when it does not open.
QString markerOf(const QString& path, const QString& key)
{
    db::Connection cn;
    if (!cn.open(path, key, db::OpenMode::ReadOnly).ok()) return QString();
    return cn.scalar(QStringLiteral("SELECT v FROM t")).toText();
}

class BackupManagerTest : public StateFixture {
protected:
    BackupManagerTest()
    {
        gPaths.SharePath = path(QStringLiteral("Shift"));
        gPaths.BaseDbPath = path(QStringLiteral("Shift/App_Data"));
        gPaths.DbPath = gPaths.BaseDbPath;
        gPaths.DbNameOrg = QStringLiteral("shift_db.mde");
        gPaths.DbName = gPaths.DbNameOrg;
        gPaths.Db_Password = QStringLiteral("current-key");
        QDir().mkpath(gPaths.BaseDbPath);
        QDir().mkpath(BackupFolder());
        clock_.setNow(QDateTime(QDate(2024, 2, 1), QTime(8, 30)));
        writeKeyedDb(base(), QStringLiteral("base"), gPaths.Db_Password);
    }
    ~BackupManagerTest() override
    {
        SetRestoreFaultHook(nullptr);
        CloseAllCn();
        ReleaseAllDbLocks();
        QFile::setPermissions(BackupFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString base() const { return BaseDbFile(); }
    QString bk(const QString& name) const { return QDir(BackupFolder()).filePath(name); }
    void touch(const QString& name)
    {
        QFile f(bk(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    ScriptedUi ui_;
};

TEST(BackupNames, DateCommentAndWhetherTheCommentMayBeEdited)
{
    struct Case {
        const char* name;
        const char* date;
        const char* comment;
        bool editable;
        const char* renamedWithComment;  // comment "月末"
    };
    const Case cases[] = {
        {"shift_db_20240131_0905.mde", "2024/01/31 09:05", "", true, "shift_db_20240131_0905-月末.mde"},
        {"shift_db_20240131_0905-月末.mde", "2024/01/31 09:05", "月末", true, "shift_db_20240131_0905-月末.mde"},
        {"shift_db_20240131_0905_x.mde", "2024/01/31 09:05", "x", true, "shift_db_20240131_0905-月末.mde"},
        {"shift_db_20240131_09051.mde", "2024/01/31 09:05", "1", true, "shift_db_20240131_0905-月末.mde"},
        {"SHIFT_DB_20240131_0905.MDE", "2024/01/31 09:05", "", true, "SHIFT_DB_20240131_0905-月末.mde"},
        // Cutting at 22 characters would break the date of these.
        {"bk_shift_db_20240131_0905.mde", "2024/01/31 09:05", "905", false, ""},
        {"foreign.mde", "", "", false, ""},
        {"shift_db_20241399_0905.mde", "", "", false, ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupDateText(name), QString::fromUtf8(c.date));
        EXPECT_EQ(BackupCommentOf(name), QString::fromUtf8(c.comment));
        EXPECT_EQ(CommentEditable(name, QStringLiteral("shift_db")), c.editable);
        if (c.editable) {
            EXPECT_EQ(CommentedBackupName(name, QStringLiteral("shift_db"), QStringLiteral("月末")),
                      QString::fromUtf8(c.renamedWithComment));
        }
    }
    EXPECT_EQ(CommentedBackupName(QStringLiteral("shift_db_20240131_0905-月末.mde"), QStringLiteral("shift_db"), QString()),
              QStringLiteral("shift_db_20240131_0905.mde"));
    for (QChar c : QStringLiteral("\\/:*?\"<>|\t\n")) EXPECT_FALSE(CommentCharAllowed(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("a月末 -_1")) EXPECT_TRUE(CommentCharAllowed(c)) << int(c.unicode());
}

TEST_F(BackupManagerTest, EmptyFolderThenTwoManualCopiesInOneMinute)
{
    BackupManager m;
    m.LoadBackupSetting();
    EXPECT_TRUE(m.files().isEmpty());
    EXPECT_EQ(m.lblBackup(), QStringLiteral("バックアップファイルは存在しません！"));
    EXPECT_EQ(m.minHoursText(), QStringLiteral(" 1"));
    EXPECT_EQ(m.generationsText(), QStringLiteral(" 5"));
    EXPECT_FALSE(m.Select(QStringLiteral("shift_db_20240201_0830.mde")));
    EXPECT_EQ(m.newBackupName(), QStringLiteral("shift_db_20240201_0830"));

    ui_.answerMsg(answer::Ok, QStringLiteral("手動バックアップ完了！"));
    ASSERT_TRUE(m.cmdSave_Click());
    ui_.answerMsg(answer::Ok, QStringLiteral("手動バックアップ完了！"));
    ASSERT_TRUE(m.cmdSave_Click());
    EXPECT_EQ(m.files(), (QStringList{QStringLiteral("shift_db_20240201_0830.mde"), QStringLiteral("shift_db_20240201_08301.mde")}));
    EXPECT_EQ(m.selected(), QStringLiteral("shift_db_20240201_08301.mde"));
    EXPECT_TRUE(m.lblBackup().contains(QStringLiteral("[ shift_db_20240201_0830_x.mde ]")));
    // Copies through the engine, under the key, with the base's time.
    for (const QString& f : m.files()) {
        EXPECT_EQ(markerOf(bk(f), gPaths.Db_Password), QStringLiteral("base")) << f.toStdString();
        EXPECT_EQ(QFileInfo(bk(f)).lastModified(), kBaseTime);
    }
}

// With a sample open the manual copy is still of the default database (its
// copies are restored as the default database): the question says so and
// names both files; Cancel copies nothing.
TEST_F(BackupManagerTest, WithASampleOpenTheManualCopySaysItSavesTheDefaultDatabase)
{
    gPaths.DbPath = path(QStringLiteral("rezevu"));
    gPaths.DbName = QStringLiteral("ward.mde");
    QDir().mkpath(gPaths.DbPath);
    writeKeyedDb(CurrentDbFile(), QStringLiteral("sample"), gPaths.Db_Password);
    BackupManager m;
    m.LoadBackupSetting();
    ui_.answerMsg(answer::Cancel, QStringLiteral("手動バックアップは「既定のデータベース」"));
    EXPECT_FALSE(m.cmdSave_Click());
    const MsgBoxRequest& asked = ui_.messages().back();
    EXPECT_EQ(asked.title, QStringLiteral("手動バックアップ"));
    EXPECT_TRUE(asked.prompt.contains(QDir::toNativeSeparators(base())));
    EXPECT_TRUE(asked.prompt.contains(QDir::toNativeSeparators(CurrentDbFile()) + QStringLiteral("\r\n\r\nは保存されません。")));
    EXPECT_TRUE(m.files().isEmpty());

    ui_.answerMsg(answer::Ok, QStringLiteral("手動バックアップは")).answerMsg(answer::Ok, QStringLiteral("手動バックアップ完了！"));
    ASSERT_TRUE(m.cmdSave_Click());
    ASSERT_EQ(m.files(), QStringList{QStringLiteral("shift_db_20240201_0830.mde")});
    EXPECT_EQ(markerOf(bk(m.files()[0]), gPaths.Db_Password), QStringLiteral("base"));
}

TEST_F(BackupManagerTest, AManualCopyThatCannotBeWrittenReportsTheError)
{
    // A file where the folder should be: nothing can be written there.
    ASSERT_TRUE(QDir(BackupFolder()).removeRecursively());
    {
        QFile f(BackupFolder());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    BackupManager m;
    m.LoadBackupSetting();
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップエラー"));
    EXPECT_FALSE(m.cmdSave_Click());
    // Said as what it is, with the folder.
    const QString said = ui_.messages().back().prompt;
    EXPECT_TRUE(said.startsWith(QDir::toNativeSeparators(BackupFolder()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("バックアップのフォルダの位置にファイルがあります。"))) << said.toStdString();
    EXPECT_TRUE(m.files().isEmpty());
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("base"));
    QFile::remove(BackupFolder());
}

TEST_F(BackupManagerTest, SelectionShowsDateAndCommentAndTheCommentEditRenames)
{
    touch(QStringLiteral("shift_db_20240131_0905-月末.mde"));
    touch(QStringLiteral("Shift_db_20240115_1200.mde"));
    touch(QStringLiteral("shift_db_20240131_0905_x.mde"));
    touch(QStringLiteral("bk_shift_db_20240101_0800.mde"));
    touch(QStringLiteral("notes.txt"));
    BackupManager m;
    m.LoadBackupSetting();
    EXPECT_EQ(m.files(), (QStringList{QStringLiteral("bk_shift_db_20240101_0800.mde"), QStringLiteral("Shift_db_20240115_1200.mde"),
                                      QStringLiteral("shift_db_20240131_0905-月末.mde"),
                                      QStringLiteral("shift_db_20240131_0905_x.mde")}));

    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240131_0905-月末.mde")));
    EXPECT_EQ(m.dateText(), QStringLiteral("2024/01/31 09:05"));
    EXPECT_EQ(m.comment(), QStringLiteral("月末"));
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240131_0905_x.mde")));
    EXPECT_EQ(m.comment(), QStringLiteral("x"));
    EXPECT_TRUE(m.canRestore());

    // Edit, cancel: the comment read at selection comes back.
    m.cmdEdit_Click(QString());
    EXPECT_TRUE(m.editing());
    m.cmdCancel_Click();
    EXPECT_FALSE(m.editing());
    EXPECT_EQ(m.comment(), QStringLiteral("x"));

    // Saving onto the name of an existing copy replaces nothing, and says
    // so; editing goes on with the comment typed.
    m.cmdEdit_Click(QString());
    ui_.answerMsg(answer::Ok, QStringLiteral("既に同名のファイルが存在しています"));
    m.cmdEdit_Click(QStringLiteral("月末"));
    EXPECT_TRUE(m.editing());
    EXPECT_EQ(m.comment(), QStringLiteral("月末"));
    EXPECT_TRUE(QFile::exists(bk(QStringLiteral("shift_db_20240131_0905_x.mde"))));
    EXPECT_TRUE(QFile::exists(bk(QStringLiteral("shift_db_20240131_0905-月末.mde"))));
    EXPECT_EQ(m.selected(), QStringLiteral("shift_db_20240131_0905_x.mde"));
    m.cmdCancel_Click();
    EXPECT_EQ(m.comment(), QStringLiteral("x"));

    // A forbidden character is refused and editing goes on.
    m.cmdEdit_Click(QString());
    ui_.answerMsg(answer::Ok, QStringLiteral("使用不可"));
    m.cmdEdit_Click(QStringLiteral("a/b"));
    EXPECT_TRUE(m.editing());
    EXPECT_TRUE(QFile::exists(bk(QStringLiteral("shift_db_20240131_0905_x.mde"))));

    // A comment protects the copy; removing it makes it plain again.
    m.cmdEdit_Click(QStringLiteral("締め前"));
    EXPECT_EQ(m.selected(), QStringLiteral("shift_db_20240131_0905-締め前.mde"));
    EXPECT_EQ(m.comment(), QStringLiteral("締め前"));
    m.cmdEdit_Click(QString());
    m.cmdEdit_Click(QString());
    EXPECT_EQ(m.selected(), QStringLiteral("shift_db_20240131_0905.mde"));
    EXPECT_TRUE(m.files().contains(QStringLiteral("shift_db_20240131_0905.mde")));
    EXPECT_FALSE(m.files().contains(QStringLiteral("shift_db_20240131_0905_x.mde")));

    // A name that does not carry the base name and time stays as it is.
    ASSERT_TRUE(m.Select(QStringLiteral("bk_shift_db_20240101_0800.mde")));
    EXPECT_FALSE(m.commentEditable());
    m.cmdEdit_Click(QString());
    EXPECT_FALSE(m.editing());
}

// The comment is part of the copy's file name, which holds 255 bytes: the
// comment takes what the rest of the name leaves (228 bytes: 228 letters
// or 76 kanji), cut at a whole character. A longer comment is refused in a
// box, as is a rename the folder refuses; either way the copy keeps its
// name and editing goes on with the comment typed.
TEST_F(BackupManagerTest, ACommentLongerThanANameHoldsAndARefusedRenameAreTold)
{
    const QString base = QStringLiteral("shift_db");
    ASSERT_EQ(CommentMostBytes(base), 228);
    const QString smile = QStringLiteral("\U0001F600");  // four bytes, two characters
    const struct {
        const char* what;
        QString comment, fits;
    } cuts[] = {
        {"228 letters", QString(228, u'a'), QString(228, u'a')},
        {"229 letters", QString(229, u'a'), QString(228, u'a')},
        {"76 kanji", QString(76, u'月'), QString(76, u'月')},
        {"77 kanji", QString(77, u'月'), QString(76, u'月')},
        {"a pair of surrogates across the end", QString(226, u'a') + smile, QString(226, u'a')},
        {"a pair of surrogates at the end", QString(224, u'a') + smile, QString(224, u'a') + smile},
        {"two-byte letters", QString(115, QChar(0xE9)), QString(114, QChar(0xE9))},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommentThatFits(c.comment, base), c.fits);
        EXPECT_LE(CommentedBackupName(QStringLiteral("shift_db_20240131_0905.mde"), base, c.fits).toUtf8().size(), kMostNameBytes);
    }

    touch(QStringLiteral("shift_db_20240131_0905.mde"));
    BackupManager m;
    m.LoadBackupSetting();
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240131_0905.mde")));
    // One kanji too many: refused, nothing renamed.
    m.cmdEdit_Click(QString());
    ui_.answerMsg(answer::Ok, QStringLiteral("228バイト"));
    m.cmdEdit_Click(QString(77, u'月'));
    EXPECT_TRUE(m.editing());
    EXPECT_EQ(m.comment(), QString(77, u'月'));
    EXPECT_EQ(m.files(), QStringList{QStringLiteral("shift_db_20240131_0905.mde")});
    // As many as the name holds: the name of 255 bytes is made.
    m.cmdEdit_Click(QString(76, u'月'));
    EXPECT_FALSE(m.editing());
    const QString longest = QStringLiteral("shift_db_20240131_0905-") + QString(76, u'月') + QStringLiteral(".mde");
    EXPECT_EQ(longest.toUtf8().size(), kMostNameBytes);
    EXPECT_EQ(m.selected(), longest);
    EXPECT_TRUE(QFile::exists(bk(longest)));
    EXPECT_EQ(m.comment(), QString(76, u'月'));

    // A folder the user may not write refuses the rename: told, with the
    // error and the name kept.
    if (::geteuid() == 0) return;  // the permission bits do not hold back the administrator
    QFile::setPermissions(BackupFolder(), QFile::ReadOwner | QFile::ExeOwner);
    m.cmdEdit_Click(QString());
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップエラー"));
    m.cmdEdit_Click(QStringLiteral("締め前"));
    QFile::setPermissions(BackupFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_FALSE(ui_.messages().empty());
    const QString told = ui_.messages().back().prompt;
    EXPECT_TRUE(told.startsWith(QStringLiteral("コメントを変更できませんでした"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("70 書き込みできません。"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("shift_db_20240131_0905-締め前.mde"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("] は元の名前のままです。"))) << told.toStdString();
    EXPECT_TRUE(m.editing());
    EXPECT_EQ(m.comment(), QStringLiteral("締め前"));
    EXPECT_EQ(m.selected(), longest);
    EXPECT_TRUE(QFile::exists(bk(longest)));
}

TEST_F(BackupManagerTest, DeleteRemovesExactlyTheSelectedFile)
{
    touch(QStringLiteral("shift_db_2024*.mde"));
    touch(QStringLiteral("shift_db_20240101_0000.mde"));
    touch(QStringLiteral("shift_db_20240102_0000.mde"));
    BackupManager m;
    m.LoadBackupSetting();
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_2024*.mde")));
    ui_.answerMsg(answer::Cancel, QStringLiteral("バックファイル削除"));
    EXPECT_FALSE(m.cmd削除_Click());
    EXPECT_EQ(m.files().size(), 3);
    ui_.answerMsg(answer::Ok, QStringLiteral("shift_db_2024*.mde を削除します。"));
    EXPECT_TRUE(m.cmd削除_Click());
    EXPECT_EQ(m.files(), (QStringList{QStringLiteral("shift_db_20240101_0000.mde"), QStringLiteral("shift_db_20240102_0000.mde")}));
    EXPECT_TRUE(m.selected().isEmpty());
    EXPECT_FALSE(m.canRestore());
    EXPECT_FALSE(m.cmd削除_Click());  // nothing selected: no question
}

TEST_F(BackupManagerTest, ChangeWritesTheTwoLinesTheNextStartReads)
{
    BackupManager m;
    ui_.answerMsg(answer::Ok, QStringLiteral("変更完了！"));
    EXPECT_TRUE(m.cmd保存_Click(QStringLiteral(" 8"), QStringLiteral("10")));
    QFile f(BackupSettingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("最小更新時間 = 8\r\n最大世代数 = 10\r\n"));
    const BackupSettings s = ReadBackupSettings();
    EXPECT_EQ(s.minHours, 8);
    EXPECT_EQ(s.generations, 10);
    m.LoadBackupSetting();
    EXPECT_EQ(m.minHoursText(), QStringLiteral(" 8"));

    // A folder that is gone: the error, no "変更完了！", the old file kept.
    QDir(BackupFolder()).removeRecursively();
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップエラー"));
    EXPECT_FALSE(m.cmd保存_Click(QStringLiteral(" 2"), QStringLiteral(" 3")));
}

TEST_F(BackupManagerTest, RestoreRoundTripSetsTheBaseAsideAndKeepsOurLock)
{
    writeKeyedDb(bk(QStringLiteral("shift_db_20240115_1200.mde")), QStringLiteral("copy"), gPaths.Db_Password,
            QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    ASSERT_FALSE(ChkUsingDb(base()));
    ASSERT_TRUE(HoldsDbLock(base()));
    // What an earlier restore and import cut off left: removed first.
    const QStringList leftovers = {base() + QStringLiteral(".restore.part-journal"), base() + QStringLiteral(".import.part")};
    for (const QString& f : leftovers) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left");
    }
    BackupManager m;
    m.LoadBackupSetting();
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240115_1200.mde")));
    ui_.allowAnyMsg();  // the schema upgrade may speak
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ASSERT_TRUE(m.cmd復元_Click());
    // The question named the copy the database is set aside as.
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_EQ(ui_.messages().front().title, QStringLiteral("バックアップファイルの復元"));
    EXPECT_TRUE(ui_.messages().front().prompt.contains(
        QStringLiteral("現在のデータベースは [ shift_db_20240201_0830_x.mde ] として [ BackUp ] フォルダに保存されます。")))
        << ui_.messages().front().prompt.toStdString();
    for (const QString& f : leftovers) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(ShownInABox(ui_, QStringLiteral("復元完了！")));
    EXPECT_FALSE(ShownInABox(ui_, QStringLiteral("バックアップエラー")));
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("copy"));
    EXPECT_EQ(markerOf(bk(QStringLiteral("shift_db_20240201_0830_x.mde")), gPaths.Db_Password), QStringLiteral("base"));
    EXPECT_TRUE(m.files().contains(QStringLiteral("shift_db_20240201_0830_x.mde")));
    EXPECT_EQ(m.selected(), QStringLiteral("shift_db_20240115_1200.mde"));
    EXPECT_TRUE(HoldsDbLock(base()));
    // The lock went with the name to the restored file: a program reaching
    // it by another name (no lock file beside that) is refused.
    const QString link = path(QStringLiteral("restored-link.mde"));
    ASSERT_EQ(::link(QFile::encodeName(base()).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(IsFileLocked(link));
    EXPECT_FALSE(QFile::exists(base() + QStringLiteral(".restore.part")));
    // The chosen copy stays in the folder.
    EXPECT_EQ(markerOf(bk(QStringLiteral("shift_db_20240115_1200.mde")), gPaths.Db_Password), QStringLiteral("copy"));
}

// A restored copy whose upgrade cannot do every step (a kinds table of an
// older file, two kinds under one number: no key): one box says that the
// copy was restored and what the upgrade could not do; no box of the
// upgrade's own, no 復元完了！.
TEST_F(BackupManagerTest, ARestoreWhoseUpgradeFailsPartlyIsToldInTheRestoresOneBox)
{
    const QString copy = QStringLiteral("shift_db_20240115_1200.mde");
    writeKeyedDb(bk(copy), QStringLiteral("copy"), gPaths.Db_Password, QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(bk(copy), gPaths.Db_Password).ok());
        cn.execute(QStringLiteral("CREATE TABLE T_勤務種別表 (No int, 勤務名 text(255))"));
        cn.execute(QStringLiteral("INSERT INTO T_勤務種別表 VALUES (1, 'a'), (1, 'b')"));
    }
    BackupManager m;
    m.LoadBackupSetting();
    ASSERT_TRUE(m.Select(copy));
    ui_.allowAnyMsg();
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    const size_t before = ui_.messages().size();
    ASSERT_TRUE(m.cmd復元_Click());
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("copy"));
    ASSERT_EQ(ui_.messages().size(), before + 2) << "the question and one box";
    const MsgBoxRequest& box = ui_.messages().back();
    EXPECT_EQ(box.title, QStringLiteral("復元完了（データベースの更新に一部失敗）"));
    for (const QString& part : {QStringLiteral("バックアップ [ ") + copy + QStringLiteral(" ] は「既定のデータベース」として復元しました。"),
                                QStringLiteral("ただし、データベースの更新で、次のことができませんでした"), QStringLiteral("T_勤務種別表")})
        EXPECT_TRUE(box.prompt.contains(part)) << part.toStdString() << "\nin: " << box.prompt.toStdString();
    EXPECT_FALSE(ShownInABox(ui_, QStringLiteral("復元完了！")));
}

TEST_F(BackupManagerTest, ACopyUnderAnOlderKeyAsksForItAndIsRekeyed)
{
    writeKeyedDb(bk(QStringLiteral("shift_db_20230101_0000.mde")), QStringLiteral("old"), QStringLiteral("old-key"));
    BackupManager m;
    m.LoadBackupSetting();
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20230101_0000.mde")));

    // Cancel at the key: nothing changed, no error.
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ui_.answerInput(QString(), true);
    EXPECT_FALSE(m.cmd復元_Click());
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("base"));
    EXPECT_EQ(ListBackupNames(BackupFolder()).size(), 1);
    ASSERT_EQ(ui_.inputRequests().size(), 1u);
    EXPECT_TRUE(ui_.inputRequests()[0].secret);

    // A wrong key is asked again; the right one restores.
    ui_.allowAnyMsg();
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ui_.answerInput(QStringLiteral("guess"));
    ui_.answerInput(QStringLiteral("old-key"));
    ASSERT_TRUE(m.cmd復元_Click());
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("old"));
    EXPECT_EQ(markerOf(base(), QStringLiteral("old-key")), QString());
    // The copy itself keeps its key.
    EXPECT_EQ(markerOf(bk(QStringLiteral("shift_db_20230101_0000.mde")), QStringLiteral("old-key")), QStringLiteral("old"));
}

TEST_F(BackupManagerTest, RefusalsAndFailuresLeaveTheBaseAsItWas)
{
    writeKeyedDb(bk(QStringLiteral("shift_db_20240115_1200.mde")), QStringLiteral("copy"), gPaths.Db_Password);
    {
        // An Access file and pages of noise (a foreign key or no database).
        QFile f(bk(QStringLiteral("shift_db_20240116_1200.mde")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19).leftJustified(4096, '\0'));
        QFile g(bk(QStringLiteral("shift_db_20240117_1200.mde")));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
        g.write(noise);
    }
    const auto expectBaseWhole = [&] {
        EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("base"));
        EXPECT_EQ(ListBackupNames(BackupFolder()).size(), 3);
        EXPECT_FALSE(QFile::exists(base() + QStringLiteral(".restore.part")));
    };
    BackupManager m;
    m.LoadBackupSetting();

    // A failure after the base was moved aside: the base comes back.
    for (const char* step : {"staged", "moved"}) {
        SCOPED_TRACE(step);
        SetRestoreFaultHook([step](const QString& s) {
            return s == QString::fromUtf8(step) ? QStringLiteral("28 ディスクがいっぱいです。") : QString();
        });
        ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240115_1200.mde")));
        ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
        ui_.answerMsg(answer::Ok, QStringLiteral("28 ディスクがいっぱいです。"));
        EXPECT_FALSE(m.cmd復元_Click());
        expectBaseWhole();
    }
    SetRestoreFaultHook(nullptr);

    // A file that is no database of ours.
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240116_1200.mde")));
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップエラー"));
    EXPECT_FALSE(m.cmd復元_Click());
    expectBaseWhole();
    // Noise: it may be a copy under a key nobody remembers; Cancel.
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240117_1200.mde")));
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ui_.answerInput(QString(), true);
    EXPECT_FALSE(m.cmd復元_Click());
    expectBaseWhole();

    // Another process holds the base database.
    QLockFile other(DbLockPath(base()));
    ASSERT_TRUE(other.tryLock(0));
    ASSERT_TRUE(m.Select(QStringLiteral("shift_db_20240115_1200.mde")));
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ui_.answerMsg(answer::Ok, QStringLiteral("他で使用中"));
    EXPECT_FALSE(m.cmd復元_Click());
    expectBaseWhole();
    other.unlock();

    // Cancel at the question.
    ui_.answerMsg(answer::Cancel, QStringLiteral("バックアップファイルの復元"));
    EXPECT_FALSE(m.cmd復元_Click());
    expectBaseWhole();
}

// Bad copies and a disk or folder that cannot take the restore: each is
// refused with its box, and the base database is the one it was, under
// its name, with nothing of the restore left beside it or in the folder.
TEST_F(BackupManagerTest, BadCopiesAFullDiskAndAClosedFolderLeaveTheBaseAsItWas)
{
    // A copy of some size: pages enough to be cut in the middle.
    const QString big = bk(QStringLiteral("shift_db_20240110_1200.mde"));
    writeKeyedDb(big, QStringLiteral("big"), gPaths.Db_Password);
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(big, gPaths.Db_Password).ok());
        cn.execute(QStringLiteral("CREATE TABLE filler(x TEXT)"));
        for (int i = 0; i < 200; ++i)
            cn.execute(QStringLiteral("INSERT INTO filler VALUES (?1)"), {Value(QString(100, QChar(u'a' + i % 26)))});
    }
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::ReadOnly));
    const QByteArray whole = bigFile.readAll();
    bigFile.close();
    ASSERT_GT(whole.size(), 16 * 1024);
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile f(bk(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("shift_db_20240111_1200.mde", QStringLiteral("これはバックアップではありません。\n").toUtf8());
    put("shift_db_20240112_1200.mde", whole.left(whole.size() * 3 / 5 + 100));    // cut inside a page
    put("shift_db_20240113_1200.mde", whole.left((whole.size() / 2048) * 1024));  // cut at a page
    const QString aside = bk(QStringLiteral("shift_db_20240201_0830_x.mde"));

    enum class Hinder { None, FullDisk, FolderAtTheName, ReadOnlyFolder };
    const struct {
        const char* name;
        const char* copy;
        Hinder hinder;
    } cases[] = {
        {"a text file", "shift_db_20240111_1200.mde", Hinder::None},
        {"a copy cut inside a page", "shift_db_20240112_1200.mde", Hinder::None},
        {"a copy cut at a page", "shift_db_20240113_1200.mde", Hinder::None},
        {"a disk that is full", "shift_db_20240110_1200.mde", Hinder::FullDisk},
        {"the base's second name taken by a folder", "shift_db_20240110_1200.mde", Hinder::FolderAtTheName},
        {"a read-only backup folder", "shift_db_20240110_1200.mde", Hinder::ReadOnlyFolder},
    };
    BackupManager m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The permission bits do not hold back the administrator.
        if (c.hinder == Hinder::ReadOnlyFolder && ::geteuid() == 0) continue;
        m.LoadBackupSetting();
        ASSERT_TRUE(m.Select(QString::fromUtf8(c.copy)));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
        ui.answerMsg(answer::Ok, QStringLiteral("バックアップエラー"));
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit saved = limit;
        if (c.hinder == Hinder::FullDisk) {
            // No file may grow beyond 8 KiB: the staged copy does not fit.
            std::signal(SIGXFSZ, SIG_IGN);
            limit.rlim_cur = 8 * 1024;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        if (c.hinder == Hinder::FolderAtTheName) {
            ASSERT_TRUE(QDir().mkpath(aside));
        }
        if (c.hinder == Hinder::ReadOnlyFolder)
            QFile::setPermissions(BackupFolder(), QFile::ReadOwner | QFile::ExeOwner);
        const bool restored = m.cmd復元_Click();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        QFile::setPermissions(BackupFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(restored);
        EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("base"));
        const QStringList beside = QDir(gPaths.BaseDbPath).entryList(QDir::Files);
        EXPECT_TRUE(beside == QStringList{QStringLiteral("shift_db.mde")} ||
                    beside == (QStringList{QStringLiteral("shift_db.mde"), QStringLiteral("shift_db.mde.lock")}))
            << beside.join(u' ').toStdString();
        if (c.hinder == Hinder::FolderAtTheName) {
            EXPECT_TRUE(QFileInfo(aside).isDir());
            QDir().rmdir(aside);
        }
        EXPECT_FALSE(QFileInfo::exists(aside));
        EXPECT_TRUE(QDir(BackupFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    }
}

// A disk that fails one sync of a manual copy or of a restore with an
// input/output error: each sync in turn fails once, and each time the
// error box says "57 デバイス I/O エラーです。" with the file or folder of
// that sync; no copy is listed that may not last, and the base stays.
TEST_F(BackupManagerTest, AnInputOutputErrorOnEachSyncIsSaidAsSuchWithItsFileOrFolder)
{
    writeKeyedDb(bk(QStringLiteral("shift_db_20240115_1200.mde")), QStringLiteral("copy"), gPaths.Db_Password,
                 QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    const QString folders[] = {QDir::toNativeSeparators(BackupFolder()), QDir::toNativeSeparators(gPaths.BaseDbPath)};
    const auto namesItsPlace = [&](const QString& text) {
        for (const QString& f : folders)
            if (text.contains(f)) return true;
        return false;
    };
    const auto errorBox = [](const ScriptedUi& ui) {
        for (const MsgBoxRequest& r : ui.messages())
            if (r.title == QStringLiteral("バックアップエラー")) return r.prompt;
        return QString();
    };
    for (const bool restore : {false, true}) {
        int k = 1;
        for (; k <= 20; ++k) {
            SCOPED_TRACE(std::string(restore ? "restore" : "manual copy") + ", sync " + std::to_string(k));
            BackupManager m;
            m.LoadBackupSetting();
            ScriptedUi ui;
            ui.allowAnyMsg();
            if (restore) ui.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
            const QStringList listed = ListBackupNames(BackupFolder());
            bool done = false;
            bool hit = false;
            {
                ScopedSyncFault fault(k);
                if (restore) {
                    EXPECT_TRUE(m.Select(QStringLiteral("shift_db_20240115_1200.mde")));
                    done = m.cmd復元_Click();
                } else {
                    done = m.cmdSave_Click();
                }
                hit = fault.hit();
            }
            if (!hit) {
                EXPECT_TRUE(done) << errorBox(ui).toStdString();
                break;
            }
            EXPECT_FALSE(done);
            const QString said = errorBox(ui);
            std::printf("EIO at %s sync %d: %s\n", restore ? "restore" : "manual copy", k, said.toUtf8().constData());
            EXPECT_TRUE(said.contains(QStringLiteral("デバイス I/O エラーです。"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("ディスクの空き容量")) || said.contains(QStringLiteral("書き込みできません")))
                << said.toStdString();
            EXPECT_TRUE(namesItsPlace(said)) << said.toStdString();
            EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("base"));
            EXPECT_EQ(ListBackupNames(BackupFolder()), listed);
            EXPECT_TRUE(QDir(BackupFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
        }
        EXPECT_GT(k, restore ? 3 : 2) << "fewer syncs than the copy and its name need";
        EXPECT_LE(k, 20);
    }
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("copy"));
}

// A restore where no database is under the base's name, its syncs failing
// once each in turn (none the first time). Without a fault it is done and
// its log line names no set-aside file. The sync of the folder after the
// copy took the name leaves the copy there and the restore done: its box
// says that a power cut may undo it and why, and the log says so too;
// nothing is removed and the chosen copy is still listed.
TEST_F(BackupManagerTest, ARestoreWhereNoBaseWasTellsACopyInPlaceThatMayNotLast)
{
    const QString copy = QStringLiteral("shift_db_20240115_1200.mde");
    writeKeyedDb(bk(copy), QStringLiteral("copy"), gPaths.Db_Password, QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    const auto logText = [] {
        QFile log(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    int notLasting = 0;
    for (int k = 0; k <= 20; ++k) {
        SCOPED_TRACE("sync " + std::to_string(k));
        CloseAllCn();
        ReleaseAllDbLocks();
        QFile::remove(base());
        ASSERT_FALSE(QFile::exists(base()));
        BackupManager m;
        m.LoadBackupSetting();
        ASSERT_TRUE(m.Select(copy));
        ScriptedUi ui;
        ui.allowAnyMsg();
        ui.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
        bool done = false, hit = false;
        {
            ScopedSyncFault fault(k);
            done = m.cmd復元_Click();
            hit = fault.hit();
        }
        if (k > 0 && !hit) break;
        EXPECT_EQ(ListBackupNames(BackupFolder()), QStringList{copy});
        EXPECT_FALSE(QFile::exists(base() + QStringLiteral(".restore.part")));
        if (!done) {
            EXPECT_FALSE(QFile::exists(base()));
            continue;
        }
        EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("copy"));
        EXPECT_FALSE(ShownInABox(ui, QStringLiteral("バックアップエラー")));
        if (k == 0) {
            // The question said what happens where no database is: no
            // copy of one is made.
            ASSERT_FALSE(ui.messages().empty());
            const MsgBoxRequest& asked = ui.messages().front();
            EXPECT_EQ(asked.title, QStringLiteral("バックアップファイルの復元"));
            EXPECT_TRUE(asked.prompt.contains(QStringLiteral("既定のデータベースの位置にデータベースはありません。") + kCrLf +
                                              QDir::toNativeSeparators(base())))
                << asked.prompt.toStdString();
            EXPECT_FALSE(asked.prompt.contains(QStringLiteral("_x.mde"))) << asked.prompt.toStdString();
            EXPECT_FALSE(asked.prompt.contains(QStringLiteral("フォルダに保存されます"))) << asked.prompt.toStdString();
            EXPECT_TRUE(ShownInABox(ui, QStringLiteral("復元完了！")));
            EXPECT_TRUE(logText().contains(QStringLiteral("（既定のデータベースは無し）")));
            EXPECT_FALSE(logText().contains(QStringLiteral("_x.mde")));
            continue;
        }
        QString said;
        for (const MsgBoxRequest& r : ui.messages())
            if (r.title == QStringLiteral("復元完了（停電などで失われるおそれ）")) said = r.prompt;
        if (said.isEmpty()) continue;
        ++notLasting;
        EXPECT_FALSE(ShownInABox(ui, QStringLiteral("復元完了！")));
        EXPECT_TRUE(said.contains(QStringLiteral("を「既定のデータベース」の位置に置きました。") + kCrLf + QDir::toNativeSeparators(base())))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("停電などで失われるおそれがあります: 57 デバイス I/O エラーです。 ") +
                                  QDir::toNativeSeparators(gPaths.BaseDbPath)))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("プログラムを終了して、起動し直して下さい。"))) << said.toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("置き換えは停電などで失われるおそれ: 57 デバイス I/O エラーです。")));
    }
    EXPECT_EQ(notLasting, 1);
}

// A restore cut off between its steps is put right by the next start: the
// base is whole under its name (the old or the restored one), and what was
// left of the restore beside it and in the backup folder goes.
TEST_F(BackupManagerTest, WhatACutOffRestoreLeftIsClearedAndTheBaseKept)
{
    writeKeyedDb(base() + QStringLiteral(".restore.part"), QStringLiteral("staged"), gPaths.Db_Password);
    QFile part(bk(QStringLiteral("shift_db_20240201_0830_x.mde.part")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("half a copy");
    part.close();
    writeKeyedDb(bk(QStringLiteral("shift_db_20240115_1200.mde")), QStringLiteral("copy"), gPaths.Db_Password);
    // Cut after it named the database for the backup folder: that name is
    // the live database, never a copy, and is not listed.
    const QString aside = bk(QStringLiteral("shift_db_20240201_0830_x.mde"));
    ASSERT_EQ(::link(QFile::encodeName(base()).constData(), QFile::encodeName(aside).constData()), 0);
    EXPECT_EQ(ListBackupNames(BackupFolder()), QStringList{QStringLiteral("shift_db_20240115_1200.mde")});
    EXPECT_TRUE(IsSameFileAsDatabase(aside, base()));
    EXPECT_FALSE(IsSameFileAsDatabase(bk(QStringLiteral("shift_db_20240115_1200.mde")), base()));
    ScriptedUi ui;
    const QStringList removed = RemoveInterruptedLeftovers(base(), BackupFolder());
    EXPECT_EQ(removed.size(), 3) << removed.join(u' ').toStdString();
    EXPECT_TRUE(removed.contains(aside));
    EXPECT_FALSE(QFileInfo::exists(aside));
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("データベースそのものを指すバックアップ名を削除しました")));
    EXPECT_EQ(markerOf(base(), gPaths.Db_Password), QStringLiteral("base"));
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral(".restore.part")));
    EXPECT_EQ(ListBackupNames(BackupFolder()), QStringList{QStringLiteral("shift_db_20240115_1200.mde")});
    EXPECT_TRUE(QDir(BackupFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

}  // namespace
