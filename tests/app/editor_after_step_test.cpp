// The light refresh of the editor frame on the ward sample: what the change
// keys name reaches the roster sheet without a full refresh (the frames of
// reserved cells after the reservation editor, the member list).
#include "app/editor_frame.h"
#include "common/colour_codes.h"
#include "editors/conditions/reservation_editor.h"
#include "fake_app_window.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_layout.h"

namespace ros::test {
namespace {

using namespace ros::book;

class EditorAfterStep : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
    }
    // The colour of the thick frame of a member's day on the sheet, or -1.
    xl::Color frame(qint32 id, int day)
    {
        const xl::CellFormat& f = NamedRange(QStringLiteral("Time_Table")).cell(MemberIndexOfId(id), day).format();
        return f.edges[xl::Top].weight == xl::weight::Thick ? f.edges[xl::Top].color : -1;
    }
    FakeAppWindow app;
};

TEST_F(EditorAfterStep, AReservationSavedWithANewBorderColourIsFramedAtOnce)
{
    ASSERT_EQ(frame(1001, 4), -1);  // the sample draws no frames
    RunEditorFrame([&] {
        ReservationEditor e;
        e.load();
        e.setBorder(QStringLiteral("12"));
        e.grid.setTextMatrix(MemberIndexOfId(1001), 9, ShiftAbbr(6));
        ScriptedUi answers;
        answers.allowAnyMsg();
        ASSERT_TRUE(e.cmd閉じる_Click(0));
    });
    EXPECT_EQ(LastRefreshKind(), 1);
    EXPECT_EQ(frame(1001, 4), ColorCodeToRgb(12));  // stored before
    EXPECT_EQ(frame(1001, 9), ColorCodeToRgb(12));  // saved now
    EXPECT_EQ(frame(1001, 10), -1);
}

TEST_F(EditorAfterStep, TheMemberListKeyRewritesTheNamesOnTheSheet)
{
    const int row = MemberIndexOfId(1001);
    const QString before = NamedRange(QStringLiteral("List_要員配置表")).cell(row, 2).text();
    RunEditorFrame([&] {
        Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = '新しい名前' WHERE \"ID\" = 1001"));
        gFlags.DataChanged = 1;
        ChangeFlagAdd(QStringLiteral("名簿/グループ"));
    });
    EXPECT_EQ(LastRefreshKind(), 1);
    EXPECT_NE(before, QStringLiteral("新しい名前"));
    EXPECT_EQ(NamedRange(QStringLiteral("List_要員配置表")).cell(row, 2).text(), QStringLiteral("新しい名前"));
}

}  // namespace
}  // namespace ros::test
