// JavaScript for judgement functions: QJSEngine with no host objects and no
// extensions (no console, no timers, no file or network access). The text
// is evaluated whole, then the function is called by name. It runs inside
// the helper process of JsHost (js_host.h): a call of the engine on a large
// string or array does not look at the stop request. Errors come back with
// a number from the table in docs/script.md, the engine's message and the
// line.
//
// The value's conversion to text (its toString or valueOf, a getter, a
// Symbol) is the script's code too: it runs under the same stop, and an
// exception in it is an error. A value or an error text longer than
// kMaxReplyChars is not passed on whole: the value is an error, the error
// text is cut, each showing its first characters.
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QJSEngine;
class QJSValue;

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
    // shown: the value as JavaScript writes it ("" for Empty).
    ScriptError run(const QString& name, Value* result, QString* shown = nullptr);
    // The same with arguments: Empty is undefined, Null null, a date a
    // Date.
    ScriptError call(const QString& name, const std::vector<Value>& args, Value* result, QString* shown = nullptr);

    // The longest value or error text passed on, and how much of a longer
    // one is shown.
    static constexpr qsizetype kMaxReplyChars = 64 * 1024;
    static constexpr qsizetype kShownChars = 100;

    // A number of the script as a Value: a whole number within 1e15 is
    // whole, any other a real.
    static Value numberValue(double d);

    // The text refused before the engine sees it: longer than the limit,
    // or nested deeper than the engine's parser can take.
    static ScriptError checkText(const QString& text);

    // The error number of an exception name ("SyntaxError" -> 1002).
    static int errorNumberOf(const QString& name);

private:
    ScriptError errorOf(const QJSValue& thrown);
    ScriptError stopped() const;

    std::unique_ptr<QJSEngine> js_;
    // The engine's own functions, made before any code of the script runs
    // (see js_engine.cpp).
    std::unique_ptr<QJSValue> bind_, describe_, out_, argv_;
    // The caller of the function last called, and its name.
    std::unique_ptr<QJSValue> invoke_;
    QString invokeName_;
    std::atomic<int> stop_{0};
};

}  // namespace ros
