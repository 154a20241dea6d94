// The JavaScript judgement helper, shipped beside the program: one
// QJSEngine that evaluates the frames the program sends on standard input
// and answers each on standard output (see platform/script/js_host.h). Its
// memory is capped, so a greedy script ends this process, not the program;
// SIGUSR1 (time limit) and SIGUSR2 (stop request) interrupt the script.
//
// rostario_jsjudge --memory-limit BYTES
#include "platform/script/js_engine.h"
#include "platform/script/js_host.h"
#include "platform/script/watchdog.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <memory>
#include <exception>
#include <new>

#include <cerrno>
#include <csignal>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ros;

namespace {

JsEngine* gEngine = nullptr;

void onStop(int sig)
{
    if (gEngine) gEngine->requestStop(sig == SIGUSR2 ? scriptstop::StopRequest : scriptstop::TimeLimit);
}

bool writeAll(const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(1, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The address space may grow by the limit less what is resident already:
// whatever the script allocates, the process stays within the limit.
void capMemory(qint64 limit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(ROSTARIO_ASAN)
    (void)limit;  // the sanitizer's shadow memory is address space too; the program watches instead
#else
    QFile f(QStringLiteral("/proc/self/statm"));
    if (limit <= 0 || !f.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2) return;
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 size = parts[0].toLongLong() * page, resident = parts[1].toLongLong() * page;
    rlimit rl{};
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(size + std::max<qint64>(limit - resident, 0));
    setrlimit(RLIMIT_AS, &rl);
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 limit = JsHost::kMemoryLimitBytes;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == u"--memory-limit") limit = args[i + 1].toLongLong();
    auto js = std::make_unique<JsEngine>();
    gEngine = js.get();
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    sigaction(SIGUSR2, &sa, nullptr);
    capMemory(limit);
    // an allocation beyond the cap ends the process quietly (Qt throws
    // std::bad_alloc itself when malloc fails): the program reports its
    // memory limit
    std::set_new_handler([] { _exit(70); });
    std::set_terminate([] { _exit(70); });

    QByteArray buf;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;  // the program closed its end
        buf.append(chunk, n);
        QByteArray payload;
        while (jswire::takeFrame(buf, &payload)) {
            QString text, name;
            jswire::Reply r;
            if (!jswire::readRequest(payload, &text, &name)) return 2;
            if (name.isEmpty()) {
                // a fresh engine: no code, no globals
                gEngine = nullptr;
                js = std::make_unique<JsEngine>();
                gEngine = js.get();
                if (!writeAll(jswire::frame(jswire::reply(r)))) return 3;
                continue;
            }
            js->clearStop();
            r.error = js->addCode(text);
            Value v;
            if (!r.error.failed()) r.error = js->run(name, &v, &r.text);
            if (!r.error.failed()) {
                switch (v.kind()) {
                case Value::Kind::Empty: r.kind = 0; break;
                case Value::Kind::Bool: r.kind = 1; r.boolean = v.asBool(); break;
                case Value::Kind::Int: r.kind = 2; r.number = static_cast<double>(v.asInt()); break;
                case Value::Kind::Real: r.kind = 2; r.number = v.asReal(); break;
                default: r.kind = 3; break;
                }
            }
            if (!writeAll(jswire::frame(jswire::reply(r)))) return 3;
        }
    }
}
