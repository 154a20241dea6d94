#include "store/password_change.h"
#include "store/password_dialog_ui.h"
#include "store/password_file.h"
#include "platform/os/durable_files.h"

#include "db_fixture.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>

using namespace ros;

namespace {

const QString kOld = QStringLiteral("pw");
const QString kNew = QStringLiteral("新しい'合言葉;\"");

bool opensWith(const QString& file, const QString& key)
{
    db::Connection cn;
    return cn.open(file, key).ok() && cn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt64() >= 0;
}

}  // namespace

class PasswordChangeTest : public test::DbFixture {
protected:
    PasswordChangeTest()
    {
        QDir().mkpath(path("rezevu"));
        makeDb(sample("clinic.mdb"), QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"));
        makeDb(sample("ward.mde"), QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (2);"));
        // A file of the folder under another key: left alone.
        gPaths.Db_Password = QStringLiteral("他の鍵");
        makeDb(sample("foreign.mde"), QStringLiteral("CREATE TABLE t(a);"));
        gPaths.Db_Password = kOld;
        SaveDbPassword(kOld);
    }
    QString sample(const char* name) const { return path(QStringLiteral("rezevu/") + QString::fromUtf8(name)); }
    QStringList ours() const { return {BaseDbFile(), sample("clinic.mdb"), sample("ward.mde")}; }
    void expectAllOn(const QString& key)
    {
        for (const QString& f : ours()) EXPECT_TRUE(opensWith(f, key)) << f.toStdString();
        EXPECT_TRUE(opensWith(sample("foreign.mde"), QStringLiteral("他の鍵")));
    }
};

TEST_F(PasswordChangeTest, RekeysTheBaseAndEverySampleThenStoresThePassword)
{
    ASSERT_FALSE(OpenCn());  // false = opened; the change closes it first
    EXPECT_EQ(PasswordChangeFiles(), (QStringList{BaseDbFile(), sample("clinic.mdb"), sample("foreign.mde"), sample("ward.mde")}));
    const PasswordChangeResult r = ChangeDatabasePassword(kOld, kNew);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.changed, ours());
    EXPECT_EQ(r.skipped, QStringList{QStringLiteral("foreign.mde（wrong password）")});
    expectAllOn(kNew);
    EXPECT_FALSE(opensWith(BaseDbFile(), kOld));
    EXPECT_EQ(GetDbPassword(DbPassFile()), kNew);
    EXPECT_EQ(gPaths.Db_Password, kNew);
}

TEST_F(PasswordChangeTest, AStoreThatFailsRekeysEverythingBack)
{
    QFile::remove(DbPassFile());
    QDir().mkpath(DbPassFile());  // a folder in the way: DbPass cannot be written
    EXPECT_THROW(ChangeDatabasePassword(kOld, kNew), RosError);
    expectAllOn(kOld);
    EXPECT_EQ(gPaths.Db_Password, kOld);
}

TEST_F(PasswordChangeTest, ARekeyThatFailsHalfWayRekeysTheDoneOnesBack)
{
    // Another connection reads the last sample: its rekey cannot get the file.
    db::Connection reader;
    ASSERT_TRUE(reader.open(sample("ward.mde"), kOld).ok());
    reader.setBusyTimeout(0);
    reader.begin();
    reader.scalar(QStringLiteral("SELECT COUNT(*) FROM t"));
    try {
        ChangeDatabasePassword(kOld, kNew);
        ADD_FAILURE() << "no error";
    } catch (const RosError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("ward.mde"))) << e.text().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("パスワードは変更されていません。")));
    }
    reader.rollback();
    reader.close();
    expectAllOn(kOld);
    EXPECT_EQ(GetDbPassword(DbPassFile()), kOld);
}

TEST_F(PasswordChangeTest, ABaseDatabaseOnAnotherKeyAsksForItsCurrentPassword)
{
    // The wrong-password case of the start-up: DbPass says "pw", the base
    // database and the samples were keyed "現在" elsewhere.
    for (const QString& f : ours()) {
        db::Connection cn;
        ASSERT_TRUE(cn.open(f, kOld).ok());
        cn.rekey(QStringLiteral("現在"));
    }
    {
        test::ScriptedUi ui;
        ui.answerInput(QString(), true);  // cancelled: nothing changes
        EXPECT_TRUE(ChangeDatabasePassword(kOld, kNew).cancelled);
        expectAllOn(QStringLiteral("現在"));
        EXPECT_EQ(GetDbPassword(DbPassFile()), kOld);
    }
    {
        test::ScriptedUi ui;
        ui.answerInput(QStringLiteral("違う"));
        EXPECT_THROW(ChangeDatabasePassword(kOld, kNew), RosError);
        expectAllOn(QStringLiteral("現在"));
    }
    test::ScriptedUi ui;
    ui.answerInput(QStringLiteral("現在"));
    const PasswordChangeResult r = ChangeDatabasePassword(kOld, kNew);
    EXPECT_EQ(r.changed, ours());
    expectAllOn(kNew);
    EXPECT_EQ(GetDbPassword(DbPassFile()), kNew);
}

// A file that opens with the key but has a damaged page is never rekeyed
// (its damage would be rewritten under the new key): a sample is skipped
// and listed, the base database refuses the whole change.
TEST_F(PasswordChangeTest, AFileWithADamagedPageIsNeverRekeyed)
{
    const auto damage = [](const QString& file) {
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(file, kOld).ok());
            cn.execute(QStringLiteral("CREATE TABLE filler(b TEXT)"));
            cn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                                      " INSERT INTO filler SELECT hex(randomblob(50)) FROM n"));
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 4 * 1024 + 300);
        f.write(QByteArray(100, 'x'));
    };
    const auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    damage(sample("ward.mde"));
    const QByteArray ward = bytes(sample("ward.mde"));
    const PasswordChangeResult r = ChangeDatabasePassword(kOld, kNew);
    EXPECT_EQ(r.changed, (QStringList{BaseDbFile(), sample("clinic.mdb")}));
    EXPECT_TRUE(r.skipped.contains(QStringLiteral("ward.mde（ファイルが壊れています）"))) << r.skipped.join(u',').toStdString();
    EXPECT_EQ(bytes(sample("ward.mde")), ward);

    // Back on the old password, now with the base database damaged.
    ChangeDatabasePassword(kNew, kOld);
    damage(BaseDbFile());
    const QByteArray base = bytes(BaseDbFile());
    try {
        ChangeDatabasePassword(kOld, kNew);
        ADD_FAILURE() << "a damaged base database was rekeyed";
    } catch (const RosError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("壊れています"))) << e.text().toStdString();
    }
    EXPECT_EQ(bytes(BaseDbFile()), base);
    EXPECT_EQ(GetDbPassword(DbPassFile()), kOld);
    EXPECT_TRUE(opensWith(sample("clinic.mdb"), kOld));
}

// The new password is in a password file of its own before the first
// database takes it: whatever moment a change is cut off at, the next start
// finds the key the database is under, and carries the change to its end
// or drops it, without a question.
TEST_F(PasswordChangeTest, AChangeCutOffIsFinishedOrDroppedByTheNextStart)
{
    const QString pending = DbPassPendingFile();
    struct Case {
        const char* name;
        QStringList onNew;   // the files the cut change had rekeyed
        bool storedIsNew;    // DbPass already written with the new password
        QString expectKey;   // the key the start then uses ("" = DbPass's)
    } cases[] = {
        {"cut before any rekey", {}, false, QString()},
        {"cut after the base", {BaseDbFile()}, false, kNew},
        {"cut after a sample", {BaseDbFile(), sample("clinic.mdb")}, false, kNew},
        {"cut before the new key's file went", {BaseDbFile(), sample("clinic.mdb"), sample("ward.mde")}, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : ours()) {
            for (const QString& key : {kOld, kNew}) {
                db::Connection cn;
                if (cn.open(f, key).ok() && cn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt64() >= 0) {
                    const QString want = c.onNew.contains(f) ? kNew : kOld;
                    if (key != want) cn.rekey(want);
                    break;
                }
            }
        }
        SaveDbPassword(c.storedIsNew ? kNew : kOld);
        SaveDbPasswordTo(pending, kNew);
        // Temporaries of password files being written when it was cut.
        for (const char* t : {"DbPass.aB3xYz", "DbPass.new.Q1w2E3"}) {
            QFile f(QDir(gPaths.SharePath).filePath(QString::fromUtf8(t)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        gPaths.Db_Password = ReadDbPassword(DbPassFile());
        test::ScriptedUi ui;  // nothing asked
        EXPECT_EQ(FinishInterruptedPasswordChange(BaseDbFile()), c.expectKey);
        EXPECT_EQ(ui.messages().size(), 0u);
        EXPECT_EQ(QDir(gPaths.SharePath).entryList({QStringLiteral("DbPass*")}, QDir::Files), QStringList{QStringLiteral("DbPass")});
        const QString stored = ReadDbPassword(DbPassFile());
        // The stored password opens the base, and all of ours are on it.
        EXPECT_TRUE(opensWith(BaseDbFile(), stored));
        expectAllOn(c.onNew.isEmpty() ? kOld : kNew);
        EXPECT_EQ(stored, c.onNew.isEmpty() ? kOld : kNew);
        // Back to the start for the next case.
        for (const QString& f : ours())
            if (!opensWith(f, kOld)) {
                db::Connection cn;
                ASSERT_TRUE(cn.open(f, kNew).ok());
                cn.rekey(kOld);
            }
        SaveDbPassword(kOld);
        gPaths.Db_Password = kOld;
    }
    // Nothing of a change: nothing done, nothing logged.
    EXPECT_EQ(FinishInterruptedPasswordChange(BaseDbFile()), QString());
}

// Disks and folders that refuse the change: each ends with its message,
// every database on the password DbPass names, and no new password's file
// or temporary left.
TEST_F(PasswordChangeTest, ADiskOrFolderThatRefusesLeavesEveryFileOnTheStoredPassword)
{
    static int writesLeft = 0;
    static int failure = 0;
    static bool once = false;
    struct Case {
        const char* name;
        int writesBeforeFull;  // the program's steps of the kind that pass
        int error;             // what the step after them meets
        durable::Step step;    // the kind of step that fails
        bool once = false;     // only that step fails, not every later one
    } cases[] = {
        {"disk full for the new password's file", 0, ENOSPC, durable::Step::Write},
        {"disk full for DbPass after the rekeys", 1, ENOSPC, durable::Step::Write},
        // A shared folder where no file can be made (as a read-only one).
        {"read-only shared folder", 0, EROFS, durable::Step::Create},
        // DbPass replaced with the new password, then its folder's sync
        // fails: put back before the box says nothing changed.
        {"the folder's sync after DbPass is replaced", 1, EIO, durable::Step::SyncFolder, true},
        // And every sync of the folder after it (DbPass put back unsynced).
        {"every folder sync from DbPass's on", 1, EIO, durable::Step::SyncFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writesLeft = c.writesBeforeFull;
        failure = c.error;
        once = c.once;
        static durable::Step failing;
        failing = c.step;
        durable::SetFaultHook([](durable::Step step, const QByteArray&) {
            if (step != failing) return 0;
            const int left = writesLeft--;
            return left > 0 || (once && left < 0) ? 0 : failure;
        });
        try {
            ChangeDatabasePassword(kOld, kNew);
            ADD_FAILURE() << "no error";
        } catch (const RosError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("パスワードファイルを書けませんでした"))) << e.text().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("パスワードは変更されていません。"))) << e.text().toStdString();
        }
        durable::SetFaultHook(nullptr);
        expectAllOn(kOld);
        EXPECT_EQ(ReadDbPassword(DbPassFile()), kOld);
        EXPECT_EQ(gPaths.Db_Password, kOld);
        EXPECT_EQ(QDir(gPaths.SharePath).entryList({QStringLiteral("DbPass*")}, QDir::Files), QStringList{QStringLiteral("DbPass")});
    }
    // A DbPass that is a folder: the start cannot read it (it says so and
    // ends); nothing of a change touches it.
    QFile::remove(DbPassFile());
    QDir().mkpath(DbPassFile());
    EXPECT_EQ(GetDbPassword(DbPassFile()), QString());
    EXPECT_EQ(FinishInterruptedPasswordChange(BaseDbFile()), QString());
    EXPECT_TRUE(QFileInfo(DbPassFile()).isDir());
}

class PasswordDialogTest : public PasswordChangeTest {
protected:
    static void typeKey(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(w, &press);
    }
};

TEST_F(PasswordDialogTest, OldPasswordThenNewTwiceThenTheChange)
{
    frmDbPassWord w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("データベースパスワード"));
    EXPECT_TRUE(w.fraPassWd->isHidden());
    test::ScriptedUi ui;

    // Typing a new password first: both boxes emptied, back to the old one.
    w.txtNewPassWd->setText(QStringLiteral("x"));
    w.txtConPassWd->setText(QStringLiteral("y"));
    ui.answerMsg(answer::Ok, QStringLiteral("旧パスワードを入力して下さい。"));
    typeKey(w.txtNewPassWd);
    EXPECT_TRUE(w.txtNewPassWd->text().isEmpty());
    EXPECT_TRUE(w.txtConPassWd->text().isEmpty());

    // An old password that differs in letter case only is refused.
    w.txtOldPasswd->setText(QStringLiteral("PW"));
    ui.answerMsg(answer::Ok, QStringLiteral("旧パスワードが違います。"));
    w.cmdOK->click();
    EXPECT_TRUE(w.fraPassWd->isHidden());

    // Enter in the old-password box acts as OK.
    w.txtOldPasswd->setText(kOld);
    ui.answerMsg(answer::Ok, QStringLiteral("パスワードOK"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.txtOldPasswd, &enter);
    EXPECT_FALSE(w.fraPassWd->isHidden());

    ui.answerMsg(answer::Ok, QStringLiteral("新しいパスワードを入力して下さい。"));
    w.cmdGo[0]->click();
    w.txtNewPassWd->setText(kNew);
    w.txtConPassWd->setText(kNew + QStringLiteral("x"));
    ui.answerMsg(answer::Ok, QStringLiteral("確認用パスワードが違います。"));
    w.cmdGo[0]->click();
    EXPECT_FALSE(w.changed());
    expectAllOn(kOld);

    w.txtConPassWd->setText(kNew);
    ui.answerMsg(answer::Ok, QStringLiteral("変更完了！"));
    w.cmdGo[0]->click();
    EXPECT_TRUE(w.changed());
    EXPECT_EQ(ui.pending(), 0u);
    expectAllOn(kNew);
    EXPECT_EQ(GetDbPassword(DbPassFile()), kNew);
}

TEST_F(PasswordDialogTest, AFailedChangeIsShownAndTheWindowStays)
{
    QFile::remove(DbPassFile());
    frmDbPassWord w;  // a missing DbPass is made with the default password
    QFile::remove(DbPassFile());
    QDir().mkpath(DbPassFile());
    test::ScriptedUi ui;
    w.txtOldPasswd->setText(DefaultDbPassword());
    ui.answerMsg(answer::Ok, QStringLiteral("パスワードOK"));
    w.cmdOK->click();
    w.txtNewPassWd->setText(kNew);
    w.txtConPassWd->setText(kNew);
    // The databases are on "pw", not on the default: the base asks.
    ui.answerInput(kOld);
    ui.answerMsg(answer::Ok, QStringLiteral("パスワードファイルを書けませんでした。"));
    w.cmdGo[0]->click();
    EXPECT_FALSE(w.changed());
    EXPECT_EQ(ui.pending(), 0u);
    expectAllOn(kOld);
}
