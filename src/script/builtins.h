// The forty built-in functions of the judgement script and their
// expansion into the script text. The expansion replaces every recognised
// call by its value before the script engine sees the text, so the same
// names work alike in VBScript and JavaScript.
#pragma once

#include "platform/script/script_error.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <atomic>

namespace ros {

struct Problem;
struct Roster;
struct RunState;

// What the built-ins of one evaluation read: the problem, roster and run a
// rule check asks about (a run's candidate roster). What it leaves nullptr
// is read from the loaded model and gRun (the script editor's tests).
struct BuiltinSource {
    const Problem* problem = nullptr;
    const Roster* roster = nullptr;
    const RunState* run = nullptr;
};

// The names in recognition order: a name that ends a longer one comes
// after it.
extern const char* const kBuiltinNames[40];

// The built-in whose name ends the text before an opening parenthesis, in
// the list's spelling; "" when none. Only ASCII letters fold; an ASCII
// letter or a double quote just before the name rejects it.
QString MatchBuiltinName(QStringView before);

// Replace every built-in call of the text by its value for the context
// (member row, day index, candidate shift, as decimal texts). With err
// given, nesting beyond the limit, a stop request (stop non-zero) or a text
// beyond the length limit ends the expansion with err set; the text as far
// as expanded is returned.
QString ExpandBuiltins(const QString& text, const QString& m, const QString& d, const QString& s,
                       ScriptError* err = nullptr, const std::atomic<int>* stop = nullptr,
                       const BuiltinSource& src = BuiltinSource{});
constexpr int kMaxExpansionNesting = 64;

// The value text of one call: name as listed (Latin letters fold), the
// argument text after nested calls were replaced, the context texts. A
// name outside the forty gives "". A failing call shows the box "関数エラー"
// and returns the value reached so far.
QString EvaluateBuiltin(const QString& name, const QString& args, const QString& m, const QString& d,
                        const QString& c, const BuiltinSource& src = BuiltinSource{});

// The counts behind 勤務日数 and 勤務回数: member k (a row), with member m's
// cell on day d taken to hold c. s = 0 matches any work shift. They read
// the source's roster (or the loaded one).
int ScriptCountShiftDays(int k, int m, int d, qint32 c, qint32 s, int dayKind,
                         const BuiltinSource& src = BuiltinSource{});
int ScriptCountShiftTimes(int k, int m, int d, qint32 c, qint32 s, int from, int to,
                          const BuiltinSource& src = BuiltinSource{});

// Failing calls during a creation attempt show their box once per name and
// argument text; repeats are logged. ResetBuiltinErrorBoxes forgets them
// (the start of every creation run).
void ResetBuiltinErrorBoxes();

// Reading a number from an argument the lenient way: blanks skipped, the
// longest leading decimal number, 0 when there is none.
double LenientNumber(const QString& s);

}  // namespace ros
