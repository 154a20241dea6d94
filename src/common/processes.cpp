#include "common/processes.h"

#include "common/stop_wait.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "common/logs.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ros {

namespace {

// The handles alive in this process: the programs we may wait for and end.
std::vector<StartedProcess*>& liveHandles()
{
    static std::vector<StartedProcess*> handles;
    return handles;
}

StartedProcess* handleOf(qint64 pid)
{
    for (StartedProcess* p : liveHandles())
        if (p->pid() == pid) return p;
    return nullptr;
}

// What /proc/<pid>/stat tells about a process.
struct StatInfo {
    bool ok = false;
    char state = '?';
    QString comm;
    qint64 parentPid = 0;
    qint32 nice = 0;
    qint32 threads = 0;
};

StatInfo readStat(qint64 pid)
{
    StatInfo info;
    if (pid <= 0) return info;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return info;
    const QByteArray line = f.readAll();
    // "pid (comm) state ppid …": the name may hold blanks and parentheses,
    // so it runs from the first "(" to the last ")".
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open) return info;
    info.comm = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 of the record (state); field n is fields[n - 3].
    if (fields.size() < 18 || fields[0].isEmpty()) return info;
    info.state = fields[0].at(0);
    info.parentPid = fields[1].toLongLong();
    info.nice = fields[16].toInt();
    info.threads = fields[17].toInt();
    info.ok = true;
    return info;
}

bool isLiveState(const StatInfo& s) { return s.ok && s.state != 'Z' && s.state != 'X' && s.state != 'x'; }

QString imageNameOf(qint64 pid, const StatInfo& stat)
{
    char buf[PATH_MAX];
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    if (n > 0) {
        QString target = QString::fromUtf8(buf, n);
        const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted)) target.chop(deleted.size());
        const QString name = QFileInfo(target).fileName();
        if (!name.isEmpty()) return name;
    }
    return stat.comm;  // another user's process or a kernel thread
}

bool lessByName(const ProcessEntry& a, const ProcessEntry& b)
{
    return a.imageName.compare(b.imageName, Qt::CaseInsensitive) < 0;
}

ProcessList g_cache;
bool g_haveCache = false;
qint64 g_lastCall = 0;

}  // namespace

// --- started programs ---------------------------------------------------

StartedProcess::~StartedProcess()
{
    auto& h = liveHandles();
    h.erase(std::remove(h.begin(), h.end(), this), h.end());
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool StartedProcess::isRunning() const
{
    if (!process_ || process_->state() == QProcess::NotRunning) return false;
    // Notice an end that the event loop has not delivered yet.
    process_->waitForFinished(0);
    return process_->state() != QProcess::NotRunning;
}

int StartedProcess::exitCode() const { return process_ ? process_->exitCode() : 0; }

int StartedProcess::terminate()
{
    if (!isRunning()) return -1;
    if (::kill(static_cast<pid_t>(pid_), SIGKILL) != 0) return -2;
    return process_->waitForFinished(5000) ? 0 : -2;
}

QByteArray StartedProcess::takeOutput()
{
    if (!process_) return {};
    return process_->readAll();
}

std::unique_ptr<StartedProcess> StartProgram(const QString& program, const QStringList& args,
                                             const StartOptions& options)
{
    std::unique_ptr<StartedProcess> p(new StartedProcess);
    p->program_ = program;
    p->process_ = std::make_unique<QProcess>();
    QProcess& q = *p->process_;
    q.setProgram(program);
    q.setArguments(args);
    if (!options.workingDirectory.isEmpty()) q.setWorkingDirectory(options.workingDirectory);
    q.setProcessChannelMode(options.captureOutput ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    q.setStandardInputFile(QProcess::nullDevice());
    q.start();
    if (!q.waitForStarted(-1)) {
        const bool found = QFileInfo(program).isFile() || !QStandardPaths::findExecutable(program).isEmpty();
        const QString text = QStringLiteral("プログラムを起動できません: %1 (%2)").arg(program, q.errorString());
        LogOut(text);
        throw RosError(found ? err::PermissionDenied : err::FileNotFound, text, QStringLiteral("StartProgram"));
    }
    p->pid_ = q.processId();
    liveHandles().push_back(p.get());
    return p;
}

// --- waiting --------------------------------------------------------------

bool IsProcessRunning(qint64 pid)
{
    DoEvents();
    if (pid <= 0) return false;
    if (StartedProcess* p = handleOf(pid)) return p->isRunning();
    return isLiveState(readStat(pid));
}

bool IsProcessRunning(const StartedProcess& p)
{
    DoEvents();
    return p.isRunning();
}

void WaitProcessEnd(qint64 pid)
{
    bool running;
    do {
        running = IsProcessRunning(pid);
        clock().sleep(10);
    } while (running);
}

void WaitProcessEnd(const StartedProcess& p)
{
    bool running;
    do {
        running = IsProcessRunning(p);
        clock().sleep(10);
    } while (running);
}

void SleepDoEvents(qint16& ms)
{
    do {
        clock().sleep(10);
        ms = static_cast<qint16>(std::max(static_cast<int>(ms) - 10, static_cast<int>(SHRT_MIN)));
        DoEvents();
    } while (ms > 0);
}

// --- priority -------------------------------------------------------------

int NiceOfPriorityClass(int priorityClass)
{
    switch (priorityClass) {
    case prio::Idle: return 19;
    case prio::BelowNormal: return 10;
    case prio::Normal: return 0;
    case prio::AboveNormal: return -5;
    case prio::High: return -10;
    case prio::RealTime: return -20;
    default: return INT_MIN;
    }
}

bool SetProcessPriority(int priorityClass)
{
    const int target = NiceOfPriorityClass(priorityClass);
    if (target == INT_MIN) return false;
    // The nice value belongs to each thread on Linux: lower every thread of
    // ours (threads started later inherit it from their creator).
    bool lowered = false;
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        if (tid <= 0 || *end) continue;
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno != 0 || target <= current) continue;  // raising is never done
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), target) == 0) lowered = true;
    }
    ::closedir(d);
    return lowered;
}

// --- ending ---------------------------------------------------------------

int KillProcess(StartedProcess& p) { return p.terminate(); }

int KillProcess(const QString& imageName, const QString& pidText)
{
    const QString name = imageName.trimmed();
    if (!pidText.isEmpty()) {
        const qint64 pid = vb::CLng64(vb::Val(pidText));
        if (pid <= 0) return -1;
        StartedProcess* p = handleOf(pid);
        if (!p) {
            if (isLiveState(readStat(pid)))
                LogOut(QStringLiteral("KillProcess: %1 (%2) はこのプログラムが起動したものではないため、終了しません。").arg(name).arg(pid));
            return -1;
        }
        if (!p->isRunning()) return -1;
        if (ProcessImageName(pid).compare(name, Qt::CaseInsensitive) != 0) return -1;
        return p->terminate() == 0 ? 0 : -2;
    }
    // By name: only among the programs we started, in name order.
    if (name.isEmpty()) return -1;
    int result = -1;
    std::vector<StartedProcess*> done;
    for (int pass = 0; pass < 10; ++pass) {
        StartedProcess* pick = nullptr;
        QString pickName;
        for (StartedProcess* p : liveHandles()) {
            if (std::find(done.begin(), done.end(), p) != done.end() || !p->isRunning()) continue;
            const QString n = ProcessImageName(p->pid());
            if (!n.contains(name, Qt::CaseInsensitive)) continue;
            if (!pick || n.compare(pickName, Qt::CaseInsensitive) < 0) {
                pick = p;
                pickName = n;
            }
        }
        if (!pick) break;
        done.push_back(pick);
        result = pick->terminate() == 0 ? 0 : -2;
    }
    return result;
}

// --- the process list -----------------------------------------------------

QString ProcessImageName(qint64 pid)
{
    const StatInfo s = readStat(pid);
    return s.ok ? imageNameOf(pid, s) : QString();
}

ProcessList ReadProcessList()
{
    ProcessList list;
    DIR* d = ::opendir("/proc");
    if (!d) return list;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        const StatInfo s = readStat(pid);
        if (!s.ok) continue;  // ended meanwhile
        list.append(ProcessEntry{imageNameOf(pid, s), pid, s.parentPid, s.threads, s.nice});
    }
    ::closedir(d);
    std::sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return list;
}

void SortProcessList(ProcessList& list) { std::stable_sort(list.begin(), list.end(), lessByName); }

ProcessList GetProcessList(bool noSort)
{
    if (!g_haveCache || clock().msecs() - g_lastCall >= 1000) {
        ProcessList list = ReadProcessList();
        if (!noSort) SortProcessList(list);
        g_cache = std::move(list);
        g_haveCache = true;
    }
    g_lastCall = clock().msecs();
    return g_cache;
}

QString GetProcessName(qint64 pid)
{
    for (const ProcessEntry& e : GetProcessList())
        if (e.pid == pid) return e.imageName;
    return QString();
}

qint64 FindProcessId(const QString& namePart)
{
    for (const ProcessEntry& e : GetProcessList())
        if (e.imageName.contains(namePart, Qt::CaseInsensitive)) return e.pid;
    return -1;
}

void ResetProcessListCache()
{
    g_cache.clear();
    g_haveCache = false;
    g_lastCall = 0;
}

}  // namespace ros
