// The planned days-off window's logic on the ward sample: what it shows,
// typing and the totals, the mode switch, what a save writes (all or
// nothing, other members' rows kept) and the DataChanged it leaves its
// caller.
#include "common/state.h"
#include "editors/conditions/planned_days_off_editor.h"
#include "model/lookups.h"
#include "platform/os/value_utils.h"
#include "platform/db/recordset.h"
#include "ward_sample.h"

#include <QtGlobal>

namespace ros::test {
namespace {

// Each test gets its own editor, built before the ward sample is set up, so a test that needs the
// ward's figures calls load() itself. The results are read in three places: the editor's grid and
// totals, the global flags and settings, and the tables through stored() or dump().
class PlannedDaysOff : public WardSampleFixture {
protected:
    // Gives "planned|tolerance" straight from the table, past the editor. "none" means no row at
    // all, which differs from a row with empty fields: "0|" is a planned figure of 0 with an empty
    // tolerance.
    QString stored(qint32 id)
    {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT \"予定休み数\", \"許容日数\" FROM \"T_Work_予定休み数\" WHERE \"Id\" = ?1"), {Value(id)});
        if (rs.rows() == 0) return QStringLiteral("none");
        return rs.cell(0, 0).toText() + QLatin1Char('|') + rs.cell(0, 1).toText();
    }
    // The keys go to the grid's current cell or block, so set row and column first.
    void type(std::initializer_list<int> keys)
    {
        for (int k : keys) ed.keyDown(k);
    }
    PlannedDaysOffEditor ed;
};

TEST_F(PlannedDaysOff, WardShowsFiguresComplementsAndTotals)
{
    ed.load();
    const GridData& g = ed.grid;
    ASSERT_EQ(gModel.Mem_Cnt, 30);
    // One header row and 30 members: grid row r is member index r, which the other tests rely on.
    ASSERT_EQ(g.Rows(), 31);
    ASSERT_EQ(g.Cols(), 7);
    const int days = gModel.Day_Cnt;
    int planned = 0;
    for (int r = 1; r <= 30; ++r) {
        const int v = g.TextMatrix(r, pdcol::日数).toInt();
        EXPECT_TRUE(v == 12 || v == 13) << r;
        EXPECT_EQ(g.TextMatrix(r, pdcol::許容), QStringLiteral("1")) << r;
        // The complement is the days of the month less the planned figure: 12 days off in a 31-day
        // month leave 19.
        EXPECT_EQ(g.TextMatrix(r, pdcol::補数).toInt(), days - v) << r;
        EXPECT_EQ(g.TextMatrix(r, pdcol::要求).toInt(), days) << r;
        // The running figure is the earlier total in 過計 plus this month's complement.
        EXPECT_EQ(g.TextMatrix(r, pdcol::累計).toDouble(), g.TextMatrix(r, pdcol::過計).toDouble() + days - v) << r;
        planned += v;
    }
    EXPECT_TRUE(g.TextMatrix(1, pdcol::氏名).startsWith(QStringLiteral("  1  ")));
    EXPECT_EQ(g.TextMatrix(0, pdcol::補数), QStringLiteral("勤務"));
    EXPECT_EQ(ed.sums[pdcol::日数], QString::number(planned));
    EXPECT_EQ(ed.sums[pdcol::許容], QStringLiteral("30"));
    EXPECT_EQ(ed.sums[pdcol::補数], QString::number(30 * days - planned));
    EXPECT_EQ(ed.sums[pdcol::要求], QString::number(30 * days));
    EXPECT_TRUE(ed.workDaysText.startsWith(QStringLiteral("必要人員数 ")));
    // The label with its blank is six characters long; the number starts after it.
    EXPECT_GT(ed.workDaysText.mid(6).toInt(), 0);
    EXPECT_EQ(g.backColour(1, pdcol::補数), 0xF0F0F0);
    // Filling the grid must not count as an edit.
    EXPECT_EQ(gFlags.DataChanged, 0);
}

TEST_F(PlannedDaysOff, TypedDigitsBuildAFigureInTheCellTypedIntoLast)
{
    ed.load();
    GridData& g = ed.grid;
    g.setRow(1);
    g.setCol(pdcol::日数);
    // The first digit replaces the loaded figure and the second is appended, giving "12" rather
    // than a longer number.
    type({Qt::Key_1, Qt::Key_2});
    EXPECT_EQ(g.TextMatrix(1, pdcol::日数), QStringLiteral("12"));
    // -1 marks edits not yet saved; a save leaves 1 instead.
    EXPECT_EQ(gFlags.DataChanged, -1);
    g.setRow(2);
    type({Qt::Key_3});
    EXPECT_EQ(g.TextMatrix(2, pdcol::日数), QStringLiteral("3"));
    g.setRow(1);
    // Row 1 was left for row 2 in between, so the 4 starts a new figure. Had the editor still been
    // appending, the cell would read "124".
    type({Qt::Key_4});
    EXPECT_EQ(g.TextMatrix(1, pdcol::日数), QStringLiteral("4"));
    type({Qt::Key_5, Qt::Key_Backspace});
    EXPECT_EQ(g.TextMatrix(1, pdcol::日数), QStringLiteral("4"));
    // The complement follows each key at once, without a reload.
    EXPECT_EQ(g.TextMatrix(1, pdcol::補数).toInt(), gModel.Day_Cnt - 4);
    // A block: the digit and Delete reach every selected cell.
    g.setRow(3);
    // The block covers rows 3 to 5 of the planned column, which is still the current one.
    g.setRowSel(5);
    type({Qt::Key_7});
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(g.TextMatrix(r, pdcol::日数), QStringLiteral("7"));
    type({Qt::Key_Delete});
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(g.TextMatrix(r, pdcol::日数), QString());
    // An empty figure counts as 0, so the complement is the whole month.
    EXPECT_EQ(g.TextMatrix(3, pdcol::補数).toInt(), gModel.Day_Cnt);
    // Enter from the last row of column 2 goes to column 3, which takes no input.
    g.setRow(30);
    g.setCol(pdcol::許容);
    type({Qt::Key_Return});
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), pdcol::補数);
    const QString before = g.TextMatrix(1, pdcol::補数);
    // A key the column does not take returns false and leaves the cell as it was.
    EXPECT_FALSE(ed.keyDown(Qt::Key_9));
    EXPECT_EQ(g.TextMatrix(1, pdcol::補数), before);
}

TEST_F(PlannedDaysOff, ColumnTotalsRoundHalfEvenAndShowOnlyAboveZero)
{
    struct Case {
        std::vector<const char*> cells;
        const char* total;
    };
    // The sum is rounded after each cell, not once at the end, and a half goes to the even number:
    // 2.5 becomes 2, and adding 0 keeps it there. Text that is no number counts as 0, and a total
    // of zero or less shows as empty, as with -3 and 1.
    const Case cases[] = {
        {{"", ""}, ""},
        {{"0.5"}, ""},            // 0.5 rounds to 0
        {{"1.5", "1"}, "3"},      // 2, then 3
        {{"2.5", "0"}, "2"},
        {{"-3", "1"}, ""},
        {{"30000", "30000"}, "32767"},  // held at the 16-bit bound
        {{"abc", "4"}, "4"},
    };
    for (const Case& c : cases) {
        GridData g(static_cast<int>(c.cells.size()) + 1, 2);
        for (size_t i = 0; i < c.cells.size(); ++i) g.setTextMatrix(static_cast<int>(i) + 1, 1, QString::fromUtf8(c.cells[i]));
        EXPECT_EQ(ColumnTotalText(g, 1, 1, g.Rows() - 1), QString::fromUtf8(c.total)) << c.cells.size() << c.total;
    }
    // A tolerance is capped at 31; zero and text that is no number are stored as empty.
    EXPECT_EQ(ToleranceToStore(QStringLiteral("40")), QStringLiteral("31"));
    EXPECT_EQ(ToleranceToStore(QStringLiteral("0")), QString());
    EXPECT_EQ(ToleranceToStore(QStringLiteral("x")), QString());
    EXPECT_EQ(ToleranceToStore(QStringLiteral("2")), QStringLiteral("2"));
}

TEST_F(PlannedDaysOff, SaveWritesShownMembersSettingsAndKeepsOthers)
{
    // A member not in the roster now keeps his row.
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\", \"許容日数\") VALUES (999, 9, '2')"));
    ed.load();
    GridData& g = ed.grid;
    const qint32 id1 = MemberIdOf(1), id2 = MemberIdOf(2);
    // Three edge figures for the save: a tolerance above the cap, an empty planned figure and a
    // tolerance of 0.
    g.setTextMatrix(1, pdcol::許容, QStringLiteral("40"));
    g.setTextMatrix(2, pdcol::日数, QString());
    g.setTextMatrix(2, pdcol::許容, QStringLiteral("0"));
    // The mode switch renames the window and the complement column, which now shows days off.
    ed.setWorkDaysMode(true);
    EXPECT_EQ(ed.caption, QStringLiteral("予定勤務日数"));
    EXPECT_EQ(g.TextMatrix(0, pdcol::補数), QStringLiteral("休み"));
    ed.retryText = QStringLiteral("5");
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(stored(id1).section(QLatin1Char('|'), 1), QStringLiteral("31"));
    // The empty planned figure is stored as 0, the zero tolerance as empty text.
    EXPECT_EQ(stored(id2), QStringLiteral("0|"));
    EXPECT_EQ(stored(999), QStringLiteral("9|2"));
    // The 30 members shown and the kept row of ID 999 make 31.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_予定休み数\"")).toText(), QStringLiteral("31"));
    // The save must reach both the settings in memory and their tables, and the two settings live
    // in different tables.
    EXPECT_EQ(gSettings.予定休み日数区分, 1);
    EXPECT_EQ(gSettings.許容適用再試行回数, 5);
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"予定休み日数区分\" FROM \"T_基本設定\""))), 1);
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"許容適用再試行回数\" FROM \"T_設定値\""))), 5);

    // Reopened: the mode comes back checked, the empty figure shows empty.
    PlannedDaysOffEditor again;
    again.load();
    EXPECT_TRUE(again.workDaysMode);
    EXPECT_EQ(again.grid.TextMatrix(1, pdcol::許容), QStringLiteral("31"));
    // The stored 0 is shown as an empty cell, so saving and loading again gives back what was
    // typed.
    EXPECT_EQ(again.grid.TextMatrix(2, pdcol::日数), QString());
    EXPECT_EQ(again.grid.TextMatrix(2, pdcol::許容), QString());
    EXPECT_EQ(again.retryText, QStringLiteral("5"));
}

TEST_F(PlannedDaysOff, AForcedErrorHalfWayLeavesTableAndSettings)
{
    ed.load();
    const QString before = dump(QStringLiteral("T_Work_予定休み数"), QStringLiteral("Id"));
    // The ward's figures are 12 and 13, so a 5 in every row makes even a partly written table
    // differ from the dump.
    for (int r = 1; r <= 30; ++r) ed.grid.setTextMatrix(r, pdcol::日数, QStringLiteral("5"));
    ed.setWorkDaysMode(true);
    // The insert for member 20 of 30 fails inside the database. Whatever the save wrote before
    // that has to be rolled back, and the error's own text must reach the box.
    Cn().execute(QStringLiteral("CREATE TRIGGER fail_pd BEFORE INSERT ON \"T_Work_予定休み数\" WHEN NEW.\"Id\" = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'forced'); END")
                     .arg(MemberIdOf(20)));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("forced"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(dump(QStringLiteral("T_Work_予定休み数"), QStringLiteral("Id")), before);
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"予定休み日数区分\" FROM \"T_基本設定\""))), 0);
    // The setting in memory must stay too, or it would no longer match the table after a failed
    // save.
    EXPECT_EQ(gSettings.予定休み日数区分, 0);
}

// DataChanged is shared with the caller. load() sets it to 0 for the editor's own use, a confirmed
// or unasked cancel puts the caller's value back, and a save leaves 1. With -1 before, a cancel
// therefore ends at -1 and a save at 1.
TEST_F(PlannedDaysOff, TheCallerFindsItsOwnStateUnlessSaved)
{
    struct Case {
        const char* name;
        qint32 callerBefore;
        bool edit;      // type a digit
        bool modeOnly;  // switch the mode
        int button;     // 0 保存, 1 キャンセル
        int answerGiven;  // 0: no question
        bool unloads;
        qint32 callerAfter;
    };
    const Case cases[] = {
        {"CancelUntouched", -1, false, false, 1, 0, true, -1},
        {"CancelUntouchedZero", 0, false, false, 1, 0, true, 0},
        {"CancelEditedConfirmed", -1, true, false, 1, answer::Ok, true, -1},
        {"CancelEditedRefused", -1, true, false, 1, answer::Cancel, false, -1},
        {"ModeSwitchAsks", 0, false, true, 1, answer::Ok, true, 0},
        {"Saved", -1, true, false, 0, answer::Ok, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to come before load(), which is where the caller's value is replaced.
        gFlags.DataChanged = c.callerBefore;
        PlannedDaysOffEditor e;
        e.load();
        EXPECT_EQ(gFlags.DataChanged, 0);
        if (c.edit) {
            e.grid.setRow(1);
            e.grid.setCol(pdcol::日数);
            e.keyDown(Qt::Key_1);
        }
        // Switching the mode alone counts as a change, so キャンセル asks.
        if (c.modeOnly) e.setWorkDaysMode(true);
        ScriptedUi ui;
        if (c.answerGiven)
            ui.answerMsg(c.answerGiven, c.button == 0 ? QStringLiteral("保存完了") : QStringLiteral("変更を保存せずに終了しますか？"));
        EXPECT_EQ(e.cmd閉じる_Click(c.button), c.unloads);
        if (c.unloads) EXPECT_EQ(gFlags.DataChanged, c.callerAfter);
        else EXPECT_EQ(gFlags.DataChanged, -1);  // still open with its edits
        // Nothing pending means that the expected box really came up.
        EXPECT_EQ(ui.pending(), 0u);
    }
}

TEST_F(PlannedDaysOff, ListInputWritesTheChosenNumberInFiguresOnly)
{
    ed.load();
    GridData& g = ed.grid;
    g.setRow(4);
    g.setCol(pdcol::日数);
    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frm入力_リスト"), Value(QStringLiteral("9")));
    EXPECT_TRUE(ed.予定休み数入力());
    EXPECT_EQ(g.TextMatrix(4, pdcol::日数), QStringLiteral("9"));
    EXPECT_EQ(gFlags.DataChanged, -1);
    // The list offers one entry more than the month has days, 32 for a 31-day month.
    EXPECT_EQ(gDialog.InputFields.size(), gModel.Day_Cnt + 1);
    g.setCol(pdcol::要求);
    EXPECT_FALSE(ed.予定休み数入力());  // no question asked outside columns 1 and 2
}

TEST_F(PlannedDaysOff, NoMembersLeavesHeaderOnlyAndSaveWritesNoRows)
{
    ed.load();
    // The member count and the grid are cut down by hand after the load to the state an empty
    // roster would give.
    gModel.Mem_Cnt = 0;
    ed.grid.setRows(1);
    ed.Calc予定休み合計();
    for (int c = 1; c < pdcol::Count; ++c) EXPECT_EQ(ed.sums[c], QString()) << c;
    const QString before = dump(QStringLiteral("T_Work_予定休み数"), QStringLiteral("Id"));
    // The save is called directly rather than through the button, so no box is scripted. The rows
    // already stored must survive it.
    EXPECT_TRUE(ed.Save予定休み数());
    EXPECT_EQ(dump(QStringLiteral("T_Work_予定休み数"), QStringLiteral("Id")), before);
}

}  // namespace
}  // namespace ros::test
