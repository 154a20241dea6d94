// The database password file DbPass of the shared folder: a marker of 10
// characters, 1000 filler characters and the password, scrambled by a swap
// table drawn from a random series fixed by the scrambler key, written in
// the system's encoding.
//
// The factory password and the scrambler key are settings of Conf.txt
// (keys "defaultdbpassword" and "dbpasskey"); without them the built-in
// values serve, so that every installation sharing the folder reads the
// same file. The scrambler draws from a generator of its own and never
// disturbs the random series of the runs.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

// The password a new DbPass gets, and the scrambler key (from Conf.txt).
QString DefaultDbPassword();
int DbPassScramblerKey();
// The DbPass file of the shared folder.
QString DbPassFile();

// The stored password. When no file exists at path, one is written there
// first with the default password. Empty text on any error (what it was in
// *why, when given).
QString GetDbPassword(const QString& path, QString* why = nullptr);
// The password stored at path; empty when there is no file or it cannot be
// read (nothing is written): a name that is no regular file, or a file too
// large for a password file, is not read (the reason in *why).
QString ReadDbPassword(const QString& path, QString* why = nullptr);

// The new password of a change in progress, in DbPass's format beside it:
// written before any database is rekeyed, removed once DbPass holds the new
// password, so that a change cut off at any moment leaves a password file
// for every key the database can be under.
QString DbPassPendingFile();
// Remove the temporaries of password files being written when the program
// was cut off ("DbPass.XXXXXX" and "DbPass.new.XXXXXX") from folder, each
// with a log line; the files removed.
QStringList RemoveDbPassTemporaries(const QString& folder);
// Write a new DbPass into the shared folder: marker, fresh filler and the
// password, scrambled. The old file is replaced only once the new one is
// complete; a failure raises (and leaves the old file). An empty password
// is refused (it could not be read back).
void SaveDbPassword(const QString& password);
void SaveDbPasswordTo(const QString& path, const QString& password);

// The unscrambled text of a file; empty when it is missing or empty, or
// when it is no regular file or too large to read whole (the reason in
// *why).
QString ReadScrambledFile(const QString& path, QString* why = nullptr);
// Write text scrambled to path (created or replaced, readable and writable
// by its owner only). Raises on failure.
void WriteScrambledFile(const QString& text, const QString& path);

// Scramble and unscramble a text of n characters (code points) with key.
QString ScrambleStr(int key, const QString& text);
QString UnscrambleStr(int key, const QString& text);

// The swap table for n characters: positions 1..n, A(i) drawn before B(i).
struct SwapTable {
    std::vector<int> a, b;  // index 1..n used; index 0 unused
};
SwapTable MakeSwapTable(int key, int n);

}  // namespace ros
