#include "platform/script/vbscript.h"

#include "platform/os/clock.h"
#include "platform/os/encoding.h"
#include "platform/os/rnd.h"
#include "platform/os/vb.h"
#include "platform/script/vbs_calendar.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace ros {

QString vbsErrorText(int n)
{
    switch (n) {
    case 5: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case 6: return QStringLiteral("オーバーフローしました。");
    case 7: return QStringLiteral("メモリが不足しています。");
    case 9: return QStringLiteral("インデックスが有効範囲にありません。");
    case 10: return QStringLiteral("この配列は固定されているか、または一時的にロックされています。");
    case 11: return QStringLiteral("0 で除算しました。");
    case 13: return QStringLiteral("型が一致しません。");
    case 14: return QStringLiteral("文字列領域が不足しています。");
    case 28: return QStringLiteral("スタック領域が不足しています。");
    case 35: return QStringLiteral("Sub または Function が定義されていません。");
    case 92: return QStringLiteral("For ループが初期化されていません。");
    case 94: return QStringLiteral("Null の使い方が不正です。");
    case 424: return QStringLiteral("オブジェクトがありません。");
    case 429: return QStringLiteral("ActiveX コンポーネントはオブジェクトを作成できません。");
    case 450: return QStringLiteral("引数の数が一致していません。または不正なプロパティを指定しています。");
    case 500: return QStringLiteral("変数が定義されていません。");
    case 501: return QStringLiteral("代入できません。");
    case 1002: return QStringLiteral("構文エラーです。");
    case 1005: return QStringLiteral("'(' がありません。");
    case 1006: return QStringLiteral("')' がありません。");
    case 1010: return QStringLiteral("識別子がありません。");
    case 1011: return QStringLiteral("'=' がありません。");
    case 1013: return QStringLiteral("数値が不正です。");
    case 1014: return QStringLiteral("'End' がありません。");
    case 1024: return QStringLiteral("ステートメントがありません。");
    case 1025: return QStringLiteral("ステートメントの末尾が不正です。");
    case 1032: return QStringLiteral("無効な文字です。");
    case 1033: return QStringLiteral("文字列定数が終了していません。");
    case 1041: return QStringLiteral("名前が再定義されています。");
    case scriptstop::TimeLimit: return QStringLiteral("スクリプトの実行時間が上限を超えたため中止しました。");
    case scriptstop::StopRequest: return QStringLiteral("中止の要求によりスクリプトを中止しました。");
    default: return QString();
    }
}

namespace {

// ---------------------------------------------------------------- errors

struct Thrown {
    ScriptError e;
};

[[noreturn]] void fail(int number, int line = 0, int col = 0, const QString& text = QString())
{
    ScriptError e;
    e.number = number;
    e.text = text.isEmpty() ? vbsErrorText(number) : text;
    e.line = line;
    e.column = col;
    throw Thrown{e};
}

[[noreturn]] void failFatal(int number, const QString& text)
{
    ScriptError e;
    e.number = number;
    e.text = text;
    e.fatal = true;
    throw Thrown{e};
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

// ---------------------------------------------------------------- lexer

enum class T { End, NewLine, Ident, Int, Real, Str, Op, Date };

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

bool isIdentStart(QChar c)
{
    if (c.isHighSurrogate() || c.isLowSurrogate()) return false;
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c.unicode() > 127 && c.isLetter());
}
bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_' ||
           (c.unicode() > 127 && (c.isLetterOrNumber() || c.isMark()) && !c.isSurrogate());
}

std::vector<Token> lex(const QString& s)
{
    std::vector<Token> out;
    int line = 1;
    qsizetype lineStart = 0;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](T t, qsizetype start) {
        Token k;
        k.t = t;
        k.line = line;
        k.col = static_cast<int>(start - lineStart) + 1;
        out.push_back(std::move(k));
        return &out.back();
    };
    auto newline = [&]() {
        // CR LF, LF or CR
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
        ++i;
        ++line;
        lineStart = i;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xFEFF)) { ++i; continue; }
        if (c == u'\r' || c == u'\n') {
            push(T::NewLine, i);
            newline();
            continue;
        }
        if (c == u':') { push(T::NewLine, i); ++i; continue; }
        if (c == u'\'') {
            while (i < n && s[i] != u'\r' && s[i] != u'\n') ++i;
            continue;
        }
        if (c == u'_') {
            // line continuation: " _" then blanks and a line end
            qsizetype j = i + 1;
            while (j < n && (s[j] == u' ' || s[j] == u'\t')) ++j;
            if (j < n && (s[j] == u'\r' || s[j] == u'\n')) {
                i = j;
                if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
                ++i;
                ++line;
                lineStart = i;
                continue;
            }
            fail(1032, line, static_cast<int>(i - lineStart) + 1);
        }
        if (isIdentStart(c)) {
            const qsizetype st = i;
            while (i < n && isIdentChar(s[i])) ++i;
            const QString word = s.mid(st, i - st);
            const QString key = word.toLower();
            if (key == u"rem") {
                while (i < n && s[i] != u'\r' && s[i] != u'\n') ++i;
                continue;
            }
            Token* k = push(T::Ident, st);
            k->text = word;
            k->key = key;
            continue;
        }
        if ((c >= u'0' && c <= u'9') || (c == u'.' && i + 1 < n && s[i + 1] >= u'0' && s[i + 1] <= u'9')) {
            const qsizetype st = i;
            bool real = false;
            while (i < n && s[i] >= u'0' && s[i] <= u'9') ++i;
            if (i < n && s[i] == u'.') {
                real = true;
                ++i;
                while (i < n && s[i] >= u'0' && s[i] <= u'9') ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
                if (j < n && s[j] >= u'0' && s[j] <= u'9') {
                    real = true;
                    i = j;
                    while (i < n && s[i] >= u'0' && s[i] <= u'9') ++i;
                }
            }
            if (i < n && isIdentStart(s[i])) fail(1025, line, static_cast<int>(i - lineStart) + 1);
            const QString num = s.mid(st, i - st);
            bool ok = false;
            const double d = num.toDouble(&ok);
            if (!ok || !std::isfinite(d)) fail(6, line, static_cast<int>(st - lineStart) + 1);
            if (!real && d <= 2147483647.0) {
                Token* k = push(T::Int, st);
                k->i = num.toLongLong();
                k->small = k->i <= 32767;
            } else {
                Token* k = push(T::Real, st);
                k->r = d;
            }
            continue;
        }
        if (c == u'&' && i + 1 < n && (s[i + 1] == u'h' || s[i + 1] == u'H')) {
            const qsizetype st = i;
            i += 2;
            qsizetype hs = i;
            while (i < n && isxdigit(s[i].unicode() < 128 ? static_cast<int>(s[i].unicode()) : 0)) ++i;
            if (i == hs || i - hs > 8) fail(1013, line, static_cast<int>(st - lineStart) + 1);
            if (i < n && s[i] == u'&') ++i;
            const bool longMark = s[i - 1] == u'&';
            const quint32 u = s.mid(hs, i - hs).remove(u'&').toUInt(nullptr, 16);
            Token* k = push(T::Int, st);
            // up to four digits without a trailing & is an Integer
            k->small = !longMark && u <= 0xFFFF;
            k->i = k->small ? static_cast<qint16>(u) : static_cast<qint32>(u);
            continue;
        }
        if (c == u'#') {
            // a date literal: #2026/03/01#, #3/1/2026 9:00#, #9:30 PM#
            const qsizetype st = i;
            qsizetype j = i + 1;
            while (j < n && s[j] != u'#' && s[j] != u'\r' && s[j] != u'\n') ++j;
            const int col = static_cast<int>(st - lineStart) + 1;
            if (j >= n || s[j] != u'#')
                fail(1032, line, col, vbsErrorText(1032) + QStringLiteral("（日付リテラルの # が閉じていません）"));
            const QStringView body = QStringView(s).mid(i + 1, j - i - 1);
            QDateTime dt;
            if (!vbsdate::parseDateText(body, clock().now().date().year(), &dt))
                fail(1032, line, col,
                     vbsErrorText(1032) + QStringLiteral("（日付として読めません: #%1#）").arg(body.left(40).toString()));
            Token* k = push(T::Date, st);
            k->dt = dt;
            i = j + 1;
            continue;
        }
        if (c == u'"') {
            const qsizetype st = i;
            QString val;
            ++i;
            for (;;) {
                if (i >= n || s[i] == u'\r' || s[i] == u'\n') fail(1033, line, static_cast<int>(st - lineStart) + 1);
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') { val += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                val += s[i++];
            }
            Token* k = push(T::Str, st);
            k->text = val;
            continue;
        }
        static const char* const two[] = {"<>", "<=", ">=", "=<", "=>"};
        if (i + 1 < n) {
            bool found = false;
            for (const char* t : two) {
                if (s[i] == QChar(t[0]) && s[i + 1] == QChar(t[1])) {
                    Token* k = push(T::Op, i);
                    k->text = QString::fromLatin1(t);
                    if (k->text == u"=<") k->text = QStringLiteral("<=");
                    if (k->text == u"=>") k->text = QStringLiteral(">=");
                    i += 2;
                    found = true;
                    break;
                }
            }
            if (found) continue;
        }
        if (QStringView(u"()=,.<>+-*/\\^&").contains(c)) {
            Token* k = push(T::Op, i);
            k->text = QString(c);
            ++i;
            continue;
        }
        fail(1032, line, static_cast<int>(i - lineStart) + 1);
    }
    Token e;
    e.t = T::End;
    e.line = line;
    e.col = static_cast<int>(n - lineStart) + 1;
    out.push_back(e);
    return out;
}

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

Val integerVal(qint64 i) { return Val(Value(i), Sub::Integer); }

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
        ErrClear, ErrRaise, Randomize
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
};

// ---------------------------------------------------------------- parser

class Parser {
public:
    Parser(std::vector<Token>&& toks, const ScriptLimits& lim, StackGuard& sg, std::atomic<int>* stop)
        : t_(std::move(toks)), lim_(lim), sg_(sg), stop_(stop) {}

    Chunk parseAll()
    {
        Chunk c;
        skipNewLines();
        if (isKw("option")) {
            next();
            expectKw("explicit");
            c.optionExplicit = true;
            endOfStatement();
        }
        while (cur().t != T::End) {
            skipNewLines();
            if (cur().t == T::End) break;
            if (isKw("function") || isKw("sub") ||
                ((isKw("public") || isKw("private")) && (peekKw(1, "function") || peekKw(1, "sub")))) {
                if (isKw("public") || isKw("private")) next();
                c.funcs.push_back(parseFunc());
                continue;
            }
            if (isKw("option")) fail(1002, cur().line, cur().col);
            c.top.push_back(parseStatement());
        }
        return c;
    }

private:
    std::vector<Token> t_;
    size_t p_ = 0;
    const ScriptLimits& lim_;
    StackGuard& sg_;
    std::atomic<int>* stop_;
    int depth_ = 0;
    FuncDef* inFunc_ = nullptr;
    int loopDo_ = 0, loopFor_ = 0;

    struct Nest {
        Parser& p;
        explicit Nest(Parser& pp) : p(pp)
        {
            if (++p.depth_ > p.lim_.maxNesting || p.sg_.used() > p.lim_.maxStackBytes)
                fail(1002, p.cur().line, p.cur().col,
                     QStringLiteral("構文エラーです。入れ子が深すぎます（上限 %1）。").arg(p.lim_.maxNesting));
            if (p.stop_ && p.stop_->load(std::memory_order_relaxed)) {
                const int r = p.stop_->load();
                failFatal(r, vbsErrorText(r));
            }
        }
        ~Nest() { --p.depth_; }
    };

    const Token& cur() const { return t_[p_]; }
    const Token& peek(size_t k) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    void next()
    {
        if (p_ + 1 < t_.size()) ++p_;
    }
    bool isKw(const char* k) const { return cur().t == T::Ident && cur().key == QLatin1String(k); }
    bool peekKw(size_t n, const char* k) const { return peek(n).t == T::Ident && peek(n).key == QLatin1String(k); }
    bool isOp(const char* o) const { return cur().t == T::Op && cur().text == QLatin1String(o); }
    [[noreturn]] void syntax(int n = 1002) const { fail(n, cur().line, cur().col); }
    void expectKw(const char* k)
    {
        if (!isKw(k)) syntax();
        next();
    }
    void expectOp(const char* o, int err = 1002)
    {
        if (!isOp(o)) syntax(err);
        next();
    }
    void skipNewLines()
    {
        while (cur().t == T::NewLine) next();
    }
    bool atEndOfStatement() const { return cur().t == T::NewLine || cur().t == T::End; }
    void endOfStatement()
    {
        if (cur().t == T::NewLine) { next(); return; }
        if (cur().t == T::End) return;
        syntax(1025);
    }
    static bool reserved(const QString& k)
    {
        static const QSet<QString> words = {
            QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("xor"), QStringLiteral("eqv"),
            QStringLiteral("imp"), QStringLiteral("not"), QStringLiteral("mod"), QStringLiteral("if"),
            QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("elseif"), QStringLiteral("end"),
            QStringLiteral("for"), QStringLiteral("to"), QStringLiteral("step"), QStringLiteral("next"),
            QStringLiteral("do"), QStringLiteral("loop"), QStringLiteral("while"), QStringLiteral("wend"),
            QStringLiteral("until"), QStringLiteral("dim"), QStringLiteral("redim"), QStringLiteral("const"),
            QStringLiteral("function"), QStringLiteral("sub"), QStringLiteral("call"), QStringLiteral("exit"),
            QStringLiteral("select"), QStringLiteral("case"), QStringLiteral("each"), QStringLiteral("in"),
            QStringLiteral("set"), QStringLiteral("new"), QStringLiteral("class"), QStringLiteral("true"),
            QStringLiteral("false"), QStringLiteral("empty"), QStringLiteral("null"), QStringLiteral("is"),
            QStringLiteral("byval"), QStringLiteral("byref"), QStringLiteral("preserve"), QStringLiteral("on"),
            QStringLiteral("error"), QStringLiteral("resume"), QStringLiteral("goto"), QStringLiteral("option"),
            QStringLiteral("explicit"), QStringLiteral("nothing"), QStringLiteral("with"),
            QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("let"), QStringLiteral("get"),
            QStringLiteral("property"), QStringLiteral("randomize")};
        return words.contains(k);
    }
    QString ident()
    {
        if (cur().t != T::Ident || reserved(cur().key)) syntax(1010);
        QString k = cur().key;
        next();
        return k;
    }

    FuncP parseFunc()
    {
        auto f = std::make_shared<FuncDef>();
        f->isSub = isKw("sub");
        next();
        f->name = ident();
        if (isOp("(")) {
            next();
            if (!isOp(")")) {
                for (;;) {
                    Param p;
                    if (isKw("byval")) { p.byVal = true; next(); }
                    else if (isKw("byref")) next();
                    p.name = ident();
                    if (isOp("(")) { next(); expectOp(")", 1006); }
                    for (const Param& q : f->params)
                        if (q.name == p.name) syntax(1041);
                    f->params.push_back(p);
                    if (isOp(",")) { next(); continue; }
                    break;
                }
            }
            expectOp(")", 1006);
        }
        endOfStatement();
        inFunc_ = f.get();
        const int saveDo = loopDo_, saveFor = loopFor_;
        loopDo_ = loopFor_ = 0;
        f->body = parseBlock({f->isSub ? "end sub" : "end function"});
        loopDo_ = saveDo;
        loopFor_ = saveFor;
        inFunc_ = nullptr;
        // "End Function" / "End Sub"
        next();
        next();
        endOfStatement();
        return f;
    }

    // Whether the current tokens start one of the terminators ("end if",
    // "else", "loop", ...).
    bool atTerminator(std::initializer_list<const char*> ends) const
    {
        for (const char* e : ends) {
            const QLatin1String s(e);
            const qsizetype sp = s.indexOf(u' ');
            if (sp < 0) {
                if (isKw(e)) return true;
            } else if (cur().t == T::Ident && cur().key == s.left(sp) && peek(1).t == T::Ident &&
                       peek(1).key == s.mid(sp + 1)) {
                return true;
            }
        }
        return false;
    }

    Block parseBlock(std::initializer_list<const char*> ends)
    {
        Nest nest(*this);
        Block b;
        for (;;) {
            skipNewLines();
            if (cur().t == T::End) syntax(1014);
            if (atTerminator(ends)) return b;
            if (isKw("function") || isKw("sub") || isKw("end")) syntax();
            b.push_back(parseStatement());
        }
    }

    StmtP make(Stmt::K k)
    {
        auto s = std::make_unique<Stmt>();
        s->k = k;
        s->line = cur().line;
        s->col = cur().col;
        return s;
    }

    std::vector<ExprP> dimList()
    {
        std::vector<ExprP> dims;
        expectOp("(", 1005);
        if (!isOp(")")) {
            for (;;) {
                dims.push_back(expr());
                if (isOp(",")) { next(); continue; }
                break;
            }
        }
        expectOp(")", 1006);
        if (dims.size() > 3) fail(1002, cur().line, cur().col, QStringLiteral("構文エラーです。配列は 3 次元までです。"));
        return dims;
    }

    StmtP parseStatement()
    {
        Nest nest(*this);
        StmtP s = parseSimpleOrBlock();
        return s;
    }

    StmtP parseSimpleOrBlock()
    {
        const Token& t = cur();
        if (t.t != T::Ident) syntax(1024);
        const QString& k = t.key;
        if (k == u"dim" || k == u"public" || k == u"private") {
            auto s = make(Stmt::Dim);
            next();
            for (;;) {
                Decl d;
                d.name = ident();
                if (isOp("(")) {
                    d.array = true;
                    d.dims = dimList();
                }
                s->decls.push_back(std::move(d));
                if (isOp(",")) { next(); continue; }
                break;
            }
            endOfStatement();
            return s;
        }
        if (k == u"redim") {
            auto s = make(Stmt::ReDim);
            next();
            if (isKw("preserve")) { s->preserve = true; next(); }
            for (;;) {
                Decl d;
                d.name = ident();
                d.array = true;
                d.dims = dimList();
                if (d.dims.empty()) syntax();
                s->decls.push_back(std::move(d));
                if (isOp(",")) { next(); continue; }
                break;
            }
            endOfStatement();
            return s;
        }
        if (k == u"const") {
            auto s = make(Stmt::Const);
            next();
            for (;;) {
                Decl d;
                d.name = ident();
                expectOp("=", 1011);
                d.value = expr();
                s->decls.push_back(std::move(d));
                if (isOp(",")) { next(); continue; }
                break;
            }
            endOfStatement();
            return s;
        }
        if (k == u"if") return parseIf();
        if (k == u"select") return parseSelect();
        if (k == u"for") return parseFor();
        if (k == u"do") return parseDo();
        if (k == u"while") {
            auto s = make(Stmt::While);
            next();
            s->e1 = expr();
            endOfStatement();
            ++loopDo_;  // Exit Do is not allowed in While, but nesting is tracked alike
            --loopDo_;
            s->body = parseBlock({"wend"});
            next();
            endOfStatement();
            return s;
        }
        if (k == u"exit") {
            auto s = make(Stmt::Exit);
            next();
            if (isKw("do")) { if (!loopDo_) syntax(); s->exitKind = 1; }
            else if (isKw("for")) { if (!loopFor_) syntax(); s->exitKind = 2; }
            else if (isKw("function")) { if (!inFunc_ || inFunc_->isSub) syntax(); s->exitKind = 3; }
            else if (isKw("sub")) { if (!inFunc_ || !inFunc_->isSub) syntax(); s->exitKind = 4; }
            else syntax();
            next();
            endOfStatement();
            return s;
        }
        if (k == u"on") {
            next();
            expectKw("error");
            StmtP s;
            if (isKw("resume")) {
                s = make(Stmt::OnErrResume);
                next();
                expectKw("next");
            } else if (isKw("goto")) {
                s = make(Stmt::OnErrGoto0);
                next();
                if (cur().t != T::Int || cur().i != 0) syntax();
                next();
            } else {
                syntax();
            }
            endOfStatement();
            return s;
        }
        if (k == u"call") {
            auto s = make(Stmt::CallS);
            next();
            if (cur().t != T::Ident || reserved(cur().key)) syntax(1010);
            auto e = std::make_unique<Expr>();
            e->k = Expr::Call;
            e->line = cur().line;
            e->col = cur().col;
            e->name = cur().key;
            next();
            if (isOp("(")) {
                e->parens = true;
                e->args = argList();
            }
            s->target = std::move(e);
            endOfStatement();
            return s;
        }
        if (k == u"randomize") {
            auto s = make(Stmt::Randomize);
            next();
            if (!atEndOfStatement()) s->e1 = expr();
            endOfStatement();
            return s;
        }
        if (k == u"set" || k == u"class" || k == u"new" || k == u"with" || k == u"property" || k == u"let" ||
            k == u"get" || k == u"goto" || k == u"resume" || k == u"option")
            syntax();
        if (k == u"err" && peek(1).t == T::Op && peek(1).text == u".") {
            next();
            next();
            if (isKw("clear")) {
                auto s = make(Stmt::ErrClear);
                next();
                if (isOp("(")) { next(); expectOp(")", 1006); }
                endOfStatement();
                return s;
            }
            if (isKw("raise")) {
                auto s = make(Stmt::ErrRaise);
                next();
                if (isOp("(")) {
                    s->args = argList();
                } else if (!atEndOfStatement()) {
                    for (;;) {
                        s->args.push_back(expr());
                        if (isOp(",")) { next(); continue; }
                        break;
                    }
                }
                if (s->args.empty() || s->args.size() > 5) fail(450, s->line, s->col);
                endOfStatement();
                return s;
            }
            if (isKw("number") || isKw("description") || isKw("source")) {
                // assignment to a property of Err
                auto s = make(Stmt::Assign);
                auto e = std::make_unique<Expr>();
                e->k = Expr::ErrProp;
                e->name = cur().key;
                next();
                s->target = std::move(e);
                expectOp("=", 1011);
                s->value = expr();
                endOfStatement();
                return s;
            }
            syntax();
        }
        if (reserved(k)) syntax(k == u"end" || k == u"next" || k == u"loop" || k == u"wend" ? 1024 : 1002);
        // assignment or call
        const int line = cur().line, col = cur().col;
        auto target = std::make_unique<Expr>();
        target->k = Expr::Call;
        target->line = line;
        target->col = col;
        target->name = k;
        next();
        if (isOp("(")) {
            target->parens = true;
            target->args = argList();
        }
        if (isOp("=")) {
            next();
            auto s = make(Stmt::Assign);
            s->line = line;
            s->col = col;
            s->target = std::move(target);
            s->value = expr();
            endOfStatement();
            return s;
        }
        auto s = make(Stmt::CallS);
        s->line = line;
        s->col = col;
        if (target->parens) {
            // name(a) stands for a call with one parenthesised argument;
            // name(a), b is name with arguments (a) and b. Without Call the
            // parentheses belong to the argument: (a) is passed by value.
            if (target->args.size() == 1) target->args[0]->wrapped = true;
            if (!atEndOfStatement()) {
                // continue an expression that began with the parenthesised
                // argument: treat the whole as a list without parentheses
                if (target->args.size() != 1) syntax(1025);
                std::vector<ExprP> args;
                ExprP first = std::move(target->args[0]);
                target->args.clear();
                if (isOp(",")) {
                    args.push_back(std::move(first));
                    while (isOp(",")) {
                        next();
                        args.push_back(expr());
                    }
                } else {
                    syntax(1025);
                }
                target->args = std::move(args);
            }
        } else if (!atEndOfStatement()) {
            for (;;) {
                target->args.push_back(argOrMissing());
                if (isOp(",")) { next(); continue; }
                break;
            }
        }
        s->target = std::move(target);
        endOfStatement();
        return s;
    }

    std::vector<ExprP> argList()
    {
        Nest nest(*this);
        std::vector<ExprP> args;
        expectOp("(", 1005);
        if (!isOp(")")) {
            for (;;) {
                args.push_back(argOrMissing());
                if (isOp(",")) { next(); continue; }
                break;
            }
        }
        expectOp(")", 1006);
        return args;
    }

    // An argument, or an omitted one: f(a, , c)
    ExprP argOrMissing()
    {
        if (!isOp(",") && !isOp(")") && !atEndOfStatement()) return expr();
        auto e = std::make_unique<Expr>();
        e->k = Expr::Missing;
        e->line = cur().line;
        e->col = cur().col;
        return e;
    }

    StmtP parseIf()
    {
        auto s = make(Stmt::If);
        next();
        ExprP c = expr();
        expectKw("then");
        if (!atEndOfStatement()) {
            // one-line form: If c Then stmt [: stmt] [Else stmt [: stmt]]
            Block thenB;
            thenB.push_back(parseInline());
            while (sameLineColon() && !peekKw(1, "else")) {
                next();
                thenB.push_back(parseInline());
            }
            if (sameLineColon() && peekKw(1, "else")) next();
            s->branches.emplace_back(std::move(c), std::move(thenB));
            if (isKw("else")) {
                next();
                s->hasElse = true;
                s->elseBody.push_back(parseInline());
                while (sameLineColon()) {
                    next();
                    s->elseBody.push_back(parseInline());
                }
            }
            endOfStatement();
            return s;
        }
        endOfStatement();
        Block b = parseBlock({"elseif", "else", "end if"});
        s->branches.emplace_back(std::move(c), std::move(b));
        for (;;) {
            if (isKw("elseif")) {
                next();
                ExprP c2 = expr();
                expectKw("then");
                endOfStatement();
                Block b2 = parseBlock({"elseif", "else", "end if"});
                s->branches.emplace_back(std::move(c2), std::move(b2));
                continue;
            }
            if (isKw("else")) {
                next();
                endOfStatement();
                s->hasElse = true;
                s->elseBody = parseBlock({"end if"});
                continue;
            }
            break;
        }
        next();
        next();
        endOfStatement();
        return s;
    }

    // Whether the current NewLine token is a ':' on the same line.
    bool sameLineColon() const { return cur().t == T::NewLine && peek(1).line == cur().line && peek(1).t != T::End; }

    // One statement of a one-line If: it ends at ':' , Else or the line end.
    StmtP parseInline()
    {
        Nest nest(*this);
        // reuse the statement parser on a view that stops at Else
        const size_t save = p_;
        // find the end of this inline statement
        size_t e = p_;
        int par = 0;
        while (t_[e].t != T::End && t_[e].t != T::NewLine) {
            if (t_[e].t == T::Op && t_[e].text == u"(") ++par;
            if (t_[e].t == T::Op && t_[e].text == u")") --par;
            if (par == 0 && t_[e].t == T::Ident && t_[e].key == u"else" && e != save) break;
            ++e;
        }
        if (isKw("if") || isKw("for") || isKw("do") || isKw("while") || isKw("select")) syntax();
        // temporarily end the token stream at e with a NewLine
        Token saved = t_[e];
        const bool replaced = t_[e].t == T::Ident;
        if (replaced) {
            Token nl;
            nl.t = T::NewLine;
            nl.line = saved.line;
            nl.col = saved.col;
            t_[e] = nl;
        }
        StmtP s = parseSimpleOrBlock();
        if (replaced) {
            t_[e] = saved;
            p_ = e;
        } else {
            // parseSimpleOrBlock consumed the line end; step back onto it so
            // that the caller sees it
            if (p_ > 0 && t_[p_ - 1].t == T::NewLine) --p_;
        }
        return s;
    }

    StmtP parseSelect()
    {
        auto s = make(Stmt::Select);
        next();
        expectKw("case");
        s->e1 = expr();
        endOfStatement();
        skipNewLines();
        while (isKw("case")) {
            next();
            CaseClause cl;
            if (isKw("else")) {
                next();
                s->hasElse = true;
            } else {
                for (;;) {
                    CaseItem it;
                    if (isKw("is")) {
                        next();
                        it.kind = 2;
                        if (cur().t != T::Op) syntax();
                        const QString o = cur().text;
                        if (o == u"=") it.op = Op::Eq;
                        else if (o == u"<>") it.op = Op::Ne;
                        else if (o == u"<") it.op = Op::Lt;
                        else if (o == u">") it.op = Op::Gt;
                        else if (o == u"<=") it.op = Op::Le;
                        else if (o == u">=") it.op = Op::Ge;
                        else syntax();
                        next();
                        it.a = expr();
                    } else {
                        it.a = expr();
                        if (isKw("to")) {
                            next();
                            it.kind = 1;
                            it.b = expr();
                        }
                    }
                    cl.items.push_back(std::move(it));
                    if (isOp(",")) { next(); continue; }
                    break;
                }
            }
            if (cur().t == T::NewLine) next();
            cl.body = parseBlock({"case", "end select"});
            const bool isElse = cl.items.empty();
            if (isElse) {
                s->elseBody = std::move(cl.body);
                if (isKw("case")) syntax();
            } else {
                s->cases.push_back(std::move(cl));
            }
        }
        if (!(isKw("end") && peekKw(1, "select"))) syntax(1014);
        next();
        next();
        endOfStatement();
        return s;
    }

    StmtP parseFor()
    {
        next();
        if (isKw("each")) {
            auto s = make(Stmt::ForEach);
            next();
            s->var = ident();
            expectKw("in");
            s->e1 = expr();
            endOfStatement();
            ++loopFor_;
            s->body = parseBlock({"next"});
            --loopFor_;
            next();
            if (cur().t == T::Ident && cur().key == s->var) next();
            endOfStatement();
            return s;
        }
        auto s = make(Stmt::For);
        s->var = ident();
        expectOp("=", 1011);
        s->e1 = expr();
        expectKw("to");
        s->e2 = expr();
        if (isKw("step")) {
            next();
            s->e3 = expr();
        }
        endOfStatement();
        ++loopFor_;
        s->body = parseBlock({"next"});
        --loopFor_;
        next();
        if (cur().t == T::Ident && cur().key == s->var) next();
        endOfStatement();
        return s;
    }

    StmtP parseDo()
    {
        auto s = make(Stmt::Do);
        next();
        if (isKw("while") || isKw("until")) {
            s->preKind = isKw("while") ? 1 : 2;
            next();
            s->e1 = expr();
        }
        endOfStatement();
        ++loopDo_;
        s->body = parseBlock({"loop"});
        --loopDo_;
        next();
        if (isKw("while") || isKw("until")) {
            if (s->preKind) syntax();
            s->postKind = isKw("while") ? 1 : 2;
            next();
            s->e2 = expr();
        }
        endOfStatement();
        return s;
    }

    // ------------------------------------------------ expressions
    ExprP bin(Op op, ExprP a, ExprP b, int line, int col)
    {
        auto e = std::make_unique<Expr>();
        e->k = Expr::Binary;
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        e->line = line;
        e->col = col;
        return e;
    }

    ExprP expr()
    {
        Nest nest(*this);
        return imp();
    }
    ExprP imp()
    {
        ExprP l = eqv();
        while (isKw("imp")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::Imp, std::move(l), eqv(), ln, c); }
        return l;
    }
    ExprP eqv()
    {
        ExprP l = xorE();
        while (isKw("eqv")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::Eqv, std::move(l), xorE(), ln, c); }
        return l;
    }
    ExprP xorE()
    {
        ExprP l = orE();
        while (isKw("xor")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::Xor, std::move(l), orE(), ln, c); }
        return l;
    }
    ExprP orE()
    {
        ExprP l = andE();
        while (isKw("or")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::Or, std::move(l), andE(), ln, c); }
        return l;
    }
    ExprP andE()
    {
        ExprP l = notE();
        while (isKw("and")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::And, std::move(l), notE(), ln, c); }
        return l;
    }
    ExprP notE()
    {
        if (isKw("not")) {
            Nest nest(*this);
            auto e = std::make_unique<Expr>();
            e->k = Expr::Unary;
            e->op = Op::Not;
            e->line = cur().line;
            e->col = cur().col;
            next();
            e->a = notE();
            return e;
        }
        return cmp();
    }
    ExprP cmp()
    {
        ExprP l = cat();
        for (;;) {
            if (cur().t != T::Op && !isKw("is")) return l;
            if (isKw("is")) syntax();
            const QString& o = cur().text;
            Op op;
            if (o == u"=") op = Op::Eq;
            else if (o == u"<>") op = Op::Ne;
            else if (o == u"<") op = Op::Lt;
            else if (o == u">") op = Op::Gt;
            else if (o == u"<=") op = Op::Le;
            else if (o == u">=") op = Op::Ge;
            else return l;
            const int ln = cur().line, c = cur().col;
            next();
            l = bin(op, std::move(l), cat(), ln, c);
        }
    }
    ExprP cat()
    {
        ExprP l = add();
        while (isOp("&")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::Cat, std::move(l), add(), ln, c); }
        return l;
    }
    ExprP add()
    {
        ExprP l = mod();
        while (isOp("+") || isOp("-")) {
            const Op op = isOp("+") ? Op::Add : Op::Sub;
            const int ln = cur().line, c = cur().col;
            next();
            l = bin(op, std::move(l), mod(), ln, c);
        }
        return l;
    }
    ExprP mod()
    {
        ExprP l = idiv();
        while (isKw("mod")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::Mod, std::move(l), idiv(), ln, c); }
        return l;
    }
    ExprP idiv()
    {
        ExprP l = mul();
        while (isOp("\\")) { const int ln = cur().line, c = cur().col; next(); l = bin(Op::IDiv, std::move(l), mul(), ln, c); }
        return l;
    }
    ExprP mul()
    {
        ExprP l = neg();
        while (isOp("*") || isOp("/")) {
            const Op op = isOp("*") ? Op::Mul : Op::Div;
            const int ln = cur().line, c = cur().col;
            next();
            l = bin(op, std::move(l), neg(), ln, c);
        }
        return l;
    }
    ExprP neg()
    {
        if (isOp("-") || isOp("+")) {
            Nest nest(*this);
            const bool minus = isOp("-");
            const int ln = cur().line, c = cur().col;
            next();
            ExprP a = neg();
            if (!minus) return a;
            auto e = std::make_unique<Expr>();
            e->k = Expr::Unary;
            e->op = Op::Neg;
            e->a = std::move(a);
            e->line = ln;
            e->col = c;
            return e;
        }
        return pow();
    }
    ExprP pow()
    {
        ExprP l = primary();
        while (isOp("^")) {
            const int ln = cur().line, c = cur().col;
            next();
            // the exponent may carry its own sign: 2 ^ -1
            ExprP r;
            if (isOp("-")) {
                Nest nest(*this);
                next();
                auto e = std::make_unique<Expr>();
                e->k = Expr::Unary;
                e->op = Op::Neg;
                e->a = primary();
                r = std::move(e);
            } else {
                r = primary();
            }
            l = bin(Op::Pow, std::move(l), std::move(r), ln, c);
        }
        return l;
    }
    ExprP primary()
    {
        Nest nest(*this);
        auto e = std::make_unique<Expr>();
        e->line = cur().line;
        e->col = cur().col;
        const Token& t = cur();
        switch (t.t) {
        case T::Int: e->lit = Val(Value(t.i), t.small ? Sub::Integer : Sub::None); next(); return e;
        case T::Date: e->lit = Val(Value(t.dt)); next(); return e;
        case T::Real: e->lit = Value(t.r); next(); return e;
        case T::Str: e->lit = Value(t.text); next(); return e;
        case T::Op:
            if (t.text == u"(") {
                next();
                ExprP in = expr();
                expectOp(")", 1006);
                in->wrapped = true;
                return in;
            }
            syntax();
        case T::Ident: {
            const QString& k = t.key;
            if (k == u"true") { e->lit = Value(true); next(); return e; }
            if (k == u"false") { e->lit = Value(false); next(); return e; }
            if (k == u"empty") { next(); return e; }
            if (k == u"null") { e->lit = Value::null(); next(); return e; }
            if (k == u"new" || k == u"nothing") syntax();
            if (k == u"err") {
                next();
                e->k = Expr::ErrProp;
                e->name = QStringLiteral("number");
                if (isOp(".")) {
                    next();
                    if (!(isKw("number") || isKw("description") || isKw("source"))) syntax();
                    e->name = cur().key;
                    next();
                }
                return e;
            }
            if (reserved(k)) syntax();
            e->k = Expr::Call;
            e->name = k;
            next();
            if (isOp("(")) {
                e->parens = true;
                e->args = argList();
            }
            // the value of a call indexed at once: Split(s, ",")(1)
            int chained = 0;
            while (e->parens && isOp("(")) {
                if (++chained + depth_ > lim_.maxNesting)
                    fail(1002, cur().line, cur().col,
                         QStringLiteral("構文エラーです。入れ子が深すぎます（上限 %1）。").arg(lim_.maxNesting));
                auto ix = std::make_unique<Expr>();
                ix->k = Expr::Index;
                ix->line = cur().line;
                ix->col = cur().col;
                ix->parens = true;
                ix->args = argList();
                ix->a = std::move(e);
                e = std::move(ix);
            }
            if (isOp(".")) syntax();
            return e;
        }
        default: syntax();
        }
    }
};

// ---------------------------------------------------------------- runtime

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

}  // namespace

struct VbsEngine::Impl {
    ScriptLimits lim;
    std::atomic<int> stop{0};
    std::function<int(const QString&, int, const QString&)> msgBox;
    std::unordered_map<QString, FuncP, QStrHash> funcs;
    Scope globals;
    bool optionExplicit = false;
    std::vector<Frame*> frames;  // frames[0] is the top level
    // The text added last and its syntax tree: the same text added again
    // (a judgement whose built-ins gave the same values) is not parsed again.
    QString lastText;
    std::shared_ptr<Chunk> lastChunk;
    Frame top;
    StackGuard sg;
    int depth = 0;
    VbRandom rnd;  // Rnd and Randomize: the script's own series
    int locale = 1041;  // GetLocale / SetLocale (the texts stay Japanese)
    // Err
    int errNumber = 0;
    QString errDescription, errSource;
    int curLine = 0, curCol = 0;

    // ------------------------------------------------ helpers
    void checkStop()
    {
        const int r = stop.load(std::memory_order_relaxed);
        if (r) failFatal(r, vbsErrorText(r));
    }

    [[noreturn]] void err(int n, const QString& text = QString()) { fail(n, curLine, curCol, text); }

    Frame& frame() { return *frames.back(); }

    Var* find(const QString& name)
    {
        Frame& f = frame();
        if (f.fn) {
            auto it = f.locals.find(name);
            if (it != f.locals.end()) return &it->second.get();
        }
        auto g = globals.find(name);
        if (g != globals.end()) return &g->second.get();
        return nullptr;
    }

    Var& declare(const QString& name, bool atTop)
    {
        Scope& s = (frame().fn && !atTop) ? frame().locals : globals;
        Slot& sl = s[name];
        sl.declared = true;
        return sl.get();
    }

    // A variable to assign to, created when the script has no Option Explicit.
    Var& lvalue(const QString& name)
    {
        if (Var* v = find(name)) return *v;
        if (funcs.count(name) && !(frame().fn && frame().fn->name == name)) err(501);
        if (intrinsic(name)) err(501);
        if (optionExplicit) err(500, vbsErrorText(500) + QStringLiteral(" '%1'").arg(name));
        return declare(name, false);
    }

    static bool isNum(const Value& v)
    {
        return v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Real || v.kind() == Value::Kind::Bool ||
               v.kind() == Value::Kind::Empty || v.kind() == Value::Kind::DateTime;
    }

    // A numeric text as VBScript reads it ("&H1F" too); false otherwise.
    static bool textNumber(const QString& text, double* out)
    {
        const QString t = text.trimmed();
        if (t.isEmpty()) return false;
        bool ok = false;
        if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) *out = static_cast<double>(t.mid(2).toLongLong(&ok, 16));
        else *out = t.toDouble(&ok);
        return ok && std::isfinite(*out);
    }

    double num(const Value& v)
    {
        switch (v.kind()) {
        case Value::Kind::Empty: return 0;
        case Value::Kind::Bool: return v.asBool() ? -1 : 0;
        case Value::Kind::Int: return static_cast<double>(v.asInt());
        case Value::Kind::Real: return v.asReal();
        case Value::Kind::Null: err(94);
        case Value::Kind::DateTime: return vbsdate::serialOf(v.asDateTime());
        case Value::Kind::Text: {
            double d = 0;
            if (!textNumber(v.asText(), &d)) err(13);
            return d;
        }
        }
        return 0;
    }

    qint64 toLong(const Value& v)
    {
        const double d = num(v);
        if (!(d >= -2147483648.5 && d < 2147483647.5)) err(6);
        return vb::CLng64(d);
    }

    bool truth(const Value& v)
    {
        if (v.kind() == Value::Kind::Bool) return v.asBool();
        if (v.isNull()) err(94);
        if (v.isText()) {
            const QString t = v.asText().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        }
        return num(v) != 0;
    }

    static QString text(const Val& v)
    {
        switch (v.kind()) {
        case Value::Kind::Real:
            if (v.sub == Sub::Single) return singleText(v.asReal());
            return realText(v.asReal());
        case Value::Kind::DateTime: return vbsdate::dateText(v.asDateTime());
        default: return v.toText();
        }
    }
    QString str(const Val& v) { return text(v); }

    static QString realText(double d)
    {
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
        QString s = QString::number(d, 'g', 15);
        return s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    static QString singleText(double d)
    {
        if (d == std::floor(d) && std::fabs(d) < 1e7) return QString::number(static_cast<qint64>(d));
        QString s = QString::number(d, 'g', 7);
        return s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    }

    Val checkedText(QString s)
    {
        if (s.size() > lim.maxStringChars)
            failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
        return Val(Value(s));
    }

    // ------------------------------------------------ numeric subtypes
    // The ranks of the numeric subtypes: an operation's result takes the
    // higher rank of its operands and moves up while it does not fit.
    enum Rank { RByte, RInteger, RLong, RSingle, RCurrency, RDouble };

    static Rank rankOf(const Val& v)
    {
        switch (v.kind()) {
        case Value::Kind::Empty:
        case Value::Kind::Bool: return RInteger;
        case Value::Kind::Int: return v.sub == Sub::Byte ? RByte : v.sub == Sub::Integer ? RInteger : RLong;
        case Value::Kind::Real: return v.sub == Sub::Single ? RSingle : v.sub == Sub::Currency ? RCurrency : RDouble;
        default: return RDouble;
        }
    }
    static Rank joinRanks(Rank a, Rank b)
    {
        if ((a == RSingle && b == RLong) || (a == RLong && b == RSingle)) return RDouble;
        return std::max(a, b);
    }

    // A number in the subtype of the rank, or the next that holds it.
    Val sized(double d, Rank r)
    {
        if (!std::isfinite(d)) err(6);
        const bool whole = d == std::floor(d);
        switch (r) {
        case RByte:
            if (whole && d >= 0 && d <= 255) return Val(Value(static_cast<qint64>(d)), Sub::Byte);
            [[fallthrough]];
        case RInteger:
            if (whole && d >= -32768 && d <= 32767) return integerVal(static_cast<qint64>(d));
            [[fallthrough]];
        case RLong:
            if (whole && d >= -2147483648.0 && d <= 2147483647.0) return Val(Value(static_cast<qint64>(d)));
            return Val(Value(d));
        case RSingle:
            if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
                return Val(Value(static_cast<double>(static_cast<float>(d))), Sub::Single);
            return Val(Value(d));
        case RCurrency:
            if (std::fabs(d) >= 922337203685477.0) err(6);
            return Val(Value(std::round(d * 10000.0) / 10000.0), Sub::Currency);
        case RDouble: break;
        }
        return Val(Value(d));
    }
    // A whole-number rank for \, Mod, And, Or ...: reals count as Long.
    static Rank wholeRank(Rank r) { return r > RLong ? RLong : r; }

    // A date from a serial (date arithmetic); error 6 outside the range.
    Val dateVal(double serial)
    {
        QDateTime dt;
        if (!vbsdate::fromSerial(serial, &dt)) err(6);
        return Val(Value(dt));
    }

    // Comparison of two values: -1, 0, 1. A literal operand is "hard
    // typed": the other side is read in its type. Between two variables a
    // number is less than a text, as VBScript compares Variants.
    int compare(const Value& a, const Value& b, bool aLit = false, bool bLit = false)
    {
        auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
        if (a.isText() && b.isText()) return sign(QString::compare(a.asText(), b.asText(), Qt::CaseSensitive));
        if ((a.isText() && b.isEmpty()) || (a.isEmpty() && b.isText()))
            return sign(QString::compare(str(a), str(b), Qt::CaseSensitive));
        const bool an = isNum(a), bn = isNum(b);
        double x = 0, y = 0;
        if (a.isText() && bn) {
            if (aLit && !bLit) return sign(QString::compare(a.asText(), str(b), Qt::CaseSensitive));
            if (!bLit) return 1;  // a text is greater than every number
            if (!textNumber(a.asText(), &x)) return 1;
            y = num(b);
        } else if (an && b.isText()) {
            if (bLit && !aLit) return sign(QString::compare(str(a), b.asText(), Qt::CaseSensitive));
            if (!aLit) return -1;
            if (!textNumber(b.asText(), &y)) return -1;
            x = num(a);
        } else {
            x = num(a);
            y = num(b);
        }
        return x < y ? -1 : x > y ? 1 : 0;
    }

    Val binary(Op op, const Val& a, const Val& b, bool aLit = false, bool bLit = false)
    {
        if (op == Op::Cat) {
            if (a.isNull() && b.isNull()) return Val(Value::null());
            QString r = a.isNull() ? QString() : str(a);
            const QString rb = b.isNull() ? QString() : str(b);
            if (r.size() + rb.size() > lim.maxStringChars)
                failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
            r += rb;
            return Val(Value(r));
        }
        if (a.isNull() || b.isNull()) {
            if (op == Op::And) {
                if ((a.isNull() && !b.isNull() && !truth(b)) || (b.isNull() && !a.isNull() && !truth(a)))
                    return Val(Value(false));
            }
            if (op == Op::Or) {
                if ((a.isNull() && !b.isNull() && truth(b)) || (b.isNull() && !a.isNull() && truth(a)))
                    return Val(Value(true));
            }
            return Val(Value::null());
        }
        const bool dates = a.isDateTime() || b.isDateTime();
        switch (op) {
        case Op::Add:
            if (a.isText() && b.isText()) {
                if (a.asText().size() + b.asText().size() > lim.maxStringChars)
                    failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
                return Val(Value(a.asText() + b.asText()));
            }
            if (a.isText() && b.isEmpty()) return a;
            if (a.isEmpty() && b.isText()) return b;
            if (dates) return dateVal(num(a) + num(b));
            return sized(num(a) + num(b), joinRanks(rankOf(a), rankOf(b)));
        case Op::Sub:
            if (a.isDateTime() && !b.isDateTime()) return dateVal(num(a) - num(b));
            if (dates) return sized(num(a) - num(b), RDouble);
            return sized(num(a) - num(b), joinRanks(rankOf(a), rankOf(b)));
        case Op::Mul: return sized(num(a) * num(b), dates ? RDouble : joinRanks(rankOf(a), rankOf(b)));
        case Op::Div: {
            const double y = num(b);
            const double x = num(a);
            if (y == 0) err(x == 0 ? 6 : 11);
            const double r = x / y;
            if (!std::isfinite(r)) err(6);
            return Val(Value(r));
        }
        case Op::IDiv:
        case Op::Mod: {
            const qint64 x = toLong(a), y = toLong(b);
            if (y == 0) err(11);
            const Rank r = wholeRank(joinRanks(rankOf(a), rankOf(b)));
            return sized(static_cast<double>(op == Op::IDiv ? x / y : x % y), r);
        }
        case Op::Pow: {
            const double r = std::pow(num(a), num(b));
            if (std::isnan(r)) err(5);
            if (!std::isfinite(r)) err(6);
            return Val(Value(r));
        }
        case Op::Eq: return Val(Value(compare(a, b, aLit, bLit) == 0));
        case Op::Ne: return Val(Value(compare(a, b, aLit, bLit) != 0));
        case Op::Lt: return Val(Value(compare(a, b, aLit, bLit) < 0));
        case Op::Gt: return Val(Value(compare(a, b, aLit, bLit) > 0));
        case Op::Le: return Val(Value(compare(a, b, aLit, bLit) <= 0));
        case Op::Ge: return Val(Value(compare(a, b, aLit, bLit) >= 0));
        case Op::And:
        case Op::Or:
        case Op::Xor:
        case Op::Eqv:
        case Op::Imp: {
            const bool bools = a.kind() == Value::Kind::Bool && b.kind() == Value::Kind::Bool;
            const qint64 x = a.kind() == Value::Kind::Bool ? (a.asBool() ? -1 : 0) : toLong(a);
            const qint64 y = b.kind() == Value::Kind::Bool ? (b.asBool() ? -1 : 0) : toLong(b);
            qint64 r = 0;
            switch (op) {
            case Op::And: r = x & y; break;
            case Op::Or: r = x | y; break;
            case Op::Xor: r = x ^ y; break;
            case Op::Eqv: r = ~(x ^ y); break;
            default: r = (~x) | y; break;
            }
            if (bools) return Val(Value(r != 0));
            const Rank rk = wholeRank(joinRanks(rankOf(a), rankOf(b)));
            if (rk == RByte) return sized(static_cast<double>(r & 0xFF), RByte);
            if (rk == RInteger) return integerVal(static_cast<qint16>(r));
            return Val(Value(static_cast<qint64>(static_cast<qint32>(r))));
        }
        default: break;
        }
        err(1002);
    }

    // ------------------------------------------------ arrays
    static qint64 elementCount(const std::vector<int>& ub)
    {
        qint64 n = 1;
        for (int u : ub) n *= static_cast<qint64>(u) + 1;
        return n;
    }

    std::shared_ptr<VArr> newArray(const std::vector<int>& ub)
    {
        for (int u : ub)
            if (u < -1) err(9);
        qint64 n = 1;
        for (int u : ub) {
            n *= static_cast<qint64>(u) + 1;
            if (n > lim.maxArrayElements)
                failFatal(7, vbsErrorText(7) + QStringLiteral("（配列の要素数の上限 %1）").arg(lim.maxArrayElements));
        }
        auto a = std::make_shared<VArr>();
        a->ub = ub;
        a->data.resize(static_cast<size_t>(std::max<qint64>(n, 0)));
        return a;
    }

    std::vector<int> dims(const std::vector<ExprP>& es)
    {
        std::vector<int> ub;
        for (const ExprP& e : es) ub.push_back(static_cast<int>(toLong(eval(*e))));
        return ub;
    }

    // The element named by the index expressions; the indexes are read
    // before the array is looked at, since reading them may run a function
    // that resizes it.
    Var& element(Var& v, const std::vector<ExprP>& args)
    {
        qint64 ix[3] = {0, 0, 0};
        if (args.size() > 3) err(9);
        for (size_t k = 0; k < args.size(); ++k) {
            if (args[k]->k == Expr::Missing) err(9);
            ix[k] = toLong(eval(*args[k]));
        }
        if (!v.arr) err(13);
        VArr& a = *v.arr;
        if (args.size() != a.ub.size()) err(9);
        qint64 idx = 0;
        for (size_t k = 0; k < args.size(); ++k) {
            if (ix[k] < 0 || ix[k] > a.ub[k]) err(9);
            idx = idx * (a.ub[k] + 1) + ix[k];
        }
        return a.data[static_cast<size_t>(idx)];
    }

    Var copyVar(const Var& v)
    {
        Var r;
        r.v = v.v;
        if (v.arr) r.arr = std::make_shared<VArr>(*v.arr);
        return r;
    }

    // ------------------------------------------------ evaluation
    Var evalVar(const Expr& e)
    {
        if (e.k == Expr::Call) return callOrRead(e);
        if (e.k == Expr::Index) return indexed(e);
        Var r;
        r.v = eval(e);
        return r;
    }

    // A literal, or a literal with a sign: "hard typed" in a comparison.
    static bool isLiteral(const Expr& e)
    {
        return e.k == Expr::Lit || (e.k == Expr::Unary && e.op == Op::Neg && e.a->k == Expr::Lit);
    }

    // The element of the array that a call or an element gave.
    Var indexed(const Expr& e)
    {
        Var base = evalVar(*e.a);
        const int sl = curLine, sc = curCol;
        curLine = e.line;
        curCol = e.col;
        if (!base.arr) err(13);
        Var r = copyVar(element(base, e.args));
        curLine = sl;
        curCol = sc;
        return r;
    }

    Val negate(const Val& a)
    {
        if (a.isText()) return Val(Value(-num(a)));
        if (a.isDateTime()) return dateVal(-num(a));
        const Rank r = rankOf(a);
        return sized(-num(a), r == RByte ? RInteger : r);
    }

    Val eval(const Expr& e)
    {
        switch (e.k) {
        case Expr::Lit: return e.lit;
        case Expr::Unary: {
            const Val a = eval(*e.a);
            if (a.isNull()) return a;
            if (e.op == Op::Neg) return negate(a);
            if (a.kind() == Value::Kind::Bool) return Val(Value(!a.asBool()));
            const Rank r = wholeRank(rankOf(a));
            const qint64 x = ~toLong(a);
            if (r == RByte) return Val(Value(x & 0xFF), Sub::Byte);
            if (r == RInteger) return integerVal(static_cast<qint16>(x));
            return Val(Value(x));
        }
        case Expr::Binary: {
            const Val a = eval(*e.a);
            const Val b = eval(*e.b);
            const int sl = curLine, sc = curCol;
            curLine = e.line;
            curCol = e.col;
            Val r = binary(e.op, a, b, isLiteral(*e.a), isLiteral(*e.b));
            curLine = sl;
            curCol = sc;
            return r;
        }
        case Expr::ErrProp:
            if (e.name == u"number") return Val(Value(static_cast<qint64>(errNumber)));
            if (e.name == u"description") return Val(Value(errDescription));
            return Val(Value(errSource));
        case Expr::Call:
        case Expr::Index: {
            Var v = e.k == Expr::Call ? callOrRead(e) : indexed(e);
            if (v.arr) err(13);
            return std::move(v.v);
        }
        case Expr::Missing: break;  // an omitted argument reads as Empty
        }
        return Val();
    }

    Var callOrRead(const Expr& e)
    {
        Var* v = find(e.name);
        const bool selfRet = v && frame().fn && frame().fn->name == e.name && !v->arr;
        if (v && !selfRet) {
            if (v->arr) {
                if (!e.parens) return copyVar(*v);
                Var r;
                Var& el = element(*v, e.args);
                r = copyVar(el);
                return r;
            }
            if (e.parens) {
                if (e.args.empty()) return *v;
                err(13);
            }
            return *v;
        }
        auto f = funcs.find(e.name);
        if (f != funcs.end()) {
            if (selfRet && !e.parens) return *v;
            FuncP keep = f->second;
            return callUser(*keep, e.args);
        }
        if (selfRet) return *v;
        Var r;
        if (!e.parens) {
            if (const Val* c = intrinsic(e.name)) {
                r.v = *c;
                return r;
            }
        }
        if (callBuiltin(e, r.v, r)) return r;
        if (e.parens && !e.args.empty()) err(35, vbsErrorText(35) + QStringLiteral(" '%1'").arg(e.name));
        if (optionExplicit) err(500, vbsErrorText(500) + QStringLiteral(" '%1'").arg(e.name));
        if (e.parens) err(35, vbsErrorText(35) + QStringLiteral(" '%1'").arg(e.name));
        return Var();
    }

    Var callUser(const FuncDef& f, const std::vector<ExprP>& args)
    {
        checkStop();
        if (args.size() != f.params.size()) err(450);
        if (depth + 1 > lim.maxCallDepth || sg.used() > lim.maxStackBytes)
            failFatal(28, vbsErrorText(28) + QStringLiteral("（呼び出しの深さの上限 %1）").arg(lim.maxCallDepth));
        Frame fr;
        fr.fn = const_cast<FuncDef*>(&f);
        struct Unpin {
            Frame& f;
            ~Unpin()
            {
                for (const auto& a : f.pins) --a->locks;
            }
        } unpin{fr};
        for (size_t i = 0; i < args.size(); ++i) {
            const Param& p = f.params[i];
            Slot& sl = fr.locals[p.name];
            sl.declared = true;
            const Expr& a = *args[i];
            // ByRef: a variable, or an element of an array variable; an
            // argument in parentheses of its own is a value
            if (!p.byVal && a.k == Expr::Call && !a.wrapped) {
                Var* target = find(a.name);
                if (target && !a.parens) {
                    sl.ref = target;
                    continue;
                }
                if (target && target->arr && !a.args.empty()) {
                    Var& el = element(*target, a.args);
                    // the array stays alive and cannot be resized while
                    // the call holds its element
                    fr.pins.push_back(target->arr);
                    ++target->arr->locks;
                    sl.ref = &el;
                    continue;
                }
            }
            sl.own = evalVar(a);
        }
        if (!f.isSub) fr.locals[f.name].declared = true;
        frames.push_back(&fr);
        ++depth;
        struct Pop {
            Impl* d;
            ~Pop()
            {
                d->frames.pop_back();
                --d->depth;
            }
        } pop{this};
        execBlock(f.body);
        Var r;
        if (!f.isSub) {
            Var& rv = fr.locals[f.name].get();
            r = std::move(rv);
        }
        return r;
    }

    // ------------------------------------------------ statements
    Flow execBlock(const Block& b)
    {
        for (const StmtP& s : b) {
            Flow fl = Flow::Normal;
            if (frame().resumeNext) {
                try {
                    fl = exec(*s);
                } catch (Thrown& t) {
                    if (t.e.fatal) throw;
                    errNumber = t.e.number;
                    errDescription = t.e.text;
                    errSource = QStringLiteral("Microsoft VBScript 実行時エラー");
                }
            } else {
                fl = exec(*s);
            }
            if (fl != Flow::Normal) return fl;
        }
        return Flow::Normal;
    }

    void assign(const Expr& target, Var value)
    {
        if (target.k == Expr::ErrProp) {
            if (target.name == u"number") errNumber = static_cast<int>(toLong(value.v));
            else if (target.name == u"description") errDescription = str(value.v);
            else errSource = str(value.v);
            return;
        }
        Var& v = lvalue(target.name);
        if (v.isConst) err(501);
        if (target.parens && !target.args.empty()) {
            if (!v.arr) err(13);
            Var& el = element(v, target.args);
            el.v = std::move(value.v);
            el.arr = std::move(value.arr);
            return;
        }
        if (target.parens) err(1002);
        if (v.arr && (v.arr->fixed || v.arr->locks)) err(10);
        v.v = std::move(value.v);
        v.arr = std::move(value.arr);
    }

    Flow exec(const Stmt& s)
    {
        checkStop();
        curLine = s.line;
        curCol = s.col;
        switch (s.k) {
        case Stmt::Dim:
            for (const Decl& d : s.decls) {
                // A Dim met again (in a loop, or at the top level of a text
                // added again) keeps the variable and its value, as the
                // declaration is not a statement that runs.
                Var& v = declare(d.name, false);
                if (d.array && !v.arr) {
                    if (!d.dims.empty()) {
                        v.arr = newArray(dims(d.dims));
                        v.arr->fixed = true;
                    } else {
                        v.arr = std::make_shared<VArr>();
                        v.arr->ub = {-1};
                    }
                    v.v = Value();
                }
            }
            return Flow::Normal;
        case Stmt::ReDim:
            for (const Decl& d : s.decls) {
                Var* p = find(d.name);
                if (!p) {
                    p = &declare(d.name, false);
                }
                Var& v = *p;
                if (v.arr && (v.arr->fixed || v.arr->locks)) err(10);
                const std::vector<int> ub = dims(d.dims);
                auto a = newArray(ub);
                if (s.preserve && v.arr && !v.arr->ub.empty()) {
                    const VArr& old = *v.arr;
                    if (old.ub.size() != ub.size()) err(9);
                    for (size_t k = 0; k + 1 < ub.size(); ++k)
                        if (old.ub[k] != ub[k]) err(9);
                    // the last dimension may change: copy element by element
                    const size_t n = std::min(old.data.size(), a->data.size());
                    if (ub.size() == 1) {
                        for (size_t i = 0; i < n; ++i) a->data[i] = old.data[i];
                    } else {
                        const qint64 inner = elementCount(std::vector<int>(ub.begin(), ub.end() - 1)) /
                                             (static_cast<qint64>(ub.back()) + 1);
                        (void)inner;
                        // row-major with the last index fastest: copy the
                        // common leading part of every row
                        const qint64 oldLast = old.ub.back() + 1, newLast = ub.back() + 1;
                        const qint64 rows = static_cast<qint64>(old.data.size()) / std::max<qint64>(oldLast, 1);
                        for (qint64 r = 0; r < rows; ++r)
                            for (qint64 c = 0; c < std::min(oldLast, newLast); ++c)
                                a->data[static_cast<size_t>(r * newLast + c)] = old.data[static_cast<size_t>(r * oldLast + c)];
                    }
                }
                v.arr = a;
                v.v = Value();
            }
            return Flow::Normal;
        case Stmt::Const:
            for (const Decl& d : s.decls) {
                Var& v = declare(d.name, false);
                v.isConst = false;
                v.v = eval(*d.value);
                v.isConst = true;
            }
            return Flow::Normal;
        case Stmt::Assign: assign(*s.target, evalVar(*s.value)); return Flow::Normal;
        case Stmt::CallS: {
            const Expr& t = *s.target;
            Var* v = find(t.name);
            if (v && v->arr && !(frame().fn && frame().fn->name == t.name)) err(13);
            auto f = funcs.find(t.name);
            if (f != funcs.end()) {
                FuncP keep = f->second;
                callUser(*keep, t.args);
                return Flow::Normal;
            }
            Var r;
            if (callBuiltin(t, r.v, r)) return Flow::Normal;
            err(35, vbsErrorText(35) + QStringLiteral(" '%1'").arg(t.name));
        }
        case Stmt::If:
            for (const auto& [cond, body] : s.branches) {
                if (truthOrNull(eval(*cond))) return execBlock(body);
            }
            if (s.hasElse) return execBlock(s.elseBody);
            return Flow::Normal;
        case Stmt::Select: {
            const Val v = eval(*s.e1);
            const bool vl = isLiteral(*s.e1);
            for (const CaseClause& cl : s.cases) {
                for (const CaseItem& it : cl.items) {
                    bool hit = false;
                    const bool al = isLiteral(*it.a);
                    if (it.kind == 0) hit = !v.isNull() && compare(v, eval(*it.a), vl, al) == 0;
                    else if (it.kind == 1)
                        hit = !v.isNull() && compare(v, eval(*it.a), vl, al) >= 0 &&
                              compare(v, eval(*it.b), vl, isLiteral(*it.b)) <= 0;
                    else hit = truthOrNull(binary(it.op, v, eval(*it.a), vl, al));
                    if (hit) return execBlock(cl.body);
                }
            }
            return execBlock(s.elseBody);
        }
        case Stmt::For: {
            const Val from = eval(*s.e1);
            const Val toV = eval(*s.e2);
            const Val stepV = s.e3 ? eval(*s.e3) : integerVal(1);
            const double to = num(toV);
            const double step = num(stepV);
            // the counter takes the widest subtype of the three
            const Rank rank = joinRanks(joinRanks(rankOf(from), rankOf(toV)), rankOf(stepV));
            Var* cv = &lvalue(s.var);
            cv->v = sized(num(from), rank);
            for (;;) {
                checkStop();
                cv = &lvalue(s.var);
                const double x = num(cv->v);
                if (step >= 0 ? x > to : x < to) break;
                const Flow fl = execBlock(s.body);
                if (fl == Flow::ExitFor) break;
                if (fl != Flow::Normal) return fl;
                cv = &lvalue(s.var);
                cv->v = sized(num(cv->v) + step, rank);
            }
            return Flow::Normal;
        }
        case Stmt::ForEach: {
            const Var coll = evalVar(*s.e1);
            if (!coll.arr) err(13);
            for (const Var& el : coll.arr->data) {
                checkStop();
                Var& cv = lvalue(s.var);
                cv = copyVar(el);
                const Flow fl = execBlock(s.body);
                if (fl == Flow::ExitFor) break;
                if (fl != Flow::Normal) return fl;
            }
            return Flow::Normal;
        }
        case Stmt::Do:
            for (;;) {
                checkStop();
                if (s.preKind) {
                    const bool c = truthOrNull(eval(*s.e1));
                    if (s.preKind == 1 ? !c : c) break;
                }
                const Flow fl = execBlock(s.body);
                if (fl == Flow::ExitDo) break;
                if (fl != Flow::Normal) return fl;
                if (s.postKind) {
                    const bool c = truthOrNull(eval(*s.e2));
                    if (s.postKind == 1 ? !c : c) break;
                }
            }
            return Flow::Normal;
        case Stmt::While:
            for (;;) {
                checkStop();
                if (!truthOrNull(eval(*s.e1))) break;
                const Flow fl = execBlock(s.body);
                if (fl != Flow::Normal) return fl;
            }
            return Flow::Normal;
        case Stmt::Exit:
            return s.exitKind == 1 ? Flow::ExitDo : s.exitKind == 2 ? Flow::ExitFor : Flow::ExitFunc;
        case Stmt::OnErrResume: frame().resumeNext = true; return Flow::Normal;
        case Stmt::OnErrGoto0:
            frame().resumeNext = false;
            errNumber = 0;
            errDescription.clear();
            return Flow::Normal;
        case Stmt::ErrClear:
            errNumber = 0;
            errDescription.clear();
            errSource.clear();
            return Flow::Normal;
        case Stmt::Randomize:
            if (s.e1) rnd.randomize(num(eval(*s.e1)));
            else rnd.randomize();
            return Flow::Normal;
        case Stmt::ErrRaise: {
            const int n = static_cast<int>(toLong(eval(*s.args[0])));
            if (n <= 0 || n > 65535) err(5);
            const QString src = s.args.size() > 1 ? str(eval(*s.args[1])) : QString();
            QString desc = s.args.size() > 2 ? str(eval(*s.args[2])) : QString();
            if (desc.isEmpty()) desc = vbsErrorText(n);
            if (desc.isEmpty()) desc = QStringLiteral("不明な実行時エラーです。");
            errSource = src;
            err(n, desc);
        }
        }
        return Flow::Normal;
    }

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
    template <typename Add> static void registerNumbers(Add add);
    template <typename Add> static void registerTexts(Add add);
    template <typename Add> static void registerDates(Add add);
    template <typename Add> static void registerOthers(Add add);
};

// ---------------------------------------------------------------- built-ins

namespace {

// Digits of |x| rounded half up at `decimals` places, read from its 15
// significant digits as VBScript formats them: the whole part ("" for
// zero) and the fraction.
void roundedDigits(double x, int decimals, QString* whole, QString* fraction)
{
    const QString e = QString::number(std::fabs(x), 'e', 14);
    const qsizetype ep = e.indexOf(u'e');
    QString digits = e.left(ep).remove(u'.');
    int point = e.mid(ep + 1).toInt() + 1;  // digits before the point
    if (point <= 0) {
        digits = QString(-point, u'0') + digits;
        point = 0;
    }
    if (digits.size() < point) digits += QString(point - digits.size(), u'0');
    QString in = digits.left(point);
    QString fr = digits.mid(point);
    if (fr.size() > decimals) {
        const bool up = fr[decimals] >= u'5';
        fr.truncate(decimals);
        if (up) {
            QString all = in + fr;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == u'9') {
                    all[i] = u'0';
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0) all.prepend(u'1');
            in = all.left(all.size() - decimals);
            fr = all.right(decimals);
        }
    } else {
        fr += QString(decimals - fr.size(), u'0');
    }
    qsizetype lead = 0;
    while (lead < in.size() && in[lead] == u'0') ++lead;
    *whole = in.mid(lead);
    *fraction = fr;
}

QString groupThousands(const QString& digits)
{
    QString r;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += u',';
        r += digits[i];
    }
    return r;
}

const char16_t* const kWeekdayNames[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};

}  // namespace

// The text of a number as FormatNumber gives it (the Japanese locale's
// defaults: two decimals, leading zero, "-" for a negative, groups of three).
static QString formatNumberText(double x, int decimals, bool leadingZero, bool parens, bool group)
{
    QString in, fr;
    roundedDigits(x, decimals, &in, &fr);
    const bool zero = in.isEmpty() && fr.count(u'0') == fr.size();
    if (in.isEmpty() && leadingZero) in = QStringLiteral("0");
    QString r = group ? groupThousands(in) : in;
    if (decimals > 0) r += u'.' + fr;
    if (x < 0 && !zero) r = parens ? u'(' + r + u')' : u'-' + r;
    return r;
}

QDateTime VbsEngine::Impl::dateTimeOf(const Value& v)
{
    if (v.isDateTime()) return v.asDateTime();
    QDateTime dt;
    if (v.isText()) {
        if (vbsdate::parseDateText(v.asText(), clock().now().date().year(), &dt)) return dt;
        double d = 0;
        if (!textNumber(v.asText(), &d)) err(13);
        if (!vbsdate::fromSerial(d, &dt)) err(5);
        return dt;
    }
    if (!vbsdate::fromSerial(num(v), &dt)) err(5);
    return dt;
}

bool VbsEngine::Impl::callBuiltin(const Expr& e, Val& out, Var& outVar)
{
    using Fn = void (*)(Impl&, const Expr&, Var&);
    struct Def {
        int minArgs, maxArgs;
        Fn fn;
    };
    static const std::unordered_map<QString, Def, QStrHash> table = [] {
        std::unordered_map<QString, Def, QStrHash> t;
        auto add = [&t](const char* name, int lo, int hi, Fn fn) { t.emplace(QString::fromLatin1(name), Def{lo, hi, fn}); };
        registerNumbers(add);
        registerTexts(add);
        registerDates(add);
        registerOthers(add);
        return t;
    }();
    const auto it = table.find(e.name);
    if (it == table.end()) return false;
    const int n = static_cast<int>(e.args.size());
    if (n < it->second.minArgs || n > it->second.maxArgs) err(450);
    it->second.fn(*this, e, outVar);
    (void)out;
    return true;
}

// ---- numbers and conversions
template <typename Add>
void VbsEngine::Impl::registerNumbers(Add add)
{
    add("abs", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        if (v.isText() || v.isDateTime()) { o.v = Val(Value(std::fabs(d.num(v)))); return; }
        o.v = d.sized(std::fabs(d.num(v)), rankOf(v));
    });
    auto intFix = [](Impl& d, const Expr& e, Var& o, bool floor) {
        const Val v = d.argv(e, 0);
        if (v.isNull() || v.kind() == Value::Kind::Int) { o.v = v; return; }
        const double x = d.num(v);
        const double r = floor ? std::floor(x) : std::trunc(x);
        if (v.isDateTime()) o.v = d.dateVal(r);
        else if (v.isText()) o.v = Val(Value(r));
        else o.v = d.sized(r, rankOf(v));
    };
    static decltype(intFix) s_intFix = intFix;
    add("int", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_intFix(d, e, o, true); });
    add("fix", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_intFix(d, e, o, false); });
    add("sgn", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double x = d.num(d.argv(e, 0));
        o.v = integerVal(x > 0 ? 1 : x < 0 ? -1 : 0);
    });
    add("round", 1, 2, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        const qint64 dec = e.args.size() > 1 ? d.toLong(d.argv(e, 1)) : 0;
        if (dec < 0) d.err(5);
        if (v.isNull()) { o.v = v; return; }
        if (v.kind() == Value::Kind::Int) { o.v = v; return; }
        const double r = vb::Round(d.num(v), static_cast<int>(std::min<qint64>(dec, 15)));
        o.v = v.isText() || v.isDateTime() || v.isEmpty() || v.kind() == Value::Kind::Bool
                  ? (v.isEmpty() || v.kind() == Value::Kind::Bool ? d.sized(r, RInteger) : Val(Value(r)))
                  : d.sized(r, rankOf(v));
    });
    auto wholeIn = [](Impl& d, const Expr& e, double lo, double hi) {
        const double x = d.num(d.argv(e, 0));
        if (!(x >= lo - 0.5 && x < hi + 0.5)) d.err(6);
        return static_cast<double>(vb::CLng64(x));
    };
    static decltype(wholeIn) s_wholeIn = wholeIn;
    add("cint", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = integerVal(static_cast<qint64>(s_wholeIn(d, e, -32768, 32767))); });
    add("clng", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(static_cast<qint64>(s_wholeIn(d, e, -2147483648.0, 2147483647.0)))); });
    add("cbyte", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(static_cast<qint64>(s_wholeIn(d, e, 0, 255))), Sub::Byte); });
    add("cdbl", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(d.num(d.argv(e, 0)))); });
    add("csng", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double x = d.num(d.argv(e, 0));
        if (std::fabs(x) > static_cast<double>(std::numeric_limits<float>::max())) d.err(6);
        o.v = d.sized(x, RSingle);
    });
    add("ccur", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = d.sized(d.num(d.argv(e, 0)), RCurrency); });
    add("cbool", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(d.truth(d.argv(e, 0)))); });
    add("sqr", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double x = d.num(d.argv(e, 0));
        if (x < 0) d.err(5);
        o.v = Val(Value(std::sqrt(x)));
    });
    add("exp", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double r = std::exp(d.num(d.argv(e, 0)));
        if (!std::isfinite(r)) d.err(6);
        o.v = Val(Value(r));
    });
    add("log", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double x = d.num(d.argv(e, 0));
        if (!(x > 0)) d.err(5);
        o.v = Val(Value(std::log(x)));
    });
    add("atn", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::atan(d.num(d.argv(e, 0))))); });
    add("sin", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::sin(d.num(d.argv(e, 0))))); });
    add("cos", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::cos(d.num(d.argv(e, 0))))); });
    add("tan", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::tan(d.num(d.argv(e, 0))))); });
    add("rnd", 0, 1, [](Impl& d, const Expr& e, Var& o) {
        const float arg = e.args.empty() ? 1.0f : static_cast<float>(d.num(d.argv(e, 0)));
        o.v = Val(Value(static_cast<double>(d.rnd.rnd(arg))), Sub::Single);
    });
    auto radix = [](Impl& d, const Expr& e, Var& o, int base) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        const double x = d.num(v);
        if (!(x >= -2147483648.5 && x < 2147483647.5)) d.err(6);
        const qint64 n = vb::CLng64(x);
        const Rank r = v.isText() || v.isDateTime() ? RLong : wholeRank(rankOf(v));
        const quint32 u = n >= 0 ? static_cast<quint32>(n)
                                 : (r <= RInteger && n >= -32768 ? static_cast<quint32>(n) & 0xFFFFu
                                                                 : static_cast<quint32>(n));
        o.v = Val(Value(QString::number(u, base).toUpper()));
    };
    static decltype(radix) s_radix = radix;
    add("hex", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_radix(d, e, o, 16); });
    add("oct", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_radix(d, e, o, 8); });
    add("isnumeric", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        bool r = false;
        if (!a.arr) {
            const Value& x = a.v;
            double dummy = 0;
            if (x.kind() == Value::Kind::Int || x.kind() == Value::Kind::Real || x.kind() == Value::Kind::Bool ||
                x.isEmpty())
                r = true;
            else if (x.isText())
                r = textNumber(x.asText(), &dummy);
        }
        o.v = Val(Value(r));
    });
    add("formatnumber", 1, 5, [](Impl& d, const Expr& e, Var& o) { d.formatNumber(e, o, 0); });
    add("formatpercent", 1, 5, [](Impl& d, const Expr& e, Var& o) { d.formatNumber(e, o, 1); });
    add("formatcurrency", 1, 5, [](Impl& d, const Expr& e, Var& o) { d.formatNumber(e, o, 2); });
    add("rgb", 3, 3, [](Impl& d, const Expr& e, Var& o) {
        qint64 c[3];
        for (size_t i = 0; i < 3; ++i) {
            c[i] = d.toLong(d.argv(e, i));
            if (c[i] < 0) d.err(5);
            c[i] = std::min<qint64>(c[i], 255);
        }
        o.v = Val(Value(c[0] + c[1] * 256 + c[2] * 65536));
    });
}

// FormatNumber, FormatPercent (kind 1), FormatCurrency (kind 2).
void VbsEngine::Impl::formatNumber(const Expr& e, Var& o, int kind)
{
    const Val v = argv(e, 0);
    if (v.isNull()) err(13);
    double x = num(v);
    const qint64 digits = given(e, 1) ? toLong(argv(e, 1)) : -1;
    if (digits < -1 || digits > 255) err(5);
    auto tristate = [&](size_t i, bool dflt) {
        if (!given(e, i)) return dflt;
        const qint64 t = toLong(argv(e, i));
        if (t == -2) return dflt;
        if (t != -1 && t != 0) err(5);
        return t != 0;
    };
    const bool lead = tristate(2, true), parens = tristate(3, false), group = tristate(4, true);
    if (kind == 1) x *= 100;
    const int dec = digits >= 0 ? static_cast<int>(digits) : (kind == 2 ? 0 : 2);
    QString r = formatNumberText(x, dec, lead, parens, group);
    if (kind == 1) r += u'%';
    if (kind == 2) {
        // the sign or the parenthesis before the currency sign
        const bool neg = r.startsWith(u'-') || r.startsWith(u'(');
        r = neg ? r.left(1) + QChar(0xA5) + r.mid(1) : QChar(0xA5) + r;
    }
    o.v = Val(Value(r));
}

// ---- texts
template <typename Add>
void VbsEngine::Impl::registerTexts(Add add)
{
    add("cstr", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(d.textArg(e, 0))); });
    add("len", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        o.v = v.isNull() ? v : Val(Value(static_cast<qint64>(d.str(v).size())));
    });
    add("lenb", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        o.v = v.isNull() ? v : Val(Value(static_cast<qint64>(d.str(v).size() * 2)));
    });
    auto leftRight = [](Impl& d, const Expr& e, Var& o, bool left, int unit) {
        const Val v = d.argv(e, 0);
        const qint64 k = d.toLong(d.argv(e, 1));
        if (k < 0) d.err(5);
        if (v.isNull()) { o.v = v; return; }
        const QString s = d.str(v);
        const qsizetype c = static_cast<qsizetype>(std::min<qint64>(k / unit, s.size()));
        o.v = Val(Value(left ? s.left(c) : s.right(c)));
    };
    static decltype(leftRight) s_lr = leftRight;
    add("left", 2, 2, [](Impl& d, const Expr& e, Var& o) { s_lr(d, e, o, true, 1); });
    add("right", 2, 2, [](Impl& d, const Expr& e, Var& o) { s_lr(d, e, o, false, 1); });
    add("leftb", 2, 2, [](Impl& d, const Expr& e, Var& o) { s_lr(d, e, o, true, 2); });
    add("rightb", 2, 2, [](Impl& d, const Expr& e, Var& o) { s_lr(d, e, o, false, 2); });
    auto mid = [](Impl& d, const Expr& e, Var& o, int unit) {
        const Val v = d.argv(e, 0);
        const qint64 st = d.toLong(d.argv(e, 1));
        const qint64 k = e.args.size() > 2 ? d.toLong(d.argv(e, 2)) : -1;
        if (st < 1 || (e.args.size() > 2 && k < 0)) d.err(5);
        if (v.isNull()) { o.v = v; return; }
        const QString s = d.str(v);
        const qint64 from = (st - 1) / unit;
        const qint64 len = k < 0 ? -1 : k / unit;
        o.v = Val(Value(from >= s.size() ? QString() : s.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(len))));
    };
    static decltype(mid) s_mid = mid;
    add("mid", 2, 3, [](Impl& d, const Expr& e, Var& o) { s_mid(d, e, o, 1); });
    add("midb", 2, 3, [](Impl& d, const Expr& e, Var& o) { s_mid(d, e, o, 2); });
    auto instr = [](Impl& d, const Expr& e, Var& o, bool bytes) {
        const size_t n = e.args.size();
        qint64 st = 1;
        size_t a = 0;
        if (n >= 3) {
            const Val s0 = d.argv(e, 0);
            if (s0.isNull()) d.err(94);
            st = d.toLong(s0);
            a = 1;
            if (st < 1) d.err(5);
        }
        const Val v1 = d.argv(e, a), v2 = d.argv(e, a + 1);
        const Qt::CaseSensitivity cs = n == 4 && d.toLong(d.argv(e, 3)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (v1.isNull() || v2.isNull()) { o.v = Val(Value::null()); return; }
        const QString s1 = d.str(v1), s2 = d.str(v2);
        if (bytes) st = (st + 1) / 2;
        qint64 r = 0;
        if (st > s1.size()) r = 0;
        else if (s2.isEmpty()) r = st;
        else r = s1.indexOf(s2, static_cast<qsizetype>(st - 1), cs) + 1;
        if (bytes && r > 0) r = r * 2 - 1;
        o.v = Val(Value(r));
    };
    static decltype(instr) s_instr = instr;
    add("instr", 2, 4, [](Impl& d, const Expr& e, Var& o) { s_instr(d, e, o, false); });
    add("instrb", 2, 4, [](Impl& d, const Expr& e, Var& o) { s_instr(d, e, o, true); });
    add("instrrev", 2, 4, [](Impl& d, const Expr& e, Var& o) {
        const size_t n = e.args.size();
        const Val v1 = d.argv(e, 0), v2 = d.argv(e, 1);
        const qint64 st = n > 2 ? d.toLong(d.argv(e, 2)) : -1;
        const Qt::CaseSensitivity cs = n == 4 && d.toLong(d.argv(e, 3)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (st == 0 || st < -1) d.err(5);
        if (v1.isNull() || v2.isNull()) { o.v = Val(Value::null()); return; }
        const QString s1 = d.str(v1), s2 = d.str(v2);
        const qint64 start = st == -1 ? s1.size() : st;
        qint64 r = 0;
        if (start > s1.size()) r = 0;
        else if (s2.isEmpty()) r = start;
        else if (start >= s2.size()) r = s1.left(static_cast<qsizetype>(start)).lastIndexOf(s2, -1, cs) + 1;
        o.v = Val(Value(r));
    });
    auto caseTrim = [](Impl& d, const Expr& e, Var& o, int what) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        QString s = d.str(v);
        qsizetype a = 0, b = s.size();
        switch (what) {
        case 0: s = s.toUpper(); break;
        case 1: s = s.toLower(); break;
        default:
            if (what != 4)
                while (a < b && s[a] == u' ') ++a;
            if (what != 3)
                while (b > a && s[b - 1] == u' ') --b;
            s = s.mid(a, b - a);
        }
        o.v = Val(Value(s));
    };
    static decltype(caseTrim) s_ct = caseTrim;
    add("ucase", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_ct(d, e, o, 0); });
    add("lcase", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_ct(d, e, o, 1); });
    add("trim", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_ct(d, e, o, 2); });
    add("ltrim", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_ct(d, e, o, 3); });
    add("rtrim", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_ct(d, e, o, 4); });
    add("replace", 3, 6, [](Impl& d, const Expr& e, Var& o) {
        const size_t n = e.args.size();
        const Val v = d.argv(e, 0);
        if (v.isNull()) d.err(94);
        QString s = d.str(v);
        const QString f = d.textArg(e, 1), w = d.textArg(e, 2);
        const qint64 st = n > 3 ? d.toLong(d.argv(e, 3)) : 1;
        qint64 cnt = n > 4 ? d.toLong(d.argv(e, 4)) : -1;
        const Qt::CaseSensitivity cs = n > 5 && d.toLong(d.argv(e, 5)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (st < 1 || cnt < -1) d.err(5);
        s = s.mid(static_cast<qsizetype>(std::min<qint64>(st - 1, s.size())));
        if (f.isEmpty() || cnt == 0) { o.v = Val(Value(s)); return; }
        QString r;
        qsizetype pos = 0;
        for (;;) {
            const qsizetype hit = s.indexOf(f, pos, cs);
            if (hit < 0 || cnt == 0) break;
            r += s.mid(pos, hit - pos);
            r += w;
            if (r.size() > d.lim.maxStringChars) failFatal(14, vbsErrorText(14));
            pos = hit + f.size();
            if (cnt > 0) --cnt;
        }
        r += s.mid(pos);
        o.v = d.checkedText(r);
    });
    add("split", 1, 4, [](Impl& d, const Expr& e, Var& o) {
        const size_t n = e.args.size();
        const Val v = d.argv(e, 0);
        if (v.isNull()) d.err(94);
        const QString s = d.str(v);
        const QString dl = n > 1 ? d.textArg(e, 1) : QStringLiteral(" ");
        const qint64 cnt = n > 2 ? d.toLong(d.argv(e, 2)) : -1;
        const Qt::CaseSensitivity cs = n > 3 && d.toLong(d.argv(e, 3)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (cnt < -1) d.err(5);
        QStringList parts;
        if (!s.isEmpty() && cnt != 0) {
            if (dl.isEmpty()) {
                parts << s;
            } else {
                qsizetype pos = 0;
                for (;;) {
                    if (cnt > 0 && parts.size() == cnt - 1) { parts << s.mid(pos); break; }
                    const qsizetype hit = s.indexOf(dl, pos, cs);
                    if (hit < 0) { parts << s.mid(pos); break; }
                    parts << s.mid(pos, hit - pos);
                    pos = hit + dl.size();
                    if (parts.size() > d.lim.maxArrayElements) failFatal(7, vbsErrorText(7));
                }
            }
        }
        o.arr = d.textArray(parts);
    });
    add("join", 1, 2, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        if (!a.arr || a.arr->ub.size() != 1) d.err(13);
        const QString dl = e.args.size() > 1 ? d.textArg(e, 1) : QStringLiteral(" ");
        QString r;
        for (size_t i = 0; i < a.arr->data.size(); ++i) {
            if (i) r += dl;
            if (a.arr->data[i].arr) d.err(13);
            r += d.str(a.arr->data[i].v);
            if (r.size() > d.lim.maxStringChars) failFatal(14, vbsErrorText(14));
        }
        o.v = Val(Value(r));
    });
    add("filter", 2, 4, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        if (!a.arr || a.arr->ub.size() != 1) d.err(13);
        const QString m = d.textArg(e, 1);
        const bool include = e.args.size() > 2 ? d.truth(d.argv(e, 2)) : true;
        const Qt::CaseSensitivity cs =
            e.args.size() > 3 && d.toLong(d.argv(e, 3)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        QStringList kept;
        for (const Var& el : a.arr->data) {
            if (el.arr || el.v.isNull()) d.err(13);
            const QString s = d.str(el.v);
            if (s.contains(m, cs) == include) kept << s;
        }
        o.arr = d.textArray(kept);
    });
    add("strcomp", 2, 3, [](Impl& d, const Expr& e, Var& o) {
        const Val a = d.argv(e, 0), b = d.argv(e, 1);
        const Qt::CaseSensitivity cs =
            e.args.size() > 2 && d.toLong(d.argv(e, 2)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (a.isNull() || b.isNull()) { o.v = Val(Value::null()); return; }
        const int c = QString::compare(d.str(a), d.str(b), cs);
        o.v = integerVal(c < 0 ? -1 : c > 0 ? 1 : 0);
    });
    add("strreverse", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        QString s = d.textArg(e, 0);
        std::reverse(s.begin(), s.end());
        o.v = Val(Value(s));
    });
    add("space", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const qint64 k = d.toLong(d.argv(e, 0));
        if (k < 0) d.err(5);
        if (k > d.lim.maxStringChars) failFatal(14, vbsErrorText(14));
        o.v = Val(Value(QString(static_cast<qsizetype>(k), u' ')));
    });
    add("string", 2, 2, [](Impl& d, const Expr& e, Var& o) {
        const qint64 k = d.toLong(d.argv(e, 0));
        if (k < 0) d.err(5);
        if (k > d.lim.maxStringChars) failFatal(14, vbsErrorText(14));
        const Val c = d.argv(e, 1);
        if (c.isNull()) { o.v = c; return; }
        QChar ch;
        if (c.isText()) {
            if (c.asText().isEmpty()) d.err(5);
            ch = c.asText()[0];
        } else {
            ch = d.charOfCode(d.toLong(c) % 256 < 0 ? d.toLong(c) % 256 + 256 : d.toLong(c) % 256);
        }
        o.v = Val(Value(QString(static_cast<qsizetype>(k), ch)));
    });
    add("chr", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const qint64 c = d.toLong(d.argv(e, 0));
        if (c < -32768 || c > 65535) d.err(5);
        o.v = Val(Value(QString(d.charOfCode(c & 0xFFFF))));
    });
    add("chrw", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const qint64 c = d.toLong(d.argv(e, 0));
        if (c < -32768 || c > 65535) d.err(5);
        o.v = Val(Value(QString(QChar(static_cast<char16_t>(c & 0xFFFF)))));
    });
    add("chrb", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const qint64 c = d.toLong(d.argv(e, 0));
        if (c < 0 || c > 255) d.err(5);
        o.v = Val(Value(QString(QChar(static_cast<char16_t>(c)))));
    });
    add("asc", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const QString s = d.textArg(e, 0);
        if (s.isEmpty()) d.err(5);
        const char16_t u = s[0].unicode();
        if (u < 128) { o.v = integerVal(u); return; }
        const QByteArray b = enc::toCp932(s.left(s[0].isHighSurrogate() ? 2 : 1));
        const int code = b.size() >= 2 ? (static_cast<quint8>(b[0]) << 8 | static_cast<quint8>(b[1]))
                                       : static_cast<quint8>(b.isEmpty() ? '?' : b[0]);
        o.v = integerVal(static_cast<qint16>(code));
    });
    add("ascw", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const QString s = d.textArg(e, 0);
        if (s.isEmpty()) d.err(5);
        o.v = integerVal(static_cast<qint16>(s[0].unicode()));
    });
    add("ascb", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const QString s = d.textArg(e, 0);
        if (s.isEmpty()) d.err(5);
        o.v = Val(Value(static_cast<qint64>(s[0].unicode() & 0xFF)), Sub::Byte);
    });
    add("escape", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        QString r;
        for (QChar c : d.str(v)) {
            const char16_t u = c.unicode();
            if ((u < 128 && std::isalnum(static_cast<int>(u))) || (u < 128 && QStringView(u"@*_+-./").contains(c)))
                r += c;
            else if (u < 256)
                r += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
            else
                r += QStringLiteral("%u%1").arg(u, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("%U"), QLatin1String("%u"));
        }
        o.v = d.checkedText(r);
    });
    add("unescape", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        const QString s = d.str(v);
        QString r;
        for (qsizetype i = 0; i < s.size(); ++i) {
            bool ok = false;
            if (s[i] == u'%' && i + 5 < s.size() + 0 && (s[i + 1] == u'u' || s[i + 1] == u'U')) {
                const uint u = s.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok && s.mid(i + 2, 4).size() == 4) { r += QChar(static_cast<char16_t>(u)); i += 5; continue; }
            }
            if (s[i] == u'%' && i + 2 < s.size()) {
                const uint u = s.mid(i + 1, 2).toUInt(&ok, 16);
                if (ok) { r += QChar(static_cast<char16_t>(u)); i += 2; continue; }
            }
            r += s[i];
        }
        o.v = Val(Value(r));
    });
}

// ---- dates
template <typename Add>
void VbsEngine::Impl::registerDates(Add add)
{
    add("date", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(clock().now().date())); });
    add("time", 0, 0, [](Impl&, const Expr&, Var& o) {
        const QTime t = clock().now().time();
        o.v = Val(Value::timeOfDay(QTime(t.hour(), t.minute(), t.second())));
    });
    add("now", 0, 0, [](Impl&, const Expr&, Var& o) {
        const QDateTime n = clock().now();
        o.v = Val(Value(QDateTime(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()))));
    });
    add("timer", 0, 0, [](Impl&, const Expr&, Var& o) {
        const int ms = clock().now().time().msecsSinceStartOfDay();
        o.v = Val(Value(static_cast<double>(static_cast<float>((ms / 10) / 100.0))), Sub::Single);
    });
    auto part = [](Impl& d, const Expr& e, Var& o, int which) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        const QDateTime dt = d.dateTimeOf(v);
        int r = 0;
        switch (which) {
        case 0: r = dt.date().year(); break;
        case 1: r = dt.date().month(); break;
        case 2: r = dt.date().day(); break;
        case 3: r = dt.time().hour(); break;
        case 4: r = dt.time().minute(); break;
        default: r = dt.time().second(); break;
        }
        o.v = integerVal(r);
    };
    static decltype(part) s_part = part;
    add("year", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_part(d, e, o, 0); });
    add("month", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_part(d, e, o, 1); });
    add("day", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_part(d, e, o, 2); });
    add("hour", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_part(d, e, o, 3); });
    add("minute", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_part(d, e, o, 4); });
    add("second", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_part(d, e, o, 5); });
    add("weekday", 1, 2, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        const int first = d.firstDayArg(e, 1);
        if (v.isNull()) { o.v = v; return; }
        o.v = integerVal(vbsdate::weekdayOf(d.dateTimeOf(v).date(), first));
    });
    add("dateserial", 3, 3, [](Impl& d, const Expr& e, Var& o) {
        const qint64 y = d.toLong(d.argv(e, 0)), m = d.toLong(d.argv(e, 1)), dd = d.toLong(d.argv(e, 2));
        if (y < -32768 || y > 32767 || m < -32768 || m > 32767 || dd < -32768 || dd > 32767) d.err(6);
        const qint64 months = static_cast<qint64>(vbsdate::fullYear(static_cast<int>(y))) * 12 + (m - 1);
        const qint64 year = months >= 0 ? months / 12 : -((-months + 11) / 12);
        const QDate first(static_cast<int>(year), static_cast<int>(months - year * 12) + 1, 1);
        QDateTime r;
        if (year < 100 || year > 9999 || !vbsdate::fromDaySeconds(vbsdate::dayNumber(first) + dd - 1, 0, &r))
            d.err(5);
        o.v = Val(Value(r));
    });
    add("timeserial", 3, 3, [](Impl& d, const Expr& e, Var& o) {
        const qint64 h = d.toLong(d.argv(e, 0)), m = d.toLong(d.argv(e, 1)), s = d.toLong(d.argv(e, 2));
        if (h < -32768 || h > 32767 || m < -32768 || m > 32767 || s < -32768 || s > 32767) d.err(6);
        // a negative total wraps into the day before midnight: 23:59:59
        qint64 t = h * 3600 + m * 60 + s;
        if (t < 0) t = (t % 86400 + 86400) % 86400;
        QDateTime r;
        if (!vbsdate::fromSerial(static_cast<double>(t) / 86400.0, &r)) d.err(5);
        o.v = Val(Value(r));
    });
    auto dateValue = [](Impl& d, const Expr& e, Var& o, int keep) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        QDateTime dt;
        if (v.isText()) {
            if (!vbsdate::parseDateText(v.asText(), clock().now().date().year(), &dt)) d.err(13);
        } else {
            dt = d.dateTimeOf(v);
        }
        if (keep == 1) dt = QDateTime(dt.date(), QTime(0, 0));
        if (keep == 2) dt = QDateTime(baseDate(), dt.time());
        o.v = Val(Value(dt));
    };
    static decltype(dateValue) s_dv = dateValue;
    add("cdate", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        if (d.argv(e, 0).isNull()) d.err(94);
        s_dv(d, e, o, 0);
    });
    add("datevalue", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_dv(d, e, o, 1); });
    add("timevalue", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_dv(d, e, o, 2); });
    add("isdate", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        QDateTime dt;
        const bool r = !a.arr && (a.v.isDateTime() ||
                                  (a.v.isText() && vbsdate::parseDateText(a.v.asText(), clock().now().date().year(), &dt)));
        o.v = Val(Value(r));
    });
    add("dateadd", 3, 3, [](Impl& d, const Expr& e, Var& o) {
        const vbsdate::Interval iv = d.intervalArg(e, 0);
        const Val nv = d.argv(e, 1), dv = d.argv(e, 2);
        if (nv.isNull()) d.err(94);
        const double n = d.num(nv);
        if (dv.isNull()) { o.v = dv; return; }
        if (!(std::fabs(n) < 1e12)) d.err(5);
        QDateTime r;
        if (!vbsdate::dateAdd(iv, vb::CLng64(n), d.dateTimeOf(dv), &r)) d.err(5);
        o.v = Val(Value(r));
    });
    add("datediff", 3, 5, [](Impl& d, const Expr& e, Var& o) {
        const vbsdate::Interval iv = d.intervalArg(e, 0);
        const Val a = d.argv(e, 1), b = d.argv(e, 2);
        const int first = d.firstDayArg(e, 3);
        d.firstWeekArg(e, 4);
        if (a.isNull() || b.isNull()) { o.v = Val(Value::null()); return; }
        o.v = Val(Value(vbsdate::dateDiff(iv, d.dateTimeOf(a), d.dateTimeOf(b), first)));
    });
    add("datepart", 2, 4, [](Impl& d, const Expr& e, Var& o) {
        const vbsdate::Interval iv = d.intervalArg(e, 0);
        const Val v = d.argv(e, 1);
        const int first = d.firstDayArg(e, 2);
        const int week = d.firstWeekArg(e, 3);
        if (v.isNull()) { o.v = v; return; }
        o.v = integerVal(vbsdate::datePart(iv, d.dateTimeOf(v), first, week));
    });
    add("monthname", 1, 2, [](Impl& d, const Expr& e, Var& o) {
        const qint64 m = d.toLong(d.argv(e, 0));
        if (e.args.size() > 1) d.truth(d.argv(e, 1));
        if (m < 1 || m > 12) d.err(5);
        o.v = Val(Value(QStringLiteral("%1月").arg(m)));
    });
    add("weekdayname", 1, 3, [](Impl& d, const Expr& e, Var& o) {
        const qint64 w = d.toLong(d.argv(e, 0));
        const bool abbrev = given(e, 1) && d.truth(d.argv(e, 1));
        const int first = d.firstDayArg(e, 2);
        if (w < 1 || w > 7) d.err(5);
        const QString name = QString::fromUtf16(kWeekdayNames[(w - 1 + first - 1) % 7]);
        o.v = Val(Value(abbrev ? name.left(1) : name));
    });
    add("formatdatetime", 1, 2, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        const qint64 f = given(e, 1) ? d.toLong(d.argv(e, 1)) : 0;
        if (f < 0 || f > 4) d.err(5);
        if (v.isNull()) d.err(13);
        const QDateTime dt = d.dateTimeOf(v);
        QString r;
        switch (f) {
        case 1: r = QStringLiteral("%1年%2月%3日").arg(dt.date().year()).arg(dt.date().month()).arg(dt.date().day()); break;
        case 2: r = vbsdate::dateText(QDateTime(dt.date(), QTime(0, 0))); break;
        case 3: r = vbsdate::dateText(QDateTime(baseDate(), dt.time())); if (dt.time() == QTime(0, 0)) r = QStringLiteral("0:00:00"); break;
        case 4: r = dt.time().toString(QStringLiteral("HH:mm")); break;
        default: r = vbsdate::dateText(dt); break;
        }
        o.v = Val(Value(r));
    });
}

// ---- arrays, types and the rest
template <typename Add>
void VbsEngine::Impl::registerOthers(Add add)
{
    add("array", 0, std::numeric_limits<int>::max(), [](Impl& d, const Expr& e, Var& o) {
        auto a = d.newArray({static_cast<int>(e.args.size()) - 1});
        for (size_t i = 0; i < e.args.size(); ++i) a->data[i] = d.evalVar(*e.args[i]);
        o.arr = a;
    });
    auto bound = [](Impl& d, const Expr& e, Var& o, bool upper) {
        const Var a = d.evalVar(*e.args[0]);
        if (!a.arr) d.err(13);
        const qint64 dim = e.args.size() > 1 ? d.toLong(d.argv(e, 1)) : 1;
        if (dim < 1 || dim > static_cast<qint64>(a.arr->ub.size())) d.err(9);
        o.v = Val(Value(static_cast<qint64>(upper ? a.arr->ub[static_cast<size_t>(dim - 1)] : 0)));
    };
    static decltype(bound) s_bound = bound;
    add("ubound", 1, 2, [](Impl& d, const Expr& e, Var& o) { s_bound(d, e, o, true); });
    add("lbound", 1, 2, [](Impl& d, const Expr& e, Var& o) { s_bound(d, e, o, false); });
    auto is = [](Impl& d, const Expr& e, Var& o, int what) {
        const Var a = d.evalVar(*e.args[0]);
        bool r = false;
        switch (what) {
        case 0: r = !a.arr && a.v.isEmpty(); break;
        case 1: r = !a.arr && a.v.isNull(); break;
        case 2: r = a.arr != nullptr; break;
        default: r = false; break;  // no objects in this interpreter
        }
        o.v = Val(Value(r));
    };
    static decltype(is) s_is = is;
    add("isempty", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_is(d, e, o, 0); });
    add("isnull", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_is(d, e, o, 1); });
    add("isarray", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_is(d, e, o, 2); });
    add("isobject", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_is(d, e, o, 3); });
    add("vartype", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        o.v = integerVal(a.arr ? 8204 : varType(a.v));
    });
    add("typename", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        if (a.arr) { o.v = Val(Value(QStringLiteral("Variant()"))); return; }
        static const QHash<int, QString> names = {
            {0, QStringLiteral("Empty")},   {1, QStringLiteral("Null")},     {2, QStringLiteral("Integer")},
            {3, QStringLiteral("Long")},    {4, QStringLiteral("Single")},   {5, QStringLiteral("Double")},
            {6, QStringLiteral("Currency")}, {7, QStringLiteral("Date")},    {8, QStringLiteral("String")},
            {11, QStringLiteral("Boolean")}, {17, QStringLiteral("Byte")}};
        o.v = Val(Value(names.value(varType(a.v))));
    });
    add("msgbox", 1, 5, [](Impl& d, const Expr& e, Var& o) {
        const QString prompt = d.textArg(e, 0);
        const int buttons = given(e, 1) ? static_cast<int>(d.toLong(d.argv(e, 1))) : 0;
        const QString title = given(e, 2) ? d.textArg(e, 2) : QString();
        o.v = integerVal(d.msgBox ? d.msgBox(prompt, buttons, title) : 1);
    });
    add("scriptengine", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(QStringLiteral("VBScript"))); });
    add("scriptenginemajorversion", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(qint64(5))); });
    add("scriptengineminorversion", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(qint64(8))); });
    add("scriptenginebuildversion", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(qint64(16384))); });
    add("getlocale", 0, 0, [](Impl& d, const Expr&, Var& o) { o.v = Val(Value(qint64(d.locale))); });
    add("setlocale", 0, 1, [](Impl& d, const Expr& e, Var& o) {
        o.v = Val(Value(qint64(d.locale)));
        if (e.args.empty()) return;
        const Val v = d.argv(e, 0);
        if (v.isText()) return;  // a locale name: the texts stay Japanese
        const qint64 id = d.toLong(v);
        if (id < 0) d.err(5);
        d.locale = id == 0 ? 1041 : static_cast<int>(id);
    });
    // objects, files, processes and code from text stay outside
    for (const char* refused : {"createobject", "getobject", "eval", "execute", "executeglobal", "getref", "loadpicture"})
        add(refused, 0, std::numeric_limits<int>::max(), [](Impl& d, const Expr&, Var&) { d.err(429); });
}

// The intrinsic constants of VBScript (vbCrLf, vbSunday, vbTextCompare, ...).
const Val* VbsEngine::Impl::intrinsic(const QString& name)
{
    static const std::unordered_map<QString, Val, QStrHash> table = [] {
        std::unordered_map<QString, Val, QStrHash> t;
        auto num = [&t](const char* n, qint64 v) { t.emplace(QString::fromLatin1(n).toLower(), Val(Value(v))); };
        auto txt = [&t](const char* n, const QString& v) { t.emplace(QString::fromLatin1(n).toLower(), Val(Value(v))); };
        txt("vbCr", QStringLiteral("\r"));
        txt("vbLf", QStringLiteral("\n"));
        txt("vbCrLf", QStringLiteral("\r\n"));
        txt("vbNewLine", QStringLiteral("\r\n"));
        txt("vbTab", QStringLiteral("\t"));
        txt("vbFormFeed", QStringLiteral("\f"));
        txt("vbVerticalTab", QStringLiteral("\v"));
        txt("vbNullString", QString());
        txt("vbNullChar", QString(QChar(0)));
        const char* days[] = {"vbSunday", "vbMonday", "vbTuesday", "vbWednesday", "vbThursday", "vbFriday", "vbSaturday"};
        for (int i = 0; i < 7; ++i) num(days[i], i + 1);
        const std::pair<const char*, qint64> nums[] = {
            {"vbUseSystemDayOfWeek", 0}, {"vbUseSystem", 0}, {"vbFirstJan1", 1}, {"vbFirstFourDays", 2},
            {"vbFirstFullWeek", 3}, {"vbGeneralDate", 0}, {"vbLongDate", 1}, {"vbShortDate", 2},
            {"vbLongTime", 3}, {"vbShortTime", 4}, {"vbBinaryCompare", 0}, {"vbTextCompare", 1},
            {"vbTrue", -1}, {"vbFalse", 0}, {"vbUseDefault", -2}, {"vbOKOnly", 0}, {"vbOKCancel", 1},
            {"vbAbortRetryIgnore", 2}, {"vbYesNoCancel", 3}, {"vbYesNo", 4}, {"vbRetryCancel", 5},
            {"vbCritical", 16}, {"vbQuestion", 32}, {"vbExclamation", 48}, {"vbInformation", 64},
            {"vbDefaultButton1", 0}, {"vbDefaultButton2", 256}, {"vbDefaultButton3", 512},
            {"vbDefaultButton4", 768}, {"vbApplicationModal", 0}, {"vbSystemModal", 4096}, {"vbOK", 1},
            {"vbCancel", 2}, {"vbAbort", 3}, {"vbRetry", 4}, {"vbIgnore", 5}, {"vbYes", 6}, {"vbNo", 7},
            {"vbEmpty", 0}, {"vbNull", 1}, {"vbInteger", 2}, {"vbLong", 3}, {"vbSingle", 4}, {"vbDouble", 5},
            {"vbCurrency", 6}, {"vbDate", 7}, {"vbString", 8}, {"vbObject", 9}, {"vbError", 10},
            {"vbBoolean", 11}, {"vbVariant", 12}, {"vbDataObject", 13}, {"vbDecimal", 14}, {"vbByte", 17},
            {"vbArray", 8192}, {"vbBlack", 0}, {"vbRed", 255}, {"vbGreen", 65280}, {"vbYellow", 65535},
            {"vbBlue", 16711680}, {"vbMagenta", 16711935}, {"vbCyan", 16776960}, {"vbWhite", 16777215},
            {"vbObjectError", -2147221504LL}};
        for (const auto& [n, v] : nums) num(n, v);
        return t;
    }();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

int VbsEngine::Impl::varType(const Val& v)
{
    switch (v.kind()) {
    case Value::Kind::Empty: return 0;
    case Value::Kind::Null: return 1;
    case Value::Kind::Int: return v.sub == Sub::Integer ? 2 : v.sub == Sub::Byte ? 17 : 3;
    case Value::Kind::Real: return v.sub == Sub::Single ? 4 : v.sub == Sub::Currency ? 6 : 5;
    case Value::Kind::DateTime: return 7;
    case Value::Kind::Text: return 8;
    case Value::Kind::Bool: return 11;
    }
    return 0;
}

QString VbsEngine::Impl::textArg(const Expr& e, size_t i)
{
    const Val v = argv(e, i);
    if (v.isNull()) err(94);
    return str(v);
}

std::shared_ptr<VArr> VbsEngine::Impl::textArray(const QStringList& parts)
{
    auto a = newArray({static_cast<int>(parts.size()) - 1});
    for (qsizetype i = 0; i < parts.size(); ++i) a->data[static_cast<size_t>(i)].v = Val(Value(parts[i]));
    return a;
}

// The character of a code of the Japanese code page (Chr): one byte, or
// the two bytes of a double-byte character.
QChar VbsEngine::Impl::charOfCode(qint64 code)
{
    if (code < 128) return QChar(static_cast<char16_t>(code));
    QByteArray b;
    if (code < 256) b.append(static_cast<char>(code));
    else {
        b.append(static_cast<char>(code >> 8));
        b.append(static_cast<char>(code & 0xFF));
    }
    bool ok = false;
    const QString s = enc::fromCp932(b, &ok);
    if (!ok || s.size() != 1) err(5);
    return s[0];
}

vbsdate::Interval VbsEngine::Impl::intervalArg(const Expr& e, size_t i)
{
    const QString t = textArg(e, i);
    vbsdate::Interval iv{};
    if (!vbsdate::intervalOf(t, &iv)) err(5, vbsErrorText(5) + QStringLiteral(" 間隔 \"%1\"").arg(t.left(20)));
    return iv;
}

int VbsEngine::Impl::firstDayArg(const Expr& e, size_t i)
{
    if (!given(e, i)) return 1;
    const qint64 f = toLong(argv(e, i));
    if (f < 0 || f > 7) err(5);
    return f == 0 ? 1 : static_cast<int>(f);
}

int VbsEngine::Impl::firstWeekArg(const Expr& e, size_t i)
{
    if (!given(e, i)) return 1;
    const qint64 f = toLong(argv(e, i));
    if (f < 0 || f > 3) err(5);
    return f == 0 ? 1 : static_cast<int>(f);
}

VbsEngine::VbsEngine() : d_(std::make_unique<Impl>())
{
    d_->frames.push_back(&d_->top);
}
VbsEngine::~VbsEngine() = default;

void VbsEngine::setLimits(const ScriptLimits& l) { d_->lim = l; }
const ScriptLimits& VbsEngine::limits() const { return d_->lim; }
void VbsEngine::setMsgBoxHandler(std::function<int(const QString&, int, const QString&)> h) { d_->msgBox = std::move(h); }
void VbsEngine::requestStop(int reason) { d_->stop.store(reason); }
void VbsEngine::clearStop() { d_->stop.store(0); }
std::atomic<int>& VbsEngine::stopFlag() { return d_->stop; }

namespace {
ScriptError parseText(const QString& text, const ScriptLimits& lim, StackGuard& sg, std::atomic<int>* stop,
                      Chunk* out)
{
    try {
        if (text.size() > lim.maxTextChars)
            fail(1002, 1, 1, QStringLiteral("構文エラーです。スクリプトが長すぎます（上限 %1 文字）。").arg(lim.maxTextChars));
        Parser p(lex(text), lim, sg, stop);
        *out = p.parseAll();
    } catch (Thrown& t) {
        return t.e;
    }
    return ScriptError();
}
}  // namespace

QString VbsEngine::textOf(const Value& v) { return Impl::text(Val(v)); }

ScriptError VbsEngine::checkSyntax(const QString& text, const ScriptLimits& l)
{
    char base = 0;
    StackGuard sg;
    sg.base = &base;
    sg.limit = l.maxStackBytes;
    Chunk c;
    return parseText(text, l, sg, nullptr, &c);
}

ScriptError VbsEngine::addCode(const QString& text)
{
    char base = 0;
    d_->sg.base = &base;
    d_->sg.limit = d_->lim.maxStackBytes;
    std::shared_ptr<Chunk> c;
    if (d_->lastChunk && text == d_->lastText) {
        c = d_->lastChunk;
    } else {
        c = std::make_shared<Chunk>();
        ScriptError e = parseText(text, d_->lim, d_->sg, &d_->stop, c.get());
        if (e.failed()) return e;
        d_->lastText = text;
        d_->lastChunk = c;
    }
    if (c->optionExplicit) d_->optionExplicit = true;
    for (const FuncP& f : c->funcs) d_->funcs[f->name] = f;
    d_->frames.assign(1, &d_->top);
    d_->depth = 0;
    d_->top.resumeNext = false;
    try {
        d_->execBlock(c->top);
    } catch (Thrown& t) {
        if (t.e.line == 0) {
            t.e.line = d_->curLine;
            t.e.column = d_->curCol;
        }
        d_->frames.assign(1, &d_->top);
        d_->depth = 0;
        return t.e;
    }
    return ScriptError();
}

ScriptError VbsEngine::run(const QString& name, Value* result)
{
    char base = 0;
    d_->sg.base = &base;
    d_->sg.limit = d_->lim.maxStackBytes;
    d_->frames.assign(1, &d_->top);
    d_->depth = 0;
    d_->curLine = 0;
    d_->curCol = 0;
    const QString key = name.toLower();
    auto f = d_->funcs.find(key);
    if (f == d_->funcs.end()) {
        ScriptError e;
        e.number = 35;
        e.text = vbsErrorText(35) + QStringLiteral(" '%1'").arg(name);
        return e;
    }
    FuncP keep = f->second;
    try {
        if (!keep->params.empty()) fail(450);
        Var r = d_->callUser(*keep, {});
        if (result) {
            // a Single as its shortest text reads, so that it shows as VBScript shows it
            if (r.arr) *result = Value();
            else if (r.v.sub == Sub::Single) *result = Value(Impl::singleText(r.v.asReal()).toDouble());
            else *result = static_cast<const Value&>(r.v);
        }
    } catch (Thrown& t) {
        if (t.e.line == 0) {
            t.e.line = d_->curLine;
            t.e.column = d_->curCol;
        }
        d_->frames.assign(1, &d_->top);
        d_->depth = 0;
        return t.e;
    }
    return ScriptError();
}

}  // namespace ros
