#include "platform/script/js_engine.h"

#include "platform/os/message_text.h"

#include <QJSEngine>
#include <QJSValue>

namespace ros {

namespace {

// The engine's own functions, evaluated in a fresh engine before any code
// of the script (`this` of the outer function is the global object): what
// they use is taken at that time, so a script that replaces a built-in
// object cannot change them. `${v}` is the language's
// ToString (toString before valueOf, a TypeError for a Symbol); a text
// longer than the cap comes back as its first characters and its length.
//
// call(name) gives the function that calls the global function of that
// name with the first n elements of `argv` (put there by the program) and
// puts the outcome in the array `out`: [0, value, text, length] or [1,
// what was thrown] or [2, what its conversion threw] or [3] (no such
// function); it answers the tag. The text of a Boolean or a number is the
// program's to write (no code of the script runs for it). A call whose
// arguments and value are undefined, Booleans or numbers allocates nothing
// in the engine: each allocation brings the collector nearer, which costs
// more than the call (a rest parameter would cost an array per call).
const char kOwnCode[] = R"JS((function (cap, shown) {
  'use strict';
  const apply = Reflect.apply, slice = String.prototype.slice, StringOf = String, global = this;
  const out = [0, undefined, '', 0], argv = [];
  function text(x) {
    const s = `${x}`;
    return s.length > cap ? [apply(slice, s, [0, shown]), s.length] : [s, s.length];
  }
  function part(get) {
    try { return text(get()); } catch (e) { return ['', 0]; }
  }
  function call(name) {
    return function (n) {
      argv.length = n;
      const f = global[name];
      out[1] = undefined;
      if (typeof f !== 'function') return out[0] = 3;
      let v;
      try { v = apply(f, undefined, argv); } catch (e) { out[1] = e; return out[0] = 1; }
      out[1] = v;
      if (v === undefined || v === null) { out[2] = ''; out[3] = 0; return out[0] = 0; }
      if (typeof v === 'boolean' || typeof v === 'number') { out[2] = ''; out[3] = 0; return out[0] = 0; }
      let t;
      try { t = text(v); } catch (e) { out[1] = e; return out[0] = 2; }
      out[2] = t[0];
      out[3] = t[1];
      return out[0] = 0;
    };
  }
  function describe(e) {
    const name = part(() => e.name), message = part(() => e.message);
    let whole = part(() => e);
    if (whole[1] === 0 && typeof e === 'symbol') whole = text(StringOf(e));
    let line = 0;
    try { const n = e.lineNumber; if (typeof n === 'number') line = n; } catch (x) { line = 0; }
    return [name[0], message[0], message[1], whole[0], whole[1], line];
  }
  return [call, describe, out, argv];
}))JS";

QString cutNote(const QString& head, qint64 length)
{
    return QStringLiteral("%1…（全 %2 文字のうち先頭 %3 文字）").arg(head).arg(length).arg(head.size());
}

}  // namespace

JsEngine::JsEngine() : js_(std::make_unique<QJSEngine>())
{
    const QJSValue own = js_->evaluate(QString::fromUtf8(kOwnCode))
                             .callWithInstance(js_->globalObject(), {QJSValue(static_cast<double>(kMaxReplyChars)),
                                    QJSValue(static_cast<double>(kShownChars))});
    bind_ = std::make_unique<QJSValue>(own.property(0));
    describe_ = std::make_unique<QJSValue>(own.property(1));
    out_ = std::make_unique<QJSValue>(own.property(2));
    argv_ = std::make_unique<QJSValue>(own.property(3));
    invoke_ = std::make_unique<QJSValue>();
}

JsEngine::~JsEngine()
{
    // the values belong to the engine: released before it
    invoke_.reset();
    bind_.reset();
    describe_.reset();
    out_.reset();
    argv_.reset();
}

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

ScriptError JsEngine::stopped() const
{
    ScriptError e;
    const int s = stop_.load();
    if (s) {
        e.number = s;
        e.text = vbsErrorText(s);
        e.fatal = true;
    }
    return e;
}

// What the script threw (or returned as an Error object). Reading its name
// and message may run the script's getters: under the same stop.
ScriptError JsEngine::errorOf(const QJSValue& thrown)
{
    ScriptError e = stopped();
    if (e.failed()) return e;
    const QJSValue d = describe_->call({thrown});
    e = stopped();
    if (e.failed()) return e;
    const qint64 messageLength = static_cast<qint64>(d.property(2).toNumber());
    const qint64 wholeLength = static_cast<qint64>(d.property(4).toNumber());
    if (thrown.isError()) {
        const QString name = d.property(0).toString();
        e.number = errorNumberOf(name);
        e.text = d.property(1).toString();
        qint64 length = messageLength;
        if (messageLength == 0) {
            e.text = d.property(3).toString();
            length = wholeLength;
        }
        if (length > kMaxReplyChars) e.text = cutNote(e.text, length);
        // the engine's words kept in brackets after the cause in Japanese
        if (e.number == 1002) e.text = vbsErrorText(1002) + QStringLiteral("（") + e.text + QStringLiteral("）");
        e.line = d.property(5).toInt();
        if (name == u"RangeError" && e.text.contains(QStringLiteral("stack"), Qt::CaseInsensitive)) {
            e.fatal = true;
            e.text += QStringLiteral("（呼び出しの深さの上限）");
        }
    } else {
        QString whole = d.property(3).toString();
        if (wholeLength > kMaxReplyChars) whole = cutNote(whole, wholeLength);
        e.number = 5022;
        e.text = QStringLiteral("例外がスローされましたが、キャッチされませんでした。") + whole;
    }
    return e;
}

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
    if (stop_.load() || r.isError() || !trace.isEmpty()) {
        ScriptError e = errorOf(r);
        // Where a syntax error is: the first place of the trace,
        // "function:line:column:file" (the error object has no column).
        if (e.number == 1002 && !e.fatal && !trace.isEmpty()) {
            bool lineOk = false, columnOk = false;
            const int line = trace.front().section(u':', 1, 1).toInt(&lineOk);
            const int column = trace.front().section(u':', 2, 2).toInt(&columnOk);
            if (lineOk && line > 0) {
                e.line = line;
                e.column = columnOk && column > 0 ? column : 0;
            }
        }
        return e;
    }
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
    return call(name, {}, result, shown);
}

ScriptError JsEngine::call(const QString& name, const std::vector<Value>& args, Value* result, QString* shown)
{
    if (name != invokeName_ || invoke_->isUndefined()) {
        *invoke_ = bind_->call({QJSValue(name)});
        invokeName_ = name;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const Value& a = args[i];
        QJSValue v;
        switch (a.kind()) {
        case Value::Kind::Empty: v = QJSValue(QJSValue::UndefinedValue); break;
        case Value::Kind::Null: v = QJSValue(QJSValue::NullValue); break;
        case Value::Kind::Bool: v = QJSValue(a.asBool()); break;
        case Value::Kind::Int: v = QJSValue(static_cast<double>(a.asInt())); break;
        case Value::Kind::Real: v = QJSValue(a.asReal()); break;
        case Value::Kind::Text: v = QJSValue(a.asText()); break;
        case Value::Kind::DateTime: v = js_->toScriptValue(a.asDateTime()); break;
        }
        argv_->setProperty(static_cast<quint32>(i), v);
    }
    const int tag = invoke_->call({QJSValue(static_cast<int>(args.size()))}).toInt();
    ScriptError e = stopped();
    if (e.failed()) return e;
    if (js_->hasError()) return errorOf(js_->catchError());
    if (tag == 3) {
        e.number = 5009;
        e.text = QStringLiteral("'%1' は定義されていません。").arg(QuotedValue(name));
        return e;
    }
    const QJSValue r = out_->property(1);
    if (tag != 0 || r.isError()) return errorOf(r);
    const qint64 length = static_cast<qint64>(out_->property(3).toNumber());
    if (length > kMaxReplyChars) {
        e.number = 14;
        e.text = vbsErrorText(14) + QStringLiteral("関数の値が長すぎます（上限 %1 文字）。").arg(kMaxReplyChars) +
                 cutNote(out_->property(2).toString(), length);
        e.fatal = true;
        return e;
    }
    const bool empty = r.isUndefined() || r.isNull();
    if (result) {
        if (empty) *result = Value();
        else if (r.isBool()) *result = Value(r.toBool());
        else if (r.isNumber()) *result = numberValue(r.toNumber());
        else *result = Value(out_->property(2).toString());
    }
    // a primitive Boolean or number is written as the language writes it
    // without running any of the script's code
    if (shown) *shown = empty ? QString() : r.isBool() || r.isNumber() ? r.toString() : out_->property(2).toString();
    return ScriptError();
}

}  // namespace ros
