// The text files the program reads whole (Conf.txt, DbPass, the backup
// settings, share_path.txt, the lunar calendar, a holiday list, the files
// a script reads): read only when the name leads to a regular file of at
// most a few megabytes. A folder, a named pipe, a device or a socket is
// never read (a pipe is never waited on), and a file larger than the cap
// is refused before any of it is read, so that a planted name neither
// stops the program nor fills its memory. A symbolic link is followed:
// the file it leads to must pass the same checks.
#pragma once

#include <QByteArray>
#include <QString>

namespace ros {

// The largest file read whole.
inline constexpr qint64 kSmallFileCap = 4 * 1024 * 1024;

enum class SmallFileStatus {
    Read,        // bytes hold the whole file
    Missing,     // no file of that name (nor the file a link leads to)
    NotAFile,    // a folder, pipe, device or socket
    TooLarge,    // more than the cap
    Unreadable,  // the system refused (the reason in why)
};

struct SmallFile {
    SmallFileStatus status = SmallFileStatus::Missing;
    QByteArray bytes;
    QString why;  // what the refusal is, for a message (empty when read or missing)
    bool ok() const { return status == SmallFileStatus::Read; }
};

SmallFile ReadSmallFile(const QString& path, qint64 cap = kSmallFileCap);

}  // namespace ros
