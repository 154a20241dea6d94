/*
 * Checks two debug windows that show a model array as a grid, with members as rows. The tests fill
 * small arrays, pass them to a window and read the headings and cells back from the grid's data.
 */
#include "common/flex_grid_ui.h"
#include "common/state.h"
#include "model/debug_views_ui.h"
#include "model/model_state.h"
#include "support/fixture.h"

#include <QApplication>

namespace ros::test {
namespace {

class DebugViewTest : public StateFixture {
protected:
    DebugViewTest() : members_(3, 8)
    {
        // Column 1 is the id and column 2 the name; the windows join them into row headings such
        // as "7 山田".
        members_(1, 1) = Value(7);
        members_(1, 2) = Value(QStringLiteral("山田"));
        members_(2, 1) = Value(12);
        members_(2, 2) = Value(QStringLiteral("鈴木"));
    }
    Array2<Value> members_;
};

TEST_F(DebugViewTest, TimeTableRowsByMemberColumnsByDayOfMonth)
{
    // The period starts on 21 April, so column 1 is headed 21 and column 11, ten days later, is 1
    // May.
    SetPeriod(2026, 4, 21, 21);
    Array2<qint32> tt(4, 32);
    tt(1, 1) = 3;
    tt(2, 10) = 200;
    tt(3, 1) = 9;  // beyond Mem_Rows: not shown
    frmDebug_Time_Table w(tt, members_, 30, 2);
    const GridData& g = w.Flx()->data();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form1"));
    // The grid takes its size from the array plus one heading row and column, 32 + 1 and 4 + 1.
    // The member count only limits which rows are filled, so row 3 stays blank.
    EXPECT_EQ(g.Cols(), 33);
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("21"));
    EXPECT_EQ(g.TextMatrix(0, 11), QStringLiteral("1"));  // 1 May
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("7 山田"));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("3"));
    EXPECT_EQ(g.TextMatrix(2, 10), QStringLiteral("200"));
    EXPECT_EQ(g.TextMatrix(3, 1), QString());
    EXPECT_EQ(g.ColWidth(0), 1500);
    EXPECT_EQ(g.ColWidth(5), 400);
    w.show();
    w.resize(640, 300);
    // Lets the pending resize and layout events run before the grid's size is compared.
    QApplication::processEvents();
    EXPECT_EQ(w.Flx()->size(), QSize(640, 300));

    Array2<qint32> none;  // an empty roster opens an empty grid
    frmDebug_Time_Table empty(none, members_, 0, 0);
    EXPECT_EQ(empty.Flx()->data().Rows(), 1);
}

TEST_F(DebugViewTest, MemberSumEveryColumnNumbered)
{
    Array2<float> sum(3, 35);
    // A fraction must survive as text, and an untouched tally shows "0", not a blank.
    sum(2, 32) = 21.5f;
    frmDebug_Member_Sum w(sum, members_, 2);
    const GridData& g = w.Flx()->data();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Member_Sum"));
    EXPECT_EQ(g.Cols(), 36);
    EXPECT_EQ(g.TextMatrix(0, 35), QStringLiteral("35"));
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("12 鈴木"));
    EXPECT_EQ(g.TextMatrix(2, 32), QStringLiteral("21.5"));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("0"));
}

}  // namespace
}  // namespace ros::test
