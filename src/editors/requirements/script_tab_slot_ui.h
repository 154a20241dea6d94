// The script tab of the staffing window (tab 4, "ユーザースクリプト") is
// built by the script feature, which sits on the same layer as this window.
// The window therefore holds the tab through this interface, and the
// application installs a factory that makes the real tab. Until a factory
// is installed the page shows a notice that the script editor is not built
// and 保存 leaves the script settings alone.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace ros {

// What the staffing window lends the script tab.
struct ScriptTabHost {
    // The window's busy flag: set while the window itself changes its
    // controls (its load included). The tab's change handler does nothing
    // while it is set; the tab's own rewrites may set and clear it.
    bool* busy = nullptr;
    // Marks the window changed and not saved (DataChanged = -1). The tab
    // calls it for every edit that スクリプト保存 would store.
    std::function<void()> markChanged;
    // The page of the tab: the parent of the widget the tab embeds.
    QWidget* page = nullptr;
};

class ScriptTabSlot {
public:
    virtual ~ScriptTabSlot() = default;

    // The widget the window puts on the tab's page (parented to host.page).
    virtual QWidget* widget() = 0;

    // First visit of the tab during this opening: loads the stored script
    // settings into the tab (and its test-run lists).
    virtual void スクリプトタブ初期化() = 0;
    // Every visit of the tab (the first included), after the set-up:
    // rebuilds the function reference list and starts the line-number
    // timer.
    virtual void 関数一覧設定() = 0;
    // Writes the script settings with PutDt on the current database. Called
    // by 保存 inside the window's one save transaction, only when the tab
    // was set up during this opening; raises on a failed write, which
    // rolls the whole save back.
    virtual void スクリプト保存() = 0;
    // Asked by 保存 before its transaction, when the tab was set up: the
    // tab's questions about the save (a stored script that the editor holds
    // only the first part of). False stops the save, the window staying
    // open.
    virtual bool スクリプト保存確認() { return true; }

    // Timer_Scroll: the line-number timer, stopped when the tab is left.
    virtual void startTimerScroll() = 0;
    virtual void stopTimerScroll() = 0;

    // The debug buttons of the tab (shown only in debug mode): the first
    // visible line of the script editor, and a scroll by a number of lines.
    virtual int firstVisibleLine() const = 0;
    virtual void scrollLines(int lines) = 0;
};

// Makes the tab for one opening of the window; nullptr when it cannot.
using ScriptTabFactory = std::function<std::unique_ptr<ScriptTabSlot>(const ScriptTabHost& host)>;

// Installed by the application at start-up; an empty factory removes it.
void SetScriptTabFactory(ScriptTabFactory factory);
// The installed factory (empty until one is installed).
const ScriptTabFactory& GetScriptTabFactory();

// The text of the page while no script tab is installed.
inline QString ScriptTabNotBuiltText() { return QStringLiteral("ユーザースクリプトの編集機能は、このバージョンには含まれていません。"); }

}  // namespace ros
