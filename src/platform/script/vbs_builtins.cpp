// The built-in functions of VBScript on plain values and its intrinsic
// constants: a table of small functions keyed by name with their arity.
#include "platform/os/clock.h"
#include "platform/os/encoding.h"
#include "platform/os/vb.h"
#include "platform/script/vbs_runtime.h"

#include <cmath>
#include <limits>

namespace ros {

namespace {

// Digits of |x| rounded half up at `decimals` places, read from its 15
// significant digits as VBScript formats them: the whole part ("" for
// zero) and the fraction.
void roundedDigits(double x, int decimals, QString* whole, QString* fraction)
{
    // One digit before the point and 14 after it make the 15 digits. 1234.5 gives
    // "1.23450000000000e+03", so the digits are 123450000000000 and the point stands after the
    // fourth.
    const QString e = QString::number(std::fabs(x), 'e', 14);
    const qsizetype ep = e.indexOf(u'e');
    QString digits = e.left(ep).remove(u'.');
    int point = e.mid(ep + 1).toInt() + 1;  // digits before the point
    // Below 1 the zeros after the point have to be put back: 0.05 has exponent -2, so point is -1,
    // one zero goes in front and the fraction starts "05".
    if (point <= 0) {
        digits = QString(-point, u'0') + digits;
        point = 0;
    }
    // A number with more than 15 whole digits is filled up with zeros: 1e20 has its point at 21
    // and gets six.
    if (digits.size() < point) digits += QString(point - digits.size(), u'0');
    QString in = digits.left(point);
    QString fr = digits.mid(point);
    if (fr.size() > decimals) {
        // The first dropped digit alone decides, and it is a decimal digit, not the binary value.
        // 1.005 at two places has a 5 there and becomes 1.01.
        const bool up = fr[decimals] >= u'5';
        fr.truncate(decimals);
        if (up) {
            // Whole part and fraction are joined so that a carry can run across the point. 9.996
            // at two places is "999", which turns to "000".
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
            // The carry ran off the front: "000" becomes "1000", split again into "10" and "00".
            // It also serves 0.5 at no places, where the joined text is empty and the result is
            // "1".
            if (i < 0) all.prepend(u'1');
            in = all.left(all.size() - decimals);
            fr = all.right(decimals);
        }
    } else {
        fr += QString(decimals - fr.size(), u'0');
    }
    // Zero itself arrives as "0" and is reduced to an empty whole part here; formatNumberText()
    // decides whether a zero is shown.
    qsizetype lead = 0;
    while (lead < in.size() && in[lead] == u'0') ++lead;
    *whole = in.mid(lead);
    *fraction = fr;
}

QString groupThousands(const QString& digits)
{
    QString r;
    const qsizetype n = digits.size();
    // A comma goes before a digit when the digits left are a multiple of three: in "1234567" that
    // is with six and with three left, giving "1,234,567". An empty text stays empty.
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += u',';
        r += digits[i];
    }
    return r;
}

// UCase and LCase: each character to its one character of the other case
// where it has one; a character whose other case is more than one
// character (ß, ŉ, the ligatures) stays as it is, as in VBScript.
QString oneToOneCase(const QString& s, bool upper)
{
    QString r = s;
    const qsizetype n = r.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = r[i].unicode();
        // A character beyond U+FFFF takes two units and is mapped as one code point; a surrogate
        // without its partner goes the way of a single unit below.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(r[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(c, r[i + 1].unicode());
            const char32_t m = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            // A pair is replaced just by another pair, and further down a single unit just by a
            // single unit, so the length of the text does not change.
            if (QChar::requiresSurrogates(m)) {
                r[i] = QChar(QChar::highSurrogate(m));
                r[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
            continue;
        }
        const char32_t m = upper ? QChar::toUpper(char32_t{c}) : QChar::toLower(char32_t{c});
        if (!QChar::requiresSurrogates(m)) r[i] = QChar(static_cast<char16_t>(m));
    }
    return r;
}

// Sunday stands at index 0, and the first character of a name is its abbreviation; weekdayname
// relies on both.
const char16_t* const kWeekdayNames[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};

}  // namespace

// The text of a number as FormatNumber gives it (the Japanese locale's
// defaults: two decimals, leading zero, "-" for a negative, groups of three).
static QString formatNumberText(double x, int decimals, bool leadingZero, bool parens, bool group)
{
    QString in, fr;
    roundedDigits(x, decimals, &in, &fr);
    // Judged on the rounded digits, not on x: -0.001 at two places is all zeros and is shown as
    // "0.00" without a sign.
    const bool zero = in.isEmpty() && fr.count(u'0') == fr.size();
    // Without the leading zero 0.5 is written ".50".
    if (in.isEmpty() && leadingZero) in = QStringLiteral("0");
    QString r = group ? groupThousands(in) : in;
    if (decimals > 0) r += u'.' + fr;
    // The sign wraps the finished text, so -1234.5 with groups and parentheses becomes
    // "(1,234.50)".
    if (x < 0 && !zero) r = parens ? u'(' + r + u')' : u'-' + r;
    return r;
}

// The moment a value stands for. A text is tried as a date first and then as a serial number:
// error 13 when it is neither, error 5 when the serial is out of range. The code after an err()
// counts on it not coming back, here and in the functions below.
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

// Returns false for a name that is not in the table, so the caller can look elsewhere. The keys
// are lower case and compared exactly, so e.name has to be in lower case already. The result goes
// to outVar; out is left as it was.
bool VbsEngine::Impl::callBuiltin(const Expr& e, Val& out, Var& outVar)
{
    using Fn = void (*)(Impl&, const Expr&, Var&);
    struct Def {
        int minArgs, maxArgs;
        Fn fn;
    };
    // Built at the first call and kept for the rest of the program. The register functions are
    // templates over add, which lets builtinNames() walk the same entries.
    static const std::unordered_map<QString, Def, QStrHash> table = [] {
        std::unordered_map<QString, Def, QStrHash> t;
        // The functions are held as plain pointers, so a lambda given to add must not capture
        // anything; the engine reaches it as the first argument.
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
    // Checked before the function runs, which is why the functions read their required arguments
    // without looking at the count. They test just for the optional ones.
    if (n < it->second.minArgs || n > it->second.maxArgs) err(450);
    it->second.fn(*this, e, outVar);
    (void)out;
    return true;
}

// Runs the same registrations with an add that passes on the name and drops the rest, so the list
// of names cannot differ from what callBuiltin() finds.
void VbsEngine::Impl::builtinNames(const std::function<void(const QString&)>& f)
{
    using Fn = void (*)(Impl&, const Expr&, Var&);
    auto add = [&f](const char* name, int, int, Fn) { f(QString::fromLatin1(name)); };
    registerNumbers(add);
    registerTexts(add);
    registerDates(add);
    registerOthers(add);
}

// ---- numbers and conversions
template <typename Add>
void VbsEngine::Impl::registerNumbers(Add add)
{
    // Null comes back as Null. A text or a date gives a plain Double, while other values go
    // through sized() with the rank of the argument.
    add("abs", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        if (v.isText() || v.isDateTime()) { o.v = Val(Value(std::fabs(d.num(v)))); return; }
        o.v = d.sized(std::fabs(d.num(v)), rankOf(v));
    });
    // Shared by Int and Fix, which differ below zero: -2.5 gives -3 with floor and -2 with trunc.
    // A whole number is returned untouched and a date stays a date.
    auto intFix = [](Impl& d, const Expr& e, Var& o, bool floor) {
        const Val v = d.argv(e, 0);
        if (v.isNull() || v.kind() == Value::Kind::Int) { o.v = v; return; }
        const double x = d.num(v);
        const double r = floor ? std::floor(x) : std::trunc(x);
        if (v.isDateTime()) o.v = d.dateVal(r);
        else if (v.isText()) o.v = Val(Value(r));
        else o.v = d.sized(r, rankOf(v));
    };
    // A static can be used inside the lambdas below without being captured, which a local could
    // not; they must stay free of captures to become function pointers. The other s_ variables are
    // there for the same reason.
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
        // Comes before the Null test, so a negative number of places is error 5 even when the
        // value is Null.
        if (dec < 0) d.err(5);
        if (v.isNull()) { o.v = v; return; }
        if (v.kind() == Value::Kind::Int) { o.v = v; return; }
        // The places are capped at 15 before the cast to int, so a huge count cannot overflow it.
        const double r = vb::Round(d.num(v), static_cast<int>(std::min<qint64>(dec, 15)));
        // Empty and Boolean give an Integer rank, texts and dates a plain Double, and other
        // numbers keep their own rank.
        o.v = v.isText() || v.isDateTime() || v.isEmpty() || v.kind() == Value::Kind::Bool
                  ? (v.isEmpty() || v.kind() == Value::Kind::Bool ? d.sized(r, RInteger) : Val(Value(r)))
                  : d.sized(r, rankOf(v));
    });
    auto wholeIn = [](Impl& d, const Expr& e, double lo, double hi) {
        const double x = d.num(d.argv(e, 0));
        // The range is tested before rounding, with half a unit to spare on both sides: CInt takes
        // 32767.4 but refuses 32767.5 with error 6. Written as a negation, the test also refuses
        // NaN.
        if (!(x >= lo - 0.5 && x < hi + 0.5)) d.err(6);
        return static_cast<double>(vb::CLng64(x));
    };
    static decltype(wholeIn) s_wholeIn = wholeIn;
    add("cint", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = integerVal(static_cast<qint64>(s_wholeIn(d, e, -32768, 32767))); });
    add("clng", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(static_cast<qint64>(s_wholeIn(d, e, -2147483648.0, 2147483647.0)))); });
    // The Byte mark is what lets varType() tell this result from a Long: 17 instead of 3.
    add("cbyte", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(static_cast<qint64>(s_wholeIn(d, e, 0, 255))), Sub::Byte); });
    add("cdbl", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(d.num(d.argv(e, 0)))); });
    add("csng", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double x = d.num(d.argv(e, 0));
        // Tested while x is still a double, so a value too large for a Single ends in error 6 and
        // not in infinity.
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
        // Exp(710) is beyond the range of a double and comes out infinite; that is reported as
        // error 6.
        if (!std::isfinite(r)) d.err(6);
        o.v = Val(Value(r));
    });
    add("log", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const double x = d.num(d.argv(e, 0));
        // The negated test refuses zero, negative numbers and NaN alike.
        if (!(x > 0)) d.err(5);
        o.v = Val(Value(std::log(x)));
    });
    add("atn", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::atan(d.num(d.argv(e, 0))))); });
    add("sin", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::sin(d.num(d.argv(e, 0))))); });
    add("cos", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::cos(d.num(d.argv(e, 0))))); });
    add("tan", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(std::tan(d.num(d.argv(e, 0))))); });
    add("rnd", 0, 1, [](Impl& d, const Expr& e, Var& o) {
        // Rnd without an argument acts as Rnd(1). The generator belongs to the engine, so its
        // calls share one sequence.
        const float arg = e.args.empty() ? 1.0f : static_cast<float>(d.num(d.argv(e, 0)));
        o.v = Val(Value(static_cast<double>(d.rnd.rnd(arg))), Sub::Single);
    });
    auto radix = [](Impl& d, const Expr& e, Var& o, int base) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        const double x = d.num(v);
        // Has to come before CLng64 and the casts to 32 bits, which would cut a larger number
        // without a word.
        if (!vb::FitsLong(x)) d.err(6);
        const qint64 n = vb::CLng64(x);
        const Rank r = v.isText() || v.isDateTime() ? RLong : wholeRank(rankOf(v));
        // Negative numbers are shown in two's complement, in 16 bits for the Integer rank and
        // below and in 32 bits otherwise: Hex of -1 is FFFF as an Integer and FFFFFFFF as a Long.
        // Texts and dates count as Long.
        const quint32 u = n >= 0 ? static_cast<quint32>(n)
                                 : (r <= RInteger && n >= -32768 ? static_cast<quint32>(n) & 0xFFFFu
                                                                 : static_cast<quint32>(n));
        o.v = Val(Value(QString::number(u, base).toUpper()));
    };
    static decltype(radix) s_radix = radix;
    add("hex", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_radix(d, e, o, 16); });
    add("oct", 1, 1, [](Impl& d, const Expr& e, Var& o) { s_radix(d, e, o, 8); });
    add("isnumeric", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        // peekVar() may return a reference to scratch, so scratch has to live as long as a is
        // read. The same pattern is used by the type tests further down.
        Var scratch;
        const Var& a = d.peekVar(*e.args[0], scratch);
        bool r = false;
        if (!a.arr) {
            const Value& x = a.v;
            double dummy = 0;
            // Empty and Boolean count as numeric. Null, dates and arrays do not, and a text does
            // when textNumber() can read it.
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
            // Too large a part is cut to 255 while a negative one is an error. Red sits in the
            // lowest byte, so RGB(0, 0, 300) is 255 * 65536 = 16711680, the value of vbBlue.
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
    // -1, whether written or from leaving the argument out, asks for the default number of places
    // chosen below.
    const qint64 digits = given(e, 1) ? toLong(argv(e, 1)) : -1;
    if (digits < -1 || digits > 255) err(5);
    // Reads an optional yes/no argument: -1 is yes, 0 is no, -2 (vbUseDefault) or a missing
    // argument takes the default, and other numbers are error 5.
    auto tristate = [&](size_t i, bool dflt) {
        if (!given(e, i)) return dflt;
        const qint64 t = toLong(argv(e, i));
        if (t == -2) return dflt;
        if (t != -1 && t != 0) err(5);
        return t != 0;
    };
    const bool lead = tristate(2, true), parens = tristate(3, false), group = tristate(4, true);
    if (kind == 1) x *= 100;
    // The default is two places for numbers and percentages and none for currency.
    const int dec = digits >= 0 ? static_cast<int>(digits) : (kind == 2 ? 0 : 2);
    QString r = formatNumberText(x, dec, lead, parens, group);
    if (kind == 1) r += u'%';
    if (kind == 2) {
        // the sign or the parenthesis before the currency sign
        const bool neg = r.startsWith(u'-') || r.startsWith(u'(');
        // Moves the sign in front of the currency mark: "-1,235" becomes a minus, the mark and
        // then 1,235, and with parentheses the mark stands just inside the opening one.
        r = neg ? r.left(1) + QChar(0xA5) + r.mid(1) : QChar(0xA5) + r;
    }
    o.v = Val(Value(r));
}

// ---- texts
template <typename Add>
void VbsEngine::Impl::registerTexts(Add add)
{
    // textArg() makes Null an error 94 here, whereas Len, Left, Trim and their like hand Null
    // back.
    add("cstr", 1, 1, [](Impl& d, const Expr& e, Var& o) { o.v = Val(Value(d.textArg(e, 0))); });
    add("len", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        o.v = v.isNull() ? v : Val(Value(static_cast<qint64>(d.str(v).size())));
    });
    add("lenb", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        // A text is held in UTF-16 units, so the byte length is twice the number of units.
        o.v = v.isNull() ? v : Val(Value(static_cast<qint64>(d.str(v).size() * 2)));
    });
    // Left and Right count characters (unit 1), LeftB and RightB bytes (unit 2). An odd byte is
    // dropped: LeftB("abc", 3) takes 3 / 2 = 1 character. The count is checked before Null, so a
    // negative one is an error in both cases.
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
        // -1 marks a missing length and reaches QString::mid as "to the end". A written negative
        // length must not pass for it, hence the look at the argument count in the next test.
        const qint64 k = e.args.size() > 2 ? d.toLong(d.argv(e, 2)) : -1;
        if (st < 1 || (e.args.size() > 2 && k < 0)) d.err(5);
        if (v.isNull()) { o.v = v; return; }
        const QString s = d.str(v);
        // Positions count from 1. For MidB, byte 3 gives (3 - 1) / 2 = 1, the second character.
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
        // With three or four arguments the first one is the start, and the two texts move up by
        // one place.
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
        // Turns a byte position into a character position: bytes 1 and 2 give 1, byte 3 gives 2.
        // The way back is r * 2 - 1, so the second character is reported as byte 3.
        if (bytes) st = (st + 1) / 2;
        qint64 r = 0;
        // Tested before the empty search text: with a start behind the end, or an empty text to
        // search, the answer is 0 even when nothing is searched for. Otherwise an empty search
        // text is found at the start position.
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
        // The start is the last character a match may cover, and the text is cut there before
        // searching backwards. InStrRev("abcabc", "c", 5) looks in "abcab" and gives 3.
        const qint64 start = st == -1 ? s1.size() : st;
        qint64 r = 0;
        if (start > s1.size()) r = 0;
        else if (s2.isEmpty()) r = start;
        else if (start >= s2.size()) r = s1.left(static_cast<qsizetype>(start)).lastIndexOf(s2, -1, cs) + 1;
        o.v = Val(Value(r));
    });
    // what: 0 upper case, 1 lower case, 2 trim both ends, 3 the left end, 4 the right end.
    // Trimming removes the plain space U+0020 alone; tabs and full-width spaces stay.
    auto caseTrim = [](Impl& d, const Expr& e, Var& o, int what) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        QString s = d.str(v);
        qsizetype a = 0, b = s.size();
        switch (what) {
        case 0: s = oneToOneCase(s, true); break;
        case 1: s = oneToOneCase(s, false); break;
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
        // The result begins at the start position and what stands before it is gone:
        // Replace("abcabc", "a", "x", 4) gives "xbc".
        s = s.mid(static_cast<qsizetype>(std::min<qint64>(st - 1, s.size())));
        if (f.isEmpty() || cnt == 0) { o.v = Val(Value(s)); return; }
        QString r;
        qsizetype pos = 0;
        // A count of -1 is not decremented and so replaces all matches. The search goes on behind
        // the match in the source text, so a replacement that contains the search text is not
        // replaced again.
        for (;;) {
            const qsizetype hit = s.indexOf(f, pos, cs);
            if (hit < 0 || cnt == 0) break;
            r += s.mid(pos, hit - pos);
            r += w;
            // Checked inside the loop to stop a growing result early; checkedText() then covers
            // the rest that is added at the end.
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
        // An empty text or a count of 0 leaves the list empty, which makes an array with upper
        // bound -1.
        if (!s.isEmpty() && cnt != 0) {
            if (dl.isEmpty()) {
                parts << s;
            } else {
                qsizetype pos = 0;
                for (;;) {
                    // The last part allowed takes the rest unsplit: Split("a,b,c", ",", 2) gives
                    // "a" and "b,c". A count of -1 does not get here.
                    if (cnt > 0 && parts.size() == cnt - 1) { parts << s.mid(pos); break; }
                    const qsizetype hit = s.indexOf(dl, pos, cs);
                    if (hit < 0) { parts << s.mid(pos); break; }
                    parts << s.mid(pos, hit - pos);
                    pos = hit + dl.size();
                    if (parts.size() > d.lim.maxArrayElements)
                        failFatal(7, vbsErrorText(7) + QStringLiteral("（配列の要素数の上限 %1）").arg(d.lim.maxArrayElements));
                }
            }
        }
        o.arr = d.textArray(parts);
    });
    add("join", 1, 2, [](Impl& d, const Expr& e, Var& o) {
        const Var a = d.evalVar(*e.args[0]);
        // ub holds one upper bound per dimension, so this accepts arrays of one dimension only.
        if (!a.arr || a.arr->ub.size() != 1) d.err(13);
        const QString dl = e.args.size() > 1 ? d.textArg(e, 1) : QStringLiteral(" ");
        QString r;
        for (size_t i = 0; i < a.arr->data.size(); ++i) {
            if (i) r += dl;
            if (a.arr->data[i].arr) d.err(13);
            r += d.str(a.arr->data[i].v);
            // Tested after each element, so a long array cannot build a text far beyond the limit
            // before it is refused.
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
            // One comparison serves both modes: with include true the elements that contain the
            // text are kept, with include false the others. Without a hit the result has upper
            // bound -1.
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
        // QString::compare promises just the sign of its result, so it is brought to -1, 0 or 1.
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
        // Tested before the text is made, so the memory for an oversized one is not requested.
        // String does the same.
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
            // The remainder in C++ keeps the sign, so a negative one is lifted by 256: -1 becomes
            // 255, and 321 becomes 65, the letter A.
            ch = d.charOfCode(d.toLong(c) % 256 < 0 ? d.toLong(c) % 256 + 256 : d.toLong(c) % 256);
        }
        o.v = Val(Value(QString(static_cast<qsizetype>(k), ch)));
    });
    add("chr", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const qint64 c = d.toLong(d.argv(e, 0));
        if (c < -32768 || c > 65535) d.err(5);
        // The mask turns the negative codes that Asc gives for double-byte characters back into
        // their 16 bits: -32096 becomes 33440, which is &H82A0.
        o.v = Val(Value(QString(d.charOfCode(c & 0xFFFF))));
    });
    add("chrw", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const qint64 c = d.toLong(d.argv(e, 0));
        if (c < -32768 || c > 65535) d.err(5);
        // Takes the code as a UTF-16 unit without the code page. Negative values come from AscW:
        // -1 becomes 65535.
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
        // A surrogate pair is handed over whole, since half of it is no character that could be
        // encoded.
        const QByteArray b = enc::toCp932(s.left(s[0].isHighSurrogate() ? 2 : 1));
        // The lead byte goes into the high half; a character that encodes to nothing counts as
        // "?".
        const int code = b.size() >= 2 ? (static_cast<quint8>(b[0]) << 8 | static_cast<quint8>(b[1]))
                                       : static_cast<quint8>(b.isEmpty() ? '?' : b[0]);
        // The 16 bits are read as signed, so codes from 32768 up come out negative: &H82A0 is
        // 33440 and is returned as -32096. Chr accepts that form.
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
        // The low byte of the first UTF-16 unit: for U+3042 that is &H42, or 66.
        o.v = Val(Value(static_cast<qint64>(s[0].unicode() & 0xFF)), Sub::Byte);
    });
    add("escape", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        const Val v = d.argv(e, 0);
        if (v.isNull()) { o.v = v; return; }
        QString r;
        for (QChar c : d.str(v)) {
            const char16_t u = c.unicode();
            // The test for ASCII stands before isalnum so that the result does not hang on the C
            // locale. Other characters below 256 become %XX, as a space becomes %20, and the rest
            // %uXXXX. toUpper is meant for the hex digits, so the "u" it raised as well is put
            // back.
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
            // The long form %uXXXX is tried first and needs six characters. One that does not fit
            // falls through to the two-digit form and then to plain copying, so "100%" or "%zz"
            // stays as written.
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
        // Built from hour, minute and second alone, so the milliseconds are dropped; Now does the
        // same.
        o.v = Val(Value::timeOfDay(QTime(t.hour(), t.minute(), t.second())));
    });
    add("now", 0, 0, [](Impl&, const Expr&, Var& o) {
        const QDateTime n = clock().now();
        o.v = Val(Value(QDateTime(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()))));
    });
    add("timer", 0, 0, [](Impl&, const Expr&, Var& o) {
        const int ms = clock().now().time().msecsSinceStartOfDay();
        // The division of whole numbers cuts to hundredths before the value becomes a fraction:
        // 12345678 ms gives 1234567 and then 12345.67. The pass through float leaves it with the
        // precision of a Single.
        o.v = Val(Value(static_cast<double>(static_cast<float>((ms / 10) / 100.0))), Sub::Single);
    });
    // The six functions from Year to Second differ just in the number given as which. Null is
    // returned before dateTimeOf() is asked.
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
        // Read before the Null test, so a first day outside 0 to 7 is error 5 even for a Null
        // date.
        const int first = d.firstDayArg(e, 1);
        if (v.isNull()) { o.v = v; return; }
        o.v = integerVal(vbsdate::weekdayOf(d.dateTimeOf(v).date(), first));
    });
    add("dateserial", 3, 3, [](Impl& d, const Expr& e, Var& o) {
        const qint64 y = d.toLong(d.argv(e, 0)), m = d.toLong(d.argv(e, 1)), dd = d.toLong(d.argv(e, 2));
        if (y < -32768 || y > 32767 || m < -32768 || m > 32767 || dd < -32768 || dd > 32767) d.err(6);
        // Year and month are joined into one count of months so that a month outside 1 to 12 moves
        // the year. DateSerial(2024, 14, 1) gives 24301 months, which is year 2025 and a remainder
        // of 1, so February.
        const qint64 months = static_cast<qint64>(vbsdate::fullYear(static_cast<int>(y))) * 12 + (m - 1);
        // Rounds down for negative counts too, which keeps the month below within 1 to 12: -1
        // gives year -1 and month 12.
        const qint64 year = months >= 0 ? months / 12 : -((-months + 11) / 12);
        const QDate first(static_cast<int>(year), static_cast<int>(months - year * 12) + 1, 1);
        QDateTime r;
        // The day is added as a distance from the first of the month, so day 0 is the last day of
        // the month before: DateSerial(2024, 3, 0) is 29 February. The year is tested first, so
        // dayNumber() is not asked about a year out of range.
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
        // A total of a day or more is not wrapped and carries into the date: TimeSerial(25, 0, 0)
        // is 90000 seconds, a serial of about 1.04.
        if (!vbsdate::fromSerial(static_cast<double>(t) / 86400.0, &r)) d.err(5);
        o.v = Val(Value(r));
    });
    // keep: 0 the whole moment, 1 the date at midnight, 2 the time on the base date. Unlike in
    // dateTimeOf(), a text must read as a date here; a number written as text is error 13.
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
        // True for dates and for texts that read as one; numbers give false although CDate takes
        // them as serials.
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
        // Tested before the conversion to a whole number, which a huge value would not survive;
        // the negation refuses NaN too.
        if (!(std::fabs(n) < 1e12)) d.err(5);
        QDateTime r;
        if (!vbsdate::dateAdd(iv, vb::CLng64(n), d.dateTimeOf(dv), &r)) d.err(5);
        o.v = Val(Value(r));
    });
    add("datediff", 3, 5, [](Impl& d, const Expr& e, Var& o) {
        const vbsdate::Interval iv = d.intervalArg(e, 0);
        const Val a = d.argv(e, 1), b = d.argv(e, 2);
        const int first = d.firstDayArg(e, 3);
        // Called for its check alone: a value outside 0 to 3 is error 5, and the result is not
        // passed to dateDiff().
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
        // Evaluated so that its errors still show; the Japanese name of a month is the same in
        // both forms.
        if (e.args.size() > 1) d.truth(d.argv(e, 1));
        if (m < 1 || m > 12) d.err(5);
        o.v = Val(Value(QStringLiteral("%1月").arg(m)));
    });
    add("weekdayname", 1, 3, [](Impl& d, const Expr& e, Var& o) {
        const qint64 w = d.toLong(d.argv(e, 0));
        const bool abbrev = given(e, 1) && d.truth(d.argv(e, 1));
        const int first = d.firstDayArg(e, 2);
        if (w < 1 || w > 7) d.err(5);
        // w counts from the first day chosen, and both numbers start at 1, hence the two
        // subtractions. With w 1 and first 2 the index is 1, Monday; the remainder brings indexes
        // up to 12 back into the week.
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
        // The formats follow vbGeneralDate (0) to vbShortTime (4). For format 3 midnight is
        // written out as "0:00:00" here instead of being left to dateText().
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
        // newArray() takes upper bounds, so Array() without arguments has -1 and no elements.
        // evalVar() lets an element be an array itself.
        auto a = d.newArray({static_cast<int>(e.args.size()) - 1});
        for (size_t i = 0; i < e.args.size(); ++i) a->data[i] = d.evalVar(*e.args[i]);
        o.arr = a;
    });
    auto bound = [](Impl& d, const Expr& e, Var& o, bool upper) {
        Var scratch;
        // the array is held, not copied: the dimension argument may run
        // a function that resizes it
        const std::shared_ptr<VArr> a = d.peekVar(*e.args[0], scratch).arr;
        if (!a) d.err(13);
        const qint64 dim = e.args.size() > 1 ? d.toLong(d.argv(e, 1)) : 1;
        // Dimensions count from 1; one the array does not have is error 9. The lower bound is 0 in
        // all dimensions, but LBound makes the same checks before it says so.
        if (dim < 1 || dim > static_cast<qint64>(a->ub.size())) d.err(9);
        o.v = Val(Value(static_cast<qint64>(upper ? a->ub[static_cast<size_t>(dim - 1)] : 0)));
    };
    static decltype(bound) s_bound = bound;
    add("ubound", 1, 2, [](Impl& d, const Expr& e, Var& o) { s_bound(d, e, o, true); });
    add("lbound", 1, 2, [](Impl& d, const Expr& e, Var& o) { s_bound(d, e, o, false); });
    // what: 0 Empty, 1 Null, 2 an array, 3 an object. An array is neither Empty nor Null, whatever
    // stands in its value field.
    auto is = [](Impl& d, const Expr& e, Var& o, int what) {
        Var scratch;
        const Var& a = d.peekVar(*e.args[0], scratch);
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
        Var scratch;
        const Var& a = d.peekVar(*e.args[0], scratch);
        // 8204 is vbArray (8192) plus vbVariant (12).
        o.v = integerVal(a.arr ? 8204 : varType(a.v));
    });
    add("typename", 1, 1, [](Impl& d, const Expr& e, Var& o) {
        Var scratch;
        const Var& a = d.peekVar(*e.args[0], scratch);
        if (a.arr) { o.v = Val(Value(QStringLiteral("Variant()"))); return; }
        // Keyed by the numbers varType() returns and holding all of them; a new kind there needs a
        // name here, or TypeName gives an empty text.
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
        // msgBox is a callback the host may leave unset; the answer is then 1, the same as vbOK.
        o.v = integerVal(d.msgBox ? d.msgBox(prompt, buttons, title) : 1);
    });
    add("scriptengine", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(QStringLiteral("VBScript"))); });
    add("scriptenginemajorversion", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(qint64(5))); });
    add("scriptengineminorversion", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(qint64(8))); });
    add("scriptenginebuildversion", 0, 0, [](Impl&, const Expr&, Var& o) { o.v = Val(Value(qint64(16384))); });
    add("getlocale", 0, 0, [](Impl& d, const Expr&, Var& o) { o.v = Val(Value(qint64(d.locale))); });
    add("setlocale", 0, 1, [](Impl& d, const Expr& e, Var& o) {
        // The result is the locale in force before the change, so it is taken first. Without an
        // argument nothing changes.
        o.v = Val(Value(qint64(d.locale)));
        if (e.args.empty()) return;
        const Val v = d.argv(e, 0);
        if (v.isText()) return;  // a locale name: the texts stay Japanese
        const qint64 id = d.toLong(v);
        if (id < 0) d.err(5);
        // 0 stands for the default and selects 1041; other numbers are stored as they are and come
        // back from GetLocale.
        d.locale = id == 0 ? 1041 : static_cast<int>(id);
    });
    // objects, files, processes and code from text stay outside
    for (const char* refused : {"createobject", "getobject", "eval", "execute", "executeglobal", "getref", "loadpicture"})
        add(refused, 0, std::numeric_limits<int>::max(), [](Impl& d, const Expr&, Var&) { d.err(429); });
}

// The intrinsic constants of VBScript (vbCrLf, vbSunday, vbTextCompare, ...).
const Val* VbsEngine::Impl::intrinsic(const QString& name)
{
    // The names are put in lower case when the table is built and then compared exactly, so name
    // must come in lower case.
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
        // A text of one character, U+0000, and so of length 1.
        txt("vbNullChar", QString(QChar(0)));
        const char* days[] = {"vbSunday", "vbMonday", "vbTuesday", "vbWednesday", "vbThursday", "vbFriday", "vbSaturday"};
        // Sunday is 1 and Saturday 7, the numbers Weekday gives when the first day is left out.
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
    // nullptr tells the caller that the name is no constant. The pointer leads into the static
    // table and stays valid as long as the program runs.
    return it == table.end() ? nullptr : &it->second;
}

// The number VarType reports, which is also the key TypeName looks up. Whole and real numbers are
// told apart by their sub mark; without a special one they are Long (3) and Double (5).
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

// For functions that do not accept Null: it raises error 94 before the value is turned into text.
QString VbsEngine::Impl::textArg(const Expr& e, size_t i)
{
    const Val v = argv(e, i);
    if (v.isNull()) err(94);
    return str(v);
}

std::shared_ptr<VArr> VbsEngine::Impl::textArray(const QStringList& parts)
{
    // An empty list gives upper bound -1, which is how Split and Filter return an array without
    // elements.
    auto a = newArray({static_cast<int>(parts.size()) - 1});
    for (qsizetype i = 0; i < parts.size(); ++i) a->data[static_cast<size_t>(i)].v = Val(Value(parts[i]));
    return a;
}

// The character of a code of the Japanese code page (Chr): one byte, or
// the two bytes of a double-byte character.
QChar VbsEngine::Impl::charOfCode(qint64 code)
{
    // Callers pass 0 to 65535: Chr masks its code and String reduces it to a byte. ASCII needs no
    // code page.
    if (code < 128) return QChar(static_cast<char16_t>(code));
    QByteArray b;
    if (code < 256) b.append(static_cast<char>(code));
    else {
        // High byte first, the order in which the code page writes a double-byte character and in
        // which Asc puts it together.
        b.append(static_cast<char>(code >> 8));
        b.append(static_cast<char>(code & 0xFF));
    }
    bool ok = false;
    const QString s = enc::fromCp932(b, &ok);
    // A code such as &H0141 is two single-byte characters and no pair, so the length is checked as
    // well as the decoding; both failures are error 5.
    if (!ok || s.size() != 1) err(5);
    return s[0];
}

vbsdate::Interval VbsEngine::Impl::intervalArg(const Expr& e, size_t i)
{
    const QString t = textArg(e, i);
    vbsdate::Interval iv{};
    // The rejected text is quoted in the message, cut to 20 characters so that a long argument
    // cannot swell it.
    if (!vbsdate::intervalOf(t, &iv)) err(5, vbsErrorText(5) + QStringLiteral(" 間隔 \"%1\"").arg(t.left(20)));
    return iv;
}

int VbsEngine::Impl::firstDayArg(const Expr& e, size_t i)
{
    if (!given(e, i)) return 1;
    const qint64 f = toLong(argv(e, i));
    if (f < 0 || f > 7) err(5);
    // 0 (vbUseSystemDayOfWeek) and a missing argument both mean Sunday, so callers get 1 to 7 and
    // can calculate with it directly.
    return f == 0 ? 1 : static_cast<int>(f);
}

int VbsEngine::Impl::firstWeekArg(const Expr& e, size_t i)
{
    if (!given(e, i)) return 1;
    const qint64 f = toLong(argv(e, i));
    if (f < 0 || f > 3) err(5);
    // 0 (vbUseSystem) is taken as 1 (vbFirstJan1), the same as a missing argument; callers see 1
    // to 3.
    return f == 0 ? 1 : static_cast<int>(f);
}

}  // namespace ros
