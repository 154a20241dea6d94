#include "platform/script/js_host.h"

#include "platform/script/watchdog.h"
#include "support/busy_machine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ros {
namespace {

// One evaluation under the watchdog, as the judgement runs it; the value
// as JavaScript writes it, or "E<number>". The time limit, which these
// evaluations never reach, lies out of the way of a busy machine.
QString evaluate(JsHost& host, const QString& text, qint64 limitMs = test::kHangMs)
{
    host.clearStop();
    Watchdog::instance().arm(limitMs, 0, [&host](int reason) { host.requestStop(reason); });
    QString shown;
    const ScriptError e = host.run(text, QStringLiteral("J"), nullptr, &shown);
    Watchdog::instance().disarm();
    return e.failed() ? QStringLiteral("E%1").arg(e.number) : shown;
}

QString body(const char* expression)
{
    return QStringLiteral("function J() {\n return %1;\n}").arg(QString::fromUtf8(expression));
}

class JsHostTest : public ::testing::Test {
protected:
    void SetUp() override { Watchdog::instance().setTimeSource(nullptr); }
};

TEST_F(JsHostTest, ValuesAreWrittenAsJavaScriptWritesThem)
{
    JsHost host;
    const struct {
        const char* expression;
        const char* want;
    } cases[] = {
        {"0.1 + 0.2", "0.30000000000000004"},
        {"1 / 3", "0.3333333333333333"},
        {"1e21", "1e+21"},
        {"123456789012345680000", "123456789012345680000"},
        {"1e-7", "1e-7"},
        {"2 ** 53", "9007199254740992"},
        {"-0", "0"},
        {"0 / 0", "NaN"},
        {"-1 / 0", "-Infinity"},
        {"-1", "-1"},
        {"true", "true"},
        {"'日本語'", "日本語"},
        {"[1, 2]", "1,2"},
        {"undefined", ""},
        {"null", ""},
        {"nothere + 1", "E5009"},
        {"new Array(-1)", "E5029"},
        {"(1", "E1002"},
    };
    for (const auto& c : cases) EXPECT_EQ(evaluate(host, body(c.expression)), QString::fromUtf8(c.want)) << c.expression;
    // the value kept as a number
    Value v;
    ASSERT_FALSE(host.run(body("0.5 * 3"), QStringLiteral("J"), &v).failed());
    EXPECT_EQ(v.kind(), Value::Kind::Real);
    EXPECT_EQ(v.asReal(), 1.5);
    ASSERT_FALSE(host.run(body("6 * 7"), QStringLiteral("J"), &v).failed());
    EXPECT_EQ(v.kind(), Value::Kind::Int);
    EXPECT_EQ(host.starts(), 1);
}

TEST_F(JsHostTest, ErrorsKeepTheirLineAndTheHelperIsKept)
{
    JsHost host;
    host.clearStop();
    const ScriptError e = host.run(QStringLiteral("function J() {\n\n return nothere;\n}"), QStringLiteral("J"), nullptr);
    EXPECT_EQ(e.number, 5009);
    EXPECT_EQ(e.line, 3);
    EXPECT_FALSE(e.fatal);
    // A syntax error: its line and column, in Japanese with the engine's
    // words after it in brackets.
    const struct {
        const char* text;
        int line, column;
    } syntax[] = {
        {"function J() {\n  var x = ;\n}", 2, 11},
        {"function J() {\n\n  return (1;\n}", 3, 12},
        {"function J() {\n  return 1\n", 3, 1},
        {"var a = 1; var b = ;", 1, 20},
    };
    for (const auto& c : syntax) {
        const ScriptError s = host.run(QString::fromUtf8(c.text), QStringLiteral("J"), nullptr);
        EXPECT_EQ(s.number, 1002) << c.text;
        EXPECT_EQ(s.line, c.line) << c.text;
        EXPECT_EQ(s.column, c.column) << c.text;
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("構文エラーです。（")) && s.text.endsWith(QStringLiteral("）"))) << s.text.toStdString();
        EXPECT_FALSE(s.fatal);
    }
    EXPECT_EQ(host.run(QStringLiteral("var x = 1;"), QStringLiteral("Missing"), nullptr).number, 5009);
    EXPECT_EQ(evaluate(host, body("2")), QStringLiteral("2"));
    EXPECT_EQ(host.starts(), 1);
}

// The engine keeps the script's globals between evaluations (a built-in
// the script redefines too) until it is reset.
TEST_F(JsHostTest, GlobalsAndRedefinedBuiltInsLastUntilTheReset)
{
    JsHost host;
    const QString counter = QStringLiteral("var n = (typeof n === 'number') ? n + 1 : 1;\nfunction J() { return n; }");
    EXPECT_EQ(evaluate(host, counter), QStringLiteral("1"));
    EXPECT_EQ(evaluate(host, counter), QStringLiteral("2"));
    EXPECT_EQ(evaluate(host, QStringLiteral("Math = { max: function () { return 'mine'; } };\n") + body("Math.max(1, 2)")),
              QStringLiteral("mine"));
    EXPECT_EQ(evaluate(host, QStringLiteral("function parseInt() { return -1; }\n") + body("parseInt('7')")),
              QStringLiteral("-1"));
    host.reset();
    EXPECT_EQ(evaluate(host, counter), QStringLiteral("1"));
    EXPECT_EQ(evaluate(host, body("Math.max(1, 2) + parseInt('7')")), QStringLiteral("9"));
    EXPECT_EQ(host.starts(), 1);
}

// A single call of the engine that does not look at the stop request ends
// the helper at the time limit; one that outgrows the memory cap ends it
// with the memory limit however long the time limit is (out of the way of
// a busy machine here). The next evaluation is right (after the memory
// limit on a fresh helper), and the next hostile call, on that helper, ends
// in turn. One call per case on a small cap: filling the cap is what costs,
// many times over on a busy machine.
TEST_F(JsHostTest, HostileCallsEndWithTheirLimitAndTheNextEvaluationIsRight)
{
    JsHost host;
    host.setMemoryLimit(128LL << 20);
    host.setGraceMs(200);
    const struct {
        const char* expression;
        int number;
        qint64 limitMs;
    } cases[] = {
        {"'x'.repeat(1 << 30).length", scriptstop::MemoryLimit, test::kHangMs},
        {"new Array(5e7).fill(1.5).length", scriptstop::MemoryLimit, test::kHangMs},
        {"new Array(2e8).fill(1.5).length", scriptstop::MemoryLimit, test::kHangMs},
        {"(function () { var a = []; for (;;) a.push('abcdefgh' + a.length); })()", scriptstop::MemoryLimit, test::kHangMs},
        {"(function () { for (;;) {} })()", scriptstop::TimeLimit, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        host.clearStop();
        Watchdog::instance().arm(c.limitMs, 0, [&host](int reason) { host.requestStop(reason); });
        const ScriptError e = host.run(body(c.expression), QStringLiteral("J"), nullptr);
        Watchdog::instance().disarm();
        EXPECT_EQ(e.number, c.number) << e.text.toStdString();
        EXPECT_TRUE(e.fatal);
        const int starts = host.starts();
        EXPECT_EQ(evaluate(host, body("6 * 7")), QStringLiteral("42"));
        if (e.number == scriptstop::MemoryLimit) {
            EXPECT_TRUE(e.text.contains(QStringLiteral("128 MB")));
            // on a fresh helper
            EXPECT_EQ(host.starts(), starts + 1);
        }
    }
}

// call(): the text is evaluated when it differs from the last one (and
// after a reset or a new helper), the arguments arrive as JavaScript
// values.
TEST_F(JsHostTest, CallEvaluatesTheTextOnceAndPassesTheArguments)
{
    JsHost host;
    const QString text = QStringLiteral(
        "var loads = (typeof loads === 'number') ? loads + 1 : 1;\n"
        "function J() { return loads + ':' + Array.prototype.map.call(arguments, function (a) {\n"
        "  return a instanceof Date ? 'Date ' + a.getFullYear() + '-' + (a.getMonth() + 1) + '-' + a.getDate()\n"
        "                           : typeof a + ' ' + a; }).join('|'); }");
    const std::vector<Value> args{Value(), Value::null(), Value(true), Value(7), Value(2.5), Value(QStringLiteral("日勤")),
                                  Value(QDate(2026, 12, 14))};
    auto call = [&](const QString& t, const std::vector<Value>& a) {
        QString shown;
        host.clearStop();
        const ScriptError e = host.call(t, QStringLiteral("J"), a, nullptr, &shown);
        return e.failed() ? QStringLiteral("E%1").arg(e.number) : shown;
    };
    EXPECT_EQ(call(text, args),
              QStringLiteral("1:undefined undefined|object null|boolean true|number 7|number 2.5|string 日勤|Date 2026-12-14"));
    EXPECT_EQ(call(text, {Value(1)}), QStringLiteral("1:number 1"));
    EXPECT_EQ(call(text, {}), QStringLiteral("1:"));
    // another text is evaluated (the globals stay), the first again too
    EXPECT_EQ(call(text + QStringLiteral("\n"), {}), QStringLiteral("2:"));
    EXPECT_EQ(call(text, {}), QStringLiteral("3:"));
    EXPECT_EQ(call(text, {}), QStringLiteral("3:"));
    // a text that fails is evaluated again at the next call
    EXPECT_EQ(call(QStringLiteral("function J( {"), {}), QStringLiteral("E1002"));
    EXPECT_EQ(call(QStringLiteral("function J( {"), {}), QStringLiteral("E1002"));
    EXPECT_EQ(call(text, {}), QStringLiteral("4:"));
    host.reset();
    EXPECT_EQ(call(text, {}), QStringLiteral("1:"));
    // run() evaluates every time
    QString shown;
    ASSERT_FALSE(host.run(text, QStringLiteral("J"), nullptr, &shown).failed());
    EXPECT_EQ(shown, QStringLiteral("2:"));
    EXPECT_EQ(host.starts(), 1);
    // a new helper has not seen the text
    ::kill(static_cast<pid_t>(host.helperPid()), SIGKILL);
    EXPECT_EQ(call(text, {}), QStringLiteral("E%1").arg(scriptstop::HelperEnded));
    EXPECT_EQ(call(text, {}), QStringLiteral("1:"));
    EXPECT_EQ(host.starts(), 2);
    // an empty script, a missing function
    host.reset();
    EXPECT_EQ(call(QString(), {}), QStringLiteral("E5009"));
    EXPECT_EQ(call(QStringLiteral("var J = 5;"), {}), QStringLiteral("E5009"));
}

// What the script gives back is the script's code too: its conversion to
// text runs under the time limit, an exception in it is an error, and a
// value or error text beyond 64 K characters is not passed on whole. Each
// answers under 1 GB in either process, and the next evaluation is right.
TEST_F(JsHostTest, ValuesAndErrorsThatTryToGetPastTheLimits)
{
    JsHost host;
    // The cases that end at the time limit have a short one; the others a
    // limit they never reach, however busy the machine (the engine takes a
    // second or more to make a text of 100 MB, 50 M characters, and many
    // times that on a busy machine).
    const struct {
        const char* code;  // the body of J
        int number;
        const char* inText;  // in the message
    } cases[] = {
        {"return 'x'.repeat(5e7);", 14, "50000000"},
        {"return 'x'.repeat(65537);", 14, "65537"},
        {"throw new Error('y'.repeat(5e7));", 5022, "yyyy…（全 50000000 文字"},
        {"throw 'z'.repeat(5e7);", 5022, "zzzz…（全 50000000 文字"},
        {"return { toString() { for (;;) {} } };", scriptstop::TimeLimit, ""},
        {"return { toString: null, valueOf() { for (;;) {} } };", scriptstop::TimeLimit, ""},
        {"return { get toString() { for (;;) {} } };", scriptstop::TimeLimit, ""},
        {"return { [Symbol.toPrimitive]() { for (;;) {} } };", scriptstop::TimeLimit, ""},
        {"var e = new Error('m'); Object.defineProperty(e, 'message', { get() { for (;;) {} } }); throw e;",
         scriptstop::TimeLimit, ""},
        {"return { toString() { throw new TypeError('no text'); } };", 5007, "no text"},
        {"return Symbol('s');", 5007, ""},
        {"throw Symbol('s');", 5022, "Symbol(s)"},
        {"throw 5;", 5022, "5"},
        {"return new Error('returned');", 5022, "returned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        host.clearStop();
        const qint64 limitMs = c.number == scriptstop::TimeLimit ? 1000 : test::kHangMs;
        Watchdog::instance().arm(limitMs, 0, [&host](int reason) { host.requestStop(reason); });
        QString shown;
        const ScriptError e =
            host.call(QStringLiteral("function J() { %1 }").arg(QString::fromUtf8(c.code)), QStringLiteral("J"), {},
                      nullptr, &shown);
        Watchdog::instance().disarm();
        EXPECT_EQ(e.number, c.number) << e.text.toStdString() << " / " << shown.left(80).toStdString();
        EXPECT_TRUE(e.text.contains(QString::fromUtf8(c.inText))) << e.text.toStdString();
        EXPECT_LT(e.text.size(), 1000);
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_LT(host.lastPeakBytes(), 1LL << 30);
        EXPECT_LT(residentBytes(), 1LL << 30);
        EXPECT_EQ(evaluate(host, body("6 * 7")), QStringLiteral("42"));
    }
    // the first characters are shown
    host.clearStop();
    const ScriptError e = host.call(body("'abc'.repeat(1e6)"), QStringLiteral("J"), {}, nullptr);
    EXPECT_TRUE(e.text.contains(QStringLiteral("abcabcabc"))) << e.text.toStdString();
    // a long text within the cap is passed on
    EXPECT_EQ(evaluate(host, body("'w'.repeat(65536)")), QString(65536, u'w'));
}

// The helper ended from outside while a call runs: the message names its
// signal; one whose call is not stopped ends itself, not before a second
// past the limit. The next evaluation is right.
TEST_F(JsHostTest, AHelperThatEndsMidCallIsReportedByWhatEndedIt)
{
    JsHost host;
    const QString loop = body("(function () { for (;;) {} })()");
    const struct {
        int signal;  // 0: the watch asks nothing
        int number;
        const char* inText;
    } cases[] = {
        {SIGKILL, scriptstop::HelperEnded, "SIGKILL"},
        {SIGSEGV, scriptstop::HelperEnded, "SIGSEGV"},
        {0, scriptstop::TimeLimit, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        ASSERT_EQ(evaluate(host, body("1")), QStringLiteral("1"));
        const pid_t pid = static_cast<pid_t>(host.helperPid());
        ASSERT_GT(pid, 0);
        host.clearStop();
        QElapsedTimer t;
        t.start();
        Watchdog::instance().arm(200, 0, [pid, &c](int) {
            if (c.signal) ::kill(pid, c.signal);
        });
        const ScriptError e = host.call(loop, QStringLiteral("J"), {}, nullptr);
        Watchdog::instance().disarm();
        EXPECT_EQ(e.number, c.number) << e.text.toStdString();
        EXPECT_TRUE(e.fatal);
        EXPECT_TRUE(e.text.contains(QString::fromUtf8(c.inText))) << e.text.toStdString();
        if (!c.signal) {
            EXPECT_GE(t.elapsed(), 200 + 1000);
        }
        EXPECT_EQ(evaluate(host, body("6 * 7")), QStringLiteral("42"));
    }
}

// Run as a child by the test below: starts a helper, tells its process id
// and calls a script that never ends, with no time limit.
TEST(JsHostChild, CallsAScriptThatNeverEnds)
{
    if (qEnvironmentVariableIsEmpty("ROSTARIO_JSHOST_CHILD")) GTEST_SKIP() << "run by ProgramKilledMidCall";
    JsHost host;
    ASSERT_EQ(evaluate(host, body("1")), QStringLiteral("1"));
    std::printf("helper %lld\n", static_cast<long long>(host.helperPid()));
    std::fflush(stdout);
    host.clearStop();
    host.call(body("(function () { for (;;) {} })()"), QStringLiteral("J"), {}, nullptr);
}

// The program killed while a call runs leaves no helper behind.
TEST_F(JsHostTest, NoHelperOutlivesAProgramKilledMidCall)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ROSTARIO_JSHOST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=JsHostChild.CallsAScriptThatNeverEnds")});
    ASSERT_TRUE(child.waitForStarted(test::kHangMs));
    qint64 helper = 0;
    while (helper == 0 && child.waitForReadyRead(test::kHangMs)) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("helper ")) helper = line.mid(7).toLongLong();
        }
    }
    ASSERT_GT(helper, 0);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(helper), 0));
    ASSERT_GE(pidfd, 0);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(test::kHangMs);
    // readable when the helper has ended
    pollfd p{pidfd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, test::kHangMs), 1);
    ::close(pidfd);
}

TEST_F(JsHostTest, ATextBeyondTheLimitIsRefusedBeforeItIsSent)
{
    JsHost host;
    const QString huge = QStringLiteral("// ") + QString(10 * 1024 * 1024, u'x') + QStringLiteral("\n") + body("1");
    host.clearStop();
    const ScriptError e = host.run(huge, QStringLiteral("J"), nullptr);
    EXPECT_EQ(e.number, 1002);
    EXPECT_TRUE(e.text.contains(QStringLiteral("長すぎます")));
    EXPECT_EQ(host.starts(), 0);
    EXPECT_EQ(host.call(huge, QStringLiteral("J"), {}, nullptr).number, 1002);
    EXPECT_EQ(host.starts(), 0);
    EXPECT_EQ(evaluate(host, body("1")), QStringLiteral("1"));
}

TEST_F(JsHostTest, AMissingHelperIsAnErrorThatNamesIt)
{
    JsHost host(QStringLiteral("/nonexistent/rostario_jsjudge"));
    host.clearStop();
    const ScriptError e = host.run(body("1"), QStringLiteral("J"), nullptr);
    EXPECT_EQ(e.number, 429);
    EXPECT_TRUE(e.fatal);
    EXPECT_TRUE(e.text.contains(QStringLiteral("rostario_jsjudge")));
}

}  // namespace
}  // namespace ros
