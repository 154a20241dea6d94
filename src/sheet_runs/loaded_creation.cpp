// The creation run's sheet side: the create button's request and the
// run form's start button (load the model, build the problem, run on a
// copy of the roster, publish), the end of the run on the sheet, and the
// best-shift restore. The run itself is RunCreation (engine/run_creation.h).
#include "sheet_runs/loaded_creation.h"

#include "common/logs.h"
#include "common/logs_kept_open.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/not_built.h"
#include "common/notices.h"
#include "common/random_series.h"
#include "common/roster_replace.h"
#include "common/state.h"
#include "engine/demand_analysis.h"
#include "engine/run_creation.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "engine/scans.h"
#include "engine/warnings.h"
#include "model/count_rules.h"
#include "model/creation_conditions.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "model/workbook/model_load.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "optimise/best_shift_restore.h"
#include "optimise/optimiser.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/os/rnd.h"
#include "platform/os/value_utils.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/progress.h"
#include "sheet_runs/repairs.h"
#include "sheet_runs/loaded_reports.h"
#include "store/connections.h"
#include "store/log_viewer.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace ros {

namespace {
const QString kBase = QStringLiteral("T_基本設定");
const QString kProgram = QStringLiteral("T_プログラム設定値");

qint32 baseWhole(const QString& column)
{
    const Value v = GetDt(kBase, column, true);
    return static_cast<qint32>(cellInt(v));
}

qint32 storedSeries()
{
    // Kept in 32 bits: a series beyond the 16-bit range is put back as it was.
    return static_cast<qint32>(cellInt(GetDt(kProgram, QStringLiteral("乱数系列"), true)));
}

bool logHasText(const QString& name)
{
    const QFileInfo fi(QDir(LogFolder()).filePath(name));
    return fi.exists() && fi.size() > 0;
}

// Best-shift mode as the run sees it: the setting, as long as the store of
// candidates exists.
bool BestShiftModeOn() { return gSettings.ベストシフト != 0 && optimiser().bestShiftStoreBuilt(); }

// What the result message says about a roster the run put back at its end.
QString gRestoredNote;

// The last run published a roster (LastRunPublished).
bool g_published = false;
// The best-shift candidate chosen at the run's end was restored onto the
// sheet: the sheet shows a roster the run made, though not its own.
bool g_bestRestored = false;

// The model, the sheet and the unsaved mark as they stood before a run or a
// restore changed them, put back when it keeps no roster of its own: the
// sheet's cells as the planner left them (typed cells the model has not
// read included) and the mark as it was, so that an edit not yet stored is
// still asked for at the exit.
struct BeforeRun {
    Roster roster;
    Array2<Value> cells;
    bool haveCells = false;
    bool unsaved = false;
    void take()
    {
        roster = CurrentRoster();
        unsaved = gApp.ShiftUnsaved;
        haveCells = false;
        if (!xlBook) return;
        try {
            cells = NamedRange(QStringLiteral("Time_Table")).values();
            haveCells = true;
        } catch (...) {
        }
    }
    void putBack() const
    {
        Publish(roster);
        gApp.ShiftUnsaved = unsaved;
        if (!haveCells || !xlBook) return;
        try {
            NamedRange(QStringLiteral("Time_Table")).setValues(cells);
        } catch (...) {
        }
    }
};

// The sheet painted from the roster it shows: with lettersFromModel the
// model's roster written as letters first; without, the letters stay as
// the sheet has them (a roster put back keeps the cells the planner saw)
// and the block loses the colours of whatever was shown before, so that a
// cell whose text names no kind is left blank. Then every cell in its
// kind's or the rest's colours, the tallies recalculated and the reserved
// cells framed.
void paintRosterSheet(bool lettersFromModel)
{
    Cal(false, false, false);
    if (lettersFromModel) {
        勤務略称設定();
    } else if (xlBook && gModel.Mem_Rows > 0) {
        const xl::Range t = NamedRange(QStringLiteral("Time_Table")).resize(gModel.Mem_Rows, gModel.Day_Cnt);
        t.setFill(xl::kNone);
        t.setFontColor(xl::kAutomatic);
    }
    勤務色設定();
    Cal(true, true, true);
    予約勤務強調表示();
    DspSplashMsg(QString());
}

// The roster from before put back, with its unsaved mark, and the sheet
// painted from it.
void putBackAndPaint(const BeforeRun& before)
{
    before.putBack();
    paintRosterSheet(false);
}

// Every run that began ends here, however it ended (finished, stopped,
// refused, a failed judgement script, an exception from the moment it was
// marked running, best-shift mode), once: the caption timer stops and the
// main window's title is put back (the timer's tick changes nothing once
// the run is no longer running, so no progress caption comes after this);
// the roster the run keeps goes into the model and onto the sheet (its
// own, published and marked unsaved, for the sheet then holds what the
// database does not; none: the one from before the run put back with the
// unsaved mark as it was), and the sheet is painted from it whole
// (letters, colours, reservation frames and tallies). paint false (a
// finished run with 最終処理スキップ checked) leaves the sheet as the run
// drew it.
class RunEnd {
public:
    explicit RunEnd(RunHost& host) : host_(host)
    {
        before_.take();
        load_.emplace();
    }
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

    // The run's load has read the model whole (a fault of the file met on
    // the way is raised here): from here on the run ends with the model as
    // loaded.
    void loaded()
    {
        load_->done();
        load_.reset();
    }

    // The run's own roster r of problem p kept, or (r null) the roster from
    // before put back.
    void leave(const Problem* p, const Roster* r, bool paint)
    {
        endTitle();
        if (r) {
            Publish(*r);
            gApp.ShiftUnsaved = true;
            host_.showRoster(*p, *r, 1, p->Day_Cnt);
        } else {
            before_.putBack();
        }
        if (paint) paintRosterSheet(r != nullptr);
        g_published = r != nullptr;
        left_ = true;
    }
    // After an exception that the run did not get past its end with: the
    // roster from before put back and painted (the whole model first, when
    // the exception ended the load), the title as before. Each step is tried
    // on its own; the exception that ended the run is the one told, so
    // nothing here throws.
    void afterError() noexcept
    {
        if (left_) return;
        g_published = false;
        try {
            host_.holdRosterWrites(false);  // ended before the sheet is put back
        } catch (...) {
        }
        try {
            endTitle();
        } catch (...) {
        }
        load_.reset();  // a load that did not end puts the month back
        try {
            putBackAndPaint(before_);
        } catch (...) {
        }
        left_ = true;
    }

private:
    void endTitle()
    {
        gCreation.running = false;
        host_.setCaptionTimer(false);
        host_.setMainCaption(host_.initialCaption());
    }

    RunHost& host_;
    BeforeRun before_;
    // The month as it stood, until the run's load has read it whole.
    std::optional<MonthLoad> load_;
    bool left_ = false;
};

CreationStepCheck g_stepCheck = nullptr;

void checkStep(const char* step)
{
    if (g_stepCheck) g_stepCheck(step);
}

}  // namespace

qint32 loadForCreation()
{
    RosterModel& md = gModel;
    RunHost& host = runHost();
    {
        // Closed however the load ends: a fault of the file ends it with a
        // box at the request's end, and the program idles after it.
        const ScopedNotice notice([&host](const QString& text) { host.notice2(text); }, QStringLiteral("準備中・・・・・"));
        LoadModel(LoadWhat::Creation);
    }

    // The roster every cycle and pass of the run starts from: the cells
    // cleared from the first day to create (or, remaking, the sheet's
    // cells as they are), the reservations placed, the days before read.
    ClearWorkArrays();
    Cal(true, false, false);
    NamedRange(QStringLiteral("年")).setValue(Value(md.作成年));
    NamedRange(QStringLiteral("月")).setValue(Value(md.作成月));
    qint32 first = 1;
    if (mainWindow().IsMenuChecked(QStringLiteral("mnuReMake"))) {
        const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
        t.setFontColor(xl::kAutomatic);
        t.setFill(xl::kNone);
        RangeReplace(t, gSettings.休み記号, QString());
        作成条件読込(false);
        過去結果読込(false);
    } else {
        RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
        Cal(true, true, true);
        first = 作成条件読込(false);
        過去結果読込(true);
        if (first > 1) {
            int from = 1, to = first - 1;
            ReadTimeTable(from, to);
        }
    }
    host.notice(QString());
    return first;
}

void ReadCreationSettings(Problem& p, qint32 firstDay)
{
    Problem::CreationSettings& s = p.creation;
    {
        SettingsReadScope oneRead;  // the four from one read of the row
        s.均等化試行回数 = baseWhole(QStringLiteral("均等化試行回数"));
        s.日数調整試行回数 = baseWhole(QStringLiteral("日数調整試行回数"));
        s.最適化休み回数 = baseWhole(QStringLiteral("最適化休み回数"));
        s.最適化回数 = baseWhole(QStringLiteral("最適化回数"));
    }
    s.wait確保成功 = GetActionInterval(QStringLiteral("確保成功"));
    s.wait連続休み超過 = GetActionInterval(QStringLiteral("連続休み数超過！再挑戦！"));
    s.wait休み多過ぎ = GetActionInterval(QStringLiteral("休みが多過ぎる"));
    s.wait休み少な過ぎ = GetActionInterval(QStringLiteral("休みが少な過ぎる"));
    s.firstDay = firstDay;
    s.background = gFlags.Sw_バックグラウンド;
}

QString ScriptAbandonedText(const Problem& p, const RunContext& c)
{
    const int m = c.scriptFailedMember;
    const QDate day = DateOfDay(p, c.scriptFailedDay);
    const QString name = m >= 1 && m <= p.Mem_Cnt ? cellText(p.Member_Table.get(m, mcol::氏名)) : QString();
    const QString shift = c.scriptFailedShift > 0 ? QStringLiteral("「") + ShiftAbbr(c.scriptFailedShift) + QStringLiteral("」") : QString();
    return QStringLiteral("判定スクリプトがエラーになったため、シフト表の作成を中止しました（") + name + QStringLiteral("（ID ") +
           QString::number(MemberIdOf(p, m)) + QStringLiteral("）の") + QString::number(day.month()) + QStringLiteral("月") +
           QString::number(day.day()) + QStringLiteral("日") + shift + QStringLiteral("の判定）。\r\nシフト表は作成前のままです。");
}

bool LastRunPublished() { return g_published; }

// --- the request

namespace {

// What the request tells of an exception: the program's error as it is,
// another library's by its text after a 0, out of memory and anything else
// as the handlers tell them.
QString requestErrorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const RosError&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::exception& x) {
        return QStringLiteral("0 ") + QString::fromLocal8Bit(x.what());
    } catch (...) {
    }
    return GuardedErrorText(e);
}

// An exception that ended the request: told in a box, unless a fault of
// the database's file came first (fault: it is one), which the request
// tells at its end; what such a fault led to is logged only.
void tellRequestError(std::exception_ptr e, bool fault)
{
    if (!HeldFileFault()) {
        MsgBox(requestErrorText(e), btn::OkOnly, TiTle());
    } else if (!fault) {
        LogOut(QStringLiteral("シフト表作成: ") + requestErrorText(e));
    }
}

// The one box of a request whose database file failed under it, however
// often the run met the fault: what could not be done, the error with the
// file it names, and what became of the roster (leftRoster: the sheet
// shows one the run made, not stored).
QString fileFaultText(const RosError& e, bool leftRoster)
{
    if (leftRoster)
        return FileFaultBoxText(QStringLiteral("シフト表作成の終了処理で"), e,
                                QStringLiteral("シートのシフト表はデータベースに保存されていません。"));
    return FileFaultBoxText(QStringLiteral("シフト表作成中に"), e, RosterAsBeforeText(QStringLiteral("作成前")));
}

}  // namespace

void cmd勤務表作成_Click()
{
    gApp.ProcStatus = QStringLiteral("Go");
    // The attempt gives the sheet a roster of its own.
    RosterReplaced();
    // What an earlier run left says nothing of this one: a fault at the
    // request's first read is told with the roster as before.
    g_published = false;
    g_bestRestored = false;
    // A fault of the database's file met anywhere in the request is told
    // once, at its end; one met before the run has its roster ends the run
    // there, with the roster as it was.
    FileFaultHold faults;
    const bool unsavedBefore = gApp.ShiftUnsaved;
    qint32 remembered = gRun.乱数系列;
    bool haveSeries = false;
    // The run, polling the stop request, holds the program and the main
    // window is busy from here to the closing steps; a closing step that
    // fails before the window is idle again leaves it busy no longer than
    // this.
    std::optional<RunHold> run;
    try {
        runHost().setCaptionTimer(true);
        run.emplace(QString(), RunStop::StopRequest);
        // The process priority is left alone: lowering it could not be undone.
        UnloadWorkForms();
        remembered = storedSeries();
        RaiseHeldFileFault();
        haveSeries = true;
        {
            xl::Worksheet& sheet = RosterSheet();
            sheet.workbook().activate(sheet);
        }
        mainWindow().SetMenuEnabled(QStringLiteral("mnu設定条件値ログ表示"), false);
        cmd開始_Click();
        runHost().bringRosterToFront();
        runHost().setMainWindowOrder(false);
    } catch (const RosError& e) {
        tellRequestError(std::current_exception(), HoldFileFault(e));
    } catch (...) {
        tellRequestError(std::current_exception(), false);
    }
    // Closing steps, on every exit.
    try {
        if (haveSeries) {
            gRun.乱数系列 = remembered;
            PutDt(kProgram, QStringLiteral("乱数系列"), Value(remembered));
        }
    } catch (const RosError& e) {
        if (!HoldFileFault(e)) MsgBox(e.text(), btn::OkOnly, TiTle());
    }
    gCreation.running = false;
    try {
        processingPanel().unload();
        optimisePanel().unload();
        DspSplashMsg(QString());
        run.reset();
        gFlags.StopFlag = false;
        runHost().setCaptionTimer(false);
        runHost().activateMain();
        Cal(true, true, true);
        SheetProtect(&RosterSheet(), true);
        runHost().setMainWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
    } catch (...) {
        MsgBox(requestErrorText(std::current_exception()), btn::OkOnly, TiTle());
    }
    if (const RosError* fault = HeldFileFault()) {
        const QString text =
            fileFaultText(*fault, LastRunPublished() || g_bestRestored || (gApp.ShiftUnsaved && !unsavedBefore));
        LogOut(QStringLiteral("シフト表作成: ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        MsgBox(text, btn::OkOnly, TiTle());
    }
    ForgetFailedLoad();  // a failed load of the run is told above
    gApp.ProcStatus.clear();
}

// --- the run form's start button

namespace {

// What the box of a run the analysis stopped adds when the demand is over
// 100 %: how to make the roster all the same.
const QString kAnalysisGoOnHint = QStringLiteral(
    "\r\n\r\n要員設定・予定休み・不可勤務を見直して下さい。それでも作成するときは、分析結果の画面をクリックして"
    "カウントダウンを止め、「やってくれ」を押して下さい。");

// The one box of a run that ends without a roster of its own, logged too.
void tellStoppedRun(const QString& text)
{
    LogOut(QStringLiteral("シフト表作成: ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    MsgBox(text, btn::OkOnly | btn::Exclamation, QStringLiteral("作成中止"));
}

// The run from the moment it is marked running to its end's questions and
// messages; whatever throws before the roster is left goes through the
// caller's afterError.
void runMarkedRunning(RunHost& host, RunEnd& runEnd)
{
    host.notice(QStringLiteral("シフト作成開始！"));
    host.setMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), false);
    host.setMenuEnabled(QStringLiteral("mnu実行結果注意ログ表示"), false);
    gApp.ShiftUnsaved = false;
    gCreation.StartTick = clock().msecs();
    gCreation.ScriptDebugStop = true;
    gRun.BestTryNo = 0;
    gRun.RetryNo = 0;
    RegisterWorkFormUnloader("frm処理中", [] { processingPanel().unload(); });
    RegisterWorkFormUnloader("frm最適化", [] { optimisePanel().unload(); });
    if (gSettings.ベストシフト != 0 && !optimiser().bestShiftStoreBuilt())
        NotBuiltOncePerRun(QStringLiteral("ベストシフト"));
    // A best-shift run's candidates replace those the list shows.
    const bool bestShifts = BestShiftModeOn();
    if (bestShifts) optimiser().ベストシフト初期化();

    // Load once; the run starts every cycle and pass from this roster.
    const qint32 first = loadForCreation();
    Problem p = BuildProblem();
    ReadCreationSettings(p, first);
    // Nothing read from a file that failed is run, or shown in the
    // analysis before the run.
    RaiseHeldFileFault();
    runEnd.loaded();
    checkStep("problem");
    if (first < 0) {
        // The members could not be read (their open has told why): nothing
        // to make, and nothing of the load's cleared roster is kept.
        runEnd.leave(nullptr, nullptr, true);
        EndOfCreationRun(true);
        tellStoppedRun(QStringLiteral("シフト対象のメンバーを読み込めなかったため、シフト表を作成できませんでした。\r\n") +
                       RosterAsBeforeText(QStringLiteral("作成前")));
        return;
    }
    Roster r = CurrentRoster();
    // The run's own series, continuing the process's (a new series from the
    // clock starts from there); every cycle seeds it.
    VbRandom series = seriesGenerator();
    RunContext c = RunContextFromGlobals();
    c.random = &series;
    c.host = &host;

    // The run's roster reaches the sheet as often as the planner can see
    // it, not for every day of every pass; the hold's end writes what it
    // kept back, before anything below writes or puts back the sheet.
    host.holdRosterWrites(true);
    const CreationEnd end = RunCreation(p, r, c, host);
    RaiseHeldFileFault();
    host.holdRosterWrites(false);
    if (bestShifts) optimiser(c).publishBestShifts(optimiser());
    checkStep("candidates");
    AddToOptimiserStats(c.optimiser);
    gRestoredNote = c.creation.restoredNote;
    // A failed judgement script (its own box has told how) abandons the run
    // whatever it had made. Stopped from outside (the stop button, the time
    // limit, a question answered Cancel or No) with no complete roster and
    // no failed cycle to show: nothing half-written is published. A
    // best-shift run keeps no roster of its own however its stop came (in
    // a try, or in the pause after a finished one, which leaves that try's
    // roster and its result behind): it offers its candidates instead. In
    // each case the model and the sheet are as before the run, and the run
    // has no result of its own.
    const bool scriptFailed = c.scriptFailedDay > 0;
    const bool refused =
        scriptFailed || bestShifts || (c.StopFlag && !end.failed && !end.partial && c.CreateResult != 1);
    StoreRunContext(c);
    if (scriptFailed) gFlags.StopFlag = true;
    if (scriptFailed || (refused && gRun.CreateResult == 1)) gRun.CreateResult = 0;
    runEnd.leave(&p, refused ? nullptr : &r,
                 refused || gRun.CreateResult != 1 || !host.menuChecked(QStringLiteral("mnuSkipEnding")));
    if (scriptFailed) {
        EndOfCreationRun(true);
        MsgBox(ScriptAbandonedText(p, c), btn::OkOnly | btn::Exclamation, QStringLiteral("作成中止"));
    } else if (refused) {
        // A run that keeps no roster of its own never ends without a word:
        // one the analysis stopped says why at once (its window may have
        // closed by its countdown before it could be read), with what
        // became of the roster unless best-shift candidates are offered
        // next; any other says that it stopped before it had a roster,
        // unless its end has asked or told the planner something already
        // (the best-shift restore, the shortfall's log).
        const bool offered = BestShiftModeOn() && optimiser().BestShiftCount() > 0;
        if (end.analysisStopped)
            tellStoppedRun(AnalysisStopText(AnalyzeStat) +
                           (offered ? QString() : QStringLiteral("\r\n") + RosterAsBeforeText(QStringLiteral("作成前"))) +
                           (AnalysisPreset(AnalyzeStat) == 1 ? kAnalysisGoOnHint : QString()));
        // Best-shift mode ends by its time limit and still offers its
        // candidates.
        const bool told = EndOfCreationRun(!BestShiftModeOn());
        if (!end.analysisStopped && !told)
            tellStoppedRun(QStringLiteral("シフト表ができる前に作成を中止しました。\r\n") + RosterAsBeforeText(QStringLiteral("作成前")));
    } else {
        EndOfCreationRun(end.skipFinal);
    }
}

}  // namespace

void setCreationStepCheck(CreationStepCheck check) { g_stepCheck = check; }

void cmd開始_Click()
{
    g_published = false;
    g_bestRestored = false;
    // The run's logs stay open for the run, each line flushed as written.
    LogFilesKeptOpen keepLogs;
    // More active members than the roster sheet's rows: no run, so that
    // nobody is left out of the roster unseen. Nothing has changed yet.
    // Each refusal is told only from what was read: a fault of the file
    // met on the way ends the run instead.
    const QString overLimit = MemberLimitRefusal();
    RaiseHeldFileFault();
    if (!overLimit.isEmpty()) {
        LogOut(QStringLiteral("シフト表作成: ") + overLimit);
        MsgBox(overLimit, btn::OkOnly | btn::Critical, TiTle());
        return;
    }
    // No kind or no member (a new workplace): nothing to make, and the
    // planner is told what to enter first.
    const QString missing = NothingToCreateRefusal();
    RaiseHeldFileFault();
    if (!missing.isEmpty()) {
        LogOut(QStringLiteral("シフト表作成: ") + QString(missing).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        MsgBox(missing, btn::OkOnly | btn::Exclamation, TiTle());
        return;
    }
    // A minimum count whose group or count reads as no number would stop
    // the run where it is first read: no run, each such row named.
    const QString minimumFaults =
        MinimumCountRefusalText(MinimumCountFaults(NullToSpc(GetDt(kBase, QStringLiteral("個人条件_勤務回数下限")))));
    RaiseHeldFileFault();
    if (!minimumFaults.isEmpty()) {
        LogOut(QStringLiteral("シフト表作成: ") + minimumFaults);
        MsgBox(minimumFaults, btn::OkOnly | btn::Critical, TiTle());
        return;
    }
    RunHost& host = runHost();
    SheetProtect(&RosterSheet(), false);
    TimeStamp(QStringLiteral("シフト表作成 Start"), true);
    gFlags.StopFlag = false;
    gCreation.told.clear();
    // From here on every way out, an exception's too, goes through the
    // run's end: the roster, the sheet and the unsaved mark as before the
    // run unless it leaves its own, and the title put back. The exception
    // goes on to the request, which tells it.
    RunEnd runEnd(host);
    gCreation.running = true;
    try {
        runMarkedRunning(host, runEnd);
    } catch (...) {
        runEnd.afterError();
        throw;
    }
}

// --- end of the run

int AskWithRosterDrawn(const QString& prompt, int buttons, const QString& title)
{
    // The run's speed mode stops the roster window's drawing; the planner
    // decides with the roster in view, so it is drawn for the question.
    xl::Application* app = xlApp;
    const bool updating = app && app->screenUpdating();
    if (app && !updating) app->setScreenUpdating(true);
    const int a = MsgBox(prompt, buttons, title);
    if (app && !updating) app->setScreenUpdating(false);
    return a;
}

bool EndOfCreationRun(bool skipFinal)
{
    qint32 result = gRun.CreateResult;
    bool told = false;
    if (skipFinal) {
        UnloadWorkForms();
        result = 0;
    } else {
        UnloadWorkForms();
        {
            const ScopedNotice notice(QStringLiteral("最終処理中"));
            RefreshTimeTableCell();
            if (警告一覧作成(false) > 0 && !gFlags.StopFlag) 警告一覧作成(true);
            // The sheet was painted when the run left its roster (RunEnd).
        }
        if (BestShiftModeOn() && optimiser().BestShiftCount() > 0) {
            gRun.CreateResult = 1;
            told = true;
            if (AskWithRosterDrawn(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？"), btn::YesNo,
                                   QStringLiteral("最優秀シフト表")) == answer::Yes)
                Sub_mnuRestoreBestTimeTable();
        } else if (result == 1) {
            told = true;  // the summary below
            if (!mainWindow().IsMenuChecked(QStringLiteral("mnuSkipEnding"))) {
                DspSplashMsg(QStringLiteral("★★ 全て終了しました ★★"), 0xFF0000, 0xFFFFC0);
                DspSplashMsg(QString());
            }
            LogWrite(QStringLiteral("log_result.txt"), QString(), true, true);
            const QString where = QStringLiteral("ログファイルを表示しますか？\r\n< メニューの[ファイル]からも表示できます >\r\n\r\n"
                                                 "設定条件値概要も[ファイル]から表示できます。");
            if (logHasText(QStringLiteral("log_warning.txt")) &&
                MsgBox(QStringLiteral("確保不足\r\n\r\n") + where, btn::YesNo | btn::SystemModal, QStringLiteral("確保不足")) ==
                    answer::Yes)
                DspLog(QStringLiteral("log_warning.txt"));
            QString notes;
            std::vector<WorkRunEntry> work;
            std::vector<OffRunEntry> runs;
            if (ConsecutiveWorkScan(work, true) > 0)
                notes += QStringLiteral("「連続勤務日数超過」が発生しています。\r\n詳細は[オプション]→[シフト解析]→[連続勤務日数超過]から確認可\r\n\r\n");
            if (ConsecutiveOffScan(runs) > 0)
                notes += QStringLiteral("「連続休み日数超過」が発生しています。\r\n詳細は[オプション]→[シフト解析]→[連続休み日数超過]から確認可\r\n\r\n");
            if (!notes.isEmpty()) MsgBox(notes, btn::OkOnly, QStringLiteral("注意事項発生"));
        } else if (!gRun.StaffSecured) {
            // A run that showed its furthest failed cycle says so first.
            const QString shown = gRestoredNote.isEmpty() ? QString() : gRestoredNote + QStringLiteral("\r\n\r\n");
            told = logHasText(QStringLiteral("log_result.txt"));
            if (told &&
                MsgBox(shown + QStringLiteral("確保失敗\r\n\r\nログファイルを表示しますか？\r\n< メニューの[ファイル]からも表示できます >\r\n\r\n"
                                      "設定条件値概要も[ファイル]から表示できます。"),
                       btn::YesNo | btn::SystemModal, QStringLiteral("確保エラー")) == answer::Yes)
                DspLog(QStringLiteral("log_result.txt"));
        }
    }

    // Closing steps.
    mainWindow().SetMenuEnabled(QStringLiteral("mnu設定条件値ログ表示"), logHasText(QStringLiteral("log_analyze.txt")));
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果注意ログ表示"), logHasText(QStringLiteral("log_warning.txt")));
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), logHasText(QStringLiteral("log_result.txt")));
    gRun.乱数系列 = storedSeries();
    Cal(true, true, true);
    PokeTimeTableCell();
    SetStatusBar(QString());
    gRun.CreateResult = result;
    if (result == 1 && !HeldFileFault()) {
        const QString hint = QStringLiteral("さらに最適(均等)化を行うには、下記から行って下さい。\r\n"
                                            "・オプション＞作成後の個別調整＞最適化(勤務/休み 交換)\r\n\r\n");
        const Problem p = BuildProblem();
        const QString text = gRestoredNote +
                             optimiser().分散値レポート(p, CurrentRoster(), clock().msecs() - gCreation.StartTick, hint) +
                             QStringLiteral("\r\n") + optimiser().荷重パラメータ表示(p);
        // A fault of the file met on the way (the report's own reads
        // among them) is told at the request's end, in place of the
        // report: no 作成完了 after it.
        if (!HeldFileFault()) {
            MyMsgBox(text, 0, QStringLiteral("作成完了"), 500, 450, 0, QString(), -1, QString(), -1, QString(), -1, -1);
            SetStatusBar(text);
        }
        // The roster is marked unsaved where the run left it (RunEnd).
    }
    gRestoredNote.clear();
    TimeStamp(QStringLiteral("シフト表作成 End"), false);
    SheetUnprotect();
    return told;
}

void 作成後処理(const QString&) { paintRosterSheet(true); }

QString 単勤単休総数情報()
{
    RosterModel& md = gModel;
    int from = 1, to = md.Day_Cnt;
    ReadTimeTable(from, to, true);
    bool any = false;
    for (int m = 1; m <= md.Mem_Rows && !any; ++m)
        for (int d = 1; d <= md.Day_Cnt && !any; ++d) any = md.Time_Table.get(m, d, 0) > 0;
    if (!any) return QString();
    static const char* const captions[] = {"単勤・単休 最少化（高）", "単勤・単休 最少化（低）", "確保優先"};
    const int i = gSettings.確保優先;
    const QString caption = i >= 0 && i <= 2 ? QString::fromUtf8(captions[i]) : QString();
    int end = md.Day_Cnt;
    const qint32 work = RunCountAll(QStringLiteral("勤務"), 1, 1, end);
    end = md.Day_Cnt;
    const qint32 rest = RunCountAll(QStringLiteral("休み"), 1, 1, end);
    return caption + QStringLiteral("\r\n\r\n　単勤総数：") + QString::number(work) + QStringLiteral("\r\n　単休総数：") +
           QString::number(rest) + QStringLiteral("\r\n");
}

void RefreshTimeTableCell()
{
    try {
        const xl::Range c = NamedRange(QStringLiteral("Time_table")).cell(1, 1);
        c.setValue(c.value());
    } catch (...) {
    }
}

void PokeTimeTableCell()
{
    QString text;
    xl::Range c;
    try {
        c = NamedRange(QStringLiteral("Time_Table")).cell(1, 1);
        text = c.text();
    } catch (...) {
    }
    try {
        if (c.isValid()) c.setValue(Value(QStringLiteral(".")));
    } catch (...) {
    }
    try {
        if (c.isValid()) c.setValue(text.isEmpty() ? Value() : Value(text));
    } catch (...) {
    }
}

// --- adjustments from the menus

int AdjConsecutiveDaysOff()
{
    // The optimiser's loops poll the stop request: a close request asks to
    // stop them. As a run on its own state: nothing starts or is edited
    // inside it.
    const RunHold hold(QString(), RunStop::StopRequest);
    RunHost& host = runHost();
    const Problem p = BuildProblem();
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    c.host = &host;
    AdjConsecutiveDaysOff(p, r, c, host);
    for (int m = 1; m <= p.Mem_Rows && !gApp.ShiftUnsaved; ++m)
        for (int d = 1; d <= p.Day_Cnt; ++d)
            if (r.Time_Table.get(m, d, 0) != CurrentRoster().Time_Table.get(m, d, 0)) {
                gApp.ShiftUnsaved = true;  // an adjusted roster is not stored yet
                break;
            }
    Publish(r);
    host.showRoster(p, r, 1, p.Day_Cnt);
    StoreRunContext(c);
    return 0;
}

// --- best-shift restore

int BestShiftList()
{
    const OptimiserHooks& o = optimiser();
    std::vector<std::pair<QString, QString>> c;
    for (int i = 1; i <= o.BestShiftCount(); ++i) c.emplace_back(o.BestShiftValue(i), o.BestShiftMark(i));
    return BestShiftChoice(c);
}

bool RestoreBestShiftNo(int n)
{
    RosterModel& md = gModel;
    bool restored = false;
    if (optimiser().BestShiftCount() > 0) {
        // Closed however the restore ends.
        const ScopedNotice notice(QStringLiteral("No") + QString::number(n) + QStringLiteral("のシフト表復元中・・・"));
        Cal(false, false, false);
        if (const Array2<qint32>* cells = optimiser().BestShiftCells(n)) {
            md.Time_Table = *cells;
            集計配列初期化();
            Array2<Value> block(md.Mem_Rows, md.Day_Cnt);
            for (int m = 1; m <= md.Mem_Rows; ++m)
                for (int d = 1; d <= md.Day_Cnt; ++d) {
                    const qint32 s = md.Time_Table.get(m, d, 0);
                    メンバー集計設定(m, s, d, 1);
                    block(m, d) = s <= 0 ? Value(QString()) : Value(ShiftAbbr(s));
                }
            NamedRange(QStringLiteral("Time_Table")).resize(md.Mem_Rows, md.Day_Cnt).setValues(block);
            restored = true;
            RosterReplaced();
            // The restored candidate is not stored yet: the exit asks.
            gApp.ShiftUnsaved = true;
        }
    }
    return restored;
}

void Sub_mnuRestoreBestTimeTable()
{
    if (optimiser().BestShiftCount() <= 0) {
        MsgBox(QStringLiteral("データがありません！"), btn::OkOnly, TiTle());
        return;
    }
    const ScopedNotice notice(QStringLiteral("ベストシフト 復元処理中・・・"));
    // The sheet is cleared for the candidate: a restore that restores
    // nothing, or fails on the way, puts back the roster shown before with
    // its unsaved mark, as a run that keeps nothing does.
    BeforeRun before;
    before.take();
    bool restored = false;
    try {
        RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
        ClearCounterArrays();
        const int n = BestShiftList();
        restored = RestoreBestShiftNo(n);
    } catch (...) {
        try {
            putBackAndPaint(before);
        } catch (...) {
        }
        throw;
    }
    if (restored) {
        g_bestRestored = true;
        作成後処理(QStringLiteral("成功"));
        optimiser().ShowBestShiftList();
    } else {
        putBackAndPaint(before);
    }
    runHost().setMainWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
}

}  // namespace ros
