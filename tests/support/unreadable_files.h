// Names that a file read whole must refuse unread (platform/os/small_file.h):
// a named pipe, which opened for reading would wait for a writer for good,
// and a file one byte beyond the cap, which is never read into memory.
#pragma once

#include "platform/os/small_file.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ros::test {

struct UnreadableFile {
    const char* name;                    // for SCOPED_TRACE
    void (*plant)(const QString& path);  // makes it under that name
    const char* why;                     // what the refusal says
};

inline void PlantNamedPipe(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

// Sparse: no byte of it is written.
inline void PlantFileBeyondTheCap(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kSmallFileCap + 1));
}

inline const UnreadableFile kUnreadableFiles[] = {
    {"a named pipe", PlantNamedPipe, "通常のファイルではありません"},
    {"a file beyond the cap", PlantFileBeyondTheCap, "ファイルが大きすぎます"},
};

}  // namespace ros::test
