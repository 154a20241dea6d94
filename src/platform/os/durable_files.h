// Renames, links and removals of database files that last: after each the
// folder holding the name is synced, so that once a call has returned no
// power cut brings the old name back; a copy kept under a second name is
// synced before it takes that name. Every database file of the program is
// renamed, linked and removed through these calls.
#pragma once

#include <QString>

namespace ros::durable {

// Rename from to to, replacing a file there in one step; then both folders
// are synced. When both names already lead to the same file the first
// name is removed. False with the system's reason in *why.
bool Rename(const QString& from, const QString& to, QString* why = nullptr);

// A second name for a file: a hard link, or where the file system has
// none (another device, no links), a copy written under `to` + ".part",
// synced and then renamed to `to` (so `to` names a whole file or nothing).
// The name must be free. The modification time is kept. False with the
// reason in *why, nothing left under `to`.
bool KeepSecondName(const QString& existing, const QString& to, QString* why = nullptr);

// Remove the name (a file or a symbolic link) and sync its folder. True
// when the name is gone, also when there was none.
bool Remove(const QString& path);

// Flush a file's data to the disk; false when it cannot be opened or
// synced.
bool SyncFile(const QString& path);
// Flush the folder that holds path (the names in it).
bool SyncFolderOf(const QString& path);

// The suffix of a copy being written for KeepSecondName.
inline constexpr char kPartSuffix[] = ".part";

// For the tests that cut the program off: called before every rename,
// link, removal and sync made here (nullptr: none).
using StepHook = void (*)();
void SetStepHook(StepHook hook);

}  // namespace ros::durable
