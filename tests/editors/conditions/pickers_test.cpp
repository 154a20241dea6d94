// The group, list-line and relaxation pickers: lines, preselection and
// what each button leaves in the dialog values.
#include "common/state.h"
#include "editors/conditions/pickers.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

// The lines come from GroupMultiLine and are then fed to the number parser, the preselection and
// the list builder, so a change to the line layout that the readers cannot follow fails here.
TEST(GroupMulti, LinesNumbersAndTheResultList)
{
    const QStringList lines = {GroupMultiLine(QStringLiteral("1"), QStringLiteral("リーダー")),
                               GroupMultiLine(QStringLiteral("2"), QStringLiteral("看護師")),
                               GroupMultiLine(QStringLiteral("3"), QStringLiteral("助手")),
                               GroupMultiLine(QStringLiteral("12"), QStringLiteral("夜勤"))};
    // The number is right-aligned in three characters and two blanks follow it, so "1" gets two
    // blanks in front and "12" gets one.
    EXPECT_EQ(lines[0], QStringLiteral("  1  リーダー"));
    EXPECT_EQ(lines[3], QStringLiteral(" 12  夜勤"));
    EXPECT_EQ(グループNo抽出(lines[3]), 12.0);
    struct Case {
        const char* value;
        std::vector<bool> selected;
        const char* list;
    };
    // The result follows the order of the lines, not that of the stored text: "12,2" ticks the
    // second and fourth lines and comes back as "2,12". A blank after a comma in the stored list
    // does no harm.
    const Case cases[] = {
        {"1, 3", {true, false, true, false}, "1,3"},
        {"", {false, false, false, false}, ""},
        {"7", {false, false, false, false}, ""},  // matches no line
        {"12,2", {false, true, false, true}, "2,12"},
    };
    for (const Case& c : cases) {
        // The vector holds one flag per line even for an empty value, and the list builder pairs
        // flags and lines by position.
        const std::vector<bool> sel = GroupMultiPreselect(lines, Value(QString::fromUtf8(c.value)));
        EXPECT_EQ(sel, c.selected) << c.value;
        EXPECT_EQ(選択グループ一覧(lines, sel), QString::fromUtf8(c.list)) << c.value;
    }
}

// Group numbers of four digits and more keep every digit: chosen, they come
// back whole, and a stored list preselects them.
TEST(GroupMulti, LongGroupNumbersAreKeptWhole)
{
    // Three characters are the least width, not a limit. "1000" takes four, so a parser that cut
    // the line at a fixed column would lose its last digit.
    const QStringList lines = {GroupMultiLine(QStringLiteral("7"), QStringLiteral("七")),
                               GroupMultiLine(QStringLiteral("999"), QStringLiteral("全員")),
                               GroupMultiLine(QStringLiteral("1000"), QStringLiteral("千")),
                               GroupMultiLine(QStringLiteral("1234"), QStringLiteral("千二百"))};
    EXPECT_EQ(lines[1], QStringLiteral("999  全員"));
    EXPECT_EQ(lines[2], QStringLiteral("1000  千"));
    EXPECT_EQ(グループNo抽出(lines[2]), 1000.0);
    EXPECT_EQ(グループNo抽出(lines[3]), 1234.0);
    EXPECT_EQ(選択グループ一覧(lines, {true, false, true, true}), QStringLiteral("7,1000,1234"));
    EXPECT_EQ(GroupMultiPreselect(lines, Value(QStringLiteral("1234,1000"))), (std::vector<bool>{false, false, true, true}));
    // "234" and "0" name no line.
    EXPECT_EQ(GroupMultiPreselect(lines, Value(QStringLiteral("234,0"))), (std::vector<bool>{false, false, false, false}));
}

// Button 0 stores the label as the value, even an empty one; button 1 stores an empty text
// whatever the label holds.
TEST(GroupMulti, ButtonsLeaveTheDialogValues)
{
    struct Case {
        int button;
        const char* label;
        qint16 dialogButton;
        const char* dialogValue;
    };
    const Case cases[] = {{0, "1,3", 0, "1,3"}, {0, "", 0, ""}, {1, "1,3", 1, ""}};
    for (const Case& c : cases) {
        // A value that no case expects is set first, so an empty result proves that the close
        // wrote it.
        gDialog.DialogValue = Value(QStringLiteral("5"));
        GroupMultiClose(c.button, QString::fromUtf8(c.label));
        EXPECT_EQ(gDialog.DialogButton, c.dialogButton);
        EXPECT_EQ(gDialog.DialogValue.toText(), QString::fromUtf8(c.dialogValue));
    }
    // Closed otherwise: DialogValue stays as the caller set it.
    ScriptedUi ui;
    // An empty Value plays the dialog closed without either button. PickGroups then returns -1 and
    // writes neither dialog field; the 7 set below matches no button, so a stray write would show.
    ui.answerDecision(QStringLiteral("frmグループ_Multi"), Value());
    gDialog.DialogButton = 7;
    EXPECT_EQ(PickGroups(Value(QStringLiteral("2"))), -1);
    EXPECT_EQ(gDialog.DialogValue.toText(), QStringLiteral("2"));
    EXPECT_EQ(gDialog.DialogButton, 7);
}

// The value is the number at the start of the line. Reading ends at a tab or a full-width colon,
// and an empty line gives 0.
TEST(ListBoxPicker, LineValuesAndCancelStillSetsTheParameter)
{
    struct Case {
        QString line;
        double value;
    };
    const Case cases[] = {{QStringLiteral("  3\t夜勤"), 3}, {QStringLiteral("12：山田"), 12}, {QString(), 0}};
    for (const Case& c : cases) EXPECT_EQ(ListBoxLineValue(c.line), c.value) << c.line.toStdString();
    // Button 1 clears DialogOk but still writes DialogParam, so a caller has to look at DialogOk
    // before using the parameter.
    ListBoxClose(1, QStringLiteral("  3\t夜勤"));
    EXPECT_FALSE(gDialog.DialogOk);
    EXPECT_EQ(gDialog.DialogParam, QStringLiteral("3"));
    // OK with no line chosen leaves "0", not an empty text.
    ListBoxClose(0, QString());
    EXPECT_TRUE(gDialog.DialogOk);
    EXPECT_EQ(gDialog.DialogParam, QStringLiteral("0"));
}

TEST(KinmuList, BlanksLineTheNumbersUp)
{
    EXPECT_EQ(KinmuListText(QStringLiteral("早出"), 1), QStringLiteral("早出     1"));  // width 5, five blanks
    // A name that fills the column still gets one blank, which keeps its last letter apart from
    // the number.
    EXPECT_EQ(KinmuListText(QStringLiteral("ABCDEFGHIJ"), 2), QStringLiteral("ABCDEFGHIJ 2"));
    EXPECT_EQ(勤務リスト番号取得(QStringLiteral("早出     1")), 1);
}

class PickersOnWard : public WardSampleFixture {};

TEST_F(PickersOnWard, ListPreselectsByPositionAndCheckListWritesWorkingKindsOnly)
{
    // The kinds at positions 2 and 8 are used below, so a smaller sample must stop the test here.
    ASSERT_GE(gModel.Type_Cnt, 8);
    // Kind positions count from 1 and list indexes from 0, so the kind at position 2 gives index
    // 1. An unknown number gives -1, and so does the kind at position 8 when the list has only
    // three lines.
    EXPECT_EQ(ListBoxPreselect(QString::number(ShiftNoAt(2)), 8), 1);
    EXPECT_EQ(ListBoxPreselect(QStringLiteral("77"), 8), -1);
    EXPECT_EQ(ListBoxPreselect(QString::number(ShiftNoAt(8)), 3), -1);

    const std::vector<KinmuListLine> lines = KinmuListLines();
    for (const KinmuListLine& l : lines) EXPECT_FALSE(IsRestShift(l.no)) << l.no;
    ASSERT_FALSE(lines.empty());
    ScriptedUi ui;
    QStringList ticks;
    // The scripted answer carries one flag per line in the order of the lines: "1" for the first,
    // "0" for the rest.
    for (size_t i = 0; i < lines.size(); ++i) ticks << (i == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    ui.answerDecision(QStringLiteral("frm入力_勤務リスト"), Value(ticks.join(QLatin1Char(','))));
    // Read before the pick, so that the comparison after it shows that kinds with 区分 0, which the
    // list does not offer, were not written.
    const QString restBefore = Cn().scalar(QStringLiteral("SELECT group_concat(\"緩和対象外\") FROM \"T_勤務種別表\" WHERE \"区分\" = 0")).toText();
    EXPECT_TRUE(PickKinmuList(QStringLiteral("要員設定")));
    EXPECT_TRUE(IsTrueText(Cn().scalar(QStringLiteral("SELECT \"緩和対象外\" FROM \"T_勤務種別表\" WHERE \"No\" = ?1"), {Value(lines[0].no)})));
    // An unticked line must read as false in the table after the pick.
    EXPECT_FALSE(IsTrueText(Cn().scalar(QStringLiteral("SELECT \"緩和対象外\" FROM \"T_勤務種別表\" WHERE \"No\" = ?1"), {Value(lines[1].no)})));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT group_concat(\"緩和対象外\") FROM \"T_勤務種別表\" WHERE \"区分\" = 0")).toText(), restBefore);
    EXPECT_TRUE(KinmuListLines()[0].ticked);
    EXPECT_FALSE(GroupMultiLines().isEmpty());
}

}  // namespace
}  // namespace ros::test
