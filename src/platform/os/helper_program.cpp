#include "platform/os/helper_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ros {

QString HelperProgramPath(const QString& name)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo(beside).isExecutable()) return beside;
    // A test or benchmark runs from its own folder of the build, beside the
    // build's program folder "app".
    const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app/") + name);
    if (QFileInfo(built).isExecutable()) return QDir::cleanPath(built);
    return beside;
}

}  // namespace ros
