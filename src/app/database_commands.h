// The database commands of the File menu that keep the current database:
// save it as a sample of the sample folder, and start a new, empty
// database after a backup copy into the shared backup folder.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace ros {

// Save the period and copy the database into the sample folder under a
// name the user chooses. The copy is made with every connection closed,
// through a temporary file, never over an existing file or the database in
// use; "保存完了" only after the store and the copy succeeded.
void Sub_mnu作成例に保存();

// The new-database command on the file that is open (the default database
// or a sample): the save question when the sheet holds an unsaved roster
// (はい stores it, so that the backup holds it too; キャンセル ends the
// command), two questions that name the file, the backup copy
// bk_<its name>_yyyymmdd_hhnn.mde into SharePath/BackUp (the next free
// numbered name when one of the same minute is there), then the
// initialisation (全て初期化), the forced refresh and the two closing
// boxes (for a sample, how to put its copy back by hand).
void Sub_mnu新規作成();
// The backup name of the new-database command for the open file at the
// current time (bk_shift_db_… for the default database), before a free
// one is sought (FreeBackupName).
QString NewDatabaseBackupName();
// The period a new workplace starts on: the first of the coming month by
// the clock, as the empty workplace the program ships (the factory values
// name no month).
QDate NewWorkplacePeriod();

// The maintenance window's silent 全て初期化 (0 on success). Until it is
// given, "新規作成（初期化）" stays disabled; giving it wires the item.
void SetFullResetEntry(std::function<int()> fullReset);

// Wire the database commands that this build has.
void InstallDatabaseCommands();

}  // namespace ros
