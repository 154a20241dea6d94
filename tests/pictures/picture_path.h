// Where the picture programs write: <build>/screenshots/.
#pragma once

#include <QDir>
#include "support/build_paths.h"
#include <QString>

namespace ros::test {

inline QString PicturePath(const QString& name)
{
    QDir().mkpath(BuildBinaryDir(u"/screenshots"));
    return BuildBinaryDir(u"/screenshots/") + name;
}

}  // namespace ros::test
