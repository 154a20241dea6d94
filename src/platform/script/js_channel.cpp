/*
 * Packs requests and replies into byte arrays and supplies the clock, spin, sleep and wake that
 * the two processes use to take turns. The stream carries no field names, so each encode and its
 * decode must keep the same order and widths and be changed together. A decode that returns false
 * may have filled its target in part. After wait returns, the caller must load the word again,
 * since a return does not prove a change.
 */
#include "platform/script/js_channel.h"

#include "platform/script/js_engine.h"

#include <QDataStream>
#include <QIODevice>

#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ros::jschannel {

namespace {

void writeValue(QDataStream& s, const Value& v)
{
    // The kind goes first because it tells the reader what follows; Empty and Null are the kind
    // alone. The numbers of Value::Kind are thus part of the format.
    s << qint32(v.kind());
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: break;
    case Value::Kind::Bool: s << v.asBool(); break;
    case Value::Kind::Int: s << v.asInt(); break;
    case Value::Kind::Real: s << v.asReal(); break;
    case Value::Kind::Text: s << v.asText(); break;
    case Value::Kind::DateTime: s << v.asDateTime(); break;
    }
}

bool readValue(QDataStream& s, Value* v)
{
    qint32 kind = 0;
    s >> kind;
    switch (static_cast<Value::Kind>(kind)) {
    case Value::Kind::Empty: *v = Value(); break;
    case Value::Kind::Null: *v = Value::null(); break;
    case Value::Kind::Bool: {
        bool b = false;
        s >> b;
        *v = Value(b);
        break;
    }
    case Value::Kind::Int: {
        qint64 i = 0;
        s >> i;
        *v = Value(i);
        break;
    }
    case Value::Kind::Real: {
        double d = 0;
        s >> d;
        *v = Value(d);
        break;
    }
    case Value::Kind::Text: {
        QString t;
        s >> t;
        *v = Value(t);
        break;
    }
    case Value::Kind::DateTime: {
        QDateTime t;
        s >> t;
        *v = Value(t);
        break;
    }
    // The length of an unknown kind's body can't be known, so nothing after it could be read.
    default: return false;
    }
    return s.status() == QDataStream::Ok;
}

// The longest text of a reply: a value or error text within the cap, or
// the first characters of a longer one with a note.
constexpr qsizetype kMaxReplyText = JsEngine::kMaxReplyChars + 256;

}  // namespace

QByteArray encode(const Request& r)
{
    QByteArray out;
    // No stream version is set, so the layout is the default of the Qt in use, and both ends must
    // agree on it.
    QDataStream s(&out, QIODevice::WriteOnly);
    // Without load an empty string still holds the place of the text, so the fields after it stay
    // aligned for decode.
    s << qint32(r.op) << r.load << r.name << (r.load ? r.text : QString()) << quint32(r.args.size());
    for (const Value& v : r.args) writeValue(s, v);
    return out;
}

bool decode(const char* p, size_t n, Request* r)
{
    // fromRawData does not copy: the bytes at p must stay in place and unchanged until decode
    // returns.
    QDataStream s(QByteArray::fromRawData(p, static_cast<qsizetype>(n)));
    qint32 op = 0;
    quint32 count = 0;
    s >> op >> r->load >> r->name >> r->text >> count;
    // These tests come before the cast and the resize, so a damaged count can't cause a huge
    // allocation: 1024 arguments pass, 1025 are refused.
    if (s.status() != QDataStream::Ok || op < 0 || op > 2 || count > 1024) return false;
    r->op = static_cast<Op>(op);
    r->args.resize(count);
    for (Value& v : r->args)
        if (!readValue(s, &v)) return false;
    return s.status() == QDataStream::Ok;
}

QByteArray encode(const Reply& r)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << qint32(r.error.number) << r.error.text << qint32(r.error.line) << qint32(r.error.column) << r.error.fatal
      << r.loaded << qint32(r.kind) << r.number << r.boolean << r.text;
    return out;
}

bool decode(const char* p, size_t n, Reply* r)
{
    QDataStream s(QByteArray::fromRawData(p, static_cast<qsizetype>(n)));
    qint32 number = 0, line = 0, column = 0, kind = 0;
    s >> number >> r->error.text >> line >> column >> r->error.fatal >> r->loaded >> kind >> r->number >> r->boolean >>
        r->text;
    r->error.number = number;
    r->error.line = line;
    r->error.column = column;
    r->kind = kind;
    // The fields are already set when this is tested, so the reply may be used only on true. A
    // text may have 65536 + 256 = 65792 characters.
    return s.status() == QDataStream::Ok && kind >= 0 && kind <= 3 && r->text.size() <= kMaxReplyText &&
           r->error.text.size() <= kMaxReplyText;
}

int64_t nowUs()
{
    // The monotonic clock does not jump when the system time is set, so differences are fit for
    // time limits.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The kernel compares the word with expected before it sleeps, so a change made just before the
// call is not missed. A wake, a timeout, a signal or a differing value all end it alike.
void wait(std::atomic<uint32_t>* word, uint32_t expected, int64_t timeoutUs)
{
    timespec ts{};
    if (timeoutUs >= 0) {
        // The timeout is relative: 1500000 becomes 1 s and 500000000 ns.
        ts.tv_sec = static_cast<time_t>(timeoutUs / 1000000);
        ts.tv_nsec = static_cast<long>(timeoutUs % 1000000) * 1000;
    }
    // shared between processes: not the private futex
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected, timeoutUs >= 0 ? &ts : nullptr,
            nullptr, 0);
}

// Wakes one sleeper at most. The word must be changed before this call, or the sleeper finds the
// old value and sleeps again.
void wake(std::atomic<uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

bool spin(const std::atomic<uint32_t>* word, uint32_t expected, int64_t spinUs)
{
    const int64_t until = nowUs() + spinUs;
    for (int i = 0;; ++i) {
        // Acquire makes what the other side wrote before a release store of the word visible once
        // the new value is seen.
        if (word->load(std::memory_order_acquire) != expected) return true;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
        // The clock is read only on every 64th turn to keep the loop cheap, so even a spinUs of 0
        // tests the word 64 times. The last load catches a change that came as the time ran out.
        if ((i & 63) == 63 && nowUs() >= until) return word->load(std::memory_order_acquire) != expected;
    }
}

}  // namespace ros::jschannel
