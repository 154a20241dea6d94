// JavaScript judgements run in a helper process of ours (rostario_jsjudge,
// beside the program) so that no call of the script, however long or
// greedy, can hold the program: the helper keeps one QJSEngine for the
// evaluations, has its memory capped, and is ended and started afresh when
// a stop request goes unanswered or it outgrows the cap. It is started at
// the first evaluation and kept; a restart forgets the script's globals.
//
// The frames between the two: a 32-bit length, then QDataStream fields.
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QString>

#include <atomic>
#include <memory>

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

    static constexpr qint64 kMemoryLimitBytes = 1024LL * 1024 * 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The frames. A request with an empty name asks for a fresh engine.
namespace jswire {
struct Reply {
    ScriptError error;
    int kind = 0;  // 0 Empty, 1 Boolean, 2 number, 3 text
    double number = 0;
    bool boolean = false;
    QString text;  // the text, or the number as JavaScript writes it
};
QByteArray frame(const QByteArray& payload);
QByteArray request(const QString& text, const QString& name);
bool readRequest(const QByteArray& payload, QString* text, QString* name);
QByteArray reply(const Reply& r);
bool readReply(const QByteArray& payload, Reply* r);
// The payload of the first whole frame of buf, taken out of it; false
// while the frame is incomplete.
bool takeFrame(QByteArray& buf, QByteArray* payload);
}  // namespace jswire

}  // namespace ros
