/*
 * Runs small VBScript texts through the interpreter and compares the value, or the error number
 * and line, with the expected one. Most tests are tables: fn() wraps a body as the function
 * JudgeKinmu, and run() loads the text into a fresh VbsEngine, calls the function and turns the
 * outcome into one string. Where state between texts matters, as with kept globals, limits or a
 * stop request, a test holds one engine itself and calls addCode() before run(), because a
 * function must be loaded before it can be called. Texts that only need parsing go to
 * checkSyntax().
 */
#include "platform/script/vbscript.h"

#include "platform/os/clock.h"

#include <gtest/gtest.h>

// Lets GoogleTest print a QString readably when a comparison fails. It is found by
// argument-dependent lookup, so it has to stay in the global namespace where QString lives; inside
// ros it would not be picked up.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace ros {
namespace {

// Runs the text as a script and calls JudgeKinmu; the value as text, or
// "E<number>@<line>" on an error.
QString run(const QString& text, const QString& fn = QStringLiteral("JudgeKinmu"))
{
    // A new engine for each call, so no global, function or Err state of one case can reach the
    // next. An error in addCode() skips the call and is reported in the same form as a run-time
    // error, so a row need not say which of the two steps failed.
    VbsEngine e;
    ScriptError err = e.addCode(text);
    if (!err.failed()) {
        Value v;
        err = e.run(fn, &v);
        if (!err.failed()) return VbsEngine::textOf(v);
    }
    return QStringLiteral("E%1@%2").arg(err.number).arg(err.line);
}

QString fn(const char* body)
{
    // One arg() call replaces only the %1 of this template and does not scan the inserted body
    // again, so a body may hold percent signs itself, as the Unescape("%41%u3042") case does.
    return QStringLiteral("Function JudgeKinmu()\n%1\nEnd Function\n").arg(QString::fromUtf8(body));
}

TEST(VbScript, ExpressionsFollowVariantRules)
{
    // True counts as -1 in arithmetic. A sum beyond the largest Long becomes a Double and does not
    // fail, but an explicit CInt(40000) overflows with error 6. Null passes through Null * 2
    // unharmed and fails with 94 only when CInt has to make a number of it.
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
    // EXPECT_EQ does not end the test, so one run reports every failing row, each with its script.
    // The expected texts are read as UTF-8 because some of the tables hold Japanese.
    for (const auto& c : cases) EXPECT_EQ(run(fn(c.body)), QString::fromUtf8(c.want)) << c.body;
}

// After a For loop the counter stands one step past the last pass: 1, 3, 5 and then 7, hence
// "135/7". In a one-line If the statements after Else belong to the Else branch up to the line's
// end, so the result there is 2 * 10 = 20. A Dim inside a loop does not clear its variable on the
// next pass: t grows to 6 and a(2) ends as 3, read together as "63".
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
    // Many rows join several results without a separator and must be read piece by piece. "-10" is
    // UBound -1 of a split empty text followed by LBound 0. "24271.5True" starts with 2 and 4,
    // since Round takes halves to the even neighbour. "2027328" is year 2027 from month 13, month
    // 3 from February 30, and day 28 from March 0. MsgBox answers 1 when no handler is set.
    for (const auto& c : cases) EXPECT_EQ(run(fn(c.body)), QString::fromUtf8(c.want)) << c.body;
}

struct Case {
    const char* body;
    const char* want;  // the value as VBScript gives it, or E<number>@<line>
};

// The prelude is joined directly to the function, so it must end with a line end or its last line
// would run into the header. Its lines count in the reported error line, and an error may also lie
// within the prelude itself.
void expectCases(const Case* cases, size_t n, const QString& prelude = QString())
{
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(run(prelude + fn(cases[i].body)), QString::fromUtf8(cases[i].want)) << cases[i].body;
}

// The logical operators on True, False and Null as the language's tables
// give them: Null is an unknown truth value, so the result is Null unless
// the known operand decides it alone. On numbers they work bit by bit, and
// Null decides nothing unless the number does (0 And, -1 Or, 0 Imp).
TEST(VbScript, LogicalOperatorsFollowTheTruthTablesWithNull)
{
    // The index of a name here is also the row and column index in the tables below, so the order
    // True, False, Null must be the same in both.
    const char* const name[3] = {"True", "False", "Null"};
    // want[op][a][b] for a, b in True, False, Null
    const struct {
        const char* op;
        // The left operand picks the row and the right one the column. The difference matters for
        // Imp, the one operator here that is not symmetric: True Imp False is False, but False Imp
        // True is True.
        const char* want[3][3];
    } tables[] = {
        {"And", {{"True", "False", "Null"}, {"False", "False", "False"}, {"Null", "False", "Null"}}},
        {"Or", {{"True", "True", "True"}, {"True", "False", "Null"}, {"True", "Null", "Null"}}},
        {"Xor", {{"False", "True", "Null"}, {"True", "False", "Null"}, {"Null", "Null", "Null"}}},
        {"Eqv", {{"True", "False", "Null"}, {"False", "True", "Null"}, {"Null", "Null", "Null"}}},
        {"Imp", {{"True", "False", "Null"}, {"True", "True", "True"}, {"True", "Null", "Null"}}},
    };
    for (const auto& t : tables)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                // The result goes through r and IsNull so that Null becomes a word the table can
                // hold. Joined into a text directly, Null would read as nothing and could not be
                // told from an empty result.
                const QString body = QStringLiteral("Dim r: r = %1 %2 %3\nIf IsNull(r) Then JudgeKinmu = \"Null\" Else JudgeKinmu = r")
                                         .arg(QString::fromLatin1(name[a]), QString::fromLatin1(t.op),
                                              QString::fromLatin1(name[b]));
                // The bytes from toUtf8() are a temporary that lives until the end of the whole
                // statement. fn() copies them into a QString before that, so the bare pointer is
                // valid for as long as it is used.
                EXPECT_EQ(run(fn(body.toUtf8().constData())), QString::fromLatin1(t.want[a][b])) << body.toStdString();
            }
    // For 12 and 10, Eqv is Not (12 Xor 10) = Not 6 = -7, and Imp is (Not 12) Or 10 = -13 Or 10 =
    // -5. With Null the known number decides only if its bits settle every position: 0 And Null is
    // 0, but 5 And Null stays Null because two bits of 5 are set. The result takes the type of the
    // known operand, so a Byte of 255 counts as all ones in its own width.
    const Case cases[] = {
        {"JudgeKinmu = IsNull(Not Null) & \" \" & (Not True) & \" \" & (Not 0) & \" \" & (Not 5)", "True False -1 -6"},
        // numbers: bit by bit, Null decided only by all bits 0 or 1
        {"JudgeKinmu = (12 And 10) & \" \" & (12 Or 3) & \" \" & (12 Xor 10) & \" \" & (12 Eqv 10) & \" \" & (12 Imp 10)",
         "8 15 6 -7 -5"},
        {"JudgeKinmu = (0 And Null) & \" \" & (Null And 0) & \" \" & TypeName(0 And Null) & \" \" & IsNull(5 And Null)",
         "0 0 Integer True"},
        {"JudgeKinmu = (-1 Or Null) & \" \" & (Null Or -1) & \" \" & IsNull(5 Or Null) & \" \" & TypeName(CLng(-1) Or Null)",
         "-1 -1 True Long"},
        {"JudgeKinmu = (0 Imp Null) & \" \" & (Null Imp -1) & \" \" & IsNull(5 Imp Null) & \" \" & IsNull(Null Imp 0)",
         "-1 -1 True True"},
        {"JudgeKinmu = IsNull(0 Xor Null) & IsNull(Null Eqv -1) & IsNull(Null And Null) & IsNull(Null Imp Null)",
         "TrueTrueTrueTrue"},
        {"JudgeKinmu = (CByte(0) And Null) & \" \" & TypeName(CByte(255) Or Null)", "0 Byte"},
        // a condition that is Null counts as False
        {"JudgeKinmu = \"no\"\nIf True And Null Then JudgeKinmu = \"yes\"", "no"},
    };
    expectCases(cases, std::size(cases));
}

// Err.Raise takes its source and description as optional arguments, each
// of which may be left out; the number cannot be.
TEST(VbScript, ErrRaiseWithArgumentsLeftOut)
{
    // Builds a script that raises the error under Resume Next and then reads Err's number, source
    // and description, joined by bars. This shows the fields as the script sees them, whereas the
    // two rows without it let the error end the run and show only number and line.
    const auto caught = [](const char* raise) {
        return fn((QStringLiteral("On Error Resume Next\n") + QString::fromUtf8(raise) +
                   QStringLiteral("\nJudgeKinmu = Err.Number & \"|\" & Err.Source & \"|\" & Err.Description"))
                      .toUtf8()
                      .constData());
    };
    // A description left out is filled in from the number: 11 has a text of its own, while 1000 is
    // unknown and gets the general one. A trailing comma is the same as leaving the argument out,
    // and the further argument 7 changes none of the three fields. Without a number the call
    // itself is wrong, which is error 450.
    const struct {
        QString text;
        const char* want;
    } cases[] = {
        // the source left out is the interpreter's own, as with none given
        {caught("Err.Raise 1000, , \"text\""), "1000|Microsoft VBScript 実行時エラー|text"},
        {caught("Err.Raise 1000, \"src\""), "1000|src|不明な実行時エラーです。"},
        {caught("Err.Raise 1000, \"src\", "), "1000|src|不明な実行時エラーです。"},
        {caught("Err.Raise 11, , "), "11|Microsoft VBScript 実行時エラー|0 で除算しました。"},
        {caught("Err.Raise(1000, , \"text\")"), "1000|Microsoft VBScript 実行時エラー|text"},
        {caught("Err.Raise 1000, , \"text\", , 7"), "1000|Microsoft VBScript 実行時エラー|text"},
        {fn("Err.Raise 1000, , \"text\""), "E1000@2"},
        {fn("Err.Raise , \"src\""), "E450@2"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.text), QString::fromUtf8(c.want)) << c.text.toStdString();
}

// With a = 10 and b = "9" the test a < b is True, although 10 is the larger number, because the
// types alone decide. Put the literal 9 on one side and the text "10" is read as a number, so "10"
// > 9 holds. The value of a function counts like a variable: 3 is not equal to Mid("勤3", 2).
TEST(VbScript, NumberAndTextInVariablesCompareAsVariants)
{
    // Between two variables a number is less than a text; a literal is
    // hard typed and the other side is read in its type.
    const Case cases[] = {
        {"a = 1: b = \"1\"\nJudgeKinmu = (a = b)", "False"},
        {"a = 10: b = \"9\"\nJudgeKinmu = (a < b)", "True"},
        {"a = 10: b = \"9\"\nJudgeKinmu = (b > a) & (a <> b)", "TrueTrue"},
        {"s = \"勤3\": n = 3\nJudgeKinmu = (n = Mid(s, 2))", "False"},
        {"a = \"10\"\nJudgeKinmu = (a > 9)", "True"},
        {"b = 10\nJudgeKinmu = (b = \"10\")", "True"},
        {"b = 10\nJudgeKinmu = (b > \"9\")", "False"},
        {"b = -1\nJudgeKinmu = (\"a\" > b) & (b < -0.5)", "TrueTrue"},
        {"JudgeKinmu = (\"10\" > 9) & (1 = \"1\")", "TrueTrue"},
        {"Dim e\nJudgeKinmu = (e = 0) & (e = \"\") & (e < \"a\")", "TrueTrueTrue"},
        {"x = 1: y = \"1\"\nSelect Case x\nCase y: JudgeKinmu = \"same\"\nCase Else: JudgeKinmu = \"diff\"\nEnd Select", "diff"},
        {"x = \"2\"\nSelect Case x\nCase 1: JudgeKinmu = \"one\"\nCase 2: JudgeKinmu = \"two\"\nEnd Select", "two"},
        {"a = #2026/03/01#: b = #2026/03/02#\nJudgeKinmu = (a < b) & (a = 46082)", "TrueTrue"},
    };
    // Select Case compares by the same rules: 1 and "1" in two variables differ, but the literal 2
    // matches the text "2". Empty equals both 0 and "". A date compares by its serial number, and
    // 46082 is 2026/03/01.
    expectCases(cases, std::size(cases));
}

TEST(VbScript, ParenthesesAndArrayElementsAsArguments)
{
    const QString inc = QStringLiteral(
        "Sub Inc(n)\n n = n + 1\nEnd Sub\nSub IncV(ByVal n)\n n = n + 1\nEnd Sub\n"
        "Dim g()\nSub Grow(v)\n ReDim g(5)\n v = 1\nEnd Sub\n");
    // An element never assigned is Empty and counts as 0, so two calls of Inc on m(1, 0) give 2
    // while m(0, 1) still reads as nothing: "2/". With Grow (g(0)) the parentheses pass a copy, no
    // reference into g is held, and the resize to 5 goes through.
    const Case cases[] = {
        // (y) without Call is an expression: passed by value
        {"y = 1\nInc (y)\nJudgeKinmu = y", "1"},
        {"y = 1\nInc y\nJudgeKinmu = y", "2"},
        {"y = 1\nCall Inc(y)\nJudgeKinmu = y", "2"},
        {"y = 1\nCall Inc((y))\nJudgeKinmu = y", "1"},
        // elements of an array are passed by reference too
        {"Dim a(2): a(1) = 5\nInc a(1)\nJudgeKinmu = a(1)", "6"},
        {"Dim a(2): a(1) = 5\nCall Inc(a(1))\nJudgeKinmu = a(1) & a(0)", "6"},
        {"Dim a(2): a(1) = 5\nInc (a(1))\nJudgeKinmu = a(1)", "5"},
        {"Dim a(2): a(1) = 5\nIncV a(1)\nJudgeKinmu = a(1)", "5"},
        {"Dim m(1, 1)\nInc m(1, 0): Inc m(1, 0)\nJudgeKinmu = m(1, 0) & \"/\" & m(0, 1)", "2/"},
        {"Dim i: i = 0\nDim a(2)\nInc a(i + 1)\nJudgeKinmu = a(1)", "1"},
        // the array of an element held ByRef cannot be resized meanwhile
        {"ReDim g(1)\nGrow g(0)", "E10@9"},
        {"ReDim g(1)\nGrow (g(0))\nJudgeKinmu = UBound(g)", "5"},
    };
    expectCases(cases, std::size(cases), inc);
}

TEST(VbScript, TheValueOfACallIsIndexedAtOnce)
{
    const QString f = QStringLiteral("Function F(x)\n F = Array(x, x * 2)\nEnd Function\n");
    // Two errors are kept apart: 13 when the value indexed is no array, as for the number Len
    // returns, and 9 when it is one but the index is outside it or has the wrong number of
    // dimensions, as with F(1)(0, 1).
    const Case cases[] = {
        {"JudgeKinmu = Split(\"a,b,c\", \",\")(1)", "b"},
        {"i = 2\nJudgeKinmu = Array(1, 2, 3)(i)", "3"},
        {"JudgeKinmu = F(5)(1)", "10"},
        {"JudgeKinmu = F(F(3)(1))(0) + Split(\"7 8\")(1)", "14"},
        {"a = Array(Array(1, 2), Array(3, 4))\nJudgeKinmu = a(1)(0) & Array(Array(5, 6))(0)(1)", "36"},
        {"JudgeKinmu = UBound(Split(\"a,b\", \",\")) + Len(Split(\"xy z\")(0))", "3"},
        {"JudgeKinmu = Len(\"abc\")(0)", "E13@5"},
        {"JudgeKinmu = Split(\"a,b\", \",\")(5)", "E9@5"},
        {"JudgeKinmu = F(1)(0, 1)", "E9@5"},
    };
    expectCases(cases, std::size(cases), f);
}

// Reals are written with up to 15 significant digits. The exponent form starts at 1E+15, with 10 ^
// 14 still written out, and on the small side at 0.00001, with 0.0001 still plain; the exponent
// has at least two digits. Currency keeps four decimals, so 1.23456 reads 1.2346.
TEST(VbScript, RealsAndDatesReadAsVBScriptWritesThem)
{
    // A date at midnight is written without its time, and a time without a date is written alone.
    // With the year last the literal is read month first: #3/1/2026# is the first of March. Adding
    // a number to a date gives a date again, but the difference of two dates is a plain number.
    const Case cases[] = {
        {"JudgeKinmu = 1E+20", "1E+20"},
        {"JudgeKinmu = 0.00001", "1E-05"},
        {"JudgeKinmu = 10 ^ 15", "1E+15"},
        {"JudgeKinmu = 10 ^ 14", "100000000000000"},
        {"JudgeKinmu = 0.0001", "0.0001"},
        {"JudgeKinmu = 1 / 3", "0.333333333333333"},
        {"JudgeKinmu = -2.5E-10", "-2.5E-10"},
        {"JudgeKinmu = CSng(1.1)", "1.1"},
        {"JudgeKinmu = CCur(1.23456)", "1.2346"},
        {"JudgeKinmu = 1E+20 & \"\"", "1E+20"},
        {"JudgeKinmu = #2026/03/01#", "2026/03/01"},
        {"JudgeKinmu = #2026/03/01 9:05#", "2026/03/01 9:05:00"},
        {"JudgeKinmu = #9:05:07 PM#", "21:05:07"},
        {"JudgeKinmu = #3/1/2026# & \"|\" & #2026-3-1#", "2026/03/01|2026/03/01"},
        {"JudgeKinmu = #2026/03/01# + 1", "2026/03/02"},
        {"JudgeKinmu = #2026/03/02# - #2026/03/01#", "1"},
    };
    expectCases(cases, std::size(cases));
}

// The digits are VarType codes run together: 0 Empty, 1 Null, 2 Integer, 3 Long, 4 Single, 5
// Double, 6 Currency, 7 Date, 8 String, 11 Boolean, 17 Byte, and 8204 for an array of Variants. So
// "5871101" reads as 5, 8, 7, 11, 0, 1, and "228204" as 2, 2, 8204.
TEST(VbScript, WholeLiteralsKeepTheIntegerLongSplit)
{
    // The split lies at 32767. The literal -32768 is a Long because 32768 is read first and then
    // negated, and &HFFFF is the Integer -1 while &H8000& is made a Long by its suffix. Sums and
    // products widen only when they must: 200 * 200 is 40000 and so a Long. The type also shows in
    // Hex, which gives FFFF for an Integer -1 and FFFFFFFF for a Long one.
    const Case cases[] = {
        {"JudgeKinmu = VarType(1) & VarType(32767) & VarType(32768) & VarType(-32768)", "2233"},
        {"JudgeKinmu = VarType(-1) & VarType(&HFFFF) & VarType(&H8000&) & VarType(&H10000)", "2233"},
        {"JudgeKinmu = VarType(32767 + 1) & VarType(1 + 1) & VarType(200 * 200) & VarType(2147483647 + 1)", "3235"},
        {"JudgeKinmu = VarType(7 \\ 2) & VarType(7 Mod 2) & VarType(7 / 7) & VarType(2 ^ 2)", "2255"},
        {"JudgeKinmu = VarType(1.5) & VarType(\"a\") & VarType(#2026/03/01#) & VarType(True) & VarType(Empty) & VarType(Null)",
         "5871101"},
        {"JudgeKinmu = VarType(CByte(1)) & VarType(CSng(1)) & VarType(CCur(1)) & VarType(CLng(1)) & VarType(CInt(1))", "174632"},
        {"JudgeKinmu = VarType(CByte(200) + CByte(100)) & VarType(CByte(1) + 1) & VarType(Array())", "228204"},
        {"JudgeKinmu = VarType(\"1\" + 1) & VarType(Len(\"a\")) & VarType(Year(Date)) & VarType(Abs(-1))", "5322"},
        {"Dim i\nFor i = 1 To 2: Next\nJudgeKinmu = VarType(i) & TypeName(i) & TypeName(40000) & TypeName(1.5)",
         "2IntegerLongDouble"},
        {"JudgeKinmu = TypeName(\"\") & TypeName(Array(1)) & TypeName(CByte(1)) & TypeName(Null) & TypeName(#1/1/2000#)",
         "StringVariant()ByteNullDate"},
        {"JudgeKinmu = Hex(-1) & \" \" & Hex(-32768) & \" \" & Hex(CLng(-1)) & \" \" & Hex(-1.5)", "FFFF FFFF8000 FFFFFFFF FFFFFFFE"},
        {"JudgeKinmu = (Not 0) & \"|\" & VarType(Not 0) & \"|\" & (12 And 10) & VarType(12 And 10)", "-1|2|82"},
    };
    expectCases(cases, std::size(cases));
}

TEST(VbScript, DateFunctions)
{
    // The rows below bring their own dates and none asks for the current day or time, so no fake
    // clock is passed here. The test of Date, Time, Now and Timer further down uses one.
    ScopedClock fixed(nullptr);
    // DateDiff counts the boundaries crossed, not the time gone by: January 31 to February 1 is
    // one month, and 23:00 to 01:00 is one day though only two hours. The interval "w" counts
    // whole spans of seven days instead, so March 1 to March 14 gives 1, while "ww" from March 1
    // to March 15 crosses two Sundays and gives 2. DateAdd clamps to the end of a shorter month,
    // but DateSerial rolls over: February 29, 2026 becomes March 1.
    const Case cases[] = {
        // month ends: the day clamps to the shorter month
        {"JudgeKinmu = DateAdd(\"m\", 1, #2026/01/31#)", "2026/02/28"},
        {"JudgeKinmu = DateAdd(\"m\", 1, #2024/01/31#)", "2024/02/29"},
        {"JudgeKinmu = DateAdd(\"m\", -1, #2026/03/31#) & \"|\" & DateAdd(\"q\", 1, #2026/11/30#)", "2026/02/28|2027/02/28"},
        {"JudgeKinmu = DateAdd(\"yyyy\", 1, #2024/02/29#)", "2025/02/28"},
        {"JudgeKinmu = DateAdd(\"d\", -1, #2026/03/01#) & \"|\" & DateAdd(\"ww\", 2, #2026/03/01#)", "2026/02/28|2026/03/15"},
        {"JudgeKinmu = DateAdd(\"h\", 25, #2026/03/01#) & \"|\" & DateAdd(\"n\", -1, #2026/03/01#)",
         "2026/03/02 1:00:00|2026/02/28 23:59:00"},
        {"JudgeKinmu = DateAdd(\"s\", 30, \"2026/3/1 9:00\")", "2026/03/01 9:00:30"},
        // negative differences and the boundaries crossed
        {"JudgeKinmu = DateDiff(\"d\", #2026/03/10#, #2026/03/01#)", "-9"},
        {"JudgeKinmu = DateDiff(\"m\", #2026/01/31#, #2026/02/01#) & DateDiff(\"yyyy\", #2025/12/31#, #2026/01/01#)", "11"},
        {"JudgeKinmu = DateDiff(\"ww\", #2026/03/01#, #2026/03/15#) & DateDiff(\"w\", #2026/03/01#, #2026/03/14#)", "21"},
        {"JudgeKinmu = DateDiff(\"ww\", #2026/03/04#, #2026/03/09#, vbMonday) & DateDiff(\"ww\", #2026/03/04#, #2026/03/09#)", "11"},
        {"JudgeKinmu = DateDiff(\"ww\", #2026/03/02#, #2026/03/08#, 2) & DateDiff(\"q\", #2026/04/01#, #2026/01/01#)", "0-1"},
        {"JudgeKinmu = DateDiff(\"h\", #2026/03/01 23:00#, #2026/03/02 01:00#) & DateDiff(\"d\", #2026/03/01 23:00#, #2026/03/02 01:00#)",
         "21"},
        {"JudgeKinmu = DateDiff(\"n\", #2026/03/01 10:00#, #2026/03/01 9:30#) & \"|\" & DateDiff(\"s\", #1:00:00#, #1:01:01#)", "-30|61"},
        // weekdays with a first day
        {"JudgeKinmu = Weekday(#2026/03/01#) & Weekday(#2026/03/01#, 2) & Weekday(#2026/03/01#, vbSaturday) & Weekday(#2026/03/01#, 0)",
         "1721"},
        {"JudgeKinmu = DatePart(\"w\", #2026/03/04#, vbMonday) & DatePart(\"q\", #2026/08/01#) & DatePart(\"y\", #2026/03/01#)", "3360"},
        {"JudgeKinmu = DatePart(\"ww\", #2026/01/01#) & \"|\" & DatePart(\"ww\", #2026/12/31#) & \"|\" & DatePart(\"ww\", #2026/01/01#, 1, 3)",
         "1|53|52"},
        {"JudgeKinmu = DatePart(\"ww\", #2026/01/04#, 1, 2) & \"|\" & DatePart(\"h\", #2026/03/01 13:45#) & DatePart(\"n\", #13:45#)",
         "1|1345"},
        // dates before 1900 and the serial numbers
        {"JudgeKinmu = DateSerial(1850, 7, 4) & \"|\" & Weekday(#1850/07/04#) & \"|\" & CDbl(#1850/07/04#)", "1850/07/04|5|-18076"},
        {"JudgeKinmu = CDbl(#1899/12/29 06:00#) & \"|\" & DateAdd(\"d\", 1, #1899/12/29#) & \"|\" & CDate(-1.25)",
         "-1.25|1899/12/30|1899/12/29 6:00:00"},
        {"JudgeKinmu = DateSerial(2026, 2, 29) & \"|\" & DateSerial(26, 1, 1) & \"|\" & DateSerial(2026, 0, 0)",
         "2026/03/01|2026/01/01|2025/11/30"},
        {"JudgeKinmu = TimeSerial(9, 75, 0) & \"|\" & TimeSerial(25, 0, 0) & \"|\" & TimeSerial(0, 0, -1)",
         "10:15:00|1899/12/31 1:00:00|23:59:59"},
        {"JudgeKinmu = DateValue(\"2026/3/1 10:00\") & \"|\" & DateValue(\"2026年3月1日\") & \"|\" & TimeValue(\"2026/3/1 10:00\")",
         "2026/03/01|2026/03/01|10:00:00"},
        {"JudgeKinmu = IsDate(\"2026/02/30\") & IsDate(\"2026/02/28\") & IsDate(1) & IsDate(#2026/03/01#) & IsDate(\"午後3:00\")",
         "FalseTrueFalseTrueTrue"},
        {"JudgeKinmu = Year(\"2026/3/1\") & Month(#2026/03/01#) & Day(46082) & Hour(#13:05#) & Minute(0.75) & Second(#1:02:03#)",
         "2026311303"},
        {"JudgeKinmu = MonthName(3) & MonthName(12, True) & WeekdayName(1) & WeekdayName(1, True, 2) & WeekdayName(7, False, vbMonday)",
         "3月12月日曜日月日曜日"},
        {"JudgeKinmu = FormatDateTime(#2026/03/01 9:05#, 1) & \"|\" & FormatDateTime(#2026/03/01 9:05#, vbShortTime) & \"|\" & FormatDateTime(#2026/03/01 9:05#, 3)",
         "2026年3月1日|09:05|9:05:00"},
        {"JudgeKinmu = IsNull(DateAdd(\"d\", 1, Null)) & IsNull(Year(Null))", "TrueTrue"},
        // bad arguments
        {"JudgeKinmu = DateAdd(\"x\", 1, #2026/03/01#)", "E5@2"},
        {"JudgeKinmu = DateAdd(\"yyyy\", 8000, #2026/03/01#)", "E5@2"},
        {"JudgeKinmu = DateDiff(\"d\", \"abc\", #2026/03/01#)", "E13@2"},
        {"JudgeKinmu = DateSerial(10000, 1, 1)", "E5@2"},
        {"JudgeKinmu = Weekday(#2026/03/01#, 8)", "E5@2"},
        {"JudgeKinmu = DatePart(\"ww\", #2026/03/01#, 1, 4)", "E5@2"},
        {"JudgeKinmu = MonthName(13)", "E5@2"},
        {"JudgeKinmu = DateValue(\"abc\")", "E13@2"},
        {"JudgeKinmu = CDate(Null)", "E94@2"},
    };
    // Other rows rest on the calendar. January 1, 2026 is a Thursday: it is in week 1 by default,
    // but in week 52 of the year before when week 1 must be a full week. In serials before day 0
    // the fraction is still the time of day, so -1.25 is December 29, 1899 at 6:00. Among the
    // errors, 5 is an argument out of range or an unknown interval, 13 a text that is no date, and
    // 94 a Null that CDate, unlike DateAdd and Year, does not pass on.
    expectCases(cases, std::size(cases));
}

// The formatting functions round halves away from zero, unlike Round: 1234.5 yen becomes ¥1,235,
// and 1.005 becomes 1.01 even though the stored double is slightly less. Their optional arguments
// switch the leading zero (".50"), the brackets for negative numbers and the grouping, and may be
// skipped by leaving the place between two commas empty.
TEST(VbScript, NumberAndTextFunctions)
{
    // Asc and Chr work with CP932 codes as signed 16-bit numbers: あ is &H82A0, or 33440, and 33440
    // - 65536 = -32096. AscW gives the Unicode value 12354. The B functions count two bytes for
    // each character, so LeftB with 4 returns "ab". RGB cuts 300 down to 255, which makes 255 +
    // 255 * 65536 = 16711935.
    const Case cases[] = {
        {"JudgeKinmu = Hex(255) & \" \" & Hex(\"16\") & \" \" & Hex(-32769) & \" \" & Hex(Empty) & \" \" & Hex(CByte(255))",
         "FF 10 FFFF7FFF 0 FF"},
        {"JudgeKinmu = Oct(8) & \" \" & Oct(-1) & \" \" & IsNull(Hex(Null))", "10 177777 True"},
        {"JudgeKinmu = FormatNumber(1234.5678) & \"|\" & FormatNumber(0.5, 2, 0) & \"|\" & FormatNumber(-1234, 0, , -1)",
         "1,234.57|.50|(1,234)"},
        {"JudgeKinmu = FormatNumber(1234.5, 1, , , 0) & \"|\" & FormatNumber(1.005, 2) & \"|\" & FormatNumber(999.996)",
         "1234.5|1.01|1,000.00"},
        {"JudgeKinmu = FormatPercent(0.1234) & \"|\" & FormatCurrency(1234.5) & \"|\" & FormatCurrency(-5)", "12.34%|¥1,235|-¥5"},
        {"JudgeKinmu = StrReverse(\"日本語abc\") & String(3, \"xy\") & String(2, 65) & \"[\" & Space(2) & \"]\"", "cba語本日xxxAA[  ]"},
        {"JudgeKinmu = Join(Filter(Array(\"ab\", \"cd\", \"BA\"), \"a\"), \",\") & \"|\" & Join(Filter(Array(\"ab\", \"cd\", \"BA\"), \"a\", False), \",\")",
         "ab|cd,BA"},
        {"JudgeKinmu = Join(Filter(Array(\"ab\", \"cd\", \"BA\"), \"a\", True, vbTextCompare), \",\") & UBound(Filter(Array(\"x\"), \"y\"))",
         "ab,BA-1"},
        {"JudgeKinmu = InStrRev(\"abcabc\", \"b\") & InStrRev(\"abcabc\", \"b\", 4) & InStrRev(\"abc\", \"z\") & InStr(1, \"aBc\", \"b\", 1)", "5202"},
        {"JudgeKinmu = StrComp(\"a\", \"B\") & StrComp(\"a\", \"B\", 1) & StrComp(\"a\", \"A\", vbTextCompare)", "1-10"},
        {"JudgeKinmu = Asc(\"あ\") & \" \" & Chr(-32096) & Chr(&H82A2) & \" \" & AscW(\"あ\") & ChrW(12356) & \" \" & Asc(\"A\")",
         "-32096 あい 12354い 65"},
        {"JudgeKinmu = LenB(\"ab\") & LeftB(\"abcd\", 4) & AscB(\"A\") & RGB(255, 0, 300)", "4ab6516711935"},
        {"JudgeKinmu = Escape(\"a b&あ\") & \"|\" & Unescape(\"%41%u3042\")", "a%20b%26%u3042|Aあ"},
        {"JudgeKinmu = Sqr(16) & Round(Exp(0)) & Round(Log(Exp(2)), 6) & Round(Atn(1) * 4, 4) & Sgn(-0.5) & Int(\"2.5\")", "4123.1416-12"},
        {"JudgeKinmu = Abs(CInt(-5)) & VarType(Abs(CInt(-5))) & Fix(-2.5) & Int(-2.5) & CLng(\"&H10\")", "52-2-316"},
        // one character for one: what has no single other-case character
        // (ß, ŉ, ﬁ) stays as it is
        {"JudgeKinmu = UCase(\"straße ŉ ﬁ é ǆ 𐐨\") & \"|\" & LCase(\"STRASSE É 𐐀\") & Len(LCase(\"İ\"))",
         "STRAßE ŉ ﬁ É Ǆ 𐐀|strasse é 𐐨1"},
        {"JudgeKinmu = vbCrLf = Chr(13) & Chr(10)", "True"},
        {"JudgeKinmu = Len(vbTab & vbNullString) & vbSunday & vbTextCompare & vbYesNo", "1114"},
        {"JudgeKinmu = ScriptEngine & GetLocale & SetLocale(1033) & GetLocale", "VBScript104110411033"},
        {"Randomize 3\nDim x: x = Rnd\nJudgeKinmu = (x >= 0 And x < 1) & VarType(x) & (Rnd(-1) = Rnd(-1))", "True4True"},
        // bad arguments
        {"JudgeKinmu = Hex(\"abc\")", "E13@2"},
        {"JudgeKinmu = Hex(3000000000)", "E6@2"},
        {"JudgeKinmu = FormatNumber(\"x\")", "E13@2"},
        {"JudgeKinmu = FormatNumber(1, -2)", "E5@2"},
        {"JudgeKinmu = Space(-1)", "E5@2"},
        {"JudgeKinmu = Sqr(-1)", "E5@2"},
        {"JudgeKinmu = Log(0)", "E5@2"},
        {"JudgeKinmu = CByte(256)", "E6@2"},
        {"JudgeKinmu = Exp(1000)", "E6@2"},
        {"JudgeKinmu = Chr(70000)", "E5@2"},
        {"JudgeKinmu = String(2, \"\")", "E5@2"},
        {"JudgeKinmu = Filter(\"abc\", \"a\")", "E13@2"},
        {"JudgeKinmu = InStrRev(\"abc\", \"b\", 0)", "E5@2"},
        {"JudgeKinmu = StrReverse(Null)", "E94@2"},
        {"vbCrLf = 1", "E501@2"},
        {"JudgeKinmu = Eval(\"1 + 1\")", "E429@2"},
        {"JudgeKinmu = GetObject(\"x\")", "E429@2"},
    };
    // SetLocale returns the locale that was set before, hence 1041 twice and then 1033. Rnd with a
    // negative argument restarts the series from it, so two calls of Rnd(-1) agree. A value too
    // large for the target type is error 6, as with CByte(256), and one outside a function's
    // domain is error 5, as with Sqr(-1). Built-in constants cannot be assigned, and Eval and
    // GetObject are refused with 429.
    expectCases(cases, std::size(cases));
}

TEST(VbScript, DateAndTimeOfDayComeFromTheProgramClock)
{
    // The clock is declared before the ScopedClock that points to it. Locals are destroyed in
    // reverse order, so the scope ends while the fake still exists.
    FakeClock fake(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
    ScopedClock scoped(&fake);
    // Timer is the number of seconds since midnight: 9 * 3600 + 5 * 60 + 7 = 32707.
    EXPECT_EQ(run(fn("JudgeKinmu = Date & \"|\" & Time & \"|\" & Now & \"|\" & Timer")),
              QStringLiteral("2026/03/01|9:05:07|2026/03/01 9:05:07|32707"));
    // a date literal without a year takes the current one
    EXPECT_EQ(run(fn("JudgeKinmu = #3/15#")), QStringLiteral("2026/03/15"));
}

TEST(VbScript, BadNewSyntaxEndsWithAnErrorAndTheEngineGoesOn)
{
    // Date literals are judged while the text is parsed, so an impossible day, an impossible hour,
    // an empty literal and a missing end mark all fail with 1032 on their own line before anything
    // runs. The last row stacks 250 index brackets, which is refused as too deep, while the 100
    // further down still run.
    const struct {
        QString text;
        int number;
        int line;
    } cases[] = {
        {QStringLiteral("Function JudgeKinmu()\nJudgeKinmu = #2026/13/40#\nEnd Function"), 1032, 2},
        {QStringLiteral("Function JudgeKinmu()\nJudgeKinmu = #2026/02/29#\nEnd Function"), 1032, 2},
        {QStringLiteral("Function JudgeKinmu()\nJudgeKinmu = #2026/03/01\nEnd Function"), 1032, 2},
        {QStringLiteral("Function JudgeKinmu()\nJudgeKinmu = #25:00#\nEnd Function"), 1032, 2},
        {QStringLiteral("Function JudgeKinmu()\nJudgeKinmu = ##\nEnd Function"), 1032, 2},
        {QStringLiteral("x = Split(\"a\")") + QStringLiteral("(0)").repeated(250), 1002, 1},
    };
    for (const auto& c : cases) {
        const ScriptError e = VbsEngine::checkSyntax(c.text);
        EXPECT_EQ(e.number, c.number) << c.text.left(80).toStdString();
        EXPECT_EQ(e.line, c.line) << c.text.left(80).toStdString();
        EXPECT_FALSE(e.text.isEmpty());
    }
    // run-time errors of the new functions and syntax, in one engine: each
    // ends with its number, text and line, and the next evaluation works
    VbsEngine e;
    const struct {
        const char* body;
        int number;
        int line;
    } runs[] = {
        {"JudgeKinmu = DateAdd(\"fortnight\", 1, Date)", 5, 2},
        {"JudgeKinmu = Hex(\"abc\")", 13, 2},
        {"JudgeKinmu = CInt(3)(0)", 13, 2},
        {"x = 5\nJudgeKinmu = x(0)", 13, 3},
    };
    for (const auto& r : runs) {
        // The same engine takes the failing text and then a good one in every round. Loading
        // replaces JudgeKinmu, so a failure that left the engine in a bad state would show in the
        // very next call.
        ASSERT_FALSE(e.addCode(fn(r.body)).failed()) << r.body;
        Value v;
        const ScriptError err = e.run(QStringLiteral("JudgeKinmu"), &v);
        EXPECT_EQ(err.number, r.number) << r.body;
        // Only the start is compared, which leaves the message free to go on with details after
        // the standard text for its number.
        EXPECT_TRUE(err.text.startsWith(vbsErrorText(r.number))) << err.text.toStdString();
        EXPECT_EQ(err.line, r.line) << r.body;
        // Splitting "1 2" at blanks gives "2" at index 1, and adding 1 reads that text as a
        // number: 3.
        ASSERT_FALSE(e.addCode(fn("JudgeKinmu = Split(\"1 2\")(1) + 1")).failed());
        ASSERT_FALSE(e.run(QStringLiteral("JudgeKinmu"), &v).failed());
        EXPECT_EQ(VbsEngine::textOf(v), QStringLiteral("3"));
    }
    // call indexing 100 deep runs
    QString deep = QStringLiteral("Function Wrap(x)\n Wrap = Array(x)\nEnd Function\nFunction JudgeKinmu()\n v = 7\n");
    // Wraps 7 in an array a hundred times over; the hundred (0) added below take the layers off
    // again. One layer too few or too many would give an array or error 13 instead of 7.
    for (int i = 0; i < 100; ++i) deep += QStringLiteral(" v = Wrap(v)\n");
    deep += QStringLiteral(" JudgeKinmu = v") + QStringLiteral("(0)").repeated(100) + QStringLiteral("\nEnd Function\n");
    EXPECT_EQ(run(deep), QStringLiteral("7"));
    // The first (0) gives the number 1, and the second then indexes something that is no array.
    EXPECT_EQ(run(fn("JudgeKinmu = Array(1)(0)(0)")), QStringLiteral("E13@2"));
}

TEST(VbScript, FunctionsSubsAndArguments)
{
    // Bump runs twice, once with and once without Call. Its first parameter is by reference, so x
    // goes from 1 to 3; the second is by value, so y stays 1. With Fact(5) = 120 this reads
    // "120/31". Exit Function keeps the value assigned so far, and the 0 after it is not reached.
    const QString fact = QStringLiteral(
        "Function Fact(n)\n If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\n"
        "Sub Bump(ByRef a, ByVal b)\n a = a + 1: b = b + 1\nEnd Sub\n"
        "Function JudgeKinmu()\n Dim x, y: x = 1: y = 1\n Bump x, y\n Call Bump(x, y)\n"
        " JudgeKinmu = Fact(5) & \"/\" & x & y\n Exit Function\n JudgeKinmu = 0\nEnd Function\n");
    EXPECT_EQ(run(fact), QStringLiteral("120/31"));
    // Called without arguments, a function with a parameter fails with 450.
    EXPECT_EQ(run(QStringLiteral("Function JudgeKinmu(a)\nJudgeKinmu = 1\nEnd Function")), QStringLiteral("E450@0"));
    EXPECT_EQ(run(fn("JudgeKinmu = Nope(1)")), QStringLiteral("E13@2"));
    EXPECT_EQ(run(QStringLiteral("Function F()\nEnd Function"), QStringLiteral("Other")), QStringLiteral("E35@0"));
    EXPECT_EQ(run(fn("JudgeKinmu = Left(\"a\")")), QStringLiteral("E450@2"));
    // Option Explicit: an undeclared name is error 500.
    EXPECT_EQ(run(QStringLiteral("Option Explicit\n") + fn("Dim a\na = 1\nb = 2")), QStringLiteral("E500@5"));
}

// Snippets whose value or error number the language documents and that
// planners write: Err and On Error, Erase and dynamic arrays, the order of
// For Each, numbers with thousands separators, names that are not there or
// declared twice, parentheses round a Sub's arguments.
TEST(VbScript, ErrorsArraysAndCallsAsTheLanguageDocuments)
{
    const QString sub2 = QStringLiteral("Sub S(x, y)\nEnd Sub\n");
    const QString exitSub = QStringLiteral("Sub S()\n On Error Resume Next\n x = 1 / 0\n Exit Sub\nEnd Sub\n");
    // F copies Err.Number into its result before it leaves, because Exit Function clears Err. The
    // caller therefore sees "11/0": the number as it was inside, and nothing left afterwards.
    const QString exitFn =
        QStringLiteral("Function F()\n On Error Resume Next\n x = 1 / 0\n F = Err.Number\n Exit Function\nEnd Function\n");
    // When a condition fails under Resume Next, the run goes on with the next statement, and that
    // is the first one of the branch. So the Then part is executed although its condition never
    // held, and the Else part is not. Code that changes how If handles errors must keep this for
    // the block form, the one-line form and ElseIf.
    const struct {
        QString text;
        const char* want;  // the value, or E<number>@<line>
    } cases[] = {
        // Err.Raise takes any Long but 0; its source and description stay
        {fn("On Error Resume Next\nErr.Raise vbObjectError + 1\nJudgeKinmu = Err.Number"), "-2147221503"},
        {fn("Err.Raise vbObjectError + 1"), "E-2147221503@2"},
        {fn("Err.Raise 0"), "E5@2"},
        {fn("On Error Resume Next\nErr.Raise 1000, \"src\", \"mine\"\nJudgeKinmu = Err.Source & \"|\" & Err.Description & \"|\" & Err.Number"),
         "src|mine|1000"},
        {fn("On Error Resume Next\nx = 1 / 0\nJudgeKinmu = Err.Source"), "Microsoft VBScript 実行時エラー"},
        // On Error Resume Next again, Exit Sub and Exit Function clear Err
        {fn("On Error Resume Next\nx = 1 / 0\nOn Error Resume Next\nJudgeKinmu = Err.Number & Err.Source"), "0"},
        {exitSub + fn("On Error Resume Next\nS\nJudgeKinmu = Err.Number"), "0"},
        {exitFn + fn("JudgeKinmu = F() & \"/\" & Err.Number"), "11/0"},
        // a failing condition under Resume Next goes on into the branch
        {fn("On Error Resume Next\nr = \"none\"\nIf 1 / 0 = 1 Then r = \"then\"\nJudgeKinmu = r & Err.Number"), "then11"},
        {fn("On Error Resume Next\nIf 1 / 0 = 1 Then\n r = \"then\"\nElse\n r = \"else\"\nEnd If\nJudgeKinmu = r"), "then"},
        {fn("On Error Resume Next\nIf False Then\n r = 1\nElseIf 1 / 0 Then\n r = 2\nElse\n r = 3\nEnd If\nJudgeKinmu = r"), "2"},
        {fn("If 1 / 0 = 1 Then r = \"then\""), "E11@2"},
        // Erase: a fixed array keeps its size and empties, a dynamic one is freed
        {fn("Dim a(2)\na(1) = 5\nErase a\nJudgeKinmu = UBound(a) & IsEmpty(a(1))"), "2True"},
        {fn("Dim a()\nReDim a(3)\nErase a\nJudgeKinmu = UBound(a)"), "E9@5"},
        {fn("Dim a()\nReDim a(3)\nErase a\nReDim a(1)\na(1) = 7\nJudgeKinmu = a(1) + UBound(a)"), "8"},
        {fn("Dim a(1, 1)\na(1, 1) = 2\nErase a\nJudgeKinmu = UBound(a, 2) & VarType(a(1, 1))"), "10"},
        {fn("x = 1\nErase x"), "E13@3"},
        {fn("Dim a()\nJudgeKinmu = UBound(a)"), "E9@3"},
        {fn("Dim a()\nJudgeKinmu = a(0)"), "E9@3"},
        {fn("Dim a()\nReDim Preserve a(1)\na(1) = 3\nJudgeKinmu = a(1) & IsArray(a)"), "3True"},
        // For Each walks the first index fastest
        {fn("Dim a(1, 1), x, s\na(0, 0) = \"a\": a(1, 0) = \"b\": a(0, 1) = \"c\": a(1, 1) = \"d\"\n"
            "For Each x In a: s = s & x: Next\nJudgeKinmu = s"),
         "abcd"},
        {fn("Dim a(2, 1), i, j, x, s\nFor i = 0 To 2: For j = 0 To 1: a(i, j) = i & j: Next: Next\n"
            "For Each x In a: s = s & x & \" \": Next\nJudgeKinmu = s"),
         "00 10 20 01 11 21 "},
        {fn("Dim a(1, 0, 1), i, j, x, s\nFor i = 0 To 1: For j = 0 To 1: a(i, 0, j) = i & j: Next: Next\n"
            "For Each x In a: s = s & x & \" \": Next\nJudgeKinmu = s"),
         "00 10 01 11 "},
        {fn("For Each x In \"abc\"\nNext"), "E451@2"},
        // thousands separators
        {fn("JudgeKinmu = IsNumeric(\"1,234\") & IsNumeric(\"12,345.5\") & IsNumeric(\",\")"), "TrueTrueFalse"},
        {fn("JudgeKinmu = \"1,234\" + 1"), "1235"},
        // a name that is no function, called
        {fn("JudgeKinmu = NoSuchFn(1)"), "E13@2"},
        {fn("JudgeKinmu = NoSuchFn()"), "E13@2"},
        {fn("NoSuchFn 1"), "E13@2"},
        {fn("Call NoSuchFn(1)"), "E13@2"},
        // declared twice in one procedure; parentheses round two arguments
        {fn("Dim a\nDim a"), "E1041@3"},
        {fn("Dim a, b, a"), "E1041@2"},
        {fn("Const a = 1\nDim a"), "E1041@3"},
        {QStringLiteral("Function F(a)\n Dim a\nEnd Function\n") + fn("JudgeKinmu = 1"), "E1041@2"},
        {QStringLiteral("Dim g\nDim g\n") + fn("JudgeKinmu = 1"), "E1041@2"},
        {QStringLiteral("Sub S()\n Dim a\nEnd Sub\nDim a\n") + fn("Dim a\nS\nJudgeKinmu = 1"), "1"},
        {sub2 + fn("S(1, 2)"), "E1044@4"},
        {sub2 + fn("Call S(1, 2)\nS 1, 2\nS (1), 2\nJudgeKinmu = 1"), "1"},
        {QStringLiteral("Sub T(x)\nEnd Sub\n") + fn("T(1)\nT()\nJudgeKinmu = 1"), "E450@5"},
    };
    // A name may be declared once in each scope: the global a, the a in S and the a in JudgeKinmu
    // live side by side, but a parameter and a Dim in the same procedure clash with 1041. Erase
    // differs by kind of array: a fixed one keeps its bounds with empty elements, a dynamic one
    // has no bounds until the next ReDim, and UBound on it is then error 9.
    for (const auto& c : cases) EXPECT_EQ(run(c.text), QString::fromUtf8(c.want)) << c.text.toStdString();
}

// UBound, LBound, IsArray, IsEmpty, IsNull, VarType and TypeName read the
// variable or element in place: what they say follows the array as it is.
TEST(VbScript, ArrayQueriesReadTheArrayInPlace)
{
    // The first row asks for UBound on every pass over 5000 elements. Were the array copied for
    // each query, the loop would copy about 25 million elements to count to 5000. In UBound(a(9))
    // the bad index is reported first, as 9, before the question whether the element is an array,
    // which would be 13.
    const struct {
        const char* body;
        const char* want;
    } cases[] = {
        {"Dim a(): ReDim a(4999)\nDim i, n\nDo While i <= UBound(a)\n n = n + 1: i = i + 1\nLoop\nJudgeKinmu = n", "5000"},
        {"Dim a(2): a(1) = Array(1, 2)\nJudgeKinmu = IsArray(a(1)) & IsArray(a(0)) & IsEmpty(a(0)) & IsNull(a(2)) & UBound(a(1))",
         "TrueFalseTrueFalse1"},
        {"Dim a(1): a(0) = Null\nJudgeKinmu = IsNull(a(0)) & VarType(a) & TypeName(a(0)) & TypeName(a)", "True8204NullVariant()"},
        {"Dim a(3)\nJudgeKinmu = UBound(a(9))", "E9@3"},
        {"JudgeKinmu = UBound(Split(\"a,b,c\", \",\")) & IsArray(Array()) & UBound(Array())", "2True-1"},
        {"x = 3\nJudgeKinmu = UBound(x)", "E13@3"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(fn(c.body)), QString::fromUtf8(c.want)) << c.body;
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
    // The increment stands outside the function, so it runs when the text is loaded and not when
    // JudgeKinmu is called. Loading twice gives 2: the repeated Dim n of the second load does not
    // clear the global.
    const QString text = QStringLiteral("Dim n\nn = n + 1\nFunction JudgeKinmu()\nJudgeKinmu = n\nEnd Function\n");
    ASSERT_FALSE(e.addCode(text).failed());
    ASSERT_FALSE(e.addCode(text).failed());
    Value v;
    // The name is given in small letters on purpose, as function names are looked up without
    // regard to case.
    ASSERT_FALSE(e.run(QStringLiteral("judgekinmu"), &v).failed());
    EXPECT_EQ(v.toText(), QStringLiteral("2"));  // top level ran twice, globals kept
    // This text has no top-level statement, so n stays 2 and only the function is exchanged: the
    // result is -2.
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
    // The limits are small so that the scripts reach them quickly: the text doubled from "ab"
    // passes 65536 characters within sixteen rounds, and the array asked for has over a hundred
    // million elements against 65536 allowed.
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
        // The endlessly recursive helper is added to every case, though only the last one calls
        // it. It is nested calls that count there, and 100 of them are allowed.
        const QString text = fn(c.body) + QStringLiteral("Function JudgeKinmu2()\nJudgeKinmu2 = JudgeKinmu2()\nEnd Function\n");
        ASSERT_FALSE(e.addCode(text).failed()) << c.body;
        Value v;
        const ScriptError err = e.run(QStringLiteral("JudgeKinmu"), &v);
        EXPECT_EQ(err.number, c.number) << c.body;
        // Each body starts with On Error Resume Next, which would swallow an ordinary error; the
        // first script would then loop for ever. A fatal error passes it by, and the message must
        // name the limit that was hit.
        EXPECT_TRUE(err.fatal) << c.body;
        EXPECT_TRUE(err.text.contains(QStringLiteral("上限"))) << err.text.toStdString();
        // the engine works again afterwards
        ASSERT_FALSE(e.addCode(QStringLiteral("Function Ok()\nOk = 1\nEnd Function")).failed());
        // The stop must not stick to the engine: with the same limits still set, a harmless
        // function has to run.
        ASSERT_FALSE(e.run(QStringLiteral("Ok"), &v).failed());
        EXPECT_EQ(v.toText(), QStringLiteral("1"));
    }
    // 10,000 nested parentheses are a syntax error, not a crash.
    const QString deep = QStringLiteral("x = ") + QString(10000, u'(') + u'1' + QString(10000, u')');
    const ScriptError e = VbsEngine::checkSyntax(deep);
    EXPECT_EQ(e.number, 1002);
    EXPECT_TRUE(e.text.contains(QStringLiteral("入れ子")));
}

// The elements all arrays hold at once are capped, whatever the memory
// reads: 900 nested calls each holding an array end with error 7 naming
// that cap after a few calls, so a run never holds more than a stop can let
// go of at once. An array let go of (a call's end, ReDim, Erase, the run's
// end) counts no more; a copy counts as an array of its own.
TEST(VbScript, TheElementsAllArraysHoldAreCapped)
{
    ScriptLimits lim;
    lim.maxArrayElements = 1 << 16;
    // 262144 elements in total, four times the 65536 one array may have. An array declared with
    // 65535 has 65536 elements, as indexes start at 0.
    lim.maxHeldElements = 1 << 18;  // four arrays of the largest size
    // One engine serves all the cases, so elements still counted after one run would make a later
    // one fail.
    VbsEngine e;
    e.setLimits(lim);
    // F(n) holds n + 1 arrays at its deepest point. F(3) needs four and just fits, while F(900) is
    // stopped at its fifth call. As F(3) follows directly on that failure, it passes only if the
    // ended run has let go of everything.
    const QString nested = QStringLiteral("Function F(n)\n Dim a(65535)\n If n > 0 Then F = F(n - 1) Else F = 1\nEnd Function\n");
    // In the fifth row a and its three copies fill the cap, so the single array of F(0) is one too
    // many; with two copies it fits, and "165535" is 1 followed by the bound 65535. The two loops
    // with 100 resizes would pass the cap 25 times over if the replaced arrays still counted.
    const struct {
        const char* body;
        const char* want;  // the value, or E<number> for a fatal error naming the cap
    } cases[] = {
        {"On Error Resume Next\nJudgeKinmu = F(900)", "E7"},
        {"JudgeKinmu = F(3)", "1"},
        {"Dim i\nFor i = 1 To 100\n ReDim a(65535)\nNext\nJudgeKinmu = UBound(a)", "65535"},
        {"Dim i\nFor i = 1 To 100\n ReDim a(65535)\n Erase a\nNext\nJudgeKinmu = F(3)", "1"},
        {"Dim a(65535), b, c, d\nb = a: c = a: d = a\nJudgeKinmu = F(0)", "E7"},
        {"Dim a(65535), b, c\nb = a: c = a\nJudgeKinmu = F(0) & UBound(c)", "165535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_FALSE(e.addCode(fn(c.body) + nested).failed());
        Value v;
        const ScriptError err = e.run(QStringLiteral("JudgeKinmu"), &v);
        if (c.want[0] == 'E') {
            EXPECT_EQ(err.number, 7);
            EXPECT_TRUE(err.fatal);
            // Error 7 alone would not tell which limit was hit, since a single oversized array
            // ends with 7 as well. The wording and the number 262144 pin it to the total.
            EXPECT_TRUE(err.text.contains(QStringLiteral("すべての配列の要素数の合計の上限 262144"))) << err.text.toStdString();
        } else {
            EXPECT_FALSE(err.failed()) << err.text.toStdString();
            EXPECT_EQ(VbsEngine::textOf(v), QString::fromUtf8(c.want));
        }
    }
    // globals hold their arrays from one run to the next (Erase lets go of
    // a dynamic array; a fixed one keeps its elements)
    ASSERT_FALSE(e.addCode(QStringLiteral("Dim g1(), g2(), g3()\nReDim g1(65535): ReDim g2(65535): ReDim g3(65535)\n") +
                           fn("JudgeKinmu = F(1)") + nested)
                     .failed());
    // The three globals stay alive between runs, so F(1) with its two arrays would bring the total
    // to five. After Erase frees the globals in the next text, the same call fits.
    Value v;
    EXPECT_EQ(e.run(QStringLiteral("JudgeKinmu"), &v).number, 7);
    ASSERT_FALSE(e.addCode(fn("Erase g1, g2, g3\nJudgeKinmu = F(1)") + nested).failed());
    EXPECT_FALSE(e.run(QStringLiteral("JudgeKinmu"), &v).failed());
}

TEST(VbScript, StopRequestEndsAnEndlessLoop)
{
    VbsEngine e;
    // The request comes from inside the running script, through the handler of its MsgBox, just
    // before the endless loop begins. That makes the test independent of timing and of a second
    // thread. The returned 1 is what MsgBox gives back to the script.
    e.setMsgBoxHandler([&](const QString&, int, const QString&) {
        e.requestStop(scriptstop::TimeLimit);
        return 1;
    });
    ASSERT_FALSE(e.addCode(fn("On Error Resume Next\nMsgBox \"x\"\nDo\nLoop")).failed());
    Value v;
    // This returns only if the loop looks at the stop request while it runs. The script's own
    // Resume Next must not catch it, so the error has to be fatal.
    const ScriptError err = e.run(QStringLiteral("JudgeKinmu"), &v);
    EXPECT_EQ(err.number, scriptstop::TimeLimit);
    EXPECT_TRUE(err.fatal);
}

}  // namespace
}  // namespace ros

namespace ros {
namespace {

// Whether a run depends on its slot literals alone: a script whose
// functions read anything else (a global, Err, the clock, the random
// series, the locale, the user) must never be answered from an earlier
// value, so every such read is refused; what is left reads nothing else.
TEST(VbScript, ARunDependsOnItsLiteralsOnlyWhenItReadsNothingElse)
{
    // Touches as much as a run may use and still count as closed: local variables, a helper of the
    // same text, pure built-ins, a constant, and On Error with Err.Clear, which changes Err
    // without reading it. Were it run, t would be 3 + 1 + 1 = 5, which selects a(2) = 4.
    const QString pureHelper = QStringLiteral(
        "Function Twice(ByVal x)\n  Twice = x * 2\nEnd Function\n"
        "Function JudgeKinmu()\n  Dim a(2), i, t\n  For i = 0 To 2\n    a(i) = Twice(i)\n  Next\n"
        "  t = Len(Mid(\"abcdef\", 2, 3)) + Abs(-1) + vbSunday\n"
        "  Select Case t\n    Case 5: JudgeKinmu = a(2)\n    Case Else: JudgeKinmu = -1\n  End Select\n"
        "  On Error Resume Next\n  u = 1 / 0\n  Err.Clear\nEnd Function\n");
    struct TextCase {
        const char* what;
        QString text;
        bool slotsOnly;
    };
    const auto fn = [](const char* body) {
        return QStringLiteral("Function JudgeKinmu()\n%1\nEnd Function\n").arg(QString::fromUtf8(body));
    };
    // False is the cautious answer: at worst a script is run again, whereas a wrong True would
    // bring back an outdated value. That is why a local named now is refused too, though it reads
    // no clock, and why setting the locale or the random series counts like reading it.
    const std::vector<TextCase> cases = {
        {"locals, arrays, loops, a helper, pure built-ins and constants", pureHelper, true},
        {"a value assigned only", fn("  JudgeKinmu = 3"), true},
        {"a top-level statement", QStringLiteral("Dim n\n") + fn("  JudgeKinmu = 1"), false},
        {"a name never assigned (a global of another text could answer)", fn("  JudgeKinmu = n"), false},
        {"Rnd", fn("  JudgeKinmu = Rnd()"), false},
        {"Randomize", fn("  Randomize 3\n  JudgeKinmu = 1"), false},
        {"Now", fn("  JudgeKinmu = Now"), false},
        {"Date", fn("  JudgeKinmu = Year(Date)"), false},
        {"Timer", fn("  JudgeKinmu = Timer"), false},
        {"MsgBox", fn("  JudgeKinmu = MsgBox(\"x\")"), false},
        {"GetLocale", fn("  JudgeKinmu = GetLocale()"), false},
        {"SetLocale", fn("  SetLocale 1033\n  JudgeKinmu = 1"), false},
        {"Err.Number", fn("  JudgeKinmu = Err.Number"), false},
        {"a local named as a clock built-in", fn("  Dim now\n  now = 1\n  JudgeKinmu = now"), false},
        {"a call of an unknown sub", fn("  Helper\n  JudgeKinmu = 1"), false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Needs a new engine per case, because functions and globals left by an earlier text would
        // turn the answer to False, as the two blocks after the loop show.
        VbsEngine e;
        ASSERT_FALSE(e.addCode(c.text).failed());
        // Asked after loading and without a run: the answer comes from the text and from what the
        // engine already holds, so a script that would wait for the user is never started here.
        EXPECT_EQ(e.runDependsOnSlotsOnly(), c.slotsOnly);
    }
    // what another text left in the engine counts too
    {
        VbsEngine e;
        ASSERT_FALSE(e.addCode(QStringLiteral("Dim g\ng = 1\n")).failed());
        ASSERT_FALSE(e.addCode(fn("  JudgeKinmu = 1")).failed());
        // The second text by itself would qualify, since it only assigns a number. The global g
        // left by the first one is enough to refuse it.
        EXPECT_FALSE(e.runDependsOnSlotsOnly()) << "a global of another text";
    }
    {
        VbsEngine e;
        ASSERT_FALSE(e.addCode(QStringLiteral("Function Other()\nOther = 1\nEnd Function\n")).failed());
        ASSERT_FALSE(e.addCode(fn("  JudgeKinmu = 1")).failed());
        // Here the leftover is a function that JudgeKinmu does not even call; its presence alone
        // decides.
        EXPECT_FALSE(e.runDependsOnSlotsOnly()) << "a function of another text";
    }
    // With nothing loaded there is nothing to vouch for, so the answer is again the cautious one.
    VbsEngine fresh;
    EXPECT_FALSE(fresh.runDependsOnSlotsOnly()) << "no text yet";
}

}  // namespace
}  // namespace ros
