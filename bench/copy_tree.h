// A folder tree copied for a benchmark's own program folder (the program
// folder is small apart from the executable): every file, hidden ones
// too, each writable by its owner in the copy.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace ros::bench {

inline bool CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst)) return false;
        } else {
            QDir().mkpath(QFileInfo(dst).path());
            if (!QFile::copy(src, dst)) return false;
            QFile::setPermissions(dst, QFile::permissions(src) | QFile::WriteOwner);
        }
    }
    return true;
}

}  // namespace ros::bench
