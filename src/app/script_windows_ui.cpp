/*
 * Connects the main window's script menu commands to the two testers and supplies the staffing
 * window with its script tab. InstallScriptWindows only registers callbacks; a ScriptTab is built
 * when the factory runs, and ScriptTabAdapter then passes the slot calls on to it.
 */
#include "app/script_windows_ui.h"

#include "app/commands.h"
#include "editors/requirements/script_tab_slot_ui.h"
#include "script/script_tab_ui.h"
#include "script/script_testers_ui.h"

#include <QScrollBar>

namespace ros {

namespace {

// Destroying the adapter does not delete the tab, which goes with the host's page, so no slot call
// may come after that page is gone.
class ScriptTabAdapter final : public ScriptTabSlot {
public:
    explicit ScriptTabAdapter(const ScriptTabHost& host) : tab_(new ScriptTab(host.page))
    {
        tab_->SetBusyFlag(host.busy);
        tab_->SetMarkChanged(host.markChanged);
    }
    QWidget* widget() override { return tab_; }
    void スクリプトタブ初期化() override { tab_->スクリプトタブ初期化(); }
    void 関数一覧設定() override { tab_->関数一覧設定(); }
    void スクリプト保存() override { tab_->スクリプト保存(); }
    bool スクリプト保存確認() override { return tab_->スクリプト保存確認(); }
    void startTimerScroll() override { tab_->txtMsg->setLineNumbersOn(true); }
    void stopTimerScroll() override { tab_->StopLineNumbers(); }
    int firstVisibleLine() const override { return tab_->txtMsg->firstVisibleLine(); }
    void scrollLines(int lines) override
    {
        QScrollBar* bar = tab_->txtMsg->verticalScrollBar();
        // QScrollBar clamps the value to its range, so a count past either end stops there;
        // negative counts scroll up.
        bar->setValue(bar->value() + lines);
    }

private:
    ScriptTab* tab_;  // owned by the host's page
};

}  // namespace

void InstallScriptWindows()
{
    // The testers, on the data collected afresh.
    RegisterCommand(QStringLiteral("mnuDebug_ScriptFunction1"), [](int) { ShowScriptFunctionTester(); });
    RegisterCommand(QStringLiteral("mnuDebug_ScriptFunction2"), [](int) { ShowScriptFunctionTester(); });
    RegisterCommand(QStringLiteral("mnu勤務可能判定"), [](int) { ShowFeasibilityTester(); });
    SetScriptTabFactory([](const ScriptTabHost& host) -> std::unique_ptr<ScriptTabSlot> {
        return std::make_unique<ScriptTabAdapter>(host);
    });
}

}  // namespace ros
