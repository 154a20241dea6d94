#include "platform/script/js_host.h"

#include "platform/script/watchdog.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

// One evaluation under the watchdog, as the judgement runs it; the value
// as JavaScript writes it, or "E<number>".
QString evaluate(JsHost& host, const QString& text, qint64 limitMs = 5000)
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

// A single call of the engine that does not look at the stop request, or
// that outgrows the memory cap, ends the helper; the next evaluation gets a
// fresh one and is right. Each case three times in a row. (Short limits:
// the figures at the program's own limits are the benchmark's.)
TEST_F(JsHostTest, HostileCallsEndWithTheirLimitAndTheNextEvaluationIsRight)
{
    JsHost host;
    host.setMemoryLimit(256LL << 20);
    host.setGraceMs(200);
    const struct {
        const char* expression;
        std::vector<int> numbers;  // what may stop it
    } cases[] = {
        {"'x'.repeat(1 << 30).length", {scriptstop::MemoryLimit, scriptstop::TimeLimit}},
        {"new Array(5e7).fill(1.5).length", {scriptstop::MemoryLimit, scriptstop::TimeLimit}},
        {"new Array(2e8).fill(1.5).length", {scriptstop::MemoryLimit, scriptstop::TimeLimit}},
        {"(function () { for (;;) {} })()", {scriptstop::TimeLimit}},
        {"(function () { var a = []; for (;;) a.push('abcdefgh' + a.length); })()",
         {scriptstop::MemoryLimit, scriptstop::TimeLimit}},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.expression) + " round " + std::to_string(round));
            host.clearStop();
            Watchdog::instance().arm(300, 0, [&host](int reason) { host.requestStop(reason); });
            const ScriptError e = host.run(body(c.expression), QStringLiteral("J"), nullptr);
            Watchdog::instance().disarm();
            EXPECT_NE(std::find(c.numbers.begin(), c.numbers.end(), e.number), c.numbers.end()) << e.number;
            EXPECT_TRUE(e.fatal);
            if (e.number == scriptstop::MemoryLimit) {
                EXPECT_TRUE(e.text.contains(QStringLiteral("256 MB")));
            }
            EXPECT_EQ(evaluate(host, body("6 * 7")), QStringLiteral("42"));
        }
    }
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
