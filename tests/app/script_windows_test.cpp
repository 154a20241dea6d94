// The staffing window's script tab as the application installs it: the
// slot gives the window the script editor, which honours the window's busy
// flag and marks the window changed through the window's own call.
#include "app/commands.h"
#include "support/build_paths.h"
#include "app/commands_ui.h"
#include "app/script_windows_ui.h"
#include "common/lunar.h"
#include "editors/conditions/ward_sample.h"
#include "editors/requirements/script_tab_slot_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "store/settings.h"
#include "script/script_editing.h"
#include "script/script_tab_ui.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QListWidget>
#include <QTextCursor>
#include <QWidget>

namespace ros::test {
namespace {

using ScriptWindowsWiringTest = StateFixture;

// The slot is built by hand from the three things a window supplies: the address of its busy flag,
// a callback that marks it changed, and the parent widget. The test plays the window, so what the
// editor reads and calls can be watched directly.
TEST_F(ScriptWindowsWiringTest, TheInstalledSlotIsTheScriptEditor)
{
    InstallScriptWindows();
    ASSERT_TRUE(GetScriptTabFactory());
    QWidget page;
    bool busy = true;
    int marks = 0;
    // The flag and counter are held by address and reference, so they are declared before the slot
    // and outlive it; changing busy later reaches the editor without building a new slot.
    std::unique_ptr<ScriptTabSlot> slot = GetScriptTabFactory()({&busy, [&] { ++marks; }, &page});
    ASSERT_TRUE(slot);
    auto* tab = dynamic_cast<ScriptTab*>(slot->widget());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->parentWidget(), &page);
    tab->txtMsg->insertPlainText(QStringLiteral("a"));
    EXPECT_EQ(marks, 0) << "the window is busy";
    EXPECT_TRUE(tab->langScript(0).isEmpty());
    busy = false;
    // The text kept is the editor's whole content, not just this insertion: the "a" typed while
    // busy was neither marked nor kept, yet the result is "ab" with one mark.
    tab->txtMsg->insertPlainText(QStringLiteral("b"));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(tab->langScript(0), QStringLiteral("ab"));
    EXPECT_EQ(gFlags.DataChanged, 0) << "the window's own mark, not the global one";
    slot->startTimerScroll();
    EXPECT_TRUE(tab->txtMsg->lineNumbersOn());
    slot->stopTimerScroll();
    EXPECT_FALSE(tab->txtMsg->lineNumbersOn());
    EXPECT_EQ(slot->firstVisibleLine(), 0);
    // The factory is global and would otherwise stay installed for the next test.
    SetScriptTabFactory(nullptr);
}

TEST_F(ScriptWindowsWiringTest, TheTestersMenuItemsAreWired)
{
    // Start from an empty table, so that the wiring found below comes from InstallWindowCommands
    // alone.
    ClearCommands();
    InstallWindowCommands();
    for (const char* item : {"mnuDebug_ScriptFunction1", "mnuDebug_ScriptFunction2", "mnu勤務可能判定"})
        EXPECT_TRUE(IsCommandWired(QString::fromUtf8(item))) << item;
    EXPECT_TRUE(GetScriptTabFactory());
    SetScriptTabFactory(nullptr);
    ClearCommands();
}

// The staffing window with the real script tab: set up at the first visit,
// edited, and written by the window's save.
class ScriptTabInStaffingWindow : public WardSampleFixture {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        // QFile::copy does not create directories, so the target must exist first.
        QDir().mkpath(gPaths.MyPath + QStringLiteral("/parts"));
        for (const char* f : {"lunar-solar-calendar.txt", "script-functions.txt"})
            QFile::copy(BuildAppDir(u"/parts/") + QString::fromUtf8(f),
                        gPaths.MyPath + QStringLiteral("/parts/") + QString::fromUtf8(f));
        // Reset only once the calendar file is in place, so that a later read can find it.
        resetLunarCalendar();
        ui.allowAnyMsg();
        InstallScriptWindows();
    }
    void TearDown() override
    {
        SetScriptTabFactory({});
        ClearCommands();
        WardSampleFixture::TearDown();
    }
    ScriptedUi ui;
};

TEST_F(ScriptTabInStaffingWindow, EditedAndSavedWithTheWindow)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value("VBScript"));
    // The stored value is the inverse of the check box: 0 shows ChkNoUse checked, and unchecking
    // it saves 1.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(0));
    frm要員設定 w;
    w.selectTab(4);
    ASSERT_NE(w.scriptTab(), nullptr);
    auto* tab = dynamic_cast<ScriptTab*>(w.scriptTab()->widget());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->initialised());
    EXPECT_EQ(tab->lstReference->count(), 41);
    EXPECT_TRUE(tab->txtMsg->lineNumbersOn());
    EXPECT_TRUE(tab->ChkNoUse->isChecked());
    tab->ChkNoUse->setChecked(false);
    // setChecked does not emit clicked, so the click handler is called by hand.
    tab->ChkNoUse_Click();
    tab->txtMsg->setPlainText(QStringLiteral("function JudgeKinmu()\nend function"));
    // Here the mark is the staffing window's own, which does set the global flag, unlike the
    // counter in the first test.
    EXPECT_EQ(gFlags.DataChanged, -1);
    w.selectTab(2);
    EXPECT_FALSE(tab->txtMsg->lineNumbersOn());
    // Saved from tab 2, so the script must be written even when its tab is not the one showing.
    // The editor's \n becomes \r\n in the store.
    w.cmd閉じる_Click(0);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText(),
              QStringLiteral("function JudgeKinmu()\r\nend function"));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).toInt64(), 1);
}

// A stored script longer than the editor, changed: 保存 asks before it
// writes anything; cancel keeps the window open with nothing saved, yes
// saves the window with the editor's text in place of the script.
TEST_F(ScriptTabInStaffingWindow, ASaveThatWouldCutAStoredScriptAsksFirst)
{
    // 20,001 lines of 17 characters with their line ends, 340,017 in all.
    const QString vb = QStringLiteral("Option Explicit\r\n") + QStringLiteral("' a long script\r\n").repeated(20'000);
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value("VBScript"));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"), Value(vb));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(0));
    frm要員設定 w;
    w.selectTab(4);
    auto* tab = dynamic_cast<ScriptTab*>(w.scriptTab()->widget());
    ASSERT_NE(tab, nullptr);
    // Without a cut text the save would have nothing to ask about.
    ASSERT_GT(tab->storedLongerChars(kLangVBScript), 0);
    tab->ChkNoUse->setChecked(false);
    tab->ChkNoUse_Click();
    tab->txtMsg->moveCursor(QTextCursor::Start);
    tab->txtMsg->insertPlainText(QStringLiteral("' changed\n"));
    // The answer is queued before the click because the box opens inside it; pending() at 0 then
    // shows that the question was really asked.
    ui.answerMsg(answer::Cancel, StoreCutScriptTitle());
    w.cmd閉じる_Click(0);
    EXPECT_EQ(ui.pending(), 0u);
    // Compared inside EXPECT_TRUE, so a failure does not print the huge texts.
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText() == vb);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).toInt64(), 0) << "nothing saved";
    // The same window and edit are used again, which works only because cancel left both intact.
    ui.answerMsg(answer::Yes, StoreCutScriptTitle());
    w.cmd閉じる_Click(0);
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).toText() ==
                ToStoredText(tab->txtMsg->toPlainText()));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).toInt64(), 1);
}

}  // namespace
}  // namespace ros::test
