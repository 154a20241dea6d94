// What a script run reports when it fails: the number and text the user
// sees, and where in the text it happened. Shared by the VBScript
// interpreter and the JavaScript engine.
#pragma once

#include <QString>

#include <atomic>

namespace ros {

struct ScriptError {
    int number = 0;   // 0: no error
    QString text;     // the description shown to the user
    int line = 0;     // 1-based line of the text run; 0 when unknown
    int column = 0;   // 1-based column; 0 when unknown
    // A limit or a stop request: a script cannot catch it (On Error), and
    // the caller must not retry.
    bool fatal = false;

    bool failed() const { return number != 0; }
};

// Numbers of the errors that are not the script's own: they end a run
// whatever the script says (see docs/script.md).
namespace scriptstop {
constexpr int None = 0;
constexpr int TimeLimit = 9001;    // the evaluation ran past scripttimeout
constexpr int StopRequest = 9002;  // the user asked the run to stop
constexpr int MemoryLimit = 7;     // the memory-growth guard
constexpr int HelperEnded = 9003;  // the JavaScript helper crashed or left
}  // namespace scriptstop

// The Japanese description of a VBScript error number ("" when unknown).
QString vbsErrorText(int number);

// Limits of one engine; the defaults are what the program uses.
struct ScriptLimits {
    int maxCallDepth = 1000;               // error 28
    qint64 maxStringChars = 8 * 1024 * 1024;  // error 14
    qint64 maxArrayElements = 1024 * 1024;  // error 7
    // The elements all arrays of an engine hold at once: bounds the memory
    // a run holds, and so the time a stopped run takes to let it go.
    qint64 maxHeldElements = 8 * 1024 * 1024;  // error 7
    int maxNesting = 200;                  // parentheses, blocks: syntax error
    qint64 maxStackBytes = 2 * 1024 * 1024;  // error 28 (native stack in use)
    qint64 maxTextChars = 4 * 1024 * 1024;   // a longer script is refused
};

}  // namespace ros
