// The lunar calendar the build ships beside the program, copied into the
// test's program folder and read afresh: the staffing window's day
// conditions and the lunar row of the roster read it from there.
#pragma once

#include "common/lunar.h"
#include "common/state.h"
#include "support/build_paths.h"

#include <QDir>
#include <QFile>

namespace ros::test {

inline void UseShippedLunarCalendar()
{
    QDir().mkpath(gPaths.MyPath + QStringLiteral("/parts"));
    QFile::copy(BuildAppDir(u"/parts/lunar-solar-calendar.txt"), gPaths.MyPath + QStringLiteral("/parts/lunar-solar-calendar.txt"));
    resetLunarCalendar();
}

}  // namespace ros::test
