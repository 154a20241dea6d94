// The database switch: from the empty workplace to the ward sample gives
// what a fresh start on the ward sample gives; a file that is not a
// database or is keyed with another password leaves the current one in use.
#include "model/workbook/database_switch.h"
#include "support/build_paths.h"
#include "model/ward_refresh.h"
#include "platform/db/connection.h"
#include "store/db_release.h"
#include "store/defaults.h"
#include "store/upgrade.h"

#include <QDir>

#include <unistd.h>

using namespace ros;
using namespace ros::test;

namespace {

QString EmptyWorkplaceFile() { return BuildAppDir(u"/Shift/App_Data/shift_db.mde"); }

struct ModelPicture {
    int members = 0, days = 0, kinds = 0;
    QStringList names;
    std::vector<qint32> roster, reserved, prev;
    QString period;
    bool operator==(const ModelPicture&) const = default;
};

ModelPicture Picture()
{
    const RosterModel& m = gModel;
    ModelPicture p{m.Mem_Rows, m.Day_Cnt, m.Type_Cnt, {}, {}, {}, {}, m.作成期間};
    for (int r = 1; r <= m.Mem_Rows; ++r) {
        p.names << cellText(m.Member_Table(r, mcol::氏名));
        for (int d = 1; d <= m.Day_Cnt; ++d) {
            p.roster.push_back(m.Time_Table(r, d));
            p.reserved.push_back(m.Reserve_Flag(r, d));
        }
        for (int j = 1; j <= 31; ++j) p.prev.push_back(m.Time_Table_Prev(r, j));
    }
    return p;
}

class DatabaseSwitchTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QFile::exists(EmptyWorkplaceFile())) << "no empty workplace: " << EmptyWorkplaceFile().toStdString();
        wardFolder_ = gPaths.DbPath;
        QDir().mkpath(path(QStringLiteral("base")));
        ASSERT_TRUE(QFile::copy(EmptyWorkplaceFile(), path(QStringLiteral("base/shift_db.mde"))));
        QFile::setPermissions(path(QStringLiteral("base/shift_db.mde")), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Start on the empty workplace, as the program does on a fresh machine.
    void startOnEmptyWorkplace()
    {
        gPaths.DbPath = path(QStringLiteral("base"));
        gPaths.DbName = QStringLiteral("shift_db.mde");
        QString file = CurrentDbFile();
        ASSERT_FALSE(OpenCn(file));
        startUp();
        強制情報更新(true);
    }
    QString wardFolder_;
};

TEST_F(DatabaseSwitchTest, SwitchFromTheEmptyWorkplaceEqualsAFreshStartOnTheWard)
{
    leapMarch();
    storeFebruary();
    startUp();
    強制情報更新(true);
    const QString fresh = Snapshot(sheet(), gModel.Mem_Rows);
    const ModelPicture freshModel = Picture();
    ASSERT_EQ(freshModel.members, 30);
    releaseAll();

    startOnEmptyWorkplace();
    EXPECT_EQ(gModel.Mem_Rows, 0);
    ASSERT_TRUE(ReopenDatabase(wardFolder_, QStringLiteral("ward.mdb")));
    EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mdb"));
    EXPECT_TRUE(Picture() == freshModel);
    EXPECT_EQ(Snapshot(sheet(), gModel.Mem_Rows), fresh);
    // No password in any cell of the sheet.
    for (int r = 1; r <= sheet().usedRows(); ++r)
        for (int c = 1; c <= sheet().usedColumns(); ++c)
            ASSERT_FALSE(sheet().cells(r, c).text().contains(gPaths.Db_Password)) << r << "," << c;
}

TEST_F(DatabaseSwitchTest, AFileThatCannotBeOpenedLeavesTheCurrentDatabaseInUse)
{
    startUp();
    強制情報更新(true);
    const QString before = Snapshot(sheet(), gModel.Mem_Rows);
    const ModelPicture beforeModel = Picture();
    // Not a database.
    {
        QFile f(path(QStringLiteral("notes.mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("これはデータベースではありません\r\n");
    }
    // Another password.
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(path(QStringLiteral("other.mdb")), QStringLiteral("another-key"), db::OpenMode::CreateIfMissing).ok());
        schema::createWorkplace(cn);
    }
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {{"notes.mdb", "データベースファイルではありません"},
                 {"other.mdb", "パスワード"},
                 {"missing.mdb", "見つかりません"}};
    for (const Case& c : cases) {
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.says));
        EXPECT_FALSE(ReopenDatabase(tmp_.path(), QString::fromUtf8(c.file))) << c.file;
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("現在のデータベース（ward.mdb）のまま続けます。")));
        EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mdb"));
        EXPECT_EQ(gPaths.DbPath, tmp_.path());
    }
    EXPECT_TRUE(Picture() == beforeModel);
    EXPECT_EQ(Snapshot(sheet(), gModel.Mem_Rows), before);
    // The current database still answers.
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("概要")).toText(), QStringLiteral("病棟 30名 二交代"));
}

// A sample is locked while it is open, as the base database is; one that
// another program uses (here through a hard link of it) is refused and the
// current database stays in use.
TEST_F(DatabaseSwitchTest, AnOpenSampleIsLockedAndOneInUseIsRefused)
{
    startUp();
    強制情報更新(true);
    gPaths.BaseDbPath = gPaths.DbPath;
    gPaths.DbNameOrg = gPaths.DbName;
    ASSERT_FALSE(ChkUsingDb(BaseDbFile()));  // as the start takes it
    const QString samples = path(QStringLiteral("rezevu"));
    QDir().mkpath(samples);
    for (const char* name : {"a.mdb", "b.mdb"}) {
        const QString f = QDir(samples).filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(WardSampleFile(), f));
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString a = QDir(samples).filePath(QStringLiteral("a.mdb"));
    const QString b = QDir(samples).filePath(QStringLiteral("b.mdb"));
    ASSERT_TRUE(ReopenDatabase(samples, QStringLiteral("a.mdb")));
    EXPECT_TRUE(HoldsDbLock(a));
    EXPECT_TRUE(HoldsDbLock(BaseDbFile()));

    const QString other = path(QStringLiteral("other.mdb"));
    ASSERT_EQ(::link(QFile::encodeName(b).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_FALSE(ChkUsingDb(other));  // the other user of b
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("データベースは使用中です"));
        EXPECT_FALSE(ReopenDatabase(samples, QStringLiteral("b.mdb")));
        EXPECT_EQ(ui.pending(), 0u);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("現在のデータベース（a.mdb）のまま続けます。")));
    }
    EXPECT_EQ(gPaths.DbName, QStringLiteral("a.mdb"));
    EXPECT_TRUE(HoldsDbLock(a));
    EXPECT_FALSE(HoldsDbLock(b));

    // Free again: b is taken, a given up, the base kept.
    ReleaseDbLock(other);
    ASSERT_TRUE(ReopenDatabase(samples, QStringLiteral("b.mdb")));
    EXPECT_TRUE(HoldsDbLock(b));
    EXPECT_FALSE(HoldsDbLock(a));
    EXPECT_FALSE(QFile::exists(DbLockPath(a)));
    EXPECT_TRUE(HoldsDbLock(BaseDbFile()));
}

}  // namespace
