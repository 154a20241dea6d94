// The logic of the script editor tab that needs no window: the templates
// of the judgement function, how stored settings become the editor's
// texts, the comment toggle over a selection, the splitting of the function
// reference into entries and the test run's day and message.
//
// The editor holds its text with LF line breaks (positions count a break as
// one character); the stored columns and the templates use CR LF.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

// The two texts in force while the editor is open, by language index
// (0 VBScript, 1 JavaScript).
constexpr int kLangVBScript = 0;
constexpr int kLangJavaScript = 1;

// The captions of the language options, by index.
QString ScriptLanguageCaption(int index);

// The templates put in place of an empty stored version and by the reset
// (11 lines joined by CR LF, no break after the last).
QString VBScriptTemplate();
QString JavaScriptTemplate();
QString ScriptTemplate(int index);

// The VBScript version as loaded: the template when the stored text is
// empty; "Option Explicit" and CR LF put in front unless the first line
// already is that statement (letter case ignored).
QString LoadedVBScript(const QString& stored);
// The JavaScript version as loaded: the template when empty.
QString LoadedJavaScript(const QString& stored);
// The option selected for the stored language: JavaScript for an empty
// value and for "JavaScript" in any letter case, otherwise VBScript.
int LanguageIndexOfStored(const QString& stored);

// Line breaks: the editor's LF form and the stored CR LF form. A lone CR
// or LF of a stored text becomes one line break too.
QString ToEditorText(const QString& stored);
QString ToStoredText(const QString& editor);

// A stored script longer than the editor takes (written by an earlier
// version, or another way): the editor holds its first heldChars of
// storedChars characters (a line break counted once), the rest is not
// loaded. The notice the tab shows while that language is shown, and the
// question before a save would store the changed first part in its place,
// which names how much of the stored script is lost.
QString StoredLongerNotice(int lang, qsizetype storedChars, qsizetype heldChars);
QString StoreCutScriptQuestion(int lang, qsizetype storedChars, qsizetype heldChars);
QString StoreCutScriptTitle();

// The comment toggle over the lines touched by a selection of the editor's
// text (LF breaks): index 0 puts the mark (' or //) in front of every line
// of the range, empty lines too; index 1 removes a mark that follows only
// blanks (U+3000, space, TAB), keeping those blanks. A selection that
// starts at position 0 changes nothing. The selection ending just after a
// line break does not take in the next line.
struct CommentToggleResult {
    QString text;
    bool changed = false;
};
CommentToggleResult ToggleCommentLines(const QString& text, int selStart, int selLength, bool javascript, int index);

// The comments of one line of the editor, for the colouring: VBScript
// ' and the word Rem outside string literals, to the end of the line;
// JavaScript // to the end of the line and each /* ... */ on its own.
// inBlock says whether a block comment is open at the start of the line
// and receives the state at its end.
struct CommentSpan {
    int start = 0;
    int length = 0;
    bool operator==(const CommentSpan&) const = default;
};
std::vector<CommentSpan> ScriptCommentSpans(const QString& line, int language, bool& inBlock);

// The reference text split into entries: an entry begins at every
// non-empty line whose first character is not a space, U+3000 or a TAB;
// lines before the first head line form an entry of their own; every line
// of an entry ends with CR LF. The entries replace the list's contents; an
// empty text leaves it as it was. Line breaks may be CR LF or LF.
void SetScriptFuncList(QStringList& list, const QString& text);
// The first line of an entry (its name in the list).
QString ReferenceHeadLine(const QString& entry);
// Whether an entry opens a detail ("--" entries do not).
bool ReferenceEntryOpens(const QString& entry);

// The day index of a date chosen for the test run: 1 for no date or a
// date before the period; the last day for a date after it.
int TestRunDayIndex(const QDate& chosen, const QDate& first, int dayCount);
// The message of a test run for the engine's answer; empty for
// "##Error##" (the engine has shown its report).
QString TestRunMessage(const QString& answer);
// The same with the expanded script added (debug mode).
QString TestRunDebugMessage(const QString& message, const QString& expanded);

}  // namespace ros
