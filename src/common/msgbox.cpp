#include "common/msgbox.h"

#include "common/state.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"

#include <exception>
#include <functional>

#include <cmath>

namespace ros {

namespace {

QString field(const QStringList& f, int i) { return i < f.size() ? f.at(i) : QString(); }

qint32 numberField(const QStringList& f, int i, qint32 fallback)
{
    const QString s = field(f, i);
    if (s.trimmed().isEmpty()) return fallback;
    return vb::ValLong(s);
}

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

QString MsgBoxPacket(const MsgBoxRequest& r)
{
    const QStringList f{r.prompt,
                        QString::number(r.buttons),
                        r.title,
                        QString::number(r.waitMs),
                        QString::number(r.mode),
                        r.text1,
                        QString::number(r.colour1),
                        r.text2,
                        QString::number(r.colour2),
                        r.text3,
                        QString::number(r.colour3)};
    return f.join(MsgBoxFieldSeparator());
}

MsgBoxRequest MsgBoxFromPacket(const QString& packet)
{
    const QStringList f = packet.split(MsgBoxFieldSeparator());
    MsgBoxRequest r;
    r.prompt = field(f, 0);
    r.buttons = numberField(f, 1, 0);
    r.title = field(f, 2);
    r.waitMs = numberField(f, 3, 0);
    r.mode = numberField(f, 4, -1);
    r.text1 = field(f, 5);
    r.colour1 = numberField(f, 6, -1);
    r.text2 = field(f, 7);
    r.colour2 = numberField(f, 8, -1);
    r.text3 = field(f, 9);
    r.colour3 = numberField(f, 10, -1);
    return r;
}

QStringList MsgBoxCaptions(int buttons)
{
    switch (buttons & 0xFF) {
    case 0: return {QStringLiteral("Ok")};
    case 1: return {QStringLiteral("Ok"), QStringLiteral("Cancel")};
    case 2: return {QStringLiteral("中止"), QStringLiteral("再試行"), QStringLiteral("無視")};
    case 3: return {QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")};
    case 4: return {QStringLiteral("はい"), QStringLiteral("いいえ")};
    default: return {};
    }
}

int MsgBoxDefaultIndex(int buttons)
{
    if (buttons & 256) return 1;
    if (buttons & 512) return 2;
    return 0;
}

int MsgBoxEscapeIndex(int buttons)
{
    switch (buttons & 0xFF) {
    case 0: return 0;  // Ok
    case 1: return 1;  // Cancel
    case 2: return 0;  // 中止
    case 3: return 2;  // キャンセル
    case 4: return 1;  // いいえ
    default: return -1;
    }
}

int MsgBoxAnswerOf(const QString& caption)
{
    if (caption == QLatin1String("Ok")) return answer::Ok;
    if (caption == QLatin1String("Cancel") || caption == QStringLiteral("キャンセル")) return answer::Cancel;
    if (caption == QStringLiteral("中止")) return answer::Abort;
    if (caption == QStringLiteral("再試行")) return answer::Retry;
    if (caption == QStringLiteral("無視")) return answer::Ignore;
    if (caption == QStringLiteral("はい")) return answer::Yes;
    if (caption == QStringLiteral("いいえ")) return answer::No;
    return answer::None;
}

QString MsgBoxCaptionOf(int a)
{
    switch (a) {
    case answer::Ok: return QStringLiteral("Ok");
    case answer::Cancel: return QStringLiteral("キャンセル");
    case answer::Abort: return QStringLiteral("中止");
    case answer::Retry: return QStringLiteral("再試行");
    case answer::Ignore: return QStringLiteral("無視");
    case answer::Yes: return QStringLiteral("はい");
    case answer::No: return QStringLiteral("いいえ");
    default: return QString();
    }
}

bool MsgBoxCountdownText(qint64 waitMs, qint64 remainingMs, QString* text)
{
    // The field shows a number once the remaining time has come down to a
    // whole second (within the 100 ms of one tick) and keeps it until the
    // next one: that number is floor((remaining - 100) / 1000) + 1.
    auto shown = [](qint64 rem) { return floorDiv(rem - 100, 1000) + 1; };
    const qint64 s = shown(remainingMs);
    if (s >= shown(waitMs)) return false;
    if (text) *text = QString::number(s < 0 ? 0 : s);
    return true;
}

int MyMsgBox(const QString& prompt, int buttons, const QString& title, int width, int height, int waitMs,
             const QString& text1, qint32 colour1, const QString& text2, qint32 colour2, const QString& text3,
             qint32 colour3, qint32 mode)
{
    MsgBoxRequest r;
    r.kind = MsgBoxRequest::Kind::Own;
    r.prompt = prompt;
    r.buttons = buttons;
    r.title = title.isEmpty() ? TiTle() : title;
    r.width = width > 0 && height > 0 ? width : 0;
    r.height = width > 0 && height > 0 ? height : 0;
    r.waitMs = waitMs;
    r.text1 = text1;
    r.colour1 = colour1;
    r.text2 = text2;
    r.colour2 = colour2;
    r.text3 = text3;
    r.colour3 = colour3;
    r.mode = mode;
    const QString packet = MsgBoxPacket(r);
    gDialog.DialogParam = packet;
    const int a = ui().msgBox(r);
    // A button leaves its caption behind (the window writes it; an answerer
    // without a window gets the same); any other close leaves the packet.
    if (a != answer::None && gDialog.DialogParam == packet) gDialog.DialogParam = MsgBoxCaptionOf(a);
    return a;
}

namespace {
std::function<void(int, int)>& sizeKeeper()
{
    static std::function<void(int, int)> fn;
    return fn;
}
}  // namespace

void SetMsgBoxSizeKeeper(std::function<void(int, int)> fn) { sizeKeeper() = std::move(fn); }

void RememberMsgBoxSize(int widthPx, int heightPx)
{
    // Called from the button handler: nothing may escape from here.
    if (!sizeKeeper()) return;
    try {
        sizeKeeper()(widthPx, heightPx);
    } catch (...) {
    }
}

}  // namespace ros
