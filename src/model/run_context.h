// The state of one run that is neither the problem nor the roster: the
// run's counters (TrialNo, RetryNo, StaffSecured, ShortageMsg, ... as in
// RunState), the stop flag, the judge script and the random series. See
// problem.h for how it works with the other two types.
#pragma once

#include "common/run_state.h"
#include "model/roster.h"
#include "platform/os/array2.h"
#include "platform/os/rnd.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace ros {

class JudgeScript;
struct RunContext;

// What a run's loops call at their yield points (YieldToEvents): the host
// of the run, which keeps the windows alive and turns the stop button into
// the run's StopFlag. engine/run_host.h derives the whole host from it.
class RunYield {
public:
    virtual ~RunYield() = default;
    virtual void poll(RunContext& c) = 0;
};

// How good a complete roster of a creation pass is (the run keeps the best
// one for a run that ends while retrying): no shortfall first, then fewer
// broken rules, then the smaller day-count deviation.
struct CreationPassRank {
    int shortfall = 0;     // person-days below the requirement
    int broken = 0;        // findings of the rule scans
    double deviation = 0;  // sum of the members' day-count deviations
    bool operator<(const CreationPassRank& o) const
    {
        if ((shortfall == 0) != (o.shortfall == 0)) return shortfall == 0;
        if (broken != o.broken) return broken < o.broken;
        if (deviation != o.deviation) return deviation < o.deviation;
        return shortfall < o.shortfall;
    }
};

// What the candidate table reads of the days before the day being filled,
// counted once when a try of that day begins (those days do not change
// while it runs): per member row the days of each shift number 0..31 and
// the work days, each capped at 8, with their sums over the members; the
// work and rest runs ending the day before; the holiday work days before
// the day and the holidays from the day on.
struct CandidateTallies {
    static constexpr int kKinds = 32;
    int day = 0;  // 0: to be counted
    int rows = 0;
    std::vector<quint8> kind;  // (rows + 1) x kKinds
    std::vector<quint8> work;
    std::array<qint64, kKinds> kindSum{};
    qint64 workSum = 0;
    // WorkRunBefore and RestRunBefore of the day, per member row.
    std::vector<qint32> workRun, restRun;
    std::vector<qint32> holidayBefore;
    std::vector<int> holidaysFrom;
    // What the day's own fill reads of each member row that stays put while
    // the row does: the row's cell of the day when it was counted, the part
    // of the key that the runs before and the next days give (rests
    // following, days on which every kind is impossible), flags
    // (kFillUndecided: the day holds an undecided reservation;
    // kFillRestAhead: the reserved rest run after the day reaches the rest
    // limit with it; kFillRestBefore: so does the rest run before it) and
    // the holiday work days of
    // the period (holidayNow). A row whose cell of the day has changed is
    // counted again: a placement writes the day's cell of every row it
    // touches, later days included. fillDay 0: every row is counted at the
    // next table.
    static constexpr quint8 kFillUndecided = 1, kFillRestAhead = 2, kFillRestBefore = 4;
    int fillDay = 0;
    std::vector<qint32> fillCell, fillKey;
    std::vector<quint8> fillFlags;
    // The answers of the own-row half of the assignment check per member
    // row and shift number (row x kKinds) within the fill, kept while the
    // row is: ownKnown 0 not asked, 1 allowed, 2 refused (ownRefusal), 3
    // refused by the weekly limit.
    std::vector<quint8> ownKnown;
    std::vector<QString> ownRefusal;
    // The shortage note the weekly test wrote when it refused the row on
    // the day (it depends on the row and the day only).
    std::vector<QString> weeklyNote;
    // The holiday work days of the period per member row.
    std::vector<qint32> holidayNow;
};

// The working state of a creation run: the buffers of its tries, kept for
// the run so that no try allocates once they have grown, and what the run
// remembers between its passes.
// The texts of a run's result and warning logs (log_result.txt,
// log_warning.txt) as a pass left them.
struct PassLogs {
    bool kept = false;
    QByteArray result, warning;
};

struct CreationScratch {
    // One try of a day: the roster before it (put back when it fails), and
    // before its kinds were filled (put back when they are filled again).
    Roster snapshot;
    Roster beforeFill;
    // The member choice: (member, ..., key) rows, the sorted (key, row)
    // order and the refusals by member row.
    Array2<qint32> candTable;
    std::vector<std::pair<qint32, int>> candOrder;
    std::vector<std::pair<qint32, int>> candMerge;  // the sort's second buffer
    std::vector<QString> candRefusal;
    CandidateTallies candTallies;
    // The listed members of a required combination.
    std::vector<qint32> combList;
    // The order of the kinds of a try (shift number, key, spare).
    Array2<qint32> shiftOrder;
    std::vector<qint32> kindOrder;
    // The work-day levelling's list of (member, gap) rows, and its sort's
    // (gap, member) rows and second buffer.
    Array2<qint32> levelTable;
    std::vector<std::pair<qint32, int>> levelOrder, levelMerge;
    // The day's column before its tries.
    std::vector<qint32> dayColumn;
    // The day's column as the last failed try left it; element 0 is 1 once
    // a try failed.
    std::vector<qint32> lastTryColumn;
    // The random order of the member rows drawn at every try of a day, from
    // which the member choice starts.
    std::vector<qint16> memberOrder;
    // The member order of the flexible-staff repair of a day.
    std::vector<qint16> flexOrder;
    // What the day being filled leaves for the days after it: per member
    // row the work days already held in the day's week apart from the day
    // itself (the stored previous period included), the empty cells after
    // the day in that week and in the period, and the planned days left
    // apart from the day; and the staff the later days still need (their
    // week's and the period's). Counted once per try (tryStamp), read by
    // every member choice of the try.
    struct Outlook {
        int day = 0;
        quint64 stamp = 0;
        std::vector<qint16> weekHeld, weekFree, periodFree, planLeft;
        int weekNeed = 0, periodNeed = 0;
        int freeSum = 0;  // empty cells from the day on of the members with a plan
        // Raised while a day is filled again because its first fill left
        // the later days short: the later days weigh more.
        int boost = 0;
        std::vector<qint16> dayNeed;  // by day index: the work staff still to place
        // Counted with the rest: by day index from the day on, the staff each
        // work kind (by table position) asks for, at least what the day
        // before asks of the kinds it follows (0 for a rest kind).
        std::vector<qint32> kindNeed;
        // Counted with the rest: the shift number of each table position 1..31.
        std::array<qint32, 32> kindNo{};
        // Counted with the rest: the holders of each kind (by table
        // position) on each day after the day, by day index.
        std::vector<qint16> laterCount;
        // Followed through the member choices of the try: the day's own
        // cells as last seen (tracked: they were), the holders of each kind
        // on the day by table position, the room left in the week and the
        // period with the day's cells as they are, and per member row and
        // kind position whether the member may take the kind (0: not asked,
        // 1: yes, 2: no), which stays while the member's cell of the day is
        // empty (the row is not written before that cell).
        bool tracked = false;
        std::vector<qint32> seenCell;
        std::vector<qint16> dayKindCount;
        int weekRoom = 0, periodRoom = 0;
        std::vector<qint8> mayMemo;
        // By kind position (bit k of ableKnown): how many members with an
        // empty cell of the day may take the kind, counted at its first
        // question in the try and then followed through the cells that
        // changed (member row and the cell it held before), gathered by
        // the tracking.
        quint32 ableKnown = 0;
        std::array<int, 32> able{};
        std::vector<std::pair<int, qint32>> changed;
    } outlook;
    quint64 tryStamp = 0;
    // The places the cycle laid for full teams at its start (LayTeamPlaces).
    int teamPlaces = 0;
    // The warning lines (day, text) a fill of the day wrote, held until the
    // fill is kept: a fill thrown away to fill the day again leaves none.
    std::vector<std::pair<int, QString>> fillWarnings;
    // The text of the run's result log (log_result.txt) as the run wrote it
    // since the log was last emptied.
    QString resultLog;
    // The answer of the demand analysis before the attempt's first cycle
    // ("1": stop).
    QString analysisAnswer;
    // The best complete roster of the run's passes.
    bool bestKept = false;
    int bestPass = 0;
    CreationPassRank bestRank;
    Roster bestRoster;
    PassLogs bestLogs;
    // The best partial roster of the attempt's failed cycles (furthest day
    // reached, then least shortfall), for a run that ends before any pass
    // is complete: its cycle, the day it failed on and its shortfall.
    bool partialKept = false;
    int partialCycle = 0;
    int partialDay = 0;
    int partialShortfall = 0;
    Roster partialRoster;
    PassLogs partialLogs;
    // What the result message says about a roster put back at the end.
    QString restoredNote;
};

// What the optimiser's runs of one run did: for reports and benchmarks.
struct OptimiserCounts {
    qint64 passes = 0;         // optimisation passes
    qint64 keptExchanges = 0;  // scored exchanges kept
    qint64 cpuNs = 0;          // thread CPU time spent in the runs
    bool seen = false;         // an optimiser run started
    // The objective's terms (1..10) and score at the start of the first run
    // and at the end of the last.
    std::array<float, 11> before{};
    float beforeScore = 0;
    std::array<float, 11> after{};
    float afterScore = 0;
};

// What a subsystem above the model keeps for one run and no longer (the
// optimiser with its best-shift candidates): made when the run first asks
// for it, gone with the context.
class RunPart {
public:
    virtual ~RunPart() = default;
};

struct RunContext : RunState {
    // The stop request of the run (gFlags.StopFlag for the windows).
    bool StopFlag = false;
    // The user's judgement function; nullptr when none is installed.
    JudgeScript* judge = nullptr;
    // The run's random series, given by whoever starts the run (two runs
    // never draw from one series). A context that draws without one is a
    // programming error: a debug build stops there, a release build draws
    // from the context's spare series rather than another run's.
    VbRandom* random = nullptr;
    VbRandom spareSeries;
    // By member row, the work days an exchange run may bring a member up to
    // (PlannedDaysOf reads it): the tolerance days of the plan are there to
    // staff the month, so exchanges, which keep each day's staffing, use no
    // more of them than the roster already does. nullptr outside such a run.
    const std::vector<float>* dayCeiling = nullptr;
    // The host polled at the run's yields (at most every 10 ms of the
    // clock, from lastYield); nullptr yields nowhere.
    RunYield* host = nullptr;
    qint64 lastYield = 0;
    // Switches a run changes for its own duration, the problem's settings
    // untouched: the shift-exchange optimiser runs with the work-day
    // adjustment off (DaysAdjustOn).
    bool daysAdjustOff = false;
    // The first check whose judgement script failed ("##Error##"): member
    // row, day and shift; 0 while none has.
    int scriptFailedMember = 0;
    int scriptFailedDay = 0;
    qint32 scriptFailedShift = 0;
    // Counts of the run, for reports and benchmarks.
    qint64 checks = 0;     // assignment checks made
    qint64 exchanges = 0;  // exchanges of two cells made
    // The creation run's working state and the optimiser's counts.
    CreationScratch creation;
    OptimiserCounts optimiser;
    // The run's optimiser and its best-shift candidates (optimiser(c),
    // engine/run_entries.h).
    std::unique_ptr<RunPart> optimiserPart;
    // The exchange check's text of the required members it found missing
    // (read by no one; kept so that the check allocates nothing).
    QString swapDetail;

    // The next number of the series in [0, 1), as MyRnd draws it:
    // 乱数系列 < 0 always takes the next number of the restarted series.
    float rnd(qint32 arg);
    // The run's series (random).
    VbRandom& series();
};

// Whether the work-day adjustment is on for this run: the setting, unless
// the run switched it off.
struct Problem;
bool DaysAdjustOn(const Problem& p, const RunContext& c);

// The shuffles of the random series (random_series.h) drawn from the
// context's series with its 乱数系列: elements 1..n mixed with 2n exchanges.
void Shuffle16(RunContext& ctx, std::vector<qint16>& values, qint32 n);
void Shuffle32(RunContext& ctx, std::vector<qint32>& values, qint32 n);
void RandomPermutation16(RunContext& ctx, std::vector<qint16>& values, qint32 n);

// A context for a run from the process-wide state: gRun, gFlags.StopFlag,
// the installed judge script and the process's random series.
RunContext RunContextFromGlobals();
// The counters and the stop flag back into gRun and gFlags.
void StoreRunContext(const RunContext& ctx);

// The yield of the adapters' context and of RunContextFromGlobals: the
// host installed with setAdapterYield (the run host of the program, which
// engine/run_host.h installs), else pending events at most every 10 ms and
// the windows' stop request (gFlags.StopFlag) into the context's flag.
RunYield& ProcessYield();
void setAdapterYield(RunYield* y);

// The adapters' context: kept in step with gRun, gFlags.StopFlag and the
// installed judge script while one old-signature check runs (RunScope).
RunContext& CurrentRunContext();

// Brings CurrentRunContext() in from the globals for the life of the scope
// and writes it back at its end (the outermost scope only). Used by the
// old-signature adapters; allocates nothing.
class RunScope {
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    RunContext& ctx() { return CurrentRunContext(); }
};

}  // namespace ros
