// The JavaScript judgement helper, shipped beside the program: one
// QJSEngine that answers the requests the program puts in the shared
// memory it hands over (see platform/script/js_channel.h). Its memory is
// capped, so a greedy script ends this process, not the program; SIGUSR1
// (time limit) and SIGUSR2 (stop request) interrupt the script. It ends
// itself when the program is gone, and when a call runs more than a second
// past the time limit the program gave with it.
//
// rostario_jsjudge --channel FD --parent PID [--memory-limit BYTES]
#include "platform/script/js_channel.h"
#include "platform/script/js_engine.h"
#include "platform/script/js_host.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ros;

namespace {

JsEngine* gEngine = nullptr;
// When the running call must have ended, on the monotonic clock in
// microseconds (0: no call, or no limit).
std::atomic<int64_t> gCallDeadline{0};
pid_t gParent = 0;

// The spin for the next request (see jschannel::Spinner).
constexpr int64_t kSpinMinUs = 5, kSpinMaxUs = 100;
// A call may run this much past its limit before the helper ends itself.
constexpr int64_t kOverrunUs = 1000000;

void onStop(int sig)
{
    if (gEngine) gEngine->requestStop(sig == SIGUSR2 ? scriptstop::StopRequest : scriptstop::TimeLimit);
}

// The address space may grow by the limit less what is resident already:
// whatever the script allocates, the process stays within the limit.
rlim_t capMemory(qint64 limit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(ROSTARIO_ASAN)
    (void)limit;  // the sanitizer's shadow memory is address space too; the program watches instead
    return 0;
#else
    QFile f(QStringLiteral("/proc/self/statm"));
    if (limit <= 0 || !f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2) return 0;
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 size = parts[0].toLongLong() * page, resident = parts[1].toLongLong() * page;
    rlimit rl{};
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(size + std::max<qint64>(limit - resident, 0));
    setrlimit(RLIMIT_AS, &rl);
    return rl.rlim_cur;
#endif
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(ROSTARIO_ASAN)
rlim_t gAddressCap = 0;

// The engine does not go on after a failed mapping: at the cap it faults
// on purpose (at 0xbbadbeef, errno still ENOMEM). Such a fault, or one with
// the address space near the cap, is the memory limit; any other is a
// crash, reported with its signal (as is a signal sent from outside).
void onFault(int sig, siginfo_t* info, void*)
{
    const int err = errno;
    if (gAddressCap && info->si_code > 0) {
        if (err == ENOMEM || reinterpret_cast<uintptr_t>(info->si_addr) == 0xbbadbeefu) _exit(jschannel::kExitMemory);
        char buf[128];
        const int fd = ::open("/proc/self/statm", O_RDONLY);
        if (fd >= 0) {
            const ssize_t n = ::read(fd, buf, sizeof buf - 1);
            ::close(fd);
            unsigned long long pages = 0;
            for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pages = pages * 10 + static_cast<unsigned>(buf[i] - '0');
            const unsigned long long size = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
            if (size + (64ULL << 20) >= gAddressCap) _exit(jschannel::kExitMemory);
        }
    }
    signal(sig, SIG_DFL);
    raise(sig);
}
#endif

// Ends the process when the program is gone or a call overruns its limit.
void watch()
{
    for (;;) {
        usleep(50000);
        if (getppid() != gParent) _exit(0);
        const int64_t deadline = gCallDeadline.load();
        if (deadline && jschannel::nowUs() > deadline) _exit(jschannel::kExitDeadline);
    }
}

void answer(const jschannel::Request& rq, jschannel::Reply* r, std::unique_ptr<JsEngine>& js)
{
    if (rq.op == jschannel::Op::Reset) {
        // a fresh engine: no code, no globals
        gEngine = nullptr;
        js = std::make_unique<JsEngine>();
        gEngine = js.get();
        return;
    }
    js->clearStop();
    if (rq.load) {
        r->error = js->addCode(rq.text);
        r->loaded = !r->error.failed();
        if (!r->loaded) return;
    }
    Value v;
    r->error = js->call(rq.name, rq.args, &v, &r->text);
    if (r->error.failed()) return;
    switch (v.kind()) {
    case Value::Kind::Empty: r->kind = 0; break;
    case Value::Kind::Bool: r->kind = 1; r->boolean = v.asBool(); break;
    case Value::Kind::Int: r->kind = 2; r->number = static_cast<double>(v.asInt()); break;
    case Value::Kind::Real: r->kind = 2; r->number = v.asReal(); break;
    default: r->kind = 3; break;
    }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(ROSTARIO_ASAN)
// Under the sanitizer an allocation it refuses answers null (and ends the
// helper with its memory limit, as above) instead of ending it with a
// report and exit code 1; a fault is left to the signal's own action, so
// that the program sees the signal that ended the helper.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:handle_segv=0:handle_sigbus=0"; }
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 limit = JsHost::kMemoryLimitBytes;
    int channel = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--memory-limit") limit = args[i + 1].toLongLong();
        else if (args[i] == u"--channel") channel = args[i + 1].toInt();
        else if (args[i] == u"--parent") gParent = static_cast<pid_t>(args[i + 1].toLongLong());
    }
    // ended with the program, also when it was gone before this line
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (channel < 0 || gParent <= 0 || getppid() != gParent) return 2;
    void* region = mmap(nullptr, jschannel::kRegionBytes, PROT_READ | PROT_WRITE, MAP_SHARED, channel, 0);
    close(channel);
    if (region == MAP_FAILED) return 2;
    jschannel::Header* h = jschannel::header(region);

    auto js = std::make_unique<JsEngine>();
    gEngine = js.get();
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    sigaction(SIGUSR2, &sa, nullptr);
    // held by the program until now: one that came meanwhile stops the
    // first call
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGUSR1);
    sigaddset(&stops, SIGUSR2);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    std::thread(watch).detach();
#if !defined(__SANITIZE_ADDRESS__) && !defined(ROSTARIO_ASAN)
    gAddressCap = capMemory(limit);
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction fault {};
    fault.sa_sigaction = onFault;
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&fault.sa_mask);
    sigaction(SIGSEGV, &fault, nullptr);
    sigaction(SIGBUS, &fault, nullptr);
#else
    capMemory(limit);
#endif
    // an allocation beyond the cap ends the process quietly (Qt throws
    // std::bad_alloc itself when malloc fails): the program reports its
    // memory limit
    std::set_new_handler([] { _exit(jschannel::kExitMemory); });
    std::set_terminate([] { _exit(jschannel::kExitMemory); });

    uint32_t last = 0;
    jschannel::Spinner spinner(kSpinMinUs, kSpinMaxUs);
    for (;;) {
        if (!spinner.spin(&h->request, last)) {
            h->helperSleeps.store(1);
            while (h->request.load() == last) jschannel::wait(&h->request, last, -1);
            h->helperSleeps.store(0);
        }
        last = h->request.load(std::memory_order_acquire);
        jschannel::Request rq;
        if (h->requestBytes > jschannel::kDataBytes || !jschannel::decode(jschannel::data(region), h->requestBytes, &rq))
            return jschannel::kExitBadRequest;
        if (rq.op == jschannel::Op::Quit) return 0;
        gCallDeadline.store(h->limitMs > 0 ? jschannel::nowUs() + h->limitMs * 1000 + kOverrunUs : 0);
        jschannel::Reply r;
        answer(rq, &r, js);
        gCallDeadline.store(0);
        const QByteArray bytes = jschannel::encode(r);
        std::memcpy(jschannel::data(region), bytes.constData(), static_cast<size_t>(bytes.size()));
        h->replyBytes = static_cast<uint32_t>(bytes.size());
        h->reply.store(last);
        if (h->hostSleeps.load()) jschannel::wake(&h->reply);
    }
}
