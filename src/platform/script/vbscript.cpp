#include "platform/script/vbscript.h"

#include "platform/os/vb.h"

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

enum class T { End, NewLine, Ident, Int, Real, Str, Op };

struct Token {
    T t = T::End;
    QString text;  // identifier as written, operator, string contents
    QString key;   // identifier lower-cased
    qint64 i = 0;
    double r = 0;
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
            const quint32 u = s.mid(hs, i - hs).remove(u'&').toUInt(nullptr, 16);
            Token* k = push(T::Int, st);
            k->i = (i - hs) <= 4 + (s[i - 1] == u'&' ? 1 : 0) && u <= 0xFFFF && u >= 0x8000 && s[i - 1] != u'&'
                       ? static_cast<qint16>(u)
                       : static_cast<qint32>(u);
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

// ---------------------------------------------------------------- syntax tree

struct Expr;
using ExprP = std::unique_ptr<Expr>;

enum class Op {
    Pow, Neg, Mul, Div, IDiv, Mod, Add, Sub, Cat, Eq, Ne, Lt, Gt, Le, Ge, Not, And, Or, Xor, Eqv, Imp
};

struct Expr {
    enum K { Lit, Call, Unary, Binary, ErrProp } k = Lit;
    int line = 0, col = 0;
    Value lit;
    QString name;  // Call: lower-cased name; ErrProp: property
    bool parens = false;  // Call written with an argument list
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
        ErrClear, ErrRaise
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
        if (k == u"set" || k == u"class" || k == u"new" || k == u"with" || k == u"property" || k == u"let" ||
            k == u"get" || k == u"goto" || k == u"resume" || k == u"option" || k == u"randomize")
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
            // name(a), b is name with arguments (a) and b.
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
                target->args.push_back(expr());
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
                args.push_back(expr());
                if (isOp(",")) { next(); continue; }
                break;
            }
        }
        expectOp(")", 1006);
        return args;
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
        case T::Int: e->lit = Value(t.i); next(); return e;
        case T::Real: e->lit = Value(t.r); next(); return e;
        case T::Str: e->lit = Value(t.text); next(); return e;
        case T::Op:
            if (t.text == u"(") {
                next();
                ExprP in = expr();
                expectOp(")", 1006);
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
    Value v;
    std::shared_ptr<VArr> arr;
    bool isConst = false;
    bool isArray() const { return arr != nullptr; }
};
struct VArr {
    std::vector<int> ub;  // upper bound per dimension (lower bounds are 0)
    std::vector<Var> data;
    bool fixed = false;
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
        if (optionExplicit) err(500, vbsErrorText(500) + QStringLiteral(" '%1'").arg(name));
        return declare(name, false);
    }

    static bool isNum(const Value& v)
    {
        return v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Real || v.kind() == Value::Kind::Bool ||
               v.kind() == Value::Kind::Empty;
    }

    double num(const Value& v)
    {
        switch (v.kind()) {
        case Value::Kind::Empty: return 0;
        case Value::Kind::Bool: return v.asBool() ? -1 : 0;
        case Value::Kind::Int: return static_cast<double>(v.asInt());
        case Value::Kind::Real: return v.asReal();
        case Value::Kind::Null: err(94);
        default: {
            bool ok = false;
            double d = 0;
            if (v.isText()) {
                const QString t = v.asText().trimmed();
                if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
                    d = static_cast<double>(t.mid(2).toLongLong(&ok, 16));
                } else {
                    d = t.toDouble(&ok);
                }
                if (!ok || t.isEmpty()) err(13);
                return d;
            }
            d = v.toReal(&ok);
            if (!ok) err(13);
            return d;
        }
        }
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

    QString str(const Value& v)
    {
        if (v.kind() == Value::Kind::Real) return realText(v.asReal());
        return v.toText();
    }

    static QString realText(double d)
    {
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
        QString s = QString::number(d, 'g', 15);
        return s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    }

    Value checkedText(QString s)
    {
        if (s.size() > lim.maxStringChars)
            failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
        return Value(s);
    }

    static Value numValue(double d)
    {
        if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0) return Value(static_cast<qint64>(d));
        return Value(d);
    }

    Value intOrReal(double d, bool intOperands)
    {
        if (!std::isfinite(d)) err(6);
        if (intOperands && d >= -2147483648.0 && d <= 2147483647.0) return Value(static_cast<qint64>(d));
        return Value(d);
    }

    static bool intLike(const Value& v)
    {
        return v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Bool || v.kind() == Value::Kind::Empty;
    }

    // Comparison of two values: -1, 0, 1.
    int compare(const Value& a, const Value& b)
    {
        const bool an = isNum(a), bn = isNum(b);
        if (a.isText() && b.isText()) {
            const int c = QString::compare(a.asText(), b.asText(), Qt::CaseSensitive);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if ((a.isText() && b.isEmpty()) || (a.isEmpty() && b.isText())) {
            const int c = QString::compare(str(a), str(b), Qt::CaseSensitive);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        double x, y;
        if (a.isText() && bn) {
            bool ok = false;
            x = a.asText().trimmed().toDouble(&ok);
            if (!ok) return 1;  // a text sorts after every number
            y = num(b);
        } else if (an && b.isText()) {
            bool ok = false;
            y = b.asText().trimmed().toDouble(&ok);
            if (!ok) return -1;
            x = num(a);
        } else {
            x = num(a);
            y = num(b);
        }
        return x < y ? -1 : x > y ? 1 : 0;
    }

    Value binary(Op op, const Value& a, const Value& b)
    {
        if (op == Op::Cat) {
            if (a.isNull() && b.isNull()) return Value::null();
            QString r = a.isNull() ? QString() : str(a);
            const QString rb = b.isNull() ? QString() : str(b);
            if (r.size() + rb.size() > lim.maxStringChars)
                failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
            r += rb;
            return Value(r);
        }
        if (a.isNull() || b.isNull()) {
            if (op == Op::And) {
                if ((a.isNull() && !b.isNull() && !truth(b)) || (b.isNull() && !a.isNull() && !truth(a)))
                    return Value(false);
            }
            if (op == Op::Or) {
                if ((a.isNull() && !b.isNull() && truth(b)) || (b.isNull() && !a.isNull() && truth(a)))
                    return Value(true);
            }
            return Value::null();
        }
        switch (op) {
        case Op::Add:
            if (a.isText() && b.isText()) {
                if (a.asText().size() + b.asText().size() > lim.maxStringChars)
                    failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
                return Value(a.asText() + b.asText());
            }
            if (a.isText() && b.isEmpty()) return a;
            if (a.isEmpty() && b.isText()) return b;
            return intOrReal(num(a) + num(b), intLike(a) && intLike(b));
        case Op::Sub: return intOrReal(num(a) - num(b), intLike(a) && intLike(b));
        case Op::Mul: return intOrReal(num(a) * num(b), intLike(a) && intLike(b));
        case Op::Div: {
            const double y = num(b);
            const double x = num(a);
            if (y == 0) err(x == 0 ? 6 : 11);
            const double r = x / y;
            if (!std::isfinite(r)) err(6);
            return Value(r);
        }
        case Op::IDiv: {
            const qint64 x = toLong(a), y = toLong(b);
            if (y == 0) err(11);
            return Value(x / y);
        }
        case Op::Mod: {
            const qint64 x = toLong(a), y = toLong(b);
            if (y == 0) err(11);
            return Value(x % y);
        }
        case Op::Pow: {
            const double r = std::pow(num(a), num(b));
            if (std::isnan(r)) err(5);
            if (!std::isfinite(r)) err(6);
            return Value(r);
        }
        case Op::Eq: return Value(compare(a, b) == 0);
        case Op::Ne: return Value(compare(a, b) != 0);
        case Op::Lt: return Value(compare(a, b) < 0);
        case Op::Gt: return Value(compare(a, b) > 0);
        case Op::Le: return Value(compare(a, b) <= 0);
        case Op::Ge: return Value(compare(a, b) >= 0);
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
            if (bools) return Value(r != 0);
            return Value(r);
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
        for (size_t k = 0; k < args.size(); ++k) ix[k] = toLong(eval(*args[k]));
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
        Var r;
        r.v = eval(e);
        return r;
    }

    Value eval(const Expr& e)
    {
        switch (e.k) {
        case Expr::Lit: return e.lit;
        case Expr::Unary: {
            const Value a = eval(*e.a);
            if (a.isNull()) return a;
            if (e.op == Op::Neg) {
                if (a.isText()) return intOrReal(-num(a), false);
                return intOrReal(-num(a), intLike(a));
            }
            if (a.kind() == Value::Kind::Bool) return Value(!a.asBool());
            return Value(~toLong(a));
        }
        case Expr::Binary: {
            const Value a = eval(*e.a);
            const Value b = eval(*e.b);
            const int sl = curLine, sc = curCol;
            curLine = e.line;
            curCol = e.col;
            Value r = binary(e.op, a, b);
            curLine = sl;
            curCol = sc;
            return r;
        }
        case Expr::ErrProp:
            if (e.name == u"number") return Value(static_cast<qint64>(errNumber));
            if (e.name == u"description") return Value(errDescription);
            return Value(errSource);
        case Expr::Call: {
            Var v = callOrRead(e);
            if (v.arr) err(13);
            return v.v;
        }
        }
        return Value();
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
        for (size_t i = 0; i < args.size(); ++i) {
            const Param& p = f.params[i];
            Slot& sl = fr.locals[p.name];
            sl.declared = true;
            const Expr& a = *args[i];
            if (!p.byVal && a.k == Expr::Call && !a.parens) {
                Var* target = find(a.name);
                if (target) {
                    sl.ref = target;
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
        if (v.arr && v.arr->fixed) err(10);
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
                if (v.arr && v.arr->fixed) err(10);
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
            const Value v = eval(*s.e1);
            for (const CaseClause& cl : s.cases) {
                for (const CaseItem& it : cl.items) {
                    bool hit = false;
                    if (it.kind == 0) hit = !v.isNull() && compare(v, eval(*it.a)) == 0;
                    else if (it.kind == 1)
                        hit = !v.isNull() && compare(v, eval(*it.a)) >= 0 && compare(v, eval(*it.b)) <= 0;
                    else hit = truthOrNull(binary(it.op, v, eval(*it.a)));
                    if (hit) return execBlock(cl.body);
                }
            }
            return execBlock(s.elseBody);
        }
        case Stmt::For: {
            const Value from = eval(*s.e1);
            const double to = num(eval(*s.e2));
            const double step = s.e3 ? num(eval(*s.e3)) : 1.0;
            const bool ints = intLike(from) && to == std::floor(to) && step == std::floor(step);
            Var* cv = &lvalue(s.var);
            cv->v = ints ? Value(static_cast<qint64>(num(from))) : Value(num(from));
            for (;;) {
                checkStop();
                cv = &lvalue(s.var);
                const double x = num(cv->v);
                if (step >= 0 ? x > to : x < to) break;
                const Flow fl = execBlock(s.body);
                if (fl == Flow::ExitFor) break;
                if (fl != Flow::Normal) return fl;
                cv = &lvalue(s.var);
                const double nx = num(cv->v) + step;
                cv->v = ints && std::fabs(nx) < 2147483647.0 ? Value(static_cast<qint64>(nx)) : Value(nx);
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
    bool callBuiltin(const Expr& e, Value& out, Var& outVar);

    Value argv(const Expr& e, size_t i) { return eval(*e.args[i]); }
    QDate dateOf(const Value& v);
};

QDate VbsEngine::Impl::dateOf(const Value& v)
{
    Impl* d = this;
    if (v.isDateTime()) return v.asDateTime().date();
    if (v.isText()) {
        bool ok = false;
        const QDateTime dt = v.toDateTime(&ok);
        if (ok) return dt.date();
    }
    const double n = d->num(v);
    if (n < -657434 || n > 2958465) d->err(5);
    return baseDate().addDays(static_cast<qint64>(std::floor(n)));
}

bool VbsEngine::Impl::callBuiltin(const Expr& e, Value& out, Var& outVar)
{
    static const QHash<QString, int> ids = [] {
        QHash<QString, int> h;
        const char* names[] = {"abs", "int", "fix", "sgn", "round", "cint", "clng", "cdbl", "cstr", "cbool",
                               "len", "left", "right", "mid", "instr", "ucase", "lcase", "trim", "ltrim",
                               "rtrim", "replace", "split", "join", "array", "ubound", "lbound", "isnumeric",
                               "isempty", "isnull", "isarray", "chr", "asc", "year", "month", "day", "weekday",
                               "dateserial", "msgbox", "createobject", "getobject", "eval", "execute",
                               "executeglobal", "chrw", "ascw", "space", "string", "strreverse", "cbyte", "csng",
                               "vartype"};
        int i = 0;
        for (const char* n : names) h.insert(QString::fromLatin1(n), i++);
        return h;
    }();
    const auto it = ids.find(e.name);
    if (it == ids.end()) return false;
    const size_t n = e.args.size();
    auto need = [&](size_t lo, size_t hi) {
        if (n < lo || n > hi) err(450);
    };
    auto text = [&](size_t i) {
        const Value v = argv(e, i);
        if (v.isNull()) err(94);
        return str(v);
    };
    auto number = [&](size_t i) { return num(argv(e, i)); };
    auto nullIn = [&](size_t i, Value& v) {
        v = argv(e, i);
        return v.isNull();
    };
    Value v;
    switch (it.value()) {
    case 0:  // Abs
        need(1, 1);
        if (nullIn(0, v)) { out = v; return true; }
        out = intLike(v) ? intOrReal(std::fabs(num(v)), true) : Value(std::fabs(num(v)));
        return true;
    case 1:  // Int
    case 2:  // Fix
        need(1, 1);
        if (nullIn(0, v)) { out = v; return true; }
        {
            const double x = num(v);
            const double r = it.value() == 1 ? std::floor(x) : std::trunc(x);
            out = v.kind() == Value::Kind::Int ? v : (v.kind() == Value::Kind::Real ? Value(r) : numValue(r));
        }
        return true;
    case 3:  // Sgn
        need(1, 1);
        {
            const double x = number(0);
            out = Value(static_cast<qint64>(x > 0 ? 1 : x < 0 ? -1 : 0));
        }
        return true;
    case 4:  // Round
        need(1, 2);
        {
            const double x = number(0);
            const qint64 dec = n > 1 ? toLong(argv(e, 1)) : 0;
            if (dec < 0 || dec > 15) err(5);
            const double r = vb::Round(x, static_cast<int>(dec));
            out = dec == 0 && std::fabs(r) < 2147483647.0 ? Value(static_cast<qint64>(r)) : Value(r);
        }
        return true;
    case 5:  // CInt
    case 6:  // CLng
        need(1, 1);
        {
            const double x = number(0);
            const double lim2 = it.value() == 5 ? 32767.5 : 2147483647.5;
            if (!(x >= -lim2 - 1 && x < lim2)) err(6);
            out = Value(vb::CLng64(x));
        }
        return true;
    case 7:  // CDbl
    case 49:  // CSng
        need(1, 1);
        out = Value(number(0));
        return true;
    case 8:  // CStr
        need(1, 1);
        out = Value(text(0));
        return true;
    case 9:  // CBool
        need(1, 1);
        out = Value(truth(argv(e, 0)));
        return true;
    case 10:  // Len
        need(1, 1);
        if (nullIn(0, v)) { out = v; return true; }
        out = Value(static_cast<qint64>(str(v).size()));
        return true;
    case 11:  // Left
    case 12:  // Right
    {
        need(2, 2);
        if (nullIn(0, v)) { out = v; return true; }
        const QString s = str(v);
        const qint64 k = toLong(argv(e, 1));
        if (k < 0) err(5);
        out = Value(it.value() == 11 ? s.left(static_cast<qsizetype>(k)) : s.right(static_cast<qsizetype>(k)));
        return true;
    }
    case 13: {  // Mid
        need(2, 3);
        if (nullIn(0, v)) { out = v; return true; }
        const QString s = str(v);
        const qint64 st = toLong(argv(e, 1));
        const qint64 k = n > 2 ? toLong(argv(e, 2)) : -1;
        if (st < 1 || (n > 2 && k < 0)) err(5);
        out = Value(st - 1 >= s.size() ? QString() : s.mid(static_cast<qsizetype>(st - 1), k < 0 ? -1 : static_cast<qsizetype>(k)));
        return true;
    }
    case 14: {  // InStr([start,] s1, s2 [, compare])
        need(2, 4);
        qint64 st = 1;
        size_t a = 0;
        if (n >= 3) {
            st = toLong(argv(e, 0));
            a = 1;
            if (st < 1) err(5);
        }
        const Value v1 = argv(e, a), v2 = argv(e, a + 1);
        if (v1.isNull() || v2.isNull()) { out = Value::null(); return true; }
        const Qt::CaseSensitivity cs = n == 4 && toLong(argv(e, 3)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString s1 = str(v1), s2 = str(v2);
        if (st > s1.size()) { out = Value(qint64(0)); return true; }
        if (s2.isEmpty()) { out = Value(st); return true; }
        out = Value(static_cast<qint64>(s1.indexOf(s2, static_cast<qsizetype>(st - 1), cs) + 1));
        return true;
    }
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: {  // UCase LCase Trim LTrim RTrim
        need(1, 1);
        if (nullIn(0, v)) { out = v; return true; }
        QString s = str(v);
        switch (it.value()) {
        case 15: s = s.toUpper(); break;
        case 16: s = s.toLower(); break;
        case 17:
            while (s.startsWith(u' ')) s.remove(0, 1);
            while (s.endsWith(u' ')) s.chop(1);
            break;
        case 18:
            while (s.startsWith(u' ')) s.remove(0, 1);
            break;
        default:
            while (s.endsWith(u' ')) s.chop(1);
        }
        out = Value(s);
        return true;
    }
    case 20: {  // Replace(s, find, with [, start [, count [, compare]]])
        need(3, 6);
        if (nullIn(0, v)) err(94);
        QString s = str(v);
        const QString f = text(1), w = text(2);
        const qint64 st = n > 3 ? toLong(argv(e, 3)) : 1;
        qint64 cnt = n > 4 ? toLong(argv(e, 4)) : -1;
        const Qt::CaseSensitivity cs = n > 5 && toLong(argv(e, 5)) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (st < 1 || cnt < -1) err(5);
        s = s.mid(static_cast<qsizetype>(st - 1));
        if (f.isEmpty() || cnt == 0) { out = Value(s); return true; }
        QString r;
        qsizetype pos = 0;
        for (;;) {
            const qsizetype hit = s.indexOf(f, pos, cs);
            if (hit < 0 || cnt == 0) break;
            r += s.mid(pos, hit - pos);
            r += w;
            if (r.size() > lim.maxStringChars) failFatal(14, vbsErrorText(14));
            pos = hit + f.size();
            if (cnt > 0) --cnt;
        }
        r += s.mid(pos);
        out = checkedText(r);
        return true;
    }
    case 21: {  // Split(s [, delim [, count]])
        need(1, 4);
        if (nullIn(0, v)) err(94);
        const QString s = str(v);
        const QString dl = n > 1 ? text(1) : QStringLiteral(" ");
        const qint64 cnt = n > 2 ? toLong(argv(e, 2)) : -1;
        QStringList parts;
        if (!s.isEmpty()) {
            if (dl.isEmpty()) {
                parts << s;
            } else {
                qsizetype pos = 0;
                for (;;) {
                    if (cnt > 0 && parts.size() == cnt - 1) { parts << s.mid(pos); break; }
                    const qsizetype hit = s.indexOf(dl, pos);
                    if (hit < 0) { parts << s.mid(pos); break; }
                    parts << s.mid(pos, hit - pos);
                    pos = hit + dl.size();
                    if (parts.size() > lim.maxArrayElements) failFatal(7, vbsErrorText(7));
                }
            }
        }
        auto a = newArray({static_cast<int>(parts.size()) - 1});
        for (qsizetype i = 0; i < parts.size(); ++i) a->data[static_cast<size_t>(i)].v = Value(parts[i]);
        outVar.arr = a;
        return true;
    }
    case 22: {  // Join(a [, delim])
        need(1, 2);
        const Var a = evalVar(*e.args[0]);
        if (!a.arr || a.arr->ub.size() != 1) err(13);
        const QString dl = n > 1 ? text(1) : QStringLiteral(" ");
        QString r;
        for (size_t i = 0; i < a.arr->data.size(); ++i) {
            if (i) r += dl;
            if (a.arr->data[i].arr) err(13);
            r += str(a.arr->data[i].v);
            if (r.size() > lim.maxStringChars) failFatal(14, vbsErrorText(14));
        }
        out = Value(r);
        return true;
    }
    case 23: {  // Array
        auto a = newArray({static_cast<int>(n) - 1});
        for (size_t i = 0; i < n; ++i) a->data[i] = evalVar(*e.args[i]);
        outVar.arr = a;
        return true;
    }
    case 24:
    case 25: {  // UBound LBound
        need(1, 2);
        const Var a = evalVar(*e.args[0]);
        if (!a.arr) err(13);
        const qint64 dim = n > 1 ? toLong(argv(e, 1)) : 1;
        if (dim < 1 || dim > static_cast<qint64>(a.arr->ub.size())) err(9);
        out = Value(static_cast<qint64>(it.value() == 24 ? a.arr->ub[static_cast<size_t>(dim - 1)] : 0));
        return true;
    }
    case 26: {  // IsNumeric
        need(1, 1);
        const Var a = evalVar(*e.args[0]);
        bool r = false;
        if (!a.arr) {
            const Value& x = a.v;
            if (x.kind() == Value::Kind::Int || x.kind() == Value::Kind::Real || x.kind() == Value::Kind::Bool ||
                x.isEmpty())
                r = true;
            else if (x.isText()) {
                bool ok = false;
                x.asText().trimmed().toDouble(&ok);
                r = ok;
            }
        }
        out = Value(r);
        return true;
    }
    case 27:
    case 28:
    case 29: {  // IsEmpty IsNull IsArray
        need(1, 1);
        const Var a = evalVar(*e.args[0]);
        if (it.value() == 27) out = Value(!a.arr && a.v.isEmpty());
        else if (it.value() == 28) out = Value(!a.arr && a.v.isNull());
        else out = Value(a.arr != nullptr);
        return true;
    }
    case 30:
    case 43: {  // Chr ChrW
        need(1, 1);
        const qint64 c = toLong(argv(e, 0));
        if (c < 0 || c > 65535) err(5);
        out = Value(QString(QChar(static_cast<char16_t>(c))));
        return true;
    }
    case 31:
    case 44: {  // Asc AscW
        need(1, 1);
        const QString s = text(0);
        if (s.isEmpty()) err(5);
        out = Value(static_cast<qint64>(s[0].unicode()));
        return true;
    }
    case 32:
    case 33:
    case 34:
    case 35: {  // Year Month Day Weekday
        need(1, it.value() == 35 ? 2 : 1);
        if (nullIn(0, v)) { out = v; return true; }
        const QDate dt = dateOf(v);
        if (it.value() == 32) out = Value(static_cast<qint64>(dt.year()));
        else if (it.value() == 33) out = Value(static_cast<qint64>(dt.month()));
        else if (it.value() == 34) out = Value(static_cast<qint64>(dt.day()));
        else {
            const qint64 first = n > 1 ? toLong(argv(e, 1)) : 1;
            if (first < 0 || first > 7) err(5);
            const int sun1 = dt.dayOfWeek() % 7 + 1;  // 1 Sunday .. 7 Saturday
            const int f = first == 0 ? 1 : static_cast<int>(first);
            out = Value(static_cast<qint64>((sun1 - f + 7) % 7 + 1));
        }
        return true;
    }
    case 36: {  // DateSerial
        need(3, 3);
        const qint64 y = toLong(argv(e, 0)), m = toLong(argv(e, 1)), dd = toLong(argv(e, 2));
        qint64 yy = y < 100 && y >= 0 ? (y < 30 ? 2000 + y : 1900 + y) : y;
        QDate base(static_cast<int>(std::clamp<qint64>(yy, 100, 9999)), 1, 1);
        base = base.addMonths(static_cast<int>(std::clamp<qint64>(m - 1, -120000, 120000)));
        base = base.addDays(dd - 1);
        if (!base.isValid() || base.year() < 100 || base.year() > 9999) err(5);
        out = Value(base);
        return true;
    }
    case 37: {  // MsgBox
        need(1, 5);
        const QString prompt = text(0);
        const int buttons = n > 1 ? static_cast<int>(toLong(argv(e, 1))) : 0;
        const QString title = n > 2 ? text(2) : QString();
        out = Value(static_cast<qint64>(msgBox ? msgBox(prompt, buttons, title) : 1));
        return true;
    }
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
        err(429);
    case 45: {  // Space
        need(1, 1);
        const qint64 k = toLong(argv(e, 0));
        if (k < 0) err(5);
        if (k > lim.maxStringChars) failFatal(14, vbsErrorText(14));
        out = Value(QString(static_cast<qsizetype>(k), u' '));
        return true;
    }
    case 46: {  // String(n, c)
        need(2, 2);
        const qint64 k = toLong(argv(e, 0));
        if (k < 0) err(5);
        if (k > lim.maxStringChars) failFatal(14, vbsErrorText(14));
        const Value c = argv(e, 1);
        QChar ch = c.isText() ? (c.asText().isEmpty() ? (err(5), QChar()) : c.asText()[0])
                              : QChar(static_cast<char16_t>(toLong(c) & 0xFFFF));
        out = Value(QString(static_cast<qsizetype>(k), ch));
        return true;
    }
    case 47: {  // StrReverse
        need(1, 1);
        QString s = text(0);
        std::reverse(s.begin(), s.end());
        out = Value(s);
        return true;
    }
    case 48: {  // CByte
        need(1, 1);
        const double x = number(0);
        if (!(x >= -0.5 && x < 255.5)) err(6);
        out = Value(vb::CLng64(x));
        return true;
    }
    case 50: {  // VarType
        need(1, 1);
        const Var a = evalVar(*e.args[0]);
        int t = 0;
        if (a.arr) t = 8204;
        else switch (a.v.kind()) {
            case Value::Kind::Empty: t = 0; break;
            case Value::Kind::Null: t = 1; break;
            case Value::Kind::Int: t = 3; break;
            case Value::Kind::Real: t = 5; break;
            case Value::Kind::DateTime: t = 7; break;
            case Value::Kind::Text: t = 8; break;
            case Value::Kind::Bool: t = 11; break;
            }
        out = Value(static_cast<qint64>(t));
        return true;
    }
    default: break;
    }
    return false;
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
        if (result) *result = r.arr ? Value() : r.v;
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
