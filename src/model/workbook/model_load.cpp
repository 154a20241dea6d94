/*
 * Fills the global model through fixed sequences of readers and words the boxes shown when a
 * database fault stops a command. LoadModel wraps loadSequence in a MonthLoad, so a step that
 * throws leaves done() uncalled and the model goes back to what it held. The error can then go to
 * FailedLoadBoxText or CommandFaultBoxText, which look first at the failure the load recorded.
 * Each sequence empties the work arrays before it reads anything.
 */
#include "model/workbook/model_load.h"

#include "common/change_keys.h"
#include "common/notices.h"
#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "common/main_window_services.h"
#include "platform/db/db_error.h"
#include "platform/os/error.h"
#include "platform/sheet/workbook.h"

#include <optional>
#include <utility>

namespace ros {

namespace {

const QString kRosterNotStored = QStringLiteral("シートのシフト表はデータベースに保存されていません。");

// The roster of days 1..Day_Cnt from the sheet, tallies added.
void readWholeRoster()
{
    int from = 1, to = gModel.Day_Cnt;
    ReadTimeTable(from, to);
}

void runBasicInfoMacro() { XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.基本情報設定")); }

// The steps of one sequence (model_load.h), into the global model.
void loadSequence(LoadWhat what);

}  // namespace

// Needs a failed load that has not been told yet and a fault of the file. The fault the load
// recorded wins over e, since e may be a later error that only followed from it.
QString FailedLoadBoxText(const QString& command, const RosError& e)
{
    if (!FailedLoadUntold()) return QString();
    const RosError fault = FailedLoadFault() ? *FailedLoadFault() : e;
    if (FileFaultOf(fault) == db::FileFault::None) return QString();
    // Reached only when a box will be returned, so a failure that is no file fault stays untold;
    // asking again about the same failure gives an empty text.
    ForgetFailedLoad();
    const QString during = command.isEmpty() ? QStringLiteral("処理中に") : command + QStringLiteral("中に");
    QString roster = RosterAsBeforeText(QStringLiteral("実行前"));
    // An editor's change that its refresh could not put on the sheet.
    if (ChangesUnapplied())
        roster += QStringLiteral("\r\n変更はデータベースに保存されていますが、シートにはまだ反映されていません。"
                                 "データベースが読めるようになってから、オプション → 強制更新 で反映して下さい。");
    return FileFaultBoxText(during, fault, roster);
}

QString CommandFaultBoxText(const QString& command, const RosError& e)
{
    const QString told = FailedLoadBoxText(command, e);
    // told can be filled although e itself is no file fault, because the recorded fault is used
    // before e; a filled told is returned whatever e is.
    const db::FileFault fault = FileFaultOf(e);
    // A file that is not there is told by its own error, as always.
    if (!told.isEmpty() || fault == db::FileFault::None || fault == db::FileFault::CannotOpen) return told;
    // No load of the month was put back: what the command did to the sheet
    // before the fault stays, and only the unsaved roster is told.
    const QString during = command.isEmpty() ? QStringLiteral("処理中に") : command + QStringLiteral("中に");
    // The last part is empty when the roster is stored; the loop then cuts line breaks left at the
    // end.
    QString text = FileFaultBoxText(during, e, gApp.ShiftUnsaved ? kRosterNotStored : QString());
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

QString LoadedMonthFaultBoxText(const QString& loaded, const RosError& e, const QString& notDone)
{
    QString text = FileFaultBoxText(loaded + QStringLiteral("\r\nその後、"), e, notDone);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

QString RosterAsBeforeText(const QString& before)
{
    QString text = QStringLiteral("シフト表は") + before + QStringLiteral("のままです。");
    if (gApp.ShiftUnsaved) text += QStringLiteral("\r\n") + kRosterNotStored;
    return text;
}

void LoadModel(LoadWhat what)
{
    MonthLoad load;
    loadSequence(what);
    load.done();
}

namespace {

void loadSequence(LoadWhat what)
{
    switch (what) {
    case LoadWhat::WorkArrays:
        作業配列初期化();
        return;
    case LoadWhat::DefaultDatabase:
        作業配列初期化();
        ReadPrimeData();
        if (xlSheet) 強制情報更新(false);
        return;
    case LoadWhat::OpenedDatabase:
        作業配列初期化();
        // 作成条件読込 begins with ReadPrimeData itself.
        作成条件読込(true);
        強制情報更新(false);
        DspSplashMsg(QString());
        過去結果読込(false);
        return;
    case LoadWhat::CurrentStatus: {
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
        前期データ読込();
        過去結果読込(false);
        readWholeRoster();
        前期末日設定();
        RecountStatistics();
        return;
    }
    case LoadWhat::Conditions: {
        作業配列初期化();
        連続条件読込();
        過去結果読込(false);
        作成条件読込(true);
        int from = -1, to = -1;  // the sheet's whole block
        ReadTimeTable(from, to);
        return;
    }
    case LoadWhat::Creation:
        作業配列初期化();
        ReadPrimeData();
        runBasicInfoMacro();
        過去結果読込(false);
        return;
    case LoadWhat::Repair:
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
        // The past results come before the roster: with past totals on, 過去結果読込 overwrites
        // Member_Sum_K, so holiday tallies added by an earlier reading of the roster would be
        // lost.
        過去結果読込(false);
        readWholeRoster();
        return;
    case LoadWhat::Adjustment:
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
        readWholeRoster();
        return;
    case LoadWhat::SingleDay:
        作業配列初期化();
        作成条件読込(true);
        readWholeRoster();
        return;
    case LoadWhat::StoredPeriod:
        作業配列初期化();
        ReadPrimeData();
        // The one sequence that passes false, so the reservations are read as well.
        作成条件読込(false);
        // A failure text becomes a RosError here and so undoes the load; runBasicInfoMacro, used
        // by Creation, ignores what the macro returns.
        RunWorkbookMacroChecked(QStringLiteral("基本情報設定"), true);
        return;
    }
}

}  // namespace

void CollectCurrentStatus(bool silent)
{
    const ScopedNotice notice(silent ? QString() : QStringLiteral("現在の状況を収集中・・・"));
    LoadModel(LoadWhat::CurrentStatus);
}

void ReloadConditions() { LoadModel(LoadWhat::Conditions); }

void RunWorkbookMacroChecked(const QString& macro, bool arg)
{
    QString name = QStringLiteral("!MyMainから起動.") + macro;
    const QString failure = RunMacroArgs(name, {Value(arg)}).toText();
    if (failure.isEmpty()) return;
    // "number description" as the macro's error was.
    bool numbered = false;
    // The first word decides: "13 Type mismatch" raises error 13 with the text "Type mismatch",
    // while "Type mismatch" alone has no leading number and is raised whole as ApplicationDefined.
    const long number = failure.section(u' ', 0, 0).toLong(&numbered);
    if (numbered) throw RosError(number, failure.section(u' ', 1));
    throw RosError(err::ApplicationDefined, failure);
}

}  // namespace ros
