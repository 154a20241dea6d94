// The tally statements on the ward sample's stored months, against figures
// counted by hand from its roster files for two members (佐藤 美和 1001 and
// 小林 さくら 2005), and the list texts and width rules.
#include "tally_ward.h"

#include "platform/db/recordset.h"
#include "reports/tally_lists.h"
#include "reports/tally_queries.h"
#include "store/settings.h"

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using schema::Crosstab;
using schema::CrosstabResult;

// Checks the tally statements and the text rules around them against fixed figures. The fixture
// opens a fresh copy of the ward sample for each test, so the tests that delete a member or write
// settings change nothing for the others. A crosstab goes through run(), and cell() then picks one
// figure from the result by member ID and heading; the plain row queries go through open(), which
// leaves the record set on its first row. The tests below that use TEST instead of TEST_F pass
// fixed values to the period, list, width and settings functions and need no database.
class TallyQueriesTest : public TallyWardFixture {
protected:
    // Both ends belong to the range: october covers 31 days and quarter 31 + 30 + 31 = 92, the
    // figures that the 種別日数 totals below have to reach.
    const TallyRange october{QDate(2026, 10, 1), QDate(2026, 10, 31)};
    const TallyRange quarter{QDate(2026, 10, 1), QDate(2026, 12, 31)};

    CrosstabResult run(Crosstab kind, const TallyRange& r, const QString& choice = QString())
    {
        db::Recordset rs;
        return RunCrosstab(Cn(), rs, schema::crosstabQuery(kind, choice), r);
    }
    // The pointer leads into r.rows, so it holds only while the result lives. Keep the result in a
    // variable; the pointer from a temporary would dangle.
    static const std::vector<Value>* rowOf(const CrosstabResult& r, qint64 id)
    {
        for (const auto& row : r.rows)
            if (row[0].toInt64() == id) return &row;
        return nullptr;
    }
    // The cell of a member under a heading, as text ("" for Null).
    static QString cell(const CrosstabResult& r, qint64 id, const QString& heading)
    {
        const auto* row = rowOf(r, id);
        const qsizetype c = r.columns.indexOf(heading);
        if (!row || c < 0) return QStringLiteral("<none>");
        return (*row)[static_cast<size_t>(c)].isNull() ? QString() : (*row)[static_cast<size_t>(c)].toText();
    }
    db::Recordset open(const TallyQuery& q)
    {
        db::Recordset rs;
        rs.open(Cn(), q.sql, q.params, db::LockType::Optimistic);
        return rs;
    }
};

TEST_F(TallyQueriesTest, ShiftCrosstabsMatchTheHandCountedMonths)
{
    // The figures of one member tie together: 1001 has 31 days in October and 9 of them are rest,
    // which leaves 22 days with a kind. The 勤務日数 total is only 18 because it adds up day values,
    // and some kinds count less than 1.
    struct Case {
        Crosstab kind;
        bool quarterRange;
        qint64 id;
        QString heading;
        QString expected;
    } cases[] = {
        // worked days: the day values (公休 and 有給 count 0, 半日 0.5)
        {Crosstab::勤務日数, false, 1001, "合計", "18"},
        {Crosstab::勤務日数, false, 1001, " 2:日", "6"},
        {Crosstab::勤務日数, false, 1001, "0: 休み", "0"},
        {Crosstab::勤務日数, false, 2005, "合計", "18"},
        {Crosstab::勤務日数, true, 1001, "合計", "57"},
        {Crosstab::勤務日数, true, 2005, "合計", "52"},
        {Crosstab::勤務日数, false, 1001, " 7:有", ""},  // no row: Null
        // hours
        {Crosstab::勤務時間, false, 1001, "合計", "139.5"},
        {Crosstab::勤務時間, true, 1001, "合計", "442"},
        {Crosstab::勤務時間, true, 2005, "合計", "403"},
        {Crosstab::勤務時間, false, 2005, " 4:夜", "37.5"},
        // days per kind: every day of the range in the total
        {Crosstab::種別日数, false, 1001, "合計", "31"},
        {Crosstab::種別日数, true, 2005, "合計", "92"},
        {Crosstab::種別日数, false, 1001, " 0 : 休み", "9"},
        {Crosstab::種別日数, true, 1001, " 0 : 休み", "24"},
        {Crosstab::種別日数, true, 2005, " 7:有", "3"},
        {Crosstab::種別日数, false, 2005, " 5:明", "5"},
        // rest per weekday (Sunday 1)
        {Crosstab::休み曜日, false, 1001, "7:土", "3"},
        {Crosstab::休み曜日, false, 1001, "3:火", ""},
        {Crosstab::休み曜日, true, 2005, "1:日", "5"},
    };
    for (const Case& c : cases) {
        const CrosstabResult r = run(c.kind, c.quarterRange ? quarter : october);
        EXPECT_EQ(cell(r, c.id, c.heading), c.expected)
            << static_cast<int>(c.kind) << " " << c.id << " " << c.heading.toStdString();
    }
    // one row per stored member, 勤務日数 in descending ID order
    const CrosstabResult days = run(Crosstab::勤務日数, october);
    // Stops the test here when the count is wrong, since front() and back() on an empty list are
    // undefined.
    ASSERT_EQ(days.rows.size(), 30u);
    EXPECT_EQ(days.rows.front()[0].toInt64(), 3006);
    EXPECT_EQ(days.rows.back()[0].toInt64(), 1001);
    EXPECT_EQ(days.columns.mid(0, 3), QStringList({"ID", "氏名", "合計"}));
    // The leading blank decides the place of the rest column. A blank sorts before a digit, so "0:
    // 休み" stands after " 8:半" here, while the " 0 : 休み" of 種別日数 comes first, directly after 合計.
    EXPECT_EQ(days.columns.mid(3), QStringList({" 1:早", " 2:日", " 3:遅", " 4:夜", " 5:明", " 6:公", " 7:有", " 8:半", "0: 休み"}));
    EXPECT_EQ(run(Crosstab::種別日数, october).columns[3], QStringLiteral(" 0 : 休み"));
}

TEST_F(TallyQueriesTest, KindPerWeekdayCountsWorkRestOrOneKind)
{
    // "*": every working day; "-": rest days; a kind: its bound number
    const CrosstabResult work = run(Crosstab::種別曜日, october, QStringLiteral("*"));
    EXPECT_EQ(work.columns, QStringList({"ID", "氏名", "1:日", "2:月", "3:火", "4:水", "5:木", "6:金", "7:土"}));
    // October 2026 starts on a Thursday and has four Tuesdays, so 4 means that 1001 worked on
    // every one of them. This agrees with the Null under "3:火" in 休み曜日 above. The 5 for 2005
    // likewise covers the five Thursdays.
    EXPECT_EQ(cell(work, 1001, "3:火"), "4");
    EXPECT_EQ(cell(work, 2005, "5:木"), "5");
    const CrosstabResult rest = run(Crosstab::種別曜日, october, QStringLiteral("-"));
    // The same 3 as under 休み曜日 above: "-" has to count the same rest days by another statement.
    EXPECT_EQ(cell(rest, 1001, "7:土"), "3");
    EXPECT_EQ(cell(rest, 2005, "2:月"), "2");
    db::Recordset rs;
    // Built directly, because this choice needs the kind's number beside its name; 4 is the number
    // in the heading " 4:夜".
    const CrosstabResult nights = RunCrosstab(Cn(), rs, Make種別曜日クロス集計(QStringLiteral("夜"), 4), quarter);
    EXPECT_EQ(cell(nights, 1001, "2:月"), "2");
    EXPECT_EQ(cell(nights, 1001, "1:日"), "");  // no night on a Sunday in the quarter: Null
    EXPECT_EQ(cell(nights, 2005, "1:日"), "3");
    // the shift number is bound, not spliced
    EXPECT_TRUE(Make種別曜日クロス集計(QStringLiteral("夜"), 4).sql.contains(QStringLiteral("?3")));
}

TEST_F(TallyQueriesTest, HolidayWorkAgreesWithTheStoredDayKinds)
{
    const CrosstabResult hol = run(Crosstab::休日勤務, october);
    for (qint64 id : {1001, 2005}) {
        // Dates are compared as text here. A value such as '2026-10-31 00:00:00' sorts after the
        // plain '2026-10-31' and would be left out; the " z" sorts after any time of day and keeps
        // the last day in.
        const Value n = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"休平日\" > 0"
                                                   " AND \"勤務No\" = 2 AND \"日付\" BETWEEN '2026-10-01' AND '2026-10-31 z'"),
                                    {Value(id)});
        const QString c = cell(hol, id, QStringLiteral("2:日"));
        EXPECT_EQ(c.isEmpty() ? 0 : c.toInt(), n.toInt64()) << id;
    }
    EXPECT_TRUE(hol.columns.contains(QStringLiteral("0:休")) || hol.columns.contains(QStringLiteral("0:")));
}

TEST_F(TallyQueriesTest, RangesIncludeBothEndsAndAnEmptyRangeHasNoRows)
{
    // 31 October alone: one row per member, one day each
    const CrosstabResult oneDay = run(Crosstab::種別日数, {QDate(2026, 10, 31), QDate(2026, 10, 31)});
    // With the same day at both ends, a range that left out either end would give no rows at all.
    ASSERT_EQ(oneDay.rows.size(), 30u);
    EXPECT_EQ(cell(oneDay, 1001, "合計"), "1");
    const CrosstabResult none = run(Crosstab::勤務日数, {QDate(2027, 3, 1), QDate(2027, 3, 31)});
    EXPECT_TRUE(none.rows.empty());
}

TEST_F(TallyQueriesTest, MemberItemsGiveTheIdOrNoQuery)
{
    EXPECT_EQ(コンボID取得(QStringLiteral("  1001 佐藤 美和 ")), "1001");
    EXPECT_EQ(コンボID取得(QStringLiteral("*")), "*");
    EXPECT_EQ(コンボID取得(QString()), "");
    // The part before the first blank has to be a number above 0. Anything else gives an empty
    // query, which callers can test before they open it.
    EXPECT_TRUE(Query個人別(QStringLiteral("0 誰"), october).isEmpty());
    EXPECT_TRUE(Query個人別(QStringLiteral("-5 誰"), october).isEmpty());
    EXPECT_TRUE(Query個人別(QString(), october).isEmpty());
    EXPECT_TRUE(Query個人別(QStringLiteral("1001'); DROP TABLE x;-- a"), october).isEmpty());

    db::Recordset rs = open(Query個人別(QStringLiteral("1001 佐藤 美和"), october));
    EXPECT_EQ(rs.recordCount(), 31);
    EXPECT_EQ(rs.fieldCount(), 7);
    EXPECT_EQ(rs.field(0).name, QStringLiteral("日付"));
    EXPECT_EQ(rs.field(6).name, QStringLiteral("勤務時間"));
    // a header click orders by the clicked field only
    const TallyQuery byName = WithOrder(Query個人別(QStringLiteral("1001 佐藤 美和"), october),
                                        {"日付", "勤務名"}, QStringLiteral("勤務名"), true);
    EXPECT_TRUE(byName.sql.endsWith(QStringLiteral(" order by \"勤務名\" desc")));
    // A field name cannot be bound as a parameter, so the heading reaches the statement only if it
    // is in the list of known fields.
    const TallyQuery bogus = WithOrder(Query個人別(QStringLiteral("1001 a"), october), {"日付"}, QStringLiteral("x\"; drop"), false);
    EXPECT_FALSE(bogus.sql.contains(QStringLiteral("drop")));
}

TEST_F(TallyQueriesTest, DailyStaffAndAllShiftRows)
{
    db::Recordset daily = open(日別要員Query(QDate(2026, 10, 5)));
    EXPECT_EQ(daily.recordCount(), 22);  // working members that Monday

    // all members: every stored row with a shift kind (rest rows need a kind No 0)
    db::Recordset all = open(Make全勤務データSQL(october, QStringLiteral("*")));
    const qint64 withKind = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"勤務No\" > 0 AND \"日付\" LIKE '2026-10-%'")).toInt64();
    const qint64 restKinds = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務種別表\" WHERE \"No\" = 0")).toInt64();
    const qint64 rest = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"勤務No\" = 0 AND \"日付\" LIKE '2026-10-%'")).toInt64();
    // The rows are joined to the kinds table, so rest rows (勤務No 0) appear only if that table has
    // a kind with No 0. The expected count follows whichever the sample holds.
    EXPECT_EQ(all.recordCount(), withKind + (restKinds > 0 ? rest : 0));
    ASSERT_EQ(all.fieldCount(), 25);
    EXPECT_EQ(all.field(1).name, QStringLiteral("曜日"));
    EXPECT_EQ(all.field(24).name, QStringLiteral("休憩5終了"));
    EXPECT_TRUE(all.isUpdatable());
    EXPECT_EQ(all.value(QStringLiteral("曜日")).toText(), QStringLiteral("木"));  // 1 October 2026

    db::Recordset one = open(Make全勤務データSQL(quarter, QStringLiteral("2005 小林 さくら")));
    // 92 is one row for each day of the quarter. Without a kind No 0 the 24 rest days drop out and
    // 68 remain.
    EXPECT_EQ(one.recordCount(), restKinds > 0 ? 92 : 92 - 24);
    for (; !one.eof(); one.moveNext()) ASSERT_EQ(one.value(QStringLiteral("Id")).toInt64(), 2005);
    // a member ID that is no number selects nothing
    EXPECT_EQ(open(Make全勤務データSQL(october, QStringLiteral("x 誰"))).recordCount(), 0);

    // members no longer in the roster: their rows leave the joins, the crosstabs keep them nameless
    Cn().execute(QStringLiteral("DELETE FROM \"T_名簿\" WHERE \"ID\" = 1001"));
    // This part has to stay at the end, as the counts above include the rows of 1001. The shift
    // rows remain stored after the delete; only the roster entry is gone.
    EXPECT_EQ(open(Make全勤務データSQL(october, QStringLiteral("1001 佐藤"))).recordCount(), 0);
    const CrosstabResult r = run(Crosstab::種別日数, october);
    ASSERT_NE(rowOf(r, 1001), nullptr);
    EXPECT_TRUE((*rowOf(r, 1001))[1].isNull());
}

TEST(TallyPeriod, CarriesMonthAndDayOverflow)
{
    // The last day is the day before the same day number one month on, with overflow carried. From
    // 31 January that is 30 February: 2 March in 2027, but 1 March in the leap year 2028. From 21
    // December it is day 20 of month 13, so 20 January.
    struct Case {
        int y, m, d;
        QDate first, last;
    } cases[] = {
        {2027, 1, 1, {2027, 1, 1}, {2027, 1, 31}},
        {2027, 1, 16, {2027, 1, 16}, {2027, 2, 15}},
        {2027, 1, 31, {2027, 1, 31}, {2027, 3, 2}},
        {2028, 1, 31, {2028, 1, 31}, {2028, 3, 1}},
        {2026, 12, 21, {2026, 12, 21}, {2027, 1, 20}},
        {2026, 12, 1, {2026, 12, 1}, {2026, 12, 31}},
    };
    for (const Case& c : cases) {
        const TallyRange r = TallyPeriod(c.y, c.m, c.d);
        EXPECT_EQ(r.first, c.first) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(r.last, c.last) << c.y << "/" << c.m << "/" << c.d;
    }
    // Zero counts backwards: month 0 is December of the year before, and day 0 is the last day of
    // the month before.
    EXPECT_EQ(DateSerial(2027, 0, 1), QDate(2026, 12, 1));
    EXPECT_EQ(DateSerial(2027, 3, 0), QDate(2027, 2, 28));
}

TEST(TallyListFill, PadsNumbersToTheWidestOfTheirField)
{
    const ListFill f = BuildListFill({"ID", "氏名", "n"}, {{Value(7), Value("甲"), Value(105)},
                                                          {Value(12), Value("12"), Value::null()},
                                                          {Value(105), Value("乙"), Value(3)}});
    EXPECT_EQ(f.headings, QStringList({"No", "ID", "氏名", "n"}));
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_EQ(f.rows[0], QStringList({"1  ", "  7", "甲", "105"}));
    // a numeric text is padded too, a text never, Null is empty
    EXPECT_EQ(f.rows[1], QStringList({"2  ", " 12", "12", ""}));
    EXPECT_EQ(f.rows[2], QStringList({"3  ", "105", "乙", "  3"}));
    // text order of the padded column is numeric order
    QStringList ids{f.rows[2][1], f.rows[0][1], f.rows[1][1]};
    // A blank sorts before the digits, which is what the padding relies on. Without it the order
    // would be 105, 12, 7.
    ids.sort();
    EXPECT_EQ(ids, QStringList({"  7", " 12", "105"}));

    // hours with fractions line up at the decimal point: text order is value order
    const ListFill hours = BuildListFill({"h"}, {{Value(139.5)}, {Value(155)}, {Value(7.75)}, {Value(139.25)}});
    EXPECT_EQ(hours.rows[0][1], "139.5");
    // Only the whole part is padded, here to the three digits of 139 and 155. The decimals keep
    // their own length, and "139.25" still sorts before "139.5".
    EXPECT_EQ(hours.rows[2][1], "  7.75");
    QStringList sorted{hours.rows[0][1], hours.rows[1][1], hours.rows[2][1], hours.rows[3][1]};
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"  7.75", "139.25", "139.5", "155"}));

    std::vector<std::vector<Value>> many(120, std::vector<Value>{Value(1)});
    const ListFill m = BuildListFill({"x"}, many);
    EXPECT_EQ(m.rows[8][0], "9  ");
    EXPECT_EQ(m.rows[98][0], "99 ");
    EXPECT_EQ(m.rows[119][0], "120");
    // Without rows there are no headings either, so a list for an empty period has no columns.
    EXPECT_TRUE(BuildListFill({"x"}, {}).headings.isEmpty());
}

TEST(TallyWidths, StoredEntriesFitTheRest)
{
    // "No" and four fields stored, six fields now: fields 5 and 6 fitted
    const std::vector<int> w = ListColumnWidths(QStringLiteral("480,900,1500,700,600,"), 6, [](int j) { return 10000 + j; });
    // The "No" column is 500 whatever was stored for it, here 480. The fitting function gets the
    // field's index from 0 without "No", so the fifth and sixth fields arrive as 4 and 5.
    EXPECT_EQ(w, (std::vector<int>{500, 900, 1500, 700, 600, 10004, 10005}));
    // 0 and a non-number fit
    EXPECT_EQ(ListColumnWidths(QStringLiteral("1,0,abc,"), 2, [](int) { return 77; }), (std::vector<int>{500, 77, 77}));
    EXPECT_EQ(WidthEntries(QStringLiteral("100,200,300,"), 2), (std::vector<int>{100, 200}));
    // Missing entries read as 0, the value that ListColumnWidths answers by fitting the column.
    EXPECT_EQ(WidthEntries(QString(), 3), (std::vector<int>{0, 0, 0}));

    // Too few widths leave the stored text alone: with true, two are too few and three are saved;
    // with false, three are too few and four are saved. Fractions are cut off, so 900.7 becomes
    // 900.
    EXPECT_EQ(SavedWidthText("old", {500, 800}, true), "old");
    EXPECT_EQ(SavedWidthText("old", {500, 800, 900.7}, true), "500,800,900,");
    EXPECT_EQ(SavedWidthText("old", {1, 2, 3}, false), "old");
    EXPECT_EQ(SavedWidthText("old", {1, 2, 3, 4}, false), "1,2,3,4,");
}

TEST(TallySettingsText, TabSizeAndWidths)
{
    struct TabCase {
        Value stored;
        int tab;
    } tabs[] = {{Value(0), 1}, {Value(12), 9}, {Value(5), 5}, {Value::null(), 1}, {Value("3"), 3}, {Value(-4), 1}};
    for (const TabCase& c : tabs) EXPECT_EQ(ParseTallySettings(c.stored, Value(), Value()).tab, c.tab) << c.stored.debugText().toStdString();

    TallySettings s = ParseTallySettings(Value(1), Value(""), Value::null());
    EXPECT_EQ(s.widthTwips, 11500);
    EXPECT_EQ(s.heightTwips, 10000);
    EXPECT_EQ(s.widths, QStringList(QList<QString>(9)));
    EXPECT_EQ(ParseTallySettings(Value(1), Value("0,5000"), Value()).widthTwips, 11500);
    // The text has ten lines for nine tabs: the empty second line keeps its place, so "c," stays
    // with the third tab, and the tenth line is dropped.
    s = ParseTallySettings(Value(1), Value("9000,7000"), Value("a,\r\n\r\nc,\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"));
    EXPECT_EQ(s.widthTwips, 9000);
    EXPECT_EQ(s.heightTwips, 7000);
    EXPECT_EQ(s.widths[0], "a,");
    EXPECT_EQ(s.widths[1], "");
    EXPECT_EQ(s.widths[8], "9");

    // Width and height are limited separately: 40000 comes down to 28800 while 9000 stays, and in
    // the next case 3000 goes up to 6000 and 99999 down to 16200.
    EXPECT_EQ(TallySizeText(40000, 9000, 28800, 16200, 15), "28800,9000");
    EXPECT_EQ(TallySizeText(3000, 99999, 28800, 16200, 15), "6000,16200");
    // Always nine lines, each ended by CR LF, so that a line's position gives its tab even when
    // fewer entries are passed.
    EXPECT_EQ(TallyWidthsText({"1,", "", "3,"}), "1,\r\n\r\n3,\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(TallyQueriesTest, SettingsRoundTripThroughTheSettingsRow)
{
    const TallySettings first = ReadTallySettings();  // as the upgrade leaves them
    EXPECT_EQ(first.tab, 1);
    EXPECT_EQ(first.widthTwips, 11500);
    QStringList w(9);
    // Only the third entry is filled, so the comparison of the whole list at the end also shows
    // that the empty ones before and after it keep their places.
    w[2] = QStringLiteral("500,900,");
    WriteTallySettings(7, QStringLiteral("9000,8000"), w);
    const TallySettings back = ReadTallySettings();
    EXPECT_EQ(back.tab, 7);
    EXPECT_EQ(back.widthTwips, 9000);
    EXPECT_EQ(back.heightTwips, 8000);
    EXPECT_EQ(back.widths, w);
}

}  // namespace
}  // namespace ros::test
