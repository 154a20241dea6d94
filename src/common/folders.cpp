#include "common/folders.h"

#include "common/state.h"
#include "platform/os/error.h"

#include <QDir>
#include <QFileInfo>

namespace ros {

const QString& CheckedBaseFolder(const QString& what, const QString& base)
{
    if (base.isEmpty())
        throw RosError(err::PathNotFound, QStringLiteral("%1が設定されていません（空のパス）。").arg(what));
    if (QDir::isRelativePath(base))
        throw RosError(err::PathNotFound,
                       QStringLiteral("%1が相対パスです（%2）。絶対パスで指定してください。")
                           .arg(what, QDir::toNativeSeparators(base)));
    const QFileInfo fi(base);
    if (fi.exists() && !fi.isDir())
        throw RosError(err::PathNotFound,
                       QStringLiteral("%1がフォルダではなくファイルです（%2）。").arg(what, QDir::toNativeSeparators(base)));
    return base;
}

namespace {

QString inFolder(const QString& what, const QString& base, const QString& rel)
{
    const QDir folder(CheckedBaseFolder(what, base));
    return rel.isEmpty() ? folder.path() : folder.filePath(rel);
}

}  // namespace

QString InProgramFolder(const QString& rel)
{
    return inFolder(QStringLiteral("プログラムのフォルダ"), gPaths.MyPath, rel);
}

QString InShareFolder(const QString& rel)
{
    return inFolder(QStringLiteral("共有フォルダ"), gPaths.SharePath, rel);
}

}  // namespace ros
