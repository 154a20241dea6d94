// The VBScript interpreter's public face: the error texts and the engine's
// entries. The lexer, parser, evaluator and built-ins live in vbs_*.cpp.
#include "platform/script/vbscript.h"

#include "platform/os/message_text.h"
#include "platform/script/vbs_runtime.h"

namespace ros {

// The numbers are VBScript's own: those below 1000 arise while a script runs, those from 1002 on
// while it is parsed. The scriptstop reasons share the same number space, so a stopped script is
// reported like any other error. An unlisted number gives a null string; fail() looks its text up
// here when its caller passes none.
QString vbsErrorText(int n)
{
    switch (n) {
    case 5: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case 6: return QStringLiteral("オーバーフローしました。");
    case 7: return QStringLiteral("メモリが不足しています。");
    case 9: return QStringLiteral("インデックスが有効範囲にありません。");
    case 10: return QStringLiteral("この配列は固定されているか、または一時的にロックされています。");
    case 11: return QStringLiteral("0 で除算しました。");
    case 13: return QStringLiteral("型が一致しません。");
    case 14: return QStringLiteral("文字列領域が不足しています。");
    case 28: return QStringLiteral("スタック領域が不足しています。");
    case 35: return QStringLiteral("Sub または Function が定義されていません。");
    case 92: return QStringLiteral("For ループが初期化されていません。");
    case 94: return QStringLiteral("Null の使い方が不正です。");
    case 424: return QStringLiteral("オブジェクトがありません。");
    case 451: return QStringLiteral("オブジェクトはコレクションではありません。");
    case 429: return QStringLiteral("ActiveX コンポーネントはオブジェクトを作成できません。");
    case 450: return QStringLiteral("引数の数が一致していません。または不正なプロパティを指定しています。");
    case 500: return QStringLiteral("変数が定義されていません。");
    case 501: return QStringLiteral("代入できません。");
    case 1002: return QStringLiteral("構文エラーです。");
    case 1005: return QStringLiteral("'(' がありません。");
    case 1006: return QStringLiteral("')' がありません。");
    case 1010: return QStringLiteral("識別子がありません。");
    case 1011: return QStringLiteral("'=' がありません。");
    case 1013: return QStringLiteral("数値が不正です。");
    case 1014: return QStringLiteral("'End' がありません。");
    case 1024: return QStringLiteral("ステートメントがありません。");
    case 1025: return QStringLiteral("ステートメントの末尾が不正です。");
    case 1032: return QStringLiteral("無効な文字です。");
    case 1033: return QStringLiteral("文字列定数が終了していません。");
    case 1041: return QStringLiteral("名前が再定義されています。");
    case 1044: return QStringLiteral("Sub を呼び出すときにはかっこを使用できません。");
    case scriptstop::TimeLimit: return QStringLiteral("スクリプトの実行時間が上限を超えたため中止しました。");
    case scriptstop::StopRequest: return QStringLiteral("中止の要求によりスクリプトを中止しました。");
    default: return QString();
    }
}

VbsEngine::VbsEngine() : d_(std::make_unique<Impl>())
{
    // The bottom frame stands for the global level. The list holds a plain pointer into Impl,
    // which stays valid because Impl lives on the heap and the engine cannot be copied.
    d_->frames.push_back(&d_->top);
}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
VbsEngine::~VbsEngine() = default;

void VbsEngine::setLimits(const ScriptLimits& l) { d_->lim = l; }
const ScriptLimits& VbsEngine::limits() const { return d_->lim; }
void VbsEngine::setMsgBoxHandler(std::function<int(const QString&, int, const QString&)> h) { d_->msgBox = std::move(h); }
// Just an atomic store, so another thread may call it while a script runs. The reason stays set
// until clearStop() stores 0; addCode and run leave that to the caller.
void VbsEngine::requestStop(int reason) { d_->stop.store(reason); }
void VbsEngine::clearStop() { d_->stop.store(0); }
std::atomic<int>& VbsEngine::stopFlag() { return d_->stop; }


QString VbsEngine::textOf(const Value& v) { return Impl::text(Val(v)); }

ScriptError VbsEngine::checkSyntax(const QString& text, const ScriptLimits& l)
{
    // The address of this local marks where the engine was entered; StackGuard measures the native
    // stack used as the distance from it. The null stop flag below means that this parse cannot be
    // stopped from outside.
    char base = 0;
    StackGuard sg;
    sg.base = &base;
    sg.limit = l.maxStackBytes;
    Chunk c;
    return parseText(text, l, sg, nullptr, &c);
}

bool VbsEngine::setSlot(int k, const QString& literal)
{
    // The slot characters run from U+E000 to U+F8FF, so k may be 0 to 6399.
    if (k < 0 || k > kSlotLast - kSlotFirst) return false;
    // Slots may be set in any order: setting slot 3 first makes four entries, the lower three
    // holding default values until they are set.
    if (d_->slotVals.size() <= static_cast<size_t>(k)) d_->slotVals.resize(static_cast<size_t>(k) + 1);
    return literalValue(literal, &d_->slotVals[static_cast<size_t>(k)]);
}

ScriptError VbsEngine::Impl::chunkOf(const QString& text, bool withSlots, std::shared_ptr<Chunk>* out)
{
    // The cache is keyed by the text alone and holds one tree for it. The same text asked for with
    // the other withSlots is parsed again and replaces the entry, since slot characters are read
    // differently in the two modes.
    const auto known = parsed.find(text);
    if (known != parsed.end() && known->second.withSlots == withSlots) {
        *out = known->second.chunk;
        return ScriptError();
    }
    auto c = std::make_shared<Chunk>();
    ScriptError e = parseText(text, lim, sg, &stop, c.get(), withSlots);
    // A text with a syntax error is not kept, so it is parsed anew at each call.
    if (e.failed()) return e;
    // The whole cache is dropped when full. Trees still in use survive, because callers hold them
    // by shared_ptr.
    if (parsed.size() >= kMaxParsed) parsed.clear();
    parsed[text] = Parsed{c, withSlots};
    *out = std::move(c);
    return ScriptError();
}

ScriptError VbsEngine::prepare(const QString& text, bool withSlots)
{
    // Set again at every entry, since the caller's own stack depth differs from call to call.
    char base = 0;
    d_->sg.base = &base;
    d_->sg.limit = d_->lim.maxStackBytes;
    std::shared_ptr<Chunk> c;
    return d_->chunkOf(text, withSlots, &c);
}

ScriptError VbsEngine::addCode(const QString& text, bool withSlots)
{
    char base = 0;
    d_->sg.base = &base;
    d_->sg.limit = d_->lim.maxStackBytes;
    std::shared_ptr<Chunk> c;
    // the same text object as last time (a judgement run again): its tree
    // and its functions are in place
    const bool again = d_->lastChunk && text.constData() == d_->lastData && text.size() == d_->lastSize &&
                       withSlots == d_->lastSlots;
    if (again) {
        c = d_->lastChunk;
    } else {
        // When parsing fails, the engine's functions and the remembered last text stay as they
        // were.
        if (ScriptError e = d_->chunkOf(text, withSlots, &c); e.failed()) return e;
        d_->lastChunk = c;
        d_->lastData = text.constData();
        d_->lastSize = text.size();
        d_->lastSlots = withSlots;
        d_->lastText = text;  // keeps the characters (and so lastData) alive
    }
    // This only switches the option on: one text with Option Explicit puts the engine under it for
    // later texts too.
    if (c->optionExplicit) d_->optionExplicit = true;
    if (!again)
        for (const FuncP& f : c->funcs) d_->funcs[f->name] = f;
    // Start from the global frame alone, with error handling off, so that an On Error Resume Next
    // of an earlier text does not carry over.
    d_->frames.assign(1, &d_->top);
    d_->depth = 0;
    d_->top.resumeNext = false;
    try {
        d_->execBlock(c->top);
    } catch (Thrown& t) {
        if (t.e.line == 0) {
            t.e.line = d_->curLine;
            t.e.column = d_->curCol;
        }
        // The throw may have left frames of called functions on the list, so it is cut back to the
        // global one.
        d_->frames.assign(1, &d_->top);
        d_->depth = 0;
        return t.e;
    }
    return ScriptError();
}

ScriptError VbsEngine::run(const QString& name, Value* result)
{
    char base = 0;
    d_->sg.base = &base;
    d_->sg.limit = d_->lim.maxStackBytes;
    d_->frames.assign(1, &d_->top);
    d_->depth = 0;
    d_->curLine = 0;
    d_->curCol = 0;
    // The lower-cased name is kept between calls, so running the same function repeatedly does not
    // convert it each time.
    if (name != d_->runName) {
        d_->runName = name;
        d_->runKey = name.toLower();
    }
    const QString& key = d_->runKey;
    auto f = d_->funcs.find(key);
    if (f == d_->funcs.end()) {
        ScriptError e;
        e.number = 35;
        e.text = vbsErrorText(35) + QStringLiteral(" '%1'").arg(QuotedValue(name));
        return e;
    }
    // A reference of our own keeps the function's tree alive for the whole call, even if its entry
    // in funcs is replaced.
    FuncP keep = f->second;
    try {
        // Thrown inside the try, so it comes back as an ordinary error result.
        if (!keep->params.empty()) fail(450);
        Var r = d_->callUser(*keep, {});
        if (result) {
            // a Single as its shortest text reads, so that it shows as VBScript shows it
            if (r.arr) *result = Value();
            else if (r.v.sub == Sub::Single) *result = Value(Impl::singleText(r.v.asReal()).toDouble());
            else *result = static_cast<const Value&>(r.v);
        }
    } catch (Thrown& t) {
        if (t.e.line == 0) {
            t.e.line = d_->curLine;
            t.e.column = d_->curCol;
        }
        d_->frames.assign(1, &d_->top);
        d_->depth = 0;
        return t.e;
    }
    return ScriptError();
}

}  // namespace ros
