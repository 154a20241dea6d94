// The VBScript subset that judgement functions are written in, run by our
// own interpreter: no objects, no files, no processes. docs/script.md lists
// the language. One engine keeps its functions and globals between calls
// of addCode: a function defined again replaces the old one, globals keep
// their values, top-level statements run at every addCode.
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace ros {

class VbsEngine {
public:
    VbsEngine();
    ~VbsEngine();
    VbsEngine(const VbsEngine&) = delete;
    VbsEngine& operator=(const VbsEngine&) = delete;

    void setLimits(const ScriptLimits& l);
    const ScriptLimits& limits() const;

    // MsgBox(prompt, buttons, title) of a script; without a handler MsgBox
    // answers 1 (Ok) and shows nothing.
    void setMsgBoxHandler(std::function<int(const QString&, int, const QString&)> h);

    // Ask a running script to stop with the given reason (a scriptstop
    // number). Safe from any thread; the script ends at its next statement,
    // loop turn or call. clearStop() readies the engine for the next run.
    void requestStop(int reason);
    void clearStop();
    std::atomic<int>& stopFlag();

    // Parse the text, define its functions, run its top-level statements.
    // A text added before is not parsed again. With slots, each character
    // U+E000 + k of the text (outside strings, dates and comments: there
    // it is a syntax error) stands for the literal set by setSlot(k), read
    // afresh at every run.
    ScriptError addCode(const QString& text, bool withSlots = false);
    // Parse only (kept for addCode of the same text): the syntax error.
    ScriptError prepare(const QString& text, bool withSlots = false);
    // The literal of slot k: a text that is exactly one literal of the
    // language (a number without sign, true, false, or one string), taken
    // as the parser takes it. False (and the slot undefined) otherwise.
    bool setSlot(int k, const QString& literal);
    // Whether a run of the text added last gives its value (or its error)
    // from the slot literals alone, so that the same literals give the
    // same value again: its top level only defines functions; they read
    // no global, no Err, no clock, no random series, no locale and ask the
    // user nothing; and the engine holds no global and no function of
    // another text. (A date text without a year is read in the clock's
    // year, which a run is taken not to outlast.)
    bool runDependsOnSlotsOnly() const;
    // Call a function or sub by name without arguments; its value in result.
    ScriptError run(const QString& name, Value* result);

    // A value as VBScript writes it (CStr): reals "1E+20", "1E-05", dates
    // "2026/03/01 9:05:00", True/False; Empty and Null give "".
    static QString textOf(const Value& v);

    // Parse only (nothing is defined or run).
    static ScriptError checkSyntax(const QString& text, const ScriptLimits& l = ScriptLimits());

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace ros
