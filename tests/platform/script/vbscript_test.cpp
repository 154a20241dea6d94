#include "platform/script/vbscript.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

// Runs the text as a script and calls JudgeKinmu; the value as text, or
// "E<number>@<line>" on an error.
QString run(const QString& text, const QString& fn = QStringLiteral("JudgeKinmu"))
{
    VbsEngine e;
    ScriptError err = e.addCode(text);
    if (!err.failed()) {
        Value v;
        err = e.run(fn, &v);
        if (!err.failed()) return v.kind() == Value::Kind::Real ? QString::number(v.asReal(), 'g', 15) : v.toText();
    }
    return QStringLiteral("E%1@%2").arg(err.number).arg(err.line);
}

QString fn(const char* body)
{
    return QStringLiteral("Function JudgeKinmu()\n%1\nEnd Function\n").arg(QString::fromUtf8(body));
}

TEST(VbScript, ExpressionsFollowVariantRules)
{
    const struct {
        const char* body;
        const char* want;
    } cases[] = {
        {"JudgeKinmu = 1 + 2 * 3", "7"},
        {"JudgeKinmu = -2 ^ 2", "-4"},
        {"JudgeKinmu = 2 ^ -1", "0.5"},
        {"JudgeKinmu = 7 \\ 2 & \"|\" & 7 Mod 3 & \"|\" & 7 / 2", "3|1|3.5"},
        {"JudgeKinmu = 10 \\ 4 * 2", "1"},  // * binds tighter than \ .
        {"JudgeKinmu = \"12\" + 1", "13"},
        {"JudgeKinmu = \"a\" + \"b\" & 1 + 1", "ab2"},
        {"JudgeKinmu = True + 0", "-1"},
        {"JudgeKinmu = CStr(1 = 1) & CStr(Not True)", "TrueFalse"},
        {"JudgeKinmu = (1 < 2) And (2 < 3)", "True"},
        {"JudgeKinmu = 6 And 3 Or 8", "10"},
        {"JudgeKinmu = 5 Xor 1", "4"},
        {"JudgeKinmu = True Eqv False", "False"},
        {"JudgeKinmu = False Imp False", "True"},
        {"JudgeKinmu = &H10 + &HFF", "271"},
        {"JudgeKinmu = 1.5E2", "150"},
        {"JudgeKinmu = \"say \"\"hi\"\"\"", "say \"hi\""},
        {"JudgeKinmu = IsNull(Null + 1) & IsEmpty(x)", "TrueTrue"},
        {"JudgeKinmu = Null & \"a\"", "a"},
        {"JudgeKinmu = \"10\" > 9", "True"},
        {"JudgeKinmu = \"abc\" < \"abd\"", "True"},
        {"JudgeKinmu = 2147483647 + 1", "2147483648"},
        {"JudgeKinmu = \"x\" * 2", "E13@2"},
        {"JudgeKinmu = 1 / 0", "E11@2"},
        {"JudgeKinmu = 1 \\ 0", "E11@2"},
        {"JudgeKinmu = Null * 2 + CInt(Null)", "E94@2"},
        {"JudgeKinmu = CInt(40000)", "E6@2"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(fn(c.body)), QString::fromUtf8(c.want)) << c.body;
}

TEST(VbScript, StatementsAndControlFlow)
{
    const struct {
        const char* body;
        const char* want;
    } cases[] = {
        {"Dim i, s\nFor i = 1 To 5 Step 2: s = s & i: Next\nJudgeKinmu = s & \"/\" & i", "135/7"},
        {"Dim i, s\nFor i = 3 To 1 Step -1\n s = s & i\nNext i\nJudgeKinmu = s", "321"},
        {"Dim a, v, s\na = Array(1, \"x\", 3)\nFor Each v In a\n s = s & v\nNext\nJudgeKinmu = s", "1x3"},
        {"Dim n\nDo While n < 3\n n = n + 1\nLoop\nJudgeKinmu = n", "3"},
        {"Dim n\nDo\n n = n + 1\n If n = 4 Then Exit Do\nLoop Until n > 10\nJudgeKinmu = n", "4"},
        {"Dim n\nWhile n < 2: n = n + 1: Wend\nJudgeKinmu = n", "2"},
        {"Dim x\nx = 5\nIf x < 3 Then\n JudgeKinmu = 1\nElseIf x < 6 Then\n JudgeKinmu = 2\nElse\n JudgeKinmu = 3\nEnd If", "2"},
        {"If 1 = 2 Then JudgeKinmu = 1 Else JudgeKinmu = 2: JudgeKinmu = JudgeKinmu * 10", "20"},
        {"If 1 = 1 Then JudgeKinmu = 1: JudgeKinmu = JudgeKinmu + 1", "2"},
        {"Select Case 7\nCase 1, 2\n JudgeKinmu = \"a\"\nCase 5 To 8\n JudgeKinmu = \"b\"\nCase Else\n JudgeKinmu = \"c\"\nEnd Select", "b"},
        {"Select Case 20\nCase Is < 10: JudgeKinmu = \"s\"\nCase Is >= 10: JudgeKinmu = \"l\"\nEnd Select", "l"},
        {"Select Case \"q\"\nCase \"a\"\n JudgeKinmu = 1\nCase Else\n JudgeKinmu = 9\nEnd Select", "9"},
        {"Dim a(2, 3)\na(2, 3) = 7\nJudgeKinmu = a(2, 3) + UBound(a, 2) * 10", "37"},
        {"Dim a()\nReDim a(1)\na(1) = 4\nReDim Preserve a(3)\nJudgeKinmu = a(1) & UBound(a)", "43"},
        {"Dim a(1)\nJudgeKinmu = a(2)", "E9@3"},
        {"Dim a(1)\nReDim a(4)", "E10@3"},
        {"Const K = 3\nJudgeKinmu = K * 2", "6"},
        {"Dim i\nFor i = 1 To 3\n Dim t, a(2)\n t = t + i: a(i - 1) = a(i - 1) + i\nNext\nJudgeKinmu = t & a(2)", "63"},
        {"Const K = 3\nK = 4", "E501@3"},
        {"JudgeKinmu = 1 ' comment (with parentheses)\nRem another", "1"},
        {"JudgeKinmu = 1 + _\n  2", "3"},
        {"On Error Resume Next\nDim x\nx = 1 / 0\nJudgeKinmu = Err.Number & \":\" & x & \":\" & (Err.Description <> \"\")", "11::True"},
        {"On Error Resume Next\nErr.Raise 5\nDim n: n = Err.Number\nErr.Clear\nJudgeKinmu = n & \"/\" & Err.Number", "5/0"},
        {"Err.Raise 1234, \"src\", \"自前\"", "E1234@2"},
        {"On Error Resume Next\nx = 1 / 0\nOn Error GoTo 0\nx = 1 / 0", "E11@5"},
        {"Dim 勤務_1\n勤務_1 = 2\nJUDGEKINMU = 勤務_1", "2"},
        {"JudgeKinmu = Len(\"日本語\") & Left(\"abcd\", 2) & Right(\"abcd\", 1) & Mid(\"abcd\", 2, 2) & Mid(\"abcd\", 9)", "3abdbc"},
        {"JudgeKinmu = InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(\"abc\", \"z\")", "360"},
        {"JudgeKinmu = UCase(\"ab\") & LCase(\"CD\") & \"[\" & Trim(\"  x \") & LTrim(\" y\") & RTrim(\"z \") & \"]\"", "ABcd[xyz]"},
        {"JudgeKinmu = Replace(\"a-b-c\", \"-\", \"+\") & Join(Split(\"1,2,3\", \",\"), \"|\")", "a+b+c1|2|3"},
        {"JudgeKinmu = UBound(Split(\"\", \",\")) & LBound(Array(1))", "-10"},
        {"JudgeKinmu = IsNumeric(\" 12 \") & IsNumeric(\"1a\") & IsArray(Array())", "TrueFalseTrue"},
        {"JudgeKinmu = Chr(65) & Asc(\"a\") & Abs(-3) & Sgn(-2) & Int(-1.5) & Fix(-1.5)", "A973-1-2-1"},
        {"JudgeKinmu = Round(2.5) & Round(3.5) & CInt(2.5) & CLng(\"7\") & CDbl(\"1.5\") & CBool(2)", "24271.5True"},
        {"JudgeKinmu = Year(DateSerial(2026, 13, 1)) & Month(DateSerial(2026, 2, 30)) & Day(DateSerial(2026, 3, 0))", "2027328"},
        {"JudgeKinmu = Weekday(DateSerial(2026, 12, 13))", "1"},
        {"JudgeKinmu = MsgBox(\"hello\")", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(fn(c.body)), QString::fromUtf8(c.want)) << c.body;
}

TEST(VbScript, FunctionsSubsAndArguments)
{
    const QString fact = QStringLiteral(
        "Function Fact(n)\n If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\n"
        "Sub Bump(ByRef a, ByVal b)\n a = a + 1: b = b + 1\nEnd Sub\n"
        "Function JudgeKinmu()\n Dim x, y: x = 1: y = 1\n Bump x, y\n Call Bump(x, y)\n"
        " JudgeKinmu = Fact(5) & \"/\" & x & y\n Exit Function\n JudgeKinmu = 0\nEnd Function\n");
    EXPECT_EQ(run(fact), QStringLiteral("120/31"));
    // Called without arguments, a function with a parameter fails with 450.
    EXPECT_EQ(run(QStringLiteral("Function JudgeKinmu(a)\nJudgeKinmu = 1\nEnd Function")), QStringLiteral("E450@0"));
    EXPECT_EQ(run(fn("JudgeKinmu = Nope(1)")), QStringLiteral("E35@2"));
    EXPECT_EQ(run(QStringLiteral("Function F()\nEnd Function"), QStringLiteral("Other")), QStringLiteral("E35@0"));
    EXPECT_EQ(run(fn("JudgeKinmu = Left(\"a\")")), QStringLiteral("E450@2"));
    // Option Explicit: an undeclared name is error 500.
    EXPECT_EQ(run(QStringLiteral("Option Explicit\n") + fn("Dim a\na = 1\nb = 2")), QStringLiteral("E500@5"));
}

TEST(VbScript, LineEndsOfEveryKindCountLines)
{
    EXPECT_EQ(run(QStringLiteral("Function JudgeKinmu()\rJudgeKinmu = 4\rEnd Function")), QStringLiteral("4"));
    EXPECT_EQ(run(QStringLiteral("Function JudgeKinmu()\r\n\nJudgeKinmu = 1 / 0\rEnd Function")), QStringLiteral("E11@3"));
    EXPECT_EQ(VbsEngine::checkSyntax(QStringLiteral("x = 1\r\ry = \"open")).line, 3);
}

TEST(VbScript, EngineKeepsGlobalsAndReplacesFunctions)
{
    VbsEngine e;
    const QString text = QStringLiteral("Dim n\nn = n + 1\nFunction JudgeKinmu()\nJudgeKinmu = n\nEnd Function\n");
    ASSERT_FALSE(e.addCode(text).failed());
    ASSERT_FALSE(e.addCode(text).failed());
    Value v;
    ASSERT_FALSE(e.run(QStringLiteral("judgekinmu"), &v).failed());
    EXPECT_EQ(v.toText(), QStringLiteral("2"));  // top level ran twice, globals kept
    ASSERT_FALSE(e.addCode(QStringLiteral("Function JudgeKinmu()\nJudgeKinmu = -n\nEnd Function")).failed());
    ASSERT_FALSE(e.run(QStringLiteral("JudgeKinmu"), &v).failed());
    EXPECT_EQ(v.toText(), QStringLiteral("-2"));
}

TEST(VbScript, OutsideTheSubsetIsAnErrorWithAPosition)
{
    const struct {
        const char* text;
        int number;
        int line;
    } cases[] = {
        {"Function JudgeKinmu()\nSet o = Nothing\nEnd Function", 1002, 2},
        {"Class C\nEnd Class", 1002, 1},
        {"Function JudgeKinmu()\nJudgeKinmu = CreateObject(\"WScript.Shell\")\nEnd Function", 0, 0},
        {"Function JudgeKinmu()\nJudgeKinmu = \"open\nEnd Function", 1033, 2},
        {"Function JudgeKinmu()\nIf 1 Then\nEnd Function", 1002, 3},
        {"Function JudgeKinmu()\nx = (1 + \nEnd Function", 1002, 2},
        {"Function JudgeKinmu()\nx = 1 2\nEnd Function", 1025, 2},
        {"x = 1 @ 2", 1032, 1},
        {"Dim a(1,2,3,4)", 1002, 1},
    };
    for (const auto& c : cases) {
        const ScriptError e = VbsEngine::checkSyntax(QString::fromUtf8(c.text));
        EXPECT_EQ(e.number, c.number) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        if (c.number) {
            EXPECT_FALSE(e.text.isEmpty());
        }
    }
    EXPECT_EQ(run(fn("JudgeKinmu = CreateObject(\"WScript.Shell\")")), QStringLiteral("E429@2"));
    EXPECT_EQ(run(fn("Execute \"x = 1\"")), QStringLiteral("E429@2"));
}

TEST(VbScript, LimitsStopTheRunAndCannotBeCaught)
{
    ScriptLimits lim;
    lim.maxStringChars = 1 << 16;
    lim.maxArrayElements = 1 << 16;
    lim.maxCallDepth = 100;
    const struct {
        const char* body;
        int number;
    } cases[] = {
        {"On Error Resume Next\nDim s: s = \"ab\"\nDo\n s = s & s\nLoop", 14},
        {"On Error Resume Next\nDim a(): ReDim a(100000000)", 7},
        {"On Error Resume Next\nJudgeKinmu = JudgeKinmu2()", 28},
    };
    for (const auto& c : cases) {
        VbsEngine e;
        e.setLimits(lim);
        const QString text = fn(c.body) + QStringLiteral("Function JudgeKinmu2()\nJudgeKinmu2 = JudgeKinmu2()\nEnd Function\n");
        ASSERT_FALSE(e.addCode(text).failed()) << c.body;
        Value v;
        const ScriptError err = e.run(QStringLiteral("JudgeKinmu"), &v);
        EXPECT_EQ(err.number, c.number) << c.body;
        EXPECT_TRUE(err.fatal) << c.body;
        EXPECT_TRUE(err.text.contains(QStringLiteral("上限"))) << err.text.toStdString();
        // the engine works again afterwards
        ASSERT_FALSE(e.addCode(QStringLiteral("Function Ok()\nOk = 1\nEnd Function")).failed());
        ASSERT_FALSE(e.run(QStringLiteral("Ok"), &v).failed());
        EXPECT_EQ(v.toText(), QStringLiteral("1"));
    }
    // 10,000 nested parentheses are a syntax error, not a crash.
    const QString deep = QStringLiteral("x = ") + QString(10000, u'(') + u'1' + QString(10000, u')');
    const ScriptError e = VbsEngine::checkSyntax(deep);
    EXPECT_EQ(e.number, 1002);
    EXPECT_TRUE(e.text.contains(QStringLiteral("入れ子")));
}

TEST(VbScript, StopRequestEndsAnEndlessLoop)
{
    VbsEngine e;
    e.setMsgBoxHandler([&](const QString&, int, const QString&) {
        e.requestStop(scriptstop::TimeLimit);
        return 1;
    });
    ASSERT_FALSE(e.addCode(fn("On Error Resume Next\nMsgBox \"x\"\nDo\nLoop")).failed());
    Value v;
    const ScriptError err = e.run(QStringLiteral("JudgeKinmu"), &v);
    EXPECT_EQ(err.number, scriptstop::TimeLimit);
    EXPECT_TRUE(err.fatal);
}

}  // namespace
}  // namespace ros
