// The impossible-shift analysis on the ward sample: what each mode shows
// of the editor's grid, and the edits of "個人別不可勤務" written back.
#include "common/state.h"
#include "editors/conditions/analysis_viewer.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "common/colour_codes.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

class AnalysisViewerTest : public WardSampleFixture {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = 'フラグ入力'"));
        ed.load();
        ASSERT_EQ(ShiftNoAt(1), 1);
        ASSERT_EQ(ShiftNoAt(3), 3);
    }
    ImpossibleShiftEditor ed;
};

TEST_F(AnalysisViewerTest, PersonalViewShowsTheMaskAndWritesEditsBack)
{
    ed.grid.setTextMatrix(1, 2, QStringLiteral("5"));  // member 1, day 1: kinds 1 and 3
    gModel.Reserve_Table.redim(gModel.Mem_Cnt + 1, gModel.Day_Cnt + 1, 0);
    gModel.Reserve_Table(1, 2) = 2;  // day 2 reserved for kind 2
    AnalysisViewer v(ed.grid, QStringLiteral("個人別不可勤務"));
    v.load();
    EXPECT_EQ(v.listItems.size(), 30);
    GridData& g = v.grid;
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("5"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("×"));
    EXPECT_EQ(g.TextMatrix(3, 1), QString());
    EXPECT_EQ(g.TextMatrix(4, 1), QStringLiteral("×"));
    EXPECT_EQ(g.backColour(3, 2), ColorCodeToRgb(11));
    EXPECT_EQ(g.backColour(2, 2), ColorCodeToRgb(35));
    EXPECT_FALSE(gDialog.DialogOk);

    g.setRow(4);
    g.setCol(1);
    v.toggleInput();  // removes kind 3
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1"));
    EXPECT_EQ(ed.grid.TextMatrix(1, 2), QStringLiteral("1"));
    EXPECT_TRUE(gDialog.DialogOk);
    g.setRow(2);
    v.toggleInput();  // the last × of the day: empty, not 0
    EXPECT_EQ(g.TextMatrix(1, 1), QString());
    EXPECT_EQ(ed.grid.TextMatrix(1, 2), QString());

    // Delete with the selection made upward empties nothing.
    g.setTextMatrix(5, 3, QStringLiteral("×"));
    g.setRow(5);
    g.setCol(3);
    g.setRowSel(2);
    v.deleteKey();
    EXPECT_EQ(g.TextMatrix(5, 3), QStringLiteral("×"));
    // Ctrl+V takes only × and empty values; the menu's paste takes all.
    g.setRow(2);
    g.setCol(5);
    v.ctrlPaste(QStringLiteral("×\tA\t"));
    EXPECT_EQ(g.TextMatrix(2, 5), QStringLiteral("×"));
    EXPECT_EQ(g.TextMatrix(2, 6), QString());
    EXPECT_EQ(ed.grid.TextMatrix(1, 6), QStringLiteral("1"));
}

TEST_F(AnalysisViewerTest, CountsAndTheOtherModesTakeNoEdits)
{
    AnalysisViewer all(ed.grid, QStringLiteral("勤務可能人数"));
    all.load();
    // Eight members may not work nights (kind 4): 22 of 30.
    EXPECT_EQ(all.grid.TextMatrix(5, 1), QStringLiteral(" 22"));
    EXPECT_EQ(all.grid.TextMatrix(2, 1), QStringLiteral(" 30"));
    EXPECT_EQ(all.grid.RowHeight(1), 0);

    AnalysisViewer byKind(ed.grid, QStringLiteral("勤務不可要員"));
    byKind.load();
    byKind.select(3);  // kind 4
    EXPECT_EQ(byKind.grid.TextMatrix(1, 1), QStringLiteral("22"));
    EXPECT_EQ(byKind.grid.TextMatrix(MemberIndexOfId(3001) + 1, 1), QStringLiteral("×"));
    byKind.grid.setRow(2);
    byKind.grid.setCol(1);
    byKind.toggleInput();
    EXPECT_EQ(byKind.grid.TextMatrix(2, 1), QString());
    EXPECT_FALSE(gDialog.DialogOk);

    AnalysisViewer byDay(ed.grid, QStringLiteral("日別不可要員"));
    byDay.load();
    EXPECT_EQ(byDay.listItems.value(0), QStringLiteral("2027/01/01"));
    EXPECT_EQ(byDay.grid.TextMatrix(1, 4), QStringLiteral("22"));

    AnalysisViewer other(ed.grid, QStringLiteral("なし"));
    other.load();
    EXPECT_EQ(other.grid.Rows(), 2);
}

}  // namespace
}  // namespace ros::test
