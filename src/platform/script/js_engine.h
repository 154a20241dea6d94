// JavaScript for judgement functions: QJSEngine with no host objects and no
// extensions (no console, no timers, no file or network access). The text
// is evaluated whole, then the function is called by name without
// arguments. Errors come back with a number from the table in
// docs/script.md, the engine's message and the line.
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QString>

#include <atomic>
#include <memory>

class QJSEngine;

namespace ros {

class JsEngine {
public:
    JsEngine();
    ~JsEngine();
    JsEngine(const JsEngine&) = delete;
    JsEngine& operator=(const JsEngine&) = delete;

    // Safe from any thread: interrupts the running evaluation.
    void requestStop(int reason);
    void clearStop();

    ScriptError addCode(const QString& text);
    // Call the global function name(); undefined and null give Empty.
    ScriptError run(const QString& name, Value* result);

    // The error number of an exception name ("SyntaxError" -> 1002).
    static int errorNumberOf(const QString& name);

    // The growth of the process's memory at which a JavaScript evaluation
    // is stopped. The engine notices a stop only between its own steps, and
    // one step on a large string or array (a concatenation, a split) takes
    // time in proportion to its size: kept this small, no single step can
    // outlast the time limit by a second. No judgement function comes near it.
    static constexpr qint64 kMemoryGuardBytes = 64LL * 1024 * 1024;

private:
    std::unique_ptr<QJSEngine> js_;
    std::atomic<int> stop_{0};
};

}  // namespace ros
