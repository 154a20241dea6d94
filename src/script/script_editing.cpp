/*
 * Supplies the window-free text operations behind a script editor: starting texts per language,
 * conversion between stored and edited line breaks, comment toggling and colouring, splitting of a
 * reference text, and the wording around saves and test runs. Stored text passes through a Loaded
 * function and ToEditorText on its way in, and through ToStoredText on its way out. Results depend
 * on the arguments alone; the only state carried between calls is the inBlock flag, which the
 * caller keeps while colouring lines from top to bottom.
 */
#include "script/script_editing.h"

#include "common/text_utils.h"

#include <QLocale>

namespace ros {

namespace {

// Shared by the comment toggle and the reference splitter, so another blank added here also
// changes where reference entries begin.
bool isIndent(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

}  // namespace

// LanguageIndexOfStored compares stored values with this caption, so rewording it would change how
// saved settings are read. An index other than kLangJavaScript gives VBScript, as in
// ScriptTemplate.
QString ScriptLanguageCaption(int index)
{
    return index == kLangJavaScript ? QStringLiteral("JavaScript") : QStringLiteral("VBScript");
}

QString VBScriptTemplate()
{
    // Joined once, on the first call; later calls return a copy that shares the same data.
    static const QString t = QStringList{
        QStringLiteral("function JudgeKinmu()  '勤務可能判定"),
        QString(),
        QStringLiteral("'--- スクリプト開始  ---"),
        QString(),
        QString(),
        QStringLiteral("\t'ここにスクリプトを記述します。"),
        QString(),
        QString(),
        QStringLiteral("'--- スクリプト終わり --"),
        QString(),
        QStringLiteral("end function"),
    }.join(kCrLf);
    return t;
}

QString JavaScriptTemplate()
{
    static const QString t = QStringList{
        QStringLiteral("function JudgeKinmu(){ // 勤務可能判定"),
        QString(),
        QStringLiteral("//--- スクリプト開始 ----"),
        QString(),
        QString(),
        QStringLiteral("\t//ここにスクリプトを記述します。"),
        QString(),
        QString(),
        QStringLiteral("//--- スクリプト終わり --"),
        QString(),
        QStringLiteral("}"),
    }.join(kCrLf);
    return t;
}

QString ScriptTemplate(int index) { return index == kLangJavaScript ? JavaScriptTemplate() : VBScriptTemplate(); }

QString LoadedVBScript(const QString& stored)
{
    QString text = stored.isEmpty() ? VBScriptTemplate() : stored;
    // Stops at CR or LF, whichever comes first, so the first line is found with either kind of
    // break.
    qsizetype br = 0;
    while (br < text.size() && text.at(br) != u'\r' && text.at(br) != u'\n') ++br;
    const QString first = text.left(br);
    // The template starts with its function line, so an empty stored text also comes back with the
    // statement in front. Applying the function to its own result adds nothing more.
    if (first.compare(QStringLiteral("Option Explicit"), Qt::CaseInsensitive) != 0)
        text = QStringLiteral("Option Explicit") + kCrLf + text;
    return text;
}

QString LoadedJavaScript(const QString& stored) { return stored.isEmpty() ? JavaScriptTemplate() : stored; }

int LanguageIndexOfStored(const QString& stored)
{
    if (stored.isEmpty()) return kLangJavaScript;
    return stored.compare(ScriptLanguageCaption(kLangJavaScript), Qt::CaseInsensitive) == 0 ? kLangJavaScript
                                                                                           : kLangVBScript;
}

QString ToEditorText(const QString& stored)
{
    QString t = stored;
    // Pairs must go first: replacing lone CRs before them would turn each CR LF into two breaks.
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

QString ToStoredText(const QString& editor)
{
    // Reducing to LF first keeps a CR LF already in the text from becoming CR CR LF.
    QString t = ToEditorText(editor);
    t.replace(u'\n', kCrLf);
    return t;
}

namespace {
// Digits are grouped by the Japanese locale, so 12345 reads 12,345.
QString grouped(qsizetype n) { return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(n)); }
}  // namespace

// Expects storedChars to be at least heldChars, since the rest is their difference: 12000 stored
// and 10000 held give 2,000 not loaded.
QString StoredLongerNotice(int lang, qsizetype storedChars, qsizetype heldChars)
{
    return QStringLiteral("保存されている%1のスクリプトは %2 文字あり、エディタに入りきりません。"
                          "エディタには先頭の %3 文字を表示しています（残りの %4 文字は読み込んでいません）。"
                          "エディタで変更しなければ、保存されているスクリプトはそのまま残ります。")
        .arg(ScriptLanguageCaption(lang), grouped(storedChars), grouped(heldChars), grouped(storedChars - heldChars));
}

QString StoreCutScriptQuestion(int lang, qsizetype storedChars, qsizetype heldChars)
{
    // The %1 and %4 marks occur more than once; arg fills every occurrence, so the amount lost
    // reads the same in the warning and in the "はい" choice.
    return QStringLiteral("保存されている%1のスクリプトは %2 文字ありますが、エディタには先頭の %3 文字しか入っていません。\n\n"
                          "エディタの内容で保存すると、保存されているスクリプトのうちエディタにない %4 文字が失われます。\n\n"
                          "はい: エディタの内容で保存します（%4 文字が失われます）。\n"
                          "いいえ: 保存されているスクリプトをそのまま残します（エディタでの%1の変更は保存されません）。")
        .arg(ScriptLanguageCaption(lang), grouped(storedChars), grouped(heldChars), grouped(storedChars - heldChars));
}

QString StoreCutScriptTitle() { return QStringLiteral("スクリプトの保存"); }

CommentToggleResult ToggleCommentLines(const QString& text, int selStart, int selLength, bool javascript, int index)
{
    // Starts as the unchanged text, which is what the early return hands back.
    CommentToggleResult r{text, false};
    if (selStart <= 0 || selStart > text.size()) return r;
    const QString mark = javascript ? QStringLiteral("//") : QStringLiteral("'");
    // Leaves out the last selected character, so a closing line break does not pull in the next
    // line. In "a\nb\nc" with start 2 and length 2, endChars is 3, one break lies before it, and
    // only the line b is touched.
    const qsizetype endChars = qMin<qsizetype>(text.size(), selStart + qMax(0, selLength - 1));
    const qsizetype first = QStringView(text).left(selStart).count(u'\n');
    const qsizetype last = QStringView(text).left(endChars).count(u'\n');
    QStringList lines = text.split(u'\n');
    for (qsizetype i = first; i <= last && i < lines.size(); ++i) {
        QString& line = lines[i];
        if (index == 0) {
            line.prepend(mark);
            r.changed = true;
            continue;
        }
        qsizetype p = 0;
        while (p < line.size() && isIndent(line.at(p))) ++p;
        // Removes one mark per call, so "''x" becomes "'x". A mark that adding put before the
        // indentation is found at p = 0, which restores the line.
        if (QStringView(line).mid(p).startsWith(mark)) {
            line.remove(p, mark.size());
            r.changed = true;
        }
    }
    r.text = lines.join(u'\n');
    return r;
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

std::vector<CommentSpan> vbSpans(const QString& line)
{
    const int n = static_cast<int>(line.size());
    bool inString = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            // A doubled quote inside a literal flips the flag twice, so scanning goes on inside
            // the string.
            inString = !inString;
            continue;
        }
        if (inString) continue;
        if (c == u'\'') return {{i, n - i}};
        // Rem counts only as a whole word: the neighbours on both sides must not be letters,
        // digits or underscores, so "remark" is no comment.
        if ((c == u'r' || c == u'R') && (i == 0 || !isWordChar(line.at(i - 1))) &&
            QStringView(line).mid(i, 3).compare(u"rem", Qt::CaseInsensitive) == 0 &&
            (i + 3 >= n || !isWordChar(line.at(i + 3))))
            return {{i, n - i}};
    }
    return {};
}

std::vector<CommentSpan> jsSpans(const QString& line, bool& inBlock)
{
    std::vector<CommentSpan> spans;
    const int n = static_cast<int>(line.size());
    int i = 0;
    if (inBlock) {
        // While a block is open, quotes and // have no meaning; only the closing mark is looked
        // for, and without one the whole line is comment.
        const qsizetype close = line.indexOf(QStringLiteral("*/"));
        if (close < 0) return {{0, n}};
        i = static_cast<int>(close) + 2;
        spans.push_back({0, i});
        inBlock = false;
    }
    // Null means outside a string; otherwise it holds the character that must close it.
    QChar quote;
    for (; i < n; ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            // Skips the escaped character, so \" does not end the string.
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'' || c == u'`') {
            quote = c;
            continue;
        }
        if (c != u'/' || i + 1 >= n) continue;
        if (line.at(i + 1) == u'/') {
            spans.push_back({i, n - i});
            break;
        }
        if (line.at(i + 1) == u'*') {
            const qsizetype close = line.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) {
                spans.push_back({i, n - i});
                inBlock = true;
                break;
            }
            spans.push_back({i, static_cast<int>(close) + 2 - i});
            i = static_cast<int>(close) + 1;
        }
    }
    return spans;
}

}  // namespace

std::vector<CommentSpan> ScriptCommentSpans(const QString& line, int language, bool& inBlock)
{
    if (language == kLangVBScript) {
        // Clears a block left open by JavaScript lines, so it cannot carry over after a change of
        // language.
        inBlock = false;
        return vbSpans(line);
    }
    if (language == kLangJavaScript) return jsSpans(line, inBlock);
    inBlock = false;
    return {};
}

void SetScriptFuncList(QStringList& list, const QString& text)
{
    if (text.isEmpty()) return;
    QStringList entries;
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    const QStringList lines = t.split(u'\n');
    QString entry;
    for (const QString& line : lines) {
        // A head line closes the entry collected so far, before being added to the new one. "A\r\n
        // b\r\nB" gives two entries: A with its indented line, and B.
        if (!line.isEmpty() && !isIndent(line.at(0)) && !entry.isEmpty()) {
            entries << entry;
            entry.clear();
        }
        entry += line + kCrLf;
    }
    if (!entry.isEmpty()) entries << entry;
    // Assigned only at the end, so the entries are built apart from the caller's list.
    list = entries;
}

QString ReferenceHeadLine(const QString& entry)
{
    const qsizetype br = entry.indexOf(kCrLf);
    return br < 0 ? entry : entry.left(br);
}

bool ReferenceEntryOpens(const QString& entry) { return !entry.startsWith(QStringLiteral("--")); }

int TestRunDayIndex(const QDate& chosen, const QDate& first, int dayCount)
{
    if (!chosen.isValid() || !first.isValid()) return 1;
    // Day indexes start at 1: the first date itself gives 1, two days later gives 3.
    const qint64 d = first.daysTo(chosen) + 1;
    if (d < 1) return 1;
    // With a dayCount below 1 there is no upper limit to apply.
    if (dayCount >= 1 && d > dayCount) return dayCount;
    return static_cast<int>(d);
}

QString TestRunMessage(const QString& answer)
{
    if (answer == QStringLiteral("##Error##")) return QString();
    QString msg = QStringLiteral("構文チェック　ＯＫ");
    // An empty answer still reports that the syntax check passed, just without the value line.
    if (!answer.isEmpty()) msg += kCrLf + kCrLf + QStringLiteral("JudgeKinmu = ") + answer;
    return msg;
}

QString TestRunDebugMessage(const QString& message, const QString& expanded)
{
    const QString rule = QStringLiteral("――――――――――――");
    return message + kCrLf + kCrLf + kCrLf + rule + kCrLf + QStringLiteral(" 実行時のスクリプト内容") + kCrLf + rule +
           kCrLf + expanded;
}

}  // namespace ros
