// The upgrade and the defaults on the database in use (Cn).
#include "db_fixture.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"

#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "store/defaults.h"
#include "store/schema.h"
#include "store/upgrade.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

class UpgradeEntryTest : public test::DbFixture {
protected:
    UpgradeEntryTest()
    {
        QFile::remove(BaseDbFile());
        db::Connection cn;
        EXPECT_TRUE(cn.open(BaseDbFile(), gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok());
        schema::createWorkplace(cn);
    }
    test::ScriptedUi ui;
};

TEST_F(UpgradeEntryTest, AnUpToDateDatabaseIsUpgradedSilently)
{
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(BaseDbFile(), gPaths.Db_Password).ok());
        cn.execute(QStringLiteral("DELETE FROM T_曜日別条件 WHERE No IN (2, 7)"));
    }
    EXPECT_EQ(AddTableField(), 0);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT count(*) FROM T_曜日別条件")), Value(8));
    EXPECT_EQ(GetActionInterval(QString::fromUtf8(schema::kRetryIntervalName)), 4000);
    EXPECT_TRUE(TableExists(QStringLiteral("T_翌日不可勤務")));
    EXPECT_TRUE(TableExists(QStringLiteral("T_翌日不可勤務"), BaseDbFile()));
    EXPECT_FALSE(TableExists(QStringLiteral("T_翌日不可勤務"), path(QStringLiteral("none.mde"))));
    EXPECT_TRUE(FieldExists(QStringLiteral("T_休日"), QStringLiteral("指定区分")));
}

TEST_F(UpgradeEntryTest, AMissingDatabaseNamesTheBaseDatabase)
{
    CloseAllCn();
    QFile::remove(BaseDbFile());
    ui.answerMsg(answer::Ok, QStringLiteral("の有無をお確かめ下さい！"));
    EXPECT_EQ(AddTableField(), -1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].prompt.startsWith(QStringLiteral("データベースのオープンに失敗しました！")));
    EXPECT_TRUE(ui.messages()[0].prompt.contains(BaseDbFile()));
}

TEST_F(UpgradeEntryTest, WhatCouldNotBeDoneIsShownOnce)
{
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(BaseDbFile(), gPaths.Db_Password).ok());
        // an older file: the shift kinds without their key, two sharing a number
        cn.execute(QStringLiteral("CREATE TABLE k AS SELECT * FROM T_勤務種別表"));
        cn.execute(QStringLiteral("DROP TABLE T_勤務種別表"));
        cn.execute(QStringLiteral("CREATE TABLE T_勤務種別表 (No int, 勤務名 text(255))"));
        cn.execute(QStringLiteral("INSERT INTO T_勤務種別表 VALUES (1, 'a'), (1, 'b')"));
    }
    ui.answerMsg(answer::Ok, QStringLiteral("T_勤務種別表"));
    EXPECT_EQ(AddTableField(), 0);
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT count(*) FROM T_勤務種別表")), Value(2));
}

// A partial upgrade keeps what it did: the box names what could not be
// done and so stayed as it was, and what was changed and committed (or
// that nothing else changed); never that the data were left as they were.
TEST_F(UpgradeEntryTest, APartialUpgradeSaysWhatChangedAndWhatDidNot)
{
    const struct {
        const char* name;
        const char* prepare;
        QStringList changed;   // parts of the box's list of changes
        bool nothingElse;      // the box says nothing else changed
    } cases[] = {
        {"a key that cannot be set, nothing else to do",
         "CREATE TABLE k AS SELECT * FROM T_勤務種別表; DROP TABLE T_勤務種別表;"
         "CREATE TABLE T_勤務種別表 AS SELECT * FROM k WHERE 0; DROP TABLE k;"
         "INSERT INTO T_勤務種別表 (No, 勤務名) VALUES (1, 'a'), (1, 'b');",
         {},
         true},
        {"a key that cannot be set, a table and a column made",
         "CREATE TABLE k AS SELECT * FROM T_勤務種別表; DROP TABLE T_勤務種別表;"
         "CREATE TABLE T_勤務種別表 (No int, 勤務名 text(255)); DROP TABLE k;"
         "INSERT INTO T_勤務種別表 VALUES (1, 'a'), (1, 'b'); DROP TABLE T_翌日不可勤務;",
         {QStringLiteral("テーブル T_勤務種別表 を変更"), QStringLiteral("テーブル T_翌日不可勤務 を作成")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllCn();
        QFile::remove(BaseDbFile());
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(BaseDbFile(), gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok());
            schema::createWorkplace(cn);
            cn.execute(QString::fromUtf8(c.prepare));
        }
        test::ScriptedUi box;
        box.answerMsg(answer::Ok, QStringLiteral("T_勤務種別表"));
        EXPECT_EQ(AddTableField(), 0);
        ASSERT_EQ(box.messages().size(), 1u);
        const QString text = box.messages()[0].prompt;
        EXPECT_FALSE(text.contains(QStringLiteral("データはそのままです"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("この部分は更新されていません"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("ほかに更新したものはありません")), c.nothingElse) << text.toStdString();
        for (const QString& part : c.changed) EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_TRUE(TableExists(QStringLiteral("T_翌日不可勤務")));  // committed
    }
}

TEST_F(UpgradeEntryTest, ResetAndCreationPriority)
{
    test::FakeMainWindow mw;
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("試行回数"), 77);
    設定値初期化();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("試行回数")), Value(10));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先")), Value(0));
    gSettings.確保優先 = 0;
    確保優先初期化();
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先")), Value(2));
    EXPECT_EQ(gSettings.確保優先, 2);
    EXPECT_EQ(mw.calls, QStringList({QStringLiteral("SetMenuChecked mnuBackGround 0"),
                                     QStringLiteral("SetMenuChecked mnuBestShift 0"),
                                     QStringLiteral("SetMenuChecked mnuNoRandomize 0"),
                                     QStringLiteral("SetCreationPriorityMark 2")}));
    EXPECT_TRUE(ui.messages().empty());

    PutDt(QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト"), 100);
    列幅_シフト補正();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト")), Value(270));
    EXPECT_TRUE(EnsureRowByKey(QStringLiteral("T_書式_画面"), QStringLiteral("No"), 9, {QStringLiteral("名前=追加")}));
    EXPECT_EQ(EnsureActionInterval(QStringLiteral("確保成功"), 2000, QStringLiteral("確保成功の表示時間(ms)")), 0);
    EXPECT_EQ(GetActionInterval(QStringLiteral("確保成功")), 2000);
}

}  // namespace
}  // namespace ros
