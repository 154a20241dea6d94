// The roster and group editor's logic on a copy of the ward sample: what
// each tab lists, typing with the cell checks, the row written when it is
// left (and kept when the database refuses it), deletions with the stored
// rosters, emptying the roster, the change marks that reach the main
// window, and the group choices.
#include "common/change_keys.h"
#include "common/state.h"
#include "editors/conditions/ward_sample.h"
#include "editors/settings/roster_editor.h"
#include "model/model_state.h"
#include "platform/os/value_utils.h"
#include "store/settings.h"
#include "platform/os/message_text.h"

namespace ros::test {
namespace {

// Drives a RosterEditor the way a user would. A test loads it on a tab, types into the grid
// models, then leaves the row, the tab or the window, and compares the tables, the change marks
// and the global flags with what it expects. Typed cells stay pending in the grid until one of
// those leavings writes them, and the close turns the marks into flags. Messages the editor raises
// are answered from ui, so the answers must be queued before the call that asks. Table changes a
// test wants listed are made before open(), which loads the grids.
class RosterEditorTest : public WardSampleFixture {
protected:
    // StartTabNo has to be set before Form_Load, which picks the tab from it. A failed ASSERT in
    // here returns from this helper only, not from the test that called it.
    void open(int tab)
    {
        gDialog.StartTabNo = tab;
        ASSERT_TRUE(ed.Form_Load());
    }
    // Every table the editor may touch, as text.
    QString logicalDump()
    {
        // Taken before and after an action, two equal texts show that nothing was written. The
        // planned days off are included because the roster grid edits them along with the member
        // although they sit in a table of their own, and the stored rosters because deleting a
        // member removes his.
        return dump(QStringLiteral("T_名簿"), QStringLiteral("ID")) + dump(QStringLiteral("T_グループ"), QStringLiteral("グループNo")) +
               dump(QStringLiteral("T_Work_予定休み数"), QStringLiteral("Id")) +
               dump(QStringLiteral("T_勤務表"), QStringLiteral("rowid"));
    }
    // Finds a member by the ID the grid shows, since the sort order and the exclusion filter move
    // rows about. The answer is -1 for a member who is not listed, and it holds only until the
    // grid is reloaded.
    int rowOf(qint32 id)
    {
        RosterGridModel& g = ed.rosterGrid();
        for (int r = 0; r < g.dataRows(); ++r)
            if (g.text(r, rostercol::ID) == QString::number(id)) return r;
        return -1;
    }
    // Reads the first value of the result as an integer, so it serves for a single stored number,
    // such as a colour or the planned days off, as well as for COUNT(*).
    qint64 count(const QString& sql, const db::Params& p = {}) { return Cn().scalar(sql, p).toInt64(); }
    // Types the cells of a row; every typed cell must be taken.
    void typeRow(int row, std::initializer_list<std::pair<int, const char*>> cells)
    {
        // Cells are typed in the order given, so a column named twice ends with its later text.
        // Nothing is committed here; the caller decides how the row is left.
        for (const auto& [col, text] : cells) ASSERT_TRUE(ed.rosterGrid().typeCell(row, col, QString::fromUtf8(text))) << col;
    }
    // Declared before the editor, so it is built first and destroyed last, and the answers are in
    // place for the editor's whole life.
    ScriptedUi ui;
    RosterEditor ed;
};

TEST_F(RosterEditorTest, OpensOnTheStartTabWithTheWardsRowsInSortOrder)
{
    open(2);
    EXPECT_EQ(ed.currentTab(), 2);
    EXPECT_EQ(ed.groupGrid().dataRows(), 3);
    EXPECT_EQ(ed.groupGrid().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("No"));
    EXPECT_FALSE(ed.rosterGrid().editable());  // not loaded until entered

    ASSERT_TRUE(ed.selectTab(1));
    RosterGridModel& g = ed.rosterGrid();
    ASSERT_EQ(g.dataRows(), 30);
    EXPECT_EQ(g.rowCount(), 31);  // the new-row line
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全30件"));
    EXPECT_EQ(g.columnCount(), rostercol::Count);
    EXPECT_EQ(g.headerData(rostercol::予定勤務時間, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("予定勤務時間"));
    // The expected order is worked out by a query of its own: an empty 並び順 counts as 9999999 and
    // so goes last, equal orders fall back to the ID, and an empty 除外 counts as active.
    db::Recordset expect;
    expect.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0 "
                                     "ORDER BY COALESCE(\"並び順\", 9999999), \"ID\""));
    for (int r = 0; r < 30; ++r) EXPECT_EQ(g.text(r, rostercol::ID), expect.cell(r, 0).toText()) << r;
    EXPECT_FALSE(g.text(0, rostercol::予定休み数).isEmpty());

    // Only looking at both tabs raises nothing.
    ASSERT_TRUE(ed.cmdClose_Click());
    // The editor has loaded both grids by now, so this shows that loading and switching tabs set
    // no change mark by themselves.
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_TRUE(ChangedItems().isEmpty());
}

TEST_F(RosterEditorTest, ExcludedMembersAppearWithShowAllWhichIsStored)
{
    // Both updates come before open(), because the grid is filled when the tab is loaded.
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = -1 WHERE \"ID\" = 3006"));
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"並び順\" = NULL WHERE \"ID\" IN (1001, 1002)"));
    open(1);
    // Thirty members less the excluded one leave 29, in rows 0 to 28. The two without a sort order
    // therefore take rows 27 and 28.
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全29件"));
    EXPECT_EQ(rowOf(3006), -1);
    // Members without a sort order come last, by ID.
    EXPECT_EQ(rowOf(1001), 27);
    EXPECT_EQ(rowOf(1002), 28);
    ed.chk全て表示_Click(true);
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全30件"));
    EXPECT_GE(rowOf(3006), 0);
    // The choice is stored by the click itself; the editor has not been closed yet.
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("名簿_全て表示"))), 1);
}

TEST_F(RosterEditorTest, NewMemberIsWrittenWhenTheRowIsLeftAndTheCloseRaisesTheFullRefresh)
{
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    // Rows count from 0, so dataRows() is also the index of the new-row line: with 30 members that
    // is row 30.
    const int row = g.dataRows();
    typeRow(row, {{rostercol::ID, "４００１"}, {rostercol::氏名, "新人 太郎"}, {rostercol::グループNo, "2"},
                  {rostercol::予定休み数, "10"}});
    EXPECT_EQ(g.text(row, rostercol::ID), QStringLiteral("4001"));  // half-width
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 4001")), 0);  // still pending
    ASSERT_TRUE(ed.rosterEnter());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 4001 AND \"グループNo\" = 2")), 1);
    // One typed row ends up in two tables: the member in T_名簿 and his planned days off in
    // T_Work_予定休み数. Leaving the row has to write both.
    EXPECT_EQ(count(QStringLiteral("SELECT \"予定休み数\" FROM \"T_Work_予定休み数\" WHERE \"Id\" = 4001")), 10);
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全31件"));
    EXPECT_EQ(g.text(row, rostercol::予定休み数), QStringLiteral("10"));
    EXPECT_EQ(ed.changeMark(1), QStringLiteral("dirty"));

    ASSERT_TRUE(ed.cmdClose_Click());
    // The write only marked the tab. It is the close that raises DataChanged and names the changed
    // item for the main window.
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(ChangeFlagsGet({QStringLiteral("名簿データ")}), QStringLiteral("名簿データ"));
    EXPECT_EQ(gModel.Mem_Rows, 31);  // the saver reloaded the member table
}

TEST_F(RosterEditorTest, ChangeMarkOfAnEarlierVisitStillCountsAtUnload)
{
    open(1);
    // No cell is typed in this test: the click alone is enough for the close to report 名簿データ.
    // Going to the other tab and back loads the roster again and must not lose that.
    ed.rosterClick();
    ASSERT_TRUE(ed.selectTab(2));
    ASSERT_TRUE(ed.selectTab(1));
    ASSERT_TRUE(ed.cmdClose_Click());
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(ChangedItems(), QStringList{QStringLiteral("名簿データ")});
}

TEST_F(RosterEditorTest, RefusedCellsKeepTheTypedTextUntilEscape)
{
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    const QString before = logicalDump();
    struct Case {
        int col;
        const char* text;
        const char* message;
    };
    // These columns are checked while typing, before any write. 2000000000 would still fit a
    // signed 32-bit integer, so the limit on an ID is tighter than its type. 1000000 is refused as
    // a sort order although it is whole; the listing uses 9999999 for members who have none.
    const Case cases[] = {
        {rostercol::ID, "0", "１以上の整数を入力して下さい！"},
        {rostercol::ID, "2.5", "１以上の整数を入力して下さい！"},
        {rostercol::ID, "abc", "１以上の整数を入力して下さい！"},
        {rostercol::ID, "2000000000", "１以上の整数を入力して下さい！"},
        {rostercol::ID, "1001", "ID=1001 は既に存在してます！"},
        {rostercol::並び順, "1.5", "空白または整数を入力して下さい！"},
        {rostercol::並び順, "1000000", "空白または整数を入力して下さい！"},
        {rostercol::許容日数, "32", "31以下の数字"},
        {rostercol::許容日数, "x", "31以下の数字"},
    };
    const int row = rowOf(1002);
    for (const Case& c : cases) {
        // The stored text is read first because a refused cell goes on showing what was typed;
        // cancelEdit has to bring this text back.
        const QString stored = g.text(row, c.col);
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.message));
        EXPECT_FALSE(g.typeCell(row, c.col, QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(g.text(row, c.col), QString::fromUtf8(c.text));
        EXPECT_TRUE(g.hasRefusedCell());
        // The grid stays in the cell: leaving the tab is refused too.
        EXPECT_FALSE(ed.selectTab(2));
        EXPECT_EQ(ed.currentTab(), 1);
        g.cancelEdit();
        EXPECT_EQ(g.text(row, c.col), stored) << c.text;
    }
    // An ID typed long is quoted by its start.
    const QString longId = QString(150, u'0') + QStringLiteral("1001");
    ui.answerMsg(answer::Ok, QStringLiteral("ID=") + QuotedValue(longId) + QStringLiteral(" は既に存在してます！"));
    EXPECT_FALSE(g.typeCell(row, rostercol::ID, longId));
    g.cancelEdit();
    EXPECT_EQ(ui.pending(), 0u);
    // The close goes through because the last cancelEdit left no refused cell behind; with one
    // still there the editor would hold the window.
    ASSERT_TRUE(ed.cmdClose_Click());
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(gFlags.DataChanged, 0);
}

// 150 active members: one more active member is refused with the limit
// and the number he would make, nothing written; excluded members and
// edits of active ones pass.
TEST_F(RosterEditorTest, TheHundredFiftyFirstActiveMemberIsRefusedWithTheLimit)
{
    {
        // The 120 members 5001 to 5120 and the 30 of the sample make exactly 150 active ones.
        // Number 5200 is excluded, so he does not count, and he is not listed until all members
        // are shown.
        db::Transaction tx(Cn());
        for (int id = 5001; id <= 5120; ++id)
            Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"氏名\") VALUES (?1, 0, 'x')"), {Value(id)});
        Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"氏名\") VALUES (5200, -1, 'y')"));
        tx.commit();
    }
    const QString limit = QStringLiteral("シフト対象のメンバーは 150 人までです（シフト対象: 151 人）");
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    const QString before = logicalDump();
    const int row = g.dataRows();
    // This row is complete and valid on its own, so the only ground left for refusing it is the
    // number of active members, 150 + 1 = 151.
    typeRow(row, {{rostercol::ID, "4001"}, {rostercol::氏名, "新人"}, {rostercol::予定休み数, "9"}});
    ui.answerMsg(answer::Ok, limit);
    EXPECT_FALSE(ed.rosterEnter());
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(g.text(row, rostercol::ID), QStringLiteral("4001"));  // kept as typed
    ASSERT_EQ(ui.messages().size(), 1u);
    // No single column is at fault here, so the message must not be worded like a refused cell,
    // which puts the column name in brackets.
    EXPECT_FALSE(ui.messages()[0].prompt.contains(QStringLiteral("[ID]")));

    // Written as an excluded member it is taken.
    typeRow(row, {{rostercol::除外, "-1"}});
    // The refused row was still pending with its ID, name and days off, so typing 除外 alone was
    // enough to make it acceptable.
    ASSERT_TRUE(ed.rosterEnter());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 4001")), 1);
    // An active member's edit makes no new member.
    typeRow(rowOf(1001), {{rostercol::氏名, "佐藤 美和子"}});
    ASSERT_TRUE(ed.rosterEnter());
    // An excluded member made active again is one more.
    ed.chk全て表示_Click(true);
    // A fresh baseline is needed, since member 4001 and the new name of 1001 have been stored
    // since the first one.
    const QString before2 = logicalDump();
    typeRow(rowOf(5200), {{rostercol::除外, "0"}});
    ui.answerMsg(answer::Ok, limit);
    EXPECT_FALSE(ed.rosterEnter());
    EXPECT_EQ(logicalDump(), before2);
    // An existing row that cannot be written holds the window, so the edit is given up before the
    // close.
    ed.rosterGrid().cancelEdit();
    ASSERT_TRUE(ed.cmdClose_Click());
}

TEST_F(RosterEditorTest, RowTheDatabaseRefusesStaysAndHoldsTheWindow)
{
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    const int row = g.dataRows();
    typeRow(row, {{rostercol::ID, "4005"}});  // no name
    // The close asks about the new row; キャンセル keeps it and the window.
    ui.answerMsg(answer::Cancel, QStringLiteral("氏名 は必須です。"));
    EXPECT_FALSE(ed.cmdClose_Click());
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("確認"));
    EXPECT_FALSE(ed.unloaded());
    EXPECT_EQ(ed.cancelMark(), QStringLiteral("Cancel"));
    EXPECT_EQ(g.text(row, rostercol::ID), QStringLiteral("4005"));  // nothing dropped
    // The same incomplete row is treated differently by the two ways out. The close asks whether
    // to drop it, while leaving the tab only reports the refusal and stays.
    ui.answerMsg(answer::Ok, QStringLiteral("[氏名] の入力値を確認して下さい。"));
    EXPECT_FALSE(ed.selectTab(2));
    // A text in a number column is refused by the table, not dropped.
    typeRow(row, {{rostercol::氏名, "新人"}, {rostercol::グループNo, "abc"}});
    ui.answerMsg(answer::Ok, QStringLiteral("入力エラー"));
    EXPECT_FALSE(ed.rosterEnter());
    EXPECT_EQ(g.text(row, rostercol::グループNo), QStringLiteral("abc"));
    // Only the group number has to be corrected. The ID and the name typed earlier are still
    // pending, and the close writes all three together.
    ASSERT_TRUE(g.typeCell(row, rostercol::グループNo, QStringLiteral("1")));
    ASSERT_TRUE(ed.cmdClose_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 4005 AND \"氏名\" = '新人'")), 1);
    EXPECT_EQ(gFlags.DataChanged, 1);
}

// A row whose value its column cannot keep is refused as a whole when it
// is written: 入力エラー names the column at fault (the leftmost of
// several), the row keeps what was typed, and nothing is stored, not even
// a number rounded to fit.
TEST_F(RosterEditorTest, ARefusedRowNamesTheColumnAtFault)
{
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    const QString before = logicalDump();
    struct Case {
        bool newRow;
        std::vector<std::pair<int, QString>> cells;
        const char* named;
    };
    // The false cases edit an existing member and the true ones the new-row line. With the ID
    // missing and グループNo wrong, the ID is named because it stands further left. With the ID given,
    // グループNo is named although メモ was typed before it. 2.5 and 160.5 are refused instead of being
    // rounded to whole numbers.
    const std::vector<Case> cases = {
        {false, {{rostercol::グループNo, QStringLiteral("abc")}}, "[グループNo]"},
        {false, {{rostercol::グループNo, QStringLiteral("2.5")}}, "[グループNo]"},
        {false, {{rostercol::予定勤務時間, QStringLiteral("160.5")}}, "[予定勤務時間]"},
        {false, {{rostercol::予定勤務時間, QStringLiteral("百六十")}}, "[予定勤務時間]"},
        {false, {{rostercol::予定休み数, QStringLiteral("x")}}, "[予定休み数]"},
        {false, {{rostercol::除外, QStringLiteral("abc")}}, "[除外]"},
        {false, {{rostercol::フリガナ, QString(256, QChar(u'ア'))}}, "[フリガナ]"},
        {false, {{rostercol::氏名, QString()}}, "[氏名]"},
        {false, {{rostercol::氏名, QStringLiteral("山田\t太郎")}}, "[氏名]"},
        {false, {{rostercol::フリガナ, QStringLiteral("ヤマダ\nタロウ")}}, "[フリガナ]"},
        {false, {{rostercol::メモ, QStringLiteral("a") + QChar(0) + QStringLiteral("b")}}, "[メモ]"},
        {true, {{rostercol::氏名, QStringLiteral("新人")}, {rostercol::グループNo, QStringLiteral("x")}}, "[ID]"},
        {true, {{rostercol::ID, QStringLiteral("4020")}, {rostercol::氏名, QStringLiteral("新人")},
                {rostercol::メモ, QStringLiteral("m")}, {rostercol::グループNo, QStringLiteral("x")}}, "[グループNo]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const int row = c.newRow ? g.dataRows() : 0;
        // Typing accepts all of these texts; they fail only when the row is written. That is the
        // difference from the ID, 並び順 and 許容日数 checks, which refuse the cell at once.
        for (const auto& [col, text] : c.cells) ASSERT_TRUE(g.typeCell(row, col, text));
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.named) + QStringLiteral(" の入力値を確認して下さい。"));
        EXPECT_FALSE(ed.rosterEnter());
        // An answer left in the queue means the expected message did not come, so the last prompt
        // is printed to show what came instead.
        ASSERT_EQ(ui.pending(), 0u) << ui.messages().back().prompt.toStdString();
        EXPECT_EQ(ui.messages().back().title, QStringLiteral("入力エラー"));
        EXPECT_EQ(g.text(row, c.cells.back().first), c.cells.back().second);  // kept as typed
        EXPECT_EQ(logicalDump(), before);
        // Without this the refused cells would stay pending and mix with those of the next case.
        g.cancelEdit();
    }
    ASSERT_TRUE(ed.cmdClose_Click());
    EXPECT_EQ(logicalDump(), before);
}

// The close with something typed into the new-row line that cannot be
// written (a required cell empty, or a cell its check refused): one
// question (確認, naming the refusal); キャンセル keeps the window and the
// row, OK drops the row and closes with nothing written. On either tab.
TEST_F(RosterEditorTest, TheCloseAsksOnceAboutANewRowItCannotWrite)
{
    struct Case {
        int tab;
        std::vector<std::pair<int, const char*>> cells;
        const char* refusedCell;  // typed last, refused by its check
        const char* why;          // the refusal the question names ("" none)
    };
    const std::vector<Case> cases = {
        {1, {{rostercol::氏名, "新人"}}, nullptr, "ID は必須です。"},
        {1, {{rostercol::ID, "4010"}, {rostercol::予定休み数, "8"}}, nullptr, "氏名 は必須です。"},
        {1, {{rostercol::氏名, "新人"}}, "0", ""},  // an ID the check refuses
        {2, {{groupcol::No, "7"}}, nullptr, "グループ名は必須です。"},
        {2, {{groupcol::グループ名, "新班"}}, nullptr, "グループNoは必須です。"},
    };
    // The fixture's own editor is not opened in this test. Each case builds another one, because a
    // case ends with its editor unloaded.
    const QString before = logicalDump();
    for (const Case& c : cases) {
        gDialog.StartTabNo = c.tab;
        RosterEditor e;
        ASSERT_TRUE(e.Form_Load());
        // Both tabs use the same model type, so one loop can serve them. The reference points into
        // e and is valid only within this case.
        RosterGridModel& g = c.tab == 1 ? e.rosterGrid() : e.groupGrid();
        const int row = g.dataRows();
        for (const auto& [col, text] : c.cells) ASSERT_TRUE(g.typeCell(row, col, QString::fromUtf8(text)));
        if (c.refusedCell) {
            ui.answerMsg(answer::Ok, QStringLiteral("１以上の整数を入力して下さい！"));
            EXPECT_FALSE(g.typeCell(row, rostercol::ID, QString::fromUtf8(c.refusedCell)));
        }
        // Taken after the refusal of the typed ID, so that message is not counted among the
        // questions of the close.
        const size_t asked = ui.messages().size();
        ui.answerMsg(answer::Cancel, QStringLiteral("入力を取り消して閉じますか？"));
        EXPECT_FALSE(e.cmdClose_Click()) << c.why;
        EXPECT_FALSE(e.unloaded());
        EXPECT_EQ(e.currentTab(), c.tab);
        // The input can be held in two ways: as a pending row, or as a cell whose check failed.
        // Either one shows that キャンセル dropped nothing.
        EXPECT_TRUE(g.hasPending() || g.hasRefusedCell()) << c.why;  // kept
        ui.answerMsg(answer::Ok, QStringLiteral("入力を取り消して閉じますか？"));
        EXPECT_TRUE(e.cmdClose_Click()) << c.why;
        EXPECT_TRUE(e.unloaded());
        // Two closes, one answered キャンセル and one OK, must add exactly two messages.
        ASSERT_EQ(ui.messages().size(), asked + 2) << c.why;  // one question per close
        for (size_t i = asked; i < asked + 2; ++i) {
            EXPECT_EQ(ui.messages()[i].title, QStringLiteral("確認"));
            // The second button of the pair is キャンセル, so a plain Enter keeps the typed row.
            EXPECT_EQ(ui.messages()[i].buttons, btn::OkCancel | btn::DefaultButton2);
            EXPECT_TRUE(ui.messages()[i].prompt.contains(QString::fromUtf8(c.why))) << ui.messages()[i].prompt.toStdString();
        }
    }
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(logicalDump(), before);
}

// A new row whose typed cells were all emptied again is no record: leaving
// it, Enter and the close write nothing and ask nothing. A complete new row
// is written by the close without a question; an existing row the table
// refuses still holds the window with the refusal (ESC gives it back).
TEST_F(RosterEditorTest, TheNewRowLineEmptiedAgainIsNoRecordAndACompleteOneIsWrittenByTheClose)
{
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    const int row = g.dataRows();
    const QString before = logicalDump();
    typeRow(row, {{rostercol::氏名, "新人"}, {rostercol::除外, "1"}});
    // Both cells go back to empty, and that makes the line no record at all. Otherwise the missing
    // ID and name would be refused when the row is left.
    typeRow(row, {{rostercol::氏名, ""}, {rostercol::除外, ""}});
    ASSERT_TRUE(ed.rosterEnter());
    EXPECT_FALSE(g.hasPending());
    // The row count has not changed, so row is still the index of the new-row line and can be
    // typed into again below.
    EXPECT_EQ(g.dataRows(), row);
    typeRow(row, {{rostercol::メモ, "x"}, {rostercol::メモ, ""}});
    EXPECT_TRUE(ed.selectTab(2));
    EXPECT_TRUE(ed.selectTab(1));
    EXPECT_EQ(ui.messages().size(), 0u);
    EXPECT_EQ(logicalDump(), before);

    // Emptying a cell of an existing member is a real change, unlike on the new-row line, so the
    // close tries to write it and reports 入力エラー instead of asking whether to drop it.
    typeRow(rowOf(1001), {{rostercol::氏名, ""}});
    ui.answerMsg(answer::Ok, QStringLiteral("氏名 は必須です。"));
    EXPECT_FALSE(ed.cmdClose_Click());
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("入力エラー"));
    ed.rosterGrid().cancelEdit();
    typeRow(row, {{rostercol::ID, "4012"}, {rostercol::氏名, "新人 次郎"}});
    ASSERT_TRUE(ed.cmdClose_Click());
    // The one message is the refusal of member 1001. Writing the complete new row during the close
    // added none.
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 4012")), 1);
}

// Gives the deletion tests a known set of stored rosters: three days over two months for members
// 1001 and 1002, so stored() starts at 3 for each. The sample's own rosters are cleared first,
// which keeps the counts independent of them.
class RosterDeletion : public RosterEditorTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because the statements below need the connection to the
        // sample copy.
        RosterEditorTest::SetUp();
        // Two stored months of rosters.
        Cn().execute(QStringLiteral("DELETE FROM \"T_勤務表\""));
        for (const char* day : {"2026-10-05", "2026-10-06", "2026-11-05"})
            for (int id : {1001, 1002})
                Cn().execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"日付\", \"ID\", \"勤務No\") VALUES (?1, ?2, 1)"),
                             {Value(QString::fromUtf8(day)), Value(id)});
    }
    qint64 stored(int id) { return count(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"ID\" = ?1"), {Value(id)}); }
};

TEST_F(RosterDeletion, CancelAtEitherQuestionKeepsTheMember)
{
    open(1);
    const QString before = logicalDump();
    ui.answerMsg(answer::Cancel, QStringLiteral("レコード削除"));
    EXPECT_FALSE(ed.rosterDelete(rowOf(1001), true));
    // With true as the second argument two questions come before anything is deleted, and キャンセル at
    // the second must undo nothing, because nothing has been done yet.
    ui.answerMsg(answer::Ok, QStringLiteral("レコード削除")).answerMsg(answer::Cancel, QStringLiteral("レコード削除"));
    EXPECT_FALSE(ed.rosterDelete(rowOf(1001), true));
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(ed.changeMark(1), QString());
}

TEST_F(RosterDeletion, RemovesTheMembersStoredRostersOfEveryMonthByHisOwnRow)
{
    open(1);
    // Counted beforehand, because deleting the member is expected to leave his planned days off
    // alone.
    const qint64 planned = count(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_予定休み数\" WHERE \"Id\" = 1001"));
    ASSERT_EQ(stored(1001), 3);
    // The current cell is on another member: the deleted row's own ID counts.
    ed.setRosterCurrent(rowOf(1002), rostercol::氏名);
    ui.answerMsg(answer::Ok).answerMsg(answer::Ok);
    ASSERT_TRUE(ed.rosterDelete(rowOf(1001), true));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 1001")), 0);
    EXPECT_EQ(stored(1001), 0);
    // The current cell is on 1002. If the deletion went by the current cell and not by the row
    // passed in, his rosters would be the ones to go.
    EXPECT_EQ(stored(1002), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_予定休み数\" WHERE \"Id\" = 1001")), planned);
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全29件"));
    EXPECT_EQ(ed.changeMark(1), QStringLiteral("dirty"));
}

TEST_F(RosterDeletion, AFailureLeavesBothTablesWhole)
{
    // The trigger makes every delete from T_名簿 fail, while deletes from T_勤務表 still work. The
    // rosters can only stay whole if both deletions belong to one transaction.
    Cn().execute(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON \"T_名簿\" BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    open(1);
    const QString before = logicalDump();
    // With false there is a single question; the second answer is for the error message that
    // carries the trigger's text.
    ui.answerMsg(answer::Ok).answerMsg(answer::Ok, QStringLiteral("forced"));
    EXPECT_FALSE(ed.rosterDelete(rowOf(1001), false));
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(stored(1001), 3);
    EXPECT_GE(rowOf(1001), 0);  // the grid lists him again
}

TEST_F(RosterDeletion, EmptyingTheRosterAsksTwiceAndIsWholeOrNothing)
{
    open(1);
    const QString before = logicalDump();
    ui.answerMsg(answer::Cancel, QStringLiteral("初期化"));
    ed.cmd名簿初期化_Click();
    // The two questions differ, 初期化 first and 再確認 second, and キャンセル at either one leaves the
    // tables as they were.
    ui.answerMsg(answer::Ok, QStringLiteral("初期化")).answerMsg(answer::Cancel, QStringLiteral("再確認"));
    ed.cmd名簿初期化_Click();
    EXPECT_EQ(logicalDump(), before);

    Cn().execute(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON \"T_名簿\" BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    // Two answers confirm and the third acknowledges the failure.
    ui.answerMsg(answer::Ok).answerMsg(answer::Ok).answerMsg(answer::Ok, QStringLiteral("forced"));
    ed.cmd名簿初期化_Click();
    EXPECT_EQ(logicalDump(), before);
    // After a failure the button must be usable again, the count must show all 30 members, and the
    // tab must not be marked, since nothing changed.
    EXPECT_TRUE(ed.initEnabled());
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全30件"));
    EXPECT_EQ(ed.changeMark(1), QString());

    Cn().execute(QStringLiteral("DROP TRIGGER no_delete"));
    ui.answerMsg(answer::Ok).answerMsg(answer::Ok);
    ed.cmd名簿初期化_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\"")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")), 0);
    // Emptying clears the members and their stored rosters but keeps the planned days off, just as
    // deleting a single member does.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"T_Work_予定休み数\"")), 0);
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全0件"));
    EXPECT_EQ(ed.changeMark(1), QStringLiteral("dirty"));
    EXPECT_TRUE(ed.initEnabled());
}

TEST_F(RosterEditorTest, GroupChoicesFillTheCellThroughTheGrid)
{
    open(1);
    RosterGridModel& g = ed.rosterGrid();
    const int row = rowOf(1003);
    ed.setRosterCurrent(row, rostercol::補助GrpNo);
    // The multiple-choice dialog answers with a flag, a tab and the list. 0 means OK, so "0 tab
    // 1,3" puts 1,3 in the current cell. 1 means キャンセル, which leaves the cell as it was. 0 with
    // nothing after the tab is OK with no group chosen and empties it.
    ui.answerDecision(QStringLiteral("frmグループ_Multi"), Value(QStringLiteral("0\t1,3")));
    ed.lblグループ一覧_Click();
    EXPECT_EQ(g.text(row, rostercol::補助GrpNo), QStringLiteral("1,3"));
    ui.answerDecision(QStringLiteral("frmグループ_Multi"), Value(QStringLiteral("1\t2")));  // キャンセル
    ed.lblグループ一覧_Click();
    EXPECT_EQ(g.text(row, rostercol::補助GrpNo), QStringLiteral("1,3"));
    // The choices only fill the cell, as typing would; the table has the new value once the row is
    // committed.
    ASSERT_TRUE(g.commitRow());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"補助GrpNo\" FROM \"T_名簿\" WHERE \"ID\" = 1003")).toText(), QStringLiteral("1,3"));
    ui.answerDecision(QStringLiteral("frmグループ_Multi"), Value(QStringLiteral("0\t")));  // none with OK
    ed.lblグループ一覧_Click();
    EXPECT_EQ(g.text(row, rostercol::補助GrpNo), QString());

    ed.setRosterCurrent(row, rostercol::グループNo);
    // The single-choice dialog answers with the group number alone. The double click passes only
    // the column, so the row comes from the current cell set before it.
    ui.answerDecision(QStringLiteral("frmグループ"), Value(3));
    ed.rosterDblClick(rostercol::グループNo);
    EXPECT_EQ(g.text(row, rostercol::グループNo), QStringLiteral("3"));

    ed.setRosterCurrent(row, rostercol::氏名);
    // The list button needs a group column to fill, so on the name it explains that no cell is
    // selected. A double click there stays silent, which is why only one answer is queued.
    ui.answerMsg(answer::Ok, QStringLiteral("セル未選択"));
    ed.lblグループ一覧_Click();
    ed.rosterDblClick(rostercol::氏名);  // nothing
    EXPECT_EQ(ui.pending(), 0u);
}

// ------------------------------------------------------------ groups tab

TEST_F(RosterEditorTest, GroupWriteErrorsNameTheColumnAndHoldTheTab)
{
    open(2);
    RosterGridModel& g = ed.groupGrid();
    const int row = g.dataRows();
    struct Case {
        std::vector<std::pair<int, const char*>> cells;
        const char* message;
        int column;
    };
    // The cells are accepted while typing and checked when the row is written. With both required
    // cells empty the name is the one reported. Group 1 already exists, so that refusal comes from
    // the table's uniqueness rule; the editor cannot tie it to a column and reports -1.
    const std::vector<Case> cases = {
        {{{groupcol::グループ名, "新班"}}, "グループNoは必須です。", groupcol::No},
        {{{groupcol::No, "7"}}, "グループ名は必須です。", groupcol::グループ名},
        {{{groupcol::メモ, "x"}}, "グループ名は必須です。", groupcol::グループ名},  // both missing
        {{{groupcol::No, "8"}, {groupcol::グループ名, "班"}, {groupcol::色, "赤"}}, "色番号は 1～15 の整数です。", groupcol::色},
        {{{groupcol::No, "9"}, {groupcol::グループ名, "班\t1"}}, "グループ名にタブ・改行などの制御文字は使えません。", groupcol::グループ名},
        {{{groupcol::No, "9"}, {groupcol::グループ名, "班"}, {groupcol::メモ, "朝\r\n夕"}}, "メモにタブ・改行などの制御文字は使えません。", groupcol::メモ},
        {{{groupcol::No, "1"}, {groupcol::グループ名, "重複"}}, "UNIQUE", -1},   // the table's own text
    };
    for (const Case& c : cases) {
        for (const auto& [col, text] : c.cells) ASSERT_TRUE(g.typeCell(row, col, QString::fromUtf8(text)));
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.message));
        EXPECT_FALSE(ed.selectTab(1)) << c.message;
        EXPECT_EQ(ed.groupErrorColumn(), c.column) << c.message;
        EXPECT_EQ(ui.messages().back().title, QStringLiteral("入力不正"));
        // Clears the new-row line, so the next case starts empty and row still points at it.
        g.cancelEdit();
    }
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_グループ\"")), 3);
    EXPECT_TRUE(ed.selectTab(1));
}

TEST_F(RosterEditorTest, ColourColumnTakesDigitsAndThePalette)
{
    open(2);
    RosterGridModel& g = ed.groupGrid();
    int row = -1;
    for (int r = 0; r < g.dataRows(); ++r)
        if (g.text(r, groupcol::No) == QStringLiteral("2")) row = r;
    ASSERT_GE(row, 0);
    ed.setGroupCurrent(row, groupcol::色);
    // True means the key is swallowed. In the colour column letters are, while digits, backspace
    // (8) and ESC (27) pass; in other columns, such as メモ, letters pass too.
    EXPECT_TRUE(ed.groupKeyPress(QLatin1Char('a')));
    EXPECT_FALSE(ed.groupKeyPress(QLatin1Char('7')));
    EXPECT_FALSE(ed.groupKeyPress(QChar(8)));
    EXPECT_FALSE(ed.groupKeyPress(QChar(27)));  // ESC: 入力取り消し, in this column too
    ed.setGroupCurrent(row, groupcol::メモ);
    EXPECT_FALSE(ed.groupKeyPress(QLatin1Char('a')));

    // The current cell is in メモ, so the palette button gives a hint instead of opening the
    // palette.
    ui.answerMsg(answer::Ok, QStringLiteral("「色」を入力するセル"));
    ed.lblColorPalette_Click();
    ed.setGroupCurrent(row, groupcol::色);
    ui.answerDecision(QStringLiteral("frmColorPalette"), Value(11));
    ed.groupDblClick(groupcol::色);
    EXPECT_EQ(g.text(row, groupcol::色), QStringLiteral("11"));
    ed.setGroupCurrent(row, groupcol::包含Grp);
    ui.answerDecision(QStringLiteral("frmグループ_Multi"), Value(QStringLiteral("0\t1,3")));
    ed.groupDblClick(groupcol::包含Grp);
    // The colour and the included groups are both pending in the same row, and the close writes
    // them together.
    ASSERT_TRUE(ed.cmdClose_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT \"色\" FROM \"T_グループ\" WHERE \"グループNo\" = 2")), 11);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"包含Grp\" FROM \"T_グループ\" WHERE \"グループNo\" = 2")).toText(),
              QStringLiteral("1,3"));
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(RosterEditorTest, DeletingAGroupAsksTwiceAndMarksTheTab)
{
    open(2);
    // OK and then キャンセル: the second question alone must be enough to stop the deletion, so all
    // three groups remain.
    ui.answerMsg(answer::Ok, QStringLiteral("レコード削除")).answerMsg(answer::Cancel, QStringLiteral("削除確認"));
    EXPECT_FALSE(ed.groupDelete(0, true));
    EXPECT_EQ(ed.groupGrid().dataRows(), 3);
    ui.answerMsg(answer::Ok, QStringLiteral("レコード削除")).answerMsg(answer::Ok, QStringLiteral("削除確認"));
    EXPECT_TRUE(ed.groupDelete(0, true));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_グループ\"")), 2);
    // Members keep the number.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"グループNo\" IS NOT NULL")), 0);
    ASSERT_TRUE(ed.cmdClose_Click());
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(GroupColumnToolTip(groupcol::No), QString());
    EXPECT_TRUE(GroupColumnToolTip(groupcol::包含Grp).startsWith(QStringLiteral("包含Grp：")));
}

}  // namespace
}  // namespace ros::test
