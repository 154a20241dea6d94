// The shift-kind table: abbreviation tests, the No list, the unit forms,
// what the save refuses and what it writes.
#include "common/grid_utils.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/input_dialogs.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "platform/os/value_utils.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

// The tests work at three levels: the helper functions on a grid, the column dialogs through
// Input勤務種別表, and the editor's whole save. PrepareKindSave returns the number of kinds to be
// written, or -1 when it refuses the grid.
class KindTable : public WardSampleFixture {
protected:
    void open() { ed.load(); }
    ShiftKindEditor ed;
};

// "*- " counts as reserved but "A*" does not, so one reserved character inside a text is not
// enough. Two blanks fail on the rule about spaces instead. An empty abbreviation passes here, and
// only the save refuses it for a kind.
TEST_F(KindTable, ReservedCharactersAndAbbreviationTests)
{
    struct Case {
        const char* text;
        bool reserved;
        bool accepted;
        const char* message;
    } cases[] = {
        {"*", true, false, "予約文字"}, {"-", true, false, "予約文字"}, {" ", true, false, "予約文字"},
        {"*- ", true, false, "予約文字"}, {"A*", false, true, nullptr}, {"  ", false, false, "スペースは使用できません！"},
        {"", false, true, nullptr},     {"－", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(予約文字判定(QString::fromUtf8(c.text)), c.reserved);
        ScriptedUi ui;
        if (c.message) ui.answerMsg(answer::Ok, QString::fromUtf8(c.message));
        EXPECT_EQ(AbbrAccepted(QString::fromUtf8(c.text)), c.accepted);
    }
    // The sign set for days off is taken as well, though it is no reserved character. The box
    // title tells the two refusals apart.
    gSettings.休み記号 = QStringLiteral("休");
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("休み記号に使用されています"));
    EXPECT_FALSE(AbbrAccepted(QStringLiteral("休")));
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("使用済み"));
}

// A plain hyphen is reserved, as it stands for "none" in a forbidden pattern. A stored one is
// therefore shown as the full-width "－", which is an accepted abbreviation, and the next save
// writes that form back.
TEST_F(KindTable, HyphenLoadsFullWidthAndIsSavedSo)
{
    Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"略称\" = '-' WHERE \"No\" = 7"));
    open();
    EXPECT_EQ(ed.kinds.TextMatrix(7, kcol::略称), QStringLiteral("－"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd保存_Click());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"略称\" FROM \"T_勤務種別表\" WHERE \"No\" = 7")).toText(), QStringLiteral("－"));
}

TEST_F(KindTable, NumberListAndFreeNumberOnSave)
{
    open();
    // The list for row 5 leaves out the numbers of the other seven kinds but keeps its own: 31 - 7
    // = 24 entries.
    const QStringList free = FreeKindNumbers(ed.kinds, 5);
    EXPECT_TRUE(free.contains(QStringLiteral("5")));
    EXPECT_FALSE(free.contains(QStringLiteral("4")));
    EXPECT_EQ(free.size(), 24);
    ed.kinds.setTextMatrix(9, kcol::勤務名, QStringLiteral("研修"));
    ed.kinds.setTextMatrix(9, kcol::略称, QStringLiteral("研"));
    // Row 3 now has no number and neither has the new row 9. With 1, 2 and 4 to 8 in use,
    // preparing the save gives them 3 and 9.
    ed.kinds.setTextMatrix(3, kcol::No, QString());
    EXPECT_EQ(PrepareKindSave(ed.kinds, 15), 9);
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::No), QStringLiteral("3"));
    EXPECT_EQ(ed.kinds.TextMatrix(9, kcol::No), QStringLiteral("9"));
}

// Each refusal selects the row at fault and leaves the table untouched. A repeated number is
// reported at the later row: row 5 given 2, not row 2. The range 1 to 31 matters beyond this
// table, because the number also picks a bit in the 32-bit day masks.
TEST_F(KindTable, SaveRefusesMissingEntriesAndValuesTheTableCannotHold)
{
    struct Case {
        const char* name;
        int row, col;
        const char* text;
        int failRow;
        const char* message;
    } cases[] = {
        {"NameMissing", 3, kcol::勤務名, "", 3, "勤務名が入力されていません！"},
        {"AbbrMissing", 8, kcol::略称, "", 8, "略称が入力されていません！"},
        {"NoRepeated", 5, kcol::No, "2", 5, "重複"},
        {"NoOutside", 4, kcol::No, "40", 4, "1～31"},
        {"TextInNumber", 2, kcol::間隔, "×", 2, "「間隔」"},
        {"TextInTime", 6, kcol::開始時刻, "朝", 6, "「開始時刻」"},
        {"BadHours", 1, kcol::勤務時間, "abc", 1, "「勤務時間」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor is loaded for each case, so the bad cell of the case before is gone; the
        // database never took it.
        ShiftKindEditor editor;
        editor.load();
        const QString before = dump(QStringLiteral("T_勤務種別表"));
        editor.kinds.setTextMatrix(c.row, c.col, QString::fromUtf8(c.text));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.message));
        EXPECT_FALSE(editor.cmd保存_Click());
        EXPECT_EQ(editor.kinds.Row(), c.failRow);
        // Row and RowSel agree, so exactly the faulty row is selected and not a block.
        EXPECT_EQ(editor.kinds.RowSel(), c.failRow);
        EXPECT_EQ(dump(QStringLiteral("T_勤務種別表")), before);
    }
}

TEST_F(KindTable, RowsBelowTheLastKindAreDropped)
{
    open();
    // Neither row has a name, so neither counts as a kind: the result stays 8, and the missing
    // entries are not reported as errors. A gap inside the table is treated differently, as the
    // cases above show.
    ed.kinds.setTextMatrix(12, kcol::略称, QStringLiteral("X"));
    ed.kinds.setTextMatrix(13, kcol::メモ, QStringLiteral("memo"));
    EXPECT_EQ(PrepareKindSave(ed.kinds, 15), 8);
}

TEST_F(KindTable, UnitFormsAndConversion)
{
    // Units of 15 and 30 minutes give decimals such as 0.5, while 5 and 10 minutes give hours and
    // minutes, since 5 minutes have no exact decimal. Both lists end at a full 24 hours, which
    // must not wrap to 0.
    EXPECT_EQ(WorkHoursChoices(30).mid(0, 3), (QStringList{QStringLiteral("0.0"), QStringLiteral("0.5"), QStringLiteral("1.0")}));
    EXPECT_EQ(WorkHoursChoices(30).last(), QStringLiteral("24.0"));
    const QStringList five = WorkHoursChoices(5);
    EXPECT_EQ(five.first(), QStringLiteral("0:00"));
    EXPECT_EQ(five[five.size() - 2], QStringLiteral("23:55"));
    EXPECT_EQ(five.last(), QStringLiteral("24:00"));
    EXPECT_FALSE(WorkHoursChoices(0).isEmpty());  // a bad unit still has a step
    EXPECT_EQ(WorkHoursText(24, 10), QStringLiteral("24:00"));

    GridData g;
    g.setRows(32);
    g.setCols(kcol::Count);
    g.setTextMatrix(1, kcol::勤務時間, QStringLiteral("8.25"));
    g.setTextMatrix(2, kcol::勤務時間, QStringLiteral("24.0"));
    g.setTextMatrix(3, kcol::勤務時間, QStringLiteral("7.75"));
    // The decimal part times 60 gives the minutes: 8.25 becomes 8:15 and 7.75 becomes 7:45. Going
    // back to 15 minutes restores the decimals without loss.
    ConvertWorkHours(g, 5);
    EXPECT_EQ(g.TextMatrix(1, kcol::勤務時間), QStringLiteral("8:15"));
    EXPECT_EQ(g.TextMatrix(2, kcol::勤務時間), QStringLiteral("24:00"));
    EXPECT_EQ(g.TextMatrix(3, kcol::勤務時間), QStringLiteral("7:45"));
    ConvertWorkHours(g, 15);
    EXPECT_EQ(g.TextMatrix(1, kcol::勤務時間), QStringLiteral("8.25"));
    EXPECT_EQ(g.TextMatrix(2, kcol::勤務時間), QStringLiteral("24.0"));
}

TEST_F(KindTable, UnitChangeIsSavedWithTheHours)
{
    open();
    // Changing the unit rewrites the hours already in the grid and marks the tab as changed, so
    // the unit and the hours are saved together.
    ed.setUnit(5);
    EXPECT_EQ(ed.kinds.TextMatrix(1, kcol::勤務時間), QStringLiteral("7:45"));
    EXPECT_EQ(ed.mark[0], QStringLiteral("Dirty"));
    ed.kinds.setTextMatrix(1, kcol::区分, QString());
    // Kind 8 was a half day. With the entry emptied it has to be stored as 1.0 and not as 0 or
    // NULL.
    ed.kinds.setTextMatrix(8, kcol::区分, QString());  // the empty entry: a full day
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd保存_Click());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"最小勤務時間\" FROM \"T_設定値\"")).toInt64(), 5);
    // The database keeps decimal hours whatever the unit, so the 7:45 shown in the grid is stored
    // as 7.75.
    EXPECT_DOUBLE_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務時間\" FROM \"T_勤務種別表\" WHERE \"No\" = 1")).toReal(), 7.75);
    EXPECT_DOUBLE_EQ(Cn().scalar(QStringLiteral("SELECT \"区分\" FROM \"T_勤務種別表\" WHERE \"No\" = 8")).toReal(), 1.0);
}

TEST_F(KindTable, ThirtyOneKindsAndAPasteOfFortyColumns)
{
    open();
    // Fill all 31 rows; the table holds them, and a 32nd has no room.
    for (int r = 9; r <= 31; ++r) {
        ed.kinds.setTextMatrix(r, kcol::勤務名, QStringLiteral("K%1").arg(r));
        ed.kinds.setTextMatrix(r, kcol::略称, QStringLiteral("k%1").arg(r));
    }
    EXPECT_EQ(PrepareKindSave(ed.kinds, 15), 31);
    // The new rows were given no number, so the save preparation had to supply them. 31 different
    // values mean that every number from 1 to 31 is used once.
    QStringList nums;
    for (int r = 1; r <= 31; ++r) nums << ed.kinds.TextMatrix(r, kcol::No);
    nums.removeDuplicates();
    EXPECT_EQ(nums.size(), 31);
    // A paste wider than the grid and longer than it writes only inside.
    QStringList lines;
    // 125 lines of 40 cells are more than the grid's 32 rows and 26 columns can take, even before
    // counting the offset of the start cell. The column count must not grow.
    for (int i = 0; i < 125; ++i) {
        QStringList cells;
        for (int c = 0; c < 40; ++c) cells << QStringLiteral("×");
        lines << cells.join(QLatin1Char('\t'));
    }
    ed.kinds.setRow(1);
    ed.kinds.setCol(kcol::間隔);
    FlexPasteText(ed.kinds, lines.join(QStringLiteral("\r\n")), QString(), 999);
    EXPECT_EQ(ed.kinds.Cols(), kcol::Count);
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("「間隔」"));
    // The pasted "×" is no number, so the preparation stops at 間隔 and returns -1 instead of a
    // count.
    EXPECT_EQ(PrepareKindSave(ed.kinds, 15), -1);
}

// Each column has its own dialog, and the cell is written only when the input returns true.
// ScriptedUi answers in place of the dialog, so what the dialog would have offered is checked
// through gDialog.InputFields.
TEST_F(KindTable, InputByColumnThroughTheDialogs)
{
    open();
    ed.kinds.setRow(3);
    ScriptedUi ui;
    // A reserved abbreviation ends the input with false after the box. The dialog does not come
    // back here as it does after a control character, so only one answer is queued.
    ui.answerDecision(QStringLiteral("frm入力_文字"), Value("*"));
    ui.answerMsg(answer::Ok, QStringLiteral("予約文字"));
    EXPECT_FALSE(Input勤務種別表(ed.kinds, kcol::略称, 31, 15));
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::略称), QStringLiteral("遅"));
    ui.answerDecision(QStringLiteral("frm入力_リスト"), Value("休"));
    EXPECT_TRUE(Input勤務種別表(ed.kinds, kcol::区分, 31, 15));
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::区分), QStringLiteral("休"));
    // The hour may run to 47 so that an end on the next day can be picked. The cell keeps the time
    // of day: 47 - 24 = 23, hence 23:55.
    ui.answerDecision(QStringLiteral("frm入力_時刻"), Value("47\t55"));
    EXPECT_TRUE(Input勤務種別表(ed.kinds, kcol::終了時刻, 31, 15));
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::終了時刻), QStringLiteral("23:55"));
    // Lowest, highest and step for the hours, then the same for the minutes: 0 to 47 by 1 and 0 to
    // 55 by 5. The minutes go by 5 although the unit passed in is 15.
    EXPECT_EQ(gDialog.InputFields.mid(1).join(QLatin1Char('\t')), QStringLiteral("0\t47\t1\t0\t55\t5"));
    ui.answerDecision(QStringLiteral("frmグループ"), Value(3));
    EXPECT_TRUE(Input勤務種別表(ed.kinds, kcol::優先GRP, 31, 15));
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::優先GRP), QStringLiteral("3"));
    ui.answerDecision(QStringLiteral("frm入力_リスト"), Value("5"));
    EXPECT_TRUE(Input勤務種別表(ed.kinds, kcol::No, 31, 15));
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::No), QStringLiteral("5"));
    // After the first two fields come the numbers on offer: 31 less the seven used by the other
    // rows.
    EXPECT_EQ(gDialog.InputFields.mid(2).size(), 24);
}

// A name, an abbreviation or a memo is one line: the text dialog refuses a
// control character with a box that names it, and a value stored before
// with TABs in it still opens its dialog on its own bounds.
TEST_F(KindTable, NamesRefuseControlCharactersAndStoredOnesKeepTheirBounds)
{
    open();
    ed.kinds.setRow(1);
    const struct {
        int col;
        const char* field;
    } cols[] = {{kcol::勤務名, "勤務名"}, {kcol::略称, "略称"}, {kcol::メモ, "メモ"}};
    const struct {
        QString text;
        const char* named;
    } texts[] = {
        {QString(10, QLatin1Char('\t')), "タブ"},
        {QStringLiteral("\t\t日勤"), "タブ"},
        {QStringLiteral("日\r\n勤"), "改行"},
        {QStringLiteral("日\r勤"), "改行"},
        {QStringLiteral("日") + QChar(0) + QStringLiteral("勤"), "NUL"},
        {QStringLiteral("日") + QChar(0x1B), "その他の制御文字"},
    };
    // Every field is tried with every text. Ten tabs are just as long as a name may be, so it is
    // the control character that is refused there and not the length. A line break counts as such
    // with or without its line feed.
    for (const auto& c : cols)
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(c.field) + " " + t.named);
            const QString before = ed.kinds.TextMatrix(1, c.col);
            ScriptedUi ui;
            ui.answerDecision(QStringLiteral("frm入力_文字"), Value(t.text));
            ui.answerMsg(answer::Ok, QString::fromUtf8(c.field) + QStringLiteral("にタブ・改行などの制御文字は使えません。"));
            // The dialog opens again after the box. The empty answer leaves it, so the input
            // returns false and the cell must still hold its old value.
            ui.answerDecision(QStringLiteral("frm入力_文字"), Value());  // then Esc
            EXPECT_FALSE(Input勤務種別表(ed.kinds, c.col, 31, 15));
            EXPECT_EQ(ed.kinds.TextMatrix(1, c.col), before);
            ASSERT_FALSE(ui.messages().empty());
            EXPECT_TRUE(ui.messages().front().prompt.contains(QString::fromUtf8(t.named))) << ui.messages().front().prompt.toStdString();
        }
    // Ten TABs stored in kind 1's name: the dialog shows them and keeps its
    // bounds, and a name typed over them is taken every time.
    const QString tabs(10, QLatin1Char('\t'));
    Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"勤務名\" = ?1, \"メモ\" = ?1 WHERE \"No\" = 1"), {Value(tabs)});
    open();
    // Five rounds show that the result does not depend on an earlier call. The tabs are put back
    // each time because the round before replaced them with the typed name.
    for (int col : {kcol::勤務名, kcol::メモ})
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            ed.kinds.setRow(1);
            ed.kinds.setTextMatrix(1, col, tabs);
            ScriptedUi ui;
            ui.answerDecision(QStringLiteral("frm入力_文字"), Value("日勤"));
            EXPECT_TRUE(Input勤務種別表(ed.kinds, col, 31, 15));
            const TextDialogParams p = ParseTextDialog(gDialog.InputFields);
            // Ten tabs come back as the text, with the bounds still at 0 and 50 for the memo or 10
            // for the name. Tabs read as separators between fields would have pushed those numbers
            // out of place.
            EXPECT_EQ(p.text, tabs);
            EXPECT_EQ(p.minLen, 0);
            EXPECT_EQ(p.maxLen, col == kcol::メモ ? 50 : 10);
            EXPECT_EQ(ed.kinds.TextMatrix(1, col), QStringLiteral("日勤"));
        }
    // What still holds one (stored, or come in by another door) is not saved:
    // the box names the row, the field and the characters, and quotes the
    // value on one line.
    ed.kinds.setTextMatrix(1, kcol::勤務名, tabs);
    ScriptedUi ui;
    // Each tab is quoted as the visible sign U+2409, and the line feed further down as U+240A, so
    // the box stays on one line and the user can see what is wrong.
    ui.answerMsg(answer::Ok, QStringLiteral("1行目の「勤務名」の値「") + QString(10, QChar(0x2409)) + QStringLiteral("」は保存できません。"));
    EXPECT_FALSE(ed.cmd保存_Click());
    EXPECT_TRUE(ui.messages().front().prompt.contains(QStringLiteral("勤務名にタブ・改行などの制御文字は使えません。")));
    // The refusal leaves the stored value as it was, tabs included; the save does not strip them
    // on its own.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務名\" FROM \"T_勤務種別表\" WHERE \"No\" = 1")).toText(), tabs);
    ed.kinds.setTextMatrix(1, kcol::勤務名, QStringLiteral("日勤"));
    // With the name mended, the memo is the next thing refused. Only when both are in order does
    // the save go through.
    ed.kinds.setTextMatrix(1, kcol::メモ, QStringLiteral("朝\n夕"));
    ui.answerMsg(answer::Ok, QStringLiteral("1行目の「メモ」の値「朝\u240A夕」は保存できません。"));
    EXPECT_FALSE(ed.cmd保存_Click());
    ed.kinds.setTextMatrix(1, kcol::メモ, QStringLiteral("朝夕"));
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd保存_Click());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務名\" FROM \"T_勤務種別表\" WHERE \"No\" = 1")).toText(), QStringLiteral("日勤"));
}

TEST_F(KindTable, GroupPickerOffersEveryMemberWhereAMinimumAsksForIt)
{
    // Asked with everyGroup (a minimum count's group), the row 「*」 comes
    // first and stands for 999; asked without, there is no such row.
    EXPECT_EQ(GroupPickerRows(false).size(), 3u);
    const auto rows = GroupPickerRows(true);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].no, QStringLiteral("*"));
    // The stored 999 and the shown "*" both lead to the first row. That extra row shifts the rest
    // by one: group 3 is at index 3 here and at index 2 in the list without it.
    EXPECT_EQ(GroupPickerPreselect(rows, Value(QStringLiteral("999"))), 0);
    EXPECT_EQ(GroupPickerPreselect(rows, Value(QStringLiteral("*"))), 0);
    EXPECT_EQ(GroupPickerPreselect(rows, Value(3)), 3);
    EXPECT_EQ(GroupPickerAnswer(QStringLiteral("*")).toInt64(), 999);
    EXPECT_EQ(GroupPickerAnswer(QStringLiteral("3")).toInt64(), 3);
    // An empty answer stays an empty text and does not become group 0.
    EXPECT_TRUE(GroupPickerAnswer(QString()).toText().isEmpty());
    // Caption and mark travel in one string, which the two functions below take apart again.
    const QString asked = GroupPickerRequest(QStringLiteral("グループ"), true);
    EXPECT_TRUE(GroupPickerOffersEvery(asked));
    EXPECT_EQ(GroupPickerCaption(asked), QStringLiteral("グループ"));
    EXPECT_FALSE(GroupPickerOffersEvery(GroupPickerRequest(QStringLiteral("グループ"), false)));
    EXPECT_EQ(GroupPickerCaption(GroupPickerRequest(QString(), false)), QString());
    // A caption holding TABs never reads as the mark after it.
    const QString tabbed = GroupPickerRequest(QStringLiteral("勤務\t*"), false);
    EXPECT_FALSE(GroupPickerOffersEvery(tabbed));
    EXPECT_EQ(GroupPickerCaption(tabbed), QStringLiteral("勤務 *"));
    EXPECT_TRUE(GroupPickerOffersEvery(GroupPickerRequest(QStringLiteral("勤務\t"), true)));
}

TEST_F(KindTable, GroupPickerAnswers)
{
    const auto rows = GroupPickerRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].name, QStringLiteral("看護助手"));
    // The result is an index from 0, not a group number. A number and its text find the same row,
    // and an empty value gives -1 for no preselection.
    EXPECT_EQ(GroupPickerPreselect(rows, Value(3)), 2);
    EXPECT_EQ(GroupPickerPreselect(rows, Value("3")), 2);
    EXPECT_EQ(GroupPickerPreselect(rows, Value(QString())), -1);
    // Leaving by Esc or the title bar gives a null answer, which has to come out as the same empty
    // text as Cancel. Callers can then treat every way of leaving the picker alike.
    struct Case {
        const char* name;
        Value answer;
        Value out;
    } cases[] = {
        {"Ok", Value(3), Value(3)},
        {"Cancel", Value(QString()), Value(QString())},
        {"EscOrTitleBar", Value(), Value(QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi ui;
        ui.answerDecision(QStringLiteral("frmグループ"), c.answer);
        // Group 3 is passed in as the current one, yet cancelling returns an empty text and not 3.
        // The caller has to keep the old group itself.
        EXPECT_EQ(NullToSpc(PickGroup(Value(3))), NullToSpc(c.out));
        // The same answer is also left in the shared dialog state, where a cancelled pick must not
        // leave an older value behind.
        EXPECT_EQ(NullToSpc(gDialog.DialogValue), NullToSpc(c.out));
    }
}

}  // namespace
}  // namespace ros::test
