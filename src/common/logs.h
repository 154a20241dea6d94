// The program's plain-text logs in the folder "log" of the program folder.
// Each write opens its file, writes one line (or one block) and closes it,
// so a log is complete up to its last line even after a crash. A log that
// cannot be written never fails its caller: the failure is counted (for
// the log viewer and tests), and during a run (LogFilesKeptOpen) the user
// is told of the first one.
#pragma once

#include "platform/os/value.h"

#include <QString>

namespace ros {

// The log folder: MyPath/log.
QString LogFolder();

// The common writer: file name inside the log folder; truncate empties the
// file first; noStamp leaves out the "date time," prefix. An empty text
// writes nothing (a truncating call with it empties the file).
void LogWrite(const QString& fileName, const QString& text, bool truncate = false, bool noStamp = false);
void LogOut(const QString& text, bool truncate = false);     // log.txt
void LogResult(const QString& text, bool truncate = false);  // log_result.txt
// log_warning.txt: the date as mm/dd ("--/--" for none), two blanks and the
// text; with truncate the file is emptied and nothing is written. The model
// writes by period day (LogWarning(int day, ...) of model/lookups.h).
void LogWarning(const QDate& date, const QString& text, bool truncate = false);
void LogExl(const QString& text, bool truncate = false);  // log_exl.txt
// log_analyze.txt: text, TAB, value.
void LogAnalyze(const QString& text, const Value& value, bool truncate = false);
// The same of a text value.
inline void LogAnalyzeText(const QString& text, const QString& value, bool truncate = false)
{
    LogAnalyze(text, Value(value), truncate);
}
// The whole of log_analyze.txt, each line followed by CR LF. When the file
// is missing the user is told so and the result is empty.
QString ReadLogAnalyze(bool* ok = nullptr);
// TimeStamp.txt: with start the file restarts; a text ending in "End"
// carries the milliseconds since its matching "Start".
void TimeStamp(const QString& text, bool start = false);
// mm:ss.fff of a number of milliseconds (hours are not shown).
QString FormatMs(qint64 ms);
// log_boot.txt: at most 201 numbered lines per process; truncate rewrites
// the file with the text alone.
void LogBoot(const QString& text, bool truncate = false);
// Rewrite log.txt with the environment header.
void LogHeader(qint64 bootMs);

// Holding back at start-up: until the database is known not to be in use
// by another instance, nothing may empty a log that instance is writing.
// While held, every log write is kept in memory; CommitHeldLogs writes
// them out (a truncating write empties its file then), DropHeldLogs
// forgets them (a refused instance then only appends its refusal).
void HoldLogs();
void CommitHeldLogs();
void DropHeldLogs();
bool LogsHeld();

// The logs' process-wide counts back to a fresh process's: the boot log's
// line count, the time stamps, the writes held back (dropped) and the
// failure count (tests, through resetState).
void ResetLogCounts();

// The program's version: major.minor.revision as the build sets it
// ("0.1.0"), the one number every version text is made from.
QString ProgramVersion();
// The version text the program shows and logs (title, log header, site):
// "Ver", major, ".", then minor and revision without a separator and
// without leading zeros, so 1.2.3 reads Ver1.23.
QString MyVersion();

// Number of log writes that failed in this process.
int LogFailureCount();
// At the end of the start: when log lines could not be written (a
// read-only program folder), one box that names the log folder and waits
// for its answer; the program goes on. Told once a process: the runs do
// not tell it again.
void TellLostLogsAtStart();
// Reset the per-process counters (tests).
void ResetLogState();

}  // namespace ros
