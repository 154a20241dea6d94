// The run-time state of the VBScript interpreter: variables, arrays,
// frames, and the engine's own state with its evaluator, built-ins and
// value rules (VbsEngine::Impl). Internal to src/platform/script.
#pragma once

#include "platform/os/rnd.h"
#include "platform/script/vbs_calendar.h"
#include "platform/script/vbs_syntax.h"
#include "platform/script/vbscript.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <unordered_map>

namespace ros {

namespace vbs {

struct VArr;
struct Var {
    Val v;
    std::shared_ptr<VArr> arr;
    bool isConst = false;
    bool isArray() const { return arr != nullptr; }
};
struct VArr {
    std::vector<int> ub;  // upper bound per dimension (lower bounds are 0)
    std::vector<Var> data;
    bool fixed = false;
    int locks = 0;  // elements passed ByRef to a running call: no ReDim
    // The engine's count of the elements its arrays hold, and this array's
    // part of it (VbsEngine::Impl::hold).
    std::shared_ptr<qint64> held;
    qint64 counted = 0;
    VArr() = default;
    VArr(const VArr&) = delete;
    VArr& operator=(const VArr&) = delete;
    ~VArr()
    {
        if (held) *held -= counted;
    }
};

struct QStrHash {
    size_t operator()(const QString& s) const { return qHash(s); }
};

struct Slot {
    Var own;
    Var* ref = nullptr;  // ByRef argument
    bool declared = false;
    Var& get() { return ref ? *ref : own; }
};
using Scope = std::unordered_map<QString, Slot, QStrHash>;

enum class Flow { Normal, ExitDo, ExitFor, ExitFunc };

struct Frame {
    Scope locals;
    FuncDef* fn = nullptr;
    bool resumeNext = false;
    // arrays whose elements this call holds ByRef: kept alive and locked
    std::vector<std::shared_ptr<VArr>> pins;
};

}  // namespace vbs

using namespace vbs;

struct VbsEngine::Impl {
    ScriptLimits lim;
    std::atomic<int> stop{0};
    std::function<int(const QString&, int, const QString&)> msgBox;
    std::unordered_map<QString, FuncP, QStrHash> funcs;
    Scope globals;
    bool optionExplicit = false;
    std::vector<Frame*> frames;  // frames[0] is the top level
    // The syntax trees of the texts added so far (with slots or without),
    // so that a text added again is not parsed again; forgotten all at once
    // when there are too many.
    struct Parsed {
        std::shared_ptr<Chunk> chunk;
        bool withSlots = false;
    };
    std::unordered_map<QString, Parsed, QStrHash> parsed;
    static constexpr size_t kMaxParsed = 256;
    // The text added last (its characters and tree), and the name run last
    // with its key.
    QString lastText;
    const QChar* lastData = nullptr;
    qsizetype lastSize = -1;
    bool lastSlots = false;
    std::shared_ptr<Chunk> lastChunk;
    QString runName, runKey;
    // The literals of the slots of the text run (see lex).
    std::vector<Val> slotVals;
    // The syntax tree of a text, parsed or known.
    ScriptError chunkOf(const QString& text, bool withSlots, std::shared_ptr<Chunk>* out);
    Frame top;
    StackGuard sg;
    int depth = 0;
    VbRandom rnd;  // Rnd and Randomize: the script's own series
    int locale = 1041;  // GetLocale / SetLocale (the texts stay Japanese)
    // Err
    int errNumber = 0;
    QString errDescription, errSource;
    int curLine = 0, curCol = 0;

    // The elements all arrays of the engine hold (see VArr::held).
    std::shared_ptr<qint64> heldElements = std::make_shared<qint64>(0);

    // ------------------------------------------------ helpers
    void checkStop();
    // Count n more elements of array a, or end the run with error 7 when
    // the arrays would hold more than lim.maxHeldElements.
    void hold(VArr& a, qint64 n);

    [[noreturn]] void err(int n, const QString& text = QString()) { fail(n, curLine, curCol, text); }

    Frame& frame() { return *frames.back(); }

    Var* find(const QString& name);

    Var& declare(const QString& name, bool atTop);

    // A variable to assign to, created when the script has no Option Explicit.
    Var& lvalue(const QString& name);

    static bool isNum(const Value& v);

    // A numeric text as VBScript reads it ("&H1F" too); false otherwise.
    static bool textNumber(const QString& text, double* out);

    double num(const Value& v);

    qint64 toLong(const Value& v);

    bool truth(const Value& v);

    static QString text(const Val& v);
    QString str(const Val& v) { return text(v); }

    static QString realText(double d);
    static QString singleText(double d);

    Val checkedText(QString s);

    // ------------------------------------------------ numeric subtypes
    // The ranks of the numeric subtypes: an operation's result takes the
    // higher rank of its operands and moves up while it does not fit.
    enum Rank { RByte, RInteger, RLong, RSingle, RCurrency, RDouble };

    static Rank rankOf(const Val& v);
    static Rank joinRanks(Rank a, Rank b);

    // A number in the subtype of the rank, or the next that holds it.
    Val sized(double d, Rank r);
    // A whole-number rank for \, Mod, And, Or ...: reals count as Long.
    static Rank wholeRank(Rank r) { return r > RLong ? RLong : r; }

    // A date from a serial (date arithmetic); error 6 outside the range.
    Val dateVal(double serial);

    // Comparison of two values: -1, 0, 1. A literal operand is "hard
    // typed": the other side is read in its type. Between two variables a
    // number is less than a text, as VBScript compares Variants.
    int compare(const Value& a, const Value& b, bool aLit = false, bool bLit = false);

    Val binary(Op op, const Val& a, const Val& b, bool aLit = false, bool bLit = false);

    // ------------------------------------------------ arrays
    static qint64 elementCount(const std::vector<int>& ub);

    std::shared_ptr<VArr> newArray(const std::vector<int>& ub);

    std::vector<int> dims(const std::vector<ExprP>& es);

    // The element named by the index expressions; the indexes are read
    // before the array is looked at, since reading them may run a function
    // that resizes it.
    Var& element(Var& v, const std::vector<ExprP>& args);

    Var copyVar(const Var& v);

    // The variable or element an argument names, read in place (no copy
    // of an array); any other expression is evaluated into scratch.
    const Var& peekVar(const Expr& e, Var& scratch);

    // Err: what an error caught by On Error Resume Next leaves, and Clear.
    void recordErr(const Thrown& t);
    void clearErr();

    // ------------------------------------------------ evaluation
    Var evalVar(const Expr& e);

    // A literal, or a literal with a sign: "hard typed" in a comparison.
    static bool isLiteral(const Expr& e);

    // The element of the array that a call or an element gave.
    Var indexed(const Expr& e);

    Val negate(const Val& a);

    Val eval(const Expr& e);

    Var callOrRead(const Expr& e);

    Var callUser(const FuncDef& f, const std::vector<ExprP>& args);

    // ------------------------------------------------ statements
    Flow execBlock(const Block& b);

    void assign(const Expr& target, Var value);

    Flow exec(const Stmt& s);

    // Null in a condition counts as False.
    bool truthOrNull(const Value& v) { return v.isNull() ? false : truth(v); }

    // ------------------------------------------------ built-in functions
    bool callBuiltin(const Expr& e, Val& out, Var& outVar);

    Val argv(const Expr& e, size_t i) { return eval(*e.args[i]); }
    // An optional argument written (not left out).
    static bool given(const Expr& e, size_t i) { return i < e.args.size() && e.args[i]->k != Expr::Missing; }
    QString textArg(const Expr& e, size_t i);  // Null is error 94
    QDateTime dateTimeOf(const Value& v);
    vbsdate::Interval intervalArg(const Expr& e, size_t i);
    int firstDayArg(const Expr& e, size_t i);
    int firstWeekArg(const Expr& e, size_t i);
    QChar charOfCode(qint64 code);
    std::shared_ptr<VArr> textArray(const QStringList& parts);
    void formatNumber(const Expr& e, Var& o, int kind);
    static int varType(const Val& v);
    static const Val* intrinsic(const QString& name);
    // The names of the built-in functions, one call each.
    static void builtinNames(const std::function<void(const QString&)>& f);
    // Whether a run of the chunk, as the engine holds it now, depends on
    // its slot literals alone.
    bool slotsOnly(const Chunk& c);
    template <typename Add> static void registerNumbers(Add add);
    template <typename Add> static void registerTexts(Add add);
    template <typename Add> static void registerDates(Add add);
    template <typename Add> static void registerOthers(Add add);
};

}  // namespace ros
