#include "platform/script/js_host.h"

#include "platform/os/helper_program.h"
#include "platform/script/js_engine.h"
#include "platform/script/watchdog.h"

#include <QDataStream>
#include <QDir>
#include <QProcess>

#include <csignal>

#include <signal.h>

namespace ros {

namespace jswire {

QByteArray frame(const QByteArray& payload)
{
    QByteArray out;
    out.reserve(payload.size() + 4);
    const quint32 n = static_cast<quint32>(payload.size());
    out.append(static_cast<char>(n >> 24)).append(static_cast<char>(n >> 16)).append(static_cast<char>(n >> 8)).append(static_cast<char>(n));
    out.append(payload);
    return out;
}

bool takeFrame(QByteArray& buf, QByteArray* payload)
{
    if (buf.size() < 4) return false;
    const auto* p = reinterpret_cast<const uchar*>(buf.constData());
    const qint64 n = (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
    if (buf.size() < n + 4) return false;
    *payload = buf.mid(4, n);
    buf.remove(0, n + 4);
    return true;
}

QByteArray request(const QString& text, const QString& name)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << name << text;
    return out;
}

bool readRequest(const QByteArray& payload, QString* text, QString* name)
{
    QDataStream s(payload);
    s >> *name >> *text;
    return s.status() == QDataStream::Ok;
}

QByteArray reply(const Reply& r)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << qint32(r.error.number) << r.error.text << qint32(r.error.line) << qint32(r.error.column) << r.error.fatal
      << qint32(r.kind) << r.number << r.boolean << r.text;
    return out;
}

bool readReply(const QByteArray& payload, Reply* r)
{
    QDataStream s(payload);
    qint32 number = 0, line = 0, column = 0, kind = 0;
    s >> number >> r->error.text >> line >> column >> r->error.fatal >> kind >> r->number >> r->boolean >> r->text;
    r->error.number = number;
    r->error.line = line;
    r->error.column = column;
    r->kind = kind;
    return s.status() == QDataStream::Ok;
}

}  // namespace jswire

namespace {

const QString kHelperName = QStringLiteral("rostario_jsjudge");

ScriptError fatalError(int number, const QString& text)
{
    ScriptError e;
    e.number = number;
    e.text = text;
    e.fatal = true;
    return e;
}

}  // namespace

struct JsHost::Impl {
    QString helper;
    std::unique_ptr<QProcess> proc;
    std::atomic<int> stop{0};
    qint64 memLimit = kMemoryLimitBytes;
    qint64 graceMs = 500;
    qint64 peak = 0;
    int starts = 0;
    QByteArray buf;

    bool ensure(ScriptError* e)
    {
        if (proc && proc->state() == QProcess::Running) return true;
        end();
        proc = std::make_unique<QProcess>();
        proc->setProgram(helper);
        proc->setArguments({QStringLiteral("--memory-limit"), QString::number(memLimit)});
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start();
        if (!proc->waitForStarted(30000)) {
            *e = fatalError(429, vbsErrorText(429) + QStringLiteral("（JavaScript の実行プログラム %1 を起動できません）")
                                                       .arg(QDir::toNativeSeparators(helper)));
            proc.reset();
            return false;
        }
        ++starts;
        buf.clear();
        return true;
    }

    void end()
    {
        if (!proc) return;
        if (proc->state() != QProcess::NotRunning) {
            proc->kill();
            proc->waitForFinished(10000);
        }
        proc.reset();
        buf.clear();
    }

    ScriptError memoryError() const
    {
        return fatalError(scriptstop::MemoryLimit,
                          vbsErrorText(7) + QStringLiteral("（メモリ使用量の上限 %1 MB）").arg(memLimit >> 20));
    }
};

JsHost::JsHost(QString helper) : d_(std::make_unique<Impl>())
{
    d_->helper = helper.isEmpty() ? HelperProgramPath(kHelperName) : std::move(helper);
}

JsHost::~JsHost()
{
    if (d_->proc && d_->proc->state() == QProcess::Running) {
        // end of input: the helper leaves by itself
        d_->proc->closeWriteChannel();
        if (!d_->proc->waitForFinished(2000)) d_->end();
    }
}

void JsHost::requestStop(int reason) { d_->stop.store(reason); }
void JsHost::clearStop() { d_->stop.store(0); }
void JsHost::setMemoryLimit(qint64 bytes)
{
    if (bytes != d_->memLimit) d_->end();  // the helper takes its cap when started
    d_->memLimit = bytes;
}
qint64 JsHost::memoryLimit() const { return d_->memLimit; }
void JsHost::setGraceMs(qint64 ms) { d_->graceMs = ms; }
qint64 JsHost::lastPeakBytes() const { return d_->peak; }
int JsHost::starts() const { return d_->starts; }

void JsHost::reset()
{
    if (!d_->proc || d_->proc->state() != QProcess::Running) return;
    const int stop = d_->stop.exchange(0);
    if (run(QString(), QString(), nullptr).failed()) d_->end();
    d_->stop.store(stop);
}

ScriptError JsHost::run(const QString& text, const QString& name, Value* result, QString* shown)
{
    d_->peak = 0;
    if (!name.isEmpty()) {
        // a text the helper would refuse is not sent
        const ScriptError refused = JsEngine::checkText(text);
        if (refused.failed()) return refused;
    }
    ScriptError e;
    if (!d_->ensure(&e)) return e;
    QProcess& p = *d_->proc;
    const qint64 pid = p.processId();
    p.write(jswire::frame(jswire::request(text, name)));
    int reason = 0;
    qint64 askedAt = 0;
    QByteArray payload;
    for (;;) {
        if (jswire::takeFrame(d_->buf, &payload)) break;
        if (p.waitForReadyRead(5)) {
            d_->buf += p.readAllStandardOutput();
            continue;
        }
        if (p.state() != QProcess::Running) {
            d_->buf += p.readAllStandardOutput();
            if (jswire::takeFrame(d_->buf, &payload)) break;
            // gone without an answer: its memory cap, or our stop
            const int s = reason ? reason : d_->stop.load();
            d_->end();
            return s ? fatalError(s, vbsErrorText(s)) : d_->memoryError();
        }
        // a slice without an answer
        const qint64 rss = residentBytesOf(pid);
        d_->peak = std::max(d_->peak, rss);
        if (rss > d_->memLimit) {
            d_->end();
            return d_->memoryError();
        }
        const int s = d_->stop.load();
        if (s && !reason) {
            reason = s;
            askedAt = Watchdog::instance().now();
            ::kill(static_cast<pid_t>(pid), s == scriptstop::StopRequest ? SIGUSR2 : SIGUSR1);
        } else if (reason && Watchdog::instance().now() - askedAt >= d_->graceMs) {
            // a call of the engine that does not look at the stop
            d_->end();
            return fatalError(reason, vbsErrorText(reason));
        }
    }
    jswire::Reply r;
    if (!jswire::readReply(payload, &r)) {
        d_->end();
        return fatalError(5022, QStringLiteral("JavaScript の実行プログラムの応答が読めません。"));
    }
    if (r.error.failed()) return r.error;
    if (result) {
        switch (r.kind) {
        case 1: *result = Value(r.boolean); break;
        case 2: *result = JsEngine::numberValue(r.number); break;
        case 3: *result = Value(r.text); break;
        default: *result = Value(); break;
        }
    }
    if (shown) *shown = r.kind == 0 ? QString() : r.text;
    return ScriptError();
}

}  // namespace ros
