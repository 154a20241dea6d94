// Every window handler runs inside the one guard: a handler that fails
// half-way (speed mode switched on, the roster sheet unprotected) shows
// "number description" under the program's title, writes it to the log,
// and leaves the workbook idle: speed mode off, the sheet protected.
#include "app/about_ui.h"
#include "app/commands.h"
#include "app/data_window_ui.h"
#include "common/msgbox_ui.h"
#include "common/state.h"
#include "common/table_viewer_ui.h"
#include "engine/analysis_window_ui.h"
#include "model/db_window_ui.h"
#include "model/roster_workbook.h"
#include "model/sample_workplace.h"
#include "model/sheet_appearance.h"
#include "model/speed_mode.h"
#include "model/workbook_bridge.h"
#include "model/workbook_handles.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_dialog_ui.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace ros::test {
namespace {

// The number, a space and the description of the RosError that the trace hook throws. The message
// box must show exactly this text, and the log must hold it after the handler's name and a colon.
const QString kFailure = QStringLiteral("3021 BOF と EOF のいずれかが True になっています。");

class HandlerGuardTest : public StateFixture {
protected:
    // Opens the sample workplace's roster with its sheet protected, so each test starts from the
    // idle state that the guard has to bring back.
    HandlerGuardTest()
    {
        gPaths.Db_Password = QStringLiteral("pw");
        makeSampleWorkplace(tmp_.path());
        OpenRosterWorkbook();
        SheetProtect(xlSheet, true);
        // SetSlotGuardHooks hands back the hooks it replaces. This call keeps the earlier ones for
        // the destructor and empties the set before InstallSlotGuard fills it.
        previous_ = SetSlotGuardHooks({});
        InstallSlotGuard();
        // The handler under test fails half-way through hand-paired calls.
        SlotGuardHooks h = SetSlotGuardHooks({});
        // Only the trace hook is swapped; the others stay as InstallSlotGuard set them. Each
        // guarded handler reports its name here, and the one named in failing_ throws with speed
        // mode on and the sheet unprotected, so the clean-up can only come from outside the hook.
        h.trace = [this](const QString& where) {
            traced_ << where;
            if (where != failing_) return;
            ExcelSpeedOn();
            SheetUnprotect(xlSheet);
            throw RosError(3021, QStringLiteral("BOF と EOF のいずれかが True になっています。"));
        };
        SetSlotGuardHooks(std::move(h));
    }
    ~HandlerGuardTest() override
    {
        // The trace hook captures this, so it must be replaced before the members it writes to are
        // destroyed.
        SetSlotGuardHooks(previous_);
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }

    SlotGuardHooks previous_;
    // The handler that is to fail; while it is empty, named handlers are only recorded.
    QString failing_;
    QStringList traced_;
};

TEST_F(HandlerGuardTest, AFailingHandlerShowsNumberAndDescriptionAndLeavesTheWorkbookIdle)
{
    struct Case {
        const char* handler;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<void(QWidget&)> fire;
    };
    // Each row pairs the name the guard reports with a window and the real signal that leads to
    // it. The cast in fire is valid only because make in the same row builds that very type. The
    // timer's timeout is invoked by name, so no interval has to pass.
    const Case cases[] = {
        {"frmDbWindow.cmd開く_Click", [] { return std::make_unique<frmDbWindow>(); },
         [](QWidget& w) { static_cast<frmDbWindow&>(w).cmd開く->click(); }},
        {"frmDbWindow.accept", [] { return std::make_unique<frmDbWindow>(); },
         [](QWidget& w) { static_cast<frmDbWindow&>(w).cmd閉じる->click(); }},
        {"frmDbPassWord.cmdOK_Click", [] { return std::make_unique<frmDbPassWord>(); },
         [](QWidget& w) { static_cast<frmDbPassWord&>(w).cmdOK->click(); }},
        {"frmDbPassWord.cmdGo_Click", [] { return std::make_unique<frmDbPassWord>(); },
         [](QWidget& w) { static_cast<frmDbPassWord&>(w).cmdGo[0]->click(); }},
        {"frm分析結果.Timer1_Timer", [] { return std::make_unique<frm分析結果>(); },
         [](QWidget& w) { QMetaObject::invokeMethod(static_cast<frm分析結果&>(w).timer(), "timeout"); }},
        {"frm分析結果.cmdEnd_Click", [] { return std::make_unique<frm分析結果>(); },
         [](QWidget& w) { static_cast<frm分析結果&>(w).endButton(1)->click(); }},
        {"frm分析結果.cmd一時停止_Click", [] { return std::make_unique<frm分析結果>(); },
         [](QWidget& w) { static_cast<frm分析結果&>(w).pauseButton()->click(); }},
        {"frmTable.applyEditSwitch",
         [] { return std::make_unique<frmTable>(frmTable::Source::Table, QStringLiteral("T_名簿")); },
         [](QWidget& w) { static_cast<frmTable&>(w).chkAllowEdit()->toggle(); }},
        {"frmData.mnuClose_Click", [] { return std::make_unique<frmData>(); },
         [](QWidget& w) { static_cast<frmData&>(w).mnuClose->trigger(); }},
        {"frmAbout.cmdOK_Click", [] { return std::make_unique<frmAbout>(); },
         [](QWidget& w) { static_cast<frmAbout&>(w).cmdOK->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        ScriptedUi ui;
        ui.allowAnyMsg();
        std::unique_ptr<QWidget> w = c.make();
        // Counted after the window is built, so a message shown by its construction is not taken
        // for the guard's.
        const size_t before = ui.messages().size();
        // Set only around fire: building or destroying the window must not set off the failure.
        failing_ = QString::fromUtf8(c.handler);
        traced_.clear();
        c.fire(*w);
        failing_.clear();
        // Other handlers may run on the way, so the name only has to be among those traced.
        EXPECT_TRUE(traced_.contains(QString::fromUtf8(c.handler))) << traced_.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(ui.messages().size(), before + 1);
        EXPECT_EQ(ui.messages().back().prompt, kFailure);
        EXPECT_EQ(ui.messages().back().title, TiTle());
        // The workbook is shared by all the cases, so these checks also make sure that the next
        // case starts idle.
        EXPECT_FALSE(ExcelSpeedActive());
        EXPECT_TRUE(xlApp->screenUpdating());
        EXPECT_TRUE(xlApp->enableEvents());
        EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
        EXPECT_TRUE(xlSheet->protectContents());
        EXPECT_TRUE(LogText(QStringLiteral("log.txt")).contains(QString::fromUtf8(c.handler) + QStringLiteral(": ") + kFailure));
    }
}

TEST_F(HandlerGuardTest, DuringTheStartUpAFailingDialogLeavesTheStateToTheStartUp)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    // The failure is the same as in the other test; only this status differs. The message still
    // appears, but speed mode and the unprotected sheet must be left as they are.
    gApp.ProcStatus = QStringLiteral("Booting");
    frmDbPassWord w;
    failing_ = QStringLiteral("frmDbPassWord.cmdOK_Click");
    w.cmdOK->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().back().prompt, kFailure);
    // The start-up's own speed mode goes on; its end restores the sheet.
    EXPECT_TRUE(ExcelSpeedActive());
    EXPECT_FALSE(xlSheet->protectContents());
    // Both the speed mode and the status are global and would outlive this test.
    ExcelSpeedReset();
    gApp.ProcStatus.clear();
}

}  // namespace
}  // namespace ros::test
