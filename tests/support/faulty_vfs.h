// Disk faults on demand: while a ScopedDiskFault lives, database files
// whose path contains a given text (every file for an empty text) are
// opened through a thin layer over the engine's own file layer. Depending
// on the mode, writes to them pass, fail as on a full disk, fail once a
// given room is used up, or are garbled (a copy that does not read back);
// or their reads fail as on a disk that cannot read them; or no new file
// can be made beside them.
// Connections opened before keep their files as they were.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace ros::test {

class ScopedDiskFault {
public:
    enum class Mode {
        Free,    // nothing fails
        Full,    // every write fails with "database or disk is full"
        Little,  // writes fail once the room left (setBytesLeft) is used up
        Garble,  // writes succeed but change what is written
        Unreadable,  // every read fails with an input/output error
        // No file can be made (a folder made read-only): opening one that
        // is not there, such as the journal a write begins with, fails as
        // the engine fails it ("unable to open database file"); the files
        // that are there open, read and write as before.
        ClosedFolder,
    };
    explicit ScopedDiskFault(const QString& pathPart, Mode mode = Mode::Full);
    ~ScopedDiskFault();
    ScopedDiskFault(const ScopedDiskFault&) = delete;
    ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;

    void setMode(Mode mode);
    // The room for Mode::Little: every byte written to a matching file counts.
    void setBytesLeft(std::int64_t bytes);
    std::int64_t bytesLeft() const;
    // The reads that still pass in Mode::Unreadable before every later one
    // fails (0, the default: every read fails).
    void setReadsLeft(int reads);
    int readsLeft() const;

    // Called at every read of a matching file, before it passes or fails
    // (what the program holds while it reads the file). It must not use
    // the database.
    void setOnRead(std::function<void()> onRead);

    // Writes refused or garbled, and reads failed, so far.
    int faults() const;
};

}  // namespace ros::test
