// The ward ready as the program opens its windows (the start-up, the
// information refreshed, the lunar calendar the staffing window reads) and
// the placement of every window that shows, with frames of a title bar of
// 24 pixels; each test sets the screen's free area it places them on.
#pragma once

#include "common/window_place_ui.h"
#include "model/ward_refresh.h"
#include "support/lunar_calendar.h"

#include <QMargins>

namespace ros::test {

inline const QMargins kPlacedFrame(2, 24, 2, 6);

class PlacedWindowsFixture : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        UseShippedLunarCalendar();
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
        SetWindowFrameSource([](const QWidget*) { return kPlacedFrame; });
        InstallWindowPlacement();
    }
    void TearDown() override
    {
        RemoveWindowPlacement();
        SetWindowFrameSource({});
        SetWindowAreaOverride(QRect());
        WardRefreshFixture::TearDown();
    }
};

}  // namespace ros::test
