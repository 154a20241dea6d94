// The next-day matrix and the pattern grids: masks by shift number, the
// toggles, what the pattern saves write and what they keep.
#include "common/grid_utils.h"
#include "editors/conditions/input_dialogs.h"
#include "editors/conditions/sequence_grids.h"
#include "common/colour_codes.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

// Each test runs on the ward sample's eight kinds and edits the grids of ed directly. It then
// checks three places in turn: the grid text, the masks in gModel, and the rows a save leaves in
// the database.
class RuleGrids : public WardSampleFixture {
protected:
    void open() { ed.load(); }
    // The mask is looked up by shift number, not by grid row, and an entry without a value reads
    // as 0.
    qint32 mask(int no) { return NullToZero(gModel.DayBefore_Table[static_cast<size_t>(no)]); }
    // Accepts whatever box the save raises, so it suits tests that only need the result. A test
    // that expects a certain box scripts its own ScriptedUi and calls cmd保存_Click itself.
    bool save()
    {
        ScriptedUi ui;
        ui.allowAnyMsg();
        return ed.cmd保存_Click();
    }
    // The column name is put into the statement text because SQL cannot bind an identifier; the
    // row number is bound. The raw Value is returned so that a test can tell NULL from 0 or from
    // an empty text.
    Value kinsi(int no, const char* col)
    {
        return Cn().scalar(QStringLiteral("SELECT \"%1\" FROM \"T_KinsiPattern\" WHERE \"No\" = ?1").arg(QString::fromUtf8(col)), {no});
    }
    Value hissu(int no, const char* col)
    {
        return Cn().scalar(QStringLiteral("SELECT \"%1\" FROM \"T_HissuPattern\" WHERE \"No\" = ?1").arg(QString::fromUtf8(col)), {no});
    }
    ShiftKindEditor ed;
};

TEST_F(RuleGrids, MatrixCellSetsOnlyTheRowKindsBit)
{
    open();
    GridData& m = ed.dayBefore;
    // Row of 日 (No 2), column of 明 (No 5).
    m.setRow(2);
    // The column's shift number gives the bit and the row's shift number gives the mask: column No
    // 5 is bit 4, so row No 2 goes to 16. The mask of No 5 itself must stay 0.
    m.setCol(5);
    ToggleDayBefore(m);
    EXPECT_EQ(m.Text(), kForbidMark);
    EXPECT_EQ(mask(2), 1 << 4);
    EXPECT_EQ(mask(5), 0);
    ToggleDayBefore(m);  // twice: empty on white, mask as before
    EXPECT_TRUE(m.Text().isEmpty());
    EXPECT_EQ(m.backColour(2, 5), ColorCodeToRgb(15));
    EXPECT_EQ(mask(2), 0);
    // Another text than the mark counts as unmarked; a block toggles at once.
    m.setTextMatrix(1, 1, QStringLiteral("x"));
    m.setRow(1);
    m.setCol(2);
    // The block is columns 2 and 3 of row 1, so the mask becomes 2 + 4 = 6. Bit 0 stays clear
    // although cell (1, 1) holds "x", because only the mark itself counts.
    m.setColSel(3);
    ToggleDayBefore(m);
    EXPECT_EQ(mask(1), (1 << 1) | (1 << 2));
    // Clearing resets the background to 0, whereas toggling a mark off leaves it painted with
    // colour code 15. The two ways of unmarking agree in the mask but not in the colour.
    ClearDayBefore(m);
    EXPECT_EQ(mask(1), 0);
    EXPECT_EQ(m.backColour(1, 2), 0);
}

TEST_F(RuleGrids, MatrixSaveWritesThirtyOneRowsAndPastedMarks)
{
    open();
    ed.dayBefore.setRow(8);
    ed.dayBefore.setCol(1);
    // The paste starts at row 8, column 1 and fills columns 1 and 2, that is bits 0 and 1. This is
    // why No 8 is stored as 3 below.
    FlexPasteText(ed.dayBefore, QStringLiteral("×\t×"), QString(), 999);
    ColourPastedDayBefore(ed.dayBefore);
    ASSERT_TRUE(save());
    // One row is written for each possible shift number, 1 to 31, not just for the ward's eight
    // kinds. No 20, which belongs to no kind, therefore has a row holding 0.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_DayBefore_Table\"")).toInt64(), 31);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"値\" FROM \"T_DayBefore_Table\" WHERE \"No\" = 8")).toInt64(), 3);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"値\" FROM \"T_DayBefore_Table\" WHERE \"No\" = 20")).toInt64(), 0);
    EXPECT_EQ(ed.dayBefore.TextMatrix(8, 2), kForbidMark);  // rebuilt from the database
    EXPECT_EQ(ed.dayBefore.backColour(8, 2), ColorCodeToRgb(12));
}

TEST_F(RuleGrids, ANumberNoSavedKindCarriesIsSavedAsZero)
{
    open();
    // Row 4 of the sample is marked in every column but the fifth, so No 4 had a mask before this
    // edit. Once no kind is numbered 4, that mask must not survive under the old number, while No
    // 3 keeps its single bit for 早.
    ed.kinds.setTextMatrix(4, kcol::No, QStringLiteral("20"));  // 夜 renumbered
    ASSERT_TRUE(save());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"値\" FROM \"T_DayBefore_Table\" WHERE \"No\" = 4")).toInt64(), 0);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"値\" FROM \"T_DayBefore_Table\" WHERE \"No\" = 3")).toInt64(), 1);
}

TEST_F(RuleGrids, ForbiddenPatternsSaveByDayUntilTheFirstGap)
{
    open();
    GridData& k = ed.kinsi;
    // Row 2 covers the three forms a day can take: one kind (早, bit 0, stored as 1), "*" for all
    // eight kinds (2^8 - 1 = 255) and "-" for none (0).
    k.setTextMatrix(2, 1, QStringLiteral("早"));
    k.setTextMatrix(2, 2, QStringLiteral("*"));
    k.setTextMatrix(2, 3, QStringLiteral("-"));
    k.setTextMatrix(3, 1, QStringLiteral("日"));
    k.setTextMatrix(3, 3, QStringLiteral("遅"));  // after a gap: not saved
    k.setTextMatrix(4, 2, QStringLiteral("夜"));  // no day 1: dropped
    ASSERT_TRUE(save());
    EXPECT_EQ(kinsi(2, "cnt").toInt64(), 3);
    EXPECT_EQ(kinsi(2, "d1").toInt64(), 1);
    EXPECT_EQ(kinsi(2, "d2").toInt64(), 255);
    EXPECT_EQ(kinsi(2, "d3").toInt64(), 0);
    // A day beyond the count is NULL, while "-" is a real day stored as 0. Writing 0 for both
    // would blur the end of the pattern.
    EXPECT_TRUE(kinsi(2, "d4").isNull());
    EXPECT_TRUE(kinsi(2, "Grp").isNull());
    EXPECT_EQ(kinsi(3, "cnt").toInt64(), 1);
    // Without a first day no row is written at all, and the query then gives an empty value.
    EXPECT_TRUE(kinsi(4, "cnt").isEmpty());
    // Reloaded in the same form.
    EXPECT_EQ(k.TextMatrix(2, 1) + k.TextMatrix(2, 2) + k.TextMatrix(2, 3), QStringLiteral("早*-"));
    // The required grid stores an empty text for an empty group.
    EXPECT_EQ(hissu(1, "Grp").toText(), QString());
    EXPECT_FALSE(hissu(1, "Grp").isNull());
}

TEST_F(RuleGrids, MixedDaysAndRowsThatDoNotFit)
{
    // Bits 0 and 2 make 5, the kinds No 1 and No 3. That is neither a single kind nor all of them,
    // so no abbreviation and no "*" can show it and the cell reads "混".
    const qint32 two = (1 << 0) | (1 << 2);
    Cn().execute(QStringLiteral("UPDATE \"T_KinsiPattern\" SET \"d2\" = ?1 WHERE \"No\" = 1"), {two});
    // No 150 has no row in the grid, and the next insert claims nine days where the grid has seven
    // day columns. These are the two rows counted in unfitPatterns.
    Cn().execute(QStringLiteral("INSERT INTO \"T_KinsiPattern\" (\"No\", \"cnt\", \"d1\") VALUES (150, 1, 1)"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_KinsiPattern\" (\"No\", \"cnt\", \"d1\") VALUES (5, 9, 1)"));
    // Bit 20 stands for shift number 21, which none of the ward's kinds carries. The row still
    // fits the grid, so it is shown as "混" and not set aside.
    Cn().execute(QStringLiteral("INSERT INTO \"T_KinsiPattern\" (\"No\", \"cnt\", \"d1\") VALUES (6, 1, ?1)"), {(1 << 20) | 1});
    Cn().execute(QStringLiteral("UPDATE \"T_HissuPattern\" SET \"d2\" = ?1 WHERE \"No\" = 2"), {two});
    ScriptedUi ui;
    // The box about the rows that do not fit comes up during load, so its answer has to be queued
    // before open().
    ui.answerMsg(answer::Ok, QStringLiteral("No=150"));
    open();
    EXPECT_EQ(ed.unfitPatterns.size(), 2);
    EXPECT_EQ(ed.kinsi.TextMatrix(1, 2), QStringLiteral("混"));
    EXPECT_EQ(ed.kinsi.TextMatrix(6, 1), QStringLiteral("混"));
    EXPECT_EQ(ed.hissu.TextMatrix(2, 2), QStringLiteral("混"));
    // The required grid refuses its "混"; once mended, the save keeps the
    // forbidden grid's stored masks and the rows that did not fit.
    ui.answerMsg(answer::Ok, QStringLiteral("使用できない記号が使われています"));
    EXPECT_FALSE(ed.cmd保存_Click());
    ed.hissu.setTextMatrix(2, 2, QStringLiteral("公"));
    ui.allowAnyMsg();
    ASSERT_TRUE(ed.cmd保存_Click());
    // The cell's text says only "混", from which the 5 could not be worked out again, so the value
    // has to come through the save from what was stored.
    EXPECT_EQ(kinsi(1, "d2").toInt64(), two);
    EXPECT_EQ(kinsi(6, "d1").toInt64(), (1 << 20) | 1);
    EXPECT_EQ(kinsi(150, "d1").toInt64(), 1);
    EXPECT_EQ(kinsi(5, "cnt").toInt64(), 9);
}

// The column under the cursor decides which dialog opens: the abbreviation list for a day, the
// group picker for the group, the text dialog for the memo. Answers are queued first because the
// input function asks for them while it runs.
TEST_F(RuleGrids, PatternInputByColumn)
{
    open();
    GridData& k = ed.kinsi;
    k.setRow(3);
    k.setCol(1);
    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frm入力_略称"), Value("*"));
    EXPECT_TRUE(禁止パターン入力(k, QStringLiteral("勤務種別表")));
    EXPECT_EQ(k.TextMatrix(3, 1), QStringLiteral("*"));
    // The forbidden grid's list starts with "*" and "-" before the kinds. The required grid's
    // list, checked further down, starts with an empty entry instead and has neither sign.
    EXPECT_TRUE(gDialog.InputFields.join(QLatin1Char('\t')).startsWith(QStringLiteral("*\t-\t早")));
    k.setCol(kKinsiGrpCol);
    // An empty text is what the group picker gives on cancel. The input reports false and leaves
    // the cell alone.
    ui.answerDecision(QStringLiteral("frmグループ"), Value(QString()));
    EXPECT_FALSE(禁止パターン入力(k, QStringLiteral("勤務種別表")));
    EXPECT_TRUE(k.TextMatrix(3, kKinsiGrpCol).isEmpty());
    ui.answerDecision(QStringLiteral("frmグループ"), Value(2));
    EXPECT_TRUE(禁止パターン入力(k, QStringLiteral("勤務種別表")));
    EXPECT_EQ(k.TextMatrix(3, kKinsiGrpCol), QStringLiteral("2"));
    k.setCol(9);
    // 51 characters are one more than a memo may have. The box appears, the dialog opens again,
    // and the second, empty answer leaves it, so the result is false.
    ui.answerDecision(QStringLiteral("frm入力_文字"), Value(QString(51, QLatin1Char('a'))));
    ui.answerMsg(answer::Ok, QStringLiteral("文字列の長さが不正です。"));
    ui.answerDecision(QStringLiteral("frm入力_文字"), Value());
    EXPECT_FALSE(禁止パターン入力(k, QStringLiteral("勤務種別表")));
    ed.hissu.setRow(4);
    ed.hissu.setCol(1);
    ui.answerDecision(QStringLiteral("frm入力_略称"), Value("夜"));
    EXPECT_TRUE(必須パターン入力(ed.hissu, QStringLiteral("勤務種別表")));
    EXPECT_TRUE(gDialog.InputFields.join(QLatin1Char('\t')).startsWith(QStringLiteral("\t早")));
    // Column 7 is still a day in the forbidden grid, while the required grid has its group in
    // column 3 and its memo in column 4.
    EXPECT_EQ(PatternTooltip(true, 7), QStringLiteral("連続禁止勤務パターン"));
    EXPECT_EQ(PatternTooltip(false, 3), QStringLiteral("適用対象外のグループ"));
    EXPECT_EQ(PatternTooltip(false, 4), QStringLiteral("メモ（コメント）"));
}

// A pattern's memo is one line: its dialog refuses a control character and
// keeps its bounds on a memo stored with TABs; the save refuses a memo that
// holds one, naming its row.
TEST_F(RuleGrids, PatternMemosRefuseControlCharacters)
{
    open();
    const QString tabs(10, QLatin1Char('\t'));
    for (bool forbidden : {true, false}) {
        SCOPED_TRACE(forbidden);
        GridData& g = forbidden ? ed.kinsi : ed.hissu;
        // The memo sits directly to the right of the group in both grids.
        const int memo = (forbidden ? kKinsiGrpCol : kHissuGrpCol) + 1;
        auto input = [&] { return forbidden ? 禁止パターン入力(g, QStringLiteral("勤務種別表")) : 必須パターン入力(g, QStringLiteral("勤務種別表")); };
        g.setRow(1);
        g.setCol(memo);
        g.setTextMatrix(1, memo, tabs);
        ScriptedUi ui;
        // The first answer is refused with a box and the dialog asks again, so a second answer has
        // to be queued; that one is written to the cell.
        ui.answerDecision(QStringLiteral("frm入力_文字"), Value(QStringLiteral("朝\n夕")));
        ui.answerMsg(answer::Ok, QStringLiteral("メモにタブ・改行などの制御文字は使えません。"));
        ui.answerDecision(QStringLiteral("frm入力_文字"), Value(QStringLiteral("朝夕")));
        EXPECT_TRUE(input());
        const TextDialogParams p = ParseTextDialog(gDialog.InputFields);
        // The stored tabs must come back as text and must not spill into the fields that carry the
        // bounds.
        EXPECT_EQ(p.text, tabs);
        EXPECT_EQ(p.maxLen, 50);
        EXPECT_EQ(g.TextMatrix(1, memo), QStringLiteral("朝夕"));
        // Come in by another door: the save names it.
        g.setTextMatrix(1, memo, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        ui.answerMsg(answer::Ok, QStringLiteral("1行目のメモは保存できません。"));
        EXPECT_FALSE(ed.cmd保存_Click());
        EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("NUL")));
        // The refused save leaves the cursor on the offending memo, so the user lands on the cell
        // the box talks about.
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), memo);
        // Mended before the next pass, because a memo still refused in the forbidden grid would
        // stop the save that is meant to test the required grid.
        g.setTextMatrix(1, memo, QStringLiteral("朝夕"));
    }
    ASSERT_TRUE(save());
    EXPECT_EQ(kinsi(1, "メモ").toText(), QStringLiteral("朝夕"));
}

}  // namespace
}  // namespace ros::test
