#include "platform/script/js_engine.h"

#include <QJSEngine>
#include <QJSValue>

namespace ros {

JsEngine::JsEngine() : js_(std::make_unique<QJSEngine>()) {}
JsEngine::~JsEngine() = default;

void JsEngine::requestStop(int reason)
{
    stop_.store(reason);
    js_->setInterrupted(true);
}

void JsEngine::clearStop()
{
    stop_.store(0);
    js_->setInterrupted(false);
}

int JsEngine::errorNumberOf(const QString& name)
{
    if (name == u"SyntaxError") return 1002;
    if (name == u"ReferenceError") return 5009;
    if (name == u"TypeError") return 5007;
    if (name == u"RangeError") return 5029;
    if (name == u"URIError") return 5017;
    if (name == u"EvalError") return 5012;
    return 5022;  // any other exception the script did not catch
}

namespace {

ScriptError errorOf(const QJSValue& v, int stopReason)
{
    ScriptError e;
    if (stopReason) {
        e.number = stopReason;
        e.text = vbsErrorText(stopReason);
        e.fatal = true;
        return e;
    }
    if (v.isError()) {
        const QString name = v.property(QStringLiteral("name")).toString();
        e.number = JsEngine::errorNumberOf(name);
        e.text = v.property(QStringLiteral("message")).toString();
        if (e.text.isEmpty()) e.text = v.toString();
        e.line = v.property(QStringLiteral("lineNumber")).toInt();
        if (name == u"RangeError" && e.text.contains(QStringLiteral("stack"), Qt::CaseInsensitive)) {
            e.fatal = true;
            e.text += QStringLiteral("（呼び出しの深さの上限）");
        }
    } else {
        e.number = 5022;
        e.text = QStringLiteral("例外がスローされましたが、キャッチされませんでした。") + v.toString();
    }
    return e;
}

}  // namespace

namespace {

// The deepest nesting of brackets in the text (strings and comments are
// not told apart: a conservative count). The engine's own parser recurses
// on nesting, so a text beyond the limit is refused before it gets there.
int bracketDepth(const QString& text, int* lineOut)
{
    int depth = 0, deepest = 0, line = 1;
    for (const QChar c : text) {
        if (c == u'\n') ++line;
        if (c == u'(' || c == u'[' || c == u'{') {
            if (++depth > deepest) {
                deepest = depth;
                *lineOut = line;
            }
        } else if ((c == u')' || c == u']' || c == u'}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

ScriptError JsEngine::checkText(const QString& text)
{
    const ScriptLimits lim;
    int line = 1;
    if (text.size() > lim.maxTextChars || bracketDepth(text, &line) > lim.maxNesting) {
        ScriptError e;
        e.number = 1002;
        e.line = text.size() > lim.maxTextChars ? 1 : line;
        e.text = text.size() > lim.maxTextChars
                     ? QStringLiteral("構文エラーです。スクリプトが長すぎます（上限 %1 文字）。").arg(lim.maxTextChars)
                     : QStringLiteral("構文エラーです。入れ子が深すぎます（上限 %1）。").arg(lim.maxNesting);
        return e;
    }
    return ScriptError();
}

ScriptError JsEngine::addCode(const QString& text)
{
    const ScriptError refused = checkText(text);
    if (refused.failed()) return refused;
    QStringList trace;
    const QJSValue r = js_->evaluate(text, QStringLiteral("script"), 1, &trace);
    const int s = stop_.load();
    if (s || r.isError() || !trace.isEmpty()) return errorOf(r, s);
    return ScriptError();
}

Value JsEngine::numberValue(double d)
{
    // the range first: NaN and the infinities never reach the cast
    return d > -1e15 && d < 1e15 && d == static_cast<double>(static_cast<qint64>(d)) ? Value(static_cast<qint64>(d))
                                                                                     : Value(d);
}

ScriptError JsEngine::run(const QString& name, Value* result, QString* shown)
{
    QJSValue f = js_->globalObject().property(name);
    if (!f.isCallable()) {
        ScriptError e;
        e.number = 5009;
        e.text = QStringLiteral("'%1' は定義されていません。").arg(name);
        return e;
    }
    const QJSValue r = f.call();
    const int s = stop_.load();
    if (s || r.isError() || js_->hasError()) {
        return errorOf(js_->hasError() ? js_->catchError() : r, s);
    }
    const bool empty = r.isUndefined() || r.isNull();
    if (result) {
        if (empty) *result = Value();
        else if (r.isBool()) *result = Value(r.toBool());
        else if (r.isNumber()) *result = numberValue(r.toNumber());
        else *result = Value(r.toString());
    }
    if (shown) *shown = empty ? QString() : r.toString();
    return ScriptError();
}

}  // namespace ros
