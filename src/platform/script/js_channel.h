// The channel between JsHost and its helper: one shared memory region
// (a memfd the helper inherits) that holds a request or its reply, and two
// sequence words. The program writes the request and raises `request`; the
// helper answers in the same place and raises `reply` to the same number.
// Each side spins a little before it sleeps on the other's word with a
// futex, and wakes the other only when it sleeps: evaluations that follow
// one another closely pass without a process wake-up, and on a machine too
// busy for that the spins shrink to almost nothing.
#pragma once

#include "platform/os/value.h"
#include "platform/script/script_error.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ros::jschannel {

struct Header {
    std::atomic<uint32_t> request;
    std::atomic<uint32_t> reply;
    std::atomic<uint32_t> helperSleeps;
    std::atomic<uint32_t> hostSleeps;
    uint32_t requestBytes;
    uint32_t replyBytes;
    // The call's own time limit in milliseconds (0: none): the helper ends
    // itself when a call runs a second longer.
    int64_t limitMs;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

constexpr size_t kHeaderBytes = 64;
static_assert(sizeof(Header) <= kHeaderBytes);
// Room for the longest script text (4 M characters, 8 MB) with its
// arguments; pages are only taken as they are written.
constexpr size_t kDataBytes = 20u << 20;
constexpr size_t kRegionBytes = kHeaderBytes + kDataBytes;

inline Header* header(void* region) { return static_cast<Header*>(region); }
inline char* data(void* region) { return static_cast<char*>(region) + kHeaderBytes; }

// The helper's exit codes that say why it ended.
constexpr int kExitMemory = 70;    // an allocation beyond its memory cap
constexpr int kExitDeadline = 71;  // a call a second past its time limit
constexpr int kExitBadRequest = 72;

enum class Op : qint32 { Quit = 0, Reset = 1, Call = 2 };

struct Request {
    Op op = Op::Call;
    bool load = false;  // evaluate text before the call
    QString text;
    QString name;
    std::vector<Value> args;
};

struct Reply {
    ScriptError error;
    bool loaded = false;  // the text sent was evaluated without an error
    int kind = 0;         // 0 Empty, 1 Boolean, 2 number, 3 text
    double number = 0;
    bool boolean = false;
    QString text;  // the text, or the value as JavaScript writes it
};

QByteArray encode(const Request& r);
bool decode(const char* p, size_t n, Request* r);
QByteArray encode(const Reply& r);
// False also when a text is longer than the helper ever sends.
bool decode(const char* p, size_t n, Reply* r);

// Sleep while *word == expected, at most timeoutUs (< 0: no limit);
// wake those asleep on word.
void wait(std::atomic<uint32_t>* word, uint32_t expected, int64_t timeoutUs);
void wake(std::atomic<uint32_t>* word);
// Spin at most spinUs for *word != expected; true when it changed.
bool spin(const std::atomic<uint32_t>* word, uint32_t expected, int64_t spinUs);

// Spins that learn: the spin is halved each time the other side did not
// come within it (it is not running: a busy machine) and doubled again
// each time it did, between minUs and maxUs; every 64th spin is the
// longest, so that a short one finds out when the machine is free again.
class Spinner {
public:
    Spinner(int64_t minUs, int64_t maxUs) : us_(maxUs), min_(minUs), max_(maxUs) {}
    bool spin(const std::atomic<uint32_t>* word, uint32_t expected)
    {
        const bool came = jschannel::spin(word, expected, (++turns_ & 63) == 0 ? max_ : us_);
        us_ = came ? std::min(max_, us_ * 2) : std::max(min_, us_ / 2);
        return came;
    }

private:
    int64_t us_, min_, max_;
    unsigned turns_ = 0;
};

// The monotonic clock in microseconds.
int64_t nowUs();

}  // namespace ros::jschannel
