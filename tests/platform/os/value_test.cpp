/*
 * Pins down the conversion rules that values, dates, encodings and settings share. Most tests are
 * tables of input and expected result; the date test instead compares the readers under test with
 * a slower reference reading defined here. Many conversions report failure through an ok flag or
 * an empty optional, so the tests check that report as well as the result. Several cases pin what
 * differs from plain C++ arithmetic, such as rounding halves to even and reading &HFFFF as -1.
 */
#include "platform/os/conf_txt.h"
#include "platform/os/encoding.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/value.h"
#include "platform/os/value_date.h"
#include "platform/os/vb.h"

#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <vector>
#include <QFile>

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace ros;

TEST(Value, EmptyNullAndZeroStayApart)
{
    Value empty;
    Value null = Value::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(null.isNull());
    EXPECT_NE(empty, null);
    // Zero and empty text are values of their own, although an empty Value also converts to 0
    // further down.
    EXPECT_NE(Value(0), empty);
    EXPECT_NE(Value(""), empty);
    EXPECT_NE(Value(""), null);
    bool ok = true;
    // Null has no number and must report failure, while empty converts to 0 and reports success.
    // Code that skips the flag cannot rely on the number alone.
    null.toReal(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(empty.toReal(&ok), 0);
    EXPECT_TRUE(ok);
}

TEST(Value, TextAsTheRuntimeWritesIt)
{
    struct Case { Value v; const char* text; };
    // A whole real loses its decimals (3.0 gives 3), a date without a time shows no midnight, and
    // a time of day shows no date.
    const Case cases[] = {
        {Value(true), "True"},
        {Value(false), "False"},
        {Value(42), "42"},
        {Value(7.5), "7.5"},
        {Value(3.0), "3"},
        {Value(QDate(2024, 3, 16)), "2024/03/16"},
        {Value(QDateTime(QDate(2024, 3, 16), QTime(8, 30))), "2024/03/16 08:30:00"},
        {Value::timeOfDay(QTime(17, 5, 9)), "17:05:09"},
        {Value::null(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.toText(), QString::fromUtf8(c.text)) << c.v.debugText().toStdString();
}

TEST(Value, ConversionsFromText)
{
    bool ok = false;
    EXPECT_EQ(Value("12").toInt64(&ok), 12);
    EXPECT_TRUE(ok);
    // The whole text must be a number here, unlike vb::Val, which takes the leading part and would
    // read 12.
    Value("12a").toInt64(&ok);
    EXPECT_FALSE(ok);
    // A tie goes to the even neighbour, so 2.5 goes down to 2 while 3.5 goes up to 4.
    EXPECT_EQ(Value("2.5").toInt64(), 2);  // half to even
    EXPECT_EQ(Value("3.5").toInt64(), 4);
    EXPECT_TRUE(Value("True").toBool());
    EXPECT_TRUE(Value(-1).toBool());
    EXPECT_TRUE(Value(1).toBool());
    EXPECT_FALSE(Value(0).toBool());
    EXPECT_EQ(Value("2024-03-16 10:00:00").toDateTime(&ok), QDateTime(QDate(2024, 3, 16), QTime(10, 0)));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Value("2024/3/6").toDateTime().date(), QDate(2024, 3, 6));
}

namespace {

// The general reading of a date text, form after form, as every text was
// read before the common forms were read by hand.
QDateTime generalReading(const QString& raw, bool& ok)
{
    // Blanks around the text are ignored, but those inside it must match a form.
    const QString t = raw.trimmed();
    ok = true;
    // A form must cover the text from end to end: "2026-11-30 07:08" fails the first one for want
    // of seconds and is taken by the third.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/MM/dd HH:mm",
                          "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    // A date alone becomes midnight of that day, so that every form yields the same type.
    for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    // A time alone is laid on the base date: "10:20" becomes 10:20 on baseDate().
    for (const char* f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid()) return QDateTime(baseDate(), tm);
    }
    // No form matched: the caller gets an invalid date and time, and the flag tells.
    ok = false;
    return QDateTime();
}

}  // namespace

// Dates stored as text read the same through the hand-read common forms as
// through the general formats, the date alone included; what no form reads
// is no date.
TEST(Value, DateTextsReadAsTheGeneralFormatsReadThem)
{
    // No expected values stand here; the reference reading decides each one. The list mixes common
    // forms with near misses: days that do not exist (2026-02-29, against 2024-02-29, which does),
    // a missing leading zero, a doubled blank, full-width digits and trailing characters.
    const char* const texts[] = {
        "2026-11-30", "2026/11/30", "2026/1/5", "2026/01/5", "20261130", " 2026-11-30 ", "2026-11-30 07:08:09",
        "2026-11-30 07:08", "2026-11-30T07:08:09", "2026-11-30T07:08", "2026/11/30 07:08:09", "2026/1/5 7:08",
        "2026/1/5 7:08:09", "2026/1/5 07:08", "2026-1-5", "2026-11-5", "2026-02-29", "2024-02-29", "2026/2/30",
        "2026-13-01", "20261301", "2026-11-30 24:00:00", "2026-11-30 23:60", "2026-11-30 7:08", "2026/11/30  07:08",
        "2026-11-30x", "2026/11/", "2026//30", "0000-01-01", "10:20", "7:05:09", "", "   ", "abc", "2026",
        "２０２６-11-30", "2026-11-30 07:08:09.5", "+2026-11-30",
    };
    for (const char* raw : texts) {
        SCOPED_TRACE(raw);
        const QString text = QString::fromUtf8(raw);
        bool refOk = false;
        const QDateTime ref = generalReading(text, refOk);
        // Starts as the opposite of the expected flag, so a call that never sets it fails the
        // check below.
        bool ok = !refOk;
        EXPECT_EQ(Value(text).toDateTime(&ok), ref);
        EXPECT_EQ(ok, refOk);
        ok = !refOk;
        // The date alone must agree with the full reading: the same day when a form matches, an
        // invalid date when none does. A text with only a time therefore gives the base date.
        EXPECT_EQ(ValueDate(Value(text), &ok), refOk ? ref.date() : QDate());
        EXPECT_EQ(ok, refOk);
    }

    // Not a date at all, and the other kinds.
    bool ok = true;
    // The flag is set to true before each refused kind, so the false seen afterwards must come
    // from the call.
    EXPECT_FALSE(ValueDate(Value(), &ok).isValid());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(ValueDate(Value::null(), &ok).isValid());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(ValueDate(Value(true), &ok).isValid());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(ValueDate(Value(std::nan("")), &ok).isValid());
    EXPECT_FALSE(ok);
    // A number counts days from 1899-12-30, so 46000 is 2025-12-09.
    EXPECT_EQ(ValueDate(Value(46000), &ok), QDate(1899, 12, 30).addDays(46000));
    EXPECT_TRUE(ok);
    // Fractions and negative numbers are compared with toDateTime() rather than with a fixed day:
    // what matters is that both ways to a date agree.
    EXPECT_EQ(ValueDate(Value(46000.99)), Value(46000.99).toDateTime().date());
    EXPECT_EQ(ValueDate(Value(-1.5)), Value(-1.5).toDateTime().date());
    // One minute before midnight still belongs to its own day; the time is dropped, not rounded.
    const QDateTime stamp(QDate(2026, 11, 30), QTime(23, 59));
    EXPECT_EQ(ValueDate(Value(stamp)), QDate(2026, 11, 30));
}

TEST(VbRules, RoundingFloorAndVal)
{
    // Ties go to the even neighbour on both sides of zero: 1.5 and 2.5 both give 2, and -2.5 gives
    // -2.
    EXPECT_EQ(vb::CInt(0.5), 0);
    EXPECT_EQ(vb::CInt(1.5), 2);
    EXPECT_EQ(vb::CInt(2.5), 2);
    EXPECT_EQ(vb::CInt(-2.5), -2);
    EXPECT_EQ(vb::CInt(2.6), 3);
    // Int goes down to the next whole number, Fix cuts towards zero; they differ only for negative
    // fractions.
    EXPECT_EQ(vb::Int(-1.5), -2);
    EXPECT_EQ(vb::Fix(-1.5), -1);
    // 0.125 is exact in binary, so this is a true tie: 12.5 hundredths go to the even 12.
    EXPECT_DOUBLE_EQ(vb::Round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::Round(2.5), 2);
    struct Case { const char* text; double value; };
    // Blanks between digits are skipped, and reading stops at the first character that cannot
    // continue the number: "1,000" ends at the comma and gives 1. Text with no number at its start
    // gives 0.
    const Case cases[] = {
        {"  12 34abc", 1234}, {"3.5kg", 3.5}, {"-7", -7}, {"abc", 0}, {"", 0},
        {"&H1F", 31}, {"1e3x", 1000}, {".5", 0.5}, {"1,000", 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.value) << c.text;
    // Positions count from 1, so 3 is the "c". A start beyond the end, or a negative length, gives
    // empty text and no error.
    EXPECT_EQ(vb::Mid(QStringLiteral("abcdef"), 3, 2), QStringLiteral("cd"));
    EXPECT_EQ(vb::Mid(QStringLiteral("abc"), 9), QString());
    EXPECT_EQ(vb::Left(QStringLiteral("abc"), -1), QString());
}

// Val of long numbers as the runtime reads them: &H and &O into the
// smallest whole type that holds them, an overflow beyond a Long (nothing
// from ValChecked, 0 from Val); decimals beyond a Double overflow, below
// one they are 0.
TEST(VbRules, ValOfLongNumbers)
{
    const auto repeat = [](char c, int n) { return QString(n, QLatin1Char(c)); };
    struct Case {
        QString text;
        std::optional<double> value;  // nothing: an overflow
    };
    std::vector<Case> cases;
    // &HF… of 1..30 digits: an Integer up to four digits, a Long up to eight.
    const double hexFs[] = {15, 255, 4095, -1, 1048575, 16777215, 268435455, -1};
    // FFFF fills 16 bits and is -1, FFFFF needs a Long and is 1048575, and FFFFFFFF fills 32 bits
    // and is -1 again. The table is indexed only up to eight digits; from nine on an overflow is
    // expected.
    for (int n = 1; n <= 30; ++n)
        cases.push_back({QStringLiteral("&H") + repeat('F', n), n <= 8 ? std::optional<double>(hexFs[n - 1]) : std::nullopt});
    // &H1 followed by zeros: 16^k while it is a Long.
    for (int k = 0; k <= 29; ++k)
        cases.push_back({QStringLiteral("&H1") + repeat('0', k), k <= 7 ? std::optional<double>(std::pow(16.0, k)) : std::nullopt});
    // &O7… of 1..30 digits: up to &O177777 an Integer, up to &O37777777777 a Long.
    for (int n = 1; n <= 30; ++n) {
        // A run of n sevens is 8^n - 1. Ten of them give 1073741823, which fits a Long; eleven
        // need 33 bits and overflow. None of these runs fills exactly 16 or 32 bits, so none turns
        // negative.
        const double v = std::pow(8.0, n) - 1;
        cases.push_back({QStringLiteral("&O") + repeat('7', n), n <= 10 ? std::optional<double>(v) : std::nullopt});
    }
    // The edges the runs above miss: the sign change at &H8000 and &H80000000, leading zeros that
    // do not count towards the width, and prefixes with no valid digit. For decimals the value
    // decides and not the exponent alone: 0.001e311 is 1e308 and fits, and zero stays zero under a
    // huge exponent.
    const Case fixed[] = {
        {QStringLiteral("&H7FFF"), 32767},
        {QStringLiteral("&H8000"), -32768},
        {QStringLiteral("&HFFFF"), -1},
        {QStringLiteral("&H10000"), 65536},
        {QStringLiteral("&H7FFFFFFF"), 2147483647},
        {QStringLiteral("&H80000000"), -2147483648.0},
        {QStringLiteral("&HFFFFFFFF"), -1},
        {QStringLiteral("&hffffffffffffffffffff"), std::nullopt},
        {QStringLiteral("&HFFFFFFFFFFFFFFFFFFFF"), std::nullopt},
        {QStringLiteral("&H") + repeat('0', 30) + QStringLiteral("1F"), 31},
        {QStringLiteral("&H 1 F"), 31},
        {QStringLiteral("&H"), 0},
        {QStringLiteral("&HG1"), 0},
        {QStringLiteral("&H1FG"), 31},
        {QStringLiteral("&O177777"), -1},
        {QStringLiteral("&O37777777777"), -1},
        {QStringLiteral("&O40000000000"), std::nullopt},
        {QStringLiteral("&O8"), 0},
        {QStringLiteral("1e308"), 1e308},
        {QStringLiteral("1.7976931348623157e308"), 1.7976931348623157e308},
        {QStringLiteral("1e309"), std::nullopt},
        {QStringLiteral("-1e309"), std::nullopt},
        {QStringLiteral("1d400"), std::nullopt},
        {QStringLiteral("1e99999999999999999999"), std::nullopt},
        {QStringLiteral("0.001e311"), 1e308},
        {QStringLiteral("0e99999999999999999999"), 0},
        {QStringLiteral("1e-400"), 0},
        {QStringLiteral("-1e-99999999999999999999"), 0},
        {QStringLiteral("123e-99999999999999999999"), 0},
        {repeat('9', 400), std::nullopt},
        {repeat('0', 400) + QStringLiteral("12"), 12},
        {QStringLiteral("0.") + repeat('0', 400) + QStringLiteral("1"), 0},
        {repeat('1', 30), 111111111111111111111111111111.0},
        {QStringLiteral("1e"), 1},
        {QStringLiteral("1e+"), 1},
    };
    cases.insert(cases.end(), std::begin(fixed), std::end(fixed));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        const std::optional<double> got = vb::ValChecked(c.text);
        // Must stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << (got ? *got : 0.0);
        if (c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
            EXPECT_DOUBLE_EQ(vb::Val(c.text), *c.value);
            continue;
        }
        // After an overflow Val and ValLong give 0, the same as for text without a number; only
        // ValChecked tells the two apart.
        EXPECT_EQ(vb::Val(c.text), 0);
        EXPECT_EQ(vb::ValLong(c.text), 0);
    }
    // ValLong: the whole part, held at the Long's bounds.
    const struct {
        const char* text;
        // The lowest value is written as -2147483647 - 1 below because 2147483648 does not fit an
        // int before the minus is applied. The cut is towards zero, so -12.9 gives -12. 1e20 is a
        // valid Double and is held at the bound, whereas a text that overflows gives 0.
        qint32 value;
    } longs[] = {{"12.9", 12}, {"-12.9", -12}, {"1e20", 2147483647}, {"-1e20", -2147483647 - 1},
                 {"2147483647", 2147483647}, {"&HFFFF", -1}, {"abc", 0}};
    for (const auto& c : longs) EXPECT_EQ(vb::ValLong(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Encoding, Cp932WidthsAndRoundTrip)
{
    // The length is in bytes, not characters: in the mixed text, one for the letter, two for the
    // kanji and one for the half-width kana make 4.
    EXPECT_EQ(enc::cp932Length(QStringLiteral("abc")), 3);
    EXPECT_EQ(enc::cp932Length(QStringLiteral("日勤")), 4);
    EXPECT_EQ(enc::cp932Length(QStringLiteral("ﾆｯｷﾝ")), 4);  // half-width katakana: one byte each
    EXPECT_EQ(enc::cp932Length(QStringLiteral("A日ｱ")), 4);
    const QString s = QStringLiteral("夜勤→明け ｱｲｳ");
    const QByteArray b = enc::toCp932(s);
    // The computed length must equal the size of the real encoding, here 14: five wide characters,
    // a blank and three half-width kana.
    EXPECT_EQ(b.size(), enc::cp932Length(s));
    bool ok = false;
    EXPECT_EQ(enc::fromCp932(b, &ok), s);
    EXPECT_TRUE(ok);
    // A lead byte whose second byte is missing; the explicit length passes just that one byte.
    enc::fromCp932(QByteArray("\x82", 1), &ok);
    EXPECT_FALSE(ok);
}

TEST(Encoding, GuessesWhatAPersonWrote)
{
    const QString s = QStringLiteral("共有フォルダ");
    enc::Encoding used;
    EXPECT_EQ(enc::decodeGuess(s.toUtf8(), true, &used), s);
    EXPECT_EQ(used, enc::Encoding::Utf8);
    // The byte order mark must not reach the text, or the comparison would fail on an extra first
    // character.
    EXPECT_EQ(enc::decodeGuess(QByteArray("\xEF\xBB\xBF") + s.toUtf8(), true, &used), s);
    EXPECT_EQ(enc::decodeGuess(enc::encode(s, enc::Encoding::Utf16LE, true), true, &used), s);
    EXPECT_EQ(used, enc::Encoding::Utf16LE);
    // These bytes are not valid UTF-8: the first one, 0x8B, cannot start a character there.
    EXPECT_EQ(enc::decodeGuess(enc::toCp932(s), true, &used), s);
    EXPECT_EQ(used, enc::Encoding::Cp932);
}

TEST(JapaneseDates, FixedTablesNeverTheLocale)
{
    const QDate d(2024, 3, 16);  // a Saturday
    EXPECT_EQ(jdate::weekdayShort(d), QStringLiteral("土"));
    EXPECT_EQ(jdate::weekdayLong(d), QStringLiteral("土曜日"));
    // Weekdays count from Sunday as 1, so Saturday is 7 and the next day starts over at 1.
    EXPECT_EQ(jdate::vbWeekday(d), 7);
    EXPECT_EQ(jdate::vbWeekday(QDate(2024, 3, 17)), 1);
    EXPECT_EQ(jdate::format(d, QStringLiteral("mm/dd(aaa)")), QStringLiteral("03/16(土)"));
    EXPECT_EQ(jdate::format(QDateTime(d, QTime(9, 5, 7)), QStringLiteral("yyyy/mm/dd hh:nn:ss")),
              QStringLiteral("2024/03/16 09:05:07"));
    // The same mm that means the month above means minutes after an hour; taken as the month it
    // would give 9:03.
    EXPECT_EQ(jdate::format(QDateTime(d, QTime(9, 5)), QStringLiteral("h:mm")), QStringLiteral("9:05"));
    // Text in quotes is copied as it stands, and a single m or d has no leading zero.
    EXPECT_EQ(jdate::format(d, QStringLiteral("m\"月\"d\"日\"")), QStringLiteral("3月16日"));
    EXPECT_EQ(jdate::storedDate(d), QStringLiteral("2024-03-16"));
}

TEST(ConfTxt, LineEndsEncodingsAndUnknownKeys)
{
    struct Case { QByteArray bytes; };
    // Mixes a lone CR, LF, an empty line and CR LF in one file, with a line that has no equals
    // sign. Such a line must not disturb the keys around it.
    const QString text = QStringLiteral("dbdriver = jet\rHelpRoot=https://example.invalid/ヘルプ\n\nno equals here\r\nunknown=1\r\n");
    const QByteArray variants[] = {
        text.toUtf8(),
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
        enc::toCp932(text),
    };
    QTemporaryDir dir;
    // Each encoding is written over the same name. The cp932 form is shorter than the UTF-8 forms
    // before it, so the old content has to go first.
    for (const QByteArray& bytes : variants) {
        QFile f(dir.filePath(QStringLiteral("Conf.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closed before reading, so that no bytes are still held in the write buffer.
        f.close();
        ConfTxt c = ConfTxt::read(f.fileName());
        EXPECT_TRUE(c.exists());
        EXPECT_EQ(c.value(QStringLiteral("DBDRIVER")), QStringLiteral("jet"));
        // The katakana in the value show that the encoding was recognised; the ASCII key would
        // read the same in all three.
        EXPECT_EQ(c.value(QStringLiteral("helproot")), QStringLiteral("https://example.invalid/ヘルプ"));
        EXPECT_EQ(c.value(QStringLiteral("missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    }
    ConfTxt none = ConfTxt::read(dir.filePath(QStringLiteral("nothing.txt")));
    EXPECT_FALSE(none.exists());
    // A missing file behaves like one without keys, so callers get their default and need no check
    // of exists() first.
    EXPECT_EQ(none.value(QStringLiteral("dbdriver"), QStringLiteral("auto")), QStringLiteral("auto"));
}
