// Logs kept open for a run: while a LogFilesKeptOpen lives (a creation
// run), each log file written stays open for the next write instead of
// being opened for every line (logs.h); each write is still flushed to the
// system before it returns, so a program that dies loses nothing. A file or
// the log folder removed meanwhile is made again at the next write; a line
// that still cannot be written is counted, and the first such line of the
// run is told in a box that closes itself. The last one to go closes the
// files. They nest.
#pragma once

namespace ros {

class LogFilesKeptOpen {
public:
    LogFilesKeptOpen();
    ~LogFilesKeptOpen();
    LogFilesKeptOpen(const LogFilesKeptOpen&) = delete;
    LogFilesKeptOpen& operator=(const LogFilesKeptOpen&) = delete;
};

}  // namespace ros
