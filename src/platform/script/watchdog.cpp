/*
 * Runs one background thread that wakes about every 5 ms and compares the clock and the process's
 * resident memory with the limits set by arm(). The first limit passed is latched in fired and
 * handed to the stop function, and disarm() returns it. The thread starts at the first arm() and
 * then stays, idle between watches, until the destructor joins it. One mutex guards all shared
 * state and is held during the calls of stop and of a replaced clock, so neither may call back
 * into the Watchdog.
 */
#include "platform/script/watchdog.h"

#include "platform/script/script_error.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace ros {

qint64 residentBytes() { return residentBytesOf(0); }

qint64 residentBytesOf(qint64 pid)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/statm").arg(pid) : QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2) return 0;
    // The second field of statm is the resident size in pages, hence the factor.
    return parts[1].toLongLong() * static_cast<qint64>(sysconf(_SC_PAGESIZE));
}

struct Watchdog::Impl {
    std::mutex mu;
    std::condition_variable cv;
    std::thread th;
    bool quit = false;
    bool armed = false;
    bool paused = false;
    qint64 left = 0;
    qint64 deadline = 0;
    qint64 memBase = 0, memGrowth = 0;
    std::function<void(int)> stop;
    int fired = 0;
    TimeSource time;

    // Expects mu to be held by the caller, because time may be replaced from another thread.
    qint64 now()
    {
        if (time) return time();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void loop()
    {
        std::unique_lock<std::mutex> lk(mu);
        while (!quit) {
            // The lock is released while waiting, which is when the other methods get their turn.
            cv.wait_for(lk, std::chrono::milliseconds(5));
            if (quit) break;
            // A latched reason keeps stop from being called twice for one watch. A pause suspends
            // the memory check as well as the clock.
            if (!armed || fired || paused) continue;
            int reason = 0;
            if (memGrowth > 0 && memBase < 0) memBase = residentBytes();  // first look after arming
            // Time is looked at first, so it is the reason given when both limits are passed.
            if (now() >= deadline) reason = scriptstop::TimeLimit;
            else if (memGrowth > 0 && residentBytes() - memBase > memGrowth) reason = scriptstop::MemoryLimit;
            if (reason) {
                fired = reason;
                if (stop) stop(reason);
            }
        }
    }
};

Watchdog::Watchdog() : d_(new Impl) {}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        d_->quit = true;
    }
    // The thread must have ended before Impl is deleted, as it uses the mutex and the fields to
    // the last.
    d_->cv.notify_all();
    if (d_->th.joinable()) d_->th.join();
    delete d_;
}

Watchdog& Watchdog::instance()
{
    static Watchdog w;
    return w;
}

void Watchdog::setTimeSource(TimeSource t)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->time = std::move(t);
}

qint64 Watchdog::now() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->now();
}

bool Watchdog::realTime() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return !d_->time;
}

void Watchdog::arm(qint64 limitMs, qint64 memoryGrowthBytes, std::function<void(int)> stop)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (!d_->th.joinable()) d_->th = std::thread([this] { d_->loop(); });
    d_->deadline = d_->now() + limitMs;
    d_->memBase = -1;  // read by the watchdog thread, off the caller's time
    d_->memGrowth = memoryGrowthBytes;
    d_->stop = std::move(stop);
    d_->fired = 0;
    d_->paused = false;
    d_->armed = true;
}

void Watchdog::pause()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (!d_->armed || d_->paused) return;
    // For example, armed for 1000 ms at 0 and paused at 300 leaves 700; resumed at 5000, the new
    // deadline is 5700.
    d_->left = d_->deadline - d_->now();
    d_->paused = true;
}

void Watchdog::resume()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (!d_->armed || !d_->paused) return;
    d_->deadline = d_->now() + d_->left;
    d_->paused = false;
}

qint64 Watchdog::remainingMs() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (!d_->armed) return -1;
    return std::max<qint64>(0, d_->paused ? d_->left : d_->deadline - d_->now());
}

int Watchdog::disarm()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->armed = false;
    d_->paused = false;
    // Since stop is called under the same mutex, it is not called for this watch once disarm() has
    // returned, and what it captured may go.
    d_->stop = nullptr;
    const int f = d_->fired;
    d_->fired = 0;
    return f;
}

}  // namespace ros
