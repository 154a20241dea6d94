#include "common/processes.h"

#include "platform/os/error.h"
#include "support/busy_machine.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

using namespace ros;

namespace {

// The programs the tests start (sleep 600) run far longer than a test takes
// on a busy machine; each test ends those it started.
class ProcessTest : public test::StateFixture {
protected:
    ProcessTest() { ResetProcessListCache(); }
    ~ProcessTest() override { ResetProcessListCache(); }
};

bool listHasPid(const ProcessList& list, qint64 pid)
{
    return std::any_of(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.pid == pid; });
}

}  // namespace

// The child runs until the test ends it from a timer, which can only fire
// while the wait processes events: the wait returns only after the timer
// has ticked, however slowly the machine runs (no margin on real time).
TEST_F(ProcessTest, WaitingForAStartedProgramKeepsTheEventLoopRunning)
{
    auto p = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_GT(p->pid(), 0);
    EXPECT_TRUE(IsProcessRunning(*p));
    EXPECT_TRUE(IsProcessRunning(p->pid()));

    int ticks = 0;
    int ended = 1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3) ended = p->terminate();
    });
    timer.start(20);
    WaitProcessEnd(*p);
    timer.stop();

    EXPECT_GE(ticks, 3);  // the timer went on ticking while the wait ran
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(p->isRunning());
    EXPECT_FALSE(IsProcessRunning(p->pid()));
}

TEST_F(ProcessTest, WaitingForAProcessThatIsNotThereReturnsAtOnce)
{
    const qint64 t0 = clock_.msecs();
    WaitProcessEnd(0);
    WaitProcessEnd(999999999);
    EXPECT_EQ(clock_.msecs() - t0, 20);  // one check and one sleep each
    EXPECT_FALSE(IsProcessRunning(-1));
}

TEST_F(ProcessTest, ArgumentsReachTheProgramExactlyAsGiven)
{
    const QStringList args{
        QStringLiteral("C:/Program Files/ロスタリオ/shift_db.mde"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("日本語 フォルダ/勤務 表.txt"),
        QStringLiteral("$(touch pwned) `touch pwned2`; touch pwned3 | cat && echo *"),
        QStringLiteral("back\\slash\ttab"),
        QString(),
        QStringLiteral("/excl"),
    };
    StartOptions opt;
    opt.captureOutput = true;
    opt.workingDirectory = tmp_.path();
    auto p = StartProgram(QStringLiteral("printf"), QStringList{QStringLiteral("%s\\0")} + args, opt);
    WaitProcessEnd(*p);
    QList<QByteArray> got = p->takeOutput().split('\0');
    ASSERT_EQ(got.size(), args.size() + 1);
    got.removeLast();  // after the final NUL
    for (int i = 0; i < args.size(); ++i) EXPECT_EQ(QString::fromUtf8(got.at(i)), args.at(i)) << i;
    for (const char* f : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(f))));
}

TEST_F(ProcessTest, AProgramThatCannotStartRaises)
{
    try {
        StartProgram(QStringLiteral("/no/such/program here"), {});
        FAIL() << "no error";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
    }
}

TEST_F(ProcessTest, EndingAProcessWeDidNotStartIsRefused)
{
    // Our parent (the test runner or the shell).
    const qint64 parent = getppid();
    ASSERT_TRUE(IsProcessRunning(parent));
    EXPECT_EQ(KillProcess(ProcessImageName(parent), QString::number(parent)), -1);
    EXPECT_TRUE(IsProcessRunning(parent));

    // A program started, but not through StartProgram: no handle, no end.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted(test::kHangMs));
    const qint64 pid = other.processId();
    EXPECT_EQ(KillProcess(QStringLiteral("sleep"), QString::number(pid)), -1);
    EXPECT_EQ(KillProcess(QStringLiteral("sleep"), QString()), -1);
    EXPECT_EQ(KillProcess(QStringLiteral("s"), QString()), -1);
    EXPECT_TRUE(IsProcessRunning(pid));
    other.kill();
    other.waitForFinished(test::kHangMs);

    // Ids that name nothing.
    for (const char* id : {"0", "-5", "abc", "999999999"}) EXPECT_EQ(KillProcess(QStringLiteral("sleep"), QString::fromLatin1(id)), -1) << id;
}

TEST_F(ProcessTest, EndingOurOwnProgramsByIdAndByName)
{
    auto a = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
    auto b = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
    auto c = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});

    // The id with another image name: nothing happens.
    EXPECT_EQ(KillProcess(QStringLiteral("excel.exe"), QString::number(a->pid())), -1);
    EXPECT_TRUE(a->isRunning());
    // The id, read as the runtime reads a number, with the right name.
    EXPECT_EQ(KillProcess(QStringLiteral(" SLEEP "), QStringLiteral(" %1.2").arg(a->pid())), 0);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(KillProcess(QStringLiteral("sleep"), QString::number(a->pid())), -1);  // already ended

    // By a part of the name: every one of ours that still runs.
    EXPECT_EQ(KillProcess(QStringLiteral("LEE"), QString()), 0);
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(KillProcess(QStringLiteral("sleep"), QString()), -1);
    EXPECT_EQ(KillProcess(*b), -1);

    auto d = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
    EXPECT_EQ(KillProcess(QString(), QString()), -1);  // an empty name matches nothing
    EXPECT_EQ(KillProcess(*d), 0);
    EXPECT_FALSE(IsProcessRunning(d->pid()));
}

TEST_F(ProcessTest, DroppingTheHandleEndsTheProgram)
{
    qint64 pid = 0;
    {
        auto p = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
        pid = p->pid();
    }
    EXPECT_FALSE(IsProcessRunning(pid));
}

TEST_F(ProcessTest, TheProcessListShowsOurOwnProcessSortedByName)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const ProcessList raw = ReadProcessList();
    const auto it = std::find_if(raw.begin(), raw.end(), [](const ProcessEntry& e) { return e.pid == getpid(); });
    ASSERT_NE(it, raw.end());
    EXPECT_EQ(it->imageName, self);
    EXPECT_EQ(it->parentPid, getppid());
    EXPECT_GE(it->threads, 1);

    EXPECT_EQ(ProcessImageName(getpid()), self);
    EXPECT_EQ(GetProcessName(getpid()), self);
    EXPECT_EQ(GetProcessName(999999999), QString());
    EXPECT_EQ(FindProcessId(QStringLiteral("no process is called this")), -1);
    const qint64 found = FindProcessId(self.toUpper());
    ASSERT_GT(found, 0);
    EXPECT_EQ(GetProcessName(found).compare(self, Qt::CaseInsensitive), 0);

    const ProcessList sorted = GetProcessList();
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted.at(i - 1).imageName.compare(sorted.at(i).imageName, Qt::CaseInsensitive), 0) << i;
}

TEST_F(ProcessTest, SortingKeepsTheOrderOfEqualNames)
{
    ProcessList list{{QStringLiteral("b"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}, {QStringLiteral("a"), 4}};
    SortProcessList(list);
    QList<qint64> pids;
    for (const ProcessEntry& e : list) pids << e.pid;
    EXPECT_EQ(pids, (QList<qint64>{2, 4, 1, 3}));
}

TEST_F(ProcessTest, TheListIsCachedWhileCallsFollowWithinASecond)
{
    const ProcessList first = GetProcessList();
    auto p = StartProgram(QStringLiteral("sleep"), {QStringLiteral("600")});
    clock_.advance(500);
    EXPECT_FALSE(listHasPid(GetProcessList(), p->pid()));
    clock_.advance(900);  // 1400 ms after the first call, 900 after the last
    EXPECT_FALSE(listHasPid(GetProcessList(), p->pid()));
    clock_.advance(1000);
    EXPECT_TRUE(listHasPid(GetProcessList(), p->pid()));
    EXPECT_EQ(KillProcess(*p), 0);
}

TEST_F(ProcessTest, SleepDoEventsCountsTheCallersVariableDown)
{
    struct Case { qint16 ms; qint16 after; qint64 took; };
    const Case cases[] = {{25, -5, 30}, {0, -10, 10}, {10, 0, 10}, {-32768, -32768, 10}};
    for (const Case& c : cases) {
        qint16 ms = c.ms;
        const qint64 t0 = clock_.msecs();
        SleepDoEvents(ms);
        EXPECT_EQ(ms, c.after) << c.ms;
        EXPECT_EQ(clock_.msecs() - t0, c.took) << c.ms;
    }
}

TEST_F(ProcessTest, PriorityIsLoweredButNeverRaised)
{
    EXPECT_EQ(NiceOfPriorityClass(prio::Idle), 19);
    EXPECT_EQ(NiceOfPriorityClass(prio::Normal), 0);
    EXPECT_EQ(NiceOfPriorityClass(prio::High), -10);

    const int before = getpriority(PRIO_PROCESS, 0);
    EXPECT_FALSE(SetProcessPriority(prio::RealTime));
    EXPECT_FALSE(SetProcessPriority(prio::High));
    EXPECT_FALSE(SetProcessPriority(12345));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);

    // Lowering sticks for the life of the process: try it in a child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool lowered = SetProcessPriority(prio::Idle);
            const bool again = SetProcessPriority(prio::BelowNormal);  // would raise: no-op
            std::_Exit(lowered && !again && getpriority(PRIO_PROCESS, 0) == 19 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
