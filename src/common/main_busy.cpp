#include "common/main_busy.h"

#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/state.h"
#include "platform/ui/ui.h"

#include <map>
#include <string>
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
};
std::vector<Hold> g_holds;
// The busy calls open and not yet closed (SetMainBusy): while any is,
// ■停止 is offered.
int g_mainBusy = 0;

// The name of the innermost hold that has one.
QString heldName()
{
    for (auto h = g_holds.crbegin(); h != g_holds.crend(); ++h)
        if (!h->name.isEmpty()) return h->name;
    return QString();
}

bool pollsStopRequest() { return !g_holds.empty() && (g_holds.back().stop == RunStop::StopRequest || g_mainBusy > 0); }
}  // namespace

RunHold::RunHold(const QString& name, RunStop stop, const QString& stopHint)
{
    g_holds.push_back({name, stop, stopHint});
}

RunHold::~RunHold() { g_holds.pop_back(); }

bool ProgramHeld() { return !g_holds.empty(); }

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

void SetMainBusy(bool busy)
{
    // Only the first busy and the last not busy change the window: a run
    // inside a busy command leaves the stop button as the command has it.
    if (busy ? g_mainBusy++ > 0 : g_mainBusy == 0 || --g_mainBusy > 0) return;
    MainWindowServices& w = mainWindow();
    w.SetMenuEnabled(QStringLiteral("cmd停止"), busy);
    for (const char* menu : {"munFile", "mnuData", "mnuオプション", "mnu設定"})
        w.SetMenuEnabled(QString::fromUtf8(menu), !busy);
    w.SetBusyCover(busy);
}

bool MainBusyNow() { return g_mainBusy > 0; }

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
