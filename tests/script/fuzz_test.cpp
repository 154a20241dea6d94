// Seeded fuzzing of the VBScript parser and the built-in expansion: every
// input ends in a program or in an error whose line lies inside the text,
// never in a crash or a hang. The budget is a fixed number of inputs.
#include "platform/script/vbscript.h"
#include "platform/script/watchdog.h"
#include "script/builtins.h"

#include "model/rules_fixture.h"
#include "support/scripted_ui.h"

#include <QRandomGenerator>

namespace ros::test {
namespace {

// Counts \n, a lone \r and the pair \r\n as one line end each: in "a\r\nb" the \r is passed over
// and the \n counts, giving 2. The count starts at 1, so empty text has one line and "x\n" has
// two, which leaves room for an error reported after the last line end.
int lineCount(const QString& s)
{
    int n = 1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\n') ++n;
        else if (s[i] == u'\r' && !(i + 1 < s.size() && s[i + 1] == u'\n')) ++n;
    }
    return n;
}

// Starting texts for mutate(), held as UTF-8 and converted at use. One is JavaScript, so the
// VBScript parser also meets foreign syntax. Adding or removing an entry changes which inputs the
// fixed seed yields.
const char* const kSeeds[] = {
    "Function JudgeKinmu()\n\nEnd Function\n",
    "Function JudgeKinmu()\n  If 勤務番号() = 3 And 前日勤務(1) = 3 Then JudgeKinmu = -1\nEnd Function\n",
    "Option Explicit\nDim a(3), i\nFunction JudgeKinmu()\n  For i = 0 To 3 Step 1\n    a(i) = i * 2\n  Next\n"
    "  Select Case 勤務人数(,*)\n  Case 1, 2: JudgeKinmu = -1\n  Case Is > 5\n    JudgeKinmu = -9\n  Case Else\n"
    "  End Select\nEnd Function\n",
    "Function JudgeKinmu()\n  On Error Resume Next\n  Dim s: s = \"a\"\"b\" & _\n    Mid(\"xyz\", 2)\n"
    "  Do While Len(s) < 10: s = s & s: Loop\n  JudgeKinmu = IIf(s, 1, 2)\nEnd Function\n",
    "function JudgeKinmu() {\n  if (連続勤務日数() > 5) return -1;\n  return 0;\n}\n",
    "Sub S(ByVal a, ByRef b)\n b = a\nEnd Sub\nFunction JudgeKinmu()\n Call S(1, x)\n JudgeKinmu = x\nEnd Function\n",
    "x = \\勤務ID(0) & 累計勤務日数(1) & 勤務ID(\")\")\n",
    "Sub Inc(n)\n n = n + 1\nEnd Sub\nFunction JudgeKinmu()\n Dim a(2), d: d = #2026/03/01 9:00#\n Inc (a(1)): Inc a(2)\n"
    "  If DateAdd(\"m\", 1, d) > #2026/03/31# And Split(\"1,2\", \",\")(1) = \"2\" Then JudgeKinmu = Array(-1)(0)\n"
    "  JudgeKinmu = FormatNumber(Hex(-1) & DateDiff(\"d\", d, Date), , , -1) & VarType(1)\nEnd Function\n",
};

// Fragments, many left open on purpose (a lone quote, "勤務ID(", "1.5E"), used both for inserts into
// a seed and for texts made of tokens alone.
const char* const kTokens[] = {
    "Function", "End", "If", "Then", "Else", "ElseIf", "For", "Next", "To", "Step", "Do", "Loop", "While", "Wend",
    "Select", "Case", "Dim", "ReDim", "Preserve", "Const", "Sub", "Call", "Exit", "On", "Error", "Resume", "GoTo",
    "Set", "New", "Class", "Err", ".", "(", ")", ",", ":", "=", "<>", "<=", "+", "-", "*", "/", "\\", "^", "&",
    "Mod", "Not", "And", "Or", "\"", "\"\"", "'", " _\n", "\n", "\r", "\r\n", "&H", "1.5E", "2147483648",
    "勤務ID(", "前日勤務(", "日(", "\\", "27ZZ", "Rem", "x", "JudgeKinmu", "Array(", "Split(", "#", "@", "{", "}",
    "#2026/03/01#", "#13:05#", "#3/1/2026 9:00 PM#", "#2026/13/40#", ")(", "(0)", "(1)(0)", ", ,", "DateAdd(\"m\", 1, ",
    "DateDiff(\"ww\", ", "DatePart(\"ww\", ", "Hex(", "FormatNumber(", "Inc (x)", "Call Inc((x))", "vbCrLf", "Randomize",
};

// Applies 1 to 6 edits in turn to its own copy. Each edit works on the result of the one before,
// so positions are drawn afresh from the current size.
QString mutate(QRandomGenerator& rng, QString s)
{
    const int edits = 1 + static_cast<int>(rng.bounded(6));
    for (int e = 0; e < edits; ++e) {
        // bounded() excludes its upper end, so size + 1 lets pos equal the size and an insert can
        // append.
        const qsizetype pos = s.isEmpty() ? 0 : static_cast<qsizetype>(rng.bounded(static_cast<quint32>(s.size() + 1)));
        switch (rng.bounded(6)) {
        case 0:
            // pos may be one past the last character, hence the clamp: with size 10 and pos 10,
            // removal starts at index 9 and takes that one character whatever the count.
            if (!s.isEmpty()) s.remove(std::min(pos, s.size() - 1), 1 + static_cast<qsizetype>(rng.bounded(5)));
            break;
        case 1: s.insert(pos, QString::fromUtf8(kTokens[rng.bounded(static_cast<quint32>(std::size(kTokens)))])); break;
        case 2: s.insert(pos, QChar(static_cast<char16_t>(rng.bounded(0x10000)))); break;  // lone surrogates too
        case 3: s.insert(pos, QChar(u'\0')); break;
        case 4: {
            // Balanced nesting of 1 to 400 levels; depth 3 inserts (((1))).
            const int depth = 1 + static_cast<int>(rng.bounded(400));
            s.insert(pos, QString(depth, u'(') + u'1' + QString(depth, u')'));
            break;
        }
        default: {
            if (s.isEmpty()) break;
            const qsizetype a = static_cast<qsizetype>(rng.bounded(static_cast<quint32>(s.size())));
            // Repeats 1 to 40 characters of the text itself, fewer where mid() reaches the end.
            s.insert(pos, s.mid(a, 1 + static_cast<qsizetype>(rng.bounded(40))));
        }
        }
    }
    return s;
}

class ScriptFuzz : public RulesFixture {};

TEST_F(ScriptFuzz, ParserAndExpansionAlwaysAnswer)
{
    // The constant seed makes a failing input come back on the next run, as long as the order of
    // the draws stays the same.
    QRandomGenerator rng(20261212);
    ScriptedUi ui;
    ui.allowAnyMsg();
    ScriptLimits lim;
    lim.maxStringChars = 1 << 16;
    lim.maxArrayElements = 1 << 14;
    lim.maxCallDepth = 64;
    std::vector<QString> inputs;
    for (int i = 0; i < 1500; ++i) {
        QString s = QString::fromUtf8(kSeeds[rng.bounded(static_cast<quint32>(std::size(kSeeds)))]);
        // A third of the 1500 inputs are 0 to 59 random tokens, possibly an empty text; the other
        // 1000 are mutated seeds. The seed drawn above is discarded here, but its draw still
        // advances the generator.
        if (i % 3 == 0) {
            s.clear();
            const int n = static_cast<int>(rng.bounded(60));
            for (int k = 0; k < n; ++k) {
                s += QString::fromUtf8(kTokens[rng.bounded(static_cast<quint32>(std::size(kTokens)))]);
                s += u' ';
            }
        } else {
            s = mutate(rng, s);
        }
        inputs.push_back(s);
    }
    // deep nesting and a 1 MB line
    inputs.push_back(QStringLiteral("x = ") + QString(20000, u'(') + u'1' + QString(20000, u')'));
    inputs.push_back(QStringLiteral("x = ") + QString(5000, u'-') + u'1');
    // Nests through statements instead of brackets: 300 blocks are open before the first one
    // closes.
    inputs.push_back(QStringLiteral("If 1 Then\n").repeated(300) + QStringLiteral("End If\n").repeated(300));
    inputs.push_back(QStringLiteral("x = \"") + QString(1 << 20, u'a') + u'"');
    inputs.push_back(QStringLiteral("x = 勤務ID(") + QString(1 << 20, u'1') + u')');
    inputs.push_back(QString(1 << 20, u'('));
    int programs = 0, ran = 0;
    for (const QString& text : inputs) {
        const int lines = lineCount(text);
        const ScriptError e = VbsEngine::checkSyntax(text);
        if (e.failed()) {
            EXPECT_GE(e.line, 1) << text.left(200).toStdString();
            EXPECT_LE(e.line, lines) << text.left(200).toStdString();
            EXPECT_FALSE(e.text.isEmpty());
        } else {
            ++programs;
            // Keeps the huge inputs out of execution and bounds the time: 300 runs of 20 ms come
            // to about 6 s.
            if (text.size() < 4000 && ran < 300) {
                // run the top level and the function; the watchdog ends
                // an endless loop after 20 ms
                ++ran;
                // A new engine for each program, so no globals or functions carry over from an
                // earlier input.
                VbsEngine eng;
                eng.setLimits(lim);
                // Armed before addCode(), because top-level statements already run there and may
                // loop. The callback holds eng by reference, so disarm() has to come before eng
                // goes out of scope.
                Watchdog::instance().arm(20, 0, [&eng](int reason) { eng.requestStop(reason); });
                ScriptError r = eng.addCode(text);
                // A text without JudgeKinmu may fail here, and that is accepted: only the error's
                // line is checked.
                if (!r.failed()) r = eng.run(QStringLiteral("JudgeKinmu"), nullptr);
                Watchdog::instance().disarm();
                // No lower bound here, since r may hold no error, or a run-time error without a
                // position.
                EXPECT_LE(r.line, lines);
            }
        }
        ScriptError x;
        // Runs for every input, including those the syntax check refused, since expansion works on
        // the raw text.
        ExpandBuiltins(text, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1"), &x);
        if (x.failed()) {
            EXPECT_GE(x.line, 1);
            EXPECT_LE(x.line, lines);
        }
    }
    // Guards against a test that passes while hardly any input gets as far as being run.
    EXPECT_GT(programs, 20);  // the mutations leave many valid programs
}

}  // namespace
}  // namespace ros::test
