#include "model/stored_rosters.h"

#include "model/lookups.h"
#include "model/model_state.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <tuple>
#include <vector>

using namespace ros;
using namespace ros::test;

namespace {

class StoredRostersTest : public WorkplaceFixture {
protected:
    StoredRostersTest()
    {
        exec(QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\", \"勤務時間\") VALUES"
                            " (1, '日勤', '日', 1, 8), (2, '半日', '半', 0.5, 4), (3, '公休', '公', 0, 0)"));
        setMembers(30);
        SetPeriod(2027, 1, 1, 1);
        作業配列初期化();
    }
    // Members 1..n with IDs 1001.. in the model.
    static void setMembers(int n)
    {
        RosterModel& m = gModel;
        m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
        for (int i = 1; i <= n; ++i) m.Member_Table(i, mcol::ID) = Value(1000 + i);
        m.Mem_Cnt = m.Mem_Rows = n;
    }
    // A roster whose cell (i, d) is (i + d) % 3 + 1 (shift 0 on Sundays).
    static void fillRoster()
    {
        RosterModel& m = gModel;
        for (int i = 1; i <= m.Mem_Rows; ++i)
            for (int d = 1; d <= m.Day_Cnt; ++d) m.Time_Table(i, d) = WeekdayOfDay(d) == 1 ? 0 : (i + d) % 3 + 1;
        for (int d = 1; d <= m.Day_Cnt; ++d) m.Holiday_Flag[static_cast<size_t>(d)] = WeekdayOfDay(d) == 1 ? 2 : 0;
        m.Holiday_Flag[1] = 1;  // New Year's Day
    }
    qint64 rows() { return cellInt(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\""))); }
    void row(qint32 id, const QDate& d, int no, int hol = 0)
    {
        exec(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\") VALUES (?1, ?2, ?3, ?4)"),
             {id, Value(d), no, hol});
    }
};

}  // namespace

TEST_F(StoredRostersTest, SaveAndReadTheDaysBeforeTheNextPeriod)
{
    fillRoster();
    EXPECT_EQ(SaveShiftTable(), 0);
    EXPECT_EQ(rows(), 30 * 31);
    EXPECT_EQ(CountShiftRecords(QDate(2027, 1, 1), QDate(2027, 1, 31)), 930);
    EXPECT_EQ(CountShiftRecords(QDate(2027, 1, 31), QDate(2027, 1, 31)), 30);  // both ends count
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"休平日\" FROM \"T_勤務表\" WHERE \"日付\" = '2027-01-01' LIMIT 1")), Value(1));

    // The next period starts on 1 February: its 31 days before are January.
    Array2<qint32> prev(lim::MemberRows, lim::Days, -7);
    EXPECT_EQ(ReadPreviousShifts(prev, 2027, 2, 1), 930);
    for (int i = 1; i <= 30; ++i)
        for (int k = 1; k <= 31; ++k) ASSERT_EQ(prev(i, k), gModel.Time_Table(i, 32 - k)) << i << " " << k;
    EXPECT_EQ(prev(31, 1), -7);  // no such member: untouched

    // A member no longer in the list is skipped but counted.
    gModel.Member_Table(30, mcol::ID) = Value(5000);
    Array2<qint32> again(lim::MemberRows, lim::Days, -7);
    EXPECT_EQ(ReadPreviousShifts(again, 2027, 1, 32), 930);  // day 32 of January is 1 February
    EXPECT_EQ(again(30, 1), -7);
    EXPECT_EQ(again(29, 1), gModel.Time_Table(29, 31));

    EXPECT_EQ(DeleteShiftDays(QDate(2027, 1, 2), QDate(2027, 1, 31)), 0);
    EXPECT_EQ(rows(), 30);
}

// Stored dates held as text, as the view of the stored rosters gives them:
// each form is read once; a malformed date is left out with a log line,
// an empty one is outside every period.
TEST_F(StoredRostersTest, DatesHeldAsTextReadOnceMalformedOnesAreLeftOutAndLogged)
{
    for (const auto& [id, text, no] : std::vector<std::tuple<int, const char*, int>>{
             {1001, "2027-01-30", 1}, {1002, "2027-01-31", 2}, {1003, "2027-01-2x", 3}, {1004, "", 3}})
        exec(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (?1, ?2, ?3)"),
             {id, Value(QString::fromUtf8(text)), no});
    Array2<qint32> prev(lim::MemberRows, lim::Days, -7);
    EXPECT_EQ(ReadPreviousShifts(prev, 2027, 2, 1), 3);  // the empty date lies outside
    EXPECT_EQ(prev(1, 2), 1);
    EXPECT_EQ(prev(2, 1), 2);
    for (int k = 1; k <= 31; ++k) EXPECT_EQ(prev(3, k), -7) << k;
    const QString log = LogText(QStringLiteral("log.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral("日付が読めない行を読み飛ばしました (ID=1003, 日付=2027-01-2x)"))) << log.toStdString();
}

TEST_F(StoredRostersTest, ReplacingAPeriodIsWholeOrNotAtAll)
{
    fillRoster();
    ASSERT_EQ(SaveShiftTable(), 0);
    // Replacing: the old rows go in the same transaction.
    for (int d = 1; d <= 31; ++d) gModel.Time_Table(1, d) = 3;
    ASSERT_EQ(SaveShiftTable(true), 0);
    EXPECT_EQ(rows(), 930);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"ID\" = 1001 AND \"勤務No\" = 3")), Value(31));

    // A failure half-way leaves the stored period as it was.
    exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON \"T_勤務表\" WHEN NEW.\"ID\" = 1015 AND NEW.\"日付\" = '2027-01-20'"
                        " BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
    for (int d = 1; d <= 31; ++d) gModel.Time_Table(1, d) = 1;
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("disk trouble"));
    EXPECT_EQ(SaveShiftTable(true), -1);
    EXPECT_EQ(rows(), 930);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"ID\" = 1001 AND \"勤務No\" = 3")), Value(31));
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(StoredRostersTest, ReservationColumnFollowsTheLoadedReservations)
{
    fillRoster();
    AllocateReserveTables();
    gModel.Reserve_Table(2, 5) = 200;
    ASSERT_EQ(SaveShiftTable(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(\"予約\") FROM \"T_勤務表\"")), Value(1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"予約\" FROM \"T_勤務表\" WHERE \"ID\" = 1002 AND \"日付\" = '2027-01-05'")), Value(1));
}

TEST_F(StoredRostersTest, PastSpanCoversWholeMonthsBeforeTheFirstDay)
{
    struct Case {
        QDate start;
        int span;
        QDate from, to;
        qint64 days;
    } cases[] = {
        {QDate(2027, 5, 1), 3, QDate(2027, 2, 1), QDate(2027, 4, 30), 89},
        {QDate(2027, 5, 16), 1, QDate(2027, 4, 16), QDate(2027, 5, 15), 30},  // mid-month start
        {QDate(2027, 1, 21), 2, QDate(2026, 11, 21), QDate(2027, 1, 20), 61},
        {QDate(2027, 5, 1), 0, QDate(2027, 5, 1), QDate(2027, 4, 30), 0},
    };
    for (const Case& c : cases) {
        SetPeriod(c.start.year(), c.start.month(), c.start.day(), c.start.day());
        gSettings.過去参照スパン = c.span;
        const DateSpan s = PastSpan();
        EXPECT_EQ(s.from, c.from) << c.start.toString().toStdString();
        EXPECT_EQ(s.to, c.to);
        EXPECT_EQ(s.days(), c.days);
        Array2<float> sum;
        EXPECT_EQ(過去勤務集計(sum), c.days);
    }
}

TEST_F(StoredRostersTest, PastTallies)
{
    SetPeriod(2027, 5, 16, 16);
    gSettings.過去参照スパン = 1;
    // Member 1001: a half day on four days, two full days (one on a holiday),
    // a display code 200 and a rest on a holiday; member 9999 is unknown.
    for (int d = 16; d <= 19; ++d) row(1001, QDate(2027, 4, d), 2);
    row(1001, QDate(2027, 4, 29), 1, 1);
    row(1001, QDate(2027, 5, 15), 1);
    row(1001, QDate(2027, 5, 1), 200);
    row(1001, QDate(2027, 5, 2), 0, 2);
    row(1001, QDate(2027, 4, 15), 1);  // before the span
    row(1001, QDate(2027, 5, 16), 1);  // the period itself
    row(9999, QDate(2027, 5, 1), 1, 1);
    row(1002, QDate(2027, 5, 3), 2, 2);

    Array2<float>& past = gModel.Member_Sum_Past;
    past.redim(3, 3, 5.0f);
    EXPECT_EQ(過去勤務集計(past), 30);
    EXPECT_EQ(past.colUpper(), 35);
    EXPECT_FLOAT_EQ(past(1, 2), 2.0f);  // 4 × 0.5
    EXPECT_FLOAT_EQ(past(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(past(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(past(2, 2), 0.5f);
    float all = 0;
    for (int c = 0; c <= past.colUpper(); ++c) all += past(1, c);
    EXPECT_FLOAT_EQ(all, 4.0f);  // code 200 counted nowhere

    std::vector<float> hol(lim::MemberRows + 1, 0.0f);
    EXPECT_EQ(過去休日勤務集計(hol), 0);
    EXPECT_FLOAT_EQ(hol[1], 1.0f);  // the rest day and the working days do not count
    EXPECT_FLOAT_EQ(hol[2], 1.0f);

    Array2<float> kinds(lim::MemberRows, lim::DayCols, 0.0f);
    kinds(1, 3) = 9;
    EXPECT_EQ(過去休日勤務種別集計(kinds), 0);
    EXPECT_FLOAT_EQ(kinds(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(kinds(1, 0), 1.0f);  // the rest on a holiday is a day on shift 0
    EXPECT_FLOAT_EQ(kinds(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(kinds(1, 3), 9.0f);  // no column: kept
}

TEST_F(StoredRostersTest, UpdateHistory)
{
    clock_.setNow(QDateTime(QDate(2027, 3, 4), QTime(10, 11, 12)));
    AddUpdateHistory(QStringLiteral("T_Work_要員"));
    AddUpdateHistory(QStringLiteral("T_Work_不可"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_管理_更新履歴\"")), Value(2));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"更新テーブル\" FROM \"T_管理_更新履歴\" ORDER BY rowid LIMIT 1")),
              Value(QStringLiteral("T_Work_要員")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"更新日時\" FROM \"T_管理_更新履歴\" LIMIT 1")).toDateTime(),
              QDateTime(QDate(2027, 3, 4), QTime(10, 11, 12)));
    更新履歴消去();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_管理_更新履歴\"")), Value(0));
}
