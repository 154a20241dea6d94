#include "common/clipboard.h"

#include "common/stop_wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>

namespace ros {

namespace {

// The application's clipboard; unusable in a process without a graphical
// application object.
class SystemClipboard final : public ClipboardAccess {
public:
    bool text(QString* out) override
    {
        QClipboard* cb = board();
        if (!cb) return false;
        const QMimeData* data = cb->mimeData();
        if (!data) return false;
        *out = data->hasText() ? data->text() : QString();
        return true;
    }
    bool setText(const QString& text) override
    {
        QClipboard* cb = board();
        if (!cb) return false;
        cb->clear();
        cb->setText(text);
        // The platform may refuse to hand the clipboard over; what can be
        // read back is what others will see.
        return cb->text() == text;
    }
    bool clear() override
    {
        QClipboard* cb = board();
        if (!cb) return false;
        cb->clear();
        return true;
    }

private:
    static QClipboard* board()
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
        return QGuiApplication::clipboard();
    }
};

SystemClipboard gSystemClipboard;
ClipboardAccess* gAccess = nullptr;

// Try up to 10 times, waiting 100 ms (events running) between tries.
bool retry(const std::function<int()>& attempt)
{
    constexpr int kTries = 10;
    for (int i = 1; i <= kTries; ++i) {
        if (attempt() == 0) return true;
        if (i < kTries) Wait(100);
    }
    return false;
}

}  // namespace

ClipboardAccess& clipboardAccess() { return gAccess ? *gAccess : gSystemClipboard; }
void setClipboardAccess(ClipboardAccess* access) { gAccess = access; }

ScopedClipboardAccess::ScopedClipboardAccess(ClipboardAccess* access) : previous_(gAccess) { gAccess = access; }
ScopedClipboardAccess::~ScopedClipboardAccess() { gAccess = previous_; }

int ClipboardGetText(QString& text)
{
    try {
        QString t;
        if (!clipboardAccess().text(&t)) return -1;
        text = t;
        return 0;
    } catch (...) {
        return -1;
    }
}

QString ClipboardGetTextRetry()
{
    QString text;
    if (!retry([&] { return ClipboardGetText(text); })) return QString();
    return text;
}

int ClipboardSetText(const QString& text)
{
    try {
        return clipboardAccess().setText(text) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int ClipboardSetTextRetry(const QString& text)
{
    retry([&] { return ClipboardSetText(text); });
    return 0;
}

int ClipboardClear()
{
    try {
        return clipboardAccess().clear() ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

void ClipboardClearRetry()
{
    retry([] { return ClipboardClear(); });
}

void SetClipboardText(const QString& text)
{
    ClipboardSetText(text);
}

}  // namespace ros
