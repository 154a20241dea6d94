#include "common/windows_ui.h"

#include "common/colour_palette_ui.h"
#include "common/msgbox_ui.h"
#include "common/notices_ui.h"
#include "common/window_place_ui.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"

#include <QApplication>

namespace ros {

void InstallCommonWindows(QtUi& ui)
{
    InstallWindowPlacement();
    ui.setMsgBox([](const MsgBoxRequest& r) { return ShowMyMsgBox(r); });
    ui.setDecider(QStringLiteral("frmMsgWait"), [](const Value& msg) {
        frmMsgWait w(msg.toText(), MsgWaitTime(), QApplication::activeWindow());
        ExecDialog(w);
        return Value(w.stopped());
    });
    ui.setDecider(QStringLiteral("frmColorPalette"), [](const Value& current) { return RunColorPalette(current); });
    auto* notices = new QtNoticeWindows();
    setNoticeWindows(notices);
    auto* progress = new QtProgressWindows();
    setProgressWindows(progress);
    // The windows go before the application does (not a command).
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [notices, progress] {
        setNoticeWindows(nullptr);
        setProgressWindows(nullptr);
        delete notices;
        delete progress;
    });
}

}  // namespace ros
