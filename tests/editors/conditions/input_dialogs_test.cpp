// The five input dialogs answered through the UI seam: what each writes
// into its target grid (and the marked cells), what Esc and Cancel leave.
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/input_dialogs.h"
#include "common/colour_codes.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

// Runs the input dialogs without a window: ScriptedUi hands over the answer queued under a
// dialog's form name, and the open function turns it into cell text. The fixture points
// gDialog.InputTarget at its own 5 by 5 grid. A test selects a block, may mark further cells,
// fills gDialog.InputFields, queues the answers and only then opens the dialog. Results are read
// from the grid, gDialog.DialogOk and gFlags.DataChanged; without a target, the text and list
// dialogs return through gDialog.DialogParam. Some tests call the helper functions directly.
class InputDialogs : public WardSampleFixture {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        grid.setRows(5);
        grid.setCols(5);
        grid.setFillStyle(GridData::Fill::Repeat);
        // The target is a raw pointer to a fixture member, so it is valid only while the current
        // test runs.
        gDialog.InputTarget = &grid;
    }
    // Sets the cursor corner first and the opposite corner after it: select(1, 1, 2, 2) covers
    // four cells.
    void select(int r1, int c1, int r2, int c2)
    {
        grid.setRow(r1);
        grid.setCol(c1);
        grid.setRowSel(r2);
        grid.setColSel(c2);
    }
    // A mark is kept in the cell's colours alone, so setting this pair is enough to make the
    // dialogs treat the cell as marked.
    void mark(int r, int c)
    {
        grid.setBackColour(r, c, kMarkBack);
        grid.setForeColour(r, c, kMarkFore);
    }
    GridData grid;
};

TEST_F(InputDialogs, AbbreviationEntriesAndPreselection)
{
    // One empty entry goes in front of the given fields, which moves B to index 3. An empty value
    // selects index 0 and an unknown one gives -1.
    const QStringList e = AbbrDialogEntries({QString(), QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(e, (QStringList{QString(), QString(), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(AbbrDialogPreselect(e, Value(QString())), 0);
    EXPECT_EQ(AbbrDialogPreselect(e, Value("B")), 3);
    EXPECT_EQ(AbbrDialogPreselect(e, Value("Z")), -1);
}

TEST_F(InputDialogs, AbbreviationWritesBlockAndMarkedCellsWithColours)
{
    select(1, 1, 2, 2);
    mark(4, 4);
    mark(1, 4);  // row 1 is swept too
    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frm入力_略称"), Value("夜"));
    gDialog.InputFields = {QStringLiteral("早"), QStringLiteral("夜")};
    EXPECT_TRUE(OpenAbbrDialog(QStringLiteral("色指示")));
    // Three cells of the block and both marked ones. Cell (1, 4) shares a row with the block but
    // lies outside its columns, so it is filled only because of its mark.
    for (auto [r, c] : {std::pair{1, 1}, {2, 2}, {1, 2}, {4, 4}, {1, 4}}) {
        EXPECT_EQ(grid.TextMatrix(r, c), QStringLiteral("夜")) << r << "," << c;
        // Back colour 0 means that a cell has no colour of its own, as the empty choice leaves it,
        // so a real colour is raised to at least 1.
        EXPECT_EQ(grid.backColour(r, c), qMax<qint32>(1, ColorCodeToRgb(13))) << r << "," << c;
    }
    EXPECT_TRUE(grid.TextMatrix(3, 3).isEmpty());
    EXPECT_TRUE(gDialog.DialogOk);
    EXPECT_EQ(gFlags.DataChanged, -1);
    // The selection is as it was.
    EXPECT_EQ(grid.RowSel(), 2);
    EXPECT_EQ(grid.ColSel(), 2);
}

TEST_F(InputDialogs, AbbreviationEmptyChoiceClearsColours)
{
    grid.setTextMatrix(1, 1, QStringLiteral("早"));
    grid.setBackColour(1, 1, 123);
    ScriptedUi ui;
    // An empty string is a valid choice that clears the cell. It differs from Value() without
    // content, which stands for Esc.
    ui.answerDecision(QStringLiteral("frm入力_略称"), Value(QString()));
    select(1, 1, 1, 1);
    EXPECT_TRUE(OpenAbbrDialog(QStringLiteral("色指示")));
    EXPECT_TRUE(grid.TextMatrix(1, 1).isEmpty());
    EXPECT_EQ(grid.backColour(1, 1), 0);
}

TEST_F(InputDialogs, EscKeepsDialogOkAndCancelClearsIt)
{
    // The lambdas capture nothing and so convert to plain function pointers; they also supply the
    // default arguments, which a function pointer cannot carry.
    struct Case {
        const char* dialog;
        bool (*open)();
    } cases[] = {
        {"frm入力_略称", [] { return OpenAbbrDialog(); }},
        {"frm入力_文字", [] { return OpenTextDialog(); }},
        {"frm入力_リスト", [] { return OpenListDialog(); }},
        {"frm入力_時刻", [] { return OpenTimeDialog(); }},
        {"frm入力_フラグ", [] { return OpenFlagDialog(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        grid.setTextMatrix(1, 1, QStringLiteral("keep"));
        select(1, 1, 1, 1);
        gDialog.InputFields = {QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("9")};
        ScriptedUi ui;
        // The answers are used in the order they are queued: the first open gets Esc, the second
        // Cancel.
        ui.answerDecision(QString::fromUtf8(c.dialog), Value());
        ui.answerDecision(QString::fromUtf8(c.dialog), Value(false));
        // Starting from true makes the difference visible: Esc does not touch DialogOk, while
        // Cancel sets it to false.
        gDialog.DialogOk = true;
        EXPECT_FALSE(c.open());
        EXPECT_TRUE(gDialog.DialogOk);  // Esc
        EXPECT_FALSE(c.open());
        EXPECT_FALSE(gDialog.DialogOk);  // Cancel
        EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("keep"));
        EXPECT_EQ(gFlags.DataChanged, 0);
    }
}

TEST_F(InputDialogs, AbbreviationDoubleConfirmation)
{
    select(1, 1, 1, 1);
    ScriptedUi ui;
    // The yes after the tab asks for two confirmations. Refusing the second must leave the cell
    // empty even though the first was accepted.
    ui.answerDecision(QStringLiteral("frm入力_略称"), Value("早"));
    ui.answerMsg(answer::Ok, QStringLiteral("更新しても宜しいですか？"));
    ui.answerMsg(answer::Cancel, QStringLiteral("本当に"));
    EXPECT_FALSE(OpenAbbrDialog(QStringLiteral("色指示\tyes")));
    EXPECT_TRUE(grid.TextMatrix(1, 1).isEmpty());
}

TEST_F(InputDialogs, TextLengthInHalfWidthUnits)
{
    // The two characters of the answer are full-width and count as 4 units. Limits 0 to 3 find it
    // too long, 4 to 4 accept it, and 5 to 9 find it too short.
    struct Case {
        const char* limits;
        bool accepted;
    } cases[] = {{"\t0\t3", false}, {"\t4\t4", true}, {"\t5\t9", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limits);
        grid.setTextMatrix(1, 1, QString());
        select(1, 1, 1, 1);
        // The leading tab yields an empty first field, the initial text, followed by the lower and
        // upper limit.
        gDialog.InputFields = QString::fromUtf8(c.limits).split(QLatin1Char('\t'));
        ScriptedUi ui;
        ui.answerDecision(QStringLiteral("frm入力_文字"), Value("病棟"));
        if (!c.accepted) {
            ui.answerMsg(answer::Ok, QStringLiteral("文字列の長さが不正です。"));
            // A refused length does not end the dialog. It is shown again after the box, so a
            // second answer is needed to get out.
            ui.answerDecision(QStringLiteral("frm入力_文字"), Value());  // then Esc
        }
        EXPECT_EQ(OpenTextDialog(), c.accepted);
        EXPECT_EQ(grid.TextMatrix(1, 1), c.accepted ? QStringLiteral("病棟") : QString());
    }
}

TEST_F(InputDialogs, TextAndListReturnThroughDialogParamWithoutTarget)
{
    // With no target grid the accepted text goes to DialogParam. The next dialog overwrites it, so
    // it has to be read after each call.
    gDialog.InputTarget = nullptr;
    gDialog.InputFields = TextDialogFields(QString(), 0, 10, QString());
    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frm入力_文字"), Value("abc"));
    ui.answerDecision(QStringLiteral("frm入力_リスト"), Value("5"));
    EXPECT_TRUE(OpenTextDialog());
    EXPECT_EQ(gDialog.DialogParam, QStringLiteral("abc"));
    EXPECT_TRUE(OpenListDialog());
    EXPECT_EQ(gDialog.DialogParam, QStringLiteral("5"));
    EXPECT_EQ(gFlags.DataChanged, -1);
}

TEST_F(InputDialogs, ListChoicesAndInitialText)
{
    // The first field is the current value and not a choice, so it is left out of the list.
    const QStringList choices = ListDialogChoices({QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    EXPECT_EQ(choices, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // An empty value starts on the first choice, while a value outside the list, such as 5, is
    // kept as typed.
    EXPECT_EQ(ListDialogInitial(choices, Value(QString())), QStringLiteral("1"));
    EXPECT_EQ(ListDialogInitial(choices, Value(5)), QStringLiteral("5"));
}

TEST_F(InputDialogs, TimeWrapsModulo1440)
{
    // 47:55 is 2875 minutes, less 1440 gives 1435 or 23:55. 25:75 is 1575, which leaves 135 or
    // 02:15. For 999999999 hours the remainder modulo 24 is 15.
    struct Case {
        const char* h;
        const char* m;
        const char* out;
    } cases[] = {{"47", "55", "23:55"}, {"25", "75", "02:15"}, {"25", "0", "01:00"}, {"", "", "00:00"},
                 {"999999999", "0", "15:00"}, {"123456789", "987654321", nullptr}};
    for (const Case& c : cases) {
        const QString r = TimeDialogResult(QString::fromUtf8(c.h), QString::fromUtf8(c.m));
        if (c.out) {
            EXPECT_EQ(r, QString::fromUtf8(c.out)) << c.h << ":" << c.m;
        } else {
            // Nine digits in both boxes still give a time of day.
            const qint64 total = (123456789LL * 60 + 987654321LL) % 1440;
            EXPECT_EQ(r, QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0')));
        }
    }
    // A current value that is not a time starts at 0:00, while the limits in the later fields are
    // still read.
    const TimeDialogParams p = ParseTimeDialog(QStringLiteral("abc\t0\t47\t1\t0\t55\t5").split(QLatin1Char('\t')));
    EXPECT_EQ(p.hour, 0);
    EXPECT_EQ(p.minute, 0);
    EXPECT_EQ(p.hMax, 47);
    EXPECT_EQ(ParseTimeDialog(QStringLiteral("16:30\t0\t23\t1\t0\t55\t5").split(QLatin1Char('\t'))).hour, 16);

    select(1, 1, 2, 1);
    ScriptedUi ui;
    // The answer is hour and minute parted by a tab. The one wrapped result goes into both
    // selected rows.
    ui.answerDecision(QStringLiteral("frm入力_時刻"), Value("25\t75"));
    EXPECT_TRUE(OpenTimeDialog());
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("02:15"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("02:15"));
}

// The ward's kinds 1 (早) and 2 (日) carry bits 1 and 2; 6 (公) is a rest.
TEST_F(InputDialogs, FlagsOfABlockTickGreyAndKeepPerCell)
{
    grid.setTextMatrix(1, 1, QStringLiteral("1"));
    grid.setTextMatrix(1, 2, QStringLiteral("3"));
    select(1, 1, 1, 2);
    const FlagDialogModel m = LoadFlagDialog(grid);
    // Kind 1 is in both cells and gets state 1. Kind 2 is only in the second cell and gets the
    // grey state 2, which leaves each cell's own bit alone on OK.
    ASSERT_EQ(m.boxes.size(), 8u);
    EXPECT_EQ(m.boxes[0].no, 1);
    EXPECT_EQ(m.boxes[0].state, 1);
    EXPECT_EQ(m.boxes[1].state, 2);
    EXPECT_EQ(m.total, 1);
    EXPECT_EQ(m.boxes[0].caption, QStringLiteral(" 1 早    \t1"));

    // OK without a change keeps 1 and 3.
    ScriptedUi ui;
    // Builds the answer as two masks parted by a tab, the same pair that the tests below pass to
    // FlagDialogOk.
    const auto answerOf = [](const FlagDialogModel& mm) {
        return Value(QStringLiteral("%1\t%2").arg(GetCheckedMask(mm.boxes, 1)).arg(GetCheckedMask(mm.boxes, 0)));
    };
    ui.answerDecision(QStringLiteral("frm入力_フラグ"), answerOf(m));
    EXPECT_TRUE(OpenFlagDialog());
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("3"));

    // Unticking kind 1 gives "" and 2.
    FlagDialogModel off = m;
    off.boxes[0].state = 0;
    ui.answerDecision(QStringLiteral("frm入力_フラグ"), answerOf(off));
    select(1, 1, 1, 2);
    EXPECT_TRUE(OpenFlagDialog());
    // Taking bit 1 from 1 leaves 0, which is written as an empty cell; 3 becomes 2 because the
    // grey bit is kept.
    EXPECT_EQ(grid.TextMatrix(1, 1), QString());
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("2"));
}

TEST_F(InputDialogs, RestKindBoxDisabledCountedAndCleared)
{
    const qint32 rest = 1 << 5;  // 公 (No 6)
    grid.setTextMatrix(1, 1, QString::number(rest | 1));
    select(1, 1, 1, 1);
    const FlagDialogModel m = LoadFlagDialog(grid);
    EXPECT_FALSE(m.boxes[5].enabled);
    EXPECT_EQ(m.boxes[5].state, 0);
    // The cell holds 32 + 1 = 33. The total still counts the rest bit, although its box is
    // disabled and unticked, and OK then writes only 1.
    EXPECT_EQ(m.total, rest | 1);
    FlagDialogOk(grid, m, GetCheckedMask(m.boxes, 1), GetCheckedMask(m.boxes, 0));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("1"));
}

TEST_F(InputDialogs, MarkedCellKeepsItsOwnGreyBits)
{
    grid.setTextMatrix(1, 1, QStringLiteral("1"));
    grid.setTextMatrix(1, 2, QStringLiteral("3"));
    // This cell lies outside the block, so its 2 plays no part in the box states; it matters only
    // when OK is applied.
    grid.setTextMatrix(3, 3, QStringLiteral("2"));
    mark(3, 3);
    select(1, 1, 1, 2);
    FlagDialogModel m = LoadFlagDialog(grid);
    m.boxes[2].state = 1;  // tick kind 3 (bit 4)
    FlagDialogOk(grid, m, GetCheckedMask(m.boxes, 1), GetCheckedMask(m.boxes, 0));
    // Ticking bit 4 gives 1 + 4 = 5 and 3 + 4 = 7. The marked cell gets the ticked bits 1 and 4
    // and keeps its own grey bit 2, which also makes 7.
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("5"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("7"));
    EXPECT_EQ(grid.TextMatrix(3, 3), QStringLiteral("7"));  // its own 2 kept, not the first cell's 5
    EXPECT_EQ(grid.backColour(3, 3), 0xFFFFFF);
    // Bits of numbers without a kind are cleared.
    grid.setTextMatrix(1, 1, QString::number((1 << 20) | 1));
    select(1, 1, 1, 1);
    m = LoadFlagDialog(grid);
    FlagDialogOk(grid, m, GetCheckedMask(m.boxes, 1), GetCheckedMask(m.boxes, 0));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("1"));
}

}  // namespace
}  // namespace ros::test
