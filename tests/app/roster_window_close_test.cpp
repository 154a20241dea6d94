// The roster window's close box, in the program as it starts: the window
// is minimised, and every way back from the main window shows it again,
// not minimised, the application visible.
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/program_end.h"
#include "common/state.h"
#include "common/window_activation.h"
#include "common/window_order_ui.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_window_ui.h"
#include "sheet_runs/host.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "program_folder.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <functional>

namespace ros::test {
namespace {

class RosterWindowCloseTest : public StateFixture {
protected:
    RosterWindowCloseTest() : endHandler_([](int) {})
    {
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~RosterWindowCloseTest() override
    {
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        ClearEditors();
        ClearCommands();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    // The editors are registered before the command table is filled and
    // the window built, as the program does. The editor only tells whether
    // the sheet was on the screen while it was open.
    struct Commands {
        explicit Commands(bool& rosterShownInEditor)
        {
            RegisterEditor(QStringLiteral("frm不可勤務"), [&rosterShownInEditor] {
                const auto* w = dynamic_cast<const xl::SheetWindow*>(RosterWindow());
                rosterShownInEditor = w && w->isVisible() && !w->isMinimized();
            });
            InstallMainCommands();
        }
    };
    bool rosterShownInEditor_ = false;
    ScopedEndProgramHandler endHandler_;
    Commands commands_{rosterShownInEditor_};
    frm勤務管理 form;
};

TEST_F(RosterWindowCloseTest, EveryWayBackShowsTheSheetAgainAfterItsCloseBox)
{
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    xl::SheetWindow* roster = form.rosterWindow();
    ASSERT_NE(roster, nullptr);

    struct WayBack {
        const char* name;
        std::function<void()> run;
    };
    const WayBack ways[] = {
        {"ActivateExcelWindow", [] { ActivateExcelWindow(); }},
        {"an editor opened and closed from the main window",
         [this] {
             rosterShownInEditor_ = false;
             form.button(QStringLiteral("cmd個人不可設定"))->click();
             EXPECT_TRUE(rosterShownInEditor_);
         }},
        {"オプション → 強制更新", [this] { form.action(QStringLiteral("mnul強制情報更新"))->trigger(); }},
        {"シフト表作成",
         [this, &ui] {
             setRunHost(&form);
             ui.answerDecision(QStringLiteral("frm分析結果"), Value());
             form.button(QStringLiteral("cmd勤務表作成"))->click();
             setRunHost(nullptr);
             EXPECT_EQ(gRun.CreateResult, 1);
         }},
    };
    for (const WayBack& way : ways) {
        SCOPED_TRACE(way.name);
        roster->close();  // as the window manager's close does
        settle();
        ASSERT_TRUE(!roster->isVisible() || roster->isMinimized()) << "off the screen";

        way.run();
        settle();
        EXPECT_TRUE(roster->isVisible());
        EXPECT_FALSE(roster->isMinimized());
        EXPECT_TRUE(xlApp->isVisible());
        EXPECT_NE(xlApp->windowState(), xl::window::Minimized);
        EXPECT_TRUE(form.isEnabled());
    }
}

}  // namespace
}  // namespace ros::test
