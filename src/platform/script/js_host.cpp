/*
 * Runs JavaScript evaluations in a child process and trades encoded requests and replies with it
 * through one shared memory region. run() and call() check the text, have Impl::ensure() start a
 * helper where none is running, and pass a request to Impl::request(), which sends it through
 * exchange() and turns the reply into a Value. While exchange() waits it looks after the stop
 * flag, the memory cap and the helper's life. When the helper has to go, end() releases process
 * and mapping together and forgets which text was loaded, so the next ensure() begins from
 * nothing. The stop flag is the one atomic field; the rest belongs to the thread that runs the
 * evaluations.
 */
#include "platform/script/js_host.h"

#include "platform/os/helper_program.h"
#include "platform/script/js_channel.h"
#include "platform/script/js_engine.h"
#include "platform/script/watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ros {

namespace {

const QString kHelperName = QStringLiteral("rostario_jsjudge");

// How long the program spins for the answer before it sleeps (see
// jschannel::Spinner): an answer of a short judgement comes within it.
constexpr int64_t kSpinMinUs = 5, kSpinMaxUs = 100;
// The slices of the wait once asleep: the stop, the memory and the helper's
// life are looked at between them.
constexpr int64_t kSliceUs = 5000;

// Line and column stay 0, since these failures come from the host and not from a place in the
// script.
ScriptError fatalError(int number, const QString& text)
{
    ScriptError e;
    e.number = number;
    e.text = text;
    e.fatal = true;
    return e;
}

// sigabbrev_np gives the name without its prefix, so signal 11 becomes "SEGV" and then "SIGSEGV";
// an unknown number gives null and so an empty text.
QString signalName(int sig)
{
    const char* abbrev = sigabbrev_np(sig);
    return abbrev ? QStringLiteral("SIG") + QString::fromLatin1(abbrev) : QString();
}

}  // namespace

// proc and region live and die together: ensure() makes both and end() drops both.
struct JsHost::Impl {
    QString helper;
    std::unique_ptr<QProcess> proc;
    void* region = nullptr;
    std::atomic<int> stop{0};
    qint64 memLimit = kMemoryLimitBytes;
    qint64 graceMs = 500;
    // Sampled between the slices of the wait, so an answer that comes during the spin leaves it 0.
    qint64 peak = 0;
    int starts = 0;
    // The text the helper's engine evaluated last.
    bool hasLoaded = false;
    // Has a meaning only while hasLoaded is true.
    QString loaded;
    jschannel::Spinner spinner{kSpinMinUs, kSpinMaxUs};

    bool running() const { return proc && proc->state() == QProcess::Running; }

    // On failure *e is filled and neither process nor mapping is left behind.
    bool ensure(ScriptError* e)
    {
        if (running()) return true;
        // A helper that ended by itself between two calls still has its process object and mapping
        // here; they are released before new ones replace them.
        end();
        const int fd = memfd_create("rostario-jsjudge", MFD_CLOEXEC);
        // A new memfd has length 0, and touching a mapping beyond the end of its file raises
        // SIGBUS. The bytes added read as zero, so the request and reply counters start at 0.
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(jschannel::kRegionBytes)) != 0) {
            if (fd >= 0) close(fd);
            *e = fatalError(7, vbsErrorText(7) + QStringLiteral("（JavaScript の実行プログラムとの共有メモリを作れません）"));
            return false;
        }
        void* map = mmap(nullptr, jschannel::kRegionBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            close(fd);
            *e = fatalError(7, vbsErrorText(7) + QStringLiteral("（JavaScript の実行プログラムとの共有メモリを作れません）"));
            return false;
        }
        region = map;
        proc = std::make_unique<QProcess>();
        proc->setProgram(helper);
        proc->setArguments({QStringLiteral("--memory-limit"), QString::number(memLimit), QStringLiteral("--channel"),
                            QString::number(fd), QStringLiteral("--parent"),
                            QString::number(QCoreApplication::applicationPid())});
        // the helper inherits the region, and is ended with the thread
        // that started it (the program's one thread)
        // the stop signals are held until the helper can take them
        proc->setChildProcessModifier([fd] {
            ::fcntl(fd, F_SETFD, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The default action of both signals ends a process. A blocked mask survives exec, so
            // a stop sent during start-up stays pending until the helper unblocks it.
            sigset_t stops;
            sigemptyset(&stops);
            sigaddset(&stops, SIGUSR1);
            sigaddset(&stops, SIGUSR2);
            sigprocmask(SIG_BLOCK, &stops, nullptr);
        });
        proc->setStandardInputFile(QProcess::nullDevice());
        proc->setProcessChannelMode(QProcess::ForwardedChannels);
        proc->start();
        const bool started = proc->waitForStarted(30000);
        // The child got its own copy of the descriptor at the fork, and the mapping here outlives
        // the close.
        close(fd);
        if (!started) {
            *e = fatalError(429, vbsErrorText(429) + QStringLiteral("（JavaScript の実行プログラム %1 を起動できません）")
                                                       .arg(QDir::toNativeSeparators(helper)));
            end();
            return false;
        }
        ++starts;
        hasLoaded = false;
        return true;
    }

    // Can be called in any state: a missing process or mapping is skipped.
    void end()
    {
        if (proc) {
            if (proc->state() != QProcess::NotRunning) {
                proc->kill();
                proc->waitForFinished(10000);
            }
            proc.reset();
        }
        if (region) {
            munmap(region, jschannel::kRegionBytes);
            region = nullptr;
        }
        hasLoaded = false;
    }

    // The shift turns bytes into MB: 1073741824 >> 20 is 1024. It reads nothing of the process, so
    // it also works after end().
    ScriptError memoryError() const
    {
        return fatalError(scriptstop::MemoryLimit,
                          vbsErrorText(7) + QStringLiteral("（メモリ使用量の上限 %1 MB）").arg(memLimit >> 20));
    }

    // The helper ended without an answer: what ended it (reason: the stop
    // it was asked for, 0 none).
    ScriptError endedError(int reason)
    {
        // Both values are read before end() destroys the process object. After a death by signal
        // QProcess gives the signal's number as the exit code.
        const bool crashed = proc->exitStatus() == QProcess::CrashExit;
        const int code = proc->exitCode();
        end();
        // Dying of the stop signal after a stop was asked for is the stop itself, so this test
        // comes before the general crash report.
        if (reason && crashed && (code == SIGUSR1 || code == SIGUSR2)) return fatalError(reason, vbsErrorText(reason));
        if (!crashed && code == jschannel::kExitMemory) return memoryError();
        if (!crashed && code == jschannel::kExitDeadline) return fatalError(scriptstop::TimeLimit, vbsErrorText(scriptstop::TimeLimit));
        if (crashed)
            return fatalError(scriptstop::HelperEnded,
                              QStringLiteral("JavaScript の実行プログラムが異常終了しました（シグナル %1 %2）。")
                                  .arg(code)
                                  .arg(signalName(code)));
        return fatalError(scriptstop::HelperEnded,
                          QStringLiteral("JavaScript の実行プログラムが終了しました（終了コード %1）。").arg(code));
    }

    // Send the request and wait for its reply, looking at the stop, the
    // helper's memory and its life while the answer does not come.
    ScriptError exchange(const jschannel::Request& rq, jschannel::Reply* out)
    {
        const QByteArray bytes = jschannel::encode(rq);
        // Checked before the region is touched, so an oversized request leaves the helper running
        // and its loaded text valid.
        if (static_cast<size_t>(bytes.size()) > jschannel::kDataBytes)
            return fatalError(7, vbsErrorText(7) + QStringLiteral("（スクリプトと引数が大きすぎます）"));
        jschannel::Header* h = jschannel::header(region);
        std::memcpy(jschannel::data(region), bytes.constData(), static_cast<size_t>(bytes.size()));
        h->requestBytes = static_cast<uint32_t>(bytes.size());
        // the helper's own deadline is in real time: none on a test's clock
        const qint64 left = Watchdog::instance().realTime() ? Watchdog::instance().remainingMs() : -1;
        // 0 stands for no deadline, so a watch with 0 ms left is sent as 1.
        h->limitMs = left < 0 ? 0 : std::max<qint64>(left, 1);
        // Must be read before the request is published: read later, it could already hold the new
        // answer, and the wait would go on for a change that had happened.
        const uint32_t before = h->reply.load(std::memory_order_acquire);
        const uint32_t seq = h->request.load(std::memory_order_relaxed) + 1;
        // Publishes the bytes, size and limit written above, so it has to come after them.
        h->request.store(seq);
        if (h->helperSleeps.load()) jschannel::wake(&h->request);

        const qint64 pid = proc->processId();
        int reason = 0;
        qint64 askedAt = 0;
        if (!spinner.spin(&h->reply, before)) {
            for (;;) {
                // The flag goes up before the reply is looked at again; an answer that slips in
                // between is then seen by the next line instead of being slept through.
                h->hostSleeps.store(1);
                if (h->reply.load() == before) jschannel::wait(&h->reply, before, kSliceUs);
                h->hostSleeps.store(0);
                if (h->reply.load(std::memory_order_acquire) != before) break;
                // a slice without an answer
                if (proc->waitForFinished(0) || proc->state() != QProcess::Running) {
                    // The helper may have answered just before it ended; that answer still counts.
                    if (h->reply.load(std::memory_order_acquire) != before) break;
                    return endedError(reason);
                }
                const qint64 rss = residentBytesOf(pid);
                peak = std::max(peak, rss);
                if (rss > memLimit) {
                    end();
                    return memoryError();
                }
                const int s = stop.load();
                // The first stop seen is kept: a later change of the flag neither sends a second
                // signal nor restarts the grace time.
                if (s && !reason) {
                    reason = s;
                    askedAt = Watchdog::instance().now();
                    ::kill(static_cast<pid_t>(pid), s == scriptstop::StopRequest ? SIGUSR2 : SIGUSR1);
                } else if (reason && Watchdog::instance().now() - askedAt >= graceMs) {
                    // a call of the engine that does not look at the stop
                    end();
                    return fatalError(reason, vbsErrorText(reason));
                }
            }
        }
        const uint32_t got = h->reply.load(std::memory_order_acquire);
        const size_t n = h->replyBytes;
        // The size is checked before decoding so that a bad one cannot lead the read past the data
        // area. A reply to another request number ends the helper, as the two sides no longer
        // agree.
        if (got != seq || n > jschannel::kDataBytes || !jschannel::decode(jschannel::data(region), n, out)) {
            end();
            return fatalError(5022, QStringLiteral("JavaScript の実行プログラムの応答が読めません。"));
        }
        return ScriptError();
    }

    ScriptError request(jschannel::Request& rq, Value* result, QString* shown)
    {
        peak = 0;
        jschannel::Reply r;
        const ScriptError e = exchange(rq, &r);
        if (e.failed()) return e;
        // Noted before the script's error is returned: a text may load well and its function still
        // fail, and the next call() need not send it again.
        if (rq.load) {
            hasLoaded = r.loaded;
            if (r.loaded) loaded = rq.text;
        }
        if (r.error.failed()) return r.error;
        if (result) {
            switch (r.kind) {
            case 1: *result = Value(r.boolean); break;
            case 2: *result = JsEngine::numberValue(r.number); break;
            case 3: *result = Value(r.text); break;
            default: *result = Value(); break;
            }
        }
        if (shown) *shown = r.kind == 0 ? QString() : r.text;
        return ScriptError();
    }
};

JsHost::JsHost(QString helper) : d_(std::make_unique<Impl>())
{
    d_->helper = helper.isEmpty() ? HelperProgramPath(kHelperName) : std::move(helper);
}

JsHost::~JsHost()
{
    if (d_->running()) {
        // asked to leave; ended when it does not
        jschannel::Header* h = jschannel::header(d_->region);
        jschannel::Request quit;
        quit.op = jschannel::Op::Quit;
        const QByteArray bytes = jschannel::encode(quit);
        std::memcpy(jschannel::data(d_->region), bytes.constData(), static_cast<size_t>(bytes.size()));
        h->requestBytes = static_cast<uint32_t>(bytes.size());
        // The counter moves once the message is in place, as in exchange(). No reply is awaited,
        // just the exit, for up to 2 seconds before end() kills.
        h->request.fetch_add(1);
        jschannel::wake(&h->request);
        d_->proc->waitForFinished(2000);
    }
    d_->end();
}

// Just sets the flag; a waiting exchange() sees it after a slice of 5 ms at most. It stays set
// until clearStop().
void JsHost::requestStop(int reason) { d_->stop.store(reason); }
void JsHost::clearStop() { d_->stop.store(0); }
void JsHost::setMemoryLimit(qint64 bytes)
{
    if (bytes != d_->memLimit) d_->end();  // the helper takes its cap when started
    d_->memLimit = bytes;
}
qint64 JsHost::memoryLimit() const { return d_->memLimit; }
void JsHost::setGraceMs(qint64 ms) { d_->graceMs = ms; }
qint64 JsHost::lastPeakBytes() const { return d_->peak; }
int JsHost::starts() const { return d_->starts; }
qint64 JsHost::helperPid() const { return d_->running() ? d_->proc->processId() : 0; }

void JsHost::reset()
{
    d_->hasLoaded = false;
    if (!d_->running()) return;
    // A standing stop is set aside, or exchange() could signal the helper while it resets.
    const int stop = d_->stop.exchange(0);
    jschannel::Request rq;
    rq.op = jschannel::Op::Reset;
    // Ending the helper forgets the globals as well, so the result is the same.
    if (d_->request(rq, nullptr, nullptr).failed()) d_->end();
    d_->stop.store(stop);
}

ScriptError JsHost::run(const QString& text, const QString& name, Value* result, QString* shown)
{
    // Cleared here too, because an early return does not reach request().
    d_->peak = 0;
    // a text the helper would refuse is not sent
    const ScriptError refused = JsEngine::checkText(text);
    if (refused.failed()) return refused;
    ScriptError e;
    if (!d_->ensure(&e)) return e;
    jschannel::Request rq;
    rq.load = true;
    rq.text = text;
    rq.name = name;
    return d_->request(rq, result, shown);
}

ScriptError JsHost::call(const QString& text, const QString& name, const std::vector<Value>& args, Value* result,
                         QString* shown)
{
    d_->peak = 0;
    // A text that is loaded passed checkText() when it was first sent, so it is not checked again.
    const bool same = d_->hasLoaded && d_->running() && text == d_->loaded;
    if (!same) {
        const ScriptError refused = JsEngine::checkText(text);
        if (refused.failed()) return refused;
    }
    ScriptError e;
    if (!d_->ensure(&e)) return e;
    jschannel::Request rq;
    // Decided anew after ensure(), which may have started a helper with nothing loaded. With the
    // same text twice, the second call sends just the name and the arguments.
    rq.load = !(d_->hasLoaded && text == d_->loaded);
    if (rq.load) rq.text = text;
    rq.name = name;
    rq.args = args;
    return d_->request(rq, result, shown);
}

}  // namespace ros
