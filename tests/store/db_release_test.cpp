#include "db_fixture.h"
#include "platform/os/durable_files.h"
#include "support/scripted_ui.h"
#include "support/busy_machine.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <functional>

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace ros;

namespace {

// Started with ROS_TEST_HOLD_DB (and --gtest_filter=DbLockHolder.Run) this
// binary is a second program: it only takes the database lock as the
// program does, says so and waits until it is killed. It does so inside a
// test, once every global of the program has been made: taking a lock may
// write the log (a lock left by an ended process removed), which a static
// initialiser must not reach.
TEST(DbLockHolder, Run)
{
    const QByteArray file = qgetenv("ROS_TEST_HOLD_DB");
    if (file.isEmpty()) GTEST_SKIP() << "only as the second program of the lock tests";
    QCoreApplication::setApplicationName(QStringLiteral("Rostario"));  // as the program names itself
    // Through another folder's view of the database (a bind mount of its
    // folder, in a mount namespace of this process's own), where the
    // system allows it.
    if (const QList<QByteArray> bind = qgetenv("ROS_TEST_HOLD_BIND").split('\n'); bind.size() == 2) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(bind[0].constData(), bind[1].constData(), nullptr, MS_BIND, nullptr) != 0) {
            std::printf("NO BIND\n");
            std::fflush(stdout);
            std::getchar();
            ::_exit(0);
        }
    }
    // On a read-only view of the database's folder (a read-only bind mount
    // of it, in a mount namespace of this process's own).
    if (const QByteArray ro = qgetenv("ROS_TEST_HOLD_READONLY"); !ro.isEmpty()) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(ro.constData(), ro.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, ro.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            std::printf("NO BIND\n");
            std::fflush(stdout);
            std::getchar();
            ::_exit(0);
        }
    }
    const QString name = QString::fromLocal8Bit(file);
    gPaths.MyPath = QFileInfo(name).absolutePath();  // its log beside the file
    const DbUse use = CheckDbUse(name);
    if (use == DbUse::CannotLock) {
        std::printf("CANNOT LOCK %s\n", HoldsDbLock(name) ? "held" : "not held");
        std::fflush(stdout);
        std::getchar();
        ::_exit(0);
    }
    const bool inUse = use == DbUse::InUse;
    // As the program does all the time, when asked: a connection of its
    // own on the file opened, read and closed.
    bool queried = true;
    if (!inUse && qEnvironmentVariableIsSet("ROS_TEST_HOLD_QUERY")) {
        db::Connection cn;
        queried = cn.open(name, qEnvironmentVariable("ROS_TEST_HOLD_QUERY")).ok() &&
                  cn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt64() > 0;
    }
    std::printf(inUse ? "IN USE\n" : queried ? "HELD\n" : "NOT QUERIED\n");
    std::fflush(stdout);
    std::getchar();  // until killed (or stdin closes)
    ::_exit(0);
}

class DbReleaseTest : public test::DbFixture {
protected:
    // Start a second process that takes the lock of file as the program's
    // start does (and, given a key, then opens, reads and closes a
    // connection of its own on it).
    static void launch(QProcess& p, const QString& file, const QString& queryKey = QString(), const QString& bind = QString(),
                       const QString& readOnly = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!readOnly.isEmpty()) env.insert(QStringLiteral("ROS_TEST_HOLD_READONLY"), readOnly);
        if (!bind.isEmpty()) env.insert(QStringLiteral("ROS_TEST_HOLD_BIND"), bind);
        env.insert(QStringLiteral("ROS_TEST_HOLD_DB"), file);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!queryKey.isEmpty()) env.insert(QStringLiteral("ROS_TEST_HOLD_QUERY"), queryKey);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbLockHolder.Run")});
    }
    // Its answer: "HELD" or "IN USE".
    static QByteArray answer(QProcess& p)
    {
        for (;;) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(test::kHangMs)) return "(no answer)";
            const QByteArray line = p.readLine().trimmed();
            // What the test runner says first is passed over.
            if (line == "HELD" || line == "IN USE" || line == "NOT QUERIED" || line == "NO BIND" || line.startsWith("CANNOT LOCK"))
                return line;
        }
    }
    void startHolder(QProcess& p, const QString& file, const QString& queryKey = QString())
    {
        launch(p, file, queryKey);
        ASSERT_TRUE(p.waitForStarted(test::kHangMs));
        ASSERT_EQ(answer(p), QByteArray("HELD"));
    }
    // What a second program asking for file is told.
    static QByteArray askSecond(const QString& file)
    {
        QProcess p;
        launch(p, file);
        const QByteArray a = answer(p);
        p.kill();
        p.waitForFinished(test::kHangMs);
        return a;
    }
};

TEST_F(DbReleaseTest, ASecondProcessSeesTheDatabaseInUseUntilTheFirstIsKilled)
{
    const QString file = BaseDbFile();
    QProcess holder;
    startHolder(holder, file);
    EXPECT_TRUE(QFile::exists(DbLockPath(file)));
    EXPECT_TRUE(IsFileLocked(file));
    EXPECT_TRUE(ChkUsingDb(file));
    EXPECT_FALSE(HoldsDbLock(file));

    holder.kill();  // SIGKILL: the lock file stays behind
    ASSERT_TRUE(holder.waitForFinished(test::kHangMs));
    EXPECT_TRUE(QFile::exists(DbLockPath(file)));
    EXPECT_FALSE(IsFileLocked(file));
    EXPECT_FALSE(ChkUsingDb(file));
    EXPECT_TRUE(HoldsDbLock(file));

    // Now this process holds it: a new holder sees it in use.
    EXPECT_EQ(askSecond(file), QByteArray("IN USE"));

    ReleaseDbLock(file);
    EXPECT_FALSE(QFile::exists(DbLockPath(file)));
}

TEST_F(DbReleaseTest, DebugModeRefusesADatabaseInUseToo)
{
    const QString file = BaseDbFile();
    QProcess holder;
    startHolder(holder, file);
    gFlags.DebugMode = true;
    test::ScriptedUi ui;  // no notice, no question
    EXPECT_TRUE(ChkUsingDb(file));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(HoldsDbLock(file));
    holder.kill();
    holder.waitForFinished(test::kHangMs);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeLock(const QString& path, const QByteArray& content, const QDateTime& mtime)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    f.flush();
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

TEST_F(DbReleaseTest, EachKindOfLeftOverOrForeignLockGetsItsOutcome)
{
    const QString file = BaseDbFile();
    const QString lock = DbLockPath(file);
    const QDateTime hourAgo = clock_.now().addSecs(-3 * 3600);
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    enum Ask { NoQuestion, AnswerYes, AnswerNo };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Ask ask;
        bool inUse;
        const char* logged;  // part of the log line, nullptr = none
    };
    const Case cases[] = {
        {"empty file", [&] { writeLock(lock, "", hourAgo); }, NoQuestion, false, "内容を読めない古いロック"},
        {"garbage", [&] { writeLock(lock, "\x01\x02not a lock\n\xff", hourAgo); }, NoQuestion, false, "内容を読めない古いロック"},
        {"empty folder", [&] { ASSERT_TRUE(QDir().mkpath(lock)); }, NoQuestion, false, "内容を読めない古いロック"},
        {"ended process here", [&] { writeLock(lock, "999999999\nRostario\n" + here + "\n", hourAgo); }, NoQuestion, false,
         "終了したプロセス 999999999"},
        {"process number reused by another program",
         [&] { writeLock(lock, QByteArray::number(QCoreApplication::applicationPid()) + "\nrostario\n" + here + "\n", hourAgo); },
         NoQuestion, false, "終了したプロセス"},
        {"another computer, declined", [&] { writeLock(lock, "4242\nRostario\nfarhost\n", hourAgo); }, AnswerNo, true, nullptr},
        {"another computer, confirmed", [&] { writeLock(lock, "4242\nRostario\nfarhost\n", hourAgo); }, AnswerYes, false,
         "確認の上、farhost のプロセス 4242"},
        // Written a moment ago: a program starting right now.
        {"fresh empty file", [&] { writeLock(lock, "", clock_.now()); }, NoQuestion, true, nullptr},
        {"folder with content", [&] {
             ASSERT_TRUE(QDir().mkpath(lock));
             writeLock(lock + QStringLiteral("/x"), "x", hourAgo);
         }, NoQuestion, true, "ロックファイルを削除できません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAllDbLocks();
        QDir(lock).removeRecursively();
        QFile::remove(lock);
        QFile::remove(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
        c.prepare();
        const QByteArray before = readAll(lock);
        test::ScriptedUi ui;
        if (c.ask != NoQuestion) ui.answerMsg(c.ask == AnswerYes ? answer::Yes : answer::No, QStringLiteral("ロックを削除して起動しますか？"));
        EXPECT_EQ(ChkUsingDb(file), c.inUse);
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_EQ(ui.messages().size(), c.ask == NoQuestion ? 0u : 1u);
        if (c.ask != NoQuestion && !ui.messages().empty()) {
            // The question names the holder, its age and the lock file, and
            // says what removing it risks; "no" is its default.
            const QString q = ui.messages()[0].prompt;
            for (const QString& part : {QStringLiteral("farhost"), QStringLiteral("4242"), QStringLiteral("3 時間前"),
                                        QDir::toNativeSeparators(lock), QStringLiteral("壊れたりするおそれ")})
                EXPECT_TRUE(q.contains(part)) << part.toStdString() << "\n" << q.toStdString();
            EXPECT_TRUE(ui.messages()[0].buttons & btn::DefaultButton2);
        }
        EXPECT_EQ(HoldsDbLock(file), !c.inUse);
        if (c.inUse) {
            EXPECT_EQ(readAll(lock), before);  // left exactly as it was
        }
        const QString log = QString::fromUtf8(readAll(QDir(LogFolder()).filePath(QStringLiteral("log.txt"))));
        if (c.logged) EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
        else EXPECT_TRUE(log.isEmpty()) << log.toStdString();
    }
    QDir(lock).removeRecursively();
}

TEST_F(DbReleaseTest, ALiveHolderIsInUseAndACopiedFoldersLockAsksFirst)
{
    const QString file = BaseDbFile();
    QProcess holder;
    startHolder(holder, file);
    {
        test::ScriptedUi ui;  // the running holder: refused without a question
        EXPECT_TRUE(ChkUsingDb(file));
        EXPECT_TRUE(IsFileLocked(file));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_TRUE(DbInUseMessage(file).contains(QString::number(holder.processId())));
        EXPECT_TRUE(DbInUseMessage(file).contains(QDir::toNativeSeparators(DbLockPath(file))));
    }
    // A copy of the folder made while the holder runs: its lock names the
    // live holder, which does not hold the copy.
    const QString copy = path(QStringLiteral("copy/shift_db.mde"));
    QDir().mkpath(path(QStringLiteral("copy")));
    writeLock(DbLockPath(copy), readAll(DbLockPath(file)), clock_.now().addSecs(-600));
    EXPECT_TRUE(IsFileLocked(copy));
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::No, QStringLiteral("使用中のプログラムフォルダをコピーした場合"));
        EXPECT_TRUE(ChkUsingDb(copy));
        ui.answerMsg(answer::Yes, QStringLiteral("使用中のプログラムフォルダをコピーした場合"));
        EXPECT_FALSE(ChkUsingDb(copy));
        EXPECT_EQ(ui.pending(), 0u);
    }
    EXPECT_TRUE(HoldsDbLock(copy));
    EXPECT_FALSE(HoldsDbLock(file));
    holder.kill();
    holder.waitForFinished(test::kHangMs);
}

// The lock follows the file: a second program that reaches the same
// database by another name is refused as well, whichever name each uses.
TEST_F(DbReleaseTest, TheSameFileUnderAnotherNameIsInUse)
{
    const QString file = BaseDbFile();
    QDir().mkpath(path(QStringLiteral("copy1/rezevu")));
    QDir().mkpath(path(QStringLiteral("copy2")));
    const QString sample = path(QStringLiteral("copy1/rezevu/sample.mdb"));
    ASSERT_TRUE(QFile::copy(file, sample));
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("symlink.mde"))));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(path(QStringLiteral("hardlink.mde"))).constData()), 0);
    // Two program copies sharing one sample folder.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("copy1/rezevu")), path(QStringLiteral("copy2/rezevu"))));
    const QString shared = path(QStringLiteral("copy2/rezevu/sample.mdb"));
    struct Case {
        const char* what;
        QString held, asked;
    } cases[] = {
        {"symbolic link", file, path(QStringLiteral("symlink.mde"))},
        {"held through the symbolic link", path(QStringLiteral("symlink.mde")), file},
        {"hard link", file, path(QStringLiteral("hardlink.mde"))},
        {"held through the hard link", path(QStringLiteral("hardlink.mde")), file},
        {"shared sample folder", sample, shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess holder;
        startHolder(holder, c.held);
        if (HasFatalFailure()) return;
        test::ScriptedUi ui;  // refused without a question
        EXPECT_TRUE(IsFileLocked(c.asked));
        EXPECT_TRUE(ChkUsingDb(c.asked));
        EXPECT_FALSE(HoldsDbLock(c.asked));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_TRUE(DbInUseMessage(c.asked).contains(QStringLiteral("データベースは使用中です")));
        holder.kill();
        ASSERT_TRUE(holder.waitForFinished(test::kHangMs));
        // Once the holder is gone, the other name is free.
        EXPECT_FALSE(ChkUsingDb(c.asked));
        EXPECT_TRUE(HoldsDbLock(c.asked));
        ReleaseAllDbLocks();
    }
    // A hard link's holder leaves no lock file beside the other name: the
    // message says the file is used under another name. (The holder meets
    // the lock an earlier holder left when it was killed, and removes it
    // with a log line.)
    QProcess holder;
    startHolder(holder, path(QStringLiteral("hardlink.mde")));
    EXPECT_TRUE(DbInUseMessage(file).contains(QStringLiteral("別の名前")));
    holder.kill();
    holder.waitForFinished(test::kHangMs);
}

// The program opens, reads and closes connections of its own on the
// database all the time; the lock that other names of the file meet
// outlasts them (a lock of the process rather than of its own handle would
// go with the first connection closed).
TEST_F(DbReleaseTest, TheLockOutlastsTheHoldersOwnConnectionsToTheFile)
{
    const QString file = BaseDbFile();
    const QString link = path(QStringLiteral("hardlink.mde"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    QProcess holder;
    startHolder(holder, file, gPaths.Db_Password);
    test::ScriptedUi ui;
    EXPECT_TRUE(IsFileLocked(link));
    EXPECT_EQ(askSecond(link), QByteArray("IN USE"));
    EXPECT_TRUE(ChkUsingDb(link));
    EXPECT_FALSE(HoldsDbLock(link));
    holder.kill();
    holder.waitForFinished(test::kHangMs);
}

// A file put in place of the database takes the lock before it takes the
// name; the file it replaced stays locked too (it may come back). A second
// program through any name of either is refused.
TEST_F(DbReleaseTest, TheLockFollowsTheDatabaseToTheFileThatReplacesIt)
{
    const QString file = BaseDbFile();
    ASSERT_FALSE(ChkUsingDb(file));
    const QString oldName = path(QStringLiteral("old.mde"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(oldName).constData()), 0);
    const QString next = QDir(gPaths.BaseDbPath).filePath(QStringLiteral("next.mde"));
    ASSERT_TRUE(QFile::copy(file, next));
    QString why;
    ASSERT_TRUE(ReplaceLockedDb(next, file, &why)) << why.toStdString();
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_TRUE(HoldsDbLock(file));
    const QString newName = path(QStringLiteral("new.mde"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(newName).constData()), 0);
    for (const QString& name : {file, newName, oldName}) EXPECT_EQ(askSecond(name), QByteArray("IN USE")) << name.toStdString();

    // The file replaced comes back under the lock it kept.
    ASSERT_TRUE(ReplaceLockedDb(oldName, file, &why)) << why.toStdString();
    for (const QString& name : {file, newName}) EXPECT_EQ(askSecond(name), QByteArray("IN USE")) << name.toStdString();

    // A file another program holds is never put in place.
    const QString theirs = QDir(gPaths.BaseDbPath).filePath(QStringLiteral("theirs.mde"));
    ASSERT_TRUE(QFile::copy(file, theirs));
    QProcess holder;
    startHolder(holder, theirs);
    bool renamed = true;
    EXPECT_FALSE(ReplaceLockedDb(theirs, file, &why, &renamed));
    EXPECT_FALSE(renamed);
    EXPECT_TRUE(why.contains(QStringLiteral("使用中"))) << why.toStdString();
    EXPECT_TRUE(QFile::exists(theirs));
    EXPECT_EQ(askSecond(newName), QByteArray("IN USE"));
    holder.kill();
    holder.waitForFinished(test::kHangMs);
}

// Two program copies started at the same moment on one database, through
// its name and through a hard link, or through another folder's view of
// it (a bind mount of its folder, where the system allows one): exactly
// one of them gets it.
TEST_F(DbReleaseTest, TwoProgramsStartedTogetherThroughTwoNamesTakeItOnce)
{
    const QString file = BaseDbFile();
    const QString link = path(QStringLiteral("hardlink.mde"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    // The bind: the shared folder seen again under "view" (empty here).
    const QString view = path(QStringLiteral("view"));
    QDir().mkpath(view);
    const QString bind = gPaths.SharePath + u'\n' + view;
    const QString viewed = QDir(view).filePath(QDir(gPaths.SharePath).relativeFilePath(file));
    bool bindable = true;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const bool throughBind = round >= 4;
        if (throughBind && !bindable) break;
        const QString other = throughBind ? viewed : link;
        QProcess a, b;
        launch(a, round % 2 ? other : file, QString(), round % 2 && throughBind ? bind : QString());
        launch(b, round % 2 ? file : other, QString(), !(round % 2) && throughBind ? bind : QString());
        const QByteArray ra = answer(a), rb = answer(b);
        if (ra == "NO BIND" || rb == "NO BIND") {
            bindable = false;
            for (QProcess* p : {&a, &b}) {
                p->kill();
                p->waitForFinished(test::kHangMs);
            }
            continue;
        }
        EXPECT_EQ(QList<QByteArray>({ra, rb}).count("HELD"), 1) << ra.toStdString() << " / " << rb.toStdString();
        EXPECT_EQ(QList<QByteArray>({ra, rb}).count("IN USE"), 1);
        for (QProcess* p : {&a, &b}) {
            p->kill();
            p->waitForFinished(test::kHangMs);
        }
    }
    if (!bindable) RecordProperty("bind", "no bind mount allowed here: hard link only");
}

// A folder where no lock file can be made (read-only media, a folder the
// user may not write) is no folder to use the database from: it is told
// apart from one in use, with the folder and the reason, and nothing is
// held. On a real read-only mount (where this system allows one), and
// through the fault hook that stands in for it.
TEST_F(DbReleaseTest, AFolderWhereNoLockCanBeMadeIsRefusedNotUsedUnlocked)
{
    const QString file = BaseDbFile();
    const QString folder = QFileInfo(file).absolutePath();
    {
        QProcess p;
        launch(p, file, QString(), QString(), folder);
        const QByteArray a = answer(p);
        p.kill();
        p.waitForFinished(test::kHangMs);
        if (a == "NO BIND") RecordProperty("readonly", "no read-only bind mount allowed here");
        else EXPECT_EQ(a, QByteArray("CANNOT LOCK not held"));
    }
    EXPECT_FALSE(QFile::exists(DbLockPath(file)));

    struct Case {
        int error;
        const char* says;
    } cases[] = {{EROFS, "（読み取り専用です）"}, {EACCES, "（書き込みが許可されていません）"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        static int refusal;
        refusal = c.error;
        durable::SetFaultHook([](durable::Step step, const QByteArray&) { return step == durable::Step::Create ? refusal : 0; });
        EXPECT_EQ(CheckDbUse(file), DbUse::CannotLock);
        EXPECT_TRUE(ChkUsingDb(file));  // a sample or a restore is refused as well
        durable::SetFaultHook(nullptr);
        EXPECT_FALSE(HoldsDbLock(file));
        EXPECT_FALSE(QFile::exists(DbLockPath(file)));
        // What the callers of the in-use check show names the folder.
        const QString text = DbInUseMessage(file);
        EXPECT_TRUE(text.startsWith(QDir::toNativeSeparators(folder) + QStringLiteral("\r\n\r\nデータベースのフォルダに書き込めません") +
                                    QString::fromUtf8(c.says)))
            << text.toStdString();
        EXPECT_EQ(text, DbUnlockableMessage(file));
    }
    // Writable again: the lock is taken, and the in-use text is the usual one.
    EXPECT_EQ(CheckDbUse(file), DbUse::Free);
    EXPECT_TRUE(HoldsDbLock(file));
    EXPECT_TRUE(DbInUseMessage(file).startsWith(QStringLiteral("データベースは使用中です。")));
}

TEST_F(DbReleaseTest, ALockFileOfNoRunningProcessDoesNotCount)
{
    const QString file = BaseDbFile();
    {
        QFile f(DbLockPath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("999999999\ntest_store\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    EXPECT_FALSE(IsFileLocked(file));
    EXPECT_FALSE(ChkUsingDb(file));
    EXPECT_FALSE(ChkUsingDb(file));  // held by ourselves now: still free to us
}

TEST_F(DbReleaseTest, CloseDbClosesOurConnectionsAndRunsTheWorkbooksPart)
{
    OpenCn();
    int calls = 0;
    SetCloseDbWorkbookHook([&] { ++calls; });
    CloseDb();
    EXPECT_FALSE(Cn().isOpen());
    EXPECT_EQ(calls, 1);
    SetCloseDbWorkbookHook(nullptr);
    CloseDb();
    EXPECT_EQ(calls, 1);
}

}  // namespace
