/*
 * Carries an exit signal out of handler context: onExitSignal writes a byte to g_pipe, the
 * notifier wakes the event loop, and readPipe calls ExitOnSignal. The QCoreApplication must exist
 * before InstallSignalExit, which makes it the notifier's parent.
 */
#include "app/signal_exit.h"

#include "app/shutdown.h"
#include "platform/ui/guarded_slot.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ros {

namespace {

int g_pipe[2] = {-1, -1};
int g_seen = 0;

// Async-signal-safe: one byte to the pipe, errno kept for the code the
// signal interrupted.
extern "C" void onExitSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // A failed write on a full pipe loses nothing vital: the bytes already waiting wake the
    // reader.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = saved;
}

QString signalName(int sig)
{
    switch (sig) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(sig);
    }
}

// Drains the pipe, so signals waiting together cause one exit and count once: SIGTERM then SIGHUP
// is reported as SIGHUP.
void readPipe()
{
    unsigned char b = 0;
    int sig = 0;
    while (::read(g_pipe[0], &b, 1) == 1) sig = b;  // the last one names it
    if (sig == 0) return;
    ++g_seen;
    ExitOnSignal(signalName(sig));
}

}  // namespace

bool InstallSignalExit()
{
    // The pipe comes before the handlers, which write to it; a repeated call keeps it.
    if (g_pipe[0] < 0) {
        // Without O_NONBLOCK the drain loop would block once the pipe is empty.
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::perror("rostario: signal pipe");
            g_pipe[0] = g_pipe[1] = -1;
            return false;
        }
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         guardedSlot(QStringLiteral("SignalExit"), [] { readPipe(); }));
    }
    struct sigaction sa = {};
    sa.sa_handler = onExitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : {SIGTERM, SIGHUP})
        if (::sigaction(sig, &sa, nullptr) != 0) {
            std::perror("rostario: sigaction");
            ok = false;
        }
    return ok;
}

int SignalExitsSeen() { return g_seen; }

}  // namespace ros
