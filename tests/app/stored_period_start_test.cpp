// The start with the ward sample as shipped and its auto-load option on:
// the newest stored month (December 2026) is loaded without the window,
// and the option stays on although the month's snapshot holds it off.
#include "app/commands.h"
#include "support/build_paths.h"
#include "app/main_form_ui.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/logs.h"
#include "common/program_end.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "program_folder.h"

#include <QFile>

namespace ros::test {
namespace {

class StoredPeriodStartTest : public StateFixture {
protected:
    StoredPeriodStartTest() : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        ResetLogState();
        gStart = StartupState();
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~StoredPeriodStartTest() override
    {
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        ClearCommands();
    }
    struct Commands {
        Commands() { InstallMainCommands(); }
    };
    // The ward sample in the program folder's rezevu as ward.mde, its
    // auto-load on, with the statements applied.
    void placeWardSample(const QStringList& statements)
    {
        makeProgramFolder(tmp_.path(), false);
        const QString sample = path(QStringLiteral("rezevu/ward.mde"));
        QDir().mkpath(path(QStringLiteral("rezevu")));
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/病棟_30名.mdb"), sample));
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection cn;
        ASSERT_TRUE(cn.open(sample, DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = -1"));
        for (const QString& sql : statements) cn.execute(sql);
    }
    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    Commands commands_;
    frm勤務管理 form;
};

TEST_F(StoredPeriodStartTest, TheWardSampleWithAutoLoadOpensOnItsNewestStoredMonth)
{
    placeWardSample({QStringLiteral("UPDATE \"202612_T_設定値\" SET \"最新シフト自動読込\" = 0")});
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
    EXPECT_EQ(gModel.作成年, 2026);
    EXPECT_EQ(gModel.作成月, 12);
    EXPECT_EQ(gModel.Day_Cnt, 31);
    EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
    // The sheet shows December as stored.
    ASSERT_FALSE(OpenCn());
    const qint32 id = MemberIdOf(1);
    const xl::Range table = xlBook->name(QStringLiteral("Time_Table"));
    for (int d = 1; d <= 31; ++d) {
        const Value no = Cn().scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                     {Value(id), Value(QDate(2026, 12, d))});
        EXPECT_EQ(table.cell(1, d).text(), ShiftAbbr(static_cast<qint32>(no.toInt64()))) << d;
    }
    for (const auto& m : ui.messages()) EXPECT_FALSE(m.title.contains(QStringLiteral("保存データなし"))) << m.prompt.toStdString();
}

// Stored values that cannot be read (a shift name in 勤務No, a date no form
// reads, a text in 人数) are named in one message at start, the newest
// month still opens, and nothing is deleted.
TEST_F(StoredPeriodStartTest, UnreadableStoredRowsAreNamedOnceAndTheNewestMonthStillOpens)
{
    placeWardSample({
        QStringLiteral("UPDATE \"T_勤務表\" SET \"勤務No\" = '夜勤' WHERE \"日付\" = '2026-12-03' AND "
                       "\"ID\" = (SELECT min(\"ID\") FROM \"T_勤務表\")"),
        QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                       "SELECT min(\"ID\"), 'not a date', 1, 0, 0 FROM \"T_勤務表\""),
        QStringLiteral("UPDATE \"T_Work_要員\" SET \"人数\" = 'many' WHERE rowid = (SELECT min(rowid) FROM \"T_Work_要員\")"),
    });
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    QStringList named;
    for (const auto& m : ui.messages()) {
        EXPECT_NE(m.prompt, QStringLiteral("データがありません！"));
        if (m.title == QStringLiteral("読み取れないデータ")) named << m.prompt;
    }
    ASSERT_EQ(named.size(), 1);
    EXPECT_TRUE(named[0].contains(QStringLiteral("・T_勤務表　2026年12月　1件（勤務No）"))) << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("・T_勤務表　日付不明　1件（日付）")));
    EXPECT_TRUE(named[0].contains(QStringLiteral("T_Work_要員")));
    EXPECT_TRUE(named[0].contains(QStringLiteral("ward.mde")));
    EXPECT_EQ(gModel.作成月, 12) << "the newest month opens";
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\" WHERE \"勤務No\" = '夜勤' OR \"日付\" = 'not a date'"))
                  .toInt64(),
              2)
        << "nothing deleted";
}

// A sample whose newest stored month lost part of its conditions: the
// start says so and goes on with the current conditions, the main window
// usable and the sheet shown.
TEST_F(StoredPeriodStartTest, ADamagedStoredMonthEndsWithItsMessageAndAUsableWindow)
{
    placeWardSample({QStringLiteral("DROP TABLE \"202612_T_名簿\"")});
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("条件データは保存されていません"));
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());
    bool said = false;
    for (const auto& m : ui.messages()) said = said || m.title == QStringLiteral("保存データなし");
    EXPECT_TRUE(said);
    EXPECT_TRUE(form.isMainEnabled());
    ASSERT_TRUE(xlSheet);
    EXPECT_EQ(gModel.作成月, 12);
    EXPECT_GT(gModel.Mem_Rows, 0) << "the current members stay";
}

}  // namespace
}  // namespace ros::test
