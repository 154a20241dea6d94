// The one extra thread of the program: it watches a running script and
// stops it when its time is up or when the process's memory grows beyond
// the guard. The script runs on the calling thread; the watchdog only calls
// the stop function it was armed with.
#pragma once

#include <QtGlobal>

#include <functional>

namespace ros {

class Watchdog {
public:
    using TimeSource = std::function<qint64()>;  // milliseconds, monotonic

    static Watchdog& instance();

    // Tests replace the clock (nullptr: the steady clock again). The
    // watchdog reads it from its own thread.
    void setTimeSource(TimeSource t);
    qint64 now() const;
    // True while the clock is the steady clock (no test's clock).
    bool realTime() const;

    // Watch from now: after limitMs, or when the resident memory has grown
    // by more than memoryGrowthBytes (0: no guard), call stop(reason) once,
    // from the watchdog thread.
    void arm(qint64 limitMs, qint64 memoryGrowthBytes, std::function<void(int)> stop);
    // Stop watching; returns the reason given to stop (0: none).
    int disarm();
    // Hold the clock while the script waits for the user (a MsgBox of the
    // script): the time left is kept and runs on after resume().
    void pause();
    void resume();
    // The time left of the watch in milliseconds, on the watchdog's clock
    // (-1: not armed).
    qint64 remainingMs() const;

    ~Watchdog();

private:
    Watchdog();
    struct Impl;
    Impl* d_;
};

// The resident memory of the process in bytes (0 when unknown).
qint64 residentBytes();
// ... of another process of ours.
qint64 residentBytesOf(qint64 pid);

}  // namespace ros
