// The judgement engine: runs the planner's JudgeKinmu (VBScript in our
// interpreter, JavaScript in QJSEngine) for a member, a day and a candidate
// shift, under the watchdog, and turns its value into the rule checks'
// answer. InstallJudgeScript puts it behind RunJudgeKinmu of
// model/judge_script.
#pragma once

#include "platform/os/value.h"
#include "script/builtins.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

// The last script error: where and what.
struct ScriptErrInfo {
    qint32 行 = 0;
    qint32 文字 = 0;
    QString コード;  // the error number
    // 行 is 0 when the error has no position (a call that failed as a whole)
    QString エラー;
};

// The watch condition ("ID , day [, shift [, value]]"); set by the watch
// button, lives for the process.
extern QString UserScriptWatch;
// A value of -1001 opens the debug display while this is on.
extern bool ScriptDebugStop;
// Written by the engine at every error it reports.
extern ScriptErrInfo ScriptErr;

// Install the engine behind SetJudgeScript and register its release with
// UnloadWorkForms (the start of every creation run).
void InstallJudgeScript();
// Forget the script engines (code added so far, globals) and the built-in
// error boxes already shown.
void ReleaseScriptCtl();
bool ScriptCtlExists();

// The time limit of one evaluation in milliseconds: Conf.txt's
// scripttimeout (seconds, default 5), unless a test set one.
qint64 ScriptTimeoutMs();
void SetScriptTimeoutMs(qint64 ms);  // 0: back to Conf.txt
// The growth of resident memory beyond which a VBScript evaluation is
// stopped. JavaScript runs in a helper process capped at the same size.
constexpr qint64 kScriptMemoryGuardBytes = 1024LL * 1024 * 1024;
// The JavaScript helper's memory cap and the time a stop request is given
// before the helper is ended (0: the defaults, 1 GB and 500 ms); for tests.
void SetJavaScriptLimits(qint64 memoryBytes, qint64 graceMs);

// The name of the judgement function: the identifier after "function" on
// the first header line; "" when there is none.
QString JudgeFunctionName(const QString& script);

// Run the function: parameters normalised in place (11 values), script
// replaced by its expanded text, the value as text or "##Error##" after the
// error path. expanded, when not empty on entry, receives the expanded text.
// The built-ins read src.
QString ExecuteScript(const QString& functionName, const QString& language, QString& script,
                      std::vector<Value>& params, QString& expanded, const BuiltinSource& src = BuiltinSource{});

// The whole judgement (switch, member row, day index, shift number) by the
// script of src's problem (of the loaded settings without one); raw
// receives the value, expanded (when not empty on entry) the expanded text.
QString JudgeKinmuAnswer(qint32 use, int m, int d, qint32 s, Value* raw, QString& expanded,
                         const BuiltinSource& src = BuiltinSource{});

// How many evaluations since the engines were created took the value the
// same built-in values had before (the script's functions read nothing
// else), in place of running the script.
qint64 ScriptMemoHits();
// Whether earlier values are taken at all (default on); off, every
// evaluation runs the script (for measurements).
void SetScriptMemo(bool on);

// The report of the error path and its two highlights (exposed for tests).
struct ScriptReport {
    QString text;
    QString errorText;  // red
    QString lineText;   // magenta; empty when the error has no position
};
ScriptReport BuildScriptReport(const QString& language, int number, const QString& description, int line,
                               int column, const QString& original, const QString& expanded);

}  // namespace ros
