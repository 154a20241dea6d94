// The script tab's and the testers' logic without windows: loading the
// stored versions, the comment toggle, the comment colouring spans, the
// splitting of the function reference, the test run's day and message,
// reading a typed call and the lines of the feasibility report.
#include "script/script_editing.h"
#include "script/script_testers.h"

#include <gtest/gtest.h>

namespace ros::test {
namespace {

// The line LoadedVBScript puts before a stored script whose first line is not this statement;
// letter case does not count.
const QString kOe = QStringLiteral("Option Explicit\r\n");

// Covers the step from the stored columns to the editor: the VBScript version gains Option
// Explicit where it lacks it, the JavaScript version is taken as it is, and an empty one of either
// becomes its template.
TEST(ScriptLoading, StoredVersionsBecomeTheEditorsTexts)
{
    EXPECT_EQ(LoadedVBScript(QString()), kOe + VBScriptTemplate());
    EXPECT_EQ(LoadedVBScript(QStringLiteral("option EXPLICIT\r\nfunction JudgeKinmu()\r\nend function")),
              QStringLiteral("option EXPLICIT\r\nfunction JudgeKinmu()\r\nend function"));
    // Without any line break the whole text is the first line, so nothing is added.
    EXPECT_EQ(LoadedVBScript(QStringLiteral("Option Explicit")), QStringLiteral("Option Explicit"));
    // A first line that only begins with the statement is not it.
    EXPECT_EQ(LoadedVBScript(QStringLiteral("Option Explicit 'x\r\nend")), kOe + QStringLiteral("Option Explicit 'x\r\nend"));
    EXPECT_EQ(LoadedVBScript(QStringLiteral("function f()\r\nend function")),
              kOe + QStringLiteral("function f()\r\nend function"));
    EXPECT_EQ(LoadedJavaScript(QString()), JavaScriptTemplate());
    EXPECT_EQ(LoadedJavaScript(QStringLiteral("function JudgeKinmu(){}")), QStringLiteral("function JudgeKinmu(){}"));

    // An empty language means JavaScript. Any other name that is not JavaScript in some letter
    // case, even Perl, falls to VBScript.
    const struct {
        const char* stored;
        int want;
    } langs[] = {{"", kLangJavaScript},        {"JavaScript", kLangJavaScript}, {"javascript", kLangJavaScript},
                 {"VBScript", kLangVBScript},  {"vbscript", kLangVBScript},     {"Perl", kLangVBScript}};
    for (const auto& c : langs) EXPECT_EQ(LanguageIndexOfStored(QString::fromUtf8(c.stored)), c.want) << c.stored;
}

// Eleven pieces mean ten breaks, as the last line has none. The round trip shows that changing CR
// LF to LF for the editor and back loses nothing.
TEST(ScriptLoading, TemplatesAreElevenLinesWithoutAFinalBreak)
{
    for (int lang : {kLangVBScript, kLangJavaScript}) {
        const QString t = ScriptTemplate(lang);
        EXPECT_EQ(t.split(QStringLiteral("\r\n")).size(), 11);
        EXPECT_FALSE(t.endsWith(u'\n'));
        EXPECT_EQ(ToStoredText(ToEditorText(t)), t);
    }
    EXPECT_TRUE(VBScriptTemplate().startsWith(QStringLiteral("function JudgeKinmu()  '勤務可能判定\r\n")));
    EXPECT_TRUE(JavaScriptTemplate().endsWith(QStringLiteral("\r\n}")));
    // CR LF, a lone CR and a lone LF each become one LF, so editor positions count any break as
    // one.
    EXPECT_EQ(ToEditorText(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
}

// The lines of the text start at positions 0, 6, 13, 23 and 24; the cases below pick their lines
// by these numbers.
TEST(ScriptCommentToggle, CasesOfTheSelection)
{
    // The editor's text: LF breaks, positions count a break as one.
    const QString text = QStringLiteral("a = 1\n\tb = 2\nc = 3 ' x\n\n    'd");
    const struct {
        const char* what;
        QString in;
        int s, l;
        bool js;
        // 0 puts the mark in, 1 takes it out, the same numbers the tab's two comment buttons use.
        int index;
        QString want;
        // False also tells the caller that the text came back as it was, as with position 0 or a
        // line that has no mark to remove.
        bool changed;
    } cases[] = {
        {"caret inside line 2 comments that line only", text, 8, 0, false, 0,
         QStringLiteral("a = 1\n'\tb = 2\nc = 3 ' x\n\n    'd"), true},
        {"lines 2-3, mark before the indentation", text, 7, 10, false, 0,
         QStringLiteral("a = 1\n'\tb = 2\n'c = 3 ' x\n\n    'd"), true},
        {"selection ending just after a break keeps the next line out", text, 6, 7, false, 0,
         QStringLiteral("a = 1\n'\tb = 2\nc = 3 ' x\n\n    'd"), true},
        {"empty lines are commented too", text, 23, 2, true, 0, QStringLiteral("a = 1\n\tb = 2\nc = 3 ' x\n//\n//    'd"), true},
        {"position 0 changes nothing", text, 0, 12, false, 0, text, false},
        {"uncomment keeps the indentation", text, 25, 0, false, 1, QStringLiteral("a = 1\n\tb = 2\nc = 3 ' x\n\n    d"), true},
        {"code before the mark stays", text, 15, 0, false, 1, text, false},
        {"a line without the mark stays", text, 8, 0, false, 1, text, false},
        {"full-width blank and tab before the mark", QStringLiteral("x\n\u3000\t//y"), 3, 0, true, 1,
         QStringLiteral("x\n\u3000\ty"), true},
        {"JavaScript mark is //, a lone / is no mark", QStringLiteral("x\n/y"), 2, 0, true, 1, QStringLiteral("x\n/y"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommentToggleResult r = ToggleCommentLines(c.in, c.s, c.l, c.js, c.index);
        EXPECT_EQ(r.text, c.want);
        EXPECT_EQ(r.changed, c.changed);
    }
}

// Comments and uncomments five lines, one of them empty, with each language's mark.
TEST(ScriptCommentToggle, RoundTripGivesTheTextBackExactly)
{
    for (bool js : {false, true}) {
        const QString text = QStringLiteral("function f()\n\tx = 1\n\n  y = 2\nend function");
        const int s = 5, l = static_cast<int>(text.size()) - 5;
        const CommentToggleResult on = ToggleCommentLines(text, s, l, js, 0);
        ASSERT_TRUE(on.changed);
        // One mark for each of the five lines; the text holds neither mark beforehand, so the
        // count is exact.
        EXPECT_EQ(on.text.count(js ? QStringLiteral("//") : QStringLiteral("'")), 5);
        // The same selection is used although the text has grown. It ends at 41, and the last line
        // now starts at 33 with the one-character mark or at 37 with //, so the line is still
        // reached.
        const CommentToggleResult off = ToggleCommentLines(on.text, s, l, js, 1);
        EXPECT_EQ(off.text, text);
    }
    // Longer than a 16-bit position.
    QString big = QString(40000, u'x') + QStringLiteral("\nlast");
    // The break is at 40000 and the last line starts at 40001, so 40003 lies inside it.
    const CommentToggleResult r = ToggleCommentLines(big, 40003, 0, false, 0);
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("\n'last")));
}

// A span is start and length within one line. A block comment that runs on is carried by a flag,
// which the function reads for the line before and sets for the line after.
TEST(ScriptCommentColouring, SpansOfOneLine)
{
    using S = std::vector<CommentSpan>;
    const struct {
        const char* line;
        int lang;
        bool blockIn;
        // For x = 1 ' note the mark is at 6 and six characters remain, so the span is {6, 6}.
        // Marks inside a string give no span, nor do words that merely contain rem.
        S want;
        bool blockOut;
    } cases[] = {
        {"x = 1 ' note", kLangVBScript, false, S{{6, 6}}, false},
        {"Rem all of it", kLangVBScript, false, S{{0, 13}}, false},
        {"  rem", kLangVBScript, false, S{{2, 3}}, false},
        {"remain = 1", kLangVBScript, false, S{}, false},
        {"x = premium", kLangVBScript, false, S{}, false},
        {"s = \"it's\" ' c", kLangVBScript, false, S{{11, 3}}, false},
        {"x = 1 // c", kLangJavaScript, false, S{{6, 4}}, false},
        {"a /* b */ c /* d */ e", kLangJavaScript, false, S{{2, 7}, {12, 7}}, false},
        {"a /* open", kLangJavaScript, false, S{{2, 7}}, true},
        {"// inside */ x", kLangJavaScript, true, S{{0, 12}}, false},
        {"still // inside", kLangJavaScript, true, S{{0, 15}}, true},
        {"s = '//' + \"/*\"", kLangJavaScript, false, S{}, false},
        {"' x", 2, false, S{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A copy, because the function writes the state after the line back into it.
        bool block = c.blockIn;
        EXPECT_EQ(ScriptCommentSpans(QString::fromUtf8(c.line), c.lang, block), c.want);
        EXPECT_EQ(block, c.blockOut);
    }
}

// An entry starts at a line without indentation; lines beginning with a blank, a tab or a
// full-width blank join the entry above. The entries come out with CR LF breaks whatever the file
// had.
TEST(ScriptReference, SplittingIntoEntries)
{
    QStringList list{QStringLiteral("old")};
    SetScriptFuncList(list, QString());
    EXPECT_EQ(list, QStringList{QStringLiteral("old")}) << "an empty text leaves the list";

    // The last line has no break here, and the entry still ends in one CR LF.
    SetScriptFuncList(list, QStringLiteral("A(1)\r\n  a1\r\n\ta2\r\nB()\r\n　b1\r\n b2"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("A(1)\r\n  a1\r\n\ta2\r\n"), QStringLiteral("B()\r\n　b1\r\n b2\r\n")}));
    EXPECT_EQ(ReferenceHeadLine(list.at(1)), QStringLiteral("B()"));

    // Indented text before the first head line becomes an entry of its own. A head line of -- also
    // makes an entry, but one that ReferenceEntryOpens refuses.
    SetScriptFuncList(list, QStringLiteral("  intro\r\n--\r\n  note\r\nC()\r\n  c\r\n"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), QStringLiteral("  intro\r\n"));
    EXPECT_FALSE(ReferenceEntryOpens(list.at(1)));
    EXPECT_TRUE(ReferenceEntryOpens(list.at(2)));
    EXPECT_EQ(list.at(2), QStringLiteral("C()\r\n  c\r\n\r\n")) << "a text ending in CR LF adds one to the last entry";

    // A file saved with LF breaks splits the same way.
    SetScriptFuncList(list, QStringLiteral("A()\n  a\nB()\n  b"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("A()\r\n  a\r\n"), QStringLiteral("B()\r\n  b\r\n")}));
}

// The day index counts from 1 and is kept within the period, so a missing or outlying date still
// gives a day that can be run.
TEST(ScriptTestRun, DayIndexAndMessage)
{
    const QDate first(2026, 12, 21);
    EXPECT_EQ(TestRunDayIndex(QDate(), first, 31), 1);
    EXPECT_EQ(TestRunDayIndex(QDate(2026, 12, 1), first, 31), 1);
    EXPECT_EQ(TestRunDayIndex(first, first, 31), 1);
    // From 21 December, the 31st is day 11, so 5 January is day 16.
    EXPECT_EQ(TestRunDayIndex(QDate(2027, 1, 5), first, 31), 16);
    EXPECT_EQ(TestRunDayIndex(QDate(2027, 3, 1), first, 31), 31) << "after the period: the last day";

    EXPECT_EQ(TestRunMessage(QString()), QStringLiteral("構文チェック　ＯＫ"));
    // The error mark gives an empty message: the script error has its own report, and a second box
    // would only repeat that the run failed.
    EXPECT_EQ(TestRunMessage(QStringLiteral("##Error##")), QString());
    const QStringList lines = TestRunMessage(QStringLiteral("スクリプトによる制限")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), QString());
    EXPECT_EQ(lines.at(2), QStringLiteral("JudgeKinmu = スクリプトによる制限"));
    EXPECT_TRUE(TestRunDebugMessage(QStringLiteral("m"), QStringLiteral("x = 1"))
                    .endsWith(QStringLiteral("\r\n 実行時のスクリプト内容\r\n――――――――――――\r\nx = 1")));
}

// The name runs to the last opening bracket and the arguments from the first one. For a nested
// call the name is therefore no built-in's, and the tester gives an empty result for it.
TEST(ScriptTesters, ReadingATypedCall)
{
    const struct {
        const char* input;
        // A call needs an opening bracket and a name before it. A lacking closing bracket is
        // accepted, with empty arguments.
        bool ok;
        const char* name;
        const char* args;
    } cases[] = {
        {"翌日勤務(1)", true, "翌日勤務", "1"},
        {"  勤務id(0)  ", true, "勤務id", "0"},
        {"月日数()", true, "月日数", ""},
        {"翌日勤務(勤務番号(1001,5))", true, "翌日勤務(勤務番号", "勤務番号(1001,5)"},
        {"翌日勤務(1", true, "翌日勤務", ""},
        {"翌日勤務", false, "", ""},
        {"(1)", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const TypedCall t = ParseTypedCall(QString::fromUtf8(c.input));
        EXPECT_EQ(t.ok, c.ok);
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
        EXPECT_EQ(t.args, QString::fromUtf8(c.args));
    }
    EXPECT_EQ(EntryNumber(QStringLiteral("12:\t夜")), 12);
    // An entry without a leading number gives 0, which no member has; the all-members entry is
    // told by that.
    EXPECT_EQ(EntryNumber(QStringLiteral("*：(全員判定)")), 0);
    EXPECT_EQ(EntryNumber(QStringLiteral("*")), 0);
}

// The padding counts two columns for each character, a half-width one too: five characters take 10
// of 16 and leave 6 blanks, and the A below takes 2 of 4.
TEST(ScriptTesters, FeasibilityLinesLineUpFullWidthNames)
{
    EXPECT_EQ(全角幅調整(QStringLiteral("佐藤 美和"), 16), QString(6, u' '));
    // Nine characters need 18 columns, more than the 16; the padding is then empty rather than
    // negative.
    EXPECT_EQ(全角幅調整(QStringLiteral("一二三四五六七八九"), 16), QString());
    // The two characters take 4 of 24 columns, which leaves the 20 blanks. The ID is set right in
    // four columns.
    EXPECT_EQ(FeasibilityLine(1001, QStringLiteral("佐藤"), 24, QStringLiteral("割当可")),
              QStringLiteral("1001:佐藤") + QString(20, u' ') + QStringLiteral(" - 割当可"));
    EXPECT_EQ(FeasibilityLine(7, QStringLiteral("A"), 4, QStringLiteral("x")), QStringLiteral("   7:A   - x"));
    EXPECT_EQ(FeasibilityLine(123456, QStringLiteral("A"), 0, QStringLiteral("x")), QStringLiteral("3456:A - x"))
        << "an ID longer than four digits shows its last four";
}

}  // namespace
}  // namespace ros::test
