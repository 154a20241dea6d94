// The VBScript evaluator: expressions, calls, statements, and the value
// rules of Variants (subtypes, comparisons, arithmetic).
#include "platform/os/message_text.h"
#include "platform/os/vb.h"
#include "platform/script/vbs_runtime.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ros {

// Walks the parsed statements and expressions of a VBScript program and runs them. exec carries
// out one statement and nests through execBlock, which stops at a Flow other than Normal and hands
// it outward until a loop or callUser takes it. Expressions go through evalVar where an array may
// result and through eval where a plain value is needed; binary, compare and sized settle the
// subtypes. Names resolve in the running function's frame before the globals, so callUser pushes
// its frame only after the arguments are evaluated. Errors travel as Thrown, and On Error Resume
// Next does not hold back fatal ones.
void VbsEngine::Impl::checkStop()
{
    const int r = stop.load(std::memory_order_relaxed);
    if (r) failFatal(r, vbsErrorText(r));
}

// Books n elements against the total shared by all arrays. The callers run it before they allocate
// or copy, so the limit stops the script before the memory is taken.
void VbsEngine::Impl::hold(VArr& a, qint64 n)
{
    // Comparing with what is left, not with the sum, keeps a huge n from overflowing the addition.
    if (n > lim.maxHeldElements - *heldElements)
        failFatal(7, vbsErrorText(7) + QStringLiteral("（すべての配列の要素数の合計の上限 %1）").arg(lim.maxHeldElements));
    *heldElements += n;
    // The array notes the shared counter and its own share of it, so the amount it was booked with
    // stays known.
    a.held = heldElements;
    a.counted += n;
}

// Inside a function a local hides a global of the same name; outside one only the globals are
// searched. Returns null for an unknown name and never creates it, so reading and testing leave
// the scopes alone.
Var* VbsEngine::Impl::find(const QString& name)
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

// Creates the variable in the running function's scope, or in the globals at the top level or when
// atTop is set. A name that already exists keeps its value, since the map lookup only adds a
// missing slot.
Var& VbsEngine::Impl::declare(const QString& name, bool atTop)
{
    Scope& s = (frame().fn && !atTop) ? frame().locals : globals;
    Slot& sl = s[name];
    sl.declared = true;
    return sl.get();
}

// The variable to write to, created on first use unless Option Explicit is on. The order counts:
// an existing variable wins, then a function or an intrinsic constant of that name is refused with
// 501, and only then may a new variable appear.
Var& VbsEngine::Impl::lvalue(const QString& name)
{
    if (Var* v = find(name)) return *v;
    // The running function's own name is exempt, because assigning to it sets the return value.
    if (funcs.count(name) && !(frame().fn && frame().fn->name == name)) err(501);
    if (intrinsic(name)) err(501);
    if (optionExplicit) err(500, vbsErrorText(500) + QStringLiteral(" '%1'").arg(QuotedValue(name)));
    return declare(name, false);
}

// Empty, Booleans and dates count as numbers here; Null and texts do not. compare relies on this
// to tell a text against a number from two numbers.
bool VbsEngine::Impl::isNum(const Value& v)
{
    return v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Real || v.kind() == Value::Kind::Bool ||
           v.kind() == Value::Kind::Empty || v.kind() == Value::Kind::DateTime;
}

bool VbsEngine::Impl::textNumber(const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        *out = static_cast<double>(t.mid(2).toLongLong(&ok, 16));
    } else {
        *out = t.toDouble(&ok);
        // the locale's thousands separators in the whole part: "1,234"
        if (!ok && t.contains(u',')) {
            // Only the place of the commas is checked, not the size of the groups: "1,234.5" reads
            // as 1234.5 and "1,2,3" as 123, while ",5" fails because a digit must come first.
            static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d[\\d,]*(\\.\\d*)?([eE][+-]?\\d+)?$"));
            if (grouped.match(t).hasMatch()) *out = QString(t).remove(u',').toDouble(&ok);
        }
    }
    return ok && std::isfinite(*out);
}

// The numeric value used by arithmetic and comparison: Empty is 0, True is -1, a date is its
// serial. Null raises 94 and a text that is no number raises 13.
double VbsEngine::Impl::num(const Value& v)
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

// The range test comes before the conversion, so a value beyond a Long raises 6 and callers may
// narrow the result to int.
qint64 VbsEngine::Impl::toLong(const Value& v)
{
    const double d = num(v);
    if (!vb::FitsLong(d)) err(6);
    return vb::CLng64(d);
}

// The words true and false are tried before the numeric reading, in either case of letters. Other
// texts must be numbers, so an empty text raises 13; Null raises 94.
bool VbsEngine::Impl::truth(const Value& v)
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

// Only reals and dates need rules of their own. A Single is written with fewer digits, as the
// double it is stored in would show digits the Single never had.
QString VbsEngine::Impl::text(const Val& v)
{
    switch (v.kind()) {
    case Value::Kind::Real:
        if (v.sub == Sub::Single) return singleText(v.asReal());
        return realText(v.asReal());
    case Value::Kind::DateTime: return vbsdate::dateText(v.asDateTime());
    default: return v.toText();
    }
}

// Whole numbers below 1e15 are written without an exponent; the rest get 15 significant digits,
// which hides binary noise: 0.1 + 0.2 reads "0.3". From 1e15 on the exponent appears with a
// capital E, as in "1E+15".
QString VbsEngine::Impl::realText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    QString s = QString::number(d, 'g', 15);
    return s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
}

// The same scheme with the 7 digits of a Single: 0.1 kept as a float is 0.100000001490116 as a
// double and still reads "0.1".
QString VbsEngine::Impl::singleText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e7) return QString::number(static_cast<qint64>(d));
    QString s = QString::number(d, 'g', 7);
    return s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
}

// Wraps a text as a value, or ends the script with fatal error 14 when it is longer than the
// limit.
Val VbsEngine::Impl::checkedText(QString s)
{
    if (s.size() > lim.maxStringChars)
        failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
    return Val(Value(s));
}

// The place of an operand in the order of numeric subtypes, from which joinRanks picks the subtype
// of a result. Empty and Booleans act as Integer; texts and dates fall under Double.
VbsEngine::Impl::Rank VbsEngine::Impl::rankOf(const Val& v)
{
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Bool: return RInteger;
    case Value::Kind::Int: return v.sub == Sub::Byte ? RByte : v.sub == Sub::Integer ? RInteger : RLong;
    case Value::Kind::Real: return v.sub == Sub::Single ? RSingle : v.sub == Sub::Currency ? RCurrency : RDouble;
    default: return RDouble;
    }
}

// The higher rank wins, so the order of the Rank enumerators matters. Single with Long is the
// exception: a float has 24 bits of precision and cannot hold every Long, so the pair goes to
// Double.
VbsEngine::Impl::Rank VbsEngine::Impl::joinRanks(Rank a, Rank b)
{
    if ((a == RSingle && b == RLong) || (a == RLong && b == RSingle)) return RDouble;
    return std::max(a, b);
}

// Gives a result the wanted subtype, or a wider one when it does not fit. Each integer case falls
// through to the next: Byte 200 + 100 is 300 and becomes an Integer, 32767 + 1 becomes a Long, and
// 2147483647 + 1 or a fraction ends as a Double.
Val VbsEngine::Impl::sized(double d, Rank r)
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
        // A value beyond the range of a float stays a Double; within it, the round trip through
        // float drops the digits a Single cannot hold.
        if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
            return Val(Value(static_cast<double>(static_cast<float>(d))), Sub::Single);
        return Val(Value(d));
    case RCurrency:
        // Currency does not widen: too large a value raises 6. Otherwise it is rounded to four
        // decimals, 1.23456 to 1.2346.
        if (std::fabs(d) >= 922337203685477.0) err(6);
        return Val(Value(std::round(d * 10000.0) / 10000.0), Sub::Currency);
    case RDouble: break;
    }
    return Val(Value(d));
}

// Date arithmetic ends here, so a serial outside the supported range raises 6 instead of giving an
// invalid date.
Val VbsEngine::Impl::dateVal(double serial)
{
    QDateTime dt;
    if (!vbsdate::fromSerial(serial, &dt)) err(6);
    return Val(Value(dt));
}

// Returns -1, 0 or 1. Whether a text and a number compare by value depends on which side was
// written as a literal in the source, hence aLit and bLit. Two texts, or a text and Empty, compare
// as texts with case respected.
int VbsEngine::Impl::compare(const Value& a, const Value& b, bool aLit, bool bLit)
{
    auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
    if (a.isText() && b.isText()) return sign(QString::compare(a.asText(), b.asText(), Qt::CaseSensitive));
    if ((a.isText() && b.isEmpty()) || (a.isEmpty() && b.isText()))
        return sign(QString::compare(str(a), str(b), Qt::CaseSensitive));
    const bool an = isNum(a), bn = isNum(b);
    double x = 0, y = 0;
    if (a.isText() && bn) {
        // A literal text against a computed number compares as text, so the number is turned into
        // text first.
        if (aLit && !bLit) return sign(QString::compare(a.asText(), str(b), Qt::CaseSensitive));
        // With the text "5" in one variable and 10 in another, the text is greater; against the
        // literal 10 the code goes on and compares 5 with 10 by value.
        if (!bLit) return 1;  // a text is greater than every number
        if (!textNumber(a.asText(), &x)) return 1;
        y = num(b);
    } else if (an && b.isText()) {
        // The mirror of the branch above, with the signs turned round: here the number is on the
        // left, so a text that cannot be compared by value makes the result -1.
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

// Applies a binary operator to operands already evaluated. The order of the parts matters:
// concatenation has its own Null rule, Null is then settled for the other operators, and the
// switch below sees no Null.
Val VbsEngine::Impl::binary(Op op, const Val& a, const Val& b, bool aLit, bool bLit)
{
    if (op == Op::Cat) {
        // Only two Nulls give Null; a single one joins as an empty text.
        if (a.isNull() && b.isNull()) return Val(Value::null());
        QString r = a.isNull() ? QString() : str(a);
        const QString rb = b.isNull() ? QString() : str(b);
        // Checked before the append, so a text over the limit is never built.
        if (r.size() + rb.size() > lim.maxStringChars)
            failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
        r += rb;
        return Val(Value(r));
    }
    if (a.isNull() || b.isNull()) {
        // Null is an unknown truth value (or unknown bits): the result is
        // Null unless the known operand decides it alone. False And Null is
        // False, True Or Null is True, False Imp Null and Null Imp True are
        // True; for numbers bit by bit (0 And Null is 0, -1 Or Null is -1,
        // 0 Imp Null is -1), in the known operand's subtype.
        const bool known = !(a.isNull() && b.isNull());
        if (known && (op == Op::And || op == Op::Or || op == Op::Imp)) {
            // k is the known operand. One that is neither Boolean nor numeric still goes through
            // toLong, so a text that is no number raises 13 even though the other side is Null.
            const Val& k = a.isNull() ? b : a;
            const bool boolean = k.kind() == Value::Kind::Bool;
            const qint64 x = boolean ? (k.asBool() ? -1 : 0) : toLong(k);
            const Rank rk = boolean ? RLong : wholeRank(rankOf(k));
            // all bits of the subtype
            const qint64 ones = rk == RByte ? 0xFF : -1;
            // Cut to the width of the subtype, so that all ones means the same as in ones: Byte
            // 255 Or Null is decided as 255, whereas Integer 255 Or Null stays Null because its
            // upper bits are clear.
            const qint64 bits = rk == RByte ? (x & 0xFF) : rk == RInteger ? static_cast<qint16>(x) : static_cast<qint32>(x);
            qint64 decided = 0;
            bool decides = false;
            if (op == Op::And) {
                decides = bits == 0;
                decided = 0;
            } else if (op == Op::Or) {
                decides = bits == ones;
                decided = ones;
            } else if (a.isNull()) {  // Null Imp k: decided when k is all ones
                decides = bits == ones;
                decided = ones;
            } else {  // k Imp Null: decided when Not k is all ones
                decides = bits == 0;
                decided = ones;
            }
            if (decides) {
                if (boolean) return Val(Value(decided != 0));
                if (rk == RByte) return sized(static_cast<double>(decided & 0xFF), RByte);
                if (rk == RInteger) return integerVal(static_cast<qint16>(decided));
                return Val(Value(static_cast<qint64>(static_cast<qint32>(decided))));
            }
        }
        return Val(Value::null());
    }
    const bool dates = a.isDateTime() || b.isDateTime();
    switch (op) {
    case Op::Add:
        // Plus joins only when both sides are texts: "1" + "2" is "12", but "1" + 2 is the Double
        // 3. Text with Empty gives the text back unchanged.
        if (a.isText() && b.isText()) {
            if (a.asText().size() + b.asText().size() > lim.maxStringChars)
                failFatal(14, vbsErrorText(14) + QStringLiteral("（文字列の長さの上限 %1 文字）").arg(lim.maxStringChars));
            return Val(Value(a.asText() + b.asText()));
        }
        if (a.isText() && b.isEmpty()) return a;
        if (a.isEmpty() && b.isText()) return b;
        // A date plus a number remains a date, the number counting as days: adding 0.5 moves it
        // twelve hours on.
        if (dates) return dateVal(num(a) + num(b));
        return sized(num(a) + num(b), joinRanks(rankOf(a), rankOf(b)));
    case Op::Sub:
        // Only a date minus something other than a date stays a date. The difference of two dates
        // is a count of days, so it is a plain Double.
        if (a.isDateTime() && !b.isDateTime()) return dateVal(num(a) - num(b));
        if (dates) return sized(num(a) - num(b), RDouble);
        return sized(num(a) - num(b), joinRanks(rankOf(a), rankOf(b)));
    case Op::Mul: return sized(num(a) * num(b), dates ? RDouble : joinRanks(rankOf(a), rankOf(b)));
    case Op::Div: {
        const double y = num(b);
        const double x = num(a);
        // Zero divided by zero raises 6, any other number divided by zero 11.
        if (y == 0) err(x == 0 ? 6 : 11);
        const double r = x / y;
        if (!std::isfinite(r)) err(6);
        // The quotient is a Double whatever the operands are, so 6 / 3 is the Double 2.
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
        // NaN comes from a negative base with a fractional exponent and raises 5; an infinite
        // result, as from 0 ^ -1, raises 6.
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
        // The operators work on bits, with True as -1. Only two Booleans give a Boolean; True And
        // 3 is the number 3.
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
        // Xor, Eqv and Imp work on 64 bits, so the result is cut back to the subtype: for Bytes 5
        // Eqv 5 is -1 before the mask and 255 after it.
        if (rk == RByte) return sized(static_cast<double>(r & 0xFF), RByte);
        if (rk == RInteger) return integerVal(static_cast<qint16>(r));
        return Val(Value(static_cast<qint64>(static_cast<qint32>(r))));
    }
    default: break;
    }
    err(1002);
}

qint64 VbsEngine::Impl::elementCount(const std::vector<int>& ub)
{
    qint64 n = 1;
    for (int u : ub) n *= static_cast<qint64>(u) + 1;
    return n;
}

// Makes an array from the upper bounds, one per dimension, each dimension starting at 0. A bound
// of -1 gives no elements; a lower one raises 9.
std::shared_ptr<VArr> VbsEngine::Impl::newArray(const std::vector<int>& ub)
{
    for (int u : ub)
        if (u < -1) err(9);
    qint64 n = 1;
    for (int u : ub) {
        n *= static_cast<qint64>(u) + 1;
        // Tested after each dimension, so the product is stopped while it is still small instead
        // of at the end.
        if (n > lim.maxArrayElements)
            failFatal(7, vbsErrorText(7) + QStringLiteral("（配列の要素数の上限 %1）").arg(lim.maxArrayElements));
    }
    auto a = std::make_shared<VArr>();
    n = std::max<qint64>(n, 0);
    // The shared total is checked before resize allocates the elements.
    hold(*a, n);
    a->ub = ub;
    a->data.resize(static_cast<size_t>(n));
    return a;
}

// The bounds are evaluated from left to right; toLong keeps each within the range of a Long, so
// the cast to int loses nothing.
std::vector<int> VbsEngine::Impl::dims(const std::vector<ExprP>& es)
{
    std::vector<int> ub;
    for (const ExprP& e : es) ub.push_back(static_cast<int>(toLong(eval(*e))));
    return ub;
}

// Finds one element of an array variable and returns a reference into its storage, valid only
// until the array is replaced. The number of indexes must match the number of dimensions, at most
// three.
Var& VbsEngine::Impl::element(Var& v, const std::vector<ExprP>& args)
{
    qint64 ix[3] = {0, 0, 0};
    if (args.size() > 3) err(9);
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k]->k == Expr::Missing) err(9);
        ix[k] = toLong(eval(*args[k]));
    }
    // The array is looked up after the indexes are evaluated, because an index may call a function
    // that gives v another array.
    if (!v.arr) err(13);
    VArr& a = *v.arr;
    if (args.size() != a.ub.size()) err(9);
    qint64 idx = 0;
    for (size_t k = 0; k < args.size(); ++k) {
        if (ix[k] < 0 || ix[k] > a.ub[k]) err(9);
        // The last index runs fastest. With upper bounds (2, 3), element (1, 2) lies at 1 * 4 + 2
        // = 6.
        idx = idx * (a.ub[k] + 1) + ix[k];
    }
    return a.data[static_cast<size_t>(idx)];
}

// Gives an array value a VArr of its own, so that writing to an element of the copy leaves the
// source's element alone. The copy is booked with hold like any new array, before the elements are
// copied.
Var VbsEngine::Impl::copyVar(const Var& v)
{
    Var r;
    r.v = v.v;
    if (v.arr) {
        const VArr& from = *v.arr;
        r.arr = std::make_shared<VArr>();
        hold(*r.arr, static_cast<qint64>(from.data.size()));
        r.arr->ub = from.ub;
        r.arr->data = from.data;
        r.arr->fixed = from.fixed;
        r.arr->locks = from.locks;
    }
    return r;
}

// Reads without copying where it can: a plain variable or an array element comes back as a
// reference to the original, anything else is evaluated into scratch. The caller must keep scratch
// alive while it uses the result.
const Var& VbsEngine::Impl::peekVar(const Expr& e, Var& scratch)
{
    if (e.k == Expr::Call && !e.wrapped) {
        Var* v = find(e.name);
        // The running function's own name may mean a recursive call, so it is left to evalVar.
        const bool selfRet = v && frame().fn && frame().fn->name == e.name && !v->arr;
        if (v && !selfRet) {
            if (!e.parens) return *v;
            if (v->arr && !e.args.empty()) return element(*v, e.args);
        }
    }
    scratch = evalVar(e);
    return scratch;
}

// Only names, calls and indexed results can yield an array; the other expressions go through eval
// and give a plain value.
Var VbsEngine::Impl::evalVar(const Expr& e)
{
    if (e.k == Expr::Call) return callOrRead(e);
    if (e.k == Expr::Index) return indexed(e);
    Var r;
    r.v = eval(e);
    return r;
}

// A minus sign before a literal still counts, so -5 compares like 5 does in the mixed comparisons
// of compare.
bool VbsEngine::Impl::isLiteral(const Expr& e)
{
    return e.k == Expr::Lit || (e.k == Expr::Unary && e.op == Op::Neg && e.a->k == Expr::Lit);
}

// Indexing the result of another expression, such as f(x)(1). The base is a temporary, so the
// element is copied out before it goes away.
Var VbsEngine::Impl::indexed(const Expr& e)
{
    Var base = evalVar(*e.a);
    const int sl = curLine, sc = curCol;
    // The position is put back only on success; after a throw it still names this expression.
    curLine = e.line;
    curCol = e.col;
    if (!base.arr) err(13);
    Var r = copyVar(element(base, e.args));
    curLine = sl;
    curCol = sc;
    return r;
}

// A Byte is negated as an Integer because a Byte has no negative values. Negating the Integer
// -32768 gives 32768, which sized turns into a Long. Null is handled by eval before this is
// called.
Val VbsEngine::Impl::negate(const Val& a)
{
    if (a.isText()) return Val(Value(-num(a)));
    if (a.isDateTime()) return dateVal(-num(a));
    const Rank r = rankOf(a);
    return sized(-num(a), r == RByte ? RInteger : r);
}

Val VbsEngine::Impl::eval(const Expr& e)
{
    switch (e.k) {
    case Expr::Lit:
        // A literal with a slot takes its value from slotVals; a slot beyond the end of that table
        // reads as Empty.
        if (e.slot >= 0) return static_cast<size_t>(e.slot) < slotVals.size() ? slotVals[static_cast<size_t>(e.slot)] : Val();
        return e.lit;
    case Expr::Unary: {
        const Val a = eval(*e.a);
        if (a.isNull()) return a;
        if (e.op == Op::Neg) return negate(a);
        // Not on a Boolean swaps True and False; on other values it flips the bits: Not 5 is -6 as
        // an Integer and 250 as a Byte.
        if (a.kind() == Value::Kind::Bool) return Val(Value(!a.asBool()));
        const Rank r = wholeRank(rankOf(a));
        const qint64 x = ~toLong(a);
        if (r == RByte) return Val(Value(x & 0xFF), Sub::Byte);
        if (r == RInteger) return integerVal(static_cast<qint16>(x));
        return Val(Value(x));
    }
    case Expr::Binary: {
        // Both operands are evaluated first, for And and Or too, so a call on the right runs even
        // when the left side alone would decide.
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
        // An array cannot stand where a single value is needed, as in an operand or a condition.
        if (v.arr) err(13);
        return std::move(v.v);
    }
    case Expr::Missing: break;  // an omitted argument reads as Empty
    }
    return Val();
}

// Resolves a name with or without parentheses, in this order: variable, user function, intrinsic
// constant, built-in. Anything left is an undeclared name.
Var VbsEngine::Impl::callOrRead(const Expr& e)
{
    Var* v = find(e.name);
    // Inside a function its own name is both the return variable and the function. Without
    // parentheses it reads the value set so far, with them it calls the function again; once it
    // holds an array, it is treated as an array variable.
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
            // Empty parentheses after a variable that holds no array just read it; arguments there
            // raise 13.
            if (e.args.empty()) return *v;
            err(13);
        }
        return *v;
    }
    auto f = funcs.find(e.name);
    if (f != funcs.end()) {
        if (selfRet && !e.parens) return *v;
        // Holds on to the definition during the call, even if the entry in funcs is replaced
        // meanwhile.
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
    // a name that is neither a variable nor a function, called: VBScript
    // reads it as an Empty variable and refuses to call that
    if (e.parens && !e.args.empty()) err(13, vbsErrorText(13) + QStringLiteral(" '%1'").arg(QuotedValue(e.name)));
    if (optionExplicit) err(500, vbsErrorText(500) + QStringLiteral(" '%1'").arg(QuotedValue(e.name)));
    if (e.parens) err(13, vbsErrorText(13) + QStringLiteral(" '%1'").arg(QuotedValue(e.name)));
    // Without Option Explicit an unknown name reads as Empty, and reading it does not create a
    // variable.
    return Var();
}

// Runs a user function or sub: binds the arguments in a new frame, executes the body, and returns
// what was assigned to the function's name. A sub returns Empty.
Var VbsEngine::Impl::callUser(const FuncDef& f, const std::vector<ExprP>& args)
{
    checkStop();
    if (args.size() != f.params.size()) err(450);
    // Nesting is limited both by the count of calls and by the stack really used, as deep
    // expressions take native stack without adding calls.
    if (depth + 1 > lim.maxCallDepth || sg.used() > lim.maxStackBytes)
        failFatal(28, vbsErrorText(28) + QStringLiteral("（呼び出しの深さの上限 %1）").arg(lim.maxCallDepth));
    Frame fr;
    fr.fn = const_cast<FuncDef*>(&f);
    // Releases the pinned arrays on each way out, also when a later argument or the body throws;
    // declared before the loop so that it covers the binding.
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
            // The new frame is not pushed yet, so the name is looked up in the caller's scope. A
            // name without a variable is not created here and falls through to evalVar.
            Var* target = find(a.name);
            if (target && !a.parens) {
                // The parameter refers to the caller's variable itself, so an assignment in the
                // function changes it.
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
    // The return variable lives among the locals under the function's name, which is how an
    // assignment to that name finds it.
    if (!f.isSub) fr.locals[f.name].declared = true;
    frames.push_back(&fr);
    ++depth;
    // Declared after fr so that it runs first: frames must not keep a pointer to a frame that is
    // gone.
    struct Pop {
        Impl* d;
        ~Pop()
        {
            d->frames.pop_back();
            --d->depth;
        }
    } pop{this};
    // The Flow is dropped here: Exit Function or Exit Sub has done its work once the body ends.
    execBlock(f.body);
    Var r;
    if (!f.isSub) {
        Var& rv = fr.locals[f.name].get();
        r = std::move(rv);
    }
    return r;
}

// Runs statements until one asks to leave, then passes that Flow to the enclosing loop or call.
Flow VbsEngine::Impl::execBlock(const Block& b)
{
    for (const StmtP& s : b) {
        Flow fl = Flow::Normal;
        // Asked anew for each statement, since the one before may have switched the mode. The flag
        // belongs to the frame, so an error in a function without its own On Error Resume Next
        // ends that function, and the caller goes on after the calling statement.
        if (frame().resumeNext) {
            try {
                fl = exec(*s);
            } catch (Thrown& t) {
                if (t.e.fatal) throw;
                recordErr(t);
            }
        } else {
            fl = exec(*s);
        }
        if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
}

// Fills the Err object from a caught error; an error that names no source is shown as coming from
// VBScript itself.
void VbsEngine::Impl::recordErr(const Thrown& t)
{
    errNumber = t.e.number;
    errDescription = t.e.text;
    errSource = t.source.isEmpty() ? QStringLiteral("Microsoft VBScript 実行時エラー") : t.source;
}

void VbsEngine::Impl::clearErr()
{
    errNumber = 0;
    errDescription.clear();
    errSource.clear();
}

// Stores a value already evaluated, so the right side runs before the index expressions of the
// target.
void VbsEngine::Impl::assign(const Expr& target, Var value)
{
    if (target.k == Expr::ErrProp) {
        if (target.name == u"number") errNumber = static_cast<int>(toLong(value.v));
        else if (target.name == u"description") errDescription = str(value.v);
        else errSource = str(value.v);
        return;
    }
    Var& v = lvalue(target.name);
    // Also stops writing to an element of a constant, since the test comes before the array
    // branch.
    if (v.isConst) err(501);
    if (target.parens && !target.args.empty()) {
        if (!v.arr) err(13);
        Var& el = element(v, target.args);
        el.v = std::move(value.v);
        el.arr = std::move(value.arr);
        return;
    }
    if (target.parens) err(1002);
    // A fixed array cannot be replaced as a whole, nor can one whose element is passed by
    // reference in a running call: that reference would be left dangling. Writing single elements,
    // above, remains allowed.
    if (v.arr && (v.arr->fixed || v.arr->locks)) err(10);
    v.v = std::move(value.v);
    v.arr = std::move(value.arr);
}

// Executes one statement and says how the block goes on. The position is set first, so an error
// raised from here on carries this statement's place unless an inner expression sets its own.
Flow VbsEngine::Impl::exec(const Stmt& s)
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
                    // Dim a(): a dynamic array without dimensions until ReDim
                    v.arr = std::make_shared<VArr>();
                }
                v.v = Value();
            }
        }
        return Flow::Normal;
    case Stmt::ReDim:
        for (const Decl& d : s.decls) {
            // Resizes a visible variable, a global too when no local hides it, and declares a new
            // one only if there is none.
            Var* p = find(d.name);
            if (!p) {
                p = &declare(d.name, false);
            }
            Var& v = *p;
            if (v.arr && (v.arr->fixed || v.arr->locks)) err(10);
            const std::vector<int> ub = dims(d.dims);
            // The old array is still alive here, so both count toward the shared total until the
            // swap below.
            auto a = newArray(ub);
            if (s.preserve && v.arr && !v.arr->ub.empty()) {
                const VArr& old = *v.arr;
                if (old.ub.size() != ub.size()) err(9);
                // With Preserve only the last dimension may change; any other difference raises 9.
                for (size_t k = 0; k + 1 < ub.size(); ++k)
                    if (old.ub[k] != ub[k]) err(9);
                // the last dimension may change: copy element by element
                const size_t n = std::min(old.data.size(), a->data.size());
                if (ub.size() == 1) {
                    // The common part is copied; the elements added by a larger bound stay Empty.
                    for (size_t i = 0; i < n; ++i) a->data[i] = old.data[i];
                } else {
                    const qint64 inner = elementCount(std::vector<int>(ub.begin(), ub.end() - 1)) /
                                         (static_cast<qint64>(ub.back()) + 1);
                    (void)inner;
                    // row-major with the last index fastest: copy the
                    // common leading part of every row
                    const qint64 oldLast = old.ub.back() + 1, newLast = ub.back() + 1;
                    // The lower limit of 1 avoids a division by zero when the old last bound was
                    // -1; there are no rows to copy then.
                    const qint64 rows = static_cast<qint64>(old.data.size()) / std::max<qint64>(oldLast, 1);
                    for (qint64 r = 0; r < rows; ++r)
                        for (qint64 c = 0; c < std::min(oldLast, newLast); ++c)
                            a->data[static_cast<size_t>(r * newLast + c)] = old.data[static_cast<size_t>(r * oldLast + c)];
                }
            }
            // The swap comes last, so a failed check above leaves the old array in place.
            v.arr = a;
            v.v = Value();
        }
        return Flow::Normal;
    case Stmt::Const:
        for (const Decl& d : s.decls) {
            Var& v = declare(d.name, false);
            v.isConst = false;
            // Written directly, because assign would refuse a constant with 501.
            v.v = eval(*d.value);
            v.isConst = true;
        }
        return Flow::Normal;
    case Stmt::Assign: assign(*s.target, evalVar(*s.value)); return Flow::Normal;
    case Stmt::CallS: {
        const Expr& t = *s.target;
        Var* v = find(t.name);
        // A variable holding an array cannot be called as a statement, except under the running
        // function's own name, which may be a recursive call.
        if (v && v->arr && !(frame().fn && frame().fn->name == t.name)) err(13);
        auto f = funcs.find(t.name);
        if (f != funcs.end()) {
            FuncP keep = f->second;
            callUser(*keep, t.args);
            return Flow::Normal;
        }
        Var r;
        // The result of a built-in is dropped, like that of a user function above.
        if (callBuiltin(t, r.v, r)) return Flow::Normal;
        err(13, vbsErrorText(13) + QStringLiteral(" '%1'").arg(QuotedValue(t.name)));
    }
    case Stmt::If:
        for (const auto& [cond, body] : s.branches) {
            bool taken = false;
            if (frame().resumeNext) {
                // a failing condition under On Error Resume Next goes on
                // with the next statement: the first of the branch
                try {
                    taken = truthOrNull(eval(*cond));
                } catch (Thrown& t) {
                    if (t.e.fatal) throw;
                    recordErr(t);
                    taken = true;
                }
            } else {
                taken = truthOrNull(eval(*cond));
            }
            if (taken) return execBlock(body);
        }
        if (s.hasElse) return execBlock(s.elseBody);
        return Flow::Normal;
    case Stmt::Select: {
        // The selector is evaluated once. The items are evaluated in order until one hits, so
        // calls in later items do not run.
        const Val v = eval(*s.e1);
        const bool vl = isLiteral(*s.e1);
        for (const CaseClause& cl : s.cases) {
            for (const CaseItem& it : cl.items) {
                bool hit = false;
                const bool al = isLiteral(*it.a);
                // Kind 0 is a single value, kind 1 a range with both ends included, the rest a
                // comparison operator. A Null selector matches no value and no range.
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
        // Start, end and step are evaluated once, before the counter is set, so changing their
        // variables in the body does not alter the loop.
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
            // Looked up again on each pass and read back from the variable, so what the body
            // assigned to the counter counts.
            cv = &lvalue(s.var);
            const double x = num(cv->v);
            // A step of 0 uses the upward test and does not end by itself; checkStop above can
            // still interrupt it.
            if (step >= 0 ? x > to : x < to) break;
            const Flow fl = execBlock(s.body);
            if (fl == Flow::ExitFor) break;
            if (fl != Flow::Normal) return fl;
            cv = &lvalue(s.var);
            // The counter ends one step past the end: 1 To 3 leaves 4. After 1 To 32767 it becomes
            // the Long 32768 instead of overflowing.
            cv->v = sized(num(cv->v) + step, rank);
        }
        return Flow::Normal;
    }
    case Stmt::ForEach: {
        // The collection is a copy, so the body may change or resize the original without
        // disturbing the loop.
        const Var coll = evalVar(*s.e1);
        if (!coll.arr) err(451);
        // the first index runs fastest; the elements are stored with the
        // last index fastest
        const VArr& a = *coll.arr;
        const size_t n = a.ub.size();
        std::vector<qint64> at(n, 0), stride(n, 1);
        // The distance in storage between neighbours in each dimension: upper bounds (1, 2) give
        // strides 3 and 1.
        for (size_t k = n; k-- > 1;) stride[k - 1] = stride[k] * (a.ub[k] + 1);
        for (size_t done = 0; done < a.data.size(); ++done) {
            checkStop();
            qint64 idx = 0;
            for (size_t k = 0; k < n; ++k) idx += at[k] * stride[k];
            // Counts like an odometer with the first index as the fastest wheel; with bounds (1,
            // 2) the positions visited are 0, 3, 1, 4, 2, 5.
            for (size_t k = 0; k < n && ++at[k] > a.ub[k]; ++k) at[k] = 0;
            Var& cv = lvalue(s.var);
            cv = copyVar(a.data[static_cast<size_t>(idx)]);
            const Flow fl = execBlock(s.body);
            if (fl == Flow::ExitFor) break;
            if (fl != Flow::Normal) return fl;
        }
        return Flow::Normal;
    }
    case Stmt::Do:
        for (;;) {
            checkStop();
            // Kind 0 means no test at this end, 1 goes on while the condition holds, other values
            // until it holds; postKind works alike after the body.
            if (s.preKind) {
                const bool c = truthOrNull(eval(*s.e1));
                if (s.preKind == 1 ? !c : c) break;
            }
            const Flow fl = execBlock(s.body);
            if (fl == Flow::ExitDo) break;
            // An Exit For or Exit Function met inside a Do goes on outward and ends the Do on the
            // way.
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
            // This loop takes no exit of its own, so an Exit Do inside it leaves the enclosing Do
            // as well.
            if (fl != Flow::Normal) return fl;
        }
        return Flow::Normal;
    case Stmt::Exit:
        if (s.exitKind >= 3) clearErr();  // Exit Function, Exit Sub
        return s.exitKind == 1 ? Flow::ExitDo : s.exitKind == 2 ? Flow::ExitFor : Flow::ExitFunc;
    case Stmt::OnErrResume:
        // Takes effect from the next statement of this frame and ends with the function, since
        // callUser starts each call with a new frame.
        frame().resumeNext = true;
        clearErr();
        return Flow::Normal;
    case Stmt::OnErrGoto0:
        frame().resumeNext = false;
        clearErr();
        return Flow::Normal;
    case Stmt::ErrClear: clearErr(); return Flow::Normal;
    case Stmt::Erase:
        for (const Decl& d : s.decls) {
            Var* v = find(d.name);
            if (!v || !v->arr) err(13);
            if (v->arr->fixed) {
                // a fixed array keeps its size, its elements become Empty
                for (Var& el : v->arr->data) el = Var();
            } else {
                // A dynamic array loses its storage, so it must not be erased while a call refers
                // to one of its elements.
                if (v->arr->locks) err(10);
                v->arr = std::make_shared<VArr>();
            }
        }
        return Flow::Normal;
    case Stmt::Randomize:
        if (s.e1) rnd.randomize(num(eval(*s.e1)));
        else rnd.randomize();
        return Flow::Normal;
    case Stmt::ErrRaise: {
        // the number cannot be left out; the source and the description can
        if (s.args[0]->k == Expr::Missing) err(450);
        const int n = static_cast<int>(toLong(eval(*s.args[0])));
        // Number 0 stands for no error and cannot be raised; the attempt raises 5.
        if (n == 0) err(5);
        const QString src = s.args.size() > 1 ? str(eval(*s.args[1])) : QString();
        // An omitted or empty description is replaced by the standard text of the number, and by a
        // general one when the number has none.
        QString desc = s.args.size() > 2 ? str(eval(*s.args[2])) : QString();
        if (desc.isEmpty()) desc = vbsErrorText(n);
        if (desc.isEmpty()) desc = QStringLiteral("不明な実行時エラーです。");
        // Thrown like an error of the interpreter itself, so execBlock records it in the same way;
        // an empty source is filled in by recordErr.
        Thrown t;
        t.e.number = n;
        t.e.text = desc;
        t.e.line = curLine;
        t.e.column = curCol;
        t.source = src;
        throw t;
    }
    }
    return Flow::Normal;
}

}  // namespace ros
