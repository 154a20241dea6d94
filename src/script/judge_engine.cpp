#include "script/judge_engine.h"

#include "common/folders.h"
#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "platform/os/conf_txt.h"
#include "platform/os/vb.h"
#include "platform/script/js_host.h"
#include "platform/script/vbscript.h"
#include "platform/script/watchdog.h"
#include "platform/ui/ui.h"
#include "script/builtins.h"
#include "store/connections.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

namespace ros {

QString UserScriptWatch;
bool ScriptDebugStop = false;
ScriptErrInfo ScriptErr;

namespace {

// The JavaScript helper: started at the first JavaScript evaluation and
// kept for the life of the program; releasing the engines resets it.
JsHost* gJsHost = nullptr;

JsHost& jsHost()
{
    if (!gJsHost) {
        gJsHost = new JsHost();
        qAddPostRoutine([] {
            delete gJsHost;
            gJsHost = nullptr;
        });
    }
    return *gJsHost;
}

// The script engines of the process: created at the first evaluation,
// released at the start of every creation run.
struct ScriptControl {
    VbsEngine vbs;
    JsHost* js = nullptr;  // set at the first JavaScript evaluation
    std::atomic<int> stop{0};
    qint64 timeoutMs = ScriptTimeoutMs();  // Conf.txt is read once per engine
    // The built-in calls of the script text last run, found once, and the
    // values of the last evaluation.
    std::unique_ptr<BuiltinTemplate> calls;
    std::vector<QString> values;
    // Which of them are numbers, and their numbers: their texts are
    // written only when the script runs or its text is shown (the memo's
    // key holds the number).
    BuiltinTemplate::Numbers numbers;
    // Whether the VBScript engine took the constant text with its slots:
    // 0 not tried yet, 1 yes, -1 no (every evaluation runs its expanded
    // text then).
    int vbsConstant = 0;
    // The same for the JavaScript helper, with the text it takes and the
    // function name it was made for.
    int jsConstant = 0;
    QString jsText, jsFunction;
    std::vector<Value> jsArgs;
    // The last evaluation ran the constant text: its expanded text is made
    // only when asked for (expandedText).
    bool textPending = false;
    // The values of evaluations that depend on the built-ins' values alone
    // (the script's functions read nothing else: see
    // VbsEngine::runDependsOnSlotsOnly and jsSlotsOnly), by those values;
    // kept for one script text, language and function.
    struct Memo {
        std::vector<QString> key;  // the calls' values (a number's by its number)
        std::vector<double> numbers;
        std::vector<unsigned char> pending;
        QString value;
        bool numeric = false;  // the value read as a number (numericText)
        double number = 0;
    };
    std::unordered_map<quint64, Memo> memo;  // by the key's hash (memoHash)
    bool memoVbs = false;
    QString memoFunction;
    QString memoLanguage;  // the language text memoVbs was last read from
    // Whether the JavaScript constant text passes jsSlotsOnly (0: not
    // looked at yet), and how many script texts the helper ran since it
    // was fresh (the memo needs it to hold no other's globals).
    int jsSlots = 0;
    int jsTexts = 0;
    bool jsThisText = false;
    // The values of the built-ins were computed for the evaluation that
    // follows (memoAnswer found none for them).
    bool valuesReady = false;
    qint64 memoHits = 0;
    ScriptControl()
    {
        vbs.setMsgBoxHandler([](const QString& prompt, int buttons, const QString& title) {
            // the time the user takes to answer does not count
            Watchdog::instance().pause();
            struct Resume {
                ~Resume() { Watchdog::instance().resume(); }
            } resume;
            return MsgBox(prompt, buttons, title.isEmpty() ? QStringLiteral("VBScript") : title);
        });
    }
};

std::unique_ptr<ScriptControl> gCtl;
bool gMemoOn = true;
// The memo forgets all at once beyond this many values.
constexpr size_t kMemoEntries = 1 << 16;

// A 64-bit hash of the calls' values (FNV-1a over each value's length and
// UTF-16 units; over a number's 64 bits for a value that is a number).
// Two numbers of one text are two keys: the second is evaluated once
// more, to the same answer.
quint64 memoHash(const std::vector<QString>& values, const BuiltinTemplate::Numbers& numbers)
{
    quint64 h = 14695981039346656037ULL;
    if (!numbers.any) {
        for (const QString& v : values) {
            h = (h ^ static_cast<quint64>(v.size())) * 1099511628211ULL;
            for (const QChar c : v) h = (h ^ c.unicode()) * 1099511628211ULL;
        }
        return h;
    }
    for (size_t k = 0; k < values.size(); ++k) {
        if (k < numbers.pending.size() && numbers.pending[k] != 0) {
            quint64 bits = 0;
            static_assert(sizeof bits == sizeof(double));
            std::memcpy(&bits, &numbers.number[k], sizeof bits);
            h = (h ^ 0x10000u) * 1099511628211ULL;  // no text's length
            h = (h ^ bits) * 1099511628211ULL;
            continue;
        }
        const QString& v = values[k];
        h = (h ^ static_cast<quint64>(v.size())) * 1099511628211ULL;
        for (const QChar c : v) h = (h ^ c.unicode()) * 1099511628211ULL;
    }
    return h;
}
qint64 gTimeoutOverride = 0;

bool isVbs(const QString& lang) { return lang.compare(QLatin1String("VBScript"), Qt::CaseInsensitive) == 0; }

QString numberLines(const QString& text)
{
    const QStringList lines = splitLines(text);
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        out << QStringLiteral("%1 %2").arg(i + 1, 3, 10, QLatin1Char('0')).arg(lines[i]);
    return out.join(QStringLiteral("\r\n"));
}

bool numericText(const QString& v, double* out)
{
    const QString t = v.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    *out = t.toDouble(&ok);
    return ok;
}

class ScriptJudge final : public JudgeScript {
public:
    QString judge(int m, int d, qint32 s, Value* raw) override
    {
        QString expanded;
        return JudgeKinmuAnswer(1, m, d, s, raw, expanded);
    }
    QString judgeExpanded(int m, int d, qint32 s, Value* raw, QString& expanded) override
    {
        return JudgeKinmuAnswer(1, m, d, s, raw, expanded);
    }
    // A check asked about a candidate: the script and the built-ins read
    // that roster and problem (and the run's counters), not the loaded
    // model.
    QString judgeOn(const Problem& p, const Roster& r, int m, int d, qint32 s, Value* raw) override
    {
        QString expanded;
        return JudgeKinmuAnswer(1, m, d, s, raw, expanded, BuiltinSource{&p, &r, nullptr});
    }
    QString judgeInRun(const Problem& p, const Roster& r, const RunContext& ctx, int m, int d, qint32 s,
                       Value* raw) override
    {
        QString expanded;
        return JudgeKinmuAnswer(1, m, d, s, raw, expanded, BuiltinSource{&p, &r, &ctx});
    }
    void changeReach(const Problem& p, const Roster& r, int m, int d, qint32 before, qint32 after,
                     JudgeReach& out) override
    {
        out.own = out.others = 0;
        const QString& source = p.settings.UserScript;
        if (source.isEmpty() || p.settings.UserScriptLang.isEmpty()) return;  // nothing is ever refused
        if (!reachCalls_ || (reachCalls_->source().constData() != source.constData() && reachCalls_->source() != source))
            reachCalls_ = std::make_unique<BuiltinTemplate>(source);
        out = reachCalls_->changeReach(m, d, before, after, BuiltinSource{&p, &r, nullptr});
    }

private:
    // The calls of the script whose reach was last asked about.
    std::unique_ptr<BuiltinTemplate> reachCalls_;
};

ScriptJudge gJudge;

void showDebugDisplay(const QString& expanded)
{
    // the message window's remembered size, when a database is open
    int w = 0, h = 0;
    if (Cn().isOpen()) {
        w = static_cast<int>(cellInt(GetDt(QStringLiteral("T_設定値"), QStringLiteral("幅_MyMsgBox"), true)));
        h = static_cast<int>(cellInt(GetDt(QStringLiteral("T_設定値"), QStringLiteral("高_MyMsgBox"), true)));
    }
    const QString text = QStringLiteral("Ok:毎回停止\r\nCancel:以降、実行中の表示停止無し\r\n") + QString(25, u'-') +
                         QStringLiteral("\r\n\r\n") + expanded;
    const int a = MyMsgBox(text, btn::OkCancel, QStringLiteral("変換後のスクリプト"), w, h);
    if (a == answer::Cancel) ScriptDebugStop = false;
}

void watch(int m, int d, qint32 s, const QString& value, const QString& original,
           const std::function<const QString&()>& expandedText)
{
    if (UserScriptWatch.isEmpty()) return;
    QStringList f = UserScriptWatch.split(u',');
    while (f.size() < 4) f << QString();
    for (QString& x : f) x = x.trimmed();
    // an ID that is not a whole number matches nothing
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d{1,9}$"));
    if (!wholeNumber.match(f[0]).hasMatch()) return;
    const int idx = MemberIndexOfId(f[0].toInt());
    if (idx < 0 || idx != m) return;
    double day = 0;
    if (!numericText(f[1], &day) || day != d) return;
    if (!f[2].isEmpty()) {
        double sh = 0;
        if (!numericText(f[2], &sh) || sh != s) return;
    }
    if (!f[3].isEmpty()) {
        double want = 0, got = 0;
        if (!numericText(f[3], &want) || !numericText(value, &got) || want != got) return;
    }
    QString head = QStringLiteral("Watch式　") + UserScriptWatch + QStringLiteral("    ID:") + f[0].trimmed() +
                   QStringLiteral(" 日:") + QString::number(DayOfMonthOf(d));
    if (!f[2].isEmpty()) head += QStringLiteral(" 勤務:") + ShiftAbbr(s);
    if (!f[3].isEmpty()) head += QStringLiteral(" 戻り値:") + value;
    const QStringList lines = {
        QString(),
        head,
        QString(),
        QStringLiteral("割当勤務=") + ShiftAbbr(s) + QStringLiteral(" 戻り値=") + value +
            QStringLiteral("   以降の処理を「中止」しますか？"),
        QString(49, u'-'),
        QString(),
        QStringLiteral("実行時スクリプト"),
        QString(),
        numberLines(expandedText()),
        QString(),
        QString(44, u'-'),
        QString(),
        QStringLiteral("オリジナルスクリプト"),
        QString(),
        numberLines(original),
        QString(),
        QString(),
    };
    const int a = MyMsgBox(lines.join(QStringLiteral("\r\n")), btn::YesNo, QStringLiteral("スクリプト実行状況"), 600, 500,
                           0, QString(), -1, QString(), -1, QString(), -1, 1);
    if (a == answer::Yes) gFlags.StopFlag = true;
}

QString errorPath(const QString& language, const ScriptError& e, const QString& original, const QString& expanded)
{
    ScriptErr = ScriptErrInfo();
    ScriptErr.行 = e.line;
    ScriptErr.文字 = e.line > 0 ? e.column : 0;
    ScriptErr.コード = QString::number(e.number);
    ScriptErr.エラー = e.text;
    const ScriptReport r =
        BuildScriptReport(language, e.number, e.text, ScriptErr.行, ScriptErr.文字, original, expanded);
    MyMsgBox(r.text, btn::OkOnly, QStringLiteral("スクリプト実行結果"), 600, 400, 0, r.errorText, 255 /* RGB(255, 0, 0) */,
             r.lineText, r.lineText.isEmpty() ? -1 : 0xFF00FF /* RGB(255, 0, 255) */);
    return QStringLiteral("##Error##");
}

}  // namespace

ScriptReport BuildScriptReport(const QString& language, int number, const QString& description, int line,
                               int column, const QString& original, const QString& expanded)
{
    ScriptReport r;
    r.errorText = QStringLiteral("%1(x%2) %3").arg(number).arg(QString::number(number, 16).toUpper(), description);
    if (line > 0) r.errorText = QStringLiteral("%1行 %2文字目 \r\n").arg(line).arg(column) + r.errorText;
    const QString rule(34, QChar(0x2015));
    const QStringList items = {QStringLiteral("language: ") + language,
                               r.errorText,
                               rule,
                               numberLines(original),
                               QString(),
                               rule,
                               QString(),
                               QString(),
                               QStringLiteral(" 実行時のスクリプト内容"),
                               rule,
                               numberLines(expanded),
                               rule};
    r.text = items.join(QStringLiteral("\r\n"));
    if (line > 0) {
        const QString mark = QStringLiteral("\r\n") + QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0'));
        const qsizetype at = r.text.indexOf(mark);
        if (at >= 0) {
            qsizetype end = r.text.indexOf(QStringLiteral("\r\n"), at + 5);
            if (end < 0) end = r.text.size();
            r.lineText = r.text.mid(at, end - at) + QStringLiteral("\r\n");
        }
    }
    return r;
}

void ReleaseScriptCtl()
{
    if (gCtl && gCtl->js) gCtl->js->reset();
    gCtl.reset();
    ResetBuiltinErrorBoxes();
}

bool ScriptCtlExists() { return gCtl != nullptr; }

qint64 ScriptMemoHits() { return gCtl ? gCtl->memoHits : 0; }

void SetScriptMemo(bool on)
{
    gMemoOn = on;
    if (!on && gCtl) gCtl->memo.clear();
}

void InstallJudgeScript()
{
    SetJudgeScript(&gJudge);
    RegisterWorkFormUnloader("ScriptCtl", [] { ReleaseScriptCtl(); });
}

void SetScriptTimeoutMs(qint64 ms) { gTimeoutOverride = ms; }

void SetJavaScriptLimits(qint64 memoryBytes, qint64 graceMs)
{
    jsHost().setMemoryLimit(memoryBytes > 0 ? memoryBytes : JsHost::kMemoryLimitBytes);
    jsHost().setGraceMs(graceMs > 0 ? graceMs : 500);
}

qint64 ScriptTimeoutMs()
{
    if (gTimeoutOverride > 0) return gTimeoutOverride;
    const ConfTxt conf = ConfTxt::read(InProgramFolder(QStringLiteral("Conf.txt")));
    bool ok = false;
    const double sec = conf.value(QStringLiteral("scripttimeout")).trimmed().toDouble(&ok);
    if (!ok || !(sec > 0) || sec > 3600) return 5000;
    return static_cast<qint64>(sec * 1000);
}

QString JudgeFunctionName(const QString& script)
{
    static const QRegularExpression re(QStringLiteral("\\bfunction[ \\t]+([^\\s(){};,'\"]+)[ \\t]*\\("),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch mt = re.match(script);
    return mt.hasMatch() ? mt.captured(1).trimmed() : QString();
}

namespace {

// ---------------------------------------------------------- JavaScript
// The script text read as tokens, as the language reads it: comments and
// blanks with every line terminator it knows (LF, CR, U+2028, U+2029),
// numbers whole (decimal with fraction and exponent, hex, octal and binary
// written with 0x, 0o, 0b; "1..x" is the number 1. and a member), names
// with their \u escapes read, texts and template literals, regular
// expression literals told from a division by the token before them. What
// cannot be read for sure refuses the whole text (jsTokens gives false): a
// character the language takes for no token, an escape that does not stand
// for a name's character, an escaped reserved word, a number run into a
// name or written with a leading zero, a template literal with a
// substitution, a line break in a text or a regular expression, brackets
// that do not pair, a "/" after "}" or "++" or a name that may be a
// keyword or not (of, let, yield, await), a "/" that begins a line (where
// the line break ends the statement before it, as after break, continue,
// their label or a name declared without a value, it begins a regular
// expression, elsewhere it divides), a built-in call inside a block
// comment. Such texts still run, expanded at every evaluation.
struct JsToken {
    enum Kind { Name, Number, Text, Punct, Slot, Regex } kind = Punct;
    QStringView text;  // as written in the text
    QString name;      // a name's characters with its escapes read; null when it has none
    bool lineBefore = false;  // a line break between it and the token before
    QStringView word() const { return name.isNull() ? text : QStringView(name); }
};

constexpr char16_t kSlotFirst = BuiltinTemplate::kSlotFirst;

bool jsLineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }
// white space other than line terminators
bool jsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == QChar(0xFEFF) ||
           c.category() == QChar::Separator_Space;
}
bool jsIdentStart(char32_t c)
{
    if (c < 128) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter:
        return true;
    default:
        return false;
    }
}
bool jsIdentChar(char32_t c)
{
    if (jsIdentStart(c) || (c >= u'0' && c <= u'9') || c == 0x200C || c == 0x200D) return true;
    if (c < 128) return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}
bool jsIdentStart(QChar c) { return jsIdentStart(char32_t{c.unicode()}); }
bool jsIdentChar(QChar c) { return jsIdentChar(char32_t{c.unicode()}); }
bool jsDigit(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (base == 16) return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    return u >= u'0' && u < u'0' + base;
}

// The reserved words: none may be written with an escape.
bool jsReserved(QStringView w)
{
    static const QSet<QString> words = {
        QStringLiteral("await"),    QStringLiteral("break"),     QStringLiteral("case"),       QStringLiteral("catch"),
        QStringLiteral("class"),    QStringLiteral("const"),     QStringLiteral("continue"),   QStringLiteral("debugger"),
        QStringLiteral("default"),  QStringLiteral("delete"),    QStringLiteral("do"),         QStringLiteral("else"),
        QStringLiteral("enum"),     QStringLiteral("export"),    QStringLiteral("extends"),    QStringLiteral("false"),
        QStringLiteral("finally"),  QStringLiteral("for"),       QStringLiteral("function"),   QStringLiteral("if"),
        QStringLiteral("import"),   QStringLiteral("in"),        QStringLiteral("instanceof"), QStringLiteral("new"),
        QStringLiteral("null"),     QStringLiteral("return"),    QStringLiteral("super"),      QStringLiteral("switch"),
        QStringLiteral("this"),     QStringLiteral("throw"),     QStringLiteral("true"),       QStringLiteral("try"),
        QStringLiteral("typeof"),   QStringLiteral("var"),       QStringLiteral("void"),       QStringLiteral("while"),
        QStringLiteral("with"),     QStringLiteral("yield"),     QStringLiteral("let"),        QStringLiteral("static"),
        QStringLiteral("implements"), QStringLiteral("interface"), QStringLiteral("package"),  QStringLiteral("private"),
        QStringLiteral("protected"), QStringLiteral("public")};
    return words.contains(w.toString());
}

// The names after which an expression starts: a "/" there begins a
// regular expression, a "[" an array.
bool jsBeforeExpression(QStringView w)
{
    static const QSet<QString> words = {QStringLiteral("return"), QStringLiteral("typeof"), QStringLiteral("instanceof"),
                                        QStringLiteral("in"),     QStringLiteral("new"),    QStringLiteral("delete"),
                                        QStringLiteral("void"),   QStringLiteral("throw"),  QStringLiteral("case"),
                                        QStringLiteral("do"),     QStringLiteral("else")};
    return words.contains(w.toString());
}

// A name at s[i]: its end and, when it holds escapes, its characters.
// False for an escape that is not \uXXXX or \u{X} or does not stand for a
// character of a name there.
bool jsName(const QString& s, qsizetype& i, QString* decoded)
{
    const qsizetype n = s.size();
    const qsizetype st = i;
    const auto hex = [&](qsizetype j) {
        const char16_t u = s[j].unicode();
        return static_cast<char32_t>(u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10);
    };
    QString w;
    bool escaped = false;
    while (i < n) {
        char32_t c = s[i].unicode();
        qsizetype next = i + 1;
        const bool escape = c == u'\\';
        if (escape) {
            if (i + 1 >= n || s[i + 1] != u'u') return false;
            qsizetype j = i + 2;
            char32_t v = 0;
            if (j < n && s[j] == u'{') {
                const qsizetype from = ++j;
                for (; j < n && jsDigit(s[j], 16); ++j) {
                    v = v * 16 + hex(j);
                    if (v > 0x10FFFF) return false;
                }
                if (j == from || j >= n || s[j] != u'}') return false;
                ++j;
            } else {
                for (int k = 0; k < 4; ++k, ++j) {
                    if (j >= n || !jsDigit(s[j], 16)) return false;
                    v = v * 16 + hex(j);
                }
            }
            if (QChar::isSurrogate(v)) return false;
            c = v;
            next = j;
            escaped = true;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            next = i + 2;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
        if (!(i == st ? jsIdentStart(c) : jsIdentChar(c))) {
            if (escape || QChar::requiresSurrogates(c)) return false;
            break;
        }
        if (QChar::requiresSurrogates(c)) {
            w += QChar(QChar::highSurrogate(c));
            w += QChar(QChar::lowSurrogate(c));
        } else {
            w += QChar(static_cast<char16_t>(c));
        }
        i = next;
    }
    if (i == st) return false;
    if (escaped) {
        if (jsReserved(w)) return false;
        *decoded = w;
    }
    return true;
}

// A number at s[i] (a digit, or "." and a digit): false for one the
// language reads otherwise than here or not at all.
bool jsNumber(const QString& s, qsizetype& i)
{
    const qsizetype n = s.size();
    const auto digits = [&](int base) {
        const qsizetype st = i;
        while (i < n && jsDigit(s[i], base)) ++i;
        return i > st;
    };
    if (s[i] == u'0' && i + 1 < n && QStringView(u"xXoObB").contains(s[i + 1])) {
        const char16_t b = s[i + 1].toLower().unicode();
        i += 2;
        if (!digits(b == u'x' ? 16 : b == u'o' ? 8 : 2)) return false;
    } else {
        if (s[i] == u'0' && i + 1 < n && jsDigit(s[i + 1], 10)) return false;  // 0777, 08
        digits(10);
        if (i < n && s[i] == u'.') {
            ++i;
            digits(10);
        }
        if (i < n && (s[i] == u'e' || s[i] == u'E')) {
            ++i;
            if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
            if (!digits(10)) return false;
        }
    }
    // 1n, 1_000, 3in: not read
    return !(i < n && (s[i] == u'\\' || jsIdentChar(s[i]) || QChar::isSurrogate(s[i].unicode())));
}

bool jsTokens(const QString& s, std::vector<JsToken>& out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool line = false;
    static const char16_t* const kLong[] = {u">>>=", u"===", u"!==", u"**=", u"<<=", u">>=", u">>>", u"&&=", u"||=",
                                            u"?\?=", u"...", u"==",  u"!=",  u"<=",  u">=",  u"&&",  u"||",  u"?\?",
                                            u"++",  u"--",  u"+=",  u"-=",  u"*=",  u"/=",  u"%=",  u"&=",  u"|=",
                                            u"^=",  u"**",  u"<<",  u">>",  u"=>",  u"?."};
    const size_t first = out.size();
    // the open brackets, and the "(" of the last ")" read
    std::vector<size_t> open;
    size_t lastOpener = 0;
    // "/" after the last token: 1 a regular expression, 0 a division, -1
    // not known for sure
    const auto regexAfter = [&]() -> int {
        if (out.size() == first) return 1;
        const JsToken& p = out.back();
        switch (p.kind) {
        case JsToken::Number:
        case JsToken::Text:
        case JsToken::Slot:
        case JsToken::Regex:
            return 0;
        case JsToken::Name: {
            const bool member = out.size() - first >= 2 && out[out.size() - 2].kind == JsToken::Punct &&
                                (out[out.size() - 2].text == u"." || out[out.size() - 2].text == u"?.");
            if (member) return 0;
            const QStringView w = p.word();
            if (jsBeforeExpression(w)) return 1;
            if (w == u"of" || w == u"let" || w == u"yield" || w == u"await") return -1;
            return 0;
        }
        case JsToken::Punct:
            if (p.text == u"]") return 0;
            if (p.text == u"}" || p.text == u"++" || p.text == u"--") return -1;
            if (p.text == u")") {
                // the end of the head of if, while, for, with
                if (lastOpener <= first) return 0;
                const JsToken& before = out[lastOpener - 1];
                const bool member = lastOpener - first >= 2 && out[lastOpener - 2].kind == JsToken::Punct &&
                                    (out[lastOpener - 2].text == u"." || out[lastOpener - 2].text == u"?.");
                if (before.kind != JsToken::Name || member) return 0;
                const QStringView w = before.word();
                return w == u"if" || w == u"while" || w == u"for" || w == u"with" ? 1 : 0;
            }
            return 1;
        }
        return -1;
    };
    while (i < n) {
        const QChar c = s[i];
        if (jsLineEnd(c)) {
            line = true;
            ++i;
            continue;
        }
        if (jsBlank(c)) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            while (i < n && !jsLineEnd(s[i])) ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) return false;
            for (qsizetype j = i; j < end; ++j) {
                if (jsLineEnd(s[j])) line = true;
                else if (BuiltinTemplate::isSlot(s[j])) return false;
            }
            i = end + 2;
            continue;
        }
        JsToken t;
        t.lineBefore = line;
        line = false;
        const qsizetype st = i;
        if (BuiltinTemplate::isSlot(c)) {
            t.kind = JsToken::Slot;
            ++i;
        } else if (jsIdentStart(c) || c == u'\\' || c.isHighSurrogate()) {
            if (!jsName(s, i, &t.name)) return false;
            t.kind = JsToken::Name;
        } else if ((c >= u'0' && c <= u'9') || (c == u'.' && i + 1 < n && jsDigit(s[i + 1], 10))) {
            if (!jsNumber(s, i)) return false;
            t.kind = JsToken::Number;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            ++i;
            while (i < n && s[i] != c) {
                if (s[i] == u'\\') {
                    // an escape; \ CR LF continues the line
                    i += i + 2 < n && s[i + 1] == u'\r' && s[i + 2] == u'\n' ? 3 : 2;
                    continue;
                }
                if (c == u'`' && s[i] == u'$' && i + 1 < n && s[i + 1] == u'{') return false;
                if (c != u'`' && (s[i] == u'\n' || s[i] == u'\r')) return false;
                ++i;
            }
            if (i >= n) return false;
            ++i;
            t.kind = JsToken::Text;
        } else if (c == u'/' && t.lineBefore) {
            return false;
        } else if (const int regex = c == u'/' ? regexAfter() : 0; regex != 0) {
            if (regex < 0) return false;
            bool inClass = false;
            for (++i;; ++i) {
                if (i >= n || jsLineEnd(s[i])) return false;
                if (s[i] == u'\\') {
                    if (++i >= n || jsLineEnd(s[i])) return false;
                } else if (s[i] == u'[') {
                    inClass = true;
                } else if (s[i] == u']') {
                    inClass = false;
                } else if (s[i] == u'/' && !inClass) {
                    break;
                }
            }
            ++i;
            while (i < n && jsIdentChar(s[i])) ++i;
            if (i < n && (s[i] == u'\\' || QChar::isSurrogate(s[i].unicode()))) return false;
            t.kind = JsToken::Regex;
        } else {
            t.kind = JsToken::Punct;
            qsizetype len = 0;
            for (const char16_t* op : kLong) {
                const qsizetype l = static_cast<qsizetype>(std::char_traits<char16_t>::length(op));
                if (QStringView(s).mid(i, l) == QStringView(op, l)) {
                    len = l;
                    break;
                }
            }
            // "?.5" is "?" and ".5"
            if (len == 2 && c == u'?' && s[i + 1] == u'.' && i + 2 < n && jsDigit(s[i + 2], 10)) len = 1;
            if (len == 0) {
                if (!QStringView(u"{}()[];,<>+-*/%&|^!~?:=.").contains(c)) return false;
                len = 1;
            }
            if (c == u'(' || c == u'[' || c == u'{') {
                open.push_back(out.size());
            } else if (c == u')' || c == u']' || c == u'}') {
                static const char16_t pairs[] = {u'(', u')', u'[', u']', u'{', u'}'};
                if (open.empty()) return false;
                const char16_t o = out[open.back()].text[0].unicode();
                bool paired = false;
                for (int k = 0; k < 6; k += 2) paired = paired || (o == pairs[k] && c == pairs[k + 1]);
                if (!paired) return false;
                lastOpener = open.back();
                open.pop_back();
            }
            i += len;
        }
        t.text = QStringView(s).mid(st, i - st);
        out.push_back(std::move(t));
    }
    return open.empty();
}

// An assignment operator: =, +=, ... ??=
bool jsAssignment(QStringView op)
{
    static const QSet<QString> ops = {
        QStringLiteral("="),   QStringLiteral("+="),  QStringLiteral("-="),  QStringLiteral("*="),
        QStringLiteral("/="),  QStringLiteral("%="),  QStringLiteral("**="), QStringLiteral("<<="),
        QStringLiteral(">>="), QStringLiteral(">>>="), QStringLiteral("&="), QStringLiteral("|="),
        QStringLiteral("^="),  QStringLiteral("&&="), QStringLiteral("||="), QStringLiteral("?\?=")};
    return ops.contains(op.toString());
}

// Whether the token k (a "[" or a "(") follows a value, and so reads a
// member or makes a call, rather than starting an array or a group.
bool jsAfterValue(const std::vector<JsToken>& tk, size_t k)
{
    if (k == 0) return false;
    const JsToken& p = tk[k - 1];
    const bool member = k >= 2 && tk[k - 2].kind == JsToken::Punct && (tk[k - 2].text == u"." || tk[k - 2].text == u"?.");
    switch (p.kind) {
    case JsToken::Punct:
        return p.text == u")" || p.text == u"]" || p.text == u"?.";
    case JsToken::Name:
        return member || !jsBeforeExpression(p.word());
    default:
        return true;
    }
}

// The constant text of a JavaScript script: each outermost built-in call a
// reference to the value passed for it (__rostarioV[k]), the script's
// functions defined once in the helper and called through a wrapper that
// takes the values. Only for a text that is function declarations alone
// (its top-level statements would otherwise run once instead of at every
// evaluation), read whole by jsTokens, with each call in code (outside
// texts, template literals, regular expressions and block comments) and
// not the name of a member or of an object literal's member.
QString jsConstantText(const BuiltinTemplate& t, const QString& functionName)
{
    const QString& s = t.constant();
    if (s.contains(QStringLiteral("__rostario"))) return QString();
    std::vector<JsToken> tk;
    if (!jsTokens(s, tk)) return QString();
    const auto is = [&](size_t k, QStringView what) {
        return k < tk.size() && tk[k].kind == JsToken::Punct && tk[k].text == what;
    };
    const auto name = [&](size_t k) { return k < tk.size() && tk[k].kind == JsToken::Name; };
    const auto hasSlot = [](QStringView v) {
        for (const QChar c : v)
            if (BuiltinTemplate::isSlot(c)) return true;
        return false;
    };
    QString out;
    out.reserve(s.size() + 16 * static_cast<qsizetype>(t.sites().size()) + 200);
    qsizetype copied = 0;  // the characters of s written to out
    QSet<QString> declared;
    for (size_t k = 0; k < tk.size();) {
        // function NAME ( params ) { body }
        if (!name(k) || tk[k].word() != u"function" || !name(k + 1) || !is(k + 2, u"(")) return QString();
        declared.insert(tk[k + 1].word().toString());
        k += 3;
        while (!is(k, u")")) {
            if (!name(k)) return QString();
            ++k;
            if (is(k, u",") && name(k + 1)) ++k;
            else if (!is(k, u")")) return QString();
        }
        if (!is(++k, u"{")) return QString();
        // the brackets open around the token, each with the number of
        // calls met before it
        std::vector<std::pair<size_t, int>> open;
        int calls = 0;
        for (; k < tk.size(); ++k) {
            const JsToken& x = tk[k];
            if (x.kind == JsToken::Punct) {
                if (x.text == u"(" || x.text == u"[" || x.text == u"{") {
                    open.emplace_back(k, calls);
                } else if (x.text == u")" || x.text == u"]" || x.text == u"}") {
                    const auto [o, before] = open.back();
                    open.pop_back();
                    // a call in a pattern assigned to: [曜日()] = x, for ({a: 曜日()} of x)
                    const bool target = (k + 1 < tk.size() && tk[k + 1].kind == JsToken::Punct &&
                                         jsAssignment(tk[k + 1].text)) ||
                                        (name(k + 1) && tk[k + 1].word() == u"of");
                    if (calls > before && target && (tk[o].text == u"{" || !jsAfterValue(tk, o))) return QString();
                    if (open.empty()) break;  // the body's end
                }
                continue;
            }
            if (x.kind == JsToken::Text || x.kind == JsToken::Regex) {
                if (hasSlot(x.text)) return QString();
                continue;
            }
            if (x.kind == JsToken::Name && x.word().startsWith(u"__rostario")) return QString();
            if (x.kind != JsToken::Slot) continue;
            ++calls;
            // a.曜日(), { 曜日(): x }
            if (is(k - 1, u".") || is(k - 1, u"?.")) return QString();
            if (is(k + 1, u":") && (is(k - 1, u"{") || is(k - 1, u","))) return QString();
            // assigned to, or deleted: 曜日() = 1, 曜日()++, delete 曜日() (the
            // constant text's reference could be, the value cannot)
            if ((k + 1 < tk.size() && tk[k + 1].kind == JsToken::Punct &&
                 (jsAssignment(tk[k + 1].text) || tk[k + 1].text == u"++" || tk[k + 1].text == u"--")) ||
                is(k - 1, u"++") || is(k - 1, u"--") || (name(k - 1) && tk[k - 1].word() == u"delete"))
                return QString();
            const qsizetype at = x.text.data() - s.constData();
            out += QStringView(s).mid(copied, at - copied);
            out += QStringLiteral("__rostarioV[%1]").arg(x.text[0].unicode() - kSlotFirst);
            copied = at + 1;
        }
        if (k >= tk.size()) return QString();
        ++k;
    }
    if (!declared.contains(functionName)) return QString();
    out += QStringView(s).mid(copied);
    out += QStringLiteral("\nvar __rostarioV = [];\nfunction __rostarioReady() { return 1; }\n"
                          "function __rostarioJudge() { __rostarioV = arguments; return %1(); }\n")
               .arg(functionName);
    return out;
}

// A value text as the JavaScript literal it stands for: a number without
// sign, true, false, or a plain double-quoted string. False otherwise.
bool jsLiteral(const QString& text, Value* out)
{
    if (text == u"true" || text == u"false") {
        *out = Value(text == u"true");
        return true;
    }
    const qsizetype n = text.size();
    if (n >= 2 && text[0] == u'"' && text[n - 1] == u'"') {
        for (qsizetype i = 1; i + 1 < n; ++i) {
            const QChar c = text[i];
            if (c == u'"' || c == u'\\' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
                return false;
        }
        *out = Value(text.mid(1, n - 2));
        return true;
    }
    static const QRegularExpression number(QStringLiteral("^(?:0|[1-9][0-9]*)(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?$"));
    if (n == 0 || n > 40 || !number.match(text).hasMatch()) return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) return false;
    *out = Value(v);
    return true;
}

// The last token of the statement that begins at token j of a function
// body whose closing brace is token `to` (partner: each bracket's
// partner), read as the language reads it, or an earlier token: an
// expression, a declaration, a return and the like are taken to end at the
// first line break, where the language may run them on; and an object
// literal's closing brace ends them. Whatever a statement holds after the
// token returned is taken to lie outside it. tk.size() for a statement not
// read for sure (one that cannot begin there, a do without its while,
// statements nested too deep).
size_t jsStatementEnd(const std::vector<JsToken>& tk, const std::vector<size_t>& partner, size_t j, size_t to,
                      int depth = 0)
{
    const size_t none = tk.size();
    if (j >= to || depth > 64) return none;
    const auto is = [&](size_t k, QStringView what) { return k < to && tk[k].kind == JsToken::Punct && tk[k].text == what; };
    const auto word = [&](size_t k, QStringView what) {
        return k < to && tk[k].kind == JsToken::Name && tk[k].name.isNull() && tk[k].text == what;
    };
    const auto statement = [&](size_t k) { return jsStatementEnd(tk, partner, k, to, depth + 1); };
    if (is(j, u"{")) return partner[j];
    if (is(j, u";")) return j;
    if (word(j, u"for") || word(j, u"while")) return is(j + 1, u"(") ? statement(partner[j + 1] + 1) : none;
    if (word(j, u"if")) {
        if (!is(j + 1, u"(")) return none;
        const size_t end = statement(partner[j + 1] + 1);
        return end != none && word(end + 1, u"else") ? statement(end + 2) : end;
    }
    if (word(j, u"do")) {
        const size_t end = statement(j + 1);
        return end != none && word(end + 1, u"while") && is(end + 2, u"(") ? partner[end + 2] : none;
    }
    if (word(j, u"switch")) {
        if (!is(j + 1, u"(")) return none;
        const size_t body = partner[j + 1] + 1;
        return is(body, u"{") ? partner[body] : none;
    }
    if (word(j, u"try")) {
        if (!is(j + 1, u"{")) return none;
        size_t end = partner[j + 1];
        if (word(end + 1, u"catch")) {
            size_t k = end + 2;
            if (is(k, u"(")) k = partner[k] + 1;
            if (!is(k, u"{")) return none;
            end = partner[k];
        }
        if (word(end + 1, u"finally")) {
            if (!is(end + 2, u"{")) return none;
            end = partner[end + 2];
        }
        return end;
    }
    for (const QStringView w : {u"else", u"catch", u"finally", u"case", u"default", u"function", u"class", u"with"})
        if (word(j, w)) return none;
    // a label
    if (tk[j].kind == JsToken::Name && is(j + 1, u":")) return statement(j + 2);
    for (size_t k = j; k < to; ++k) {
        if (k > j && tk[k].lineBefore) return k - 1;
        const JsToken& t = tk[k];
        if (t.kind != JsToken::Punct) continue;
        if (t.text == u";") return k;
        if (t.text == u"{") return partner[k];
        if (t.text == u"(" || t.text == u"[") {
            k = partner[k];
            continue;
        }
        // the end of the block around the statement
        if (t.text == u")" || t.text == u"]" || t.text == u"}") return k > j ? k - 1 : none;
    }
    return to - 1;
}

// Whether the functions of a JavaScript constant text (function
// declarations alone, as jsConstantText takes them) give their value from
// the values of the slots alone. Checked on the tokens, strictly: each
// name a function reads is its own (a parameter, or a variable where its
// declaration reaches: var the whole function, let and const their block
// or their for statement, a catch's name its block), another function of
// the text that it calls, or a global of a short list that holds nothing a
// script could change (Math without random, Number, String, Boolean,
// parseInt, parseFloat, isNaN, isFinite), called or with a member that is
// called or a constant (Math.PI). No function of the text is taken as a
// value, nothing but a variable of its own is assigned to, a member of any
// value is only called (or is a length: a method taken as a value may be
// one the helper shares between evaluations, [].push), no member reaches a
// prototype, a constructor or the caller, and a member by a computed name
// is only an index written as a number. Anything else (this, arguments,
// nested functions, object literals with names, destructuring, regular
// expressions, a text jsTokens cannot read for sure) fails the check.
bool jsSlotsOnly(const QString& text)
{
    std::vector<JsToken> tk;
    if (!jsTokens(text, tk)) return false;
    const size_t count = tk.size();
    const auto is = [&](size_t k, QStringView what) {
        return k < count && tk[k].kind == JsToken::Punct && tk[k].text == what;
    };
    const auto name = [&](size_t k) { return k < count && tk[k].kind == JsToken::Name; };
    const auto member = [&](size_t k) { return k > 0 && (is(k - 1, u".") || is(k - 1, u"?.")); };
    const auto closing = [&](size_t k) { return is(k, u")") || is(k, u"]") || is(k, u"}"); };
    // the "(" of a for statement's head
    const auto forHead = [&](size_t p) { return is(p, u"(") && name(p - 1) && !member(p - 1) && tk[p - 1].word() == u"for"; };
    // a token a statement may end with, so that a line break after it may
    // end the statement: a value's last (a name, a number, a text, a slot,
    // a closing bracket, a postfix ++ or --)
    const auto endsValue = [&](size_t k) {
        return tk[k].kind != JsToken::Punct || closing(k) || is(k, u"++") || is(k, u"--");
    };
    // each bracket's partner, and the innermost bracket open around each
    // token (count where none is); jsTokens paired them
    std::vector<size_t> partner(count, count), around(count, count);
    {
        std::vector<size_t> open;
        for (size_t k = 0; k < count; ++k) {
            if (closing(k)) {
                partner[k] = open.back();
                partner[open.back()] = k;
                open.pop_back();
            }
            around[k] = open.empty() ? count : open.back();
            if (is(k, u"(") || is(k, u"[") || is(k, u"{")) open.push_back(k);
        }
    }
    // the functions: name, parameters, body
    struct Fn {
        QSet<QString> params;
        size_t from = 0, to = 0;  // the body's tokens, braces excluded
    };
    std::vector<Fn> fns;
    QSet<QString> fnNames;
    for (size_t k = 0; k < count;) {
        if (!name(k) || tk[k].word() != u"function" || !name(k + 1) || !is(k + 2, u"(")) return false;
        fnNames.insert(tk[k + 1].word().toString());
        Fn f;
        k += 3;
        while (!is(k, u")")) {
            if (!name(k)) return false;
            f.params.insert(tk[k].word().toString());
            ++k;
            if (is(k, u",")) ++k;
        }
        if (!is(k + 1, u"{")) return false;
        f.from = k + 2;
        f.to = partner[k + 1];
        k = f.to + 1;
        fns.push_back(std::move(f));
    }
    static const QSet<QString> keywords = {
        QStringLiteral("var"),     QStringLiteral("let"),      QStringLiteral("const"),   QStringLiteral("if"),
        QStringLiteral("else"),    QStringLiteral("return"),   QStringLiteral("for"),     QStringLiteral("while"),
        QStringLiteral("do"),      QStringLiteral("break"),    QStringLiteral("continue"), QStringLiteral("switch"),
        QStringLiteral("case"),    QStringLiteral("default"),  QStringLiteral("true"),    QStringLiteral("false"),
        QStringLiteral("null"),    QStringLiteral("undefined"), QStringLiteral("typeof"), QStringLiteral("NaN"),
        QStringLiteral("Infinity"), QStringLiteral("in"),      QStringLiteral("instanceof"),
        QStringLiteral("void"),    QStringLiteral("try"),      QStringLiteral("catch"),   QStringLiteral("finally"),
        QStringLiteral("throw"),   QStringLiteral("new")};
    static const QSet<QString> globals = {QStringLiteral("Math"),     QStringLiteral("Number"),
                                          QStringLiteral("String"),   QStringLiteral("Boolean"),
                                          QStringLiteral("parseInt"), QStringLiteral("parseFloat"),
                                          QStringLiteral("isNaN"),    QStringLiteral("isFinite")};
    // the members of those globals that are numbers no script can change
    static const QSet<QString> constants = {
        QStringLiteral("Math.E"),           QStringLiteral("Math.LN10"),         QStringLiteral("Math.LN2"),
        QStringLiteral("Math.LOG10E"),      QStringLiteral("Math.LOG2E"),        QStringLiteral("Math.PI"),
        QStringLiteral("Math.SQRT1_2"),     QStringLiteral("Math.SQRT2"),        QStringLiteral("Number.EPSILON"),
        QStringLiteral("Number.MAX_SAFE_INTEGER"), QStringLiteral("Number.MAX_VALUE"), QStringLiteral("Number.MIN_SAFE_INTEGER"),
        QStringLiteral("Number.MIN_VALUE"), QStringLiteral("Number.NaN"),        QStringLiteral("Number.NEGATIVE_INFINITY"),
        QStringLiteral("Number.POSITIVE_INFINITY")};
    static const QSet<QString> hidden = {
        QStringLiteral("constructor"),      QStringLiteral("prototype"),        QStringLiteral("__proto__"),
        QStringLiteral("__defineGetter__"), QStringLiteral("__defineSetter__"), QStringLiteral("__lookupGetter__"),
        QStringLiteral("__lookupSetter__"), QStringLiteral("caller"),           QStringLiteral("callee"),
        QStringLiteral("arguments"),        QStringLiteral("random")};
    for (const Fn& f : fns) {
        // the function's own names, each with the tokens it is declared
        // over (outside them the name is the global's)
        struct Scope {
            size_t from, to;
        };
        QHash<QString, std::vector<Scope>> own;
        for (const QString& p : f.params) own[p].push_back({f.from, f.to});
        const auto isOwn = [&](QStringView w, size_t k) {
            const auto it = own.constFind(w.toString());
            if (it == own.cend()) return false;
            for (const Scope& sc : *it)
                if (k >= sc.from && k <= sc.to) return true;
            return false;
        };
        // where a let or const at k reaches: false where not read for sure
        const auto blockOf = [&](size_t k, Scope* sc) {
            const size_t p = around[k];
            if (p == f.from - 1) {
                *sc = {f.from, f.to};
                return true;
            }
            if (is(p, u"{")) {
                *sc = {p, partner[p]};
                return true;
            }
            if (!forHead(p)) return false;
            // for (let ...) and its statement (where the statement is read
            // as ending sooner than it may, a use after that is refused)
            const size_t end = jsStatementEnd(tk, partner, partner[p] + 1, f.to);
            if (end == count) return false;
            *sc = {p, end};
            return true;
        };
        for (size_t k = f.from; k < f.to; ++k) {
            if (!name(k) || member(k)) continue;
            const QStringView w = tk[k].word();
            if (w == u"catch" && is(k + 1, u"(")) {
                if (!name(k + 2) || !is(k + 3, u")") || !is(k + 4, u"{")) return false;
                own[tk[k + 2].word().toString()].push_back({k + 2, partner[k + 4]});
                continue;
            }
            if (w != u"var" && w != u"let" && w != u"const") continue;
            if (!name(k + 1)) return false;  // destructuring
            Scope sc{f.from, f.to};
            if (w != u"var" && !blockOf(k, &sc)) return false;
            own[tk[k + 1].word().toString()].push_back(sc);
            int depth = 0;
            for (size_t j = k + 2; j < f.to; ++j) {
                const JsToken& t = tk[j];
                // a line break ends the declaration unless it certainly runs
                // on: into a ",", or after a punctuator that awaits an operand
                if (depth == 0 && t.lineBefore && !is(j, u",") && endsValue(j - 1)) break;
                if (t.kind == JsToken::Punct) {
                    if (t.text == u"(" || t.text == u"[" || t.text == u"{") ++depth;
                    else if (t.text == u")" || t.text == u"]" || t.text == u"}") {
                        if (--depth < 0) break;
                    } else if (depth == 0 && t.text == u";") break;
                    else if (depth == 0 && t.text == u",") {
                        if (!name(j + 1)) return false;
                        own[tk[j + 1].word().toString()].push_back(sc);
                        ++j;
                        continue;
                    }
                }
            }
        }
        for (size_t k = f.from; k < f.to; ++k) {
            const JsToken& t = tk[k];
            if (t.kind == JsToken::Regex) return false;
            if (t.kind == JsToken::Punct) {
                if (t.text == u"=>") return false;
                // a member by a computed name (x[...] after a value): only
                // an index written as a number, as a name could reach a
                // constructor or a prototype
                if (t.text == u"[") {
                    if (is(k - 1, u"}")) return false;  // a block's or an object's end: not told apart
                    if (jsAfterValue(tk, k) && !(k + 2 < f.to && tk[k + 1].kind == JsToken::Number && is(k + 2, u"]")))
                        return false;
                }
                const bool incr = t.text == u"++" || t.text == u"--";
                if (jsAssignment(t.text) || incr) {
                    // the target: a name of the function's own, not a member
                    // (x++ after it, ++x before it; a ++ that begins a line
                    // is the next name's)
                    const bool before = !(incr && t.lineBefore) && name(k - 1) && !member(k - 1) &&
                                        isOwn(tk[k - 1].word(), k - 1);
                    const bool after = incr && name(k + 1) && isOwn(tk[k + 1].word(), k + 1) && !is(k + 2, u".") &&
                                       !is(k + 2, u"[") && !is(k + 2, u"?.");
                    if (!before && !after) return false;
                }
                continue;
            }
            if (t.kind != JsToken::Name) continue;
            const QString w = t.word().toString();
            if (member(k)) {
                // called, or a length
                if (hidden.contains(w) || !(is(k + 1, u"(") || w == u"length")) return false;
                continue;
            }
            if (isOwn(w, k)) continue;
            if (fnNames.contains(w)) {
                if (!is(k + 1, u"(")) return false;
                continue;
            }
            if (keywords.contains(w)) continue;
            // of: the keyword in for (x of ...) and for (var x of ...),
            // elsewhere a name like any other
            if (w == u"of" && name(k - 1) && !member(k - 1) &&
                (forHead(k - 2) ||
                 (forHead(k - 3) && name(k - 2) &&
                  (tk[k - 2].word() == u"var" || tk[k - 2].word() == u"let" || tk[k - 2].word() == u"const"))))
                continue;
            if (globals.contains(w)) {
                if (is(k + 1, u"(")) continue;
                // Global.member called, or Global.CONSTANT read
                if (!is(k + 1, u".") || !name(k + 2) || hidden.contains(tk[k + 2].word().toString())) return false;
                if (!is(k + 3, u"(")) {
                    if (!constants.contains(w + u'.' + tk[k + 2].word().toString())) return false;
                    const size_t after = k + 3;
                    if (is(after, u".") || is(after, u"?.") || is(after, u"[") || is(after, u"++") || is(after, u"--") ||
                        (after < count && tk[after].kind == JsToken::Punct && jsAssignment(tk[after].text)))
                        return false;
                }
                k += 2;
                continue;
            }
            return false;
        }
    }
    return !fns.empty();
}

// The call of the helper with arguments where the helper has it; false
// (and nothing called) where it has not.
template <typename Host>
bool callInHelper(Host& host, const QString& text, const QString& name, const std::vector<Value>& args,
                  QString* shown, ScriptError* err)
{
    if constexpr (requires(Host& h) {
                      h.call(QString(), QString(), std::vector<Value>(), static_cast<Value*>(nullptr),
                             static_cast<QString*>(nullptr));
                  }) {
        *err = host.call(text, name, args, nullptr, shown);
        return true;
    } else {
        (void)host, (void)text, (void)name, (void)args, (void)shown, (void)err;
        return false;
    }
}

// The expanded text of the last evaluation when it was left to be made.
QString pendingText()
{
    if (!gCtl || !gCtl->textPending || !gCtl->calls) return QString();
    BuiltinTemplate::formatNumbers(gCtl->values, gCtl->numbers);
    return gCtl->calls->expand(gCtl->values);
}

// Whether the memo's entry is the key of the evaluation's values.
bool sameKey(const ScriptControl::Memo& e, const ScriptControl& ctl)
{
    if (!ctl.numbers.any && e.pending.empty()) return e.key == ctl.values;
    const size_t n = ctl.values.size();
    if (e.key.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        const bool number = ctl.numbers.any && k < ctl.numbers.pending.size() && ctl.numbers.pending[k] != 0;
        const bool was = k < e.pending.size() && e.pending[k] != 0;
        if (number != was) return false;
        if (number ? std::memcmp(&e.numbers[k], &ctl.numbers.number[k], sizeof(double)) != 0 : e.key[k] != ctl.values[k])
            return false;
    }
    return true;
}

// The earlier value of the built-ins' values of the evaluation (the memo's
// key is ctl.values, with ctl.numbers). The context is not part of it: the
// script's functions see the member, the day and the shift only through
// the built-ins.
const ScriptControl::Memo* memoFind(ScriptControl& ctl)
{
    if (ctl.memo.empty()) return nullptr;
    const auto it = ctl.memo.find(memoHash(ctl.values, ctl.numbers));
    return it != ctl.memo.end() && sameKey(it->second, ctl) ? &it->second : nullptr;
}

// The built-ins' values of an evaluation, their texts all written (the
// numbers still said, for the memo's key). False on a stop request.
bool evaluateTexts(ScriptControl& ctl, const BuiltinTemplate& calls, int m, int d, qint32 s, const BuiltinSource& src)
{
    const bool done = calls.evaluate(m, d, s, &ctl.stop, src, ctl.values, ctl.numbers);
    BuiltinTemplate::formatNumbers(ctl.values, ctl.numbers);
    return done;
}

// ExecuteScript's work. With needText, script holds the expanded text on
// return and the value is never one from the memo; without, the text may
// instead be left to pendingText() (the source text stays in script and
// *pending is set).
QString executeScript(const QString& functionName, const QString& language, QString& script,
                      std::vector<Value>& params, bool needText, bool* pending, const BuiltinSource& src)
{
    if (!gCtl) gCtl = std::make_unique<ScriptControl>();
    ScriptControl& ctl = *gCtl;
    bool valuesReady = ctl.valuesReady;
    ctl.valuesReady = false;
    ctl.textPending = false;
    if (pending) *pending = false;
    const QString original = script;
    params.resize(11);
    for (Value& p : params) {
        // the common kinds without their text: Empty becomes the empty
        // text, a whole number stays one
        if (p.isEmpty()) {
            p = Value(QString());
            continue;
        }
        if (p.kind() == Value::Kind::Int && p.asInt() > -(1LL << 52) && p.asInt() < (1LL << 52)) continue;
        const QString t = StripQuotes(p.toText());
        bool ok = false;
        const double v = Value(t).toReal(&ok);
        p = ok && !t.isEmpty() ? (v == static_cast<double>(static_cast<qint64>(v)) ? Value(static_cast<qint64>(v)) : Value(v))
                               : Value(t);
    }
    const bool vbs = isVbs(language);
    ctl.stop.store(0);
    ctl.vbs.clearStop();
    if (!vbs) {
        if (!ctl.js) ctl.js = &jsHost();
        ctl.js->clearStop();
    }
    JsHost* js = ctl.js;
    // JavaScript runs in its helper process, which has its own memory cap
    const qint64 memoryGuard = vbs ? kScriptMemoryGuardBytes : 0;
    Watchdog::instance().arm(gTimeoutOverride > 0 ? gTimeoutOverride : ctl.timeoutMs, memoryGuard, [&ctl, js](int reason) {
        ctl.stop.store(reason);
        ctl.vbs.requestStop(reason);
        if (js) js->requestStop(reason);
    });
    // disarmed on every way out, so the watchdog never holds an engine
    // that is gone
    struct Disarm {
        bool done = false;
        int finish()
        {
            done = true;
            return Watchdog::instance().disarm();
        }
        ~Disarm()
        {
            if (!done) Watchdog::instance().disarm();
        }
    } disarm;
    ScriptError err;
    QString value;
    // the context as the built-ins read it: whole numbers as they are
    const auto contextOf = [&](size_t k) -> qint64 {
        const Value& p = params[k];
        const qint64 v = p.kind() == Value::Kind::Int ? p.asInt() : vb::CLng64(LenientNumber(p.toText()));
        return v;
    };
    // The built-in calls are found once per script text; each evaluation
    // computes their values. The VBScript engine runs the constant text
    // with the values as its literals when every value is one literal that
    // stands apart where its call stood (so that the program is the one the
    // expanded text gives); otherwise the expanded text runs.
    // (the same characters as last time need no comparison)
    if (!ctl.calls || (ctl.calls->source().constData() != script.constData() && ctl.calls->source() != script)) {
        ctl.calls = std::make_unique<BuiltinTemplate>(script);
        ctl.vbsConstant = 0;
        ctl.jsConstant = 0;
        ctl.jsSlots = 0;
        ctl.jsThisText = false;
        ctl.memo.clear();
        valuesReady = false;
    }
    if (!vbs && !ctl.jsThisText) {
        ctl.jsThisText = true;
        ++ctl.jsTexts;
    }
    if (ctl.memoVbs != vbs || ctl.memoFunction != functionName) {
        ctl.memo.clear();
        ctl.memoVbs = vbs;
        ctl.memoFunction = functionName;
    }
    ctl.memoLanguage = language;
    const BuiltinTemplate& calls = *ctl.calls;
    bool constant = false;
    bool known = false;  // the value came from the memo
    if (!calls.usable()) {
        script = ExpandBuiltins(script, params[0].toText(), params[1].toText(), params[2].toText(), &err, &ctl.stop, src);
    } else if (!(valuesReady || evaluateTexts(ctl, calls, static_cast<int>(contextOf(0)), static_cast<int>(contextOf(1)),
                                              static_cast<qint32>(contextOf(2)), src)) ||
               !BuiltinTemplate::keepsShape(ctl.values)) {
        // a stop request, or values that move the calls: the expansion as
        // written, with the values already computed
        script = calls.expandAgain(ctl.values, params[0].toText(), params[1].toText(), params[2].toText(), &err, &ctl.stop,
                                   src);
    } else {
        // (a caller that shows the expanded text, the script tab's test
        // run, has the script evaluated afresh)
        if (calls.allSeparate() && !needText) {
            if (const ScriptControl::Memo* hit = memoFind(ctl)) {
                ++ctl.memoHits;
                value = hit->value;
                known = true;
                constant = true;
            }
        }
        if (known) {
            // the value of the same built-in values before
        } else if (vbs && calls.allSeparate()) {
            if (ctl.vbsConstant == 0) ctl.vbsConstant = ctl.vbs.prepare(calls.constant(), true).failed() ? -1 : 1;
            qsizetype size = calls.constant().size();
            for (const BuiltinTemplate::Site& site : calls.sites()) size += ctl.values[static_cast<size_t>(site.call)].size() - 1;
            constant = ctl.vbsConstant == 1 && size <= ctl.vbs.limits().maxTextChars;
            for (const BuiltinTemplate::Site& site : calls.sites()) {
                if (!constant) break;
                constant = ctl.vbs.setSlot(site.call, ctl.values[static_cast<size_t>(site.call)]);
            }
        }
        if (!known && !vbs && calls.allSeparate()) {
            if (ctl.jsConstant == 0 || ctl.jsFunction != functionName) {
                ctl.jsFunction = functionName;
                ctl.jsText = jsConstantText(calls, functionName);
                ctl.jsConstant = ctl.jsText.isEmpty() ? -1 : 0;
                if (ctl.jsConstant == 0) {
                    // defined once in the helper: a text it refuses is run expanded
                    ScriptError ready;
                    QString one;
                    const bool called = callInHelper(*js, ctl.jsText, QStringLiteral("__rostarioReady"), {}, &one, &ready);
                    ctl.jsConstant = called && !ready.failed() && one == u"1" ? 1 : -1;
                }
                ctl.jsSlots = ctl.jsConstant == 1 && jsSlotsOnly(calls.constant()) ? 1 : -1;
            }
            constant = ctl.jsConstant == 1;
            ctl.jsArgs.assign(ctl.values.size(), Value());
            for (const BuiltinTemplate::Site& site : calls.sites()) {
                if (!constant) break;
                constant = jsLiteral(ctl.values[static_cast<size_t>(site.call)], &ctl.jsArgs[static_cast<size_t>(site.call)]);
            }
        }
        if (!constant) script = calls.expand(ctl.values);
    }
    if (!err.failed() && !known) {
        // the value as the language writes it: VBScript "1E+20", "1E-05",
        // JavaScript "0.30000000000000004", "1e+21"
        bool slotsOnly = false;
        if (vbs) {
            Value v;
            err = constant ? ctl.vbs.addCode(calls.constant(), true) : ctl.vbs.addCode(script);
            if (!err.failed()) err = ctl.vbs.run(functionName, &v);
            if (!err.failed()) value = VbsEngine::textOf(v);
            // a place in the constant text as the same place in the expanded one
            if (constant && err.failed() && err.line > 0) err.column = calls.expandedColumn(err.line, err.column, ctl.values);
            slotsOnly = constant && !err.failed() && ctl.vbs.runDependsOnSlotsOnly();
        } else if (!constant || !callInHelper(*js, ctl.jsText, QStringLiteral("__rostarioJudge"), ctl.jsArgs, &value, &err)) {
            if (constant) script = calls.expand(ctl.values);
            constant = false;
            err = js->run(script, functionName, nullptr, &value);
        } else {
            slotsOnly = !err.failed() && ctl.jsSlots == 1 && ctl.jsTexts == 1;
        }
        if (slotsOnly && gMemoOn) {
            // (two keys of one hash: the later is kept)
            if (ctl.memo.size() >= kMemoEntries) ctl.memo.clear();
            ScriptControl::Memo& e = ctl.memo[memoHash(ctl.values, ctl.numbers)];
            e.key = ctl.values;
            if (ctl.numbers.any) {
                e.numbers = ctl.numbers.number;
                e.pending = ctl.numbers.pending;
            } else {
                e.numbers.clear();
                e.pending.clear();
            }
            e.value = value;
            e.numeric = numericText(value, &e.number);
        }
    }
    const int stopped = disarm.finish();
    if (constant) {
        if (needText || err.failed() || !pending) {
            script = calls.expand(ctl.values);
        } else {
            ctl.textPending = true;
            *pending = true;
        }
    }
    if (err.failed()) {
        // (error 7 of a cap of the engine's own, the elements of arrays,
        // keeps its text)
        if (err.fatal && err.number == scriptstop::MemoryLimit && vbs && stopped == scriptstop::MemoryLimit)
            err.text = vbsErrorText(7) + QStringLiteral("（メモリ使用量の増加の上限 %1 MB）").arg(memoryGuard >> 20);
        else if (err.number == scriptstop::TimeLimit)
            err.text = vbsErrorText(err.number) + QStringLiteral("（上限 %1 秒）").arg(static_cast<double>(gTimeoutOverride > 0 ? gTimeoutOverride : ctl.timeoutMs) / 1000.0);
        ctl.vbs.clearStop();
        if (js) js->clearStop();
        value = errorPath(language, err, original, script);
    }
    return value;
}

// The value of a judgement from the memo, before anything else is made:
// the built-ins' values are computed, and when they had a value before
// that is the answer (its expanded text left to be made). On a miss the
// values are kept for the evaluation that follows.
const ScriptControl::Memo* memoAnswer(const QString& source, const QString& language, const QString& name, int m,
                                      int d, qint32 s, const BuiltinSource& src)
{
    if (!gCtl) return nullptr;
    ScriptControl& ctl = *gCtl;
    ctl.valuesReady = false;
    // (the texts the memo was made for are most often the same strings)
    const auto same = [](const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); };
    if (ctl.memo.empty() || !ctl.calls) return nullptr;
    if (!same(language, ctl.memoLanguage) && ctl.memoVbs != isVbs(language)) return nullptr;
    if (!same(name, ctl.memoFunction) && ctl.memoFunction != name) return nullptr;
    const BuiltinTemplate& calls = *ctl.calls;
    if (!calls.usable() || !calls.allSeparate() ||
        (calls.source().constData() != source.constData() && calls.source() != source))
        return nullptr;
    ctl.stop.store(0);
    if (!calls.evaluate(m, d, s, &ctl.stop, src, ctl.values, ctl.numbers)) {
        BuiltinTemplate::formatNumbers(ctl.values, ctl.numbers);
        return nullptr;
    }
    const ScriptControl::Memo* hit =
        BuiltinTemplate::keepsShape(ctl.values, ctl.numbers) ? memoFind(ctl) : nullptr;
    if (hit) {
        ++ctl.memoHits;
        ctl.textPending = true;
    } else {
        // the evaluation that follows takes the values as texts
        BuiltinTemplate::formatNumbers(ctl.values, ctl.numbers);
        ctl.valuesReady = true;
    }
    return hit;
}

}  // namespace

QString ExecuteScript(const QString& functionName, const QString& language, QString& script,
                      std::vector<Value>& params, QString& expanded, const BuiltinSource& src)
{
    const bool wantExpanded = !expanded.isEmpty();
    const QString value = executeScript(functionName, language, script, params, true, nullptr, src);
    if (wantExpanded) expanded = script;
    return value;
}

QString JudgeKinmuAnswer(qint32 use, int m, int d, qint32 s, Value* raw, QString& expanded, const BuiltinSource& src)
{
    // The script of the problem asked about (of the loaded settings when
    // none is).
    const RosterSettings& settings = src.problem ? src.problem->settings : gSettings;
    const QString& source = settings.UserScript;
    const QString& lang = settings.UserScriptLang;
    // the name of the script last asked about, kept
    static QString lastSource, lastName;
    if (lastSource.isNull() || (lastSource.constData() != source.constData() && lastSource != source)) {
        lastName = JudgeFunctionName(source);
        lastSource = source;
    }
    const QString name = lastName;
    if (name.isEmpty() || use == 0 || lang.isEmpty()) return QString();
    QString script = source;
    const bool wantExpanded = !expanded.isEmpty();
    bool pending = false;
    // the value the same built-in values had, or the evaluation
    const ScriptControl::Memo* known = wantExpanded ? nullptr : memoAnswer(source, lang, name, m, d, s, src);
    QString value;
    if (known) {
        value = known->value;
        pending = true;
    } else {
        std::vector<Value> params(11);
        params[0] = Value(m);
        params[1] = Value(d);
        params[2] = Value(s);
        value = executeScript(name, lang, script, params, wantExpanded, &pending, src);
    }
    if (wantExpanded) expanded = script;
    // the expanded text, made now when the run left it to be made
    const auto expandedText = [&]() -> const QString& {
        if (pending) {
            script = pendingText();
            pending = false;
        }
        return script;
    };
    if (raw) *raw = Value(value);
    QString answer;
    double n = known ? known->number : 0;
    const bool numeric = known ? known->numeric : numericText(value, &n);
    if (value == u"##Error##") {
        answer = value;
        gFlags.StopFlag = true;
    } else if (numeric && n == -1) {
        answer = QStringLiteral("スクリプトによる制限");
    } else if (numeric && n == -1001) {
        answer = QStringLiteral("スクリプトによる制限");
        if (ScriptDebugStop) showDebugDisplay(expandedText());
    } else if (numeric && n == -9) {
        answer = QStringLiteral("##Cancel##");
        gFlags.StopFlag = true;
    }
    watch(m, d, s, value, source, expandedText);
    return answer;
}

}  // namespace ros
