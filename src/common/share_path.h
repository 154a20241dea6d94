// The shared-folder file share_path.txt of the program folder: one folder
// path naming where the database, the password file and the backups live.
// Written by the program in the system's encoding without a line end;
// written by hand it may be UTF-8 (with or without a byte-order mark),
// UTF-16 or CP932, enclosed in double quotes, with line ends and TABs.
#pragma once

#include <QString>

namespace ros {

// The file in the program folder.
QString SharePathFile();

// The path share_path.txt names, in `path`. Each reading (UTF-8, UTF-16
// when the file carries its mark, CP932) that decodes without error is
// cleaned (byte-order mark, CR, LF and TAB removed, blanks trimmed,
// enclosing quotes removed) before it is tested: the first that names an
// existing folder is taken; when none does, the UTF-8 reading, else the
// CP932 one. Empty when there is no file or it holds nothing. Returns -1
// when the path is a network path ("\\server\share" or "//server/share")
// that names no existing folder; -2 (path then names the file and why)
// when the file is no regular file or too large to read whole; else 0; a
// local path is not checked here.
int ShareFileRead(QString& path);
// The cleaning of one reading (exposed for tests).
QString CleanSharePath(const QString& reading);

// Asks before writing newPath into share_path.txt; returns the answer
// (1 = OK, the file was written). A write that fails is told in a box and
// answered as キャンセル (nothing changed).
int UpdateSharePath(const QString& newPath);
// Writes path into share_path.txt (whole, or the old file stays): empty,
// or why it could not be written (the error naming the file).
QString WriteSharePathFile(const QString& path);

}  // namespace ros
