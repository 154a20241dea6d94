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
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_layout.h"
#include "store/settings.h"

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

// The previous-period block as the sheet shows it: the cells holding text,
// and the first cell that shows `abbr` (row 0 when none).
struct PrevBlock {
    int filled = 0;
    int row = 0, col = 0;
};
PrevBlock prevBlock(const QString& abbr)
{
    PrevBlock b;
    const xl::Range block = NamedRange(QStringLiteral("先月_結果"));
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int c = 1; c <= 31; ++c) {
            const QString t = block.cell(r, c).text();
            if (t.isEmpty() || t == gSettings.休み記号) continue;
            ++b.filled;
            if (b.row == 0 && t == abbr) b = PrevBlock{b.filled, r, c};
        }
    return b;
}

}  // namespace

// 強制更新 reloads what no change key names: the previous period with its
// headings and dates, and the abbreviations and colours of the shift kinds.
TEST_F(EditorAfterStep, TheForcedRefreshReloadsThePreviousPeriodAndTheShiftLooks)
{
    using namespace ros::book;
    xl::Worksheet& s = *xlSheet;
    ASSERT_EQ(s.cells(rHoliday, cFirstPrev).text(), QStringLiteral("前期勤務"));
    ASSERT_GT(prevBlock(QStringLiteral("日")).row, 0) << "December shows day shifts";

    // The previous period switched off behind the program's back.
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"初期値使用\" = 0, \"過去累計使用\" = 0"));
    mnul強制情報更新_Click();
    EXPECT_EQ(s.cells(rHoliday, cFirstPrev).text(), PrevPeriodHeading(false));
    EXPECT_EQ(s.cells(rDate, cFirstPast).text(), PastTotalsHeading(false));
    EXPECT_EQ(prevBlock(QString()).filled, 0);
    EXPECT_EQ(ui_.messages().back().prompt, QStringLiteral("強制更新完了"));

    // On again, with 日勤 renamed and recoloured.
    ASSERT_FALSE(OpenCn());
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"初期値使用\" = -1, \"過去累計使用\" = -1"));
    Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"略称\" = 'Ｄ', \"色\" = 33 WHERE \"No\" = 2"));
    mnul強制情報更新_Click();
    EXPECT_EQ(s.cells(rHoliday, cFirstPrev).text(), PrevPeriodHeading(true));
    EXPECT_EQ(s.cells(rDate, cFirstPast).text(), PastTotalsHeading(true));
    EXPECT_EQ(NamedRange(QStringLiteral("先月_日")).cell(1, 31).value().toDateTime().date(), QDate(2026, 12, 31));
    EXPECT_EQ(prevBlock(QStringLiteral("日")).row, 0) << "no old abbreviation left";
    const PrevBlock b = prevBlock(QStringLiteral("Ｄ"));
    ASSERT_GT(b.row, 0);
    const xl::CellFormat& f = NamedRange(QStringLiteral("先月_結果")).cell(b.row, b.col).format();
    EXPECT_EQ(f.fill, ColorCodeToRgb(33));
}

namespace {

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
