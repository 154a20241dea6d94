/*
 * Calls CalDoEvents without an application, then with its flag false and true, and checks the
 * screen updating, calculation mode and events of the application.
 */
#include "model/workbook/cal_events.h"

#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "support/fixture.h"

namespace ros::test {
namespace {

class CalDoEventsTest : public StateFixture {
protected:
    // Gives up the applications before resetting the handles, both ahead of the StateFixture
    // destructor.
    ~CalDoEventsTest() override
    {
        ReleaseXlApps();
        resetWorkbookHandles();
    }
};

TEST_F(CalDoEventsTest, UpdatingAndCalculationFollowTheFlagEventsStayOff)
{
    bool flag = false;
    CalDoEvents(flag);  // no application yet: only the message loop
    xlApp = GetXlApp();
    CalDoEvents(flag);
    EXPECT_FALSE(xlApp->screenUpdating());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Manual);
    EXPECT_FALSE(xlApp->enableEvents());
    flag = true;
    CalDoEvents(flag);
    EXPECT_TRUE(xlApp->screenUpdating());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
    EXPECT_FALSE(xlApp->enableEvents());
}

}  // namespace
}  // namespace ros::test
