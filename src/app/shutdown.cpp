#include "app/shutdown.h"

#include "app/app_window.h"
#include "app/commands.h"
#include "app/peers.h"
#include "app/workbook_events.h"
#include "common/main_busy.h"
#include "common/notices.h"
#include "common/program_end.h"
#include "common/state.h"
#include "maintenance/save_question.h"
#include "model/model_state.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QScopedValueRollback>

#include <utility>

namespace ros {

namespace {

template <class Fn>
void ignoringFailure(Fn&& fn)
{
    try {
        fn();
    } catch (...) {
    }
}

// The one message of the exit's failures (each reason empty when that
// step did not fail).
QString ExitFailureText(const QString& snapshotFailure, const QString& file, const QString& compactFailure)
{
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("終了処理で次の処理に失敗しました。") + crLf;
    if (!snapshotFailure.isEmpty())
        text += crLf + QStringLiteral("・今期の条件のスナップショット") + crLf + snapshotFailure + crLf;
    if (!compactFailure.isEmpty())
        text += crLf + QStringLiteral("・データベースを最適化（圧縮）できませんでした。ファイルは元のままです。") + crLf +
                QDir::toNativeSeparators(file) + crLf + compactFailure + crLf;
    text += crLf + QStringLiteral("ディスクの空き容量と書き込みの権限をお確かめ下さい（詳細は log フォルダの log.txt）。");
    return text;
}

// The seam while the program ends with nobody there to answer (on a
// signal, or with the display gone): every question takes "No" where it
// offers it (the save question: the roster is not saved), else its default
// button; each is logged under the end's name.
class UnattendedExitUi final : public Ui {
public:
    explicit UnattendedExitUi(QString why) : why_(std::move(why)) {}
    int msgBox(const MsgBoxRequest& r) override
    {
        const int a = answersOf(r.buttons).contains(answer::No) ? answer::No : defaultAnswer(r.buttons);
        LogOut(QStringLiteral("終了処理（") + why_ + QStringLiteral("）: 「") + r.title + QStringLiteral("」に応答 ") +
               QString::number(a) + QStringLiteral(": ") + QString(r.prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return a;
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        if (cancelled) *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString& dialog, const Value&) override
    {
        LogOut(QStringLiteral("終了処理（") + why_ + QStringLiteral("）: ") + dialog + QStringLiteral(" を取り消し"));
        return Value();
    }

private:
    QString why_;
};

bool g_exiting = false;
// The exit runs (its save question is up, or its closing steps).
bool g_inExit = false;

// Nothing under way: the program is started, no command or run holds it,
// the exit is not running and no connection is inside a transaction. The
// live condition tables are then whole, and the period they belong to is
// the one loaded.
bool idleWithAPeriod()
{
    if (!gApp.ProcStatus.isEmpty() || !xlApp || g_inExit || gCreation.running || ProgramHeld()) return false;
    if (gModel.作成年 <= 0) return false;
    for (const db::Connection* cn : {&Cn(), &Cn2(), &CnBase()})
        if (cn->isOpen() && cn->inTransaction()) return false;
    return true;
}

}  // namespace

void MainCloseRequest()
{
    if (g_inExit) return;
    if (!ProgramHeld()) {
        RunCommand(QStringLiteral("cmd閉じる"));
        return;
    }
    if (HeldRunStoppable()) {
        RunCommand(QStringLiteral("cmd停止"));
        return;
    }
    RunGuarded(QStringLiteral("frm勤務管理.Form_QueryUnload"), [] { RefuseCloseWhileHeld(); });
}

bool ExitOnSignal(const QString& signalName)
{
    if (g_exiting) {
        LogOut(signalName + QStringLiteral(" を受け取りました（終了処理中）"));
        return false;
    }
    g_exiting = true;
    struct Reset {
        ~Reset() { g_exiting = false; }
    } reset;
    UnattendedExitUi answers(QStringLiteral("シグナル"));
    ScopedUi scope(&answers);
    if (gApp.ProcStatus == QStringLiteral("Booting") || !xlApp) {
        // Not started yet, nothing of a period loaded: only the locks are
        // given up.
        LogOut(signalName + QStringLiteral(" を受け取りました。起動中のため、そのまま終了します。"));
        ignoringFailure([] {
            CloseAllCn();
            ReleaseAllDbLocks();
        });
        EndProgram(1);
        return true;
    }
    LogOut(signalName + QStringLiteral(" を受け取りました。シフトを保存せずに終了処理をします。"));
    return cmd閉じる_Click();
}

void EndOnLostDisplay()
{
    // A warning from one of the steps below comes back here: the first
    // call ends the process.
    static bool ending = false;
    if (ending) return;
    ending = true;
    UnattendedExitUi answers(QStringLiteral("画面の切断"));
    ScopedUi scope(&answers);
    ignoringFailure([] {
        LogOut(QStringLiteral("画面との接続が切れました（ログオフなど）。") +
               (gCreation.running ? QStringLiteral("シフト表作成を中断し、") : QString()) +
               QStringLiteral("シフトを保存せずに終了します。"));
    });
    // Idle, the exit's copy of the period's conditions is taken as the exit
    // takes it (it shows nothing and asks nothing): the month's copy then
    // holds what was committed. Anything under way is left to roll back.
    ignoringFailure([] {
        if (!idleWithAPeriod()) return;
        if (AppSaveShiftData(true, false) == 0) LogOut(QStringLiteral("画面の切断: 今期の条件のスナップショットを保存しました。"));
    });
    // A transaction still open (a save or a load that was showing its
    // progress) is rolled back as its connection closes: the database
    // keeps what it held before it.
    ignoringFailure([] {
        Cn().close();
        Cn2().close();
        CnBase().close();
    });
    ignoringFailure([] { ReleaseAllDbLocks(); });
    EndProgram(1);
    ending = false;  // a test's end handler returns
}

bool cmd閉じる_Click()
{
    const QScopedValueRollback<bool> inExit(g_inExit, true);
    // A cell still being typed in is an edit like any other: it is kept
    // (and marks the roster unsaved) before the save question is asked.
    appWindow().endRosterCellEdit();
    if (シフト保存確認() == 2) return false;
    // The period's snapshot; what fails here is told before the end, and
    // the process then ends with a non-zero code (the snapshot is lost).
    QString snapshotFailure;
    try {
        if (AppSaveShiftData(true, false, &snapshotFailure) != 0 && snapshotFailure.isEmpty())
            snapshotFailure = QStringLiteral("条件のスナップショットを保存できませんでした。");
    } catch (const RosError& e) {
        snapshotFailure = QStringLiteral("条件のスナップショットを保存できませんでした。\r\n") + e.text();
        LogOut(QStringLiteral("終了時のスナップショット: ") + snapshotFailure);
    }

    // From here on every step ignores its own failure and the next runs.
    ignoringFailure([] { DspSplashMsg(QStringLiteral("終了処理中")); });
    ignoringFailure([] {
        if (xlApp) xlApp->setEnableEvents(false);
        UnbindWorkbookEvents();
        appWindow().closeRosterWindow();
        ReleaseXlApps();
    });
    QString compactFailure;
    const QString file = CurrentDbFile();
    ignoringFailure([&] {
        compactFailure = AppCompactDb(file);
        if (!compactFailure.isEmpty()) LogOut(QStringLiteral("CompactDb ") + file + QStringLiteral(": ") + compactFailure);
    });
    ignoringFailure([] {
        CloseAllCn();
        ReleaseAllDbLocks();
    });
    // One message for everything that failed, before the window goes.
    ignoringFailure([&] {
        if (snapshotFailure.isEmpty() && compactFailure.isEmpty()) return;
        DspSplashMsg(QString());
        MsgBox(ExitFailureText(snapshotFailure, file, compactFailure), btn::OkOnly | btn::Exclamation,
               QStringLiteral("終了処理"));
    });
    ignoringFailure([] { appWindow().closeMain(); });
    const int code = snapshotFailure.isEmpty() ? 0 : 1;
    if (code != 0) ignoringFailure([] { LogOut(QStringLiteral("終了コード 1: 条件のスナップショットを保存できませんでした")); });
    EndProgram(code);
    return true;
}

}  // namespace ros
