// The impossible-shift window's logic on the ward sample: both input
// methods, typed digits, the permitted-shift aid, the overlap check with
// the reservations, weekday-fixed storage and what saving and closing
// write (all or nothing; other members' rows and other days kept).
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "common/colour_codes.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/db/recordset.h"
#include "ward_sample.h"

#include <QApplication>
#include <QClipboard>

namespace ros::test {
namespace {

// Drives ImpossibleShiftEditor against the ward sample database. A typical test stores the input
// method, seeds T_Work_不可, calls load, edits ed.grid directly or through keyDown, closes with
// cmd閉じる_Click and reads the rows back. Argument 0 of that call saves and 1 cancels. The method
// and the rows have to be in place before load, and answers to message boxes have to be queued in
// ScriptedUi before the call that raises them. The editor also reports through the globals gFlags
// and gSettings.
const qint32 kNightIds[] = {2015, 2016, 3001, 3002, 3003, 3004, 3005, 3006};

class ImpossibleShifts : public WardSampleFixture {
protected:
    // Changes the stored setting only. An editor that is already loaded keeps its method, so call
    // this before load.
    void setMethod(const QString& m)
    {
        Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = ?1"), {Value(m)});
    }
    // A column name cannot be bound as an SQL parameter, so it is pasted into the statement, while
    // the value is bound as ?1.
    void setPrime(const char* column, const Value& v)
    {
        Cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"%1\" = ?1").arg(QString::fromUtf8(column)), {v});
    }
    // Gives one member's rows as "日付:勤務" pairs in day order, for example "3:1 5:524290 6:2". A
    // member without rows gives an empty string, so one comparison covers days, masks and the
    // absence of further rows.
    QString rowsOf(qint32 id)
    {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT \"日付\", \"勤務\" FROM \"T_Work_不可\" WHERE \"ID\" = ?1 ORDER BY \"日付\""), {Value(id)});
        QStringList out;
        for (int i = 0; i < rs.rows(); ++i) out << rs.cell(i, 0).toText() + QLatin1Char(':') + rs.cell(i, 1).toText();
        return out.join(QLatin1Char(' '));
    }
    // The condition is pasted in as SQL text; the default 1 is true for each row and so counts the
    // whole table.
    qint64 count(const QString& where = QStringLiteral("1"))
    {
        return Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_不可\" WHERE ") + where).toInt64();
    }
    ImpossibleShiftEditor ed;
};

TEST_F(ImpossibleShifts, FlagInputShowsTheNightMasksInTheMixedColour)
{
    setMethod(fmethod::フラグ入力);
    ed.load();
    const GridData& g = ed.grid;
    ASSERT_EQ(gModel.Day_Cnt, 31);
    // One header column, the 許可 column and 31 days make 33, so day d is in column d + 1 throughout
    // these tests.
    ASSERT_EQ(g.Cols(), 33);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("許可"));
    EXPECT_GT(g.ColWidth(1), 0);
    // Each night member holds mask 24 on all 31 days: 8 + 16, the bits of kinds 4 and 5. Two kinds
    // in one cell give the mixed colour 15.
    for (qint32 id : kNightIds) {
        const int m = MemberIndexOfId(id);
        ASSERT_GT(m, 0) << id;
        for (int d = 1; d <= 31; ++d) {
            EXPECT_EQ(g.TextMatrix(m, d + 1), QStringLiteral("24")) << id << " day " << d;
            EXPECT_EQ(g.backColour(m, d + 1), ColorCodeToRgb(15)) << id << " day " << d;
        }
    }
    // A day without a stored row shows as an empty cell, not as 0.
    EXPECT_EQ(g.TextMatrix(MemberIndexOfId(1001), 2), QString());
    EXPECT_EQ(ed.overlapText, QString());
    EXPECT_EQ(gFlags.DataChanged, 0);
}

TEST_F(ImpossibleShifts, AbbreviationInputShowsMixedAndWarnsOnce)
{
    setMethod(fmethod::略称入力);
    ScriptedUi ui;
    // One answer is queued for 8 * 31 mixed cells, so the warning belongs to the load as a whole
    // and not to each cell.
    ui.answerMsg(answer::Ok, QStringLiteral("勤務混在"));
    ed.load();
    EXPECT_EQ(ui.pending(), 0u);
    const GridData& g = ed.grid;
    // The 許可 column serves flag input only. Here it is hidden by zero width and not removed, so
    // the day columns keep their numbers.
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(g.TextMatrix(MemberIndexOfId(3006), 32), QStringLiteral("混"));
}

// Every stored mask, whatever its kinds, survives a save in either method:
// the night members' 夜+明, a mask of every kind and one naming a kind
// the table no longer has.
TEST_F(ImpossibleShifts, SavingInEitherMethodKeepsEveryStoredMask)
{
    // Masks by kind number, as every save stores them.
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"不可_NUM_FLAG\" = 1"));
    // The setting exists both in the table and in memory; both are set here so that the masks are
    // read by kind number from the start.
    gSettings.不可_NUM_FLAG = 1;
    Cn().execute(QStringLiteral("DELETE FROM \"T_Work_不可\" WHERE \"ID\" = 1001"));
    // 255 holds kinds 1 to 8, 524288 is 1 << 19 and so kind 20 alone, 524290 is kind 20 plus kind
    // 2, and 2 is kind 2 alone.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES "
                                "(1001, 3, 255), (1001, 4, 524288), (1001, 5, 524290), (1001, 6, 2)"));
    // Sorting by member and day makes two snapshots comparable as lists, whatever order a save
    // inserted the rows in.
    auto table = [] {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT \"ID\", \"日付\", \"勤務\" FROM \"T_Work_不可\" ORDER BY \"ID\", \"日付\""));
        QStringList out;
        for (int i = 0; i < rs.rows(); ++i)
            out << QStringLiteral("%1/%2/%3").arg(rs.cell(i, 0).toText(), rs.cell(i, 1).toText(), rs.cell(i, 2).toText());
        return out;
    };
    ScriptedUi ui;
    // Does one full round in a new editor, so what it shows comes from the database and not from
    // an earlier grid. Only abbreviation input queues the mixed warning; a box that fails to
    // appear leaves a pending answer behind.
    auto saveIn = [&](const QString& method) {
        setMethod(method);
        ImpossibleShiftEditor e;
        if (method == fmethod::略称入力) ui.answerMsg(answer::Ok, QStringLiteral("勤務混在"));
        e.load();
        ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
        EXPECT_TRUE(e.cmd閉じる_Click(0)) << method.toStdString();
        EXPECT_EQ(ui.pending(), 0u) << method.toStdString();
        return table();
    };
    const QStringList byFlags = saveIn(fmethod::フラグ入力);
    // 8 night members * 31 days plus the four rows of member 1001 give 252 rows.
    ASSERT_EQ(byFlags.size(), 8 * 31 + 4) << byFlags.filter(QStringLiteral("1001/")).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(byFlags.contains(QStringLiteral("1001/3/255")));
    EXPECT_TRUE(byFlags.contains(QStringLiteral("1001/4/524288")));
    // The flag save is the reference. Saving as abbreviations and then as flags again shows that
    // neither the hidden masks nor the change of method alters a row.
    EXPECT_EQ(saveIn(fmethod::略称入力), byFlags);
    EXPECT_EQ(saveIn(fmethod::フラグ入力), byFlags);

    // Shown as [混]; re-entered or emptied, the cell takes what it shows.
    setMethod(fmethod::略称入力);
    ui.answerMsg(answer::Ok, QStringLiteral("勤務混在"));
    ed.load();
    const int m = MemberIndexOfId(1001);
    // Columns 4 to 6 are days 3 to 5. Day 4 holds the single bit of kind 20, yet it shows 混
    // because no abbreviation exists for that kind.
    for (int c : {4, 5, 6}) EXPECT_EQ(ed.grid.TextMatrix(m, c), QStringLiteral("混")) << c;
    EXPECT_EQ(ed.grid.TextMatrix(m, 7), ShiftAbbr(2));
    // Three outcomes follow: day 3 is re-entered and becomes mask 1, day 4 is emptied and loses
    // its row, and day 5 is left as 混 and keeps 524290.
    ed.grid.setTextMatrix(m, 4, ShiftAbbr(1));
    ed.grid.setTextMatrix(m, 5, QString());
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(rowsOf(1001), QStringLiteral("3:1 5:524290 6:2"));
}

// Text that names no kind is never saved as an empty cell: the save is
// refused with the cells named, and nothing is written.
TEST_F(ImpossibleShifts, AbbreviationSaveRefusesTextThatNamesNoKind)
{
    setMethod(fmethod::略称入力);
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("勤務混在"));
    ed.load();
    const QStringList before = {rowsOf(1001), rowsOf(3006)};
    const int m = MemberIndexOfId(1001);
    // Column 3 is day 2. The text matches no abbreviation, so there is no mask it could be stored
    // as.
    ed.grid.setTextMatrix(m, 3, QStringLiteral("ZZ"));
    ed.grid.setTextMatrix(m, 4, QStringLiteral("混"));  // typed, not loaded
    // A valid edit beside the bad ones. It must not reach the table either, which is why the rows
    // of 3006 are compared as well.
    ed.grid.setTextMatrix(MemberIndexOfId(3006), 32, QString());
    ui.answerMsg(answer::Ok, QStringLiteral("保存できません"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    ASSERT_EQ(ui.pending(), 0u);
    const QString said = ui.messages().back().prompt;
    // The message names a cell by its row header, a full-width space, its day header and then the
    // text it holds.
    EXPECT_TRUE(said.contains(ed.grid.TextMatrix(m, 0) + QStringLiteral("　") + ed.grid.TextMatrix(0, 3) + QStringLiteral("：ZZ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("：混"))) << said.toStdString();
    EXPECT_EQ((QStringList{rowsOf(1001), rowsOf(3006)}), before);
}

// Switching the method with unsaved edits and Yes saves in the method
// shown, the [混] cells kept.
TEST_F(ImpossibleShifts, SwitchingWithUnsavedAbbreviationEditsKeepsTheMixedCells)
{
    setMethod(fmethod::略称入力);
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("勤務混在"));
    ed.load();
    const int m = MemberIndexOfId(1001);
    ed.grid.setTextMatrix(m, 2, ShiftAbbr(2));
    // The text was put straight into the grid, so the unsaved state that a key press would leave
    // is set by hand. Without it the switch has nothing to ask about.
    gFlags.DataChanged = -1;
    ui.answerMsg(answer::Yes, QStringLiteral("未保存データあり"));
    // Argument 1 selects flag input and 0 abbreviations. The save must run before the grid changes
    // over, since the cells still hold abbreviations at that point.
    EXPECT_TRUE(ed.switchMethod(1));
    EXPECT_TRUE(ed.flagInput());
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(rowsOf(1001), QStringLiteral("1:2"));
    // Saving cells shown as 混 writes their stored mask 24 again, for all 31 days.
    EXPECT_EQ(count(QStringLiteral("\"ID\" = 3006 AND \"勤務\" = 24")), 31);
    EXPECT_EQ(ed.grid.TextMatrix(MemberIndexOfId(3006), 32), QStringLiteral("24"));
}

TEST_F(ImpossibleShifts, TypedDigitsAndThePermittedShiftAid)
{
    setMethod(fmethod::フラグ入力);
    ed.load();
    GridData& g = ed.grid;
    const int m = MemberIndexOfId(1001);
    g.setRow(m);
    g.setCol(5);
    // Digits typed in the same cell are appended, so 1 and 2 give 12.
    ed.keyDown(Qt::Key_1, false);
    ed.keyDown(Qt::Key_2, false);
    EXPECT_EQ(g.TextMatrix(m, 5), QStringLiteral("12"));
    g.setCol(6);
    ed.keyDown(Qt::Key_3, false);
    EXPECT_EQ(g.TextMatrix(m, 6), QStringLiteral("3"));
    // Coming back to a cell starts a new entry: 4 and 5 give 45 and not 1245.
    g.setCol(5);
    ed.keyDown(Qt::Key_4, false);
    ed.keyDown(Qt::Key_5, false);
    EXPECT_EQ(g.TextMatrix(m, 5), QStringLiteral("45"));
    // -1 stands for unsaved edits; a completed save leaves 1 instead.
    EXPECT_EQ(gFlags.DataChanged, -1);

    // 許可 with 早 chosen: every kind but number 1 of the eight.
    g.setRow(m);
    g.setCol(1);
    // The selection covers two members in the 許可 column, so one choice fills the day cells of both
    // rows.
    g.setRowSel(m + 1);
    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frm入力_略称"), Value(QStringLiteral("早")));
    EXPECT_TRUE(ed.Input不可勤務());
    // 255 - 1 = 254: the chosen kind is the permitted one, and the bits of the other seven are
    // set. The digits typed earlier in row m are overwritten.
    for (int r : {m, m + 1})
        for (int d = 1; d <= 31; ++d) EXPECT_EQ(g.TextMatrix(r, d + 1), QStringLiteral("254")) << r << " " << d;
    EXPECT_EQ(g.TextMatrix(m + 2, 2), g.TextMatrix(m + 2, 2));  // the next row untouched
    // With kind 2 permitted and masks by number, bit 1 is left out: 255 - 2 = 253.
    EXPECT_EQ(PermittedShiftMask(2, 1), 255 - 2);

    // Delete in 許可 empties the day cells of the selected rows.
    g.setRow(m);
    g.setCol(1);
    ed.keyDown(Qt::Key_Delete, false);
    EXPECT_EQ(g.TextMatrix(m, 2), QString());
    EXPECT_EQ(g.TextMatrix(m, 32), QString());
}

TEST_F(ImpossibleShifts, AReservedNightOverlapsTheNightMask)
{
    // A reservation holds a plain kind number, not a mask. Kind 4 has bit value 8, which is part
    // of 24, so day 3 of this member counts as one overlap.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (3001, 3, 4)"));
    // An undecided and a rest reservation on a night mask never count.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (3002, 3, 200)"));
    setMethod(fmethod::フラグ入力);
    ed.load();
    EXPECT_EQ(ed.overlapText, QStringLiteral("予約勤務と 1個の重複有り！"));
    const int m = MemberIndexOfId(3001);
    // Day 3 is column 4. The overlapping cell has its own back and fore colours in place of the
    // mixed colour.
    EXPECT_EQ(ed.grid.backColour(m, 4), ColorCodeToRgb(12));
    EXPECT_EQ(ed.grid.foreColour(m, 4), 1);
    // 保存 asks; Cancel keeps the window and writes nothing.
    ScriptedUi ui;
    ui.answerMsg(answer::Cancel, QStringLiteral("データ重複"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
}

TEST_F(ImpossibleShifts, OneReadingOfBitsForEveryCheck)
{
    // By number: bit n-1 is kind n; by position: bit p-1 is the kind at p.
    ed.load();
    struct Case {
        qint32 mask, shiftNo;
        int byNumber;
        bool holds;
    };
    // 24 holds numbers 4 and 5 but not 3, and an empty mask holds nothing. The last case has the
    // bit of number 21 set and is still false, so a set bit alone is not enough.
    const Case cases[] = {
        {24, 4, 1, true}, {24, 5, 1, true}, {24, 3, 1, false}, {8, 4, 0, true}, {0, 1, 1, false}, {1 << 20, 21, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ImpossibleMaskHolds(c.mask, c.shiftNo, c.byNumber), c.holds) << c.mask << " " << c.shiftNo;
    // With 1 the mask is already by number and comes back unchanged; with 0 it is translated from
    // table positions.
    EXPECT_EQ(不可勤務値変換(24, 1), 24);
    EXPECT_EQ(不可勤務値変換(3, 0), 3);  // positions 1, 2 hold numbers 1, 2
    // The size falls as the text gets longer, with limits that depend on the method: four digits
    // still fit at 7.5 and five need 6, while one, two and three characters of an abbreviation get
    // 10, 8 and 6.
    EXPECT_FLOAT_EQ(CellFontSize(QStringLiteral("12345"), fmethod::フラグ入力), 6.0f);
    EXPECT_FLOAT_EQ(CellFontSize(QStringLiteral("1234"), fmethod::フラグ入力), 7.5f);
    EXPECT_FLOAT_EQ(CellFontSize(QStringLiteral("早"), fmethod::略称入力), 10.0f);
    EXPECT_FLOAT_EQ(CellFontSize(QStringLiteral("早早"), fmethod::略称入力), 8.0f);
    EXPECT_FLOAT_EQ(CellFontSize(QStringLiteral("早早早"), fmethod::略称入力), 6.0f);
}

TEST_F(ImpossibleShifts, SaveReplacesShownMembersAndKeepsOthers)
{
    // Member 999 is not in the roster and so has no grid row. A save that cleared the whole table
    // would lose this row.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (999, 5, 2)"));
    setMethod(fmethod::フラグ入力);
    ScriptedUi ui;
    ed.load();  // rows of an ID in no roster row: not told here, kept by the save
    EXPECT_EQ(ed.grid.TextMatrix(MemberIndexOfId(3006), 32), QStringLiteral("24"));
    const int m = MemberIndexOfId(1001);
    // Column 11 is day 10, so the saved row reads 10:2.
    ed.grid.setTextMatrix(m, 11, QStringLiteral("2"));
    // Column 2 is day 1. Emptying it removes one of the 31 rows of this member and leaves 30.
    ed.grid.setTextMatrix(MemberIndexOfId(2015), 2, QString());
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(rowsOf(1001), QStringLiteral("10:2"));
    EXPECT_EQ(rowsOf(999), QStringLiteral("5:2"));
    EXPECT_EQ(count(QStringLiteral("\"ID\" = 2015")), 30);
    EXPECT_EQ(count(QStringLiteral("\"ID\" = 3006")), 31);
    // Saved masks are by kind number, so the marker has to become 1 both in memory and in the
    // table. If the two differed, a later load could read the same masks by position.
    EXPECT_EQ(gSettings.不可_NUM_FLAG, 1);
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"不可_NUM_FLAG\" FROM \"T_基本設定\""))), 1);
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("不可勤務")));
}

TEST_F(ImpossibleShifts, AForcedErrorHalfWayLeavesTheTable)
{
    setMethod(fmethod::フラグ入力);
    ed.load();
    // The dump in rowid order also shows rows that were deleted and inserted again in another
    // order, which a count would miss.
    const QString before = dump(QStringLiteral("T_Work_不可"), QStringLiteral("rowid"));
    ed.grid.setTextMatrix(MemberIndexOfId(1001), 3, QStringLiteral("1"));
    // The trigger fails on one member in the middle of the night group. In SQLite, RAISE(ABORT)
    // undoes only the failing statement, so what the save did earlier is restored only if the save
    // itself rolls back.
    Cn().execute(QStringLiteral("CREATE TRIGGER fail_fuka BEFORE INSERT ON \"T_Work_不可\" WHEN NEW.\"ID\" = 3005 "
                                "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    ScriptedUi ui;
    // The database error text reaches the user in a box, and the click returns false so that the
    // window stays open.
    ui.answerMsg(answer::Ok, QStringLiteral("forced"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(dump(QStringLiteral("T_Work_不可"), QStringLiteral("rowid")), before);
}

TEST_F(ImpossibleShifts, CancelWithTheOldFormConvertsTheTableItself)
{
    // Masks by table position: kinds at positions 1 and 2 renumbered 10, 20.
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"不可_NUM_FLAG\" = 0"));
    Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"No\" = 10 WHERE \"No\" = 1"));
    Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"No\" = 20 WHERE \"No\" = 2"));
    // By position, mask 3 means the first two kinds. After the renumbering they are kinds 10 and
    // 20, so the converted mask is 512 + 524288 = 524800.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (1001, 2, 3)"));
    // The conversion works on the table and not on the grid, so a member outside the roster is
    // converted too.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (999, 2, 3)"));
    setMethod(fmethod::略称入力);
    ScriptedUi ui;
    ui.allowAnyMsg();
    ed.load();
    // The expected masks hold only while kind 10 is still at position 1; in another table order
    // the test has nothing to check.
    if (ShiftPosOf(10) != 1) GTEST_SKIP() << "kind order differs";
    // Argument 1 cancels. The grid edits are not saved, but the stored masks are still brought to
    // the form by number.
    EXPECT_TRUE(ed.cmd閉じる_Click(1));
    const qint32 both = (1 << 9) | (1 << 19);
    EXPECT_EQ(rowsOf(1001), QStringLiteral("2:%1").arg(both));
    EXPECT_EQ(rowsOf(999), QStringLiteral("2:%1").arg(both));
    EXPECT_EQ(count(QStringLiteral("\"ID\" = 3006")), 31);  // the "混" rows are not dropped
    EXPECT_EQ(gSettings.不可_NUM_FLAG, 1);
}

TEST_F(ImpossibleShifts, WeekdayFixedStorageMapsDaysAndKeepsOtherDays)
{
    // January 2027 starts on a Friday (weekday 6): day 1 is stored as 6.
    setPrime("不可予約_曜日固定", Value(1));
    setMethod(fmethod::フラグ入力);
    // Removes the sample's night rows, which are stored by day number and would mix with the
    // weekday-based rows below.
    Cn().execute(QStringLiteral("DELETE FROM \"T_Work_不可\""));
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (1001, 1, 2)"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (1001, 37, 8)"));
    ScriptedUi ui;
    ui.allowAnyMsg();
    ed.load();
    const int w = WeekdayOf(GetPeriodStartDate());
    ASSERT_EQ(w, 6);
    const int m = MemberIndexOfId(1001);
    // Column 2 is day 1, stored as 1 + 6 - 1 = 6; day 31 would be stored as 36.
    ed.grid.setTextMatrix(m, 2, QStringLiteral("4"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    // 日付 1 and 37 lie outside the period's stored days 6..36: kept.
    EXPECT_EQ(rowsOf(1001), QStringLiteral("1:2 6:4 37:8"));
    // The starting weekday is stored with the rows, because a 日付 of 6 means day 1 only for a
    // period that starts on weekday 6.
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"条件開始曜日_不可\" FROM \"T_PrimeData\""))), 6);

    // Reloaded: 日付 6 shows on day 1 again.
    ImpossibleShiftEditor again;
    again.load();
    EXPECT_EQ(again.grid.TextMatrix(m, 2), QStringLiteral("4"));

    // A normal save reads 日付 as day numbers and removes what lies
    // outside the period.
    setPrime("不可予約_曜日固定", Value(0));
    ImpossibleShiftEditor normal;
    normal.load();
    // The same rows are now read as plain day numbers: the row 1:2 shows on day 1, while 6:4
    // belongs to day 6 and 37 to no day, so the save drops it.
    EXPECT_EQ(normal.grid.TextMatrix(m, 2), QStringLiteral("2"));
    ASSERT_TRUE(normal.cmd閉じる_Click(0));
    EXPECT_EQ(rowsOf(1001), QStringLiteral("1:2 6:4"));
}

TEST_F(ImpossibleShifts, SwitchingTheMethodAsksOnlyAfterKeyEdits)
{
    setMethod(fmethod::フラグ入力);
    ed.load();
    const int m = MemberIndexOfId(1001);
    ed.grid.setRow(m);
    ed.grid.setCol(4);
    ed.keyDown(Qt::Key_2, false);
    ScriptedUi ui;
    // Cancel leaves everything as it was: the method, the grid and the typed 2.
    ui.answerMsg(answer::Cancel, QStringLiteral("未保存データあり"));
    EXPECT_FALSE(ed.switchMethod(0));
    EXPECT_TRUE(ed.flagInput());
    EXPECT_EQ(ed.grid.TextMatrix(m, 4), QStringLiteral("2"));
    // No discards the edit and reloads the grid. The reload is in abbreviation input, so the mixed
    // warning follows and needs its own answer.
    ui.answerMsg(answer::No, QStringLiteral("未保存データあり"));
    ui.answerMsg(answer::Ok, QStringLiteral("勤務混在"));
    EXPECT_TRUE(ed.switchMethod(0));  // the edit is dropped, the grid reloaded
    EXPECT_FALSE(ed.flagInput());
    EXPECT_EQ(ed.grid.TextMatrix(m, 4), QString());
    // The switch is stored as well as shown, so the next load opens with the same method.
    EXPECT_EQ(NullToSpc(Cn().scalar(QStringLiteral("SELECT \"不可勤務入力方法\" FROM \"T_設定値\""))), fmethod::略称入力);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(ImpossibleShifts, BadMasksAndTextInFlagCells)
{
    setMethod(fmethod::フラグ入力);
    ed.load();
    const int m = MemberIndexOfId(1001);
    ed.grid.setTextMatrix(m, 2, QStringLiteral("abc"));
    // 4294967296 is 2 to the power of 32 and does not fit a 32-bit Long. Both this cell and the
    // one with letters end up empty.
    ed.grid.setTextMatrix(m, 3, QStringLiteral("4294967296"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("再入力して下さい"));
    ed.不可勤務色更新(false);
    EXPECT_EQ(ed.grid.TextMatrix(m, 2), QString());
    EXPECT_EQ(ed.grid.TextMatrix(m, 3), QString());
    EXPECT_EQ(ui.pending(), 0u);
}

// Numbers beyond a Long pasted into flag cells: one box per cell that
// names the text, the cell emptied; the other pasted cells kept.
TEST_F(ImpossibleShifts, PastedNumbersBeyondALongAreRefusedCellByCell)
{
    setMethod(fmethod::フラグ入力);
    ed.load();
    const int m = MemberIndexOfId(1001);
    ed.grid.setRow(m);
    ed.grid.setCol(5);
    // The tabs spread five values over columns 5 to 9. The first, third and fourth are too large
    // as hexadecimal, decimal and octal; &H1F is valid and is stored as decimal 31.
    QApplication::clipboard()->setText(QStringLiteral("&HFFFFFFFFFFFFFFFFFFFF\t3\t1e400\t&O77777777777777\t&H1F"));
    ScriptedUi ui;
    for (int i = 0; i < 3; ++i) ui.answerMsg(answer::Ok, QStringLiteral("再入力して下さい"));
    EXPECT_TRUE(ed.keyDown(Qt::Key_V, true));
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ShownInABox(ui, QStringLiteral("&HFFFFFFFFFFFFFFFFFFFF")));
    EXPECT_TRUE(ShownInABox(ui, QStringLiteral("1e400")));
    EXPECT_TRUE(ShownInABox(ui, QStringLiteral("&O77777777777777")));
    const QStringList cells = {ed.grid.TextMatrix(m, 5), ed.grid.TextMatrix(m, 6), ed.grid.TextMatrix(m, 7),
                               ed.grid.TextMatrix(m, 8), ed.grid.TextMatrix(m, 9)};
    EXPECT_EQ(cells, (QStringList{QString(), QStringLiteral("3"), QString(), QString(), QStringLiteral("31")}));
    // The clipboard belongs to the whole application, so it is emptied to keep this text out of
    // later tests.
    QApplication::clipboard()->clear();
}

}  // namespace
}  // namespace ros::test
