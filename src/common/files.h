// File, folder and path operations that the rest of the program calls
// instead of touching the file system itself.
//
// Paths are built with QDir and "/"; "\" is read as a separator where a
// path may come from an older Windows installation (relative paths in
// settings). Three kinds of failure report, fixed per operation:
//  - an error text: "" on success, else "number description" (the
//    runtime's error numbers, e.g. "76 パスが見つかりません。"); never raises;
//  - a RosError raised to the caller (the operations so marked);
//  - a fixed fallback value (0, "", true for "failed").
#pragma once

#include "platform/os/encoding.h"
#include "platform/os/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ros {

// The description of one of the runtime's file error numbers (53, 58, 61,
// 70, 75, 76, ...), and "number description".
QString FileErrorDescription(long number);
QString FileErrorText(long number);
// "number description path" for a system error met on a file or folder
// (an input/output error is 57, a full disk 61, no access 70).
QString FileFailureText(int systemError, const QString& path);
// The runtime's number alone for such an error.
long FileErrorNumber(int systemError, const QString& path);
// FileFailureText of the last failure of the durable file calls
// (platform/os/durable_files.h) in this thread.
QString LastDurableFailureText();

// ---- folders and files ---------------------------------------------------

// From now on the process creates files and folders with no access for
// other users (owner and group only, so a shared folder still serves its
// group): the file-creation mask gains 007, a stricter one is kept. The
// program and the build's generators call it first thing. Returns the
// mask before.
unsigned RestrictNewFileAccess();
// Put a file-creation mask back (what RestrictNewFileAccess returned).
void SetFileCreationMask(unsigned mask);
// Give the file `to` the mode of `from` less the file-creation mask, the
// mode a copy of `from` gets (durable::CopyFile): for a file made another
// way (the database engine's backup) that replaces `from`. False when
// either file cannot be reached.
bool TakeModeOf(const QString& from, const QString& to);

// A new empty file in the temporary folder (created by QTemporaryFile, so
// no other process can take the name first); its path. Raises on failure.
QString MakeTempFile();
// Create the folder and every missing parent, top down. "" on success;
// "0 " (error 0) when the path has no parent part (a root or a bare name).
QString MakeFolders(const QString& path);
// Create the folder and every missing parent; a failure raises, its text
// "number description path" naming the folder.
void MakeFolderOrRaise(const QString& path);
// Delete the folder with everything in it, read-only files included.
QString DeleteFolderAll(const QString& path);
// When the source folder exists: copy it with everything in it into the
// target folder (created when missing, existing files overwritten), 0;
// else -1 and nothing touched. A failing copy raises, its text naming the
// file or folder it failed on.
int CopyFolderIfExists(const QString& source, const QString& target);
// The folder's last-modified time; a missing folder raises.
QDateTime GetFolderDate(const QString& path);
// Delete every plain file the path matches ("*" and "?" allowed in the
// name part). False when that worked, true when it failed, also when
// nothing matched or a file is read-only; with showError a failure is also
// shown in a message box.
bool KillFile(const QString& path, bool showError);
// The first of base+ext, base+"1"+ext, ... base+"999"+ext that names no
// plain file (the caller's ext includes the dot); base+"999"+ext when all
// are taken.
QString GetUniqueFileName(const QString& base, const QString& ext);
// The number, as decimal text, of the plain files directly in the folder
// whose name the regular expression (VBScript syntax, case ignored)
// matches anywhere. An invalid pattern or a missing folder raises.
QString CountFilesLike(const QString& folder, const QString& pattern);
// The path of the matching plain file with the latest / earliest
// modification time (whole seconds; the first in name order wins a tie);
// "" when none matches. An invalid pattern or a missing folder raises.
QString GetNewestFileLike(const QString& folder, const QString& pattern);
QString GetOldestFileLike(const QString& folder, const QString& pattern);
// The file's length in bytes; 0 when it is missing or not a file.
qint64 GetFileLenSafe(const QString& path);
// Copy one file, or the files a wildcard name part matches (the target is
// then a folder; so is a target ending in "/"). The target is written
// through a temporary file and renamed, so a failed copy leaves an
// existing target as it was; the modification time is kept. Each copy is
// synced with its folder before the call returns: a sync that fails makes
// the copy fail. Empty, or "number description target".
QString MyFileCopy(const QString& source, const QString& target, bool overwrite);
QString MyFileCopy2(const QString& source, const QString& target, bool overwrite);
// Delete the listed files in order; the first failure stops the run and
// is the result (deletions before it stay done). Read-only files (no write
// permission for the owner) fail.
QString DeleteFileList(const QStringList& paths);
// Move or rename a file or folder; fails when the target exists. A target
// ending in "/" is the folder to move into.
QString MyFileMove(const QString& source, const QString& target);
// The file's last-modified time cut to whole seconds; a missing file
// raises.
QDateTime GetFileDate(const QString& path);
// The sizes of all files in the folder and its subfolders, summed in 64
// bits (symbolic links are not followed). A missing or unreadable folder
// raises.
qint64 GetFolderSizeAll(const QString& path);
// The parent folder ("/a/b" -> "/a", "/a" -> "/", "/" and "a" -> "").
QString ParentFolderName(const QString& path);

// ---- text files -----------------------------------------------------------

// The whole file as text in the named character set: "shift-jis" (the
// ANSI files: the program's own files, UTF-8 here, and files in CP932 are
// both read right), "utf-8", "utf-16" (byte-order mark honoured, else
// little-endian), "utf-16be". Bytes that are not valid in the named set
// are read as UTF-8, UTF-16 (by its mark) or CP932, whichever fits (and
// the log says so). "" when there is no such file or it is empty; a file
// that cannot be read shows "number description", two line ends and the
// path (title "MyFileRead") and gives "". A relative path is taken from
// the program folder.
QString MyFileRead(const QString& path, const QString& charset);
// The same; the flag of the older signature is not used.
QString MyFileRead(const QString& path, bool unused, const QString& charset);
// Write the text (no byte-order mark, no line end added) in the given
// encoding: the system's by default, CP932 for files other programs read
// as Shift-JIS. A relative path is taken from the program folder. The new
// file replaces an existing one only once it is completely written; a
// failure shows "number description" and leaves the old file as it was.
// True when the file was written.
bool MyFileWrite(const QString& path, const QString& text, enc::Encoding encoding = enc::Encoding::System);
// The same without a box: a failure raises, its text "number description
// path" naming the file.
void WriteTextFile(const QString& path, const QString& text, enc::Encoding encoding = enc::Encoding::System);

// ---- shell ------------------------------------------------------------------

// Show the folder in the desktop's file manager.
void OpenFolder(const QString& path);
// Open a document, folder or web address with its associated program.
void ShellOpen(const QString& file);

// ---- paths ------------------------------------------------------------------

// The path made absolute against the base folder (empty: the program
// folder): "" gives the base; a quoted path loses its quotes ("" when the
// closing one is missing); an absolute path stays as it is; "./x" and "x"
// are joined to the base; a path with "../" is normalised, and its folder
// must exist. A base that is not an existing folder raises.
QString ResolvePath(const QString& path, const QString& base = QString());
// The target relative to the base folder (empty: the program folder), with
// ".." for each level up; "" for the base itself. A target on another
// root (a network or a Windows path) is returned as it is. A base that is
// not an existing folder raises.
QString MakeRelativePath(const QString& target, const QString& base = QString());

// ---- special folders --------------------------------------------------------

// Special-folder numbers of the older system, mapped to the XDG folders.
namespace csidl {
constexpr int Desktop = 0;
constexpr int Personal = 5;  // documents
constexpr int MyMusic = 13;
constexpr int MyVideo = 14;
constexpr int DesktopDirectory = 16;
constexpr int AppData = 26;
constexpr int LocalAppData = 28;
constexpr int MyPictures = 39;
constexpr int Profile = 40;
constexpr int ProgramFiles = 38;
constexpr int CommonDocuments = 46;
}  // namespace csidl

// The folder of a special-folder number; "" for a number without one.
// Program files is /opt; the shared documents are the XDG public folder.
QString GetFolderPath(int csidlNumber);
inline QString GetCsidlFolder(int csidlNumber) { return GetFolderPath(csidlNumber); }
// The user's download folder when it exists, else "".
QString GetDownloadsFolder();
// "デスクトップ", "マイドキュメント", "プログラムフォルダ" or "共有ドキュメント"
// when the path (a trailing separator and letter case aside) is that
// folder; else "".
QString SpecialFolderName(const QString& path);
// A number (or text reading as one): 0 the system folder (/etc), 1 the
// programs folder (/usr/bin), 2 the temporary folder; anything else raises.
// A name of the script host's list ("Desktop", "MyDocuments", "Fonts",
// "Templates", "Programs", "StartMenu", "Startup", and their "AllUsers"
// forms): its folder; "" for other names.
QString GetSpecialFolderWsh(const Value& numberOrName);

// True for a plain file name that stays inside the folder it is joined to:
// not empty, not "." or "..", no separator ("/" or "\"), no drive colon and
// no control character ("病棟..mdb" is a bare name). Names that come from a
// database, the command line or the user are checked with it before they
// are joined to a folder of the program.
bool IsBareFileName(const QString& name);
// True when folder/name is a bare name that resolves, symbolic links
// followed, to an existing plain file inside folder (the folder's own
// links followed too). A link that leads out of the folder is false.
bool IsFileInsideFolder(const QString& folder, const QString& name);

}  // namespace ros
