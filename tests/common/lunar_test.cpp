// The lunar calendar: the table the build computes, checked against the
// published lunar new years and leap months, and the reader's answers on it
// and on damaged copies of it.
#include "common/lunar.h"
#include "support/build_paths.h"

#include "lunisolar.h"
#include "platform/os/encoding.h"
#include "support/fixture.h"
#include "support/printers.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace ros {
namespace {

using lunisolar::CivilDate;

const std::vector<lunisolar::LunarMonth>& shippedMonths()
{
    static const auto months = lunisolar::lunarMonths(1901, 2099);
    return months;
}

QByteArray shippedBytes()
{
    static const std::string bytes = lunisolar::calendarFileBytes(shippedMonths());
    return QByteArray::fromStdString(bytes);
}

qint32 serial(int y, int m, int d) { return static_cast<qint32>(baseDate().daysTo(QDate(y, m, d))); }

// ---------------------------------------------------------------------------
// The computation

// Lunar new years (旧正月) and leap months (閏月) of 2001–2030 as the
// Japanese almanac tables print them.
struct PublishedYear {
    int year;
    CivilDate newYear;
    int leapMonth;  // 0: no leap month in that lunar year
};
const PublishedYear kPublished[] = {
    {2001, {2001, 1, 24}, 4}, {2002, {2002, 2, 12}, 0}, {2003, {2003, 2, 1}, 0},  {2004, {2004, 1, 22}, 2},
    {2005, {2005, 2, 9}, 0},  {2006, {2006, 1, 29}, 7}, {2007, {2007, 2, 18}, 0}, {2008, {2008, 2, 7}, 0},
    {2009, {2009, 1, 26}, 5}, {2010, {2010, 2, 14}, 0}, {2011, {2011, 2, 3}, 0},  {2012, {2012, 1, 23}, 3},
    {2013, {2013, 2, 10}, 0}, {2014, {2014, 1, 31}, 9}, {2015, {2015, 2, 19}, 0}, {2016, {2016, 2, 8}, 0},
    {2017, {2017, 1, 28}, 5}, {2018, {2018, 2, 16}, 0}, {2019, {2019, 2, 5}, 0},  {2020, {2020, 1, 25}, 4},
    {2021, {2021, 2, 12}, 0}, {2022, {2022, 2, 1}, 0},  {2023, {2023, 1, 22}, 2}, {2024, {2024, 2, 10}, 0},
    {2025, {2025, 1, 29}, 6}, {2026, {2026, 2, 17}, 0}, {2027, {2027, 2, 7}, 0},  {2028, {2028, 1, 27}, 5},
    {2029, {2029, 2, 13}, 0}, {2030, {2030, 2, 3}, 0},
    // Past the required span: 2031 閏3月, and the 2033 case, where no month
    // satisfies every old rule and the tables keep the winter solstice in
    // month 11 with a 閏11月.
    {2031, {2031, 1, 23}, 3}, {2033, {2033, 1, 31}, 11},
};

// Months of that span whose first day hangs on a new moon within two
// minutes of midnight JST, with the first day the tables print.
struct PublishedMonth {
    int year, month;
    CivilDate start;
};
const PublishedMonth kCloseToMidnight[] = {
    {2005, 11, {2005, 12, 2}},  // new moon 2005-12-02 00:01 JST
    {2012, 5, {2012, 6, 20}},   // new moon 2012-06-20 00:02 JST
    {2017, 2, {2017, 2, 26}},   // new moon 2017-02-26 23:58 JST
};

TEST(LunisolarTable, MatchesPublishedNewYearsAndLeapMonths)
{
    const auto& months = shippedMonths();
    for (const PublishedYear& p : kPublished) {
        SCOPED_TRACE(p.year);
        int newYears = 0;
        std::vector<int> leaps;
        for (const auto& m : months) {
            if (m.year != p.year)
                continue;
            if (m.month == 1 && !m.leap) {
                ++newYears;
                EXPECT_EQ(m.start, p.newYear) << m.start.y << '-' << m.start.m << '-' << m.start.d;
            }
            if (m.leap)
                leaps.push_back(m.month);
        }
        EXPECT_EQ(newYears, 1);
        if (p.leapMonth == 0)
            EXPECT_TRUE(leaps.empty());
        else
            EXPECT_EQ(leaps, std::vector<int>{p.leapMonth});
    }
}

TEST(LunisolarTable, MonthsStartingNearMidnightFallOnThePublishedDay)
{
    for (const PublishedMonth& p : kCloseToMidnight) {
        SCOPED_TRACE(p.year * 100 + p.month);
        const auto& months = shippedMonths();
        const auto it = std::find_if(months.begin(), months.end(), [&](const lunisolar::LunarMonth& m) {
            return m.year == p.year && m.month == p.month && !m.leap;
        });
        ASSERT_NE(it, months.end());
        EXPECT_EQ(it->start, p.start);
    }
}

TEST(LunisolarTable, MonthsAreWholeAndNumberedInOrder)
{
    const auto& months = shippedMonths();
    ASSERT_FALSE(months.empty());
    EXPECT_EQ(months.front().start, (CivilDate{1900, 12, 22}));
    EXPECT_EQ(months.back().start.y, 2100);
    int leapYears = 0;
    for (std::size_t i = 1; i < months.size(); ++i) {
        const auto& a = months[i - 1];
        const auto& b = months[i];
        const long len = lunisolar::dayNumber(b.start) - lunisolar::dayNumber(a.start);
        ASSERT_TRUE(len == 29 || len == 30) << b.start.y << '-' << b.start.m << '-' << b.start.d;
        if (b.leap) {
            ++leapYears;
            EXPECT_EQ(b.month, a.month);
            EXPECT_EQ(b.year, a.year);
        } else {
            EXPECT_EQ(b.month, a.month % 12 + 1);
            EXPECT_EQ(b.year, a.year + (b.month == 1 ? 1 : 0));
        }
    }
    // 7 leap months in 19 years: 199 years hold 73 of them.
    EXPECT_EQ(leapYears, 73);
}

TEST(LunisolarTable, OnlyTheYear2033BreaksTheOldEquinoxRule)
{
    std::vector<lunisolar::RuleNote> notes;
    lunisolar::lunarMonths(1901, 2099, &notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].monthStart, (CivilDate{2033, 9, 23}));
    EXPECT_EQ(notes[0].termDegrees, 180);
}

TEST(LunisolarTable, AstronomyAgreesWithPublishedMoments)
{
    // The new moon of February 1977 (lunation −283): JDE 2443192.65118.
    EXPECT_NEAR(lunisolar::newMoonJde(-283), 2443192.65118, 0.00002);
    // Published moments in JST (Japanese almanac), to within two minutes.
    struct Moment {
        int degrees;
        CivilDate date;
        int hour, minute;
    };
    const Moment terms[] = {
        {0, {2020, 3, 20}, 12, 50},   // 春分 2020
        {270, {2020, 12, 21}, 19, 2},  // 冬至 2020
        {90, {2021, 6, 21}, 12, 32},   // 夏至 2021
    };
    for (const Moment& m : terms) {
        const double expected = lunisolar::julianDay(m.date) + (m.hour - 9) / 24.0 + m.minute / 1440.0;
        const double got = lunisolar::solarLongitudeMoment(m.degrees, expected + 3);
        EXPECT_NEAR(got, expected, 2.0 / 1440) << m.degrees << " " << m.date.y;
    }
    // The new moon that began lunar 2020: 2020-01-25 06:42 JST.
    const long k = std::lround((2020.07 - 2000.0) * 12.3685);
    const double ut = lunisolar::newMoonJde(k) - lunisolar::deltaT(2020.07) / 86400;
    const double expected = lunisolar::julianDay({2020, 1, 25}) + (6 - 9) / 24.0 + 42 / 1440.0;
    EXPECT_NEAR(ut, expected, 2.0 / 1440);
    EXPECT_EQ(lunisolar::jstDate(ut), (CivilDate{2020, 1, 25}));
}

TEST(LunisolarTable, BuildWroteTheSameTableIntoTheProgramFolder)
{
    QFile f(BuildAppDir(u"/parts/lunar-solar-calendar.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    EXPECT_EQ(f.readAll(), shippedBytes());
}

// ---------------------------------------------------------------------------
// The reader

class LunarCalendarTest : public test::StateFixture {
protected:
    LunarCalendarTest() { resetLunarCalendar(); }
    ~LunarCalendarTest() override { resetLunarCalendar(); }

    void writeTable(const QByteArray& bytes)
    {
        QDir().mkpath(path(QStringLiteral("parts")));
        QFile f(lunarCalendarPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Answers of every mode for a set of days, for comparing two tables.
    static QStringList answers(const std::vector<qint32>& days)
    {
        QStringList out;
        for (qint32 day : days)
            for (int mode = 0; mode <= 3; ++mode)
                for (int numeric = 0; numeric <= 1; ++numeric)
                    out << LunarCalendar(day, mode, numeric).debugText();
        return out;
    }
};

TEST_F(LunarCalendarTest, FirstDayOfALunarMonth)
{
    writeTable(shippedBytes());
    // 2001-01-24: 1 January of lunar 2001, 先勝.
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 24), 0), Value("20010101"));
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 24), 1), Value("先勝"));
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 24), 1, 1), Value(0));
    // 2001-06-21: 1 May, (5 − 1) mod 6 = 4, 大安; 2001-07-21: 1 June, 赤口.
    EXPECT_EQ(LunarCalendar(serial(2001, 6, 21), 0), Value("20010501"));
    EXPECT_EQ(LunarCalendar(serial(2001, 6, 21), 1), Value("大安"));
    EXPECT_EQ(LunarCalendar(serial(2001, 7, 21), 1), Value("赤口"));
    EXPECT_EQ(LunarCalendar(serial(2001, 7, 21), 1, 1), Value(5));
    // Mode 0 answers the same text with Numeric = 1.
    EXPECT_EQ(LunarCalendar(serial(2001, 6, 21), 0, 1), Value("20010501"));
}

TEST_F(LunarCalendarTest, LineStartingMidMonthCountsFromItsOwnLunarDay)
{
    writeTable("2000/12/26\t20001201\t\r\n"
               "2001/02/07\t20010115\t\r\n"
               "2001/02/23\t20010201\t\r\n"
               "2002/02/12\t20020101\t\r\n");
    EXPECT_EQ(LunarCalendar(serial(2001, 2, 7), 0), Value("20010115"));
    EXPECT_EQ(LunarCalendar(serial(2001, 2, 8), 0), Value("20010116"));
    // 1 January 15 is 先負 (1 + 15 − 2 = 14, mod 6 = 2), as 2001-02-07 is.
    EXPECT_EQ(LunarCalendar(serial(2001, 2, 7), 1), Value("先負"));
    EXPECT_EQ(LunarCalendar(serial(2001, 2, 8), 1, 1), Value(3));
}

TEST_F(LunarCalendarTest, DayBeforeAMonthLineBelongsToThePreviousMonth)
{
    writeTable(shippedBytes());
    // Lunar 2000-12 began 2000-12-26 and has 29 days.
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 23), 0), Value("20001229"));
    // (12 + 29 − 2) mod 6 = 3: 仏滅.
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 23), 1), Value("仏滅"));
    // A 30-day month: lunar 2020-01 (2020-01-25 .. 2020-02-23).
    EXPECT_EQ(LunarCalendar(serial(2020, 2, 23), 0), Value("20200130"));
    EXPECT_EQ(LunarCalendar(serial(2020, 2, 24), 0), Value("20200201"));
}

TEST_F(LunarCalendarTest, LeapMonthIsMarkedOnEveryDay)
{
    writeTable(shippedBytes());
    // Leap 4th month of 2001: 2001-05-23 .. 2001-06-20.
    for (qint32 day = serial(2001, 5, 23); day <= serial(2001, 6, 20); ++day) {
        EXPECT_EQ(LunarCalendar(day, 2, 1), Value(1)) << day;
        EXPECT_EQ(LunarCalendar(day, 2), Value("閏")) << day;
    }
    EXPECT_EQ(LunarCalendar(serial(2001, 5, 22), 2, 1), Value(0));
    EXPECT_EQ(LunarCalendar(serial(2001, 5, 22), 2), Value(""));
    EXPECT_EQ(LunarCalendar(serial(2001, 6, 21), 2, 1), Value(0));
    // The leap month carries its month number and counts rokuyo by it.
    EXPECT_EQ(LunarCalendar(serial(2001, 5, 23), 0), Value("20010401"));
    EXPECT_EQ(LunarCalendar(serial(2001, 5, 23), 1), Value("仏滅"));
}

TEST_F(LunarCalendarTest, SexagenaryDays)
{
    writeTable(shippedBytes());
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 1), 3), Value("甲子"));
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 1), 3, 1), Value(0));
    EXPECT_EQ(LunarCalendar(serial(2001, 1, 11), 3), Value("甲戌"));
    EXPECT_EQ(LunarCalendar(serial(2001, 3, 2), 3), Value("甲子"));  // 60 days on
    EXPECT_EQ(LunarCalendar(serial(2001, 3, 2), 3, 1), Value(60));
    // Before 2001-01-01, and beyond the Integer day count (32767 days).
    EXPECT_EQ(LunarCalendar(serial(2000, 12, 31), 3), Value(lunar::OtherError));
    const qint32 last = serial(2001, 1, 1) + 32767;
    EXPECT_EQ(LunarCalendar(last, 3, 1), Value(32767));
    EXPECT_EQ(LunarCalendar(last + 1, 3, 1), Value(lunar::OtherError));
}

TEST_F(LunarCalendarTest, RangeEdgesAndBadModes)
{
    writeTable(shippedBytes());
    // The file runs from 1900-12-22 to 2100-01-10: 1900 and 2100 are not answered.
    EXPECT_EQ(LunarCalendar(serial(1900, 12, 31), 0), Value(lunar::OutOfRange));
    EXPECT_EQ(LunarCalendar(serial(1900, 12, 22), 1), Value(lunar::OutOfRange));
    EXPECT_EQ(LunarCalendar(serial(2100, 1, 1), 0), Value(lunar::OutOfRange));
    EXPECT_EQ(LunarCalendar(serial(2100, 1, 10), 2), Value(lunar::OutOfRange));
    EXPECT_EQ(LunarCalendar(serial(1901, 1, 1), 0), Value("19001111"));
    EXPECT_EQ(LunarCalendar(serial(2099, 12, 31), 0).kind(), Value::Kind::Text);
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 1), 7), Value(lunar::NoTable));
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 1), -1), Value(lunar::NoTable));
}

TEST_F(LunarCalendarTest, MissingFileAnswersMinusThreeInEveryMode)
{
    for (int mode = 0; mode <= 3; ++mode)
        for (int numeric = 0; numeric <= 1; ++numeric)
            EXPECT_EQ(LunarCalendar(serial(2020, 1, 1), mode, numeric), Value(lunar::NoTable));
    // The file is looked for again on the next call.
    writeTable(shippedBytes());
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 25), 0), Value("20200101"));
}

TEST_F(LunarCalendarTest, TableIsReadOnceAndKept)
{
    writeTable(shippedBytes());
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 25), 0), Value("20200101"));
    QFile::remove(lunarCalendarPath());
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 25), 0), Value("20200101"));
}

TEST_F(LunarCalendarTest, BlankLinesAndLineEndingsChangeNothing)
{
    std::vector<qint32> days;
    for (qint32 d = serial(2001, 1, 1); d <= serial(2001, 12, 31); ++d)
        days.push_back(d);
    for (qint32 d = serial(2033, 8, 1); d <= serial(2034, 3, 31); ++d)
        days.push_back(d);
    days.push_back(serial(1900, 12, 31));
    days.push_back(serial(2100, 1, 1));

    writeTable(shippedBytes());
    const QStringList clean = answers(days);
    ASSERT_EQ(LunarCalendar(serial(2001, 1, 24), 0), Value("20010101"));

    QByteArray padded = shippedBytes();
    padded.replace("\r\n", "\r\n\r\n  \r\n");
    padded.prepend("\r\n\t\r\n");
    padded.append("\r\n\r\n");
    QByteArray lfOnly = shippedBytes();
    lfOnly.replace("\r\n", "\n");
    // Saved again in UTF-8, without the trailing empty third field.
    QString utf8Text = enc::decode(shippedBytes(), enc::Encoding::Cp932);
    utf8Text.replace(QStringLiteral("\t\r\n"), QStringLiteral("\r\n"));
    for (const QByteArray& variant : {padded, lfOnly, utf8Text.toUtf8()}) {
        resetLunarCalendar();
        writeTable(variant);
        EXPECT_EQ(answers(days), clean);
    }
}

TEST_F(LunarCalendarTest, BadLinesGiveMinusNineOnlyWhereTheyAreUsed)
{
    QByteArray bytes = shippedBytes();
    // A line whose first field is not a date: the months whose search
    // steps back onto it fail, the others are answered.
    bytes.replace("2001/05/23\t20010401\t\x89\x5b", "next month\t20010401\t\x89\x5b");
    // A line without its lunar date, one with letters for its month.
    bytes.replace("2001/08/19\t20010701\t", "2001/08/19");
    bytes.replace("2001/10/17\t20010901\t", "2001/10/17\t2001ab01\t");
    writeTable(bytes);
    EXPECT_EQ(LunarCalendar(serial(2001, 4, 23), 0), Value("20010330"));
    EXPECT_EQ(LunarCalendar(serial(2001, 4, 24), 0), Value(lunar::OtherError));
    EXPECT_EQ(LunarCalendar(serial(2001, 6, 20), 2), Value(lunar::OtherError));
    EXPECT_EQ(LunarCalendar(serial(2001, 6, 21), 0), Value("20010501"));
    EXPECT_EQ(LunarCalendar(serial(2001, 8, 19), 0), Value(lunar::OtherError));
    EXPECT_EQ(LunarCalendar(serial(2001, 9, 16), 1), Value(lunar::OtherError));
    EXPECT_EQ(LunarCalendar(serial(2001, 9, 17), 0), Value("20010801"));
    EXPECT_EQ(LunarCalendar(serial(2001, 10, 17), 0), Value(lunar::OtherError));
    EXPECT_EQ(LunarCalendar(serial(2001, 10, 17), 3), Value(lunar::OtherError));
    EXPECT_EQ(LunarCalendar(serial(2001, 11, 15), 0), Value("20011001"));
}

TEST_F(LunarCalendarTest, UnusableFilesNeverCrash)
{
    const QByteArray cases[] = {
        QByteArray(),                                  // empty
        QByteArray("\r\n\r\n"),                        // only blank lines
        QByteArray("\x81\xff\x00\x89garbage\r\n", 12), // not text at all
        QByteArray("calendar\r\n2001/01/24\t20010101\t\r\n2003/01/01\t20021201\t\r\n"),  // a title line
        QByteArray("2000/12/26\t20001201\t\r\n2003 end\r\n"),  // no dated line after the day
    };
    for (const QByteArray& bytes : cases) {
        resetLunarCalendar();
        writeTable(bytes);
        for (int mode = 0; mode <= 3; ++mode)
            EXPECT_EQ(LunarCalendar(serial(2002, 6, 1), mode), Value(lunar::OtherError)) << bytes.toHex().toStdString();
    }
    // A first or last year that is no number fails every day; a table whose
    // first line is the last answers nothing.
    resetLunarCalendar();
    writeTable("2001/01/24\t20010101\t\r\n");
    EXPECT_EQ(LunarCalendar(serial(2001, 2, 1), 0), Value(lunar::OutOfRange));
}

TEST_F(LunarCalendarTest, UnreadableFileAnswersMinusNine)
{
    // A folder in the file's place exists but cannot be read.
    ASSERT_TRUE(QDir().mkpath(lunarCalendarPath()));
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 1), 0), Value(lunar::OtherError));
    ASSERT_TRUE(QDir(lunarCalendarPath()).removeRecursively());

    writeTable(shippedBytes());
    QFile::setPermissions(lunarCalendarPath(), QFileDevice::WriteOwner);
    QFile probe(lunarCalendarPath());
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_EQ(LunarCalendar(serial(2020, 1, 1), 0), Value(lunar::OtherError));
}

}  // namespace
}  // namespace ros
