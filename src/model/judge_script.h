// The one way the rule checks ask the user's judgement function whether a
// member may take a shift (RunJudgeKinmu). The script engine installs its
// implementation with SetJudgeScript; until one is installed, a database
// whose UserScriptUse is on is told once (NoticeJudgeScriptMissing, called
// by the condition load before any check runs) that the script cannot run,
// and the checks then go on without it.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// The cells a change of member m's cell on day d may move the judgement
// function's answer of.
struct JudgeReach {
    static constexpr int kMaxDays = 16;
    // m's own days other than d (ownDays[0..own)); -1: every day
    int own = 0;
    int ownDays[kMaxDays] = {};
    // the days (d included) on which every other member's cell may be
    // answered otherwise (otherDays[0..others)); -1: every day
    int others = 0;
    int otherDays[kMaxDays] = {};

    // A day more (past kMaxDays days: every day).
    void add(int t) { put(t, ownDays, own); }
    void addOther(int t) { put(t, otherDays, others); }
    void everyOwnDay() { own = -1; }
    void everyOtherDay() { others = -1; }
    bool everything() const { return own < 0 && others < 0; }

private:
    static void put(int t, int* list, int& n)
    {
        if (n < 0) return;
        for (int i = 0; i < n; ++i)
            if (list[i] == t) return;
        if (n == kMaxDays) n = -1;
        else list[n++] = t;
    }
};

class JudgeScript {
public:
    virtual ~JudgeScript() = default;
    // The verdict for member row m taking shift s on day d: "" when allowed,
    // "スクリプトによる制限", "##Cancel##" or "##Error##" (the last two also
    // set StopFlag). raw, when given, receives the function's own value.
    virtual QString judge(int m, int d, qint32 s, Value* raw) = 0;
    // The same on an explicit problem and roster (a candidate of the
    // engine). An implementation that reads the roster overrides it; the
    // default asks judge() above, which sees the loaded model.
    virtual QString judgeOn(const Problem&, const Roster&, int m, int d, qint32 s, Value* raw)
    {
        return judge(m, d, s, raw);
    }
    // The same inside a run: the context's counters are the run's own. The
    // default asks judgeOn above.
    virtual QString judgeInRun(const Problem& p, const Roster& r, const RunContext&, int m, int d, qint32 s, Value* raw)
    {
        return judgeOn(p, r, m, d, s, raw);
    }
    // The cells whose answer may move when member m's cell on day d
    // changes from before to after (the cell in r already holds after;
    // other members' cells on day d may have changed too). The default:
    // any cell.
    virtual void changeReach(const Problem&, const Roster&, int /*m*/, int /*d*/, qint32 /*before*/,
                             qint32 /*after*/, JudgeReach& reach)
    {
        reach.own = -1;
        reach.others = -1;
    }
    // As judge; expanded, when not empty on entry (the editor's test run
    // passes a marker text), receives the script after expansion.
    virtual QString judgeExpanded(int m, int d, qint32 s, Value* raw, QString& /*expanded*/)
    {
        return judge(m, d, s, raw);
    }
};

// Install the implementation (nullptr: none). Not owned.
void SetJudgeScript(JudgeScript* impl);
JudgeScript* CurrentJudgeScript();

// "" at once when use is 0; otherwise the installed judgement, or "" when
// none is installed (after the notice, once).
QString RunJudgeKinmu(qint32 use, int m, int d, qint32 s, Value* raw = nullptr);
// The same with the judge of the run context; "##Cancel##" and "##Error##"
// also raise ctx.StopFlag, and the first "##Error##" is noted in the
// context with its member, day and shift; after it the judge is asked
// nothing more in that context: every question answers "##Error##".
QString RunJudgeKinmu(const Problem& p, const Roster& r, RunContext& ctx, qint32 use, int m, int d, qint32 s,
                      Value* raw = nullptr);
// The same about member m's shift s of day d asked as the rule scans ask
// it: m's cell of day d emptied for the question, whatever it holds (a rule
// that counts the day's cells, such as the empty ones of a group, then
// counts m as the scan of the roster does). r is left as it was.
QString RunJudgeKinmuEmptied(const Problem& p, Roster& r, RunContext& ctx, int m, int d, qint32 s);
// The judgement function reads more than the cell it is asked about (the
// days around it, the member's counts of the month, other members' cells),
// so a change of one cell can make it refuse another cell that it allowed
// before. This asks it again, after member m's cell on day d changed from
// before to what r holds, about every cell whose answer the change can
// move (JudgeScript::changeReach): member m's other days and the other
// members' days that read m's cell, each work shift as the rule scans ask
// it (the cell emptied, its shift the candidate). A cell of m that is
// reserved, or that a sequence requires, counts as refused only when it
// was allowed before the change (the reservations may force a refused
// one); another member's cell, reserved or not, likewise (a refusal the
// change did not make is not this change's). The day of the first cell
// refused, or 0 when none is (and at once when the function is not in
// use).
int JudgeRefusedOtherDay(const Problem& p, Roster& r, RunContext& ctx, int m, int d, qint32 before);
// One cell of a change made of several: member m's cell of day d held
// before, and r holds what it holds now.
struct JudgeCellChange {
    int m = 0;
    int d = 0;
    qint32 before = 0;
};
// At most so many cells at once: an exchange on two days holds four, a
// required chain as many as the days of a period.
constexpr int kMaxJudgeCellChanges = 32;
// The same for several cells changed at once (an exchange, an exchange on
// two days, a required chain with its follow-ups): every cell that any of
// them reaches is asked once, with all of them changed, against the state
// with all of them put back; a cell of a member whose own cell changed
// counts as that member's own. by, when given, receives the index of the
// change that reaches the first refused cell. At most
// kMaxJudgeCellChanges changes.
int JudgeRefusedOtherDay(const Problem& p, Roster& r, RunContext& ctx, const JudgeCellChange* changes, int n,
                         int* by = nullptr);
// The same with the expanded-script argument of the editor's test run.
QString RunJudgeKinmuExpanded(qint32 use, int m, int d, qint32 s, Value* raw, QString& expanded);
inline QString RunJudgeKinmu(qint32 use, int m, int d, qint32 s, Value* raw, QString& text)
{
    text = RunJudgeKinmu(use, m, d, s, raw);
    return text;
}

// With UserScriptUse on and no implementation installed: tells the user
// once that the user script cannot run in this build (NotBuilt) and
// returns false; true otherwise. ResetJudgeScriptNotice lets the next call
// tell again (the start of a creation run).
bool NoticeJudgeScriptMissing();
void ResetJudgeScriptNotice();

}  // namespace ros
