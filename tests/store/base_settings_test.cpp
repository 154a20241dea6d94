/*
 * Checks that settings can be read from and written to the base database while another database is
 * the current one. The inherited fixture builds the base file first, then the constructor here
 * adds a second file and makes it current, so both hold a table of the same name with different
 * rows. The tests compare the two access paths, then cover a missing table and a base file locked
 * by another writer.
 */
#include "db_fixture.h"
#include "platform/db/db_error.h"
#include "support/scripted_ui.h"

#include <QFile>

using namespace ros;

namespace {

class BaseSettingsTest : public test::DbFixture {
protected:
    BaseSettingsTest()
    {
        // The user works on a sample database of rezevu.
        gPaths.DbPath = path(QStringLiteral("rezevu"));
        // Both path fields have to be set before CurrentDbFile() is used below, otherwise makeDb
        // would delete and rebuild the base file.
        gPaths.DbName = QStringLiteral("見本.mde");
        QDir().mkpath(gPaths.DbPath);
        // ID is 2 here and 1 in the base, so a value read shows which file it came from.
        makeDb(CurrentDbFile(), QStringLiteral("CREATE TABLE \"T_設定値\"(\"ID\" INTEGER, \"前回使用DB\" TEXT(255));"
                                               "INSERT INTO \"T_設定値\" VALUES (2, '見本側');"));
    }
    static QString readLog()
    {
        // A log that cannot be opened reads as empty text, so a contains() check on it fails.
        QFile f(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(BaseSettingsTest, ReadsAndWritesTheBaseDatabaseWhileASampleIsCurrent)
{
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("ID")), Value(2));
    EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("ID")), Value(1));
    EXPECT_TRUE(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).isNull());
    EXPECT_TRUE(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("無い列"), true).isEmpty());

    EXPECT_TRUE(PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), QStringLiteral("見本.mde")));
    EXPECT_TRUE(PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB自動起動"), true));
    // peek opens its own connection, so this sees what reached the file; true is stored as -1.
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT \"前回使用DB\" || '/' || \"前回使用DB自動起動\" FROM \"T_設定値\"")),
              Value("見本.mde/-1"));
    EXPECT_EQ(peek(CurrentDbFile(), QStringLiteral("SELECT \"前回使用DB\" FROM \"T_設定値\"")), Value("見本側"));

    EXPECT_THROW((void)PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("無い列"), 1), RosError);
}

TEST_F(BaseSettingsTest, AMissingBaseTableShowsTheBoxEveryTime)
{
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("T_無い")).answerMsg(answer::Ok, QStringLiteral("T_無い"));
    EXPECT_TRUE(GetDtFromBase(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
    EXPECT_TRUE(gFlags.DbError);
    ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
    EXPECT_FALSE(PutDtToBase(QStringLiteral("T_無い"), QStringLiteral("a"), 1));
    EXPECT_TRUE(GetDtFromBase(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
}

TEST_F(BaseSettingsTest, AnUpdateThatKeepsFailingIsLoggedShownAndReportedAsAFailure)
{
    db::Connection::setDefaultBusyTimeout(0);
    db::Connection other;
    ASSERT_TRUE(other.open(BaseDbFile(), gPaths.Db_Password).ok());
    // SQLite allows one writer per database file, so an open update of T_空 also blocks writes to
    // T_設定値.
    other.begin();
    other.execute(QStringLiteral("UPDATE \"T_空\" SET \"a\" = 1"));

    test::ScriptedUi ui;
    ui.answerMsg(answer::None, QStringLiteral("DB更新失敗 Rs.Update"));
    const qint64 t0 = clock_.msecs();
    EXPECT_FALSE(PutDtToBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), QStringLiteral("x")));
    // Set before the ASSERT below, which can leave the test early with the zero timeout still in
    // force.
    db::Connection::setDefaultBusyTimeout(1000);
    // Ten doubling waits: 10 × (2^10 − 1) = 10230.
    EXPECT_GE(clock_.msecs() - t0, 10230);  // 10 + 20 + ... + 5120 ms
    ASSERT_EQ(ui.messages().size(), 1u);
    const MsgBoxRequest& m = ui.messages()[0];
    EXPECT_EQ(m.title, QStringLiteral("Warning!"));
    EXPECT_EQ(m.width, 400);
    EXPECT_EQ(m.height, 100);
    EXPECT_EQ(m.waitMs, 5000);
    EXPECT_TRUE(readLog().contains(QStringLiteral("DB更新失敗 Rs.Update %1").arg(db::dberr::Busy)));
    other.rollback();
    EXPECT_TRUE(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).isNull());
}

}  // namespace
