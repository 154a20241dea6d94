// The cells of the roster sheet whose text names no kind, as the save's
// 入力エラー and the typing's notice name them, with the model (and the
// database) on another month than the sheet shows: a period change whose
// refresh failed leaves it so, as does a change made outside the program.
// The cells are those the sheet shows, under the sheet's own dates.
#include "app/workbook_events.h"
#include "maintenance/snapshots.h"
#include "model/model_state.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "platform/os/message_text.h"

#include <gtest/gtest.h>

namespace ros::test {
namespace {

class SheetCellsOfNoKindTest : public WardRefreshFixture {};

TEST_F(SheetCellsOfNoKindTest, TheSavesBoxNamesTheCellsTheSheetShowsUnderItsOwnDates)
{
    startUp();
    強制情報更新(true);
    const ShownMonth shown = ShownMonthOf(*xlBook);
    ASSERT_EQ(shown.first, QDate(2027, 1, 1));
    ASSERT_EQ(shown.days, 31);
    ASSERT_GE(gModel.Mem_Rows, 10);
    // Ten cells of no kind, three of them on days February has not.
    const int days[] = {1, 8, 15, 22, 28, 29, 30, 31, 3, 17};
    const xl::Range table = named("Time_Table");
    const Array2<Value> list = named("List_要員配置表").values();
    QStringList expected;
    for (int k = 0; k < 10; ++k) {
        const QString text = QStringLiteral("zz%1").arg(k);
        table.cell(k + 1, days[k]).setValue(Value(text));
        expected << QStringLiteral("1月%1日 %2 %3「%4」").arg(days[k]).arg(list(k + 1, 1).toText(), list(k + 1, 2).toText(), text);
    }
    // The model on February: 28 days from 1 February.
    gModel.基準開始日付 = QDate(2027, 2, 1);
    gModel.作成月 = 2;
    gModel.Day_Cnt = 28;

    const std::vector<RosterCellOfNoKind> cells = RosterCellsOfNoKind();
    ASSERT_EQ(cells.size(), 10u);
    const QStringList lines = RosterCellsText(cells, 10).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    for (const QString& line : expected) EXPECT_TRUE(lines.contains(line)) << line.toStdString();

    // The save names them, the first five and how many more.
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("勤務種別の略称ではないため"));
    EXPECT_EQ(SaveShiftData(false, true), -1);
    ASSERT_EQ(ui.messages().size(), 1u);
    const MsgBoxRequest& box = ui.messages().front();
    EXPECT_EQ(box.title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(box.prompt.contains(QStringLiteral("ほか 5 か所"))) << box.prompt.toStdString();
    EXPECT_FALSE(box.prompt.contains(QStringLiteral("2月"))) << box.prompt.toStdString();
    int listed = 0;
    for (const QString& line : expected) listed += box.prompt.contains(line);
    EXPECT_EQ(listed, 5) << box.prompt.toStdString();
}

// A pasted cell of 3,000 characters is quoted, not copied whole, by the
// notice the paste gives at once and by the save's refusal: its start, as
// every message quotes a typed value, so that neither box outgrows the
// screen.
TEST_F(SheetCellsOfNoKindTest, ALongCellIsQuotedByTheNoticeAndByTheSave)
{
    startUp();
    強制情報更新(true);
    const QString text = QStringLiteral("貼り付け") + QString(2996, u'x');
    const xl::Range cell = named("Time_Table").cell(2, 5);
    const QString id = named("List_要員配置表").values()(2, 1).toText();
    cell.setValue(Value(text));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("次のセルは勤務種別の略称ではありません。"));
    xls_SheetChange(cell.worksheet(), cell);
    ui.answerMsg(answer::Ok, QStringLiteral("勤務種別の略称ではないため"));
    EXPECT_EQ(SaveShiftData(false, true), -1);
    EXPECT_EQ(ui.pending(), 0u);
    ASSERT_EQ(ui.messages().size(), 2u);
    for (const MsgBoxRequest& box : ui.messages()) {
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("1月5日 ") + id + QStringLiteral(" "))) << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("「") + QuotedValue(text) + QStringLiteral("」"))) << box.prompt.toStdString();
        EXPECT_LT(box.prompt.size(), 400) << box.prompt.toStdString();
    }
}

}  // namespace
}  // namespace ros::test
