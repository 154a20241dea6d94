// Where the picture programs write: <build>/screenshots/.
#pragma once

#include <QDir>
#include <QString>

namespace ros::test {

inline QString PicturePath(const QString& name)
{
    QDir().mkpath(QStringLiteral(ROSTARIO_BINARY_DIR "/screenshots"));
    return QStringLiteral(ROSTARIO_BINARY_DIR "/screenshots/") + name;
}

}  // namespace ros::test
