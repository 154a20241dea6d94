// The main window's command table as a whole: every item and button has
// its command, has none by design, or is wired by the subsystem that owns
// its window (and is disabled until it is); every command wired here,
// clicked on the ward roster after a creation run with the user answering
// Cancel or No wherever a question allows it, reaches its handler and no
// error leaves a handler.
#include "app/analysis_commands.h"
#include "app/commands.h"
#include "app/commands_ui.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/menu_tree.h"
#include "common/online_help.h"
#include "common/window_order_ui.h"
#include "model/ward_refresh.h"
#include "platform/ui/guarded_slot.h"
#include "sheet_runs/loaded_creation.h"
#include "support/utf8_text.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <map>
#include <set>

namespace ros::test {
namespace {

// Answers every question with its most careful choice: Cancel or No where
// the box offers it, an empty or cancelled answer to every input, file
// and decision.
class CarefulUi final : public Ui {
public:
    int msgBox(const MsgBoxRequest& r) override
    {
        prompts.push_back(r.title + S(" | ") + r.prompt);
        switch (r.buttons & 7) {
        case btn::OkCancel:
        case btn::YesNoCancel:
        case btn::RetryCancel: return answer::Cancel;
        case btn::YesNo: return answer::No;
        case btn::AbortRetryIgnore: return answer::Abort;
        default: return answer::Ok;
        }
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        if (cancelled) *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
    QStringList prompts;
};

// The items whose command another subsystem wires when its window exists:
// until then they are disabled.
std::map<QString, QString> wiredElsewhere()
{
    std::map<QString, QString> m = {
        {S("mnuOptimize"), S("the optimisation weights window")},
        {S("mnuCreateHtml"), S("the publishing window")},
        {S("mnuImportData"), S("the import")},
        {S("mnuDebug_ScriptFunction1"), S("the script-function tester")},
        {S("mnuDebug_ScriptFunction2"), S("the script-function tester")},
        {S("mnu勤務可能判定"), S("the feasibility tester")},
        {S("mnuDebugMemoryDump"), S("SetMemoryDumpEntry")},
        {S("cmdCommand3"), S("SetShiftSwapDebugEntry")},
        {S("mnu新規作成"), S("SetFullResetEntry")},
    };
    for (const EditorMenu& e : EditorMenus()) m.emplace(e.control, S("RegisterEditor ") + e.form);
    return m;
}

// Items without a command of their own.
const std::set<QString>& noCommand()
{
    static const std::set<QString> s = {S("mnuDebugOptimize"), S("mnuNoRandomize"), S("mnuReMake")};
    return s;
}

class CommandTableTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(S("log"));
        PutDt(S("T_プログラム設定値"), S("乱数系列"), Value(-1));
        gRun.乱数系列 = -1;
        InstallMainCommands();
        InstallWindowCommands();
    }
    void TearDown() override
    {
        SetInternetProbe({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(S("frmDebug_"))) delete w;
        ClearCommands();
        WardRefreshFixture::TearDown();
    }
    bool isMenu(const QString& name) const
    {
        for (const MenuItemDef& d : MainMenuTree())
            if (d.parent == name) return true;
        return false;
    }
};

TEST_F(CommandTableTest, EveryItemIsWiredHasNoCommandOrWaitsForItsSubsystem)
{
    frm勤務管理 form;
    const auto elsewhere = wiredElsewhere();
    std::set<QString> seen;
    // The enabled state follows the wiring (checked below); here only the
    // owner of each item.
    auto classify = [&](const QString& name) {
        if (!seen.insert(name).second) return;
        if (noCommand().count(name)) {
            EXPECT_FALSE(IsCommandWired(name)) << name.toStdString();
            return;
        }
        if (elsewhere.count(name)) return;
        EXPECT_TRUE(IsCommandWired(name)) << name.toStdString() << " has no command";
    };
    for (const MenuItemDef& d : MainMenuTree()) {
        if (d.isSeparator() || d.parent.isEmpty() || isMenu(d.name)) continue;
        QAction* a = form.action(d.key());
        ASSERT_NE(a, nullptr) << d.key().toStdString();
        // A shown, logically enabled item is enabled exactly when it is
        // wired (Qt disables hidden actions).
        if (form.logicalEnabled(d.key()) && form.logicalVisible(d.key()) && !noCommand().count(d.name)) {
            EXPECT_EQ(a->isEnabled(), IsCommandWired(d.name)) << d.key().toStdString();
        }
        classify(d.name);
    }
    for (const ButtonDef& b : MainButtons()) {
        classify(b.name);
        if (b.name != S("cmd勤務表作成")) {
            EXPECT_EQ(form.button(b.name)->isEnabled(), IsCommandWired(b.name)) << b.name.toStdString();
        }
    }
    EXPECT_TRUE(IsCommandWired(S("cmd停止")));
}

TEST_F(CommandTableTest, EveryCommandWiredHereRunsOnTheWardRosterAfterARun)
{
    startUp();
    ui_.answerDecision(S("frm分析結果"), Value());
    強制情報更新(false);
    cmd勤務表作成_Click();
    ASSERT_EQ(gRun.CreateResult, 1);

    frm勤務管理 form;
    // The windows as the start leaves them: the roster window at the
    // bottom, the main window above it.
    form.showRosterWindow();
    ASSERT_NE(RosterWindow(), nullptr);
    最前面表示(&form, false);
    SetInternetProbe([] { return false; });
    QStringList reached, failed;
    SlotGuardHooks hooks;
    hooks.trace = [&](const QString& where) { reached << where; };
    hooks.log = [&](const QString& line) { failed << line; };
    const SlotGuardHooks saved = SetSlotGuardHooks(hooks);
    CarefulUi careful;
    ScopedUi scope(&careful);

    const auto elsewhere = wiredElsewhere();
    // The exit and the create button are tested on their own.
    const std::set<QString> skipped = {S("cmd閉じる"), S("mnuClose"), S("cmd勤務表作成")};
    QStringList clicked;
    auto click = [&](const QString& name, int index) {
        if (skipped.count(name) || elsewhere.count(name) || !IsCommandWired(name)) return;
        clicked << name;
        const QString key = MenuKey(name, index);
        QAction* a = form.action(key);
        if (a && a->isEnabled())
            a->trigger();
        else if (QPushButton* b = form.button(name); b && b->isEnabled() && name != S("cmd停止"))
            b->click();
        else
            RunCommand(name, index);
        ASSERT_TRUE(reached.contains(name)) << name.toStdString() << " did not reach its handler";
        reached.clear();
        // The windows it left shown: none stands above itself, nor can
        // come to when Qt names the owners of windows with parent widgets
        // again (Qt would walk such a circle at once with a modal window up).
        EXPECT_TRUE(OwnerChainsEnd()) << name.toStdString() << ": a chain of owners does not end";
        EXPECT_TRUE(OwnersAndParentsEnd()) << name.toStdString() << ": owners and parent widgets make a circle";
    };
    for (const MenuItemDef& d : MainMenuTree()) {
        if (!d.isSeparator() && !d.parent.isEmpty() && !isMenu(d.name)) click(d.name, d.index);
    }
    for (const ButtonDef& b : MainButtons()) click(b.name, -1);
    click(S("cmd停止"), -1);
    SetSlotGuardHooks(saved);

    EXPECT_GE(clicked.size(), 60);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(S("\n")).toStdString();
    EXPECT_TRUE(form.isEnabled());
    form.closeRosterWindow();
}

TEST_F(CommandTableTest, WindowsOfOtherSubsystemsWireTheirItemsWithTheStepsAround)
{
    QStringList calls;
    SetOptimiseWeightsWindow([&] { calls << S("weights ") + gDialog.DialogParam; });
    SetScriptTesterWindows([&] { calls << S("function tester"); }, [&] { calls << S("feasibility tester"); });
    SetPublishingWindow([&] { calls << S("publishing"); });
    SetImportEntry([&] { calls << S("import"); });
    {
        frm勤務管理 form;
        for (const char* key : {"mnuOptimize(0)", "mnuOptimize(2)", "mnuCreateHtml", "mnuImportData", "mnu勤務可能判定"})
            EXPECT_TRUE(form.action(S(key))->isEnabled()) << key;
        form.action(S("mnuOptimize(2)"))->trigger();
        form.action(S("mnuCreateHtml"))->trigger();
        form.action(S("mnuImportData"))->trigger();
        startUp();
        ui_.allowAnyMsg();
        EXPECT_TRUE(RunCommand(S("mnuDebug_ScriptFunction2")));
        EXPECT_TRUE(RunCommand(S("mnu勤務可能判定")));
    }
    SetOptimiseWeightsWindow({});
    SetScriptTesterWindows({}, {});
    SetPublishingWindow({});
    SetImportEntry({});
    EXPECT_EQ(calls.join(S(",")), S("weights 2,publishing,import,function tester,feasibility tester"));
    ClearCommands();
    InstallMainCommands();
    EXPECT_FALSE(IsCommandWired(S("mnuOptimize")));
}

}  // namespace
}  // namespace ros::test
