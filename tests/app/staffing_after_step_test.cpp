// The staffing editor inside the editor frame on the ward sample: an edit
// saved there reaches the roster sheet's 必要数 through the after-step; a
// cancelled one changes neither the tables nor the sheet.
#include "app/editor_frame.h"
#include "editors/requirements/staffing_editor.h"
#include "fake_app_window.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_layout.h"
#include "platform/db/recordset.h"

namespace ros::test {
namespace {

class StaffingAfterStep : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
    }
    QString required(int day) { return sheet().cells(book::rDayRequired, book::cFirstDay + day - 1).text(); }
    // 日勤 of day 5 typed as 5 in the editor, closed with the button given.
    void edit(int closeWith, int answerToQuestion)
    {
        RunEditorFrame([&] {
            StaffingEditor e;
            e.load();
            e.daily.setRow(ShiftPosOf(2) + 3);
            e.daily.setCol(5);
            e.dailySelChange();
            e.dailyKeyDown(Qt::Key_5, false);
            ScriptedUi answers;
            if (closeWith == 0) answers.answerMsg(answer::Ok, QStringLiteral("保存完了"));
            else answers.answerMsg(answerToQuestion, QStringLiteral("保存せずに終了しますか？"));
            ASSERT_TRUE(e.cmd閉じる_Click(closeWith));
        });
    }
    QString requirements()
    {
        reopen();
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT \"No\", \"日\", \"人数\" FROM \"T_Work_要員\" ORDER BY \"No\", \"日\""));
        QString out;
        for (int r = 0; r < rs.rows(); ++r)
            out += rs.cell(r, 0).toText() + QLatin1Char(',') + rs.cell(r, 1).toText() + QLatin1Char(',') + rs.cell(r, 2).toText() + QLatin1Char(';');
        return out;
    }
    // The refresh closes the connections at its end; they open on use.
    void reopen() { EXPECT_FALSE(OpenCn()); }
    FakeAppWindow app;
};

TEST_F(StaffingAfterStep, ASavedEditReachesTheSheetsRequiredRow)
{
    ASSERT_EQ(required(5), QStringLiteral("21"));
    edit(0, 0);
    EXPECT_EQ(LastRefreshKind(), 1);
    EXPECT_EQ(required(5), QStringLiteral("17"));
    EXPECT_TRUE(requirements().contains(QStringLiteral("2,5,5;")));
}

TEST_F(StaffingAfterStep, ACancelledEditChangesNothing)
{
    const QString before = requirements();
    const QString sheetBefore = Snapshot(sheet(), gModel.Mem_Rows) + required(5);
    edit(1, answer::Ok);
    EXPECT_EQ(LastRefreshKind(), 0);
    EXPECT_EQ(requirements(), before);
    EXPECT_EQ(Snapshot(sheet(), gModel.Mem_Rows) + required(5), sheetBefore);
}

}  // namespace
}  // namespace ros::test
