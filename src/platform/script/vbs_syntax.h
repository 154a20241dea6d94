// The pieces of the VBScript interpreter shared by its files: errors,
// tokens, values with their VBScript subtype, the syntax tree, and the
// lexer and parser entries. Internal to src/platform/script.
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace ros::vbs {


// ---------------------------------------------------------------- errors

struct Thrown {
    ScriptError e;
    QString source;  // Err.Source; empty: the interpreter's own
};

[[noreturn]] inline void fail(int number, int line = 0, int col = 0, const QString& text = QString())
{
    ScriptError e;
    e.number = number;
    e.text = text.isEmpty() ? vbsErrorText(number) : text;
    e.line = line;
    e.column = col;
    throw Thrown{e, QString()};
}

[[noreturn]] inline void failFatal(int number, const QString& text)
{
    ScriptError e;
    e.number = number;
    e.text = text;
    e.fatal = true;
    throw Thrown{e, QString()};
}

// The native stack in use since the engine was entered.
struct StackGuard {
    const char* base = nullptr;
    qint64 limit = 0;
    qint64 used() const
    {
        char here = 0;
        const qint64 d = base - &here;
        return d < 0 ? -d : d;
    }
};

// ---------------------------------------------------------------- tokens

enum class T { End, NewLine, Ident, Int, Real, Str, Op, Date, Slot };

struct Token {
    T t = T::End;
    QString text;  // identifier as written, operator, string contents
    QString key;   // identifier lower-cased
    qint64 i = 0;
    double r = 0;
    bool small = false;  // a whole literal of the Integer range
    QDateTime dt;        // a date literal
    int line = 1, col = 1;
};

// With slots, a character U+E000 + k outside strings, dates and comments
// is the token Slot (i = k): a literal supplied per run. One inside a
// string or a date is a syntax error.
constexpr char16_t kSlotFirst = 0xE000;
constexpr char16_t kSlotLast = 0xF8FF;
std::vector<Token> lex(const QString& s, bool withSlots = false);

// ---------------------------------------------------------------- values

// The subtypes of VBScript that Value does not keep apart: whole numbers
// are Long and reals Double unless marked.
enum class Sub : quint8 { None, Integer, Byte, Single, Currency };

// A value of the interpreter: Value and its subtype.
struct Val : Value {
    Sub sub = Sub::None;
    Val() = default;
    Val(const Value& v, Sub s = Sub::None) : Value(v), sub(s) {}
    Val(Value&& v, Sub s = Sub::None) : Value(std::move(v)), sub(s) {}
};

inline Val integerVal(qint64 i) { return Val(Value(i), Sub::Integer); }

// ---------------------------------------------------------------- syntax tree

struct Expr;
using ExprP = std::unique_ptr<Expr>;

enum class Op {
    Pow, Neg, Mul, Div, IDiv, Mod, Add, Sub, Cat, Eq, Ne, Lt, Gt, Le, Ge, Not, And, Or, Xor, Eqv, Imp
};

struct Expr {
    // Index: the element args of the array that a (a call's value) gives
    // Missing: an argument left out, f(a, , c)
    enum K { Lit, Call, Unary, Binary, ErrProp, Index, Missing } k = Lit;
    int line = 0, col = 0;
    Val lit;
    int slot = -1;  // Lit: the literal is slot k of the run (see lex)
    QString name;  // Call: lower-cased name; ErrProp: property
    bool parens = false;  // Call written with an argument list
    bool wrapped = false;  // written in parentheses of its own: passed by value
    std::vector<ExprP> args;
    ExprP a, b;
    Op op = Op::Add;
};

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

struct Decl {
    QString name;
    std::vector<ExprP> dims;
    bool array = false;
    ExprP value;  // Const
};

struct CaseItem {
    int kind = 0;  // 0 value, 1 range, 2 Is <op>
    Op op = Op::Eq;
    ExprP a, b;
};
struct CaseClause {
    std::vector<CaseItem> items;  // empty: Case Else
    Block body;
};

struct Stmt {
    enum K {
        Dim, ReDim, Const, Assign, CallS, If, Select, For, ForEach, Do, While, Exit, OnErrResume, OnErrGoto0,
        ErrClear, ErrRaise, Randomize, Erase
    } k = CallS;
    int line = 0, col = 0;
    std::vector<Decl> decls;
    bool preserve = false;
    ExprP target, value, e1, e2, e3;
    QString var;
    std::vector<std::pair<ExprP, Block>> branches;  // If: conditions and blocks
    Block body, elseBody;
    bool hasElse = false;
    std::vector<CaseClause> cases;
    int preKind = 0, postKind = 0;  // Do: 0 none, 1 While, 2 Until
    int exitKind = 0;               // 1 Do, 2 For, 3 Function, 4 Sub
    std::vector<ExprP> args;
};

struct Param {
    QString name;
    bool byVal = false;
};

struct FuncDef {
    QString name;  // lower-cased
    bool isSub = false;
    std::vector<Param> params;
    Block body;
};
using FuncP = std::shared_ptr<FuncDef>;

struct Chunk {
    std::vector<FuncP> funcs;
    Block top;
    bool optionExplicit = false;
    // Whether a run depends on the slot literals alone (-1: not looked at
    // yet); see VbsEngine::runDependsOnSlotsOnly.
    mutable int slotsOnly = -1;
};

// Parse a text into its functions and top-level statements; the error of
// the first fault otherwise.
ScriptError parseText(const QString& text, const ScriptLimits& lim, StackGuard& sg, std::atomic<int>* stop,
                      Chunk* out, bool withSlots = false);

// The value of a literal text as the parser makes it: a whole text that is
// one number (no sign), True/False or one string literal. False otherwise.
bool literalValue(const QString& text, Val* out);

}  // namespace ros::vbs
