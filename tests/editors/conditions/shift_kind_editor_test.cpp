// The shift-kind window's logic on the ward sample: what it shows, what its
// saves write (all or nothing), and what closing leaves for the main window.
#include "common/change_keys.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/sequence_grids.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "common/colour_codes.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/db/recordset.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

// The tests compare text snapshots taken before and after an action: rules() reads the database
// and kindsInMemory() reads the model. A snapshot must be taken before the edits it is to be
// compared with.
class ShiftKindWindow : public WardSampleFixture {
protected:
    // The expected strings, masks and row numbers below rest on the ward having eight kinds. A
    // failing ASSERT leaves only this helper, not the test that called it.
    void open()
    {
        ed.load();
        ASSERT_EQ(gModel.Type_Cnt, 8);
    }
    // The rules as a creation run reads them: masks by number, the
    // patterns' days and exempted groups.
    QString rules()
    {
        QString out;
        for (int n = 1; n <= 31; ++n) {
            // A missing row counts as 0. A table with fewer than 31 rows therefore compares equal
            // to the full one a save writes, as long as the masks agree.
            const Value v = Cn().scalar(QStringLiteral("SELECT \"値\" FROM \"T_DayBefore_Table\" WHERE \"No\" = ?1"), {n});
            out += QString::number(NullToZero(v)) + QLatin1Char(',');
        }
        out += QLatin1Char('\n');
        for (const char* t : {"T_KinsiPattern", "T_HissuPattern"}) {
            db::Recordset rs;
            rs.open(Cn(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"No\"").arg(QString::fromUtf8(t)));
            for (int r = 0; r < rs.rows(); ++r) {
                // The required table's group goes through NullToSpc because a save turns a NULL
                // group into an empty text there, which is no change of rule. The other cells are
                // compared by their debug text.
                for (int c = 0; c < rs.fieldCount(); ++c)
                    out += (rs.field(c).name == QStringLiteral("Grp") && QString::fromUtf8(t) == QStringLiteral("T_HissuPattern")
                                ? NullToSpc(rs.cell(r, c))
                                : rs.cell(r, c).debugText()) +
                           QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
    QString kindsInMemory()
    {
        QString out;
        // Walks the kinds by position and turns each position into its shift number first, because
        // the other lookups take the number. Order and content are thus both part of the snapshot.
        for (int p = 1; p <= gModel.Type_Cnt; ++p) {
            const qint32 n = ShiftNoAt(p);
            out += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                       .arg(n)
                       .arg(ShiftNameOfNo(n), ShiftAbbr(n))
                       .arg(ShiftDayValue(n))
                       .arg(ShiftHours(n))
                       .arg(ShiftInterval(n))
                       .arg(ShiftColorCode(n));
        }
        return out;
    }
    ShiftKindEditor ed;
};

TEST_F(ShiftKindWindow, WardTabsShowKindsMatrixAndPatterns)
{
    open();
    const GridData& k = ed.kinds;
    // One heading row and 31 rows for kinds, used or not. The matrix below has rows only for the
    // kinds that exist, hence 9.
    EXPECT_EQ(k.Rows(), 32);
    EXPECT_EQ(k.Cols(), 26);
    const char* abbr[] = {"早", "日", "遅", "夜", "明", "公", "有", "半"};
    const char* kubun[] = {"", "", "", "", "", "休", "休", "半"};
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(k.TextMatrix(r, kcol::略称), QString::fromUtf8(abbr[r - 1]));
        EXPECT_EQ(k.TextMatrix(r, kcol::区分), QString::fromUtf8(kubun[r - 1]));
    }
    // With the sample's unit the hours are decimals and keep at least one decimal place, so eight
    // hours read "8.0" and not "8".
    EXPECT_EQ(k.TextMatrix(1, kcol::勤務時間), QStringLiteral("7.75"));
    EXPECT_EQ(k.TextMatrix(5, kcol::勤務時間), QStringLiteral("8.0"));
    EXPECT_EQ(k.TextMatrix(1, kcol::開始時刻), QStringLiteral("07:00"));
    EXPECT_EQ(k.TextMatrix(4, kcol::回数上限), QStringLiteral("5"));
    EXPECT_EQ(k.TextMatrix(1, kcol::色), QStringLiteral("14"));
    // A colour that works out as 0 is expected as 1, since 0 is also what a cell without a colour
    // of its own reports.
    EXPECT_EQ(k.backColour(1, kcol::色), qMax<qint32>(1, ColorCodeToRgb(14)));
    EXPECT_TRUE(k.TextMatrix(9, kcol::勤務名).isEmpty());

    const GridData& m = ed.dayBefore;
    ASSERT_EQ(m.Rows(), 9);
    EXPECT_EQ(m.TextMatrix(3, 0), QStringLiteral("03 遅  遅番"));
    // Draws the matrix as one string, a slash after each row. Row 3 is marked only under 早, and
    // row 4 under every kind but the fifth, 明.
    QString marks;
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) marks += m.TextMatrix(r, c).isEmpty() ? QLatin1Char('.') : QLatin1Char('x');
        marks += QLatin1Char('/');
    }
    EXPECT_EQ(marks, QStringLiteral("......../......../x......./xxxx.xxx/......../......../......../......../"));
    EXPECT_EQ(m.backColour(3, 1), ColorCodeToRgb(12));

    QStringList kinsi;
    for (int d = 1; d <= 7; ++d) kinsi << ed.kinsi.TextMatrix(1, d);
    // Days five to seven are empty and leave only trailing blanks, which trimmed() takes off.
    EXPECT_EQ(kinsi.join(QLatin1Char(' ')).trimmed(), QStringLiteral("夜 明 公 夜"));
    EXPECT_EQ(ed.hissu.TextMatrix(1, 1) + ed.hissu.TextMatrix(1, 2), QStringLiteral("夜明"));
    EXPECT_EQ(ed.hissu.TextMatrix(2, 1) + ed.hissu.TextMatrix(2, 2), QStringLiteral("明公"));
    // Filling the grids must not count as an edit, or closing an untouched window would ask about
    // saving.
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_EQ(ed.tab, 1);
}

TEST_F(ShiftKindWindow, SaveWithoutEditsKeepsEveryRule)
{
    open();
    const QString kinds = kindsInMemory(), before = rules();
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
    ASSERT_TRUE(ed.cmd保存_Click());
    EXPECT_EQ(kindsInMemory(), kinds);
    EXPECT_EQ(rules(), before);
    // A save sets the flag even when nothing was edited.
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_TRUE(ChangedItems().isEmpty());  // keys come only with closing
}

TEST_F(ShiftKindWindow, AForcedErrorHalfWayLeavesAllFourTables)
{
    open();
    // Both snapshots are taken before the grids are touched. They cover all four tables: the kinds
    // through dump, the matrix and the two pattern tables through rules().
    const QString kindsBefore = dump(QStringLiteral("T_勤務種別表")), before = rules();
    ed.kinds.setTextMatrix(1, kcol::勤務名, QStringLiteral("早出"));
    ed.dayBefore.setTextMatrix(1, 2, kForbidMark);
    ed.kinsi.setTextMatrix(2, 1, QStringLiteral("早"));
    // The sample has required patterns, so the save is sure to insert into this table and hit the
    // trigger. The edits to the other three grids must then leave no trace in the database.
    Cn().execute(QStringLiteral("CREATE TRIGGER fail_hissu BEFORE INSERT ON \"T_HissuPattern\" BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("forced"));
    EXPECT_FALSE(ed.cmd保存_Click());
    EXPECT_EQ(dump(QStringLiteral("T_勤務種別表")), kindsBefore);
    EXPECT_EQ(rules(), before);
    // A failed save must not report changed data to the main window.
    EXPECT_EQ(gFlags.DataChanged, 0);
}

// DataChanged is -1 while edits are unsaved, 1 once something was saved and 0 otherwise. Cancel
// keeps the window open with the edit pending, No drops the edit, and Yes saves it. In the last
// case No drops only what came after the save, so DataChanged stays 1 and the key is still left.
TEST_F(ShiftKindWindow, ClosingAsksAndLeavesFlagsAndKeys)
{
    struct Case {
        const char* name;
        bool edit, save;
        int answerGiven;  // 0: no question expected
        bool unloads;
        qint32 dataChanged, subChanged;
        QStringList keys;
    } cases[] = {
        {"NoEdits", false, false, 0, true, 0, 0, {}},
        {"EditCancel", true, false, answer::Cancel, false, -1, 1, {QStringLiteral("勤務種別")}},
        {"EditNo", true, false, answer::No, true, 0, 0, {}},
        {"EditYes", true, false, answer::Yes, true, 1, 1, {QStringLiteral("勤務種別")}},
        {"SavedThenClosed", true, true, 0, true, 1, 1, {QStringLiteral("勤務種別")}},
        {"SavedEditedAgainNo", true, true, answer::No, true, 1, 0, {QStringLiteral("勤務種別")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags and keys are global and would carry over from the case before.
        ChangeFlagsClear();
        ShiftKindEditor editor;
        editor.load();
        ScriptedUi ui;
        if (c.edit) {
            editor.kinds.setRow(2);
            editor.kinds.setCol(kcol::メモ);
            editor.kinds.setText(QString::fromUtf8(c.name));  // the database keeps earlier cases' saves
            editor.deleteKindCell(kcol::間隔);  // a key edit: SubDataChanged 1, DataChanged -1
        }
        if (c.save) {
            ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
            ASSERT_TRUE(editor.cmd保存_Click());
            // The save has settled the first edit, so a new one is marked here; without it closing
            // would have nothing to ask.
            if (c.answerGiven) editor.setDirty(2);
        }
        if (c.answerGiven) ui.answerMsg(c.answerGiven, QStringLiteral("変更を保存しますか？"));
        EXPECT_EQ(editor.cmd閉じる_Click(), c.unloads);
        EXPECT_EQ(gFlags.DataChanged, c.dataChanged);
        EXPECT_EQ(gFlags.SubDataChanged, c.subChanged);
        EXPECT_EQ(ChangedItems(), c.keys);
        // Shows that the scripted answers were all used, that is, that the expected question
        // really came up.
        EXPECT_EQ(ui.pending(), 0u);
    }
}

TEST_F(ShiftKindWindow, StoredUnitAndTabOutOfRangeReadSafely)
{
    // A unit of 0 falls back to 15 minutes and a tab number of 7 to the first tab. The valid tab 2
    // set afterwards shows that the stored number is otherwise used.
    Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"最小勤務時間\" = 0"));
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"勤務種別タブNo\" = 7"));
    open();
    EXPECT_EQ(ed.unit, 15);
    EXPECT_EQ(ed.tab, 1);
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"勤務種別タブNo\" = 2"));
    open();
    EXPECT_EQ(ed.tab, 2);
}

// An empty upper limit is no limit, so a lower limit of 5 passes beside it, whereas 3 against 5 is
// refused. The two days of a required pattern must both be filled or both be empty, and "-" and
// "混", which the forbidden grid can hold, are refused here.
TEST_F(ShiftKindWindow, ValidationOfCountsAndRequiredPairs)
{
    open();
    struct Case {
        const char* name;
        const char *hi, *lo, *d1, *d2;
        bool passes;
        const char* message;
    } cases[] = {
        {"LowAboveHigh", "3", "5", "", "", false, "[回数上限]>=[回数下限]"},
        {"HighEmpty", "", "5", "", "", true, nullptr},
        {"OneDayEmpty", "", "", "夜", "", false, "空白は使用できません！"},
        {"BothEmpty", "", "", "", "", true, nullptr},
        {"Unknown", "", "", "夜", "X", false, "使用できない記号が使われています"},
        {"Mixed", "", "", "混", "明", false, "使用できない記号が使われています"},
        {"Dash", "", "", "-", "明", false, "使用できない記号が使われています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets all four cells, so nothing is left over from the one before, although
        // they share one editor.
        ed.kinds.setTextMatrix(2, kcol::回数上限, QString::fromUtf8(c.hi));
        ed.kinds.setTextMatrix(2, kcol::回数下限, QString::fromUtf8(c.lo));
        ed.hissu.setTextMatrix(5, 1, QString::fromUtf8(c.d1));
        ed.hissu.setTextMatrix(5, 2, QString::fromUtf8(c.d2));
        ScriptedUi ui;
        if (c.message) ui.answerMsg(answer::Ok, QString::fromUtf8(c.message));
        EXPECT_EQ(ed.Check勤務種別入力(), c.passes);
        // The message tells which rule failed. Only the one on the limits starts with a bracket,
        // and it puts the cursor in the kinds grid; the others select row 5 of the required grid
        // and switch to tab 2.
        if (!c.passes && QString::fromUtf8(c.message).startsWith(QLatin1Char('['))) {
            EXPECT_EQ(ed.kinds.Col(), kcol::回数上限);
        } else if (!c.passes) {
            EXPECT_EQ(ed.hissu.Row(), 5);
            EXPECT_EQ(ed.tab, 2);
        }
    }
}

TEST_F(ShiftKindWindow, ReorderWarnsOnceWhenImpossibleShiftsExist)
{
    open();
    // Sets up the state in which the warning is due: impossible shifts are counted and the flag is
    // 0.
    ed.fukaCount = 3;
    gSettings.不可_NUM_FLAG = 0;
    ed.kinds.setRow(2);
    ed.kinds.setRowSel(3);
    ScriptedUi ui;
    ui.answerMsg(answer::Cancel, QStringLiteral("入れ替えは初期入力用です。"));
    EXPECT_FALSE(ed.reorder(true));
    EXPECT_EQ(ed.kinds.TextMatrix(2, kcol::略称), QStringLiteral("日"));
    ui.answerMsg(answer::Ok, QStringLiteral("入れ替えは初期入力用です。"));
    // Rows 2 and 3 move down by one, so 日 遅 夜 becomes 夜 日 遅. The selection goes with them to rows
    // 3 and 4, which lets the same block be moved again.
    EXPECT_TRUE(ed.reorder(true));
    EXPECT_EQ(ed.kinds.TextMatrix(2, kcol::略称), QStringLiteral("夜"));
    EXPECT_EQ(ed.kinds.TextMatrix(3, kcol::略称), QStringLiteral("日"));
    EXPECT_EQ(ed.kinds.TextMatrix(4, kcol::略称), QStringLiteral("遅"));
    EXPECT_EQ(ed.kinds.selTop(), 3);
    EXPECT_EQ(ed.kinds.selBottom(), 4);
    EXPECT_TRUE(ed.reorder(false));  // no second warning
    EXPECT_EQ(ed.mark[1], QStringLiteral("Dirty"));
    // The last row cannot move down and the first cannot move up; both give false.
    ed.kinds.setRow(31);
    EXPECT_FALSE(ed.reorder(true));
    ed.kinds.setRow(1);
    EXPECT_FALSE(ed.reorder(false));
}

// A "*" in a forbidden pattern means every kind of the table being saved,
// also when the same save adds or removes kinds: after the save the cell
// reads "*" again and the mask covers the new count.
TEST_F(ShiftKindWindow, AnyInAPatternCountsTheKindsOfTheSameSave)
{
    // The expected mask is 2^kinds - 1: one kind gives 1, nine give 511, and 31 give 0x7FFFFFFF,
    // the largest value a qint32 holds.
    struct Case {
        const char* name;
        int kinds;  // kinds kept or added (the ward has 8)
        qint32 mask;
    } cases[] = {
        {"OneKind", 1, 0x1},
        {"NineKinds", 9, 0x1FF},
        {"ThirtyOneKinds", 31, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Empties the rows after the wanted count, which has an effect only in the one-kind case.
        // The next loop fills rows only when more than eight are wanted.
        for (int r = c.kinds + 1; r <= 8; ++r)
            for (int col = 0; col < kcol::Count; ++col) ed.kinds.setTextMatrix(r, col, QString());
        for (int r = 9; r <= c.kinds; ++r) {
            ed.kinds.setTextMatrix(r, kcol::勤務名, QStringLiteral("追加%1").arg(r));
            ed.kinds.setTextMatrix(r, kcol::略称, QStringLiteral("K%1").arg(r));
        }
        // The sample's patterns name kinds that the one-kind case has just removed, so both grids
        // are emptied. Nine and four columns take in the days, the group and the memo.
        for (int r = 1; r < ed.kinsi.Rows(); ++r)
            for (int d = 1; d <= 9; ++d) ed.kinsi.setTextMatrix(r, d, QString());
        for (int r = 1; r < ed.hissu.Rows(); ++r)
            for (int d = 1; d <= 4; ++d) ed.hissu.setTextMatrix(r, d, QString());
        ed.kinsi.setTextMatrix(1, 1, QStringLiteral("早"));
        ed.kinsi.setTextMatrix(1, 2, QStringLiteral("*"));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
        ASSERT_TRUE(ed.cmd保存_Click());
        EXPECT_EQ(gModel.Type_Cnt, c.kinds);
        EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"d2\" FROM \"T_KinsiPattern\" WHERE \"No\" = 1"))), c.mask);
        EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"d1\" FROM \"T_KinsiPattern\" WHERE \"No\" = 1"))), 1);
        EXPECT_EQ(ed.kinsi.TextMatrix(1, 2), QStringLiteral("*"));
        // A second save keeps the whole mask.
        ui.answerMsg(answer::Ok, QStringLiteral("保存完了"));
        // This save starts from the grid as it was reloaded. It would narrow the mask if "*" had
        // come back as anything else.
        ASSERT_TRUE(ed.cmd保存_Click());
        EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"d2\" FROM \"T_KinsiPattern\" WHERE \"No\" = 1"))), c.mask);
        // Gives the next case a new sample with eight kinds, since this one has changed the table.
        // The file name is taken before TearDown and the file removed after it. The last SetUp
        // leaves a database for the fixture's own TearDown.
        const QString file = CurrentDbFile();
        TearDown();
        QFile::remove(file);
        SetUp();
    }
}

// A save that fails keeps the old table, and with it the old count.
TEST_F(ShiftKindWindow, AFailedSaveKeepsTheOldKindCount)
{
    open();
    // The patterns of a save are worked out with the new count, here nine. When the required
    // patterns then fail to insert, that count must not stay in the model, because the table still
    // holds eight kinds.
    ed.kinds.setTextMatrix(9, kcol::勤務名, QStringLiteral("追加"));
    ed.kinds.setTextMatrix(9, kcol::略称, QStringLiteral("追"));
    Cn().execute(QStringLiteral("CREATE TRIGGER fail_hissu BEFORE INSERT ON \"T_HissuPattern\" BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("forced"));
    EXPECT_FALSE(ed.cmd保存_Click());
    EXPECT_EQ(gModel.Type_Cnt, 8);
}

}  // namespace
}  // namespace ros::test
