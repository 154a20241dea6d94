/*
 * Translates between the program's values and what the engine stores. A declared column type is
 * first reduced to a FieldType; normalise() uses it to convert a value before a write, bindValue()
 * hands a value to a statement, and readValue() uses it to rebuild the value from a result column.
 * Dates and times travel as text, so storedForm() and parseStored() must stay in step: each form
 * that one writes has to be recognised by length and separators in the other. Nothing is
 * remembered between calls.
 */
#include "platform/db/db_value.h"

#include "platform/db/db_error.h"
#include "platform/os/jdate.h"
#include "platform/os/message_text.h"

#include <sqlcipher/sqlite3.h>

#include <initializer_list>
#include <string_view>

namespace ros::db {

namespace {

// Digits at s[pos .. pos+n) as a number, or -1.
int digits(const QChar* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = s[i].unicode();
        // Only ASCII digits count; a full-width digit makes the whole field invalid.
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

QTime parseTime(const QChar* s, int n)
{
    // HH:mm:ss or HH:mm
    if (n != 8 && n != 5) return QTime();
    if (s[2] != QLatin1Char(':') || (n == 8 && s[5] != QLatin1Char(':'))) return QTime();
    // The five-character form has no seconds and gets 0, so "09:30" gives 9, 30 and 0.
    const int h = digits(s, 2), m = digits(s + 3, 2), sec = n == 8 ? digits(s + 6, 2) : 0;
    if (h < 0 || m < 0 || sec < 0) return QTime();
    // The range is left to QTime: "25:00" passes the digit tests but gives an invalid time, which
    // parseStored() checks for.
    return QTime(h, m, sec);
}

// Reads ten characters without testing a length, so the caller must know that s holds them. A day
// that does not exist, such as 2023-02-30, comes back as an invalid QDate.
QDate parseDate(const QChar* s)
{
    if (s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return QDate();
    const int y = digits(s, 4), mo = digits(s + 5, 2), d = digits(s + 8, 2);
    if (y < 0 || mo < 0 || d < 0) return QDate();
    return QDate(y, mo, d);
}

// Does not return, so normalise() can use the converted value right after the check without an
// else branch.
[[noreturn]] void conversionError(const QString& column, const Value& v)
{
    // A refused text may be a whole pasted clipboard: the message quotes its start.
    const QString shown = v.kind() == Value::Kind::Text ? QStringLiteral("Text(\"%1\")").arg(QuotedValue(v.asText())) : v.debugText();
    throw RosError(dberr::TypeConversion,
                   QStringLiteral("データ型変換エラーです。フィールド '%1' に値 %2 を格納できません。").arg(column, shown));
}

}  // namespace

namespace {

// The engine's reading of a declared type, on its words in upper case.
FieldType typeOfUpper(std::u16string_view t)
{
    // These are substring searches and the first match wins, so the order of the tests below is
    // part of the result.
    const auto has = [&t](std::u16string_view w) { return t.find(w) != std::u16string_view::npos; };
    const auto any = [&has](std::initializer_list<std::u16string_view> words) {
        for (std::u16string_view w : words)
            if (has(w)) return true;
        return false;
    };
    if (t.empty()) return FieldType::Unknown;
    if (t == u"DATE") return FieldType::Date;
    if (t == u"TIME") return FieldType::Time;
    if (any({u"DATETIME", u"TIMESTAMP"})) return FieldType::DateTime;
    if (any({u"BOOL", u"YESNO"}) || t == u"BIT") return FieldType::YesNo;
    // The engine's own affinity rules, in its order.
    if (has(u"INT")) return FieldType::Integer;
    // text before the Access integer words: LONGTEXT is text
    if (any({u"CHAR", u"CLOB", u"TEXT", u"MEMO"})) return FieldType::Text;
    if (any({u"COUNTER", u"LONG", u"SHORT", u"BYTE"})) return FieldType::Integer;
    if (any({u"BLOB", u"BINARY"})) return FieldType::Blob;
    if (any({u"REAL", u"FLOA", u"DOUB", u"SINGLE", u"CURRENCY", u"NUMERIC", u"DECIMAL"})) return FieldType::Real;
    // Comes last because DATETIME also contains DATE and must have been recognised before.
    if (has(u"DATE")) return FieldType::Date;
    return FieldType::Unknown;
}

char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c; }

}  // namespace

FieldType fieldTypeOf(const QString& declType)
{
    // A short ASCII type (every declared type of a workplace) is read on an
    // upper-case copy in a buffer: no allocation.
    char16_t upper[48];
    qsizetype from = 0, to = declType.size();
    const QChar* s = declType.constData();
    const auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (from < to && space(s[from].unicode())) ++from;
    while (to > from && space(s[to - 1].unicode())) --to;
    // The length is tested before the loop, which is what keeps upper[n++] inside the buffer. A
    // longer type starts with ascii false and goes to the slower path below.
    bool ascii = to - from <= qsizetype(sizeof upper / sizeof *upper);
    size_t n = 0;
    for (qsizetype i = from; ascii && i < to; ++i) {
        // A character outside ASCII is still copied, within the bounds, and ends the loop; the
        // partial copy is then not used.
        ascii = s[i].unicode() < 0x80;
        upper[n++] = asciiUpper(s[i].unicode());
    }
    if (ascii) return typeOfUpper(std::u16string_view(upper, n));
    // Any other: its words compared in any case as Qt compares them (case
    // folding), then upper-cased.
    QString folded = declType.trimmed().toCaseFolded();
    // Case folding gives small letters while typeOfUpper() searches for capitals, hence this
    // second step.
    for (QChar& c : folded) c = QChar(asciiUpper(c.unicode()));
    return typeOfUpper(std::u16string_view(reinterpret_cast<const char16_t*>(folded.utf16()), static_cast<size_t>(folded.size())));
}

int declaredLength(const QString& declType) { return declaredLength(declType, fieldTypeOf(declType)); }

int declaredLength(const QString& declType, FieldType type)
{
    // Brackets mean a length for text only; the 10 in DECIMAL(10,2) is a precision.
    if (type != FieldType::Text) return 0;
    const qsizetype open = declType.indexOf(QLatin1Char('('));
    const qsizetype close = declType.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0) return 0;
    bool ok = false;
    // For VARCHAR(50) the brackets are at 7 and 10, so mid(8, 2) gives "50". Whatever is not a
    // single positive integer, such as "10,2", gives 0, which normalise() takes as no limit.
    const int n = declType.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

bool isLongTextType(const QString& declType)
{
    const FieldType type = fieldTypeOf(declType);
    return type == FieldType::Text && declaredLength(declType, type) == 0;
}

QString storedForm(const QDateTime& dt, FieldType type)
{
    // TIME and DATETIME columns fix the form; for the other kinds the value chooses it. The base
    // date is tested before midnight, so 1899-12-30 00:00 is written as a time and not as a date.
    if (type == FieldType::Time) return jdate::storedTime(dt.time());
    if (type == FieldType::DateTime) return jdate::storedDateTime(dt);
    if (dt.date() == baseDate()) return jdate::storedTime(dt.time());
    if (dt.time() == QTime(0, 0)) return jdate::storedDate(dt.date());
    return jdate::storedDateTime(dt);
}

QDateTime parseStored(const QString& text, bool* ok)
{
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    QDateTime r;
    // The length picks the form: 10 is a date, 19 a date and time, 8 or 5 a time. It also
    // guarantees the characters that parseDate() and parseTime() index without a check of their
    // own.
    if (n == 10) {
        const QDate d = parseDate(s);
        if (d.isValid()) r = QDateTime(d, QTime(0, 0));
    } else if (n == 19 && s[10] == QLatin1Char(' ')) {
        const QDate d = parseDate(s);
        const QTime t = parseTime(s + 11, 8);
        if (d.isValid() && t.isValid()) r = QDateTime(d, t);
    } else if (n == 8 || n == 5) {
        const QTime t = parseTime(s, static_cast<int>(n));
        if (t.isValid()) r = QDateTime(baseDate(), t);
    }
    // r is still a default, invalid QDateTime unless one form matched completely.
    if (ok) *ok = r.isValid();
    return r;
}

Value normalise(const Value& v, FieldType type, int maxLength, const QString& column)
{
    // A null is accepted for each kind of column; whether the column allows it is left to the
    // engine.
    if (v.isEmpty() || v.isNull()) return Value::null();
    bool ok = true;
    switch (type) {
    case FieldType::Unknown:
    case FieldType::Blob:
        return v;
    case FieldType::Integer: {
        const qint64 i = v.toInt64(&ok);
        if (!ok) conversionError(column, v);
        return Value(static_cast<long long>(i));
    }
    case FieldType::Real: {
        const double d = v.toReal(&ok);
        if (!ok) conversionError(column, v);
        return Value(d);
    }
    case FieldType::YesNo: {
        const bool b = v.toBool(&ok);
        if (!ok) conversionError(column, v);
        return Value(b);
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        QDateTime dt;
        // A text is tried as a stored form first and goes to toDateTime() only when that fails;
        // other kinds go there directly. ok holds the outcome of whichever conversion ran last.
        if (v.isText()) dt = parseStored(v.asText(), &ok);
        if (!v.isText() || !ok) dt = v.toDateTime(&ok);
        if (!ok || !dt.isValid()) conversionError(column, v);
        // A TIME column drops the date part: 2024-05-01 09:30 keeps only 09:30.
        if (type == FieldType::Time) return Value::timeOfDay(dt.time());
        return Value(dt);
    }
    case FieldType::Text: {
        // Called without a type, storedForm() gives a date the same text here as in a DATE column.
        // The limit below counts UTF-16 units, so a character outside the Basic Multilingual Plane
        // counts as two.
        QString s = v.isDateTime() ? storedForm(v.asDateTime()) : v.toText();
        if (maxLength > 0 && s.size() > maxLength)
            throw RosError(dberr::FieldTooSmall,
                           QStringLiteral("フィールド '%1' は %2 文字までです（%3 文字の値は格納できません）。")
                               .arg(column)
                               .arg(maxLength)
                               .arg(s.size()));
        return Value(s);
    }
    }
    return v;
}

int bindValue(sqlite3_stmt* stmt, int index, const Value& v, FieldType type)
{
    // The kind of the value decides how it is bound, not the column; type matters only for the
    // text form of a date. Callers that want conversion to the column's kind run normalise()
    // first.
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case Value::Kind::Bool:
        return sqlite3_bind_int64(stmt, index, v.asBool() ? -1 : 0);
    case Value::Kind::Int:
        return sqlite3_bind_int64(stmt, index, v.asInt());
    case Value::Kind::Real:
        return sqlite3_bind_double(stmt, index, v.asReal());
    case Value::Kind::Text: {
        // u is destroyed at the end of this block, so SQLITE_TRANSIENT is needed: it makes the
        // engine take its own copy during the call.
        const QByteArray u = v.asText().toUtf8();
        return sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::DateTime: {
        const QByteArray u = storedForm(v.asDateTime(), type).toUtf8();
        return sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    }
    // None of the kinds handled above gets here; the error code keeps an unhandled one from
    // passing as bound.
    return SQLITE_MISUSE;
}

Value readValue(sqlite3_stmt* stmt, int i, FieldType type)
{
    // Must be read before the text is fetched: sqlite3_column_text may convert the value in place,
    // after which the reported type is no longer defined.
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL) return Value::null();
    auto text = [&] {
        // The text is fetched before its size is asked for, so that the bytes counted are those of
        // the UTF-8 form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
    };
    switch (type) {
    case FieldType::YesNo:
        // Both -1 and 1 read as true. A text in a YesNo column leaves this switch and is returned
        // as text below.
        if (storage == SQLITE_INTEGER) return Value(sqlite3_column_int64(stmt, i) != 0);
        if (storage == SQLITE_FLOAT) return Value(sqlite3_column_double(stmt, i) != 0.0);
        break;
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        if (storage == SQLITE_TEXT) {
            const QString s = text();
            bool ok = false;
            const QDateTime dt = parseStored(s, &ok);
            return ok ? Value(dt) : Value(s);  // an unreadable date is kept as it stands
        }
        // A number stored in a date column is not interpreted as a date; it is returned as a
        // number below.
        break;
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return Value(static_cast<long long>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        // Latin-1 turns each byte into the one character with the same code, 0 to 255, so no byte
        // of the blob is lost or merged in the text.
        return Value(QString::fromLatin1(p, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return Value(text());
    }
}

QString quoteIdent(const QString& name)
{
    QString s = name;
    // A quote inside the name would otherwise end the identifier early: a"b becomes "a""b". Names
    // cannot be bound as parameters, so they need this wherever they are put into SQL text.
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace ros::db
