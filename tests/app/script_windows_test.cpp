// The staffing window's script tab as the application installs it: the
// slot gives the window the script editor, which honours the window's busy
// flag and marks the window changed through the window's own call.
#include "app/commands.h"
#include "app/commands_ui.h"
#include "app/script_windows_ui.h"
#include "editors/requirements/script_tab_slot_ui.h"
#include "script/script_tab_ui.h"
#include "support/fixture.h"

#include <QWidget>

namespace ros::test {
namespace {

using ScriptWindowsWiringTest = StateFixture;

TEST_F(ScriptWindowsWiringTest, TheInstalledSlotIsTheScriptEditor)
{
    InstallScriptWindows();
    ASSERT_TRUE(GetScriptTabFactory());
    QWidget page;
    bool busy = true;
    int marks = 0;
    std::unique_ptr<ScriptTabSlot> slot = GetScriptTabFactory()({&busy, [&] { ++marks; }, &page});
    ASSERT_TRUE(slot);
    auto* tab = dynamic_cast<ScriptTab*>(slot->widget());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->parentWidget(), &page);
    tab->txtMsg->insertPlainText(QStringLiteral("a"));
    EXPECT_EQ(marks, 0) << "the window is busy";
    EXPECT_TRUE(tab->langScript(0).isEmpty());
    busy = false;
    tab->txtMsg->insertPlainText(QStringLiteral("b"));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(tab->langScript(0), QStringLiteral("ab"));
    EXPECT_EQ(gFlags.DataChanged, 0) << "the window's own mark, not the global one";
    slot->startTimerScroll();
    EXPECT_TRUE(tab->txtMsg->lineNumbersOn());
    slot->stopTimerScroll();
    EXPECT_FALSE(tab->txtMsg->lineNumbersOn());
    EXPECT_EQ(slot->firstVisibleLine(), 0);
    SetScriptTabFactory(nullptr);
}

TEST_F(ScriptWindowsWiringTest, TheTestersMenuItemsAreWired)
{
    ClearCommands();
    InstallWindowCommands();
    for (const char* item : {"mnuDebug_ScriptFunction1", "mnuDebug_ScriptFunction2", "mnu勤務可能判定"})
        EXPECT_TRUE(IsCommandWired(QString::fromUtf8(item))) << item;
    EXPECT_TRUE(GetScriptTabFactory());
    SetScriptTabFactory(nullptr);
    ClearCommands();
}

}  // namespace
}  // namespace ros::test
