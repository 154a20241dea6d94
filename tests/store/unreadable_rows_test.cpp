// Stored values the loaders cannot read are found by table and month, and
// nothing is changed.
#include "store/unreadable_rows.h"

#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"
#include "support/utf8_text.h"

namespace ros::test {
namespace {

class UnreadableRowsTest : public WorkplaceFixture {
protected:
    void roster(const Value& id, const Value& date, const Value& no)
    {
        exec(S("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") VALUES (?1, ?2, ?3, 0, 0)"),
             {id, date, no});
    }
    qint64 count(const char* table) { return scalar(S("SELECT count(*) FROM \"%1\"").arg(S(table))).toInt64(); }
};

TEST_F(UnreadableRowsTest, NamesEachTableAndMonthWithItsRowsAndColumnsAndChangesNothing)
{
    // Readable: the stored forms, a date in another form the reader takes,
    // a number written as text (stored as a number), an empty value.
    roster(Value(1001), Value(S("2026-12-01")), Value(2));
    roster(Value(1001), Value(S("2026/12/02")), Value(S("3")));
    roster(Value(1002), Value(S("2026-12-02")), Value());
    // Unreadable: a shift name in 勤務No (two rows in December, one in
    // November), a date no form reads, both in one row.
    roster(Value(1001), Value(S("2026-12-03")), Value(S("夜勤")));
    roster(Value(1002), Value(S("2026-12-03 00:00:00")), Value(S("日勤")));
    roster(Value(1003), Value(S("2026-11-30")), Value(S("夜勤")));
    roster(Value(1004), Value(S("not a date")), Value(1));
    roster(Value(1005), Value(S("someday")), Value(S("x")));
    // The period's staffing and a November snapshot of it.
    exec(S("INSERT INTO \"T_Work_要員\" (\"No\", \"日\", \"人数\") VALUES (1, 1, 3), (1, 2, 'many'), (2, 2, 'lots')"));
    exec(S("CREATE TABLE \"202611_T_Work_要員\" AS SELECT * FROM \"T_Work_要員\""));
    exec(S("UPDATE \"202611_T_Work_要員\" SET \"人数\" = 2 WHERE \"人数\" = 'lots'"));
    const qint64 rows = count("T_勤務表");

    const std::vector<UnreadableRows> found = FindUnreadableRows(cn(), 2026, 12);
    QStringList lines;
    for (const UnreadableRows& u : found)
        lines << S("%1|%2|%3|%4").arg(u.table, u.month).arg(u.rows).arg(u.columns.join(S(",")));
    EXPECT_EQ(lines, (QStringList{
                         S("202611_T_Work_要員|2026年11月|1|人数"),
                         S("T_Work_要員|2026年12月|2|人数"),
                         S("T_勤務表|2026年11月|1|勤務No"),
                         S("T_勤務表|2026年12月|2|勤務No"),
                         S("T_勤務表|日付不明|2|日付,勤務No"),
                     }));
    EXPECT_EQ(count("T_勤務表"), rows) << "nothing deleted";
    EXPECT_EQ(scalar(S("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = 1001 AND \"日付\" = '2026-12-03'")).toText(), S("夜勤"));

    const QString text = UnreadableRowsText(found, S("/x/shift_db.mde"));
    EXPECT_TRUE(text.contains(S("・T_勤務表　2026年12月　2件（勤務No）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("・T_勤務表　日付不明　2件（日付、勤務No）")));
    EXPECT_TRUE(text.contains(S("削除していません")));
    EXPECT_TRUE(text.contains(S("shift_db.mde")));
    EXPECT_TRUE(UnreadableRowsText({}, S("/x/shift_db.mde")).isEmpty());
}

TEST_F(UnreadableRowsTest, TheReportShowsOneMessageAndAFactoryDatabaseNone)
{
    {
        ScriptedUi ui;
        EXPECT_FALSE(ReportUnreadableRows(2026, 12));
        EXPECT_TRUE(ui.messages().empty());
    }
    roster(Value(1001), Value(S("2026-12-03")), Value(S("夜勤")));
    exec(S("INSERT INTO \"T_Work_要員\" (\"No\", \"日\", \"人数\") VALUES (1, 2, 'many')"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, S("読み取れないデータがあります"));
    EXPECT_TRUE(ReportUnreadableRows(2026, 12));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, S("読み取れないデータ"));
    EXPECT_TRUE(ui.messages()[0].prompt.contains(S("・T_Work_要員　2026年12月　1件（人数）")));
    EXPECT_TRUE(LogText(S("log.txt")).contains(S("読み取れないデータ: T_勤務表 2026年12月 1件")));
}

}  // namespace
}  // namespace ros::test
