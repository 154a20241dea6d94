// The creation run headless, as the create button runs it, on a workplace
// file: the ward sample as the build ships it (default), the ward copied five
// times (--ward5: 150 members with their impossible shifts, reservations
// and planned days off, requirements x 5), or any file (--db FILE, keyed
// with the default password and upgraded as at start). No window library:
// questions take a fixed answer, every wait runs on a fake clock.
//
// build/bench/bench_create [--db FILE | --ward5] [--series N] [--attempts K] [--csv OUT] [--day-adjust]
//                           [--log-dir DIR] [--passes N] [--dayoff-passes N] [--converge]
//                           [--weekly N] [--sweep A B] [--roster-out FILE] [--no-script]
//                           [--script vbs|js|FILE]
//
// As the program does, the judgement script engine is installed (a stored
// judgement script takes part in the checks) and the period's holiday list
// is built from the workplace's holidays before the run; --no-script does
// neither (the figures of earlier builds). --script stores a judgement
// script in the copy and switches it on: vbs and js the weekend rule of
// bench/data (a day shift on a Saturday or Sunday refused after a late
// shift, or beyond four such days in the month; the same rule in
// VBScript and in JavaScript), FILE a script of one's own (its language
// from the extension, .vbs or .js). bench/data is that of the source tree
// the build folder was configured from, found at run time from any
// folder (no compile definition names a folder of the tree).
//
// --day-adjust switches the automatic work-day adjustment (勤務日数調整) on
// in the copy before the run; --weekly N writes the weekly work-day limit
// 週間勤務日数上限 N with 基点曜日 0 (weeks from Sunday) into the copy;
// --log-dir DIR keeps log_result.txt and log_warning.txt of the run there.
// --roster-out FILE writes each series' final roster as text into FILE: a
// line "series N", then one line per member row with the shift numbers of
// its days, so that two builds' rosters can be compared with diff.
//
// --sweep A B runs the series A..B (either direction, for example --sweep
// -1 -20) one after another on the same copy, one JSON line per series
// (with "series"), then a summary line {"runs", "complete" (no staffing
// shortfall), "with_broken_rules" (complete with hard_violations > 0),
// "shortfall_total", "cpu_s_median", "cpu_s_p90" (CPU per attempt),
// "refused"}. Every run (each series, each attempt) starts from the same
// fresh sheet and model.
//
// A run that publishes no roster (refused before it starts, such as a
// workplace with more active members than the roster holds, or stopped
// before it made one) prints the program's message on stderr and, for its
// series, the line {"series", "refused": true, "message",
// "cpu_s_per_attempt"} in place of the figures; such a series never counts
// as complete, and the program exits with 3.
//
// The run includes its optimiser passes (最適化休み回数 and 最適化回数 of
// the database; --dayoff-passes N and --passes N override them).
// --converge then goes on with the same moves until a round of rest and
// shift exchanges keeps nothing.
//
// The last line is one JSON object: members, days, attempts,
// cpu_s_per_attempt (the run's CPU, the optimiser included; the fresh
// sheet each run starts from is not counted), cpu_s_total, shortfall
// (person-days below the requirement), members_off_plan, hard_violations
// (from the rule scans), objective_before and objective_after (the score
// when the run's optimiser starts and ends), terms_before and terms_after
// (T1..T10), passes, kept_exchanges, optimiser_cpu_s; with --converge also
// converged_objective, converged_passes, converged_cpu_s; then series,
// auto_retry (自動再挑戦 of the run) and retries (cycles the run began
// again). hard_violations counts what a planner calls a broken rule of the
// finished roster: the rule scans' findings (a required follow-up that a
// forbidden pattern stands in the way of included), the members below a
// minimum count and the weeks over the weekly limit (once per member and
// week; the weekly test's over-plan clause is the fill's guard, not a
// broken rule), never what the reservations force.
#include "support/build_paths.h"
#include "support/roster_quality.h"
#include "common/main_window_services.h"
#include "common/state.h"
#include "engine/creation.h"
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/model_state.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/moves.h"
#include "optimise/optimiser.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "script/judge_engine.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/install.h"
#include "sheet_runs/loaded_optimiser.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "store/holiday_list.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "store/upgrade.h"
#include "alloc_count.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <ctime>

using namespace ros;

namespace {

// Every day of the finished roster filled again by one try from its
// reservations: heap allocations per filled try (the roster is put back
// after).
double allocationsPerDayTry()
{
    RosterModel& md = gModel;
    const Roster kept = CurrentRoster();
    long long allocs = 0;
    int tries = 0;
    for (int round = 0; round < 2; ++round) {  // the first round grows the buffers
        for (int d = md.StartIdx; d <= md.Day_Cnt; ++d) {
            for (int m = 1; m <= md.Mem_Rows; ++m)
                if (md.Reserve_Table.get(m, d, 0) == 0) md.Time_Table(m, d) = 0;
            RecountStatistics();
            const long long before = bench::allocations();
            float filled = 0;
            {
                RunScope scope;
                filled = AllocateDay(CurrentProblem(), CurrentRoster(), scope.ctx(), d, 1);
            }
            if (round == 1 && filled > 0) {
                allocs += bench::allocations() - before;
                ++tries;
            }
            CurrentRoster() = kept;
        }
    }
    std::fprintf(stderr, "days filled again by one try: %d\n", tries);
    return tries > 0 ? static_cast<double>(allocs) / tries : 0;
}

// Questions answered without a window: No where a box asks, OK otherwise;
// the program's own dialogs take their unattended answer.
class BenchUi final : public Ui {
public:
    // The boxes shown since the last clear (what a refused run said).
    QStringList shown;
    int msgBox(const MsgBoxRequest& r) override
    {
        shown << r.prompt;
        const int set = r.buttons & 7;
        if (set == btn::YesNo || set == btn::YesNoCancel) return answer::No;
        return defaultAnswer(r.buttons);
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        if (cancelled) *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A text as a JSON string.
QString jsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) out += QLatin1Char('\\') + ch;
        else if (ch == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (ch == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else if (ch == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (ch.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
        else out += ch;
    }
    return out + QLatin1Char('"');
}

void copyWardFiveTimes()
{
    db::Connection& cn = Cn();
    for (int k = 1; k <= 4; ++k) {
        const Value off(10000 * k);
        cn.execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"並び順\", \"氏名\", \"フリガナ\", \"グループNo\", "
                                  "\"補助GrpNo\", \"予定総勤務時間\") "
                                  "SELECT \"ID\" + ?1, 0, \"並び順\" + ?2, \"氏名\" || ?3, \"フリガナ\", \"グループNo\", "
                                  "\"補助GrpNo\", \"予定総勤務時間\" FROM \"T_名簿\" WHERE \"ID\" < 10000 AND \"除外\" = 0"),
                   {off, Value(100 * k), Value(QString::number(k))});
        cn.execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") "
                                  "SELECT \"ID\" + ?1, \"日付\", \"勤務\" FROM \"T_Work_不可\" WHERE \"ID\" < 10000"),
                   {off});
        cn.execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") "
                                  "SELECT \"ID\" + ?1, \"日付\", \"勤務\" FROM \"T_Work_予約\" WHERE \"ID\" < 10000"),
                   {off});
        cn.execute(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\", \"許容日数\") "
                                  "SELECT \"Id\" + ?1, \"予定休み数\", \"許容日数\" FROM \"T_Work_予定休み数\" WHERE \"Id\" < 10000"),
                   {off});
    }
    cn.execute(QStringLiteral("UPDATE \"T_Work_要員\" SET \"人数\" = \"人数\" * 5"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    // The run shows and asks through the sheet host, as started from the workbook.
    installSheetRuns();
    QString dbFile;
    bool ward5 = false;
    qint32 series = -1;
    int attempts = 1;
    QString csvOut;
    bool dayAdjust = false;
    QString logDir;
    int passes = -1, dayoffPasses = -1;
    bool converge = false;
    int weekly = -1;
    bool sweep = false;
    qint32 sweepFrom = 0, sweepTo = 0;
    QString rosterOut;
    bool withScript = true;
    QString scriptChoice;
    const QStringList args = qapp.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QStringLiteral("--db")) dbFile = next();
        else if (a == QStringLiteral("--ward5")) ward5 = true;
        else if (a == QStringLiteral("--series")) series = next().toInt();
        else if (a == QStringLiteral("--attempts")) attempts = std::max(1, next().toInt());
        else if (a == QStringLiteral("--csv")) csvOut = next();
        else if (a == QStringLiteral("--day-adjust")) dayAdjust = true;
        else if (a == QStringLiteral("--log-dir")) logDir = next();
        else if (a == QStringLiteral("--passes")) passes = std::max(0, next().toInt());
        else if (a == QStringLiteral("--dayoff-passes")) dayoffPasses = std::max(0, next().toInt());
        else if (a == QStringLiteral("--converge")) converge = true;
        else if (a == QStringLiteral("--weekly")) weekly = std::max(0, next().toInt());
        else if (a == QStringLiteral("--roster-out")) rosterOut = next();
        else if (a == QStringLiteral("--no-script")) withScript = false;
        else if (a == QStringLiteral("--script")) scriptChoice = next();
        else if (a == QStringLiteral("--sweep")) {
            sweep = true;
            sweepFrom = next().toInt();
            sweepTo = next().toInt();
        }
        else {
            std::fprintf(stderr, "usage: bench_create [--db FILE | --ward5] [--series N] [--attempts K] [--csv OUT] [--day-adjust] "
                                 "[--log-dir DIR] [--passes N] [--dayoff-passes N] [--converge] [--weekly N] [--sweep A B] [--roster-out FILE] "
                                 "[--no-script] [--script vbs|js|FILE]\n");
            return 2;
        }
    }
    // The judgement script to store: its text and language.
    QString scriptText, scriptLang;
    if (!scriptChoice.isEmpty()) {
        if (!withScript) {
            std::fprintf(stderr, "--script and --no-script exclude each other\n");
            return 2;
        }
        QString file = scriptChoice;
        if (scriptChoice == QStringLiteral("vbs") || scriptChoice == QStringLiteral("js"))
            file = BuildSourceDir(u"/bench/data/weekend_rule.") + scriptChoice;
        if (file.endsWith(QStringLiteral(".vbs"), Qt::CaseInsensitive)) scriptLang = QStringLiteral("VBScript");
        else if (file.endsWith(QStringLiteral(".js"), Qt::CaseInsensitive)) scriptLang = QStringLiteral("JavaScript");
        QFile f(file);
        if (scriptLang.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no judgement script at %s (vbs, js, or a .vbs or .js file)\n", qPrintable(file));
            return 2;
        }
        scriptText = QString::fromUtf8(f.readAll());
    }
    const QString sample = BuildAppDir(u"/rezevu/病棟_30名.mdb");  // the build's pristine copy
    const QString source = dbFile.isEmpty() ? sample : QFileInfo(dbFile).absoluteFilePath();
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "no workplace file at %s\n", qPrintable(source));
        return 1;
    }

    QTemporaryDir tmp;
    FakeClock fake;
    ScopedClock scoped(&fake);
    BenchUi benchUi;
    ScopedUi ui(&benchUi);
    gPaths.MyPath = tmp.path();
    QDir(tmp.path()).mkpath(QStringLiteral("log"));
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("bench.mdb");
    gPaths.Db_Password = DefaultDbPassword();
    QFile::copy(source, CurrentDbFile());
    QFile::setPermissions(CurrentDbFile(), QFile::ReadOwner | QFile::WriteOwner);
    QString path = CurrentDbFile();
    if (OpenCn(path)) {
        std::fprintf(stderr, "cannot open %s with the default password\n", qPrintable(source));
        return 1;
    }
    if (AddTableField() != 0) {
        std::fprintf(stderr, "the database could not be upgraded\n");
        return 1;
    }
    if (OpenCn()) return 1;
    if (ward5 && dbFile.isEmpty()) copyWardFiveTimes();
    PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(series));
    if (dayAdjust) PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), Value(-1));
    if (weekly >= 0) {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("週間勤務日数上限"), Value(weekly));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("基点曜日"), Value(0));
    }
    if (passes >= 0) PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化回数"), Value(passes));
    if (dayoffPasses >= 0) PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化休み回数"), Value(dayoffPasses));
    if (!scriptText.isEmpty()) {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value(scriptLang));
        PutDt(QStringLiteral("T_基本設定"),
              scriptLang == QStringLiteral("VBScript") ? QStringLiteral("UserScriptVB") : QStringLiteral("UserScriptJS"),
              Value(scriptText));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(1));
    }
    if (withScript) {
        // The holiday list of the period, as the program's refresh builds it.
        const qint32 year = static_cast<qint32>(cellInt(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), true)));
        const qint32 month = static_cast<qint32>(cellInt(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), true)));
        休日リスト作成(gModel.Holiday_List, year, month);
        InstallJudgeScript();
    }
    OpenRosterWorkbook();
    InstallOptimiser();
    if (!rosterOut.isEmpty()) QFile::remove(rosterOut);
    // Every run starts from the same sheet and model: a fresh roster
    // workbook and the roster as it stood before the first run, so that a
    // run that publishes nothing shows what it started from, never what
    // the series before it made.
    const Roster startRoster = CurrentRoster();
    const auto freshStart = [&]() {
        ReleaseXlApps();
        OpenRosterWorkbook();
        CurrentRoster() = startRoster;
    };

    // One series: the run (attempts times), the convergence when asked, the
    // figures; its JSON line printed. Returns the figures for the summary.
    struct SeriesFigures {
        double cpuPerAttempt = 0;
        int shortfall = 0;
        int hard = 0;
        bool refused = false;  // a run published nothing
    };
    const auto runSeries = [&](qint32 ser, bool withSeries) {
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(ser));
        ResetOptimiserStats();
        // CPU of the runs alone: the fresh sheet each starts from is the
        // bench's own preparation (the program opens its sheet once).
        double total = 0;
        bool published = true;
        QStringList said;
        for (int k = 0; k < attempts; ++k) {
            freshStart();
            benchUi.shown.clear();
            gRun.乱数系列 = ser;
            const double start = cpuSeconds();
            cmd勤務表作成_Click();
            total += cpuSeconds() - start;
            if (!LastRunPublished()) {
                published = false;
                said = benchUi.shown;
            }
        }
        if (!published) {
            // Refused (or stopped before it made a roster): the program's
            // own message, and no figures of a roster it did not make.
            const QString message = said.join(QStringLiteral("\n"));
            std::fprintf(stderr, "series %d: the run published no roster%s%s\n", ser, message.isEmpty() ? "" : ": ",
                         qPrintable(message));
            std::printf("{\"series\": %d, \"refused\": true, \"message\": %s, \"cpu_s_per_attempt\": %.3f}\n", ser,
                        qPrintable(jsonString(message)), total / attempts);
            std::fflush(stdout);
            if (!rosterOut.isEmpty()) {
                QFile f(rosterOut);
                if (f.open(QIODevice::WriteOnly | QIODevice::Append)) QTextStream(&f) << "series " << ser << " refused\n";
            }
            SeriesFigures refused;
            refused.cpuPerAttempt = total / attempts;
            refused.refused = true;
            return refused;
        }
        const qint32 retries = gRun.RetryNo;
        const OptimiserStats st = optimiserStats();

        // The same moves until a round keeps nothing.
        float converged = 0;
        qint64 convergedPasses = 0;
        double convergedCpu = 0;
        if (converge) {
            const double c0 = cpuSeconds();
            RunScope scope;
            OptimiseRun o(CurrentProblem(), CurrentRoster(), scope.ctx());
            scope.ctx().CreateResult = 1;
            for (int round = 0; round < 1000; ++round) {
                const qint64 kept = o.kept;
                OptimizeDayOffSwapCore(o, 1, false);
                OptimizePass(o, gModel.Day_Cnt, o.score());
                if (o.kept == kept) break;
            }
            converged = o.score();
            convergedPasses = o.passes;
            convergedCpu = cpuSeconds() - c0;
        }

        const bench::Quality q = bench::MeasureQuality(true);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
            // Per member: ID, planned work days, work-day value, deviation.
            for (int m = 1; m <= gModel.Mem_Rows; ++m)
                std::fprintf(stderr, "%d\t%.1f\t%.1f\t%.1f\n", MemberIdOf(m), PlannedDaysOf(m),
                             gModel.Member_DaySum[static_cast<size_t>(m)], WorkDayDeviation(m));
            std::fprintf(stderr, "%s\n", qPrintable(bench::QualityReport(true)));
            std::fprintf(stderr, "heap allocations per day try: %.1f\n", allocationsPerDayTry());
        } else if (q.hardViolations > 0 && qEnvironmentVariableIsSet("BENCH_FINDINGS")) {
            std::fprintf(stderr, "series %d:\n%s\n", ser, qPrintable(bench::QualityReport(true)));
        }
        if (!csvOut.isEmpty()) {
            QFile f(withSeries ? csvOut + QStringLiteral(".") + QString::number(ser) : csvOut);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                QTextStream out(&f);
                out << bench::RosterCsv();
            }
        }
        if (!rosterOut.isEmpty()) {
            QFile f(rosterOut);
            if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
                QTextStream out(&f);
                out << "series " << ser << "\n";
                for (int m = 1; m <= gModel.Mem_Rows; ++m) {
                    for (int d = 1; d <= gModel.Day_Cnt; ++d) out << (d > 1 ? " " : "") << gModel.Time_Table.get(m, d, 0);
                    out << "\n";
                }
            }
        }
        if (!logDir.isEmpty()) {
            // The run's logs kept beside the roster (the program folder is
            // temporary).
            const QString dir = withSeries ? QDir(logDir).filePath(QString::number(ser)) : logDir;
            QDir().mkpath(dir);
            for (const char* name : {"log_result.txt", "log_warning.txt"}) {
                const QString target = QDir(dir).filePath(QString::fromLatin1(name));
                QFile::remove(target);
                QFile::copy(QDir(LogFolder()).filePath(QString::fromLatin1(name)), target);
            }
        }
        const auto termList = [](const ObjectiveTerms& t) {
            QString out = QStringLiteral("[");
            for (int i = 1; i <= 10; ++i) {
                if (i > 1) out += QStringLiteral(", ");
                out += QString::number(static_cast<double>(t.t[static_cast<size_t>(i)]), 'g', 9);
            }
            return out + QLatin1Char(']');
        };
        QString convergedJson;
        if (converge)
            convergedJson = QStringLiteral(", \"converged_objective\": %1, \"converged_passes\": %2, \"converged_cpu_s\": %3")
                                .arg(static_cast<double>(converged), 0, 'g', 9)
                                .arg(convergedPasses)
                                .arg(convergedCpu, 0, 'f', 3);
        std::printf("{\"members\": %d, \"days\": %d, \"attempts\": %d, \"cpu_s_per_attempt\": %.3f, \"cpu_s_total\": %.3f, "
                    "\"shortfall\": %d, \"members_off_plan\": %d, \"hard_violations\": %d, "
                    "\"objective_before\": %.9g, \"objective_after\": %.9g, \"terms_before\": %s, \"terms_after\": %s, "
                    "\"passes\": %lld, \"kept_exchanges\": %lld, \"optimiser_cpu_s\": %.3f%s, "
                    "\"series\": %d, \"auto_retry\": %s, \"retries\": %d}\n",
                    gModel.Mem_Rows, gModel.Day_Cnt, attempts, total / attempts, total, q.shortfall, q.membersOffPlan,
                    q.hardViolations, static_cast<double>(st.before.score), static_cast<double>(st.after.score),
                    qPrintable(termList(st.before)), qPrintable(termList(st.after)), static_cast<long long>(st.passes),
                    static_cast<long long>(st.keptExchanges), static_cast<double>(st.cpuNs) / 1e9, qPrintable(convergedJson),
                    ser, gSettings.Sw_自動再挑戦 ? "true" : "false", retries);
        std::fflush(stdout);
        return SeriesFigures{total / attempts, q.shortfall, q.hardViolations, false};
    };

    int exitCode = 0;
    if (!sweep) {
        if (runSeries(series, false).refused) exitCode = 3;
    } else {
        std::vector<SeriesFigures> all;
        const int step = sweepTo >= sweepFrom ? 1 : -1;
        for (qint32 n = sweepFrom;; n += step) {
            all.push_back(runSeries(n, true));
            if (n == sweepTo) break;
        }
        int complete = 0, broken = 0, shortfall = 0, refused = 0;
        std::vector<double> cpu;
        for (const SeriesFigures& f : all) {
            cpu.push_back(f.cpuPerAttempt);
            // A series whose run published nothing is never complete.
            if (f.refused) {
                ++refused;
                continue;
            }
            if (f.shortfall == 0) ++complete;
            if (f.shortfall == 0 && f.hard > 0) ++broken;
            shortfall += f.shortfall;
        }
        if (refused > 0) exitCode = 3;
        std::sort(cpu.begin(), cpu.end());
        // The median (mean of the middle two for an even count) and the
        // 90th percentile (nearest rank).
        const size_t n = cpu.size();
        const double median = n % 2 == 1 ? cpu[n / 2] : (cpu[n / 2 - 1] + cpu[n / 2]) / 2;
        const size_t rank = static_cast<size_t>(std::ceil(0.9 * static_cast<double>(n)));
        const double p90 = cpu[std::min(n, std::max<size_t>(rank, 1)) - 1];
        std::printf("{\"runs\": %zu, \"complete\": %d, \"with_broken_rules\": %d, \"shortfall_total\": %d, "
                    "\"cpu_s_median\": %.3f, \"cpu_s_p90\": %.3f, \"refused\": %d}\n",
                    n, complete, broken, shortfall, median, p90, refused);
    }
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return exitCode;
}
