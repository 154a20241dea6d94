// Paths inside the program folder (gPaths.MyPath) and the shared folder
// (gPaths.SharePath). Every file the program reads or writes there is named
// through these two: a base that is empty or relative would put the
// program's files (the password file, logs, backups) into whatever folder
// the process happens to run in, and a base that is a file names nothing,
// so both are refused with a RosError (err::PathNotFound) naming the cause.
// A base that does not exist yet is accepted: start-up creates it.
#pragma once

#include <QString>

namespace ros {

// rel inside the program folder ("" gives the folder itself).
QString InProgramFolder(const QString& rel);
// rel inside the shared folder ("" gives the folder itself).
QString InShareFolder(const QString& rel);

// Throws a RosError naming `what` and the cause when base cannot serve as
// the folder of the program's files; returns base otherwise.
const QString& CheckedBaseFolder(const QString& what, const QString& base);

}  // namespace ros
