#include "db_test_util.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"
#include "support/fixture.h"

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace ros;
using namespace ros::db;
using ros::test::makeDb;

namespace {

class ConnectionTest : public ros::test::StateFixture {
protected:
    QString db() const { return path(QStringLiteral("shift_db.mde")); }
    void makeKeyed(const QString& key = QStringLiteral("A"))
    {
        makeDb(db(), key, QStringLiteral("CREATE TABLE \"T_設定値\"(\"ID\" INTEGER, \"名前\" TEXT(50));"
                                         "INSERT INTO \"T_設定値\" VALUES (1, '最初');"));
    }
    static void writeBytes(const QString& p, const QByteArray& b)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    // A plain (unkeyed) SQLite file, written by the engine without a key.
    static void makePlainSqlite(const QString& p)
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(p).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
};

TEST_F(ConnectionTest, OpenTellsEveryKindOfFileApart)
{
    makeKeyed(QStringLiteral("A"));
    const QString text = path(QStringLiteral("memo.mde"));
    writeBytes(text, QByteArray("これはテキストです\r\n").repeated(10));
    const QString plain = path(QStringLiteral("plain.mde"));
    makePlainSqlite(plain);
    const QString access = path(QStringLiteral("old.mdb"));
    QByteArray jet(4096, '\0');
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    writeBytes(access, jet);
    const QString ace = path(QStringLiteral("new.accdb"));
    QByteArray aceBytes(8192, '\0');
    aceBytes.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard ACE DB", 19));
    writeBytes(ace, aceBytes);
    const QString empty = path(QStringLiteral("empty.mde"));
    writeBytes(empty, QByteArray());

    struct Case {
        QString file;
        QString key;
        OpenStatus want;
    };
    const Case cases[] = {
        {db(), QStringLiteral("A"), OpenStatus::Ok},
        {db(), QStringLiteral("B"), OpenStatus::WrongPassword},
        {db(), QString(), OpenStatus::WrongPassword},
        {text, QStringLiteral("A"), OpenStatus::NotADatabase},
        {plain, QStringLiteral("A"), OpenStatus::NotADatabase},
        {plain, QString(), OpenStatus::NotADatabase},
        {access, QStringLiteral("A"), OpenStatus::NotADatabase},
        {ace, QStringLiteral("A"), OpenStatus::NotADatabase},
        {empty, QStringLiteral("A"), OpenStatus::NotADatabase},
        {path(QStringLiteral("none.mde")), QStringLiteral("A"), OpenStatus::Missing},
        {tmp_.path(), QStringLiteral("A"), OpenStatus::Other},
    };
    for (const Case& c : cases) {
        Connection cn;
        const OpenResult r = cn.open(c.file, c.key);
        EXPECT_EQ(statusName(r.status), statusName(c.want)) << c.file.toStdString() << " key " << c.key.toStdString()
                                                            << ": " << r.message.toStdString();
        EXPECT_EQ(cn.isOpen(), c.want == OpenStatus::Ok);
        if (c.want != OpenStatus::Ok) {
            EXPECT_FALSE(r.message.isEmpty());
        }
    }
    // Opening a missing file creates nothing.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.mde"))));
}

// Three findings a user acts on differently: a file that is no SQLite file
// at all (a text, zeros, a file cut to a few bytes) is "not a database
// file" whatever its size; one of ours that is damaged (cut inside a page)
// is damaged; one no key opens is the password's.
TEST_F(ConnectionTest, NotADatabaseFileDamageAndAWrongKeyAreToldApart)
{
    makeDb(db(), QStringLiteral("A"),
           QStringLiteral("CREATE TABLE t(a TEXT); INSERT INTO t VALUES (hex(randomblob(3000)));"));
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_GE(whole.size(), 4096);
    QByteArray asciiPages;
    for (int i = 0; i < 4096; ++i) asciiPages += static_cast<char>('A' + i % 26);
    const struct {
        const char* name;
        QByteArray bytes;
        QString key;
        OpenStatus want;
        const char* message;  // part of the result's text
    } cases[] = {
        {"a text of 4096 bytes", QByteArray(4096, 'a'), QStringLiteral("A"), OpenStatus::NotADatabase, "データベースファイルではありません"},
        {"a text of four pages", asciiPages, QStringLiteral("A"), OpenStatus::NotADatabase, "データベースファイルではありません"},
        {"zeros of 8192 bytes", QByteArray(8192, '\0'), QStringLiteral("A"), OpenStatus::NotADatabase, "データベースファイルではありません"},
        {"Japanese text", QStringLiteral("勤務表のメモ。").repeated(200).toUtf8(), QStringLiteral("A"), OpenStatus::NotADatabase,
         "データベースファイルではありません"},
        {"ten bytes", QByteArray("0123456789"), QStringLiteral("A"), OpenStatus::NotADatabase, "データベースファイルではありません"},
        {"ours cut inside a page", whole.left(whole.size() - 300), QStringLiteral("A"), OpenStatus::Damaged, "途中で切れています"},
        {"ours cut to one page and a half", whole.left(1536), QStringLiteral("A"), OpenStatus::Damaged, "途中で切れています"},
        {"ours with another key", whole, QStringLiteral("B"), OpenStatus::WrongPassword, ""},
        {"ours whole", whole, QStringLiteral("A"), OpenStatus::Ok, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("case.mde"));
        writeBytes(file, c.bytes);
        Connection cn;
        const OpenResult r = cn.open(file, c.key);
        EXPECT_EQ(statusName(r.status), statusName(c.want)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
        cn.close();
    }
}

TEST(DbEngine, TheEngineInTheProcessIsSqlcipher)
{
    // A plain SQLite library would answer no cipher version.
    EXPECT_FALSE(cipherVersion().isEmpty());
}

TEST_F(ConnectionTest, KeyWithQuotesAndSemicolonsIsJustAKey)
{
    const QString key = QStringLiteral("a'b\";DROP TABLE x;--パス");
    makeDb(db(), key, QStringLiteral("CREATE TABLE x(a)"));
    Connection cn;
    ASSERT_TRUE(cn.open(db(), key).ok());
    EXPECT_TRUE(cn.hasTable(QStringLiteral("X")));
    Connection other;
    EXPECT_EQ(other.open(db(), QStringLiteral("a'b")).status, OpenStatus::WrongPassword);
}

TEST_F(ConnectionTest, FileIsUnreadableToThePlainToolAndReadableToSqlcipherWithTheKey)
{
    makeKeyed(QStringLiteral("Key1"));
    const QString sqlite3Tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString cipherTool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (sqlite3Tool.isEmpty() || cipherTool.isEmpty()) GTEST_SKIP() << "sqlite3 or sqlcipher tool not installed";

    auto run = [](const QString& tool, const QStringList& args, const QByteArray& input, int* code) {
        QProcess p;
        p.start(tool, args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(test::kHangMs);
        *code = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    int code = 0;
    QString out = run(sqlite3Tool, {db(), QStringLiteral("SELECT name FROM sqlite_master;")}, QByteArray(), &code);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(out.contains(QLatin1String("not a database"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("T_設定値")));

    out = run(cipherTool, {db()}, QByteArray("PRAGMA key = 'Key1';\nSELECT \"名前\" FROM \"T_設定値\";\n"), &code);
    EXPECT_TRUE(out.contains(QStringLiteral("最初"))) << out.toStdString();
    out = run(cipherTool, {db()}, QByteArray("PRAGMA key = 'Wrong';\nSELECT \"名前\" FROM \"T_設定値\";\n"), &code);
    EXPECT_FALSE(out.contains(QStringLiteral("最初")));
    // The raw bytes hold no name or value in the clear.
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains(QStringLiteral("T_設定値").toUtf8()));
    EXPECT_FALSE(bytes.contains("SQLite format 3"));
}

TEST_F(ConnectionTest, RekeyChangesThePassword)
{
    makeKeyed(QStringLiteral("A"));
    {
        Connection cn;
        ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
        cn.rekey(QStringLiteral("新しい'鍵"));
    }
    Connection cn;
    EXPECT_EQ(cn.open(db(), QStringLiteral("A")).status, OpenStatus::WrongPassword);
    ASSERT_TRUE(cn.open(db(), QStringLiteral("新しい'鍵")).ok());
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"名前\" FROM \"T_設定値\"")), Value("最初"));
}

// A rekey whose journal the disk refuses (the engine reports the rewrite
// as done all the same) names the disk's fault, not another connection;
// the connection is closed and the file stays whole on its old key.
TEST_F(ConnectionTest, ARekeyThatTheDiskStopsNamesTheDiskAndKeepsTheOldKey)
{
    makeDb(db(), QStringLiteral("A"),
           QStringLiteral("CREATE TABLE t(v TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                          " INSERT INTO t SELECT hex(randomblob(40)) FROM n;"));
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    const Value rows = cn.scalar(QStringLiteral("SELECT count(*) || ':' || sum(length(v)) FROM t"));
    // No file of this process may grow past 8 KB while the rekey runs: the
    // journal, which holds every page, meets an error of the system.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    RosError failure(0, QString());
    try {
        cn.rekey(QStringLiteral("B"));
    } catch (const RosError& e) {
        failure = e;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    EXPECT_EQ(failure.number(), err::Database + SQLITE_IOERR) << failure.text().toStdString();
    EXPECT_TRUE(failure.description().contains(QStringLiteral("ディスクの読み書きに失敗しました"))) << failure.text().toStdString();
    EXPECT_FALSE(failure.description().contains(QStringLiteral("他の接続")));
    EXPECT_FALSE(cn.isOpen());
    Connection again;
    EXPECT_EQ(again.open(db(), QStringLiteral("B")).status, OpenStatus::WrongPassword);
    ASSERT_TRUE(again.open(db(), QStringLiteral("A")).ok());
    EXPECT_EQ(again.scalar(QStringLiteral("PRAGMA integrity_check")), Value("ok"));
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT count(*) || ':' || sum(length(v)) FROM t")), rows);
}

// Opens after the first hand the engine the key derived from the password
// and the file's salt. The derivation must be the engine's own (else every
// open would quietly fall back to the slow path), and a derived key must
// never outlive the file or password it was made for.
TEST_F(ConnectionTest, TheDerivedKeyIsTheEnginesAndFollowsFileAndPassword)
{
    makeKeyed(QStringLiteral("A"));
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray salt = f.read(16);
    f.close();
    const QString rawKey = QString::fromLatin1(derivedRawKey(salt, QStringLiteral("A")));
    ASSERT_EQ(rawKey.size(), 67);
    {
        Connection cn;
        ASSERT_TRUE(cn.open(db(), rawKey).ok()) << "the engine's key derivation differs from ours";
        EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"名前\" FROM \"T_設定値\"")), Value("最初"));
    }

    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    EXPECT_EQ(cn.open(db(), QStringLiteral("a")).status, OpenStatus::WrongPassword);
    cn.close();

    // The same name, another file (a new salt), first with the same
    // password and then with another one.
    makeDb(db(), QStringLiteral("A"), QStringLiteral("CREATE TABLE t(v); INSERT INTO t VALUES ('二代目');"));
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT v FROM t")), Value("二代目"));
    cn.close();
    makeDb(db(), QStringLiteral("B"), QStringLiteral("CREATE TABLE t(v); INSERT INTO t VALUES ('三代目');"));
    EXPECT_EQ(cn.open(db(), QStringLiteral("A")).status, OpenStatus::WrongPassword);
    ASSERT_TRUE(cn.open(db(), QStringLiteral("B")).ok());
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT v FROM t")), Value("三代目"));

    // A rekey leaves the salt: the old password's derived key stops opening
    // the file, the new password opens it.
    cn.rekey(QStringLiteral("C"));
    cn.close();
    EXPECT_EQ(cn.open(db(), QStringLiteral("B")).status, OpenStatus::WrongPassword);
    EXPECT_TRUE(cn.open(db(), QStringLiteral("C")).ok());
}

TEST_F(ConnectionTest, TruncatedOrCorruptedFileGivesATypedResultOrAnErrorNeverACrash)
{
    makeDb(db(), QStringLiteral("A"),
           QStringLiteral("CREATE TABLE t(a TEXT); INSERT INTO t VALUES (hex(randomblob(3000)));"
                          "INSERT INTO t VALUES (hex(randomblob(3000)));"));
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_GE(whole.size(), 4096);

    // Cut in the middle of a page.
    const QString cut = path(QStringLiteral("cut.mde"));
    writeBytes(cut, whole.left(whole.size() - 500));
    Connection cn;
    EXPECT_EQ(cn.open(cut, QStringLiteral("A")).status, OpenStatus::Damaged);

    // Page one damaged: it can no longer be told from a wrong key.
    const QString bad1 = path(QStringLiteral("bad1.mde"));
    QByteArray b1 = whole;
    for (int i = 100; i < 200; ++i) b1[i] = static_cast<char>(b1[i] ^ 0x5a);
    writeBytes(bad1, b1);
    EXPECT_EQ(cn.open(bad1, QStringLiteral("A")).status, OpenStatus::WrongPassword);

    // A later page damaged: the file opens and the read fails with an error.
    const QString bad2 = path(QStringLiteral("bad2.mde"));
    QByteArray b2 = whole;
    for (int i = 2100; i < 2300; ++i) b2[i] = static_cast<char>(b2[i] ^ 0x5a);
    writeBytes(bad2, b2);
    const OpenResult r = cn.open(bad2, QStringLiteral("A"));
    if (r.ok()) {
        Recordset rs;
        EXPECT_THROW(rs.open(cn, QStringLiteral("SELECT * FROM t")), RosError);
    } else {
        EXPECT_NE(r.status, OpenStatus::Ok);
    }
}

TEST_F(ConnectionTest, ALockedDatabaseFailsAfterTheBusyTimeoutOnTheFakeClock)
{
    makeKeyed();
    Connection a, b;
    ASSERT_TRUE(a.open(db(), QStringLiteral("A")).ok());
    ASSERT_TRUE(b.open(db(), QStringLiteral("A")).ok());
    b.setBusyTimeout(3000);
    a.begin();
    a.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"名前\" = ?"), {Value("途中")});
    const qint64 start = clock_.msecs();
    try {
        b.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"名前\" = 'b'"));
        FAIL() << "no error";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::Busy) << e.text().toStdString();
    }
    EXPECT_GE(clock_.msecs() - start, 3000);
    a.rollback();
    // Nothing of either write is in the file.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT \"名前\" FROM \"T_設定値\"")), Value("最初"));
}

TEST_F(ConnectionTest, FullDiskOnUpdateLeavesEarlierDataWhole)
{
    makeKeyed();
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    // No page may be added: the engine reports the disk full.
    const qint64 pages = cn.scalar(QStringLiteral("PRAGMA page_count")).toInt64();
    cn.execute(QStringLiteral("PRAGMA max_page_count = ") + QString::number(pages));
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_設定値\""), {}, LockType::Optimistic);
    rs.setValue(QStringLiteral("名前"), QString(40, QChar(u'長')));
    rs.addNew();  // writes the edit above first (a page may still be free)
    rs.setValue(QStringLiteral("名前"), QString(50, QChar(u'x')));
    rs.update();
    try {
        for (int i = 0; i < 200; ++i) {
            rs.addNew();
            rs.setValue(QStringLiteral("ID"), i);
            rs.setValue(QStringLiteral("名前"), QString(50, QChar(u'字')));
            rs.update();
        }
        FAIL() << "the disk never filled";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::DiskFull) << e.text().toStdString();
    }
    // The failed row is still pending; dropping it leaves every earlier row.
    EXPECT_EQ(rs.editMode(), EditMode::Add);
    rs.cancelUpdate();
    Connection check;
    ASSERT_TRUE(check.open(db(), QStringLiteral("A")).ok());
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT count(*) FROM \"T_設定値\"")).toInt64(), rs.recordCount());
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT \"名前\" FROM \"T_設定値\" WHERE \"ID\" = 1")), Value(QString(40, QChar(u'長'))));
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted)
{
    makeKeyed();
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    try {
        Transaction t(cn);
        cn.execute(QStringLiteral("DELETE FROM \"T_設定値\""));
        throw RosError(1, QStringLiteral("half-way"));
    } catch (const RosError&) {
    }
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_設定値\"")).toInt64(), 1);
    {
        Transaction t(cn);
        cn.execute(QStringLiteral("INSERT INTO \"T_設定値\" VALUES (?, ?)"), {Value(2), Value("二")});
        t.commit();
    }
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_設定値\"")).toInt64(), 2);
}

// A transaction begun inside another is a savepoint of it: its rollback
// undoes only its own rows, its commit leaves them to the outer one.
TEST_F(ConnectionTest, ATransactionInsideAnotherIsASavepointOfIt)
{
    makeKeyed();
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    const auto insert = [&](int id) { cn.execute(QStringLiteral("INSERT INTO \"T_設定値\" VALUES (?1, 'x')"), {Value(id)}); };
    const auto ids = [&] {
        return cn.scalar(QStringLiteral("SELECT group_concat(\"ID\") FROM (SELECT \"ID\" FROM \"T_設定値\" ORDER BY \"ID\")")).toText();
    };
    {
        Transaction outer(cn);
        insert(2);
        try {
            Transaction inner(cn);
            insert(3);
            throw RosError(1, QStringLiteral("half-way"));
        } catch (const RosError&) {
        }
        EXPECT_TRUE(cn.inTransaction());
        {
            Transaction inner(cn);
            insert(4);
            inner.commit();
        }
        EXPECT_TRUE(cn.inTransaction()) << "the inner commit committed the outer transaction";
        Connection other;
        ASSERT_TRUE(other.open(db(), QStringLiteral("A")).ok());
        EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM \"T_設定値\"")).toInt64(), 1) << "nothing before the outer commit";
        other.close();
        outer.commit();
    }
    EXPECT_FALSE(cn.inTransaction());
    EXPECT_EQ(ids(), QStringLiteral("1,2,4"));
    // Unless the outer commits, nothing stays.
    {
        Transaction outer(cn);
        Transaction inner(cn);
        insert(5);
        inner.commit();
    }
    EXPECT_EQ(ids(), QStringLiteral("1,2,4"));
}

// Once a read that failed has made the engine roll the outer transaction
// back, the steps after it commit nothing on their own (a statement of its
// own, a transaction begun afresh), and the outer commit raises the
// failure: the file holds what it held before the outer transaction.
TEST_F(ConnectionTest, AnOuterTransactionCommitsNothingAfterTheEngineEndedIt)
{
    makeKeyed();
    {
        Connection setup;
        ASSERT_TRUE(setup.open(db(), QStringLiteral("A")).ok());
        setup.execute(QStringLiteral("CREATE TABLE big(x TEXT)"));
        for (int i = 0; i < 200; ++i)
            setup.execute(QStringLiteral("INSERT INTO big VALUES (?1)"), {Value(QString(200, QChar(u'a' + i % 26)))});
    }
    ros::test::ScopedDiskFault disk(QStringLiteral("shift_db.mde"), ros::test::ScopedDiskFault::Mode::Free);
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    const auto count = [&] { return cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_設定値\"")).toInt64(); };
    {
        OuterTransaction whole(cn);
        EXPECT_THROW(OuterTransaction{cn}, RosError) << "an outer transaction inside another";
        {
            Transaction step(cn);
            cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"名前\" = '読込中'"));
            step.commit();
        }
        disk.setMode(ros::test::ScopedDiskFault::Mode::Unreadable);
        EXPECT_THROW(cn.scalar(QStringLiteral("SELECT count(*) FROM big")), RosError);
        disk.setMode(ros::test::ScopedDiskFault::Mode::Free);
        EXPECT_FALSE(cn.inTransaction()) << "the engine kept the transaction: nothing to show";
        EXPECT_THROW(cn.execute(QStringLiteral("INSERT INTO \"T_設定値\" VALUES (2, '単独')")), RosError);
        EXPECT_THROW(
            {
                Transaction step(cn);
                cn.execute(QStringLiteral("INSERT INTO \"T_設定値\" VALUES (3, '新規')"));
                step.commit();
            },
            RosError);
        EXPECT_EQ(count(), 1);
        try {
            whole.commit();
            ADD_FAILURE() << "the commit of a transaction the engine ended";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), err::Database + SQLITE_IOERR) << e.text().toStdString();
        }
    }
    Connection other;
    ASSERT_TRUE(other.open(db(), QStringLiteral("A")).ok());
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT group_concat(\"ID\" || \"名前\") FROM \"T_設定値\"")).toText(), QStringLiteral("1最初"));
    // With the outer transaction gone, a statement commits on its own again.
    cn.execute(QStringLiteral("INSERT INTO \"T_設定値\" VALUES (2, '単独')"));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM \"T_設定値\"")).toInt64(), 2);
}

// The columns are kept between asks, and never past a change of the
// schema: one made inside a transaction, one committed by another
// connection, another file opened on the same connection; the schema's
// stamp changes with each and with nothing else.
TEST_F(ConnectionTest, TheColumnsAskedFollowEveryChangeOfTheSchema)
{
    makeKeyed();
    const QString other = path(QStringLiteral("other.mde"));
    makeDb(other, QStringLiteral("A"), QStringLiteral("CREATE TABLE \"T_設定値\"(\"別\" INTEGER);"));
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    const auto names = [&] {
        QStringList l;
        for (const ColumnInfo& c : cn.columns(QStringLiteral("T_設定値"))) l << c.name;
        return l.join(u',');
    };
    EXPECT_EQ(names(), QStringLiteral("ID,名前"));
    const quint64 first = cn.schemaStamp();
    EXPECT_NE(first, 0u);
    cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"名前\" = '次'"));
    EXPECT_EQ(cn.schemaStamp(), first) << "rows are no change of the schema";
    {
        Transaction tx(cn);
        cn.execute(QStringLiteral("ALTER TABLE \"T_設定値\" ADD COLUMN \"追加\" INTEGER"));
        EXPECT_EQ(names(), QStringLiteral("ID,名前,追加"));
        EXPECT_NE(cn.schemaStamp(), first);
    }  // rolled back
    EXPECT_EQ(names(), QStringLiteral("ID,名前"));
    {
        Connection second;
        ASSERT_TRUE(second.open(db(), QStringLiteral("A")).ok());
        second.execute(QStringLiteral("ALTER TABLE \"T_設定値\" ADD COLUMN \"他\" TEXT"));
    }
    EXPECT_EQ(names(), QStringLiteral("ID,名前,他"));
    const quint64 before = cn.schemaStamp();
    ASSERT_TRUE(cn.open(other, QStringLiteral("A")).ok());
    EXPECT_EQ(names(), QStringLiteral("別"));
    EXPECT_NE(cn.schemaStamp(), before);
}

TEST_F(ConnectionTest, CatalogueAnswersWithoutRegardToCase)
{
    makeKeyed();
    Connection cn;
    ASSERT_TRUE(cn.open(db(), QStringLiteral("A")).ok());
    cn.execute(QStringLiteral("CREATE TABLE \"T_Mix\"(\"Id\" INTEGER, \"メモ\" VARCHAR(20) NOT NULL DEFAULT '', f YESNO);"
                              "CREATE VIEW \"Q_一覧\" AS SELECT * FROM \"T_Mix\";"));
    EXPECT_EQ(cn.tableName(QStringLiteral("t_mix")), QStringLiteral("T_Mix"));
    EXPECT_TRUE(cn.tableName(QStringLiteral("Q_一覧")).isEmpty());
    EXPECT_EQ(cn.objectName(QStringLiteral("q_一覧")), QStringLiteral("Q_一覧"));
    EXPECT_TRUE(cn.tables().contains(QStringLiteral("T_Mix")));
    EXPECT_EQ(cn.views(), QStringList{QStringLiteral("Q_一覧")});
    const auto cols = cn.columns(QStringLiteral("T_MIX"));
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[1].name, QStringLiteral("メモ"));
    EXPECT_EQ(cols[1].maxLength, 20);
    EXPECT_TRUE(cols[1].notNull);
    EXPECT_EQ(cols[2].type, FieldType::YesNo);
    // A view's columns by its name in any case; no columns for a name that
    // is not there; a temporary table of the same name hides nothing of the
    // database's.
    EXPECT_EQ(cn.columns(QStringLiteral("q_一覧")).size(), 3u);
    EXPECT_TRUE(cn.columns(QStringLiteral("T_None")).empty());
    cn.execute(QStringLiteral("CREATE TEMP TABLE \"t_mix\"(x INTEGER); CREATE TEMP TABLE \"T_TempOnly\"(x INTEGER)"));
    EXPECT_EQ(cn.columns(QStringLiteral("T_Mix")).size(), 3u);
    EXPECT_TRUE(cn.columns(QStringLiteral("T_TempOnly")).empty());
    // A name with a quote in it is a name, not SQL.
    EXPECT_TRUE(cn.tableName(QStringLiteral("x' OR '1'='1")).isEmpty());
    EXPECT_TRUE(cn.columns(QStringLiteral("x\") OR (\"1")).empty());
}

TEST(DbValues, DeclaredTypesAndStoredForms)
{
    struct T {
        const char* decl;
        FieldType type;
        int len;
    };
    const T types[] = {{"INTEGER", FieldType::Integer, 0},   {"LONG", FieldType::Integer, 0},
                       {"TEXT(50)", FieldType::Text, 50},    {"varchar( 12 )", FieldType::Text, 12},
                       {"NVARCHAR(255)", FieldType::Text, 255}, {"MEMO", FieldType::Text, 0},
                       {"YESNO", FieldType::YesNo, 0},       {"BOOLEAN", FieldType::YesNo, 0},
                       {"DATE", FieldType::Date, 0},         {"DATETIME", FieldType::DateTime, 0},
                       {"TIME", FieldType::Time, 0},         {"DOUBLE", FieldType::Real, 0},
                       {"CURRENCY", FieldType::Real, 0},     {"", FieldType::Unknown, 0},
                       // any case, blanks around, the order of the engine's rules
                       {" \tInteger \n", FieldType::Integer, 0}, {"DateTime", FieldType::DateTime, 0},
                       {"bit", FieldType::YesNo, 0},          {"BITS", FieldType::Unknown, 0},
                       {"LongText", FieldType::Text, 0},      {"char(4)", FieldType::Text, 4},
                       {"smalldate", FieldType::Date, 0},     {"blob", FieldType::Blob, 0},
                       // long or not ASCII: the general reading, the same answers
                       {"DOUBLE PRECISION, A DECLARATION OF MORE THAN FORTY-EIGHT", FieldType::Real, 0},
                       {"\u3000text(30)\u3000", FieldType::Text, 30},   {"ＴＥＸＴ", FieldType::Unknown, 0},
                       {"テキスト TEXT(8)", FieldType::Text, 8}};
    for (const T& t : types) {
        EXPECT_EQ(fieldTypeOf(QString::fromUtf8(t.decl)), t.type) << t.decl;
        EXPECT_EQ(declaredLength(QString::fromUtf8(t.decl)), t.len) << t.decl;
    }
    const QDateTime d(QDate(2026, 4, 1), QTime(0, 0));
    const QDateTime dt(QDate(2026, 4, 1), QTime(8, 30, 5));
    const QDateTime tod(baseDate(), QTime(17, 45, 0));
    EXPECT_EQ(storedForm(d), QStringLiteral("2026-04-01"));
    EXPECT_EQ(storedForm(dt), QStringLiteral("2026-04-01 08:30:05"));
    EXPECT_EQ(storedForm(tod), QStringLiteral("17:45:00"));
    EXPECT_EQ(storedForm(d, FieldType::DateTime), QStringLiteral("2026-04-01 00:00:00"));
    EXPECT_EQ(storedForm(dt, FieldType::Time), QStringLiteral("08:30:05"));
    for (const QDateTime& x : {d, dt, tod}) EXPECT_EQ(parseStored(storedForm(x)), x);
    bool ok = true;
    parseStored(QStringLiteral("2026/04/01"), &ok);
    EXPECT_FALSE(ok);
    parseStored(QStringLiteral("2026-02-30"), &ok);
    EXPECT_FALSE(ok);
}

}  // namespace

namespace {

// A failure of the file or the disk is told by its cause and names the
// file; a savepoint the engine rolled back is never released.
TEST_F(ConnectionTest, FileFaultsAreToldByTheirCauseWithTheFileName)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> run;  // raises the fault
        long number;
        const char* cause;
    };
    const auto bigRow = QStringLiteral("INSERT INTO \"T_設定値\" VALUES (2, zeroblob(20000))");
    const Case cases[] = {
        {"disk full",
         [&](const QString& file) {
             Connection cn;
             ASSERT_TRUE(cn.open(file, QStringLiteral("A")).ok());
             ros::test::ScopedDiskFault full(QStringLiteral("shift_db.mde"));
             Connection faulty;
             ASSERT_TRUE(faulty.open(file, QStringLiteral("A")).ok());
             faulty.execute(bigRow);
         },
         dberr::DiskFull, "ディスクがいっぱいです"},
        {"read-only",
         [&](const QString& file) {
             Connection cn;
             ASSERT_TRUE(cn.open(file, QStringLiteral("A"), OpenMode::ReadOnly).ok());
             cn.execute(bigRow);
         },
         err::Database + SQLITE_READONLY, "読み取り専用"},
        {"damaged data page",
         [&](const QString& file) {
             {
                 Connection cn;
                 ASSERT_TRUE(cn.open(file, QStringLiteral("A")).ok());
                 cn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                                           " INSERT INTO \"T_設定値\" SELECT i, hex(randomblob(60)) FROM n"));
             }
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(f.size() - 3 * 1024 + 200);
             f.write(QByteArray(100, 'x'));
             f.close();
             Connection cn;
             ASSERT_TRUE(cn.open(file, QStringLiteral("A")).ok());
             EXPECT_FALSE(cn.quickCheck().isEmpty());
             cn.scalar(QStringLiteral("SELECT sum(length(\"名前\")) FROM \"T_設定値\""));
         },
         err::Database + SQLITE_CORRUPT, "データベースが壊れています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeKeyed();
        const int before = fileFaultCount();
        try {
            c.run(db());
            ADD_FAILURE() << "no error";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), c.number) << e.text().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.cause))) << e.text().toStdString();
            EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(db()))) << e.text().toStdString();
            EXPECT_EQ(fileFaultCount(), before + 1);
            EXPECT_EQ(lastFileFault().text(), e.text());
        }
    }
}

}  // namespace
