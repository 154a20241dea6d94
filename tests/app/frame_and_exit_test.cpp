#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/peers.h"
#include "app/shutdown.h"
#include "common/change_keys.h"
#include "common/program_end.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/error.h"
#include "store/connections.h"
#include "store/settings.h"
#include "fake_app_window.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <QFileInfo>

namespace ros::test {
namespace {

// A workplace with a period and the settings the load needs, and the
// roster workbook open.
class FrameTest : public WorkplaceFixture {
protected:
    FrameTest()
    {
        put("T_PrimeData", "作成年", Value(2026));
        put("T_PrimeData", "作成月", Value(4));
        put("T_PrimeData", "基準開始日", Value(1));
        put("T_PrimeData", "作成開始日", Value(1));
        put("T_PrimeData", "月日数", Value(30));
        put("T_基本設定", "勤務集中", Value(false));
        put("T_休日", "平日勤務集中", Value(0));
        OpenRosterWorkbook();
        ui.allowAnyMsg();
    }
    ~FrameTest() override { ReleaseXlApps(); }

    // A fake editor: checks that the main window is out of the way while
    // it is open, then marks what the test says it changed.
    EditorShow editor(std::function<void()> change)
    {
        return [this, change] {
            EXPECT_FALSE(app.enabled);
            EXPECT_FALSE(app.topMost);
            if (change) change();
        };
    }

    FakeMainWindow window;
    FakeAppWindow app;
    ScriptedUi ui;
};

TEST_F(FrameTest, TheChangeKeysChooseTheRefresh)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool fullRefresh;
        int expected;  // 0 none, 1 light, 2 full
    };
    const Case cases[] = {
        {"NoKey", nullptr, false, 0},
        {"KeyWithoutTheDataFlag", [] { ChangeFlagAdd(QStringLiteral("過去データ")); }, false, 0},
        {"PastDataOnly", [] { gFlags.DataChanged = true; ChangeFlagAdd(QStringLiteral("過去データ")); }, false, 1},
        {"SubDataOnly", [] { gFlags.SubDataChanged = true; ChangeFlagAdd(QStringLiteral("勤務種別")); }, false, 1},
        {"PeriodChanged", [] { gFlags.DataChanged = true; gFlags.PeriodChanged = 1; }, false, 2},
        {"MemberData", [] { gFlags.DataChanged = true; ChangeFlagAdd(QStringLiteral("名簿データ")); }, false, 2},
        {"CallerAsksFull", [] { gFlags.DataChanged = true; }, true, 2},
        {"CallerAsksFullNothingChanged", nullptr, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunEditorFrame(editor(c.change), 2, c.fullRefresh);
        EXPECT_EQ(LastRefreshKind(), c.expected);
        EXPECT_TRUE(app.enabled);
        EXPECT_TRUE(app.topMost);
        EXPECT_TRUE(gApp.ProcStatus.isEmpty());
        EXPECT_EQ(StartTabNo(), 0);
        EXPECT_TRUE(ChangedItems().isEmpty());
        EXPECT_FALSE(gFlags.DataChanged);
        EXPECT_EQ(gFlags.PeriodChanged, 0);
        EXPECT_TRUE(xlSheet->isProtected());
        EXPECT_EQ(xlSheet->enableSelection(), xl::selection::NoRestrictions);
    }
}

TEST_F(FrameTest, AnErrorInTheRefreshStillGivesTheWindowBack)
{
    // The roster sheet goes away while the editor is open: the light
    // refresh cannot write it and raises.
    const auto failing = editor([] {
        gFlags.DataChanged = true;
        ChangeFlagAdd(QStringLiteral("過去データ"));
        xlSheet = nullptr;
    });
    EXPECT_THROW(RunEditorFrame(failing), RosError);
    EXPECT_TRUE(app.enabled);
    EXPECT_TRUE(app.topMost);
    EXPECT_TRUE(gApp.ProcStatus.isEmpty());
    EXPECT_TRUE(ChangedItems().isEmpty());
}

TEST_F(FrameTest, AnErrorInsideTheEditorStillRunsTheAfterStep)
{
    EXPECT_THROW(RunEditorFrame([] { throw RosError(5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。")); }),
                 RosError);
    EXPECT_TRUE(app.enabled);
    EXPECT_TRUE(app.topMost);
}

TEST_F(FrameTest, TheForcedRefreshEndsWithItsMessageAndTheWindowOrder)
{
    window.checked << QStringLiteral("mnuBackGround");
    ScriptedUi local;
    local.answerMsg(answer::Ok, QStringLiteral("強制更新完了"));
    mnul強制情報更新_Click();
    EXPECT_EQ(local.pending(), 0u);
    EXPECT_FALSE(app.topMost);  // the background option puts it behind
    // The workbook's own settings macro ran on the refreshed settings.
    EXPECT_EQ(xlBook->name(QStringLiteral("年")).value().toInt64(), 2026);
    EXPECT_EQ(xlBook->name(QStringLiteral("月")).value().toInt64(), 4);
}

TEST_F(FrameTest, ARegisteredEditorIsOpenedByItsMenusWithItsTab)
{
    ClearCommands();
    std::vector<int> tabs;
    RegisterEditor(QStringLiteral("frm動作設定"), editor([&] { tabs.push_back(StartTabNo()); }));
    RegisterEditor(QStringLiteral("frm保守"), editor([&] {
        tabs.push_back(StartTabNo());
        gFlags.DataChanged = true;
    }));
    InstallMainCommands();
    EXPECT_TRUE(IsCommandWired(QStringLiteral("mnu作成日設定")));
    EXPECT_TRUE(IsCommandWired(QStringLiteral("cmd作成日設定")));
    EXPECT_TRUE(IsCommandWired(QStringLiteral("mnu保守タブ")));
    EXPECT_FALSE(IsCommandWired(QStringLiteral("mnu勤務種別")));
    EXPECT_TRUE(RunCommand(QStringLiteral("cmd作成日設定")));
    EXPECT_EQ(LastRefreshKind(), 0);
    EXPECT_TRUE(RunCommand(QStringLiteral("mnu保守タブ"), 3));
    EXPECT_EQ(LastRefreshKind(), 2);  // the maintenance window always gets the full refresh
    EXPECT_EQ(tabs, (std::vector<int>{0, 3}));
    EXPECT_TRUE(app.enabled);
    ClearEditors();
    ClearCommands();
}

class ExitTest : public FrameTest {
protected:
    ExitTest() : end_([this](int code) { codes.push_back(code); }) {}
    std::vector<int> codes;
    ScopedEndProgramHandler end_;
};

TEST_F(ExitTest, TheExitCompactsTheCurrentDatabaseAndEndsWithZero)
{
    exec(QStringLiteral("CREATE TABLE bulk (t TEXT)"));
    for (int i = 0; i < 200; ++i) exec(QStringLiteral("INSERT INTO bulk VALUES (?)"), {Value(QString(2000, QLatin1Char('x')))});
    exec(QStringLiteral("DELETE FROM bulk"));
    const QString file = CurrentDbFile();
    CloseAllCn();
    const qint64 before = QFileInfo(file).size();
    EXPECT_TRUE(cmd閉じる_Click());
    ASSERT_EQ(codes, std::vector<int>{0});
    EXPECT_LT(QFileInfo(file).size(), before / 2);
    EXPECT_TRUE(app.closed);
    EXPECT_TRUE(app.rosterClosed);
    EXPECT_EQ(xlApp, nullptr);
    // Still the same keyed workplace.
    db::Connection cn;
    EXPECT_TRUE(cn.open(file, gPaths.Db_Password).ok());
}

TEST_F(ExitTest, CancelInTheSaveQuestionKeepsTheProgramRunning)
{
    // A created roster on the sheet that is not stored yet.
    RunMacroRetry(xlApp, RosterMacroRef(QStringLiteral("基本情報設定")));
    xlBook->name(QStringLiteral("Member_Cnt")).setValue(Value(1));
    xlSheet->setValue(10, 4, Value(QStringLiteral("日")));
    xlBook->calculate();
    ASSERT_GT(xlBook->name(QStringLiteral("shift_データ数")).value().toInt64(), 0);
    gApp.ShiftUnsaved = true;
    ScriptedUi local;
    local.answerMsg(answer::Cancel, QStringLiteral("保存しますか"));
    EXPECT_FALSE(cmd閉じる_Click());
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(app.closed);
    EXPECT_NE(xlApp, nullptr);
}

}  // namespace
}  // namespace ros::test
