/*
 * Tests the loading of the conditions a roster is created from. The fixture writes ward data and a
 * period into the database and builds a workbook with the named ranges, then the loaders fill the
 * global model and the sheet from the stored rows. The tests follow reservations, impossible
 * shifts, sequence rules, holidays and user edits into their tables, cells and tallies. Where
 * loaders are called singly, ReadPrimeData and 個人情報読込 come before those that work per member,
 * because stored IDs must be turned into member rows. Days are counted from the start of the
 * period, not of the month.
 */
#include "model/creation_conditions.h"

#include "common/state.h"
#include "model/assignment_check.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_transfer.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "common/logs.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/ward_data.h"
#include "support/workplace_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ros::test {
namespace {

// Place of the roster on the sheet: member row 1 is in sheet row 10, the names are in column 3 and
// day d is in column 3 + d.
constexpr int kFirstRow = 10, kNameCol = 3, kFirstDayCol = 4;

class ConditionLoaderTest : public WorkplaceFixture {
protected:
    // Ward kinds by number: 1 日, 2 早, 3 遅, 4 夜, 5 明 (rest), 6 公 (rest),
    // 7 有, 8 半; table order 早 日 遅 夜 明 半 公 有. Members of the fixture,
    // so that the tests find them before any other kinds' constants of the
    // same names.
    static constexpr qint32 日 = 1, 早 = 2, 夜 = 4, 明 = 5, 公 = 6, 半 = 8;

    ConditionLoaderTest()
    {
        // The ward data goes in first, so that the values below replace its period settings.
        fillWard(cn());
        // A 30-day period: 21 November .. 20 December 2026, creation from 5 December.
        put("T_PrimeData", "作成月", 11);
        put("T_PrimeData", "月日数", 30);
        // This is a day of the month. The ten days from 21 to 30 November come first, so 5
        // December is day 15 of the period, the start index the tests expect.
        put("T_PrimeData", "作成開始日", 5);
        put("T_PrimeData", "不可予約_曜日固定", 0);  // stored by day of the period
        xlApp = GetXlApp();
        xlBook = &xlApp->addWorkbook(QStringLiteral("shift.xlsm"));
        xlSheet = &xlBook->addSheet(RosterSheetName());
        // Covers 31 day columns although this period has 30 days. The second name covers the same
        // rows but begins one column earlier, at the names.
        xlBook->addName(QStringLiteral("Time_Table"),
                        xlSheet->block(kFirstRow, kFirstDayCol, kFirstRow + 29, kFirstDayCol + 30));
        xlBook->addName(QStringLiteral("Time_Table_Ex"),
                        xlSheet->block(kFirstRow, kNameCol, kFirstRow + 29, kFirstDayCol + 30));
        作業配列初期化();
        ui_.allowAnyMsg();
    }
    ~ConditionLoaderTest() override
    {
        // The workbook handles are global, so they are released and reset here; the next test
        // builds its own workbook.
        ReleaseXlApps();
        resetWorkbookHandles();
    }

    // Sheet text of member ID id on day d.
    QString sheetText(qint32 id, int d)
    {
        // Rows and columns of the sheet count from 1, as do member rows and days, hence the - 1 in
        // both terms.
        return xlSheet->text(kFirstRow + MemberIndexOfId(id) - 1, kFirstDayCol + d - 1);
    }
    void reserve(qint32 id, int day, qint32 s)
    {
        exec(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, ?3)"), {id, day, s});
    }
    void impossible(qint32 id, int day, qint32 mask)
    {
        exec(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, ?3)"), {id, day, mask});
    }
    // Turns a kind number from 1 to 32 into its mask, for example 夜 = 4 into 8. Shifting an
    // unsigned 1 keeps number 32 from overflowing a signed int.
    static qint32 bit(qint32 n) { return static_cast<qint32>(1u << (n - 1)); }

    FakeMainWindow window_;
    ScriptedUi ui_;
};

TEST_F(ConditionLoaderTest, StartIndexAndReservationsFromItOn)
{
    // The start is day 15, so this reservation is recorded in Reserve_Table only; neither the grid
    // nor the sheet gets it.
    reserve(105, 10, 夜);   // before the first creation day
    reserve(105, 15, 早);
    reserve(106, 15, 200);  // reserved, shift undecided
    reserve(106, 30, 公);
    // The unknown member and the day beyond the period must not stop the load or disturb the rows
    // around them.
    reserve(999, 16, 日);   // no such member
    reserve(105, 31, 日);   // outside the period
    EXPECT_EQ(作成条件読込(false), 15);
    RosterModel& m = gModel;
    EXPECT_EQ(m.Day_Cnt, 30);
    EXPECT_EQ(BasicInfoState(), QStringLiteral("基本情報読込済"));

    const int r5 = MemberIndexOfId(105), r6 = MemberIndexOfId(106);
    EXPECT_EQ(m.Reserve_Table(r5, 10), 夜);
    EXPECT_EQ(m.Time_Table(r5, 10), 0);
    EXPECT_EQ(sheetText(105, 10), QString());
    EXPECT_EQ(m.Time_Table(r5, 15), 早);
    EXPECT_EQ(sheetText(105, 15), QStringLiteral("早"));
    // The code 200 marks a cell as reserved without a shift and is shown on the sheet as two
    // question marks.
    EXPECT_EQ(m.Time_Table(r6, 15), 200);
    EXPECT_EQ(sheetText(106, 15), QStringLiteral("??"));
    EXPECT_EQ(sheetText(106, 30), QStringLiteral("公"));
    EXPECT_EQ(m.Member_Sum(r5, 早), 1);
    EXPECT_EQ(m.Member_DaySum[static_cast<size_t>(r5)], 1);
    EXPECT_TRUE(m.Reserve_Flag == m.Reserve_Table);
    // The checks see the loaded reservation.
    EXPECT_EQ(勤務可能判定(r5, 日, 15), QStringLiteral("(2:早)：予約済"));

    // The application is back out of speed mode.
    EXPECT_TRUE(xlApp->screenUpdating());
    EXPECT_TRUE(xlApp->enableEvents());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);

    // Without reservations nothing of them is touched.
    exec(QStringLiteral("DELETE FROM \"T_Work_予約\""));
    xlSheet->setValue(kFirstRow, kFirstDayCol, Value(QStringLiteral("x")));
    EXPECT_EQ(作成条件読込(true), 15);
    // The 早 of the first load is still in the table: a load that finds no reservations does not
    // clear older ones.
    EXPECT_EQ(m.Reserve_Table(r5, 15), 早);
}

TEST_F(ConditionLoaderTest, SequenceRulesLoadInTheirTableLayout)
{
    exec(QStringLiteral("INSERT INTO \"T_DayBefore_Table\" (\"No\", \"値\") VALUES (4, ?1), (1, 0)"), {bit(日)});
    // Inserted in the order 2, 1, 3 so that sorting by No is put to the test. In row 2 the 999
    // stands for any shift in d1 but must stay as it is in d7.
    exec(QStringLiteral("INSERT INTO \"T_KinsiPattern\" (\"No\", \"cnt\", \"d1\", \"d2\", \"d3\", \"d7\", \"Grp\") VALUES "
                        "(2, 3, 999, ?1, 0, 999, '2'), (1, 0, 0, 0, 0, 0, NULL), (3, 2, 0, 0, 0, 0, NULL)"),
         {bit(夜)});
    // The second chain ends in an empty day, which is allowed and must not raise a message.
    exec(QStringLiteral("INSERT INTO \"T_HissuPattern\" (\"No\", \"d1\", \"d2\") VALUES (1, ?1, ?2), (2, ?2, 0)"),
         {bit(夜), bit(明)});
    put("T_基本設定", "連続勤務日数上限", 5);
    put("T_基本設定", "Fazy_連続勤務日数", 1);
    put("T_基本設定", "連続休み日数上限", 4);
    LogAnalyze(QStringLiteral("start"), Value(), true);
    ReadPrimeData();
    連続条件読込();
    const RosterModel& m = gModel;
    EXPECT_EQ(cellInt(m.DayBefore_Table[4]), bit(日));
    ASSERT_EQ(m.Kinsi_Cnt, 3);
    // Rows in No order; column 0 the entries in use, 20 the No.
    EXPECT_EQ(cellInt(m.Kinsi_Table(1, 0)), 0);
    EXPECT_EQ(cellInt(m.Kinsi_Table(2, 20)), 2);
    // Column 1 holds the length and the days follow from column 2, so d1 is in column 2, d2 in
    // column 3 and d7 in column 8.
    EXPECT_EQ(cellInt(m.Kinsi_Table(2, 0)), 3);
    EXPECT_EQ(cellInt(m.Kinsi_Table(2, 1)), 3);
    EXPECT_EQ(cellInt(m.Kinsi_Table(2, 2)), AllShiftsMask());
    EXPECT_EQ(cellInt(m.Kinsi_Table(2, 3)), bit(夜));
    EXPECT_EQ(cellInt(m.Kinsi_Table(2, 8)), 999) << "d7 keeps 999";
    EXPECT_EQ(cellText(m.Kinsi_Table(2, 11)), QStringLiteral("2"));
    EXPECT_EQ(cellInt(m.Kinsi_Table(3, 0)), 1) << "a row of rest days with a length is in use";
    EXPECT_EQ(m.Hissu_Cnt, 2);
    EXPECT_EQ(gSettings.連続勤務日数上限, 5);
    EXPECT_EQ(gSettings.Fazy_連続勤務日数, 1);
    const QString log = ReadLogAnalyze();
    // Shift 1 was stored with an empty mask and is not counted, so the log reports 1 kind with a
    // next-day rule and not 2.
    for (const char* line : {"連続不可勤務\t1 種の設定有", "連続勤務上限\t5 日", "　一日超過許可\tTrue", "連続休み上限\t4 日",
                             "連続勤務禁止パターン\t2 種", "連続勤務必須パターン\t2 種"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(ui_.messages().empty()) << "the chain ending in an empty day is valid";
}

TEST_F(ConditionLoaderTest, ImpossibleShiftsByNumberAndByWeekday)
{
    put("T_設定値", "フラグNo基準", 1);
    impossible(105, 3, bit(日) | bit(早));  // numbers 1 and 2 sit at positions 2 and 1
    impossible(105, 31, bit(日));
    impossible(110, 3, bit(日));             // excluded member
    ReadPrimeData();
    個人情報読込();
    個人禁止条件読込();
    const int r5 = MemberIndexOfId(105);
    EXPECT_TRUE(IsFlagNoBase());
    // Stored by number, 日 and 早 are bits 1 and 2. By position 日 moves to bit 2 and 早 to bit 1,
    // which together give 3 again.
    EXPECT_EQ(gModel.Fuka_Table(r5, 3), 3);
    put("T_設定値", "フラグNo基準", 0);
    // With the setting at 0 the stored mask is taken over unchanged.
    個人禁止条件読込();
    EXPECT_EQ(gModel.Fuka_Table(r5, 3), bit(日) | bit(早));

    // Stored by weekday: the period starts on a Saturday (W = 7), so stored
    // day 7 is day 1.
    put("T_PrimeData", "不可予約_曜日固定", 1);
    put("T_PrimeData", "条件開始曜日_不可", 1);
    exec(QStringLiteral("DELETE FROM \"T_Work_不可\""));
    // Stored day 7 moves back by 6 to day 1. Stored day 6 would land on day 0, before the period,
    // and is dropped.
    impossible(105, 7, bit(日));
    impossible(105, 6, bit(早));
    個人禁止条件読込();
    EXPECT_EQ(gModel.Fuka_Table(r5, 1), bit(日));
    // The remaining days stay empty, so a stored weekday is not repeated in the following weeks.
    for (int d = 2; d <= 30; ++d) EXPECT_EQ(gModel.Fuka_Table(r5, d), 0);
    // Reservations follow the same storage.
    reserve(105, 7, 日);
    reserve(105, 3, 早);
    // The argument is the start index. With 1, day 1 is already part of the creation and its
    // reservation goes into the grid as well.
    個人予約条件読込(1);
    EXPECT_EQ(gModel.Reserve_Table(r5, 1), 日);
    EXPECT_EQ(gModel.Time_Table(r5, 1), 日);
    for (int d = 2; d <= 30; ++d) EXPECT_EQ(gModel.Reserve_Table(r5, d), 0);
}

TEST_F(ConditionLoaderTest, AssignableShiftList)
{
    ReadPrimeData();
    // Entry 0 leads the list, followed by the working kinds in table order; the rest kinds 明 and 公
    // are left out.
    EXPECT_EQ(割当勤務リスト作成(), (std::vector<qint32>{0, 早, 日, 3, 夜, 半, 7}));
    put("T_基本設定", "割当勤務", true);
    put("T_基本設定", "勤務リスト", "1, 3.4,5, 9");
    // The field 3.4 is read as 3, 5 is dropped as a rest kind and 9 because no kind has that
    // number.
    EXPECT_EQ(割当勤務リスト作成(), (std::vector<qint32>{0, 日, 3}));
    put("T_基本設定", "勤務リスト", "101");
    // Text without a comma is read as one flag per table position: 101 takes positions 1 and 3,
    // which are 早 and number 3, and skips 日 at position 2.
    EXPECT_EQ(割当勤務リスト作成(), (std::vector<qint32>{0, 早, 3}));
    put("T_基本設定", "勤務リスト", "3");
    // As flags, a lone 3 selects nothing, so only entry 0 remains; a single kind cannot be named
    // by its number this way.
    EXPECT_EQ(割当勤務リスト作成(), (std::vector<qint32>{0}));
}

TEST_F(ConditionLoaderTest, ReadTimeTableAfterUserEditsLeavesTheClipboardAlone)
{
    ReadPrimeData();
    個人情報読込();
    QClipboard* clip = QGuiApplication::clipboard();
    // Reading the sheet through copy and paste would replace this text, which is compared at the
    // end.
    clip->setText(QStringLiteral("the user's text"));
    const int row1 = kFirstRow + MemberIndexOfId(101) - 1;
    const int row2 = kFirstRow + MemberIndexOfId(102) - 1;
    xlSheet->userEdit(row1, kFirstDayCol + 0, Value(QStringLiteral("夜")));
    xlSheet->userEdit(row1, kFirstDayCol + 1, Value(QStringLiteral("明")));
    xlSheet->userEdit(row1, kFirstDayCol + 2, Value(QStringLiteral("／")));
    xlSheet->userEdit(row1, kFirstDayCol + 3, Value(QStringLiteral("??")));
    xlSheet->userEdit(row1, kFirstDayCol + 4, Value(QStringLiteral("夜x")));  // a typo
    xlSheet->userEdit(row2, kFirstDayCol + 29, Value(QStringLiteral(" 半 ")));
    xlSheet->userEdit(row2, kNameCol, Value(QStringLiteral("夜")));  // the name column is no day
    gModel.Time_Table(MemberIndexOfId(102), 5) = 日;                 // replaced by the sheet's empty cell

    // Negative limits ask for the whole period, and the function writes the days it used back into
    // both variables.
    int from = -1, to = -1;
    ReadTimeTable(from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 30);
    const int m1 = MemberIndexOfId(101), m2 = MemberIndexOfId(102);
    // A slash, a typo and an untouched cell all become 0, while two question marks become 200.
    const qint32 line1[] = {夜, 明, 0, 200, 0, 0};
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(gModel.Time_Table(m1, d), line1[d - 1]) << "day " << d;
    EXPECT_EQ(gModel.Time_Table(m2, 30), 半);
    EXPECT_EQ(gModel.Time_Table(m2, 5), 0);
    EXPECT_EQ(gModel.Time_Table(m2, 0), 0);
    EXPECT_EQ(gModel.Member_Sum(m1, 夜), 1);
    EXPECT_EQ(gModel.Member_Sum(m1, 明), 1);
    EXPECT_EQ(gModel.Member_Sum(m1, 32), 3) << "night, the day after and the undecided cell";
    // Only the night is a working day here: 明 is a rest kind and the undecided cell has no shift
    // yet.
    EXPECT_EQ(gModel.Member_DaySum[static_cast<size_t>(m1)], 1);
    EXPECT_EQ(gModel.Member_Hours[static_cast<size_t>(m2)], 4);
    EXPECT_EQ(clip->text(), QStringLiteral("the user's text"));

    // Part of the period, without tallies.
    from = 2;
    to = 2;
    ReadTimeTable(from, to, true);
    // The 明 counted as 1 before is now 0, although its cell was read again. After this form a
    // caller has to recount before using the tallies.
    EXPECT_EQ(gModel.Member_Sum(m1, 明), 0);
    EXPECT_EQ(gModel.Time_Table(m1, 2), 明);
}

TEST_F(ConditionLoaderTest, ReservedCellsAndSwappedCellsOnTheSheet)
{
    ReadPrimeData();
    個人情報読込();
    gModel.Reserve_Table.redim(gModel.Mem_Rows + 1, gModel.Day_Cnt + 1, 0);
    const int r = MemberIndexOfId(101);
    gModel.Reserve_Table(r, 9) = 日;
    gModel.Reserve_Table(r, 10) = 夜;
    gModel.Reserve_Table(r, 30) = 公;
    xlSheet->setValue(kFirstRow + r - 1, kFirstDayCol + 11, Value(QStringLiteral("早")));
    // Writes from day 10 on, into the sheet and the grid. The reservation on day 9 lies before
    // that and must reach neither.
    WriteReservedToSheet(10);
    EXPECT_EQ(sheetText(101, 9), QString());
    EXPECT_EQ(gModel.Time_Table(r, 9), 0);
    EXPECT_EQ(sheetText(101, 10), QStringLiteral("夜"));
    EXPECT_EQ(sheetText(101, 12), QStringLiteral("早")) << "cells without a reservation keep their text";
    EXPECT_EQ(sheetText(101, 30), QStringLiteral("公"));
    EXPECT_EQ(gModel.Time_Table(r, 30), 公);

    const int r2 = MemberIndexOfId(102);
    gModel.Time_Table(r, 10) = 0;
    gModel.Time_Table(r2, 10) = 夜;
    // The grid already holds the swapped state; the call copies the two cells of that day to the
    // sheet, and the emptied one becomes blank.
    UpdateSwappedCells(r, r2, 10);
    EXPECT_EQ(sheetText(101, 10), QString());
    EXPECT_EQ(sheetText(102, 10), QStringLiteral("夜"));
    // Without the named range the cells cannot be located, and the call must return without
    // throwing.
    xlBook->removeName(QStringLiteral("Time_Table"));
    UpdateSwappedCells(r, r2, 10);  // errors are ignored
}

TEST_F(ConditionLoaderTest, HolidayFlagsAndTheirOverflow)
{
    exec(QStringLiteral("DELETE FROM \"T_休日リスト\""));
    // Days 7, 14, 21 and 28 get the flag 2. Day 31 is accepted even though the period has 30 days.
    for (int i = 1; i <= 31; ++i)
        exec(QStringLiteral("INSERT INTO \"T_休日リスト\" (\"日\", \"休日\") VALUES (?1, ?2)"), {i, i % 7 == 0 ? 2 : 0});
    gModel.Holiday_Flag.assign(33, 0);
    ScriptedUi strict;
    EXPECT_EQ(休日調査読込(), 0);
    EXPECT_EQ(gModel.Holiday_Flag[7], 2);
    EXPECT_EQ(gModel.Holiday_Flag[31], 0);
    exec(QStringLiteral("INSERT INTO \"T_休日リスト\" (\"日\", \"休日\") VALUES (32, 1)"));
    // Day 32 is beyond what a month can have. The load reports it in a message and still returns
    // 0.
    strict.answerMsg(answer::Ok, QStringLiteral("月日数オーバー"));
    EXPECT_EQ(休日調査読込(), 0);
    EXPECT_EQ(strict.messages().at(0).title, QStringLiteral("エラー発生"));
}

TEST_F(ConditionLoaderTest, UnavailableDaysPerMemberAndPerDay)
{
    ReadPrimeData();
    個人情報読込();
    put("T_PrimeData", "作成開始日", 21);
    // The 21st is the first day of the period, so the start index is 1; it is set by hand here.
    gModel.StartIdx = 1;
    // A day with all shifts impossible counts as a day off, which gives member 105 ten of them.
    for (int d = 1; d <= 10; ++d) impossible(105, d, AllShiftsMask());
    // A reserved rest kind counts as a day off and a reserved working shift does not, so member
    // 106 has one.
    reserve(106, 3, 公);
    reserve(106, 4, 日);
    std::vector<qint32> perMember, perDay;
    const qint32 total = CountOffDaysPerMember(perMember);
    // Raised to the planned days off when those are more.
    auto planned = [](qint32 id) {
        return static_cast<qint32>(cellInt(gModel.Member_Table(MemberIndexOfId(id), mcol::予定休み)));
    };
    EXPECT_EQ(perMember[static_cast<size_t>(MemberIndexOfId(105))], std::max<qint32>(10, planned(105)));
    EXPECT_EQ(perMember[static_cast<size_t>(MemberIndexOfId(106))], std::max<qint32>(1, planned(106)));
    // Element 0 holds the sum over the members, the same value the function returns.
    EXPECT_EQ(perMember[0], total);
    CountUnavailablePerDay(perDay);
    // On day 3 member 105 is blocked and member 106 has 公 reserved. On day 4 the reserved 日 leaves
    // 106 available, so 105 alone is counted.
    EXPECT_EQ(perDay[3], 2);
    EXPECT_EQ(perDay[4], 1);
    EXPECT_EQ(perDay[11], 0);
}

}  // namespace
}  // namespace ros::test
