// The VBScript lexer: the text as tokens with their lines and columns.
#include "platform/os/clock.h"
#include "platform/script/vbs_calendar.h"
#include "platform/script/vbs_syntax.h"

#include <cmath>

namespace ros::vbs {

namespace {

// Non-ASCII letters may start a name, but surrogate halves may not, so a letter outside the 16-bit
// range cannot be part of one. Digits and '_' are left to isIdentChar.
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

}  // namespace

// Reads the text once from left to right; each pass of the loop takes one token, blank, comment or
// line continuation. Errors leave through fail with a 1-based line and column. The result ends
// with one End token, on which the parser's look-ahead depends.
std::vector<Token> lex(const QString& s, bool withSlots)
{
    std::vector<Token> out;
    int line = 1;
    qsizetype lineStart = 0;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Returns a pointer into out, good until the next push, which may move the tokens. The column
    // counts from 1: a token at index 7 on a line that starts at index 5 gets column 3.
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
        if (withSlots && c.unicode() >= kSlotFirst && c.unicode() <= kSlotLast) {
            Token* k = push(T::Slot, i);
            k->i = c.unicode() - kSlotFirst;
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            // Pushed before newline() moves line and lineStart, so the token carries the line it
            // ends. The parser tells a ':' from a real line end by comparing this line with that
            // of the next token.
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
                // A continuation leaves no token but still counts the line, so later positions
                // stay right. The '_' needs a blank before it after a name: "x_" is read as one
                // name.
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
            // The whole word is compared, so "remark" stays a name. The line end is left in place
            // and still yields its NewLine.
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
            // The exponent is taken only when a digit follows the e and its sign. In "1e" the
            // index stays on the e, and the check for a letter after a number then fails with
            // 1025.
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
            // 2147483647 is an Int and 2147483648 a Real. A point or exponent makes a Real
            // whatever the size, so "5." and "1e3" are Real too.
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
            // Eight hex digits fill the 32 bits of u; none, or a ninth, is error 1013.
            if (i == hs || i - hs > 8) fail(1013, line, static_cast<int>(st - lineStart) + 1);
            if (i < n && s[i] == u'&') ++i;
            const bool longMark = s[i - 1] == u'&';
            const quint32 u = s.mid(hs, i - hs).remove(u'&').toUInt(nullptr, 16);
            Token* k = push(T::Int, st);
            // up to four digits without a trailing & is an Integer
            k->small = !longMark && u <= 0xFFFF;
            // The cast gives the sign: &HFFFF becomes -1 through qint16, &HFFFF& stays 65535, and
            // &HFFFFFFFF becomes -1 through qint32.
            k->i = k->small ? static_cast<qint16>(u) : static_cast<qint32>(u);
            continue;
        }
        if (c == u'#') {
            // a date literal: #2026/03/01#, #3/1/2026 9:00#, #9:30 PM#
            const qsizetype st = i;
            qsizetype j = i + 1;
            while (j < n && s[j] != u'#' && s[j] != u'\r' && s[j] != u'\n') ++j;
            const int col = static_cast<int>(st - lineStart) + 1;
            // The scan stops at a line end, so a date must close on the line where it opens.
            if (j >= n || s[j] != u'#')
                fail(1032, line, col, vbsErrorText(1032) + QStringLiteral("（日付リテラルの # が閉じていません）"));
            const QStringView body = QStringView(s).mid(i + 1, j - i - 1);
            if (withSlots)
                for (const QChar b : body)
                    if (b.unicode() >= kSlotFirst && b.unicode() <= kSlotLast) fail(1032, line, col);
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
                    // A doubled quote stands for one: "a""b" gives a"b. This must be tested before
                    // the closing quote, or the string would end at the first of the pair.
                    if (i + 1 < n && s[i + 1] == u'"') { val += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                if (withSlots && s[i].unicode() >= kSlotFirst && s[i].unicode() <= kSlotLast)
                    fail(1032, line, static_cast<int>(i - lineStart) + 1);
                val += s[i++];
            }
            Token* k = push(T::Str, st);
            k->text = val;
            continue;
        }
        // Pairs come before single characters, or "<=" would be read as "<" and "=". "=<" and "=>"
        // are rewritten, so the parser has one spelling of each to compare.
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
        // '&' gets here only when no h follows it directly; "&h" has already been taken as the
        // start of a hex number.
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

}  // namespace ros::vbs
