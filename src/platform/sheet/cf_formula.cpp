/*
 * Compiles the formula of a conditional format into a flat list of nodes and evaluates it for one
 * cell after another. CfParser reads the text once, appends operands before the node that uses
 * them, and leaves the index of the last operation in root_. CfEval then walks the nodes for a
 * given row and column, moving relative references by the cell's distance from the anchor. Faults
 * in the text throw during compile(), while faults in values travel as an error flag and come out
 * of evaluate() as Null. Evaluation does not change the formula, so one compiled object serves a
 * whole range.
 */
#include "platform/sheet/cf_formula.h"

#include "platform/os/error.h"
#include "platform/os/message_text.h"
#include "platform/sheet/workbook.h"

#include <QVarLengthArray>

#include <cmath>

namespace ros::xl {

struct CfFormula::Node {
    enum Kind { Number, Text, Bool, Ref, Func, Neg, Percent, Binary } kind = Number;
    // Number holds its value here, and Bool holds 1 or 0.
    double number = 0;
    QString text;  // Text: the literal; Func: the upper-case name; Binary: the operator
    int row = 0, col = 0;
    // Absolute unless the parser finds otherwise, which is what a defined name relies on.
    bool rowAbs = true, colAbs = true;
    Worksheet* sheet = nullptr;  // Ref: the sheet the cell lies on
    // Indexes into nodes_, not pointers, so they stay valid while the list grows.
    std::vector<int> args;
};

namespace {

[[noreturn]] void fail(const QString& formula, const QString& why)
{
    // A pasted formula may be any length: the message quotes its start.
    throw RosError(err::ApplicationDefined,
                   QStringLiteral("条件付き書式の数式を読めません: %1 (%2)").arg(why, QuotedValue(formula)));
}

// How deep brackets, function calls and signs may nest. A chain of
// operators (1+1+…+1) is no nesting: it is read and evaluated in a loop.
constexpr int kMaxDepth = CfFormula::kMaxDepth;

// Lets any character beyond ASCII into a word, so that names in Japanese are read whole. The $ is
// left out here and accepted by primary() itself.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c.unicode() > 0x7F;
}

}  // namespace

// A recursive descent parser with one method per level of precedence, loosest first: comparison,
// concat, additive, term, power, unary, primary. Each returns the index of the node it built.
// Operators of one level group from the left.
class CfParser {
public:
    CfParser(CfFormula& f, const QString& text) : f_(f), src_(text) {}

    void parse()
    {
        QString t = src_.trimmed();
        if (t.startsWith(u'=') || t.startsWith(u'＝')) t = t.mid(1);
        s_ = t;
        pos_ = 0;
        if (s_.trimmed().isEmpty()) fail(src_, QStringLiteral("数式が空です"));
        f_.root_ = comparison();
        skip();
        // Whatever no rule consumed is an error: in "A1 B1" the parse stops after A1 and the
        // message quotes "B1".
        if (pos_ < s_.size()) fail(src_, QStringLiteral("'%1' の位置").arg(s_.mid(pos_, 10)));
    }

private:
    using Node = CfFormula::Node;

    void skip()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
    }
    bool eat(QStringView tok)
    {
        skip();
        // A plain prefix test, so longer operators must be tried before shorter ones that begin
        // them.
        if (QStringView(s_).mid(pos_).startsWith(tok)) {
            pos_ += static_cast<int>(tok.size());
            return true;
        }
        return false;
    }
    // One level of nesting entered: a bracket, a function's arguments or a
    // sign. Deeper input is refused before it can exhaust the stack.
    struct Nest {
        explicit Nest(CfParser& p) : p_(p)
        {
            // Counts levels open at the same time, not brackets in total: "(1)+(2)" reaches depth
            // 1. If this throws, the destructor does not run and the count stays raised, which
            // does not matter because the parse is given up.
            if (++p_.depth_ > kMaxDepth)
                fail(p_.src_, QStringLiteral("入れ子が深すぎます（括弧・関数・符号は %1 段まで）").arg(kMaxDepth));
        }
        ~Nest() { --p_.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        CfParser& p_;
    };

    int add(Node n)
    {
        f_.nodes_.push_back(std::move(n));
        return int(f_.nodes_.size()) - 1;
    }
    int binary(const QString& op, int a, int b)
    {
        Node n;
        n.kind = Node::Binary;
        n.text = op;
        n.args = {a, b};
        return add(std::move(n));
    }

    int comparison()
    {
        int a = concat();
        for (;;) {
            skip();
            QString op;
            // The two-character operators come first: with "<" ahead of "<=", the text "A1<=5"
            // would leave "=5" behind, which is no operand.
            for (const char* o : {"<=", ">=", "<>", "=", "<", ">"})
                if (eat(QString::fromLatin1(o))) {
                    op = QString::fromLatin1(o);
                    break;
                }
            if (op.isEmpty()) return a;
            // Grouping from the left reads 1<2=TRUE as (1<2)=TRUE, which is TRUE.
            a = binary(op, a, concat());
        }
    }
    int concat()
    {
        // Joins more loosely than + and -, so 1+2&3 is (1+2)&3.
        int a = additive();
        while (eat(u"&")) a = binary(QStringLiteral("&"), a, additive());
        return a;
    }
    int additive()
    {
        // Taking one term at a time keeps 10-4-3 at 3; recursing for the right-hand side would
        // give 9.
        int a = term();
        for (;;) {
            if (eat(u"+")) a = binary(QStringLiteral("+"), a, term());
            else if (eat(u"-")) a = binary(QStringLiteral("-"), a, term());
            else return a;
        }
    }
    int term()
    {
        int a = power();
        for (;;) {
            if (eat(u"*")) a = binary(QStringLiteral("*"), a, power());
            else if (eat(u"/")) a = binary(QStringLiteral("/"), a, power());
            else return a;
        }
    }
    int power()
    {
        // The sign belongs to the operand and powers group from the left, as in spreadsheets: -2^2
        // is 4 and 2^3^2 is 64.
        int a = unary();
        while (eat(u"^")) a = binary(QStringLiteral("^"), a, unary());
        return a;
    }
    int unary()
    {
        if (eat(u"-")) {
            // Each sign recurses, so a long run of signs counts towards the depth limit like
            // brackets do.
            const Nest nest(*this);
            Node n;
            n.kind = Node::Neg;
            n.args = {unary()};
            return add(std::move(n));
        }
        // A plus sign makes no node; its operand is passed on unchanged, whatever its kind.
        if (eat(u"+")) {
            const Nest nest(*this);
            return unary();
        }
        int a = primary();
        // Percent signs follow the operand and may repeat: 50%% is 0.005. With a sign in front,
        // -50% is the negative of 50%.
        while (eat(u"%")) {
            Node n;
            n.kind = Node::Percent;
            n.args = {a};
            a = add(std::move(n));
        }
        return a;
    }
    int primary()
    {
        skip();
        if (pos_ >= s_.size()) fail(src_, QStringLiteral("数式が途中で終わっています"));
        const QChar c = s_[pos_];
        if (c == u'(') {
            ++pos_;
            // Brackets leave no node of their own, only the one inside; grouping is already
            // expressed by the tree.
            const Nest nest(*this);
            const int a = comparison();
            if (!eat(u")")) fail(src_, QStringLiteral("')' がありません"));
            return a;
        }
        if (c == u'"') {
            QString lit;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) fail(src_, QStringLiteral("文字列が閉じていません"));
                // A doubled quote inside a literal stands for one quote: "a""b" reads as a"b.
                if (s_[pos_] == u'"') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'"') {
                        lit += u'"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                lit += s_[pos_++];
            }
            Node n;
            n.kind = Node::Text;
            n.text = lit;
            return add(std::move(n));
        }
        // Tested before names, because isNameChar accepts digits too; a word therefore cannot
        // start with a digit or a point.
        if (c.isDigit() || c == u'.') {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == u'E' || s_[pos_] == u'e')) {
                ++pos_;
                if (pos_ < s_.size() && (s_[pos_] == u'+' || s_[pos_] == u'-')) ++pos_;
                while (pos_ < s_.size() && s_[pos_].isDigit()) ++pos_;
            }
            bool ok = false;
            Node n;
            // The scan above is loose and the conversion decides: "1.2.3" and "1E" are collected
            // whole and refused here. The node keeps its default kind, Number.
            n.number = s_.mid(start, pos_ - start).toDouble(&ok);
            if (!ok) fail(src_, QStringLiteral("数値 '%1'").arg(QuotedValue(s_.mid(start, pos_ - start))));
            return add(std::move(n));
        }
        if (c == u'$' || isNameChar(c)) {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_] == u'$' || isNameChar(s_[pos_]))) ++pos_;
            const QString word = s_.mid(start, pos_ - start);
            // Blanks between a function's name and its bracket are allowed.
            skip();
            if (pos_ < s_.size() && s_[pos_] == u'(') {
                ++pos_;
                // Lives until function() has returned, so all arguments of one call share a single
                // level.
                const Nest nest(*this);
                return function(word.toUpper());
            }
            return reference(word);
        }
        fail(src_, QStringLiteral("'%1' の位置").arg(s_.mid(pos_, 10)));
    }
    int function(const QString& name)
    {
        static const QStringList known = {QStringLiteral("AND"),    QStringLiteral("OR"),  QStringLiteral("NOT"),
                                          QStringLiteral("IF"),     QStringLiteral("ROW"), QStringLiteral("COLUMN"),
                                          QStringLiteral("MOD"),    QStringLiteral("ABS"), QStringLiteral("ISBLANK")};
        if (!known.contains(name)) fail(src_, QStringLiteral("関数 %1 は使えません").arg(name));
        Node n;
        n.kind = Node::Func;
        n.text = name;
        // An empty argument list is accepted here and judged by the count below; only ROW and
        // COLUMN allow it.
        if (!eat(u")")) {
            for (;;) {
                n.args.push_back(comparison());
                // After a comma another argument must follow, so "AND(1,)" fails in primary() at
                // the bracket.
                if (eat(u",")) continue;
                if (eat(u")")) break;
                fail(src_, QStringLiteral("%1 の引数").arg(name));
            }
        }
        const int argc = int(n.args.size());
        const bool okCount = (name == u"AND" || name == u"OR") ? argc >= 1
                             : name == u"NOT" || name == u"ABS" || name == u"ISBLANK" ? argc == 1
                             : name == u"IF" ? argc == 2 || argc == 3
                             : name == u"MOD" ? argc == 2
                                              : argc <= 1;  // ROW, COLUMN
        if (!okCount) fail(src_, QStringLiteral("%1 の引数の数").arg(name));
        // ROW and COLUMN need the position of a cell rather than its value, so func() hands this
        // node straight to refCell().
        if ((name == u"ROW" || name == u"COLUMN" || name == u"ISBLANK") && argc == 1 &&
            f_.nodes_[n.args[0]].kind != Node::Ref)
            fail(src_, QStringLiteral("%1 にはセルを指定します").arg(name));
        return add(std::move(n));
    }
    int reference(const QString& word)
    {
        Node n;
        n.kind = Node::Ref;
        const QString upper = word.toUpper();
        // Tested before addresses and names, so a defined name TRUE or FALSE cannot be reached.
        if (upper == u"TRUE" || upper == u"FALSE") {
            n.kind = Node::Bool;
            n.number = upper == u"TRUE" ? 1 : 0;
            return add(std::move(n));
        }
        int r1, c1, r2, c2;
        // Only a single cell counts as an address; any other word is looked up as a name.
        if (parseAddress(word, r1, c1, r2, c2) && r1 == r2 && c1 == c2) {
            n.sheet = f_.sheet_;
            n.row = r1;
            n.col = c1;
            // Finds where the row part begins, past an optional $ and the column letters. In "A$1"
            // that is index 1, a $, so the row is fixed and the column moves; in "$A1" it is index
            // 2, a digit, so the row moves.
            const qsizetype rowStart = [&] {
                qsizetype i = word.startsWith(u'$') ? 1 : 0;
                while (i < word.size() && word[i].isLetter()) ++i;
                return i;
            }();
            n.colAbs = word.startsWith(u'$');
            n.rowAbs = rowStart < word.size() && word[rowStart] == u'$';
            return add(std::move(n));
        }
        // The name is resolved once, at compile time: the node keeps the sheet, row and column it
        // had then. Both stay absolute, so the cell is the same for every evaluated cell.
        const auto named = f_.sheet_->workbook().findName(word);
        if (!named) fail(src_, QStringLiteral("名前 %1 がありません").arg(word));
        n.sheet = named->sheet();
        n.row = named->row();
        n.col = named->column();
        return add(std::move(n));
    }

    CfFormula& f_;
    QString src_;
    QString s_;
    int pos_ = 0;
    int depth_ = 0;
};

// ---------------------------------------------------------------- evaluation

struct CfEval {
    const CfFormula& f;
    int row, col;

    struct V {
        Value v;
        // Set for results such as a division by zero; v carries no meaning then.
        bool error = false;
    };
    static V err() { return V{Value(), true}; }

    void refCell(const CfFormula::Node& n, int& r, int& c) const
    {
        // With the anchor in row 2, a relative A2 evaluated for row 5 gives 2 + (5 - 2) = 5, while
        // A$2 stays at row 2. The result may lie outside the sheet; leaf() checks that before
        // reading.
        r = n.rowAbs ? n.row : n.row + (row - f.anchorRow_);
        c = n.colAbs ? n.col : n.col + (col - f.anchorCol_);
    }

    static bool toNumber(const Value& v, double& d)
    {
        if (v.isEmpty()) {
            d = 0;
            return true;
        }
        if (v.isDateTime()) {
            // A date counts as its whole days from baseDate().
            d = double(baseDate().daysTo(v.asDateTime().date()));
            return true;
        }
        bool ok = false;
        d = v.toReal(&ok);
        return ok;
    }
    static bool toLogical(const Value& v, bool& b)
    {
        if (v.kind() == Value::Kind::Bool) {
            b = v.asBool();
            return true;
        }
        if (v.isEmpty()) {
            b = false;
            return true;
        }
        // Of texts only TRUE and FALSE, in any case and with blanks around them, are logical;
        // others make the condition an error instead of false.
        if (v.isText()) {
            const QString t = v.asText().trimmed().toUpper();
            if (t == u"TRUE" || t == u"FALSE") {
                b = t == u"TRUE";
                return true;
            }
            return false;
        }
        double d;
        if (!toNumber(v, d)) return false;
        b = d != 0;
        return true;
    }
    // Order of kinds as the application compares them: numbers < texts < logicals.
    static int rank(const Value& v)
    {
        if (v.kind() == Value::Kind::Bool) return 2;
        if (v.isText()) return 1;
        return 0;
    }
    static int compare(const Value& a, const Value& b)
    {
        // An empty cell is 0 against a number, "" against a text, FALSE
        // against a logical.
        Value x = a, y = b;
        // Two empty cells both become 0 and compare equal: x is converted first, and y then
        // follows the kind x has now.
        if (x.isEmpty()) x = y.isText() ? Value(QString()) : y.kind() == Value::Kind::Bool ? Value(false) : Value(0);
        if (y.isEmpty()) y = x.isText() ? Value(QString()) : x.kind() == Value::Kind::Bool ? Value(false) : Value(0);
        const int ra = rank(x), rb = rank(y);
        // Values of different kinds are ordered by kind alone, so the number 5 is less than the
        // text "1".
        if (ra != rb) return ra < rb ? -1 : 1;
        if (ra == 1) return QString::compare(x.asText(), y.asText(), Qt::CaseInsensitive);
        double da = 0, db = 0;
        if (ra == 2) {
            da = x.asBool();
            db = y.asBool();
        } else {
            toNumber(x, da);
            toNumber(y, db);
        }
        return da < db ? -1 : da > db ? 1 : 0;
    }

    // A chain of operators and percent signs is a tree as deep as the chain
    // is long, always down its first operand: it is walked in a loop, and
    // only the other operands (a bracket, a function, a sign, whose nesting
    // the parser bounds) are evaluated by recursion.
    V eval(int i) const
    {
        using N = CfFormula::Node;
        // For 1+2+3 the chain holds the outer + and then the inner one, and i ends at the leaf 1.
        // Going back from the end computes 1+2, then 3+3. An error ends the loop at once, leaving
        // later operands unevaluated.
        QVarLengthArray<int, 16> chain;
        while (f.nodes_[size_t(i)].kind == N::Binary || f.nodes_[size_t(i)].kind == N::Percent) {
            chain.push_back(i);
            i = f.nodes_[size_t(i)].args[0];
        }
        V a = leaf(i);
        for (auto it = chain.rbegin(); it != chain.rend() && !a.error; ++it) {
            const N& n = f.nodes_[size_t(*it)];
            if (n.kind == N::Percent) {
                double d;
                a = toNumber(a.v, d) ? V{Value(d / 100)} : err();
                continue;
            }
            V b = eval(n.args[1]);
            a = b.error ? b : binary(n.text, a, b);
        }
        return a;
    }

    V leaf(int i) const
    {
        const CfFormula::Node& n = f.nodes_[size_t(i)];
        using N = CfFormula::Node;
        switch (n.kind) {
        case N::Number: return V{Value(n.number)};
        case N::Text: return V{Value(n.text)};
        case N::Bool: return V{Value(n.number != 0)};
        case N::Ref: {
            int r, c;
            refCell(n, r, c);
            // A relative reference can be moved off the sheet: A4 with the anchor in row 5,
            // evaluated for row 1, gives row 0. That is an error, not an empty cell.
            if (r < 1 || c < 1 || r > n.sheet->maxRows() || c > n.sheet->maxColumns()) return err();
            const Value& v = n.sheet->cellAt(r, c).value;
            // A Null in a cell is read as empty, which leaves Null free to mean an error in the
            // result of evaluate().
            if (v.isNull()) return V{Value()};
            return V{v};
        }
        case N::Neg: {
            V a = eval(n.args[0]);
            double d;
            if (a.error || !toNumber(a.v, d)) return err();
            return V{Value(-d)};
        }
        case N::Func: return func(n);
        case N::Percent:
        case N::Binary: break;  // walked by eval
        }
        return err();
    }

    static V binary(const QString& op, const V& a, const V& b)
    {
        // Joining and comparing take values of any kind, so they come before the conversion to
        // numbers, which fails for ordinary text.
        if (op == u"&") return V{Value(formatValue(a.v, QString()) + formatValue(b.v, QString()))};
        if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
            const int c = compare(a.v, b.v);
            bool r = op == u"=" ? c == 0 : op == u"<>" ? c != 0 : op == u"<" ? c < 0 : op == u">" ? c > 0 : op == u"<=" ? c <= 0 : c >= 0;
            return V{Value(r)};
        }
        double x, y;
        if (!toNumber(a.v, x) || !toNumber(b.v, y)) return err();
        double r = 0;
        if (op == u"+") r = x + y;
        else if (op == u"-") r = x - y;
        else if (op == u"*") r = x * y;
        else if (op == u"/") {
            if (y == 0) return err();
            r = x / y;
        } else if (op == u"^") r = std::pow(x, y);
        // Catches overflow and undefined powers: 10^400 and (-8)^0.5 are errors.
        if (!std::isfinite(r)) return err();
        return V{Value(r)};
    }

    V func(const CfFormula::Node& n) const
    {
        const QString& name = n.text;
        if (name == u"ROW" || name == u"COLUMN") {
            // Without an argument the position is that of the cell being evaluated. With one, only
            // the reference is worked out; the cell is not read.
            int r = row, c = col;
            if (!n.args.empty()) refCell(f.nodes_[size_t(n.args[0])], r, c);
            return V{Value(name == u"ROW" ? r : c)};
        }
        if (name == u"AND" || name == u"OR") {
            const bool isAnd = name == u"AND";
            bool result = isAnd;
            // All arguments are evaluated, even when the outcome is already settled, because an
            // error in any of them makes the whole an error: OR(TRUE,1/0) is not TRUE.
            for (int a : n.args) {
                V v = eval(a);
                bool b;
                if (v.error || !toLogical(v.v, b)) return err();
                result = isAnd ? (result && b) : (result || b);
            }
            return V{Value(result)};
        }
        if (name == u"NOT") {
            V v = eval(n.args[0]);
            bool b;
            if (v.error || !toLogical(v.v, b)) return err();
            return V{Value(!b)};
        }
        if (name == u"IF") {
            V v = eval(n.args[0]);
            bool b;
            if (v.error || !toLogical(v.v, b)) return err();
            // Only the chosen branch is evaluated, so IF(B1=0,0,A1/B1) does not fail on a zero B1.
            // Without a third argument the false case gives FALSE.
            if (b) return eval(n.args[1]);
            return n.args.size() > 2 ? eval(n.args[2]) : V{Value(false)};
        }
        if (name == u"ISBLANK") {
            V v = eval(n.args[0]);
            // An error counts as not blank instead of being passed on.
            return V{Value(!v.error && v.v.isEmpty())};
        }
        // Only ABS and MOD are left at this point, and both need a number first.
        double x = 0, y = 0;
        V a = eval(n.args[0]);
        if (a.error || !toNumber(a.v, x)) return err();
        if (name == u"ABS") return V{Value(std::fabs(x))};
        // MOD: the sign of the divisor, as the application computes it.
        V b = eval(n.args[1]);
        if (b.error || !toNumber(b.v, y) || y == 0) return err();
        // MOD(-7,3) is -7 - 3*floor(-2.33) = -7 + 9 = 2, and MOD(7,-3) is -2; std::fmod would give
        // -1 and 1.
        return V{Value(x - y * std::floor(x / y))};
    }
};

CfFormula::CfFormula() = default;
CfFormula::~CfFormula() = default;

// Throws RosError when the text cannot be read, so a returned formula is complete. It keeps plain
// pointers to the sheet and to the sheets of the names it uses; these must outlive it. The anchor
// is the cell for which the relative references hold as written.
std::shared_ptr<const CfFormula> CfFormula::compile(const QString& text, Worksheet& sheet, int anchorRow, int anchorCol)
{
    auto f = std::make_shared<CfFormula>();
    f->sheet_ = &sheet;
    f->anchorRow_ = anchorRow;
    f->anchorCol_ = anchorCol;
    CfParser(*f, text).parse();
    return f;
}

Value CfFormula::evaluate(int row, int col) const
{
    // A formula that was not built by compile() has no root and evaluates like an error.
    if (root_ < 0) return Value::null();
    CfEval::V v = CfEval{*this, row, col}.eval(root_);
    return v.error ? Value::null() : v.v;
}

bool CfFormula::isTrue(int row, int col) const
{
    const Value v = evaluate(row, col);
    bool b = false;
    // An error, or a text other than TRUE or FALSE, counts as not fulfilled; any number but 0
    // counts as fulfilled.
    return !v.isNull() && CfEval::toLogical(v, b) && b;
}

}  // namespace ros::xl
