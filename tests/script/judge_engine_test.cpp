#include "script/judge_engine.h"

#include "common/main_busy.h"
#include "common/state.h"
#include "model/assignment_check.h"
#include "model/judge_script.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rules_fixture.h"
#include "platform/script/js_host.h"
#include "platform/script/vbscript.h"
#include "platform/script/watchdog.h"
#include "script/builtins.h"
#include "support/busy_machine.h"
#include "support/scripted_ui.h"

#include <QRegularExpression>

#include <atomic>

namespace ros::test {
namespace {

class JudgeEngineTest : public RulesFixture {
protected:
    JudgeEngineTest()
    {
        InstallJudgeScript();
        ReleaseScriptCtl();
        UserScriptWatch.clear();
        ScriptDebugStop = false;
        ScriptErr = ScriptErrInfo();
        gSettings.UserScriptUse = 1;
        // A time limit no evaluation reaches on a busy machine (a helper's
        // start counts in it); the tests of the limit set their own.
        SetScriptTimeoutMs(kHangMs);
    }
    ~JudgeEngineTest() override
    {
        ReleaseScriptCtl();
        SetJudgeScript(nullptr);
        UserScriptWatch.clear();
        SetScriptTimeoutMs(0);
        Watchdog::instance().setTimeSource(nullptr);
    }
    static void use(const char* lang, const QString& script)
    {
        gSettings.UserScriptLang = QString::fromUtf8(lang);
        gSettings.UserScript = script;
    }
    static QString judge(int m = 1, int d = 1, qint32 s = 1, Value* raw = nullptr)
    {
        return RunJudgeKinmu(gSettings.UserScriptUse, m, d, s, raw);
    }
    static QString vbs(const char* ret)
    {
        return QStringLiteral("Function JudgeKinmu()\n  JudgeKinmu = %1\nEnd Function\n").arg(QString::fromUtf8(ret));
    }
    static QString js(const char* ret)
    {
        return QStringLiteral("function JudgeKinmu() {\n  return %1;\n}\n").arg(QString::fromUtf8(ret));
    }
};

const QString kLimit = QStringLiteral("スクリプトによる制限");

TEST_F(JudgeEngineTest, ValuesMapToAnswersInBothLanguages)
{
    const struct {
        const char* value;  // the same expression in both languages
        const char* answer;
        bool stops;
    } cases[] = {
        {"-1", "スクリプトによる制限", false},   {"-1.0", "スクリプトによる制限", false},
        {"\"-1\"", "スクリプトによる制限", false}, {"-9", "##Cancel##", true},
        {"\"##Error##\"", "##Error##", true},    {"0", "", false},
        {"\"x\"", "", false},                     {"-2", "", false},
        {"\"-1x\"", "", false},
    };
    for (const char* lang : {"VBScript", "JavaScript"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(lang) + " " + c.value);
            ScriptedUi ui;  // no box expected: "##Error##" from the script shows no report
            gFlags.StopFlag = false;
            use(lang, QString::fromUtf8(lang) == u"VBScript" ? vbs(c.value) : js(c.value));
            Value raw;
            EXPECT_EQ(judge(1, 1, 1, &raw), QString::fromUtf8(c.answer));
            EXPECT_EQ(gFlags.StopFlag, c.stops);
            EXPECT_TRUE(ui.messages().empty());
        }
    }
    // The templates return nothing: value and answer both empty.
    for (const auto& [lang, text] : {std::pair{"VBScript", QStringLiteral("Function JudgeKinmu()\n\nEnd Function\n")},
                                     std::pair{"JavaScript", QStringLiteral("function JudgeKinmu() {\n\n}\n")}}) {
        use(lang, text);
        Value raw = Value(1);
        EXPECT_EQ(judge(1, 1, 1, &raw), QString());
        EXPECT_EQ(raw.toText(), QString()) << lang;
    }
}

TEST_F(JudgeEngineTest, SwitchOffOrNoLanguageRunsNothing)
{
    ScriptedUi ui;
    use("VBScript", QStringLiteral("Function JudgeKinmu()\n  If Then Else\nEnd Function"));
    gSettings.UserScriptUse = 0;
    EXPECT_EQ(judge(), QString());
    gSettings.UserScriptUse = 1;
    gSettings.UserScriptLang.clear();
    EXPECT_EQ(judge(), QString());
    gSettings.UserScriptLang = QStringLiteral("VBScript");
    gSettings.UserScript = QStringLiteral("JudgeKinmu = -1");  // no header: nothing runs
    EXPECT_EQ(judge(), QString());
    EXPECT_FALSE(ScriptCtlExists());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(gFlags.StopFlag);
}

TEST_F(JudgeEngineTest, DebugDisplayForMinus1001AndItsCancel)
{
    ScriptDebugStop = true;
    use("VBScript", vbs("-1001 + 0 * 勤務番号()"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("変換後のスクリプト")).answerMsg(answer::Cancel);
    EXPECT_EQ(judge(1, 1, 3), kLimit);
    EXPECT_EQ(judge(1, 1, 3), kLimit);
    EXPECT_EQ(judge(1, 1, 3), kLimit);  // no display after Cancel
    ASSERT_EQ(ui.messages().size(), 2u);
    const MsgBoxRequest& r = ui.messages()[0];
    EXPECT_EQ(r.buttons, btn::OkCancel);
    EXPECT_TRUE(r.prompt.startsWith(QStringLiteral("Ok:毎回停止\r\nCancel:以降、実行中の表示停止無し\r\n-------------------------\r\n\r\n")));
    EXPECT_TRUE(r.prompt.contains(QStringLiteral("JudgeKinmu = -1001 + 0 * 3")));  // the expanded text
    EXPECT_FALSE(ScriptDebugStop);
    EXPECT_FALSE(gFlags.StopFlag);
}

TEST_F(JudgeEngineTest, SyntaxErrorReportMatchesGoldenText)
{
    const QString script = QStringLiteral(
        "' 判定\nFunction JudgeKinmu()\n  Dim x\n  x = 勤務番号()\n  If x = 1 Then\n    JudgeKinmu = -1\n"
        "  x = (1 +\n  End If\nEnd Function");
    use("VBScript", script);
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("スクリプト実行結果"));
    EXPECT_EQ(judge(2, 3, 1), QStringLiteral("##Error##"));
    EXPECT_TRUE(gFlags.StopFlag);
    ASSERT_EQ(ui.messages().size(), 1u);
    const MsgBoxRequest& r = ui.messages()[0];
    const QString rule(34, QChar(0x2015));
    const QString golden = QStringLiteral(
        "language: VBScript\r\n7行 11文字目 \r\n1002(x3EA) 構文エラーです。\r\n") + rule + QStringLiteral(
        "\r\n001 ' 判定\r\n002 Function JudgeKinmu()\r\n003   Dim x\r\n004   x = 勤務番号()\r\n005   If x = 1 Then\r\n"
        "006     JudgeKinmu = -1\r\n007   x = (1 +\r\n008   End If\r\n009 End Function\r\n\r\n") + rule +
        QStringLiteral("\r\n\r\n\r\n 実行時のスクリプト内容\r\n") + rule + QStringLiteral(
        "\r\n001 ' 判定\r\n002 Function JudgeKinmu()\r\n003   Dim x\r\n004   x = 1\r\n005   If x = 1 Then\r\n"
        "006     JudgeKinmu = -1\r\n007   x = (1 +\r\n008   End If\r\n009 End Function\r\n") + rule;
    EXPECT_EQ(r.prompt, golden);
    EXPECT_EQ(r.title, QStringLiteral("スクリプト実行結果"));
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 400);
    EXPECT_EQ(r.text1, QStringLiteral("7行 11文字目 \r\n1002(x3EA) 構文エラーです。"));
    EXPECT_EQ(r.colour1, 255);
    EXPECT_EQ(r.text2, QStringLiteral("\r\n007   x = (1 +\r\n"));
    EXPECT_EQ(r.colour2, 0xFF00FF);
    EXPECT_EQ(ScriptErr.行, 7);
    EXPECT_EQ(ScriptErr.コード, QStringLiteral("1002"));
}

// A JavaScript syntax error is reported as VBScript's are: at the line
// and column of the text run (the built-in calls expanded) where the
// engine found it, in Japanese (the engine's own words after it in
// brackets), that line of the script marked; with built-in calls before
// it on its line and on lines above too.
TEST_F(JudgeEngineTest, AJavaScriptSyntaxErrorIsReportedWhereItIs)
{
    const struct {
        const char* script;
        int line, column;
        const char* marked;  // the line marked, as the script has it
    } cases[] = {
        {"// 判定\nfunction JudgeKinmu() {\n  var x = 勤務番号();\n  if (x === 1 {\n    return -1;\n  }\n  return 0;\n}", 4, 15,
         "004   if (x === 1 {"},
        {"function JudgeKinmu() { return 勤務番号() + ; }", 1, 36, "001 function JudgeKinmu() { return 勤務番号() + ; }"},
        {"function JudgeKinmu() {\n  return 日() +\n    月日数() *;\n}", 3, 9, "003     月日数() *;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ReleaseScriptCtl();
        ScriptErr = ScriptErrInfo();
        gFlags.StopFlag = false;
        use("JavaScript", QString::fromUtf8(c.script));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("スクリプト実行結果"));
        EXPECT_EQ(judge(1, 1, 1), QStringLiteral("##Error##"));
        ASSERT_EQ(ui.messages().size(), 1u);
        const MsgBoxRequest& r = ui.messages()[0];
        EXPECT_EQ(ScriptErr.行, c.line);
        EXPECT_EQ(ScriptErr.文字, c.column);
        EXPECT_EQ(ScriptErr.コード, QStringLiteral("1002"));
        const QString head = QStringLiteral("%1行 %2文字目 \r\n1002(x3EA) 構文エラーです。").arg(c.line).arg(c.column);
        EXPECT_TRUE(r.text1.startsWith(head)) << r.text1.toStdString();
        // after the Japanese, only the engine's words in brackets
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^（[ -~]+）$")).match(r.text1.mid(head.size())).hasMatch()) << r.text1.toStdString();
        EXPECT_TRUE(ScriptErr.エラー.startsWith(QStringLiteral("構文エラーです。（"))) << ScriptErr.エラー.toStdString();
        EXPECT_EQ(r.text2, QStringLiteral("\r\n") + QString::fromUtf8(c.marked) + QStringLiteral("\r\n"));
    }
}

TEST_F(JudgeEngineTest, ParameterInHeaderAndCommentWithParentheses)
{
    {
        // VBScript: called without arguments, a parameter is error 450.
        use("VBScript", QStringLiteral("Function JudgeKinmu(a)\n  JudgeKinmu = -1\nEnd Function"));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok);
        EXPECT_EQ(judge(), QStringLiteral("##Error##"));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("450(x1C2)")));
        EXPECT_TRUE(ScriptErr.エラー.contains(QStringLiteral("引数の数")));
    }
    {
        // JavaScript: the parameter is undefined and the call passes.
        gFlags.StopFlag = false;
        use("JavaScript", QStringLiteral("function JudgeKinmu(a) {\n  return a === undefined ? -1 : 0;\n}"));
        ScriptedUi ui;
        EXPECT_EQ(judge(), kLimit);
    }
    // A comment with parentheses on the header line keeps the name.
    for (const auto& [lang, text] :
         {std::pair{"VBScript", QStringLiteral("Function JudgeKinmu() ' 判定 (夜勤)\n  JudgeKinmu = -1\nEnd Function")},
          std::pair{"JavaScript", QStringLiteral("function JudgeKinmu() { // 判定 (夜勤)\n  return -1;\n}")}}) {
        ScriptedUi ui;
        use(lang, text);
        EXPECT_EQ(judge(), kLimit) << lang;
    }
    EXPECT_EQ(JudgeFunctionName(QStringLiteral("' function (x) is below\nFunction Judge_2(a)\n")), QStringLiteral("Judge_2"));
}

TEST_F(JudgeEngineTest, ScriptErrIsWrittenAtEveryError)
{
    ScriptErr.行 = 99;
    ScriptErr.コード = QStringLiteral("1");
    use("JavaScript", QStringLiteral("function JudgeKinmu() {\n  return nothere + 1;\n}"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok);
    EXPECT_EQ(judge(), QStringLiteral("##Error##"));
    EXPECT_EQ(ScriptErr.行, 2);
    EXPECT_EQ(ScriptErr.コード, QStringLiteral("5009"));
    EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("5009(x1391)")));
    // an error without a position leaves no old position behind
    use("VBScript", QStringLiteral("Function JudgeKinmu(x)\nEnd Function"));
    ui.answerMsg(answer::Ok);
    EXPECT_EQ(judge(), QStringLiteral("##Error##"));
    EXPECT_EQ(ScriptErr.行, 0);
    EXPECT_EQ(ScriptErr.コード, QStringLiteral("450"));
    EXPECT_TRUE(ui.messages()[1].text2.isEmpty());
}

TEST_F(JudgeEngineTest, WatchConditionStopsTheMatchingEvaluations)
{
    use("VBScript", vbs("-1"));
    // member row 3 has ID 103
    const struct {
        const char* watch;
        int m, d;
        qint32 s;
        bool shown;
    } cases[] = {
        {"103 , 5", 3, 5, 1, true},          {"103 , 5", 3, 5, 2, true},
        {"103 , 5", 3, 4, 1, false},         {"103 , 5", 2, 5, 1, false},
        {"103 , 5 , 2 , -1", 3, 5, 2, true}, {"103 , 5 , 2 , -1", 3, 5, 1, false},
        {"103 , 5 , , -9", 3, 5, 1, false},  {"103.5 , 5", 3, 5, 1, false},
        {"abc , 5", 3, 5, 1, false},         {"103,5,2,-1,extra", 3, 5, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.watch) + " m" + std::to_string(c.m) + " s" + std::to_string(c.s));
        UserScriptWatch = QString::fromUtf8(c.watch);
        ScriptedUi ui;
        if (c.shown) ui.answerMsg(answer::No, QStringLiteral("スクリプト実行状況"));
        gFlags.StopFlag = false;
        EXPECT_EQ(judge(c.m, c.d, c.s), kLimit);
        EXPECT_EQ(ui.messages().size(), c.shown ? 1u : 0u);
        EXPECT_FALSE(gFlags.StopFlag);
    }
    UserScriptWatch = QStringLiteral("103 , 5 , 2 , -1");
    ScriptedUi ui;
    ui.answerMsg(answer::Yes);
    judge(3, 5, 2);
    EXPECT_TRUE(gFlags.StopFlag);
    const MsgBoxRequest& r = ui.messages()[0];
    EXPECT_EQ(r.buttons, btn::YesNo);
    EXPECT_EQ(r.mode, 1);
    EXPECT_TRUE(r.prompt.startsWith(QStringLiteral("\r\nWatch式　103 , 5 , 2 , -1    ID:103 日:5 勤務:公 戻り値:-1\r\n\r\n"
                                                   "割当勤務=公 戻り値=-1   以降の処理を「中止」しますか？\r\n")));
}

// A watchdog clock that moves 250 ms at every reading, so a 5 s limit is
// reached after twenty readings without waiting five seconds; stopped, it
// lets a case reach its own limit however busy the machine is.
struct TickingTime {
    std::atomic<qint64> ms{0};
    std::atomic<bool> ticking{true};
    qint64 operator()() { return ticking ? ms += 250 : ms.load(); }
};

TEST_F(JudgeEngineTest, HostileScriptsEndWithTheirLimitAndTheNextEvaluationWorks)
{
    auto ticks = std::make_shared<TickingTime>();
    Watchdog::instance().setTimeSource([ticks] { return (*ticks)(); });
    SetScriptTimeoutMs(5000);
    const struct {
        const char* lang;
        const char* text;
        const char* message;  // part of the report
    } cases[] = {
        {"VBScript", "Function JudgeKinmu()\n On Error Resume Next\n Do\n Loop\nEnd Function", "実行時間"},
        {"VBScript", "Dim i\nDo While True\n i = i + 1\nLoop\nFunction JudgeKinmu()\nEnd Function", "実行時間"},
        {"VBScript", "Function JudgeKinmu()\n On Error Resume Next\n JudgeKinmu = JudgeKinmu2()\nEnd Function\n"
                     "Function JudgeKinmu2()\n JudgeKinmu2 = JudgeKinmu2()\nEnd Function", "28(x1C)"},
        {"VBScript", "Function JudgeKinmu()\n On Error Resume Next\n Dim s: s = \"x\"\n Do\n  s = s & s\n Loop\nEnd Function", "14(xE)"},
        // error 7 of the engine's caps names the cap, not the memory guard
        {"VBScript", "Function JudgeKinmu()\n On Error Resume Next\n Dim a(): ReDim a(200000000)\nEnd Function",
         "7(x7) メモリが不足しています。（配列の要素数の上限 1048576）"},
        // 900 nested calls each holding a large array: the cap on what all
        // arrays hold ends the run after a few, so what it lets go of at
        // its end is freed within moments, and the time limit holds
        {"VBScript", "Function JudgeKinmu()\n On Error Resume Next\n JudgeKinmu = F(900)\nEnd Function\n"
                     "Function F(n)\n Dim a(1000000)\n If n > 0 Then F = F(n - 1)\nEnd Function",
         "7(x7) メモリが不足しています。（すべての配列の要素数の合計の上限 8388608）"},
        {"JavaScript", "function JudgeKinmu() {\n try { for (;;) {} } catch (e) {}\n}", "実行時間"},
        {"JavaScript", "for (;;) {}\nfunction JudgeKinmu() {}", "実行時間"},
        {"JavaScript", "function f() { return f(); }\nfunction JudgeKinmu() {\n return f();\n}", "呼び出しの深さ"},
        {"JavaScript", "function JudgeKinmu() {\n var s = 'x';\n try { for (;;) s += s; } catch (e) {}\n for (;;) s += s;\n}", "("},
        {"JavaScript", "function JudgeKinmu() {\n var a = [];\n for (;;) a.push(a.length);\n}", "実行時間"},
        {"JavaScript", "function JudgeKinmu() {\n return PARENS;\n}", "入れ子"},
        {"VBScript", "Function JudgeKinmu()\n JudgeKinmu = PARENS\nEnd Function", "入れ子"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReleaseScriptCtl();
        gFlags.StopFlag = false;
        ticks->ticking = QString::fromUtf8(c.message) == u"実行時間" || QByteArray(c.message) == "(";
        QString text = QString::fromUtf8(c.text);
        text.replace(QStringLiteral("PARENS"), QString(10000, u'(') + u'1' + QString(10000, u')'));
        use(c.lang, text);
        ScriptedUi ui;
        ui.answerMsg(answer::Ok);
        const qint64 start = ticks->ms;
        EXPECT_EQ(judge(), QStringLiteral("##Error##"));
        // The ticking clock moves on with every reading, and the reader of
        // the JavaScript helper's reply reads it between its short waits:
        // on a busy machine it is read more often before the stop lands.
        // The limit + 1 s in real time is pinned by the helper's own tests.
        EXPECT_LE(ticks->ms - start, 5000 + 1000 + (QByteArray(c.lang) == "JavaScript" ? 2000 : 250));
        EXPECT_TRUE(gFlags.StopFlag);
        ASSERT_EQ(ui.messages().size(), 1u);
        const QString prompt = ui.messages()[0].prompt;
        EXPECT_TRUE(prompt.contains(QString::fromUtf8(c.message))) << prompt.left(300).toStdString();
        // the next evaluation, on the same engine, works
        ticks->ticking = false;
        use(c.lang, QString::fromUtf8(c.lang) == u"VBScript" ? vbs("-1") : js("-1"));
        EXPECT_EQ(judge(), kLimit);
    }
}

// Scripts that grow a string or an array without end, or ask one call of
// the engine for more than the cap: with the clock held, the helper's
// memory cap alone stops each, twice in a row (three times at full
// density, support/busy_machine.h: each fills the cap, slow on a busy
// machine), and the next evaluation is right.
TEST_F(JudgeEngineTest, GreedyJavaScriptEndsWithTheHelpersMemoryCap)
{
    const int rounds = FullSweep() ? 3 : 2;
    auto ticks = std::make_shared<TickingTime>();
    ticks->ticking = false;
    Watchdog::instance().setTimeSource([ticks] { return (*ticks)(); });
    SetScriptTimeoutMs(5000);
    SetJavaScriptLimits(192LL << 20, 0);
    const char* cases[] = {
        "function JudgeKinmu() {\n return 'x'.repeat(1 << 30).length;\n}",
        "function JudgeKinmu() {\n return new Array(2e8).fill(1.5).length;\n}",
        "function JudgeKinmu() {\n var a = [1];\n for (var i = 0; i < 40; i++) a = a.concat(a);\n}",
        "var keep = [];\nfunction JudgeKinmu() {\n for (;;) keep.push('abcdefghij' + keep.length);\n}",
    };
    for (const char* c : cases) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(std::string(c) + " round " + std::to_string(round));
            gFlags.StopFlag = false;
            use("JavaScript", QString::fromUtf8(c));
            ScriptedUi ui;
            ui.answerMsg(answer::Ok);
            EXPECT_EQ(judge(), QStringLiteral("##Error##"));
            EXPECT_TRUE(gFlags.StopFlag);
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("7(x7)")));
            EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("上限 192 MB")))
                << ui.messages()[0].prompt.left(300).toStdString();
            EXPECT_EQ(ScriptErr.コード, QStringLiteral("7"));
            use("JavaScript", js("-1"));
            EXPECT_EQ(judge(), kLimit);
        }
    }
    SetJavaScriptLimits(0, 0);
}

// A script that takes a name the language or the judgement already has,
// and a script of ten megabytes: the value or a clear error, and the next
// evaluation is right.
TEST_F(JudgeEngineTest, RedefinedNamesAndATenMegabyteScript)
{
    // the language's own functions: the script's definition serves
    Value raw;
    // (the judgement function is the first of the text)
    use("VBScript", vbs("Len(\"abc\")") + QStringLiteral("Function Len(s)\n Len = -1\nEnd Function\n"));
    EXPECT_EQ(judge(1, 1, 1, &raw), kLimit);
    use("JavaScript", js("parseInt('5')") + QStringLiteral("function parseInt() { return -1; }\n"));
    EXPECT_EQ(judge(), kLimit);
    ReleaseScriptCtl();
    use("JavaScript", js("parseInt('5') - 6"));
    EXPECT_EQ(judge(), kLimit);
    // a judgement built-in's name as a function's: its calls are replaced
    // by values, so the definition is a syntax error on its line
    for (const auto& [lang, text] : {std::pair{"VBScript", vbs("-1") + QStringLiteral("Function 曜日()\n 曜日 = 9\nEnd Function\n")},
                                     std::pair{"JavaScript", js("-1") + QStringLiteral("function 曜日() { return 9; }\n")}}) {
        SCOPED_TRACE(lang);
        ReleaseScriptCtl();
        gFlags.StopFlag = false;
        use(lang, text);
        ScriptedUi ui;
        ui.answerMsg(answer::Ok);
        EXPECT_EQ(judge(), QStringLiteral("##Error##"));
        EXPECT_EQ(ScriptErr.行, 4);
        ASSERT_EQ(ui.messages().size(), 1u);
        use(lang, QString::fromUtf8(lang) == u"VBScript" ? vbs("-1") : js("-1"));
        EXPECT_EQ(judge(), kLimit);
    }
    // ten megabytes of text
    for (const char* lang : {"VBScript", "JavaScript"}) {
        SCOPED_TRACE(lang);
        gFlags.StopFlag = false;
        const bool vb = QByteArray(lang) == "VBScript";
        use(lang, (vb ? vbs("-1") + QStringLiteral("' ") : js("-1") + QStringLiteral("// ")) + QString(10 * 1024 * 1024, u'x'));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok);
        EXPECT_EQ(judge(), QStringLiteral("##Error##"));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("長すぎます")));
        use(lang, vb ? vbs("-1") : js("-1"));
        EXPECT_EQ(judge(), kLimit);
    }
}

// A user who takes ten seconds over a MsgBox of the script.
class SlowUser final : public Ui {
public:
    explicit SlowUser(std::atomic<qint64>& now) : now_(now), scope_(this) {}
    int msgBox(const MsgBoxRequest&) override
    {
        now_ += 10000;
        return answer::Ok;
    }
    QString inputBox(const InputBoxRequest&, bool*) override { return QString(); }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }

private:
    std::atomic<qint64>& now_;
    ScopedUi scope_;
};

TEST_F(JudgeEngineTest, TimeSpentInAMsgBoxOfTheScriptDoesNotCount)
{
    auto now = std::make_shared<std::atomic<qint64>>(0);
    Watchdog::instance().setTimeSource([now] { return now->load(); });
    SetScriptTimeoutMs(5000);
    SlowUser user(*now);
    use("VBScript", vbs("MsgBox(\"確認\") - 2"));
    EXPECT_EQ(judge(), kLimit);
    EXPECT_FALSE(gFlags.StopFlag);
}

TEST_F(JudgeEngineTest, GlobalsAccumulateUntilTheEngineIsReleased)
{
    use("VBScript", QStringLiteral("Dim n\nn = n + 1\nFunction JudgeKinmu()\n JudgeKinmu = -n\nEnd Function"));
    Value raw;
    judge(1, 1, 1, &raw);
    judge(1, 1, 1, &raw);
    EXPECT_EQ(raw.toText(), QStringLiteral("-2"));
    UnloadWorkForms();  // the start of a creation run
    EXPECT_FALSE(ScriptCtlExists());
    judge(1, 1, 1, &raw);
    EXPECT_EQ(raw.toText(), QStringLiteral("-1"));
    use("JavaScript", QStringLiteral("var n = (typeof n === 'number') ? n + 1 : 1;\nfunction JudgeKinmu() { return -n; }"));
    judge(1, 1, 1, &raw);
    EXPECT_EQ(raw.toText(), QStringLiteral("-1"));
    judge(1, 1, 1, &raw);
    EXPECT_EQ(raw.toText(), QStringLiteral("-2"));
}

TEST_F(JudgeEngineTest, JavaScriptSeesNoHostObjects)
{
    ScriptedUi ui;
    use("JavaScript", QStringLiteral(
        "function JudgeKinmu() {\n  var names = ['console', 'print', 'Qt', 'XMLHttpRequest', 'setTimeout', 'require',\n"
        "    'gc', 'qsTr', 'WScript', 'ActiveXObject'];\n  var seen = names.filter(function (n) { return typeof this[n] !== 'undefined'; }, this);\n"
        "  return seen.length ? seen.join(',') : -1;\n}"));
    Value raw;
    EXPECT_EQ(judge(1, 1, 1, &raw), kLimit) << raw.toText().toStdString();
}

TEST_F(JudgeEngineTest, ACheckOnACandidateRosterReadsThatRoster)
{
    using namespace kind;
    // Member 1 may not work a day shift when member 2 (ID 102) works the
    // night of day 5; the script also hands back what it read.
    use("VBScript", QStringLiteral("Function JudgeKinmu()\n  JudgeKinmu = 勤務番号(102, 5) & \"/\" & 試行回数()\n"
                                   "  If 勤務番号(102, 5) = %1 Then JudgeKinmu = -1\nEnd Function\n").arg(夜));
    const Problem problem = BuildProblem();
    RunContext ctx = RunContextFromGlobals();
    ctx.TrialNo = 7;
    Roster trial = CurrentRoster();
    trial.Time_Table(2, 5) = 夜;
    ASSERT_EQ(gModel.Time_Table(2, 5), 0);

    ScriptedUi ui;
    Value raw;
    EXPECT_EQ(RunJudgeKinmu(problem, trial, ctx, 1, 1, 5, 日, &raw), kLimit);
    EXPECT_EQ(勤務可能判定(problem, trial, ctx, 1, 日, 5), QStringLiteral("不可:スクリプトによる制限"));
    // the loaded roster still has the cell empty, and gRun's trial number
    EXPECT_EQ(RunJudgeKinmu(1, 1, 5, 日, &raw), QString());
    EXPECT_EQ(raw.toText(), QStringLiteral("0/1"));
    EXPECT_EQ(勤務可能判定(CurrentProblem(), CurrentRoster(), ctx, 1, 日, 5), QString());
    // a copy with another value: the script sees that value and the run's counter
    trial.Time_Table(2, 5) = 半;
    EXPECT_EQ(RunJudgeKinmu(problem, trial, ctx, 1, 1, 5, 日, &raw), QString());
    EXPECT_EQ(raw.toText(), QStringLiteral("%1/7").arg(半));
    EXPECT_FALSE(ctx.StopFlag);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(JudgeEngineTest, RealValuesAreShownAsTheirLanguageWritesThem)
{
    const struct {
        const char* value;
        const char* text;
    } cases[] = {{"1E+20", "1E+20"}, {"0.00001", "1E-05"}, {"CSng(1.1)", "1.1"}, {"1 / 4", "0.25"}, {"#2026/03/01#", "2026/03/01"}};
    for (const auto& c : cases) {
        use("VBScript", vbs(c.value));
        Value raw;
        QString expanded = QStringLiteral("x");
        EXPECT_EQ(RunJudgeKinmuExpanded(1, 1, 1, 1, &raw, expanded), QString()) << c.value;
        EXPECT_EQ(raw.toText(), QString::fromUtf8(c.text)) << c.value;
    }
    // JavaScript's own forms
    const struct {
        const char* value;
        const char* text;
    } jsCases[] = {{"0.1 + 0.2", "0.30000000000000004"}, {"1e21", "1e+21"}, {"1e-7", "1e-7"}, {"2 / 3", "0.6666666666666666"},
                   {"true", "true"}, {"-1 / 0", "-Infinity"}};
    for (const auto& c : jsCases) {
        use("JavaScript", js(c.value));
        Value raw;
        EXPECT_EQ(judge(1, 1, 1, &raw), QString()) << c.value;
        EXPECT_EQ(raw.toText(), QString::fromUtf8(c.text)) << c.value;
    }
    // the watch shows the same text
    use("VBScript", vbs("1E+20"));
    UserScriptWatch = QStringLiteral("101 , 1");
    ScriptedUi ui;
    ui.answerMsg(answer::No, QStringLiteral("スクリプト実行状況"));
    judge(1, 1, 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("戻り値=1E+20"))) << ui.messages()[0].prompt.toStdString();
}

TEST_F(JudgeEngineTest, BadDatesIntervalsAndIndexingEndWithTheirErrorAndTheNextRunWorks)
{
    const struct {
        const char* value;
        int number;
    } cases[] = {
        {"#2026/13/40#", 1032},
        {"DateAdd(\"fortnight\", 1, #2026/03/01#)", 5},
        {"Hex(\"abc\")", 13},
        {"Len(\"abc\")(0)", 13},
        {"Split(\"a,b\", \",\")(2)", 9},
        {"DateSerial(2026, 1, 1)(0)", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        gFlags.StopFlag = false;
        use("VBScript", vbs(c.value));
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("スクリプト実行結果"));
        EXPECT_EQ(judge(), QStringLiteral("##Error##"));
        EXPECT_TRUE(gFlags.StopFlag);
        EXPECT_EQ(ScriptErr.コード, QString::number(c.number));
        EXPECT_EQ(ScriptErr.行, 2);
        ASSERT_EQ(ui.messages().size(), 1u);
        const QString head = QStringLiteral("%1(x%2) %3").arg(c.number).arg(QString::number(c.number, 16).toUpper(), vbsErrorText(c.number));
        EXPECT_TRUE(ui.messages()[0].text1.contains(head)) << ui.messages()[0].text1.toStdString();
        use("VBScript", vbs("Split(\"0 -1\")(1)"));
        EXPECT_EQ(judge(), kLimit);
    }
    // indexing a call's value a hundred deep runs
    // (the judgement function comes first: the first function is the one called)
    QString deep = QStringLiteral("Function JudgeKinmu()\n v = -1\n");
    for (int i = 0; i < 100; ++i) deep += QStringLiteral(" v = Wrap(v)\n");
    deep += QStringLiteral(" JudgeKinmu = v") + QStringLiteral("(0)").repeated(100) +
            QStringLiteral("\nEnd Function\nFunction Wrap(x)\n Wrap = Array(x)\nEnd Function\n");
    use("VBScript", deep);
    ScriptedUi ui;
    EXPECT_EQ(judge(), kLimit);
}

TEST_F(JudgeEngineTest, ExpandedScriptIsHandedBackWhenAsked)
{
    use("JavaScript", js("勤務番号() * 10"));
    QString expanded = QStringLiteral("変換後のスクリプト内容");
    Value raw;
    RunJudgeKinmuExpanded(1, 1, 2, 3, &raw, expanded);
    EXPECT_EQ(raw.toText(), QStringLiteral("30"));
    EXPECT_EQ(expanded, js("3 * 10"));
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

// A VBScript script runs from its constant text with the values as
// literals, or from its expanded text where a value is not one literal:
// either way its value, its error and the error's line and column are
// those of the expanded text run as it stands.
TEST_F(JudgeEngineTest, TheConstantTextAnswersAsTheExpandedText)
{
    const char* const scripts[] = {
        // values that are literals
        "Function JudgeKinmu()\n  JudgeKinmu = 曜日() * 100 + 勤務番号() & \"/\" & TypeName(月日数()) & TypeName(出勤判定(1))\nEnd Function",
        // -1 is two tokens: the expanded text runs
        "Function JudgeKinmu()\n  JudgeKinmu = 2 ^ パターン個数(999, 1) & \"|\" & パターン個数(999, 1) ^ 2\nEnd Function",
        // a run-time error after two values on its line
        "Function JudgeKinmu()\n  JudgeKinmu = 月日数() + 勤務番号() + \"x\" * 2\nEnd Function",
        // a value in a string: the expanded text runs
        "Function JudgeKinmu()\n  JudgeKinmu = \"day 日()\"\nEnd Function",
        // top-level statements run at every evaluation
        "Dim n: n = n + 勤務番号()\nFunction JudgeKinmu()\n  JudgeKinmu = n\nEnd Function",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        for (const qint32 shift : {1, 2, 3}) {
            ReleaseScriptCtl();
            VbsEngine plain;  // fresh, as the released engine
            ScriptedUi ui;
            ui.allowAnyMsg();  // the error report
            use("VBScript", QString::fromUtf8(script));
            QString expanded = QStringLiteral("変換後のスクリプト内容");
            Value raw;
            for (int round = 0; round < 2; ++round) {
                ScriptErr = ScriptErrInfo();
                const QString answer = JudgeKinmuAnswer(1, 1, 5, shift, &raw, expanded);
                // the expanded text run as it stands, by an engine of its own
                Value v;
                ScriptError e = plain.addCode(expanded);
                if (!e.failed()) e = plain.run(QStringLiteral("JudgeKinmu"), &v);
                if (e.failed()) {
                    EXPECT_EQ(answer, QStringLiteral("##Error##"));
                    EXPECT_EQ(ScriptErr.コード, QString::number(e.number));
                    EXPECT_EQ(ScriptErr.行, e.line);
                    EXPECT_EQ(ScriptErr.文字, e.column);
                } else {
                    EXPECT_EQ(raw.toText(), VbsEngine::textOf(v));
                }
            }
        }
    }
}


// An evaluation whose built-in calls give the values of an earlier one is
// answered with the earlier value only when the script's functions read
// nothing but those values: a script that keeps or reads anything else
// (a global, the random series, a property of a function, a prototype, the
// user) is run at every evaluation and answers as it runs.
TEST_F(JudgeEngineTest, AnEarlierValueIsTakenOnlyWhenTheScriptReadsNothingButTheBuiltIns)
{
    struct ScriptCase {
        const char* lang;
        const char* script;
        bool reused;
    };
    const ScriptCase cases[] = {
        {"VBScript",
         "Function JudgeKinmu()\n  Dim i, t\n  For i = 1 To 3\n    t = t + Twice(勤務番号())\n  Next\n"
         "  If 前日勤務(1) = 3 Or 曜日() = 9 Then t = -1\n  JudgeKinmu = t\nEnd Function\n"
         "Function Twice(ByVal x)\n  Twice = x * 2\nEnd Function",
         true},
        {"JavaScript",
         "function JudgeKinmu() {\n  var t = 0, d = 曜日();\n  for (let i = 0; i < 3; i++) t += twice(勤務番号());\n"
         "  if (前日勤務(1) == 3 || d == 9) return -1;\n  return Math.floor(t / 1) + Number('0');\n}\n"
         "function twice(x) { return x * 2; }",
         true},
        {"VBScript", "Dim n\nFunction JudgeKinmu()\n  n = n + 1\n  JudgeKinmu = n * 0 + 勤務番号() * 0 + n\nEnd Function", false},
        {"VBScript", "Function JudgeKinmu()\n  JudgeKinmu = 勤務番号() * 0 + Int(Rnd() * 1000000)\nEnd Function", false},
        {"JavaScript",
         "function JudgeKinmu() {\n  JudgeKinmu.n = (JudgeKinmu.n || 0) + 1;\n  return JudgeKinmu.n + 勤務番号() * 0;\n}",
         false},
        {"JavaScript",
         "function JudgeKinmu() {\n  var p = ''.constructor.prototype;\n  p.n = (p.n || 0) + 1;\n  return p.n + 勤務番号() * 0;\n}",
         false},
        {"JavaScript", "function JudgeKinmu() {\n  return Math.round(Math.random() * 1e9) + 勤務番号() * 0;\n}", false},
        {"JavaScript",
         "function JudgeKinmu() {\n  var m = Math;\n  m.n = (m.n || 0) + 1;\n  return m.n + 勤務番号() * 0;\n}", false},
        // a member by a computed name reaches what a name cannot (here the
        // Function constructor, with no name in the text at all)
        {"JavaScript",
         "function JudgeKinmu() {\n  return ''['constructor']['constructor']('return Math.random()')() + 勤務番号() * 0;\n}",
         false},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.script);
        ReleaseScriptCtl();
        ScriptedUi ui;
        use(c.lang, QString::fromUtf8(c.script));
        QStringList values;
        for (int round = 0; round < 4; ++round) {
            Value raw;
            judge(1, 5, 1, &raw);
            values << raw.toText();
        }
        EXPECT_TRUE(ui.messages().empty());
        if (c.reused) {
            EXPECT_EQ(values, QStringList(4, values[0]));
            EXPECT_EQ(ScriptMemoHits(), 3);
        } else {
            EXPECT_EQ(ScriptMemoHits(), 0);
            EXPECT_EQ(values.removeDuplicates(), 0) << values.join(u' ').toStdString();
        }
    }
}

// A JavaScript script runs from its constant text (each call a reference
// to its value) or from its expanded text: either way it answers or fails
// as the expanded text run as it stands. A call where a value cannot stand
// but a reference could (assigned to, deleted, in a pattern assigned to, a
// member's name) runs the expanded text.
TEST_F(JudgeEngineTest, TheJavaScriptConstantTextAnswersAsTheExpandedText)
{
    const char* const scripts[] = {
        "function JudgeKinmu() {\n  var t = 勤務番号() * 10;\n  return t + 月日数();\n}",
        "function JudgeKinmu() {\n  try { 勤務番号() = 5; } catch (e) { return -2; }\n  return 勤務番号();\n}",
        "function JudgeKinmu() {\n  try { 勤務番号()++; } catch (e) { return -2; }\n  return 勤務番号();\n}",
        "function JudgeKinmu() {\n  var d = delete 勤務番号();\n  return 勤務番号() + ':' + d;\n}",
        "function JudgeKinmu() {\n  try { [勤務番号()] = [5]; } catch (e) { return -2; }\n  return 勤務番号();\n}",
        "function JudgeKinmu() {\n  try { for ({a: 勤務番号()} of [{a: 5}]) ; } catch (e) { return -2; }\n  return 勤務番号();\n}",
        "function JudgeKinmu() {\n  var o = {'x': 1};\n  return o.勤務番号();\n}",
    };
    JsHost plain;  // the expanded text run as it stands
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        for (const qint32 shift : {1, 2}) {
            ReleaseScriptCtl();
            ScriptedUi ui;
            ui.allowAnyMsg();  // the error report
            use("JavaScript", QString::fromUtf8(script));
            QString expanded = QStringLiteral("変換後のスクリプト内容");
            Value raw;
            ScriptErr = ScriptErrInfo();
            const QString answer = JudgeKinmuAnswer(1, 1, 5, shift, &raw, expanded);
            plain.reset();
            Value v;
            QString shown;
            const ScriptError e = plain.run(expanded, QStringLiteral("JudgeKinmu"), &v, &shown);
            if (e.failed()) {
                EXPECT_EQ(answer, QStringLiteral("##Error##"));
                EXPECT_EQ(ScriptErr.コード, QString::number(e.number));
                EXPECT_EQ(ScriptErr.行, e.line);
            } else {
                EXPECT_EQ(raw.toText(), shown);
            }
        }
    }
}

// Scripts that keep state where the check of the store could once not see
// it (JavaScript read otherwise than the language reads it, or a shared
// object reached without a name): with the store on, each answers as when
// every evaluation runs, alternating between -1 and 0 or counting the
// evaluations.
TEST_F(JudgeEngineTest, TheStoreAnswersAsEveryEvaluationWouldForScriptsThatKeepState)
{
    // a Function made from a text: keeps a global
    const char* const kCounter = "\"n = typeof n == 'number' ? n + 1 : 1; return n % 2 ? -1 : 0\"";
    struct EscapeCase {
        const char* what;
        QString script;
        const char* afresh = "-1,0,-1,0";
    };
    const auto text = [](const char* s) { return QString::fromUtf8(s); };
    // a loop whose name is also a global's, and the global assigned after
    // the loop on the loop's line (L is declared: a label is read as a name)
    const auto forLet = [&](const char* loop) {
        return text("function JudgeKinmu() {\n  var k = 勤務番号(), a = [], x, L;\n  %1 x = (n = (typeof n == \"number\" ? n : 0) + 1)\n"
                    "  return x;\n}")
            .arg(text(loop));
    };
    const EscapeCase cases[] = {
        {"1..constructor reaches Function",
         text("function JudgeKinmu() {\n  return 1..constructor.constructor(%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"1.5.constructor reaches Function",
         text("function JudgeKinmu() {\n  return 1.5.constructor.constructor(%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"1e1.constructor reaches Function",
         text("function JudgeKinmu() {\n  return 1e1.constructor.constructor(%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"a regular expression with a quote after )",
         text("function JudgeKinmu() {\n  if (勤務番号()) /'/;\n  var g = this; g.n = (g.n || 0) + 1;\n"
              "  return g.n % 2 ? -1 : 0; //'\n}")},
        {"a regular expression with a quote after typeof",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0, t = typeof /'/;\n  var g = this; g.n = (g.n || 0) + 1;\n"
              "  return g.n % 2 ? -1 : z; //'\n}")},
        {"a quote in a class of a regular expression",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0;\n  if (z) /[/']/;\n  var g = this; g.n = (g.n || 0) + 1;\n"
              "  return g.n % 2 ? -1 : z; //'\n}")},
        {"a // comment ended by U+2028",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0;\n  // note\u2028var g = this; g.n = (g.n || 0) + 1; "
              "return g.n % 2 ? -1 : z;\n  return 1;\n}")},
        {"a // comment ended by U+2029",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0;\n  // note\u2029var g = this; g.n = (g.n || 0) + 1; "
              "return g.n % 2 ? -1 : z;\n  return 1;\n}")},
        {"0xe+this.x read as one number",
         text("function JudgeKinmu() {\n  var v = 0xe+this.eval(\"n = typeof n == 'number' ? n + 1 : 1\");\n"
              "  return (v - 14) % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a safe global's member through a method's call",
         text("function JudgeKinmu() {\n  var f = Math.max, a = [], n = f[2] || 0;\n  try { a.push.call(f, n + 1); } catch (e) {}\n"
              "  return f[2] % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a literal's shared method through a method's call",
         text("function JudgeKinmu() {\n  var f = [].push, a = [], n = f[1] || 0;\n  try { a.push.call(f, n + 1); } catch (e) {}\n"
              "  return f[1] % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a member by a computed name after ?.",
         text("function JudgeKinmu() {\n  return ''?.['constructor']?.['constructor'](%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"a member by a computed name of an object literal",
         text("function JudgeKinmu() {\n  var O = {}['constructor'], n = (O.values(O)[0] || 0) + 1;\n  O.assign(O, {'n': n});\n"
              "  return n % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a let of an inner block, the name used outside it",
         text("function JudgeKinmu() {\n  { let n; }\n  n = (typeof n == 'number' ? n : 0) + 1;\n  return n % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a catch's name used outside the catch",
         text("function JudgeKinmu() {\n  try { } catch (n) { }\n  n = (typeof n == 'number' ? n : 0) + 1;\n"
              "  return n % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a for's let used after the loop",
         text("function JudgeKinmu() {\n  for (let n = 0; n < 1; n++) n += 0\n  n = (typeof n == 'number' ? n : 0) + 1;\n"
              "  return n % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"an escape in a name",
         text("function JudgeKinmu() {\n  return \\u0046unction(%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"a member by a computed name made of texts",
         text("function JudgeKinmu() {\n  return ''['con' + 'structor']['con' + 'structor'](%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"a member's name written with escapes",
         text("function JudgeKinmu() {\n  return ''.\\u0063onstructor.\\u{63}onstructor(%1)() + 勤務番号() * 0;\n}").arg(text(kCounter))},
        {"this",
         text("function JudgeKinmu() {\n  var g = this; g.n = (g.n || 0) + 1;\n  return g.n % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"arguments.callee",
         text("function JudgeKinmu() {\n  var f = arguments.callee, n = (f[0] || 0) + 1;\n  try { [].push.call(f, n); } catch (e) {}\n"
              "  return n % 2 ? -1 : 勤務番号() * 0;\n}")},
        {"a template literal with a substitution",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0, t = `${z}'`;\n  var g = this; g.n = (g.n || 0) + 1;\n"
              "  return g.n % 2 ? -1 : z; //'\n}")},
        // of is a name but in a for-of head; where a line break ends a
        // statement the token after it begins the next: a regular
        // expression holding a quote runs the code between the quotes, a
        // name after the line break is not declared
        {"of assigned by for-in",
         text("function JudgeKinmu() {\n  var c = typeof of == 'string' ? parseInt(of) + 2 : 1;\n  for (of in '0'.repeat(c));\n"
              "  return c + 勤務番号() * 0;\n}"),
         "1,2,3,4"},
        {"of assigned by its own for-of",
         text("function JudgeKinmu() {\n  var c = typeof of == 'string' ? parseInt(of) + 1 : 1;\n  for (of of String(c));\n"
              "  return c + 勤務番号() * 0;\n}"),
         "1,2,3,4"},
        {"break at a line end",
         text("function JudgeKinmu() {\n  for (;;) {\n    if (勤務番号() < 0) break\n"
              "    /'/; return n = (typeof n == \"number\" ? n : 0) + 1; /'/;\n    return 0;\n  }\n}"),
         "1,2,3,4"},
        {"continue at a line end",
         text("function JudgeKinmu() {\n  for (var i = 0; i < 1; i++) {\n    if (勤務番号() < 0) continue\n"
              "    /'/; return n = (typeof n == \"number\" ? n : 0) + 1; /'/;\n  }\n  return 0;\n}"),
         "1,2,3,4"},
        {"continue with a label at a line end",
         text("function JudgeKinmu() {\n  var L = 0;\n  L: for (var i = 0; i < 1; i++) {\n    if (勤務番号() < 0) continue L\n"
              "    /'/; return n = (typeof n == \"number\" ? n : 0) + 1; /'/;\n  }\n  return 0;\n}"),
         "1,2,3,4"},
        {"a name declared without a value at a line end",
         text("function JudgeKinmu() {\n  var n\n  /'/; return N = (typeof N == \"number\" ? N : 0) + 1; /'/\n"
              "  return 勤務番号() * 0;\n}"),
         "1,2,3,4"},
        {"a postfix ++ at a line end inside var",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0, q = z++\n  0, n = (typeof n == \"number\" ? n : 0) + 1\n"
              "  return n;\n}"),
         "1,2,3,4"},
        {"a bracket after a line end inside var",
         text("function JudgeKinmu() {\n  var z = 勤務番号() * 0, q\n  [0], n = (typeof n == 'number' ? n : 0) + 1\n"
              "  return n + z;\n}"),
         "1,2,3,4"},
        // a for's let ends with the loop's statement: a statement ended by
        // its closing brace, with more code after it on the same line,
        // assigns the global there
        {"a for's let, its if (…) {} followed on the line", forLet("for (let n = 0; n < 0; n++) if (k < 0) {}"), "1,2,3,4"},
        {"a for's let, its while (…) {} followed on the line", forLet("for (let n = 0; n < 0; n++) while (k < 0) {}"),
         "1,2,3,4"},
        {"a for's let, its switch (…) { … } followed on the line",
         forLet("for (let n = 0; n < 0; n++) switch (k) { case 0: break; }"), "1,2,3,4"},
        {"a for's const of …", forLet("for (const n of a) if (k < 0) {}"), "1,2,3,4"},
        {"a for's let in …, its if … else", forLet("for (let n in a) if (k < 0) {} else {}"), "1,2,3,4"},
        {"a for's let, nested blocks", forLet("for (let n = 0; n < 0; n++) if (k < 0) { if (k) { } }"), "1,2,3,4"},
        {"a for's let, a labelled block", forLet("for (let n = 0; n < 0; n++) L: { break L; }"), "1,2,3,4"},
        {"a for's let, do … while", forLet("for (let n = 0; n < 0; n++) do {} while (k < 0)"), "1,2,3,4"},
        {"a for's let, try … catch … finally", forLet("for (let n = 0; n < 0; n++) try {} catch (e) {} finally {}"),
         "1,2,3,4"},
        {"a for's let, a for inside", forLet("for (let n = 0; n < 0; n++) for (; k < 0;) {}"), "1,2,3,4"},
        {"a for's let, its own for's let inside",
         forLet("for (let n = 0; n < 0; n++) for (let m = 0; m < n; m++) if (m) {}"), "1,2,3,4"},
    };
    const auto answers = [&](const QString& script) {
        ReleaseScriptCtl();
        use("JavaScript", script);
        QStringList values;
        for (int round = 0; round < 4; ++round) {
            Value raw;
            judge(1, 5, 1, &raw);
            values << raw.toText();
        }
        return values.join(u',');
    };
    ScriptedUi ui;
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString stored = answers(c.script);
        const qint64 hits = ScriptMemoHits();
        SetScriptMemo(false);
        const QString afresh = answers(c.script);
        SetScriptMemo(true);
        EXPECT_EQ(stored, afresh);
        EXPECT_EQ(afresh, QString::fromUtf8(c.afresh));
        EXPECT_EQ(hits, 0);
    }
    EXPECT_TRUE(ui.messages().empty());
}

// Scripts that read nothing but the built-ins, written with what the check
// reads as the language does (numbers of every form, a division after a
// bracket, escapes and characters beyond the first plane in names,
// ideographic spaces, line terminators of every kind, a call in a line
// comment, a let where it is declared, a for's name within its loop's
// statement of any kind, a declaration running on over line breaks, of as
// a variable): their answers come from the store, and are the ones every
// evaluation gives.
TEST_F(JudgeEngineTest, ScriptsReadingOnlyTheBuiltInsAreStoredWhateverTheirSpelling)
{
    const char* const scripts[] = {
        "function JudgeKinmu() {\n  var a = 1.5.toFixed(1) * 2, b = 1..toString(), c = .5e1 + 0x10 + 0o7 + 0b1 + 1E-1;\n"
        "  return a + b * 0 + c + 勤務番号() * 0;\n}",
        "function JudgeKinmu() {\n  var x = 勤務番号(), y = (x + 2) / 2 / 1, z = [x][0] / 2;\n  return Math.floor(y + z) + Math.PI * 0 + Number.EPSILON * 0;\n}",
        "function JudgeKinmu() {\n  var \\u0061b = 勤務番号(), t = `a'b` + 'c\\'' + \"\\u2028\", 𠮷田 = 1;\n"
        "  return a\\u{62} * 2 + t.length + t.charAt(1).length + 𠮷田;\n}",
        "function JudgeKinmu() {\u3000var t = 0;\u2028  // 前日勤務(1) is read below\r\n  if (前日勤務(1) == 3) t = -1;\u2029  return t;\n}",
        "function JudgeKinmu() {\n  let t = 0;\n  for (let i = 0; i < 3; i++) t += twice(i);\n  const ks = [1, 2];\n  for (const k of ks) { t += k; }\n"
        "  try { t += 勤務番号(); } catch (e) { t = e; }\n  { let u = 1; t += u; }\n  return t > 1 ? t : .5;\n}\n"
        "function twice(x) { return x * 2; }",
        "function JudgeKinmu() {\n  var a = 勤務番号() +\n      1, b = a\n    , of = 2;\n"
        "  for (const x of String(a + b)) of += x * 1;\n  return of;\n}",
        // a for's name used within the loop's statement, whatever statement
        // it is (h nowhere else: its else reads the for's own), and a name
        // of the same spelling declared after it
        "function JudgeKinmu() {\n  var t = 0, k = 勤務番号(), cs = [1, 2], L;\n"
        "  for (let h = 0; h < 3; h++) if (k > h) { t += h; } else t -= h;\n"
        "  for (const c of cs) switch (c) { case 1: t += c; break; default: t -= c; }\n"
        "  for (let i = 0; i < 2; i++) do { t += i; } while (i < 0)\n"
        "  for (let j in [5]) try { t += j * 1; } catch (e) { t = e; } finally { t += j * 0; }\n"
        "  for (let i = 0; i < 2; i++) L: { if (i) break L; t += i; }\n"
        "  for (let i = 0; i < 2; i++) while (i < 0) { t += i; } var i = 4;\n"
        "  for (let i = 0; i < 2; i++)\n    t += i\n  return t + i;\n}",
    };
    ScriptedUi ui;
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        ReleaseScriptCtl();
        use("JavaScript", QString::fromUtf8(script));
        QStringList stored, afresh;
        for (int round = 0; round < 4; ++round) {
            Value raw;
            judge(1, 5, 1, &raw);
            stored << raw.toText();
        }
        EXPECT_EQ(ScriptMemoHits(), 3);
        ReleaseScriptCtl();
        SetScriptMemo(false);
        for (int round = 0; round < 4; ++round) {
            Value raw;
            judge(1, 5, 1, &raw);
            afresh << raw.toText();
        }
        SetScriptMemo(true);
        EXPECT_EQ(stored, afresh);
        EXPECT_NE(stored[0], QStringLiteral("##Error##"));
    }
    EXPECT_TRUE(ui.messages().empty());
}

// The script tab's test run (a caller that asks for the expanded text)
// evaluates afresh even where the store holds the answer.
TEST_F(JudgeEngineTest, ATestRunIsNeverAnsweredFromTheStore)
{
    for (const char* lang : {"VBScript", "JavaScript"}) {
        SCOPED_TRACE(lang);
        ReleaseScriptCtl();
        use(lang, QString::fromUtf8(lang[0] == 'V' ? "Function JudgeKinmu()\n  JudgeKinmu = 勤務番号() * 0 - 1\nEnd Function"
                                                   : "function JudgeKinmu() {\n  return 勤務番号() * 0 - 1;\n}"));
        EXPECT_EQ(judge(1, 5, 1), kLimit);
        EXPECT_EQ(judge(1, 5, 1), kLimit);
        ASSERT_EQ(ScriptMemoHits(), 1);
        Value raw;
        QString expanded = QStringLiteral("変換後のスクリプト内容");
        EXPECT_EQ(RunJudgeKinmuExpanded(1, 1, 5, 1, &raw, expanded), kLimit);
        EXPECT_EQ(ScriptMemoHits(), 1);
        EXPECT_TRUE(expanded.contains(QStringLiteral("1 * 0 - 1"))) << expanded.toStdString();
    }
}

// The values, not the question, are the key: a question asked again after
// a cell the built-ins read has changed gets the new answer, in both
// languages, and each answer and expanded text is the one a fresh engine
// gives for the expanded text.
TEST_F(JudgeEngineTest, AChangedCellGivesTheAnswerOfTheNewValues)
{
    using namespace kind;
    for (const char* lang : {"VBScript", "JavaScript"}) {
        SCOPED_TRACE(lang);
        ReleaseScriptCtl();
        use(lang, QString::fromUtf8(lang[0] == 'V'
                                        ? "Function JudgeKinmu()\n  JudgeKinmu = 0\n  If 前日勤務(1) = 3 Then JudgeKinmu = -1\nEnd Function"
                                        : "function JudgeKinmu() {\n  return 前日勤務(1) == 3 ? -1 : 0;\n}"));
        const Problem problem = BuildProblem();
        RunContext ctx = RunContextFromGlobals();
        Roster trial = CurrentRoster();
        ScriptedUi ui;
        Value raw;
        const qint32 before[] = {0, 夜, 日, 夜, 0, 夜};
        for (const qint32 cell : before) {
            trial.Time_Table(1, 4) = cell;
            for (int again = 0; again < 2; ++again) {
                EXPECT_EQ(RunJudgeKinmu(problem, trial, ctx, 1, 1, 5, 日, &raw), cell == 夜 ? kLimit : QString());
                EXPECT_EQ(raw.toText(), cell == 夜 ? QStringLiteral("-1") : QStringLiteral("0"));
            }
        }
        EXPECT_GE(ScriptMemoHits(), 8);
        // the expanded text of an answer taken from the memo
        QString expanded = QStringLiteral("x");
        EXPECT_EQ(JudgeKinmuAnswer(1, 1, 5, 日, &raw, expanded, BuiltinSource{&problem, &trial, nullptr}), kLimit);
        EXPECT_TRUE(expanded.contains(QStringLiteral("3 == 3")) || expanded.contains(QStringLiteral("If 3 = 3")))
            << expanded.toStdString();
        EXPECT_FALSE(ctx.StopFlag);
    }
}

// The month's hours, a real value, key the store by their number: each
// question gets the answer of its own hours, the same hours again are
// answered from the store, and the text shown for such an answer (the
// watch) holds the number as the expansion writes it; in both languages.
TEST_F(JudgeEngineTest, TheMonthsHoursKeyTheStoreByTheirNumber)
{
    using namespace kind;
    gModel.Type_Table(5, tcol::勤務時間) = Value(3.75);  // 半
    PrepareRuleTables();
    for (const char* lang : {"VBScript", "JavaScript"}) {
        SCOPED_TRACE(lang);
        ReleaseScriptCtl();
        use(lang, QString::fromUtf8(lang[0] == 'V'
                                        ? "Function JudgeKinmu()\n  JudgeKinmu = 0\n  If 勤務時間(0) > 24 Then JudgeKinmu = -1\nEnd Function"
                                        : "function JudgeKinmu() {\n  return 勤務時間(0) > 24 ? -1 : 0;\n}"));
        const Problem problem = BuildProblem();
        RunContext ctx = RunContextFromGlobals();
        Roster trial = CurrentRoster();
        trial.Time_Table(1, 2) = 日;
        trial.Time_Table(1, 3) = 半;
        ScriptedUi ui;
        // day 5 asked with 日: 8 + 8 + 3.75 and day 4's hours
        const struct {
            qint32 cell;
            bool refused;
        } cases[] = {{0, false}, {日, true}, {夜, true}, {半, false}, {公, false}};
        for (int again = 0; again < 2; ++again)
            for (const auto& c : cases) {
                trial.Time_Table(1, 4) = c.cell;
                EXPECT_EQ(RunJudgeKinmu(problem, trial, ctx, 1, 1, 5, 日), c.refused ? kLimit : QString()) << c.cell;
            }
        // 公 as the empty cell, then the second round
        EXPECT_EQ(ScriptMemoHits(), 6);
        UserScriptWatch = QStringLiteral("101, 5");
        ui.answerMsg(answer::No, QStringLiteral("スクリプト実行状況"));
        trial.Time_Table(1, 4) = 日;
        EXPECT_EQ(RunJudgeKinmu(problem, trial, ctx, 1, 1, 5, 日), kLimit);
        EXPECT_EQ(ScriptMemoHits(), 7);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("27.75 > 24"))) << ui.messages()[0].prompt.toStdString();
        UserScriptWatch.clear();
        EXPECT_FALSE(ctx.StopFlag);
    }
}

}  // namespace
}  // namespace ros::test
