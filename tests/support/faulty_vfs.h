// Disk faults on demand: while a ScopedDiskFault lives, database files
// whose path contains a given text are opened through a thin layer over the
// engine's own file layer that fails every write as a full disk does, or
// garbles what is written (a copy that does not read back). Connections
// opened before keep their files as they were.
#pragma once

#include <QString>

namespace ros::test {

class ScopedDiskFault {
public:
    enum class Mode { Full, Garble };
    ScopedDiskFault(const QString& pathPart, Mode mode = Mode::Full);
    ~ScopedDiskFault();
    ScopedDiskFault(const ScopedDiskFault&) = delete;
    ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;

    // Writes refused or garbled so far.
    int faults() const;
};

}  // namespace ros::test
