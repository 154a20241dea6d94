#include "common/main_busy.h"

#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ros {

namespace {
std::map<std::string, std::function<void()>>& unloaders()
{
    static std::map<std::string, std::function<void()>> m;
    return m;
}

struct Hold {
    QString name;
    RunStop stop;
    QString stopHint;
    bool run;  // a run's hold (RunHold), not a command's
    // a command's hold whose wait leaves the main window free
    bool free = false;
};
std::vector<Hold> g_holds;
// The runs' holds open: while any is, the main window is busy.
int g_runs = 0;
// The main window as last made: busy, and ■停止 offered.
bool g_busyShown = false;
bool g_stopOffered = false;
WindowCommandRunner g_windowCommands;

// The name of the innermost hold that has one.
QString heldName()
{
    for (auto h = g_holds.crbegin(); h != g_holds.crend(); ++h)
        if (!h->name.isEmpty()) return h->name;
    return QString();
}

// The innermost run polls the stop request.
bool pollsStopRequest()
{
    for (auto h = g_holds.crbegin(); h != g_holds.crend(); ++h)
        if (h->run) return h->stop == RunStop::StopRequest;
    return false;
}

// The main window as the holds make it. Only a change is made: the stop
// button that ■停止's はい disabled stays so while the run stops, and a
// run inside another that polls as it does leaves the window alone.
void showBusy()
{
    MainWindowServices& w = mainWindow();
    const bool busy = g_runs > 0;
    const bool offered = pollsStopRequest();
    if (busy != g_busyShown) {
        g_busyShown = busy;
        for (const char* menu : {"munFile", "mnuData", "mnuオプション", "mnu設定", "mnuDebug"})
            w.SetMenuEnabled(QString::fromUtf8(menu), !busy);
        w.SetBusyCover(busy);
    }
    if (offered != g_stopOffered) {
        g_stopOffered = offered;
        w.SetMenuEnabled(QStringLiteral("cmd停止"), offered);
    }
}

void push(Hold h)
{
    g_holds.push_back(std::move(h));
    if (g_holds.back().run) {
        ++g_runs;
        showBusy();
    }
}

void pop()
{
    const bool run = g_holds.back().run;
    g_holds.pop_back();
    if (run) {
        --g_runs;
        showBusy();
    }
}
}  // namespace

RunHold::RunHold(const QString& name, RunStop stop, const QString& stopHint) { push({name, stop, stopHint, true}); }

RunHold::~RunHold()
{
    // What the planner clicked or typed while the outermost run held the
    // program and is not delivered yet (a box's last key ended its wait
    // before the click behind it) is delivered while the run still holds
    // it: it lands on the cover or is refused, and never starts once the
    // main window is free again. The run's work is over: ■停止 is offered
    // no more meanwhile.
    if (g_runs == 1) {
        g_holds.back().stop = RunStop::None;
        showBusy();
        DoEvents();
    }
    pop();
}

CommandHold::CommandHold(const QString& name) { push({name, RunStop::None, QString(), false}); }

CommandHold::~CommandHold() { pop(); }

bool ProgramHeld() { return !g_holds.empty(); }

bool PlannerMayStart() { return g_holds.empty() || (!g_holds.back().run && g_holds.back().free); }

MainWindowFree::MainWindowFree()
{
    if (!g_holds.empty()) was_ = std::exchange(g_holds.back().free, true);
}

MainWindowFree::~MainWindowFree()
{
    if (!g_holds.empty()) g_holds.back().free = was_;
}

bool RunWindowCommand(const QString& name, const std::function<void()>& work)
{
    if (g_windowCommands) return g_windowCommands(name, work);
    if (!PlannerMayStart()) return false;
    const CommandHold hold(name);
    return RunGuarded(name, work);
}

void SetWindowCommandRunner(WindowCommandRunner run) { g_windowCommands = std::move(run); }

QString HeldRunName() { return heldName(); }

bool HeldRunStoppable() { return pollsStopRequest() && !gFlags.StopFlag; }

void RefuseCloseWhileHeld()
{
    const QString crLf = QStringLiteral("\r\n");
    const QString name = heldName();
    const QString what = name.isEmpty() ? QStringLiteral("処理") : QStringLiteral("「") + name + QStringLiteral("」");
    QString text;
    if (pollsStopRequest() && gFlags.StopFlag) {
        text = what + QStringLiteral("を中止しています。") + crLf + crLf +
               QStringLiteral("中止が終わってから、もう一度閉じて下さい。");
    } else {
        text = what + QStringLiteral("を実行中のため、まだ終了できません。") + crLf + crLf +
               QStringLiteral("終わってから、もう一度閉じて下さい。");
        const QString hint = g_holds.empty() ? QString() : g_holds.back().stopHint;
        if (!hint.isEmpty()) text += crLf + hint;
    }
    MsgBox(text, btn::OkOnly | btn::Exclamation, QStringLiteral("確認"));
}

bool MainBusyNow() { return g_runs > 0; }

void UnloadWorkForms()
{
    NoticeWindows& n = noticeWindows();
    for (NoticeForm f : {NoticeForm::Splash2, NoticeForm::Splash})
        if (n.isLoaded(f)) n.unload(f);
    for (auto& [key, unload] : unloaders())
        if (unload) unload();
}

void RegisterWorkFormUnloader(const char* key, std::function<void()> unload)
{
    unloaders()[key] = std::move(unload);
}

}  // namespace ros
