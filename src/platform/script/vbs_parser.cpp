// The VBScript parser: tokens into the syntax tree, with the nesting and
// length limits of the interpreter.
#include "platform/script/vbs_syntax.h"

#include "platform/os/message_text.h"

#include <QSet>

namespace ros::vbs {

namespace {

// A recursive descent parser over the tokens of lex, with one token of position in p_ and short
// look-ahead through peek. parseAll splits the text into procedures and top-level statements;
// parseStatement picks a method by the first word, and block statements come back to it through
// parseBlock. Expressions start at expr and go down one method for each level of binding. Errors
// are thrown, so no method returns a partial tree, and a Nest in the recursive methods bounds the
// depth.
class Parser {
public:
    // Takes over the tokens, which must end with End as lex leaves them. The limits and the stack
    // guard are kept by reference and must outlive the parser; stop may be null.
    Parser(std::vector<Token>&& toks, const ScriptLimits& lim, StackGuard& sg, std::atomic<int>* stop)
        : t_(std::move(toks)), lim_(lim), sg_(sg), stop_(stop) {}

    Chunk parseAll()
    {
        Chunk c;
        skipNewLines();
        // Option Explicit is accepted here alone, before the first statement or procedure; a later
        // Option is refused with 1002.
        if (isKw("option")) {
            next();
            expectKw("explicit");
            c.optionExplicit = true;
            endOfStatement();
        }
        while (cur().t != T::End) {
            skipNewLines();
            // The text may end in blank lines, so End is tested again after they are skipped;
            // otherwise parseStatement would be called on End and fail.
            if (cur().t == T::End) break;
            // Public and Private open a procedure only when Function or Sub follows. "Private x"
            // falls through to parseStatement, which reads it like Dim.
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
    // Index of the current token. next() stops at the last one, so t_[p_] stays in range.
    size_t p_ = 0;
    const ScriptLimits& lim_;
    StackGuard& sg_;
    // Polled by Nest. Zero means go on; another value stops the parse and is itself the error
    // number reported.
    std::atomic<int>* stop_;
    int depth_ = 0;
    // The procedure whose body is being read, null at the top level. It does not own the object:
    // parseFunc holds it and clears this pointer after the body.
    FuncDef* inFunc_ = nullptr;
    // How many Do and For loops are open around the current statement. Exit Do and Exit For are
    // refused while their count is zero.
    int loopDo_ = 0, loopFor_ = 0;
    // The names declared so far in the procedure being read (its
    // parameters too), or at the top level of the text: a second
    // declaration of one is error 1041.
    QSet<QString> declaredTop_, declaredInFunc_;

    // Names arrive as lower-case keys, so "Total" and "TOTAL" clash. Dim and Const come through
    // here; ReDim does not, and may name the same array again.
    void declareOnce(const QString& name, const Token& at)
    {
        QSet<QString>& names = inFunc_ ? declaredInFunc_ : declaredTop_;
        if (names.contains(name)) fail(1041, at.line, at.col, vbsErrorText(1041) + QStringLiteral(" '%1'").arg(QuotedValue(name)));
        names.insert(name);
    }

    // One level of nesting for as long as the object lives: the constructor counts up and the
    // destructor down, also on an early return.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& pp) : p(pp)
        {
            // Depth and stack use are both checked, because the levels do not take equal stack.
            // The limit itself is still allowed: with maxNesting 3 the fourth level fails.
            if (++p.depth_ > p.lim_.maxNesting || p.sg_.used() > p.lim_.maxStackBytes)
                fail(1002, p.cur().line, p.cur().col,
                     QStringLiteral("構文エラーです。入れ子が深すぎます（上限 %1）。").arg(p.lim_.maxNesting));
            // Statements, blocks and expressions all build a Nest, so a long text notices a stop
            // request soon, without a check in each loop.
            if (p.stop_ && p.stop_->load(std::memory_order_relaxed)) {
                const int r = p.stop_->load();
                failFatal(r, vbsErrorText(r));
            }
        }
        ~Nest() { --p.depth_; }
    };

    // The reference stays good after next(), which moves p_ and leaves the tokens in place.
    // Methods rely on this when they hold a token or its key while reading on.
    const Token& cur() const { return t_[p_]; }
    // Looking past the end gives the last token, End, so callers need no bounds check.
    const Token& peek(size_t k) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    void next()
    {
        if (p_ + 1 < t_.size()) ++p_;
    }
    // The name to compare must be lower case, as keys are. The type is tested first, so a string
    // literal "if" is not taken for the keyword.
    bool isKw(const char* k) const { return cur().t == T::Ident && cur().key == QLatin1String(k); }
    bool peekKw(size_t n, const char* k) const { return peek(n).t == T::Ident && peek(n).key == QLatin1String(k); }
    bool isOp(const char* o) const { return cur().t == T::Op && cur().text == QLatin1String(o); }
    // Reports at the current token, so it has to be called before next() steps past the offending
    // one. It does not return, which is why callers have no code after it for the failed case.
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
    // Consumes one NewLine, which may be a line end or a ':', but leaves End for the loops that
    // test it. Anything else after a complete statement is error 1025.
    void endOfStatement()
    {
        if (cur().t == T::NewLine) { next(); return; }
        if (cur().t == T::End) return;
        syntax(1025);
    }
    // Expects a lower-case key. "err" and "erase" are not in the set: statements and primary()
    // recognise them by themselves, and ident() accepts them as names.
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
    // Returns the lower-case key, so names compare without regard to case in the rest of the tree.
    // A keyword or a non-name is error 1010.
    QString ident()
    {
        if (cur().t != T::Ident || reserved(cur().key)) syntax(1010);
        QString k = cur().key;
        next();
        return k;
    }

    // Starts on Function or Sub, with Public or Private already passed, and ends after the closing
    // pair of words and its line end.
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
                    // Empty brackets after a parameter, as in "a()", are accepted and leave no
                    // mark in the tree.
                    if (isOp("(")) { next(); expectOp(")", 1006); }
                    // Parameters are checked against each other here, since the set used by
                    // declareOnce is not filled until the header has been read.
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
        // Set after the header and before the body: from here on declarations go to the
        // procedure's own set and Exit Function or Exit Sub can be judged. The parameters are
        // entered first, so "Dim a" in a procedure with parameter a is error 1041.
        inFunc_ = f.get();
        declaredInFunc_.clear();
        for (const Param& q : f->params) declaredInFunc_.insert(q.name);
        // The body starts with no open loops, so an Exit Do in it needs a Do inside the same
        // procedure.
        const int saveDo = loopDo_, saveFor = loopFor_;
        loopDo_ = loopFor_ = 0;
        // The terminator follows the kind of procedure. A Sub closed by End Function does not
        // match and fails on the stray End in parseBlock.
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
            // A two-word terminator is two tokens: "end if" is split at the blank and needs "end"
            // now and "if" next. This keeps End If, End Select and End Sub apart.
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

    // Returns standing on the terminator without consuming it. The caller needs to see which of
    // several ended the block, as with ElseIf, Else and End If, and then steps over it.
    Block parseBlock(std::initializer_list<const char*> ends)
    {
        Nest nest(*this);
        Block b;
        for (;;) {
            skipNewLines();
            if (cur().t == T::End) syntax(1014);
            if (atTerminator(ends)) return b;
            // A procedure cannot be declared inside a block, and an End that did not match the
            // terminators closes the wrong thing. The test has to come after atTerminator, or a
            // proper End If would fail here.
            if (isKw("function") || isKw("sub") || isKw("end")) syntax();
            b.push_back(parseStatement());
        }
    }

    // Takes the position of the current token, so it is called before the keyword is passed, or
    // the position is overwritten afterwards as for assignments.
    StmtP make(Stmt::K k)
    {
        auto s = std::make_unique<Stmt>();
        s->k = k;
        s->line = cur().line;
        s->col = cur().col;
        return s;
    }

    // Reads the bounds of an array, up to three. "()" gives an empty list, which Dim accepts as an
    // array without bounds and ReDim refuses.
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

    // The Nest counts statements within statements. A one-line If calls parseSimpleOrBlock
    // directly and brings its own Nest in parseInline.
    StmtP parseStatement()
    {
        Nest nest(*this);
        StmtP s = parseSimpleOrBlock();
        return s;
    }

    // Goes by the first word: keywords first, then the members of Err, and last a plain name,
    // which opens an assignment or a call. Each branch consumes its own end of statement.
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
                // A copy of the name's token, taken before ident() moves on, so that error 1041
                // points at the repeated name and not at what follows it.
                const Token at = cur();
                d.name = ident();
                declareOnce(d.name, at);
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
                const Token at = cur();
                d.name = ident();
                declareOnce(d.name, at);
                expectOp("=", 1011);
                // The value may be a whole expression; it is stored as a tree and not evaluated
                // here.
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
        // exitKind is 1 for Do, 2 for For, 3 for Function and 4 for Sub. Whether the Exit has
        // something to leave is settled here, from the loop counts and inFunc_.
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
                // Of the GoTo forms only zero is accepted; a label or another number is a syntax
                // error.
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
                // Under Call the brackets belong to the call, so a single argument is not marked
                // as wrapped, unlike in the plain form "name(a)" further down.
                e->parens = true;
                e->args = argList();
            }
            s->target = std::move(e);
            endOfStatement();
            return s;
        }
        if (k == u"erase") {
            auto s = make(Stmt::Erase);
            next();
            for (;;) {
                Decl d;
                d.name = ident();
                s->decls.push_back(std::move(d));
                if (isOp(",")) { next(); continue; }
                break;
            }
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
        // Err is treated as an object only when a '.' follows; the two steps pass "err" and the
        // '.' to reach the member name.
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
                    // an argument may be left out: Err.Raise 1000, , "text"
                    for (;;) {
                        // A comma or the end of the statement where a value was due stands for an
                        // omitted argument. Err.Raise 1000, , "text" gives three arguments, the
                        // second Missing, so the text keeps its place.
                        if (isOp(",") || atEndOfStatement()) {
                            auto missing = std::make_unique<Expr>();
                            missing->k = Expr::Missing;
                            missing->line = cur().line;
                            missing->col = cur().col;
                            s->args.push_back(std::move(missing));
                        } else {
                            s->args.push_back(expr());
                        }
                        if (isOp(",")) { next(); continue; }
                        break;
                    }
                }
                // Between one and five arguments, omitted ones counted. "Err.Raise" alone or with
                // "()" gives an empty list and error 450 at the start of the statement.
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
        // A closing word with no open block (End, Next, Loop, Wend) is reported as 1024, other
        // misplaced keywords as 1002.
        if (reserved(k)) syntax(k == u"end" || k == u"next" || k == u"loop" || k == u"wend" ? 1024 : 1002);
        // assignment or call
        const int line = cur().line, col = cur().col;
        // The target is built as a Call before it is known whether an '=' follows. "a(1) = 2" thus
        // has a Call with one argument as its target, and the statement kind tells it from a call.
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
        // The first '=' after the target assigns; later ones belong to the value. "x = 1 = 2"
        // assigns the result of comparing 1 with 2.
        if (isOp("=")) {
            next();
            auto s = make(Stmt::Assign);
            // make() ran after the '=' had been passed, so the position is put back to the name.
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
            // name(a, b) without Call: parentheses round a list of arguments
            if (target->args.size() > 1 && atEndOfStatement()) fail(1044, line, col);
            if (!atEndOfStatement()) {
                // continue an expression that began with the parenthesised
                // argument: treat the whole as a list without parentheses
                if (target->args.size() != 1) syntax(1025);
                std::vector<ExprP> args;
                // Moved out before the list is cleared. For "f (a), b" the new list becomes a,
                // still marked as wrapped, followed by b.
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
            // The list without brackets, as in "f a, , c". argOrMissing keeps the place of the
            // omitted one, so c remains the third argument.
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

    // Reads from "(" to the matching ")". "f()" gives no arguments, while "f(,)" gives two Missing
    // ones: one found at the comma, one at the closing bracket.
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
        // The token that shows the omission is not consumed; the caller's loop still needs the
        // comma or the bracket.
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
        // What follows Then on its line decides the form. A comment there leaves no token, so "If
        // c Then ' note" still opens a block.
        if (!atEndOfStatement()) {
            // one-line form: If c Then stmt [: stmt] [Else stmt [: stmt]]
            Block thenB;
            thenB.push_back(parseInline());
            // A ':' goes on with the Then part unless Else stands behind it. A real line end is
            // told from a ':' by the next token, which then has a higher line number.
            while (sameLineColon() && !peekKw(1, "else")) {
                next();
                thenB.push_back(parseInline());
            }
            // Steps over the ':' in "If a Then b : Else c", so that Else is the current token
            // below.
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
        // Each parseBlock stops on ElseIf, Else or End If, and the loop acts on which. After an
        // Else body only End If can be current, so a further ElseIf or Else has already failed
        // inside that block.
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
        // Looks ahead for the end of the statement: a line end, a ':' or an Else outside brackets.
        // An Else as the very first token does not count, so the statement parser gets to see it
        // and reports it.
        while (t_[e].t != T::End && t_[e].t != T::NewLine) {
            if (t_[e].t == T::Op && t_[e].text == u"(") ++par;
            if (t_[e].t == T::Op && t_[e].text == u")") --par;
            if (par == 0 && t_[e].t == T::Ident && t_[e].key == u"else" && e != save) break;
            ++e;
        }
        // Block statements and a nested If are refused here, because their parsers would read past
        // the end of the line.
        if (isKw("if") || isKw("for") || isKw("do") || isKw("while") || isKw("select")) syntax();
        // temporarily end the token stream at e with a NewLine
        Token saved = t_[e];
        // Of the three tokens where the scan stops, only Else is an Ident. NewLine and End already
        // end a statement by themselves.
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
            // Else goes back into the stream and becomes the current token, since endOfStatement
            // had consumed the NewLine put in its place. parseIf looks for it right after this
            // call.
            t_[e] = saved;
            p_ = e;
        } else {
            // parseSimpleOrBlock consumed the line end; step back onto it so
            // that the caller sees it
            if (p_ > 0 && t_[p_ - 1].t == T::NewLine) --p_;
        }
        return s;
    }

    // Each clause body runs to the next Case or to End Select. Clauses with values are kept in
    // order in cases, the Else body apart in elseBody.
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
                    // Three forms of item: "Is" with an operator sets kind 2, "a To b" sets kind
                    // 1, and a plain value leaves kind as it was. One clause may mix them,
                    // separated by commas.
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
            // The line end after the values is optional, so "Case 1: x = 2" and a body on the next
            // line are both read.
            if (cur().t == T::NewLine) next();
            cl.body = parseBlock({"case", "end select"});
            // A clause with values has at least one item by now, so an empty list marks Case Else.
            // It must be the last clause: a Case after it is a syntax error.
            const bool isElse = cl.items.empty();
            if (isElse) {
                s->elseBody = std::move(cl.body);
                if (isKw("case")) syntax();
            } else {
                s->cases.push_back(std::move(cl));
            }
        }
        // Reached without a proper End Select only when no Case came first, for example with a
        // statement directly after the Select Case line.
        if (!(isKw("end") && peekKw(1, "select"))) syntax(1014);
        next();
        next();
        endOfStatement();
        return s;
    }

    // Handles both forms: For Each takes a variable and a collection, the counting form a start,
    // an end and an optional step, with e3 left unset when Step is absent.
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
            // Raised just for the body, so Exit For is accepted there and refused again after
            // Next.
            ++loopFor_;
            s->body = parseBlock({"next"});
            --loopFor_;
            next();
            // The variable may be repeated after Next, but only the one of this loop: "Next j" in
            // a loop over i is left standing and endOfStatement fails with 1025.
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

    // The condition may stand after Do, in preKind and e1, or after Loop, in postKind and e2; 1
    // means While and 2 Until. With neither the loop has no condition of its own.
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
            // A loop takes one condition at most, so a second one after Loop is a syntax error.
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
        // The caller saves the operator's position before next(), so a node points at its operator
        // and not at an operand.
        e->line = line;
        e->col = col;
        return e;
    }

    // Entry for a whole expression. The methods below run from the loosest operator to the
    // tightest: Imp, Eqv, Xor, Or, And, Not, comparison, &, + and -, Mod, \, * and /, sign, ^. In
    // 1 + 2 * 3 add() gets its right side from the levels below, so 2 * 3 is joined first.
    ExprP expr()
    {
        Nest nest(*this);
        return imp();
    }
    ExprP imp()
    {
        ExprP l = eqv();
        // The loop makes the operator group from the left. The order in which the two operands are
        // evaluated as arguments does not matter, since reading the right side does not touch l.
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
    // Not binds looser than a comparison and tighter than And: "Not a = b And c" is (Not (a = b))
    // And c. "Not Not a" recurses, so a Nest guards each step.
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
    // Comparisons chain from the left: 1 < 2 < 3 is (1 < 2) < 3. An '=' met here compares; the one
    // that assigns was taken by the statement parser before.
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
    // Looser than + and -, so "a" & 1 + 2 joins "a" with the sum 3.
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
    // The sign is looser than ^, so -2 ^ 2 is -(2 ^ 2), or -4. A plus leaves no node. Signs may
    // repeat, as in "- -a", and each recursion is counted by a Nest.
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
    // Groups from the left like the other operators: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, or 64.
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
    // Reads one operand: a literal, a slot, a bracketed expression, Err or a name. Literals and
    // Empty leave the node kind as a new Expr has it and fill in at most the value.
    ExprP primary()
    {
        Nest nest(*this);
        auto e = std::make_unique<Expr>();
        e->line = cur().line;
        e->col = cur().col;
        const Token& t = cur();
        switch (t.t) {
        // The lexer's small mark becomes the Integer subtype; a larger whole number gets none.
        case T::Int: e->lit = Val(Value(t.i), t.small ? Sub::Integer : Sub::None); next(); return e;
        case T::Date: e->lit = Val(Value(t.dt)); next(); return e;
        case T::Real: e->lit = Value(t.r); next(); return e;
        case T::Str: e->lit = Value(t.text); next(); return e;
        case T::Slot: e->slot = static_cast<int>(t.i); next(); return e;
        case T::Op:
            if (t.text == u"(") {
                next();
                ExprP in = expr();
                expectOp(")", 1006);
                // No node of its own stands for the brackets; the inner expression is returned
                // with this mark, which survives for use as an argument.
                in->wrapped = true;
                return in;
            }
            syntax();
        case T::Ident: {
            const QString& k = t.key;
            // These four words are also in reserved(), so they must be tested before that check
            // refuses them.
            if (k == u"true") { e->lit = Value(true); next(); return e; }
            if (k == u"false") { e->lit = Value(false); next(); return e; }
            if (k == u"empty") { next(); return e; }
            if (k == u"null") { e->lit = Value::null(); next(); return e; }
            if (k == u"new" || k == u"nothing") syntax();
            if (k == u"err") {
                next();
                e->k = Expr::ErrProp;
                // Err without a member reads its number.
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
            // A variable, an array element and a function call look alike here and share this
            // kind. The parens flag keeps "f" and "f()" apart.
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
                // The chain grows in a loop, not by recursion, yet its tree is as deep as it is
                // long, so its length counts towards the limit. With maxNesting 10 and depth_ 4,
                // six further brackets pass and the seventh fails.
                if (++chained + depth_ > lim_.maxNesting)
                    fail(1002, cur().line, cur().col,
                         QStringLiteral("構文エラーです。入れ子が深すぎます（上限 %1）。").arg(lim_.maxNesting));
                auto ix = std::make_unique<Expr>();
                ix->k = Expr::Index;
                ix->line = cur().line;
                ix->col = cur().col;
                ix->parens = true;
                ix->args = argList();
                // The tree so far becomes the inner part: f(a)(b)(c) is an Index by c of an Index
                // by b of the Call.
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

}  // namespace

// Errors from the lexer and the parser both arrive as Thrown and are returned as a ScriptError; a
// default one means success. *out is assigned only after the whole text has been parsed, so a
// syntax error leaves it as it was.
ScriptError parseText(const QString& text, const ScriptLimits& lim, StackGuard& sg, std::atomic<int>* stop,
                      Chunk* out, bool withSlots)
{
    try {
        // Checked before lexing, so an overlong text costs no tokens.
        if (text.size() > lim.maxTextChars)
            fail(1002, 1, 1, QStringLiteral("構文エラーです。スクリプトが長すぎます（上限 %1 文字）。").arg(lim.maxTextChars));
        Parser p(lex(text, withSlots), lim, sg, stop);
        *out = p.parseAll();
    } catch (Thrown& t) {
        return t.e;
    }
    return ScriptError();
}

// True only when the text as a whole is one number, string or Boolean literal. On false *out is
// left untouched.
bool literalValue(const QString& text, Val* out)
{
    // the common case without the lexer: a few digits
    const qsizetype n = text.size();
    // Nine digits reach at most 999999999, below 2147483647, so v cannot overflow and the result
    // equals what the lexer would give for a whole number.
    if (n > 0 && n <= 9) {
        qint64 v = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            *out = Val(Value(v), v <= 32767 ? Sub::Integer : Sub::None);
            return true;
        }
    }
    if (text == u"true") {
        *out = Val(Value(true));
        return true;
    }
    if (text == u"false") {
        *out = Val(Value(false));
        return true;
    }
    std::vector<Token> t;
    try {
        t = lex(text);
    } catch (const Thrown&) {
        return false;
    }
    // One literal and End make two tokens. "-5" gives three and is refused, and the column test
    // refuses a leading blank.
    if (t.size() != 2 || t[0].col != 1 || t[0].line != 1) return false;
    // the token takes the whole text: nothing skipped after it
    const Token& k = t[0];
    switch (k.t) {
    case T::Int:
    case T::Real:
        // Trailing blanks and comments leave no token, so the characters are checked as well: "12
        // " fails here, and so does a hex number because of its '&'.
        for (const QChar c : text)
            if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')) return false;
        if (k.t == T::Int) *out = Val(Value(k.i), k.small ? Sub::Integer : Sub::None);
        else *out = Val(Value(k.r));
        return true;
    case T::Str:
        // Doubling the quotes again and adding the outer two must give back the length. "a""b"
        // holds 3 characters, 4 once doubled, and 6 with its quotes; a trailing blank would make n
        // 7.
        if (QString(k.text).replace(u'"', QStringLiteral("\"\"")).size() + 2 != n) return false;
        *out = Val(Value(k.text));
        return true;
    case T::Ident:
        // Reached for other spellings such as "True". The length test refuses a word with
        // something skipped after it.
        if (k.key == u"true" && n == 4) { *out = Val(Value(true)); return true; }
        if (k.key == u"false" && n == 5) { *out = Val(Value(false)); return true; }
        return false;
    default: return false;
    }
}

}  // namespace ros::vbs
