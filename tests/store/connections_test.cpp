#include "db_fixture.h"
#include "support/faulty_vfs.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>

using namespace ros;

namespace {

class ConnectionsTest : public test::DbFixture {};

TEST_F(ConnectionsTest, DriverChoiceIsReadLowerCasedAndEveryValueOpensTheDatabase)
{
    struct Case {
        const char* conf;  // nullptr: no Conf.txt
        const char* driver;
    };
    const Case cases[] = {{nullptr, "auto"}, {"DBDRIVER=Jet\r\n", "jet"}, {"dbdriver = ACCESS\n", "access"},
                          {"dbdriver=\n", "auto"}, {"dbdriver=odbc\n", "odbc"}};
    for (const Case& c : cases) {
        QFile::remove(path(QStringLiteral("Conf.txt")));
        if (c.conf) {
            QFile f(path(QStringLiteral("Conf.txt")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conf);
        }
        ReadDbDriver();
        EXPECT_EQ(gPaths.DbDriver, QString::fromUtf8(c.driver));
        CloseAllCn();
        EXPECT_FALSE(OpenCn()) << c.driver;
        EXPECT_EQ(Cn().path(), CurrentDbFile());
    }
}

TEST_F(ConnectionsTest, AnEmptyPathReusesCnOnWhateverFileItIsOpen)
{
    const QString sample = path(QStringLiteral("rezevu/見本.mde"));
    QDir().mkpath(path(QStringLiteral("rezevu")));
    makeDb(sample, QStringLiteral("CREATE TABLE \"T_設定値\"(\"ID\" INTEGER); INSERT INTO \"T_設定値\" VALUES (99);"));

    QString p;
    EXPECT_FALSE(OpenCn(p));
    EXPECT_EQ(p, CurrentDbFile());
    auto* first = Cn().handle();
    EXPECT_FALSE(OpenCn());
    EXPECT_EQ(Cn().handle(), first);  // opened once

    QString other = sample;
    EXPECT_FALSE(OpenCn(other));
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("ID")), Value(99));  // still the sample
    CloseAllCn();
    EXPECT_FALSE(Cn().isOpen());
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("ID")), Value(1));  // the current database again
}

// Under a transaction on Cn the steps that close the connections or open
// Cn on its file again run inside the transaction: Cn stays open on its
// file, so that what they read and write is the transaction's; Cn is
// refused for another file. Ended without a commit, nothing stays.
TEST_F(ConnectionsTest, CnStaysOpenOnItsFileUnderATransaction)
{
    const QString sample = path(QStringLiteral("rezevu/見本.mde"));
    QDir().mkpath(path(QStringLiteral("rezevu")));
    makeDb(sample, QStringLiteral("CREATE TABLE \"T_設定値\"(\"ID\" INTEGER); INSERT INTO \"T_設定値\" VALUES (99);"));
    {
        CnTransaction tx;
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("メモ"), Value(QStringLiteral("途中")));
        CloseAllCn();
        EXPECT_TRUE(Cn().isOpen() && Cn().inTransaction());
        QString same = CurrentDbFile();
        EXPECT_FALSE(OpenCn(same));
        QString other = sample;
        EXPECT_TRUE(OpenCn(other));
        EXPECT_TRUE(LastOpenResult().message.contains(QStringLiteral("ほかのファイルは開けません"))) << LastOpenResult().message.toStdString();
        EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("メモ")), Value(QStringLiteral("途中")));
        EXPECT_TRUE(Cn().inTransaction());
    }
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("メモ")), Value(QStringLiteral("あ")));
    CloseAllCn();
    EXPECT_FALSE(Cn().isOpen());
    {
        CnTransaction tx;
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("メモ"), Value(QStringLiteral("読込済")));
        tx.commit();
    }
    CloseAllCn();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("メモ")), Value(QStringLiteral("読込済")));
}

TEST_F(ConnectionsTest, OpenCheckTellsAWrongPasswordByItsTypeAndLeavesNothingOpen)
{
    OpenCn();
    EXPECT_TRUE(CnOpenCheck(BaseDbFile(), QStringLiteral("pw")).ok());
    EXPECT_FALSE(Cn().isOpen());
    EXPECT_EQ(CnOpenCheck(BaseDbFile(), QStringLiteral("PW")).status, db::OpenStatus::WrongPassword);
    EXPECT_EQ(CnOpenCheck(path(QStringLiteral("無い.mde")), QStringLiteral("pw")).status, db::OpenStatus::Missing);
    EXPECT_FALSE(Cn().isOpen() || Cn2().isOpen() || CnBase().isOpen());

    // A failed open of Cn reports the failure; nothing is shown by the
    // connection routines themselves.
    test::ScriptedUi ui;
    gPaths.Db_Password = QStringLiteral("PW");
    EXPECT_TRUE(OpenCn());
    EXPECT_EQ(LastOpenResult().status, db::OpenStatus::WrongPassword);
    EXPECT_EQ(OpenError(LastOpenResult()).number(), err::Database + 26);
}

// A disk that fails reading the database: the open check says that the
// file could not be read, never that it is damaged (the quick check did not
// get the pages it lists), and a failed open of Cn names its file in its
// error, which may be told after another database has become the current one.
TEST_F(ConnectionsTest, ADiskThatFailsReadingIsToldAsSuchAndNamesItsFile)
{
    const QString file = BaseDbFile();
    int failed = 0;
    for (int reads = 0;; ++reads) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads));
        test::ScopedDiskFault disk(QString(), test::ScopedDiskFault::Mode::Unreadable);
        disk.setReadsLeft(reads);
        const db::OpenResult r = CnOpenCheck(file, QStringLiteral("pw"));
        if (r.ok()) break;
        ++failed;
        EXPECT_EQ(r.status, db::OpenStatus::Other) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("ディスクの読み書きに失敗しました"))) << r.message.toStdString();
        ASSERT_LT(reads, 1000);
    }
    EXPECT_GT(failed, 1) << "the check itself met the failing disk";

    CloseAllCn();
    test::ScopedDiskFault disk(QString(), test::ScopedDiskFault::Mode::Unreadable);
    ASSERT_TRUE(OpenCn());
    const RosError e = OpenError(LastOpenResult());
    EXPECT_EQ(FileFaultOf(e), db::FileFault::Disk) << e.text().toStdString();
    EXPECT_EQ(e.file(), file);
    EXPECT_TRUE(FileFaultBoxText(QString(), e, QString()).contains(QStringLiteral("ファイル: ") + QDir::toNativeSeparators(file)))
        << e.text().toStdString();
}

}  // namespace
