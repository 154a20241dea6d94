// The forty built-in functions of the judgement script and their
// expansion into the script text. The expansion replaces every recognised
// call by its value before the script engine sees the text, so the same
// names work alike in VBScript and JavaScript.
#pragma once

#include "model/judge_script.h"
#include "platform/script/script_error.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <atomic>
#include <vector>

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

// The argument text of a call split into its (at most ten) arguments, each
// also read as a number the lenient way.
struct BuiltinArgs {
    QString raw;
    QString args[10];
    double nums[10] = {};
};

// The built-in calls of a script text, found once for every evaluation of
// that text: the expansion run on the text with each call's value left
// open. Where the values leave the calls where they were found (the text
// around a call does not change how the next call is recognised), the
// expanded text of an evaluation is the constant text with each slot
// character replaced by its call's value, and the values are those the
// expansion computes, in the same order and with the same arguments.
class BuiltinTemplate {
public:
    // The slot characters: U+E000 + k stands for call k.
    static constexpr char16_t kSlotFirst = 0xE000;
    static constexpr int kMaxCalls = 0xF8FF - 0xE000 + 1;
    static bool isSlot(QChar c) { return c.unicode() >= kSlotFirst && c.unicode() < kSlotFirst + kMaxCalls; }

    explicit BuiltinTemplate(const QString& text);

    const QString& source() const { return source_; }
    // False when the calls cannot be found once for all evaluations (the
    // text holds slot characters, too many calls, a call right after
    // another, an expansion error): every evaluation expands the text.
    bool usable() const { return usable_; }
    // The expanded text with the slot character of each outermost call.
    const QString& constant() const { return constant_; }
    int calls() const { return static_cast<int>(calls_.size()); }

    // An outermost call in the constant text: its call number, its
    // position, and whether the characters on either side end a literal
    // put there (blanks, operators, brackets, the text's ends).
    struct Site {
        int call = 0;
        qsizetype at = 0;
        bool separate = false;
    };
    const std::vector<Site>& sites() const { return sites_; }
    bool allSeparate() const { return allSeparate_; }

    // Every call's value for the context, in the expansion's order (nested
    // calls before the call around them). False when a stop request came
    // first (values then holds those computed before it).
    bool evaluate(const QString& m, const QString& d, const QString& s, const std::atomic<int>* stop,
                  const BuiltinSource& src, std::vector<QString>& values) const;
    // The same with the context read as numbers already (as EvaluateBuiltin
    // reads its texts).
    bool evaluate(int m, int d, qint32 s, const std::atomic<int>* stop, const BuiltinSource& src,
                  std::vector<QString>& values) const;
    // The values of the outermost calls whose value is a real number (the
    // hours of a month, an average), kept as numbers where the caller
    // needs their texts only now and then: pending[k] set, number[k] the
    // value, and values[k] left null until formatNumbers writes it.
    struct Numbers {
        std::vector<double> number;
        std::vector<unsigned char> pending;
        bool any = false;  // some value is pending
    };
    bool evaluate(int m, int d, qint32 s, const std::atomic<int>* stop, const BuiltinSource& src,
                  std::vector<QString>& values, Numbers& numbers) const;
    // The text of every pending number not written yet, as the expansion
    // writes it (numbers keeps saying which values were numbers).
    static void formatNumbers(std::vector<QString>& values, const Numbers& numbers);
    // Whether the values leave the calls where they were found: none is
    // empty or holds a parenthesis, a backslash or a slot character.
    static bool keepsShape(const std::vector<QString>& values);
    // The same with the pending numbers (whose texts always do) passed over.
    static bool keepsShape(const std::vector<QString>& values, const Numbers& numbers);
    // The expanded text (values that keep the shape).
    QString expand(const std::vector<QString>& values) const;
    // The expansion of the source text done again, taking the values
    // already computed for the calls it meets in the same order with the
    // same arguments (so that no call is evaluated twice) and evaluating
    // the rest: for values that do not keep the shape.
    QString expandAgain(const std::vector<QString>& values, const QString& m, const QString& d, const QString& s,
                        ScriptError* err, const std::atomic<int>* stop, const BuiltinSource& src) const;
    // A column of a line of the constant text as a column of the expanded
    // text (lines are the same in both).
    int expandedColumn(int line, int column, const std::vector<QString>& values) const;

    // Which cells an evaluation of the calls may read member m's cell on
    // day d through, when that cell changes from before to after (and the
    // other members' cells may change on day d too): the days t != d whose
    // evaluation for member m may give other values than before the
    // change, and the days t (d included) whose evaluation for any other
    // member may. Every day when the calls read further than the listed
    // days (the month's counts that the change moves, runs, tallies), or
    // when a call cannot be read for it. An argument given by a nested
    // call stands for any value it may take (ID番号() alone for the member
    // asked about).
    JudgeReach changeReach(int m, int d, qint32 before, qint32 after, const BuiltinSource& src) const;

private:
    struct Call {
        QString name;
        int id = -1;  // the name's place in the list
        QString arg;  // with the slot characters of nested calls
        bool nested = false;
        // The arguments. For a nested call, the slot characters stand in
        // the texts: an argument holding one is known only when evaluated
        // (bit k - 1 of unknown), and one that is ID番号() alone names the
        // member asked about (bit k - 1 of asker, and of unknown), and one
        // that is 勤務番号() alone the kind asked about (candidate); opaque
        // when a nested value may move the arguments' commas (a text value).
        BuiltinArgs split;
        unsigned unknown = 0;
        unsigned asker = 0;
        unsigned candidate = 0;
        bool opaque = false;
        // its value stands in the constant text (no other call reads it)
        // and may be a real number: evaluated as a number where the caller
        // takes numbers
        bool number = false;
    };
    bool evaluateInto(int m, int d, qint32 s, const std::atomic<int>* stop, const BuiltinSource& src,
                      std::vector<QString>& values, Numbers* numbers) const;
    QString argText(const Call& c, const std::vector<QString>& values) const;
    // The arguments of a nested call with the values of the calls in them,
    // as splitting the text with the values in place gives them.
    void nestedArgs(const Call& c, const std::vector<QString>& values, BuiltinArgs& out) const;

    QString source_;
    QString constant_;
    std::vector<Call> calls_;
    std::vector<Site> sites_;
    std::vector<qsizetype> lineStarts_;
    bool usable_ = false;
    bool allSeparate_ = false;
    bool numbers_ = false;  // some call is one whose value may be a number
};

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

// Failing calls during a creation attempt, or in any check of a run (a
// source that names the run), show their box once per name and argument
// text; repeats are logged. ResetBuiltinErrorBoxes forgets them (the start
// of every creation run).
void ResetBuiltinErrorBoxes();

// Reading a number from an argument the lenient way: blanks skipped, the
// longest leading decimal number, 0 when there is none.
double LenientNumber(const QString& s);

}  // namespace ros
