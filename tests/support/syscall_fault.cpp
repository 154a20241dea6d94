// A failing disk below the program: preloaded into a test's child process
// (LD_PRELOAD), it makes one of the C library's file calls fail with an
// error number, beneath every layer of the program, Qt's and SQLite's
// included. Set in the child's environment:
//   ROS_SYSFAULT        "calls:error:at", for example "fdatasync,fsync:EIO:2"
//                       or "write,pwrite64:ENOSPC:1+": the at-th call of
//                       the listed ones fails with the error ("at+": that
//                       call and every later one); at 0 counts only
//   ROS_SYSFAULT_PATH   (optional) only calls on a path holding this text
//                       count (a descriptor's path read from /proc)
//   ROS_SYSFAULT_REPORT (optional) a file rewritten after every counted
//                       call: "calls=n failed=k first=name", name the
//                       first call that failed ("-" while none has)
//   ROS_SYSFAULT_PROGRAM (optional) the name of a program the process
//                       starts (a helper such as rostario_mdbread): each
//                       process of that name takes the faults, counted
//                       afresh, and no other process does
// Calls: fsync, fdatasync, rename, renameat, renameat2, link, linkat,
// unlink, unlinkat, write, pwrite, pwrite64, ftruncate, read, pread,
// pread64, fread, and open: an open for writing (open, open64, openat,
// openat64 with O_WRONLY or O_RDWR; one that only reads always passes), so
// that a database file opens as on a read-only drive or as a file the
// user may not write. Without ROS_SYSFAULT_PROGRAM only the process the
// variables were first seen in is touched: the programs it starts
// (helpers, a second program) run on a sound disk.
#include <dlfcn.h>
#include <cstdarg>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Call : unsigned {
    kFsync = 1u << 0,
    kFdatasync = 1u << 1,
    kRename = 1u << 2,
    kRenameat = 1u << 3,
    kRenameat2 = 1u << 4,
    kLink = 1u << 5,
    kLinkat = 1u << 6,
    kUnlink = 1u << 7,
    kUnlinkat = 1u << 8,
    kWrite = 1u << 9,
    kPwrite = 1u << 10,
    kPwrite64 = 1u << 11,
    kFtruncate = 1u << 12,
    kRead = 1u << 13,
    kPread = 1u << 14,
    kPread64 = 1u << 15,
    kFread = 1u << 16,
    kOpenToWrite = 1u << 17,
};

struct Named {
    const char* name;
    unsigned bit;
};
constexpr Named kNames[] = {{"fsync", kFsync},       {"fdatasync", kFdatasync}, {"rename", kRename},
                            {"renameat", kRenameat}, {"renameat2", kRenameat2}, {"link", kLink},
                            {"linkat", kLinkat},     {"unlink", kUnlink},       {"unlinkat", kUnlinkat},
                            {"write", kWrite},       {"pwrite", kPwrite},       {"pwrite64", kPwrite64},
                            {"ftruncate", kFtruncate}, {"read", kRead},         {"pread", kPread},
                            {"pread64", kPread64},     {"fread", kFread},         {"open", kOpenToWrite}};

struct Errno {
    const char* name;
    int value;
};
constexpr Errno kErrnos[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
                             {"EROFS", EROFS}, {"EACCES", EACCES}, {"EPERM", EPERM}};

struct Config {
    bool on = false;
    unsigned calls = 0;
    int error = EIO;
    long at = 0;
    bool onwards = false;
    char path[512] = {};
    char report[512] = {};
};

Config gConfig;
std::atomic<long> gSeen{0};
std::atomic<long> gFailed{0};
std::atomic<const char*> gFirstFailed{"-"};
// (a call made while the shim itself is working passes through)
thread_local bool tBusy = false;

void readConfig()
{
    const char* faults = std::getenv("ROS_SYSFAULT");
    if (!faults || !*faults) return;
    if (const char* program = std::getenv("ROS_SYSFAULT_PROGRAM"); program && *program) {
        // every process of that program, none other
        if (std::strcmp(program, program_invocation_short_name) != 0) return;
    } else {
        // the first process that sees the variables owns them
        char pid[32];
        std::snprintf(pid, sizeof pid, "%ld", static_cast<long>(getpid()));
        const char* owner = std::getenv("ROS_SYSFAULT_OWNER");
        if (owner && std::strcmp(owner, pid) != 0) return;
        setenv("ROS_SYSFAULT_OWNER", pid, 1);
    }

    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", faults);
    char* firstColon = std::strchr(buf, ':');
    if (!firstColon) return;
    *firstColon = '\0';
    char* errorText = firstColon + 1;
    char* secondColon = std::strchr(errorText, ':');
    if (!secondColon) return;
    *secondColon = '\0';
    const char* atText = secondColon + 1;

    for (char* name = std::strtok(buf, ","); name; name = std::strtok(nullptr, ","))
        for (const Named& n : kNames)
            if (std::strcmp(n.name, name) == 0) gConfig.calls |= n.bit;
    for (const Errno& e : kErrnos)
        if (std::strcmp(e.name, errorText) == 0) gConfig.error = e.value;
    char* end = nullptr;
    gConfig.at = std::strtol(atText, &end, 10);
    gConfig.onwards = end && *end == '+';
    if (const char* p = std::getenv("ROS_SYSFAULT_PATH")) std::snprintf(gConfig.path, sizeof gConfig.path, "%s", p);
    if (const char* r = std::getenv("ROS_SYSFAULT_REPORT"))
        std::snprintf(gConfig.report, sizeof gConfig.report, "%s", r);
    gConfig.on = gConfig.calls != 0;
}

__attribute__((constructor)) void start() { readConfig(); }

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool pathMatches(const char* path)
{
    if (!gConfig.path[0]) return true;
    return path && std::strstr(path, gConfig.path) != nullptr;
}

bool fdMatches(int fd)
{
    if (!gConfig.path[0]) return true;
    char link[64], target[1024];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return std::strstr(target, gConfig.path) != nullptr;
}

void writeReport()
{
    if (!gConfig.report[0]) return;
    using OpenFn = int (*)(const char*, int, ...);
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    static const OpenFn open_ = real<OpenFn>("open");
    static const WriteFn write_ = real<WriteFn>("write");
    const int fd = open_(gConfig.report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[96];
    const int len = std::snprintf(line, sizeof line, "calls=%ld failed=%ld first=%s\n", gSeen.load(), gFailed.load(),
                                  gFirstFailed.load());
    if (len > 0) (void)write_(fd, line, static_cast<size_t>(len));
    close(fd);
}

// Whether this call fails: counted when it is one of the listed calls on
// a matching path.
bool fails(unsigned call, bool matches)
{
    if (!gConfig.on || tBusy || !(gConfig.calls & call) || !matches) return false;
    tBusy = true;
    const long n = ++gSeen;
    const bool fail = gConfig.at > 0 && (n == gConfig.at || (gConfig.onwards && n > gConfig.at));
    if (fail && gFailed++ == 0)
        for (const Named& c : kNames)
            if (c.bit == call) gFirstFailed = c.name;
    writeReport();
    tBusy = false;
    if (fail) errno = gConfig.error;
    return fail;
}

bool fdCall(unsigned call, int fd)
{
    if (!gConfig.on || tBusy || !(gConfig.calls & call)) return false;
    tBusy = true;
    const bool m = fdMatches(fd);
    tBusy = false;
    return fails(call, m);
}

}  // namespace

extern "C" {

int fsync(int fd)
{
    static const auto f = real<int (*)(int)>("fsync");
    return fdCall(kFsync, fd) ? -1 : f(fd);
}

int fdatasync(int fd)
{
    static const auto f = real<int (*)(int)>("fdatasync");
    return fdCall(kFdatasync, fd) ? -1 : f(fd);
}

int rename(const char* from, const char* to)
{
    static const auto f = real<int (*)(const char*, const char*)>("rename");
    return fails(kRename, pathMatches(from) || pathMatches(to)) ? -1 : f(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto f = real<int (*)(int, const char*, int, const char*)>("renameat");
    return fails(kRenameat, pathMatches(from) || pathMatches(to)) ? -1 : f(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static const auto f = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return fails(kRenameat2, pathMatches(from) || pathMatches(to)) ? -1 : f(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    static const auto f = real<int (*)(const char*, const char*)>("link");
    return fails(kLink, pathMatches(from) || pathMatches(to)) ? -1 : f(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto f = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return fails(kLinkat, pathMatches(from) || pathMatches(to)) ? -1 : f(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static const auto f = real<int (*)(const char*)>("unlink");
    return fails(kUnlink, pathMatches(path)) ? -1 : f(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    static const auto f = real<int (*)(int, const char*, int)>("unlinkat");
    return fails(kUnlinkat, pathMatches(path)) ? -1 : f(dir, path, flags);
}

ssize_t write(int fd, const void* buf, size_t n)
{
    static const auto f = real<ssize_t (*)(int, const void*, size_t)>("write");
    return fdCall(kWrite, fd) ? -1 : f(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static const auto f = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return fdCall(kPwrite, fd) ? -1 : f(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static const auto f = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return fdCall(kPwrite64, fd) ? -1 : f(fd, buf, n, at);
}

int ftruncate(int fd, off_t length)
{
    static const auto f = real<int (*)(int, off_t)>("ftruncate");
    return fdCall(kFtruncate, fd) ? -1 : f(fd, length);
}

ssize_t read(int fd, void* buf, size_t n)
{
    static const auto f = real<ssize_t (*)(int, void*, size_t)>("read");
    return fdCall(kRead, fd) ? -1 : f(fd, buf, n);
}

ssize_t pread(int fd, void* buf, size_t n, off_t at)
{
    static const auto f = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return fdCall(kPread, fd) ? -1 : f(fd, buf, n, at);
}

ssize_t pread64(int fd, void* buf, size_t n, off64_t at)
{
    static const auto f = real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return fdCall(kPread64, fd) ? -1 : f(fd, buf, n, at);
}

// An open for writing of a matching path fails; the mode is passed on
// when the flags ask for one.
#define ROS_OPEN_CALL(name, ...)                                                                         \
    {                                                                                                    \
        mode_t mode = 0;                                                                                 \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                             \
            va_list ap;                                                                                  \
            va_start(ap, flags);                                                                         \
            mode = static_cast<mode_t>(va_arg(ap, int));                                                 \
            va_end(ap);                                                                                  \
        }                                                                                                \
        static const auto f = real<decltype(&name)>(#name);                                             \
        if ((flags & (O_WRONLY | O_RDWR)) && fails(kOpenToWrite, pathMatches(path))) return -1;         \
        return f(__VA_ARGS__, mode);                                                                     \
    }

int open(const char* path, int flags, ...) ROS_OPEN_CALL(open, path, flags)
int open64(const char* path, int flags, ...) ROS_OPEN_CALL(open64, path, flags)
int openat(int dir, const char* path, int flags, ...) ROS_OPEN_CALL(openat, dir, path, flags)
int openat64(int dir, const char* path, int flags, ...) ROS_OPEN_CALL(openat64, dir, path, flags)
#undef ROS_OPEN_CALL

// A failed read of a stream reads nothing and marks the stream's error,
// as the C library does (ferror tells it).
size_t fread(void* buf, size_t size, size_t n, FILE* stream)
{
    static const auto f = real<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    if (!fdCall(kFread, fileno(stream))) return f(buf, size, n, stream);
    stream->_flags |= _IO_ERR_SEEN;
    return 0;
}

}  // extern "C"
