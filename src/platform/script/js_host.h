// JavaScript judgements run in a helper process of ours (rostario_jsjudge,
// beside the program) so that no call of the script, however long or
// greedy, can hold the program: the helper keeps one QJSEngine for the
// evaluations, has its memory capped, and is ended and started afresh when
// a stop request goes unanswered or it outgrows the cap. It is started at
// the first evaluation and kept; a restart forgets the script's globals.
//
// The two talk through shared memory (js_channel.h). The helper ends itself
// when the program is gone, and when a call runs a second past the time
// left on the watchdog's watch when it began (on the steady clock; a
// test's clock sets no such deadline).
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace ros {

class JsHost {
public:
    // helper: the program to start; empty: rostario_jsjudge beside the
    // program, else in the build's program folder.
    explicit JsHost(QString helper = QString());
    ~JsHost();
    JsHost(const JsHost&) = delete;
    JsHost& operator=(const JsHost&) = delete;

    // Safe from any thread: the running evaluation is asked to stop, and
    // ended with the helper when it does not within the grace.
    void requestStop(int reason);
    void clearStop();

    // Evaluate the text, then call the global function name() without
    // arguments. result: undefined and null give Empty; shown: the value as
    // JavaScript writes it.
    ScriptError run(const QString& text, const QString& name, Value* result, QString* shown = nullptr);
    // Call the global function name(args...), the text evaluated first
    // only when it differs from the text evaluated last (and after a new
    // helper or a reset). Empty is undefined, Null null, a date a Date.
    ScriptError call(const QString& text, const QString& name, const std::vector<Value>& args, Value* result,
                     QString* shown = nullptr);

    // Forget the code added so far and the script's globals; the helper is
    // kept.
    void reset();

    // The cap of the helper's resident memory (default 1 GB) and the time a
    // stop request is given before the helper is ended, on the watchdog's
    // clock (default 500 ms).
    void setMemoryLimit(qint64 bytes);
    qint64 memoryLimit() const;
    void setGraceMs(qint64 ms);
    // The highest resident memory of the helper seen by the last run (read
    // while it waited), and how often the helper was started.
    qint64 lastPeakBytes() const;
    int starts() const;
    // The process id of the running helper (0: none).
    qint64 helperPid() const;

    static constexpr qint64 kMemoryLimitBytes = 1024LL * 1024 * 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace ros
