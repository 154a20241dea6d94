// The clipboard, as text. The plain operations answer 0 or -1 and never
// raise; the retrying ones try up to 10 times, waiting 100 ms (with the
// message loop running) between tries, and then give up silently.
#pragma once

#include <QString>

namespace ros {

// What the operations use to reach the clipboard: the application's
// QClipboard, or a stand-in that a test installs.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    // Each answers false when the clipboard could not be used.
    virtual bool text(QString* out) = 0;
    virtual bool setText(const QString& text) = 0;
    virtual bool clear() = 0;
};

ClipboardAccess& clipboardAccess();
// Install a stand-in (nullptr puts the application's clipboard back). The
// caller keeps ownership.
void setClipboardAccess(ClipboardAccess* access);

class ScopedClipboardAccess {
public:
    explicit ScopedClipboardAccess(ClipboardAccess* access);
    ~ScopedClipboardAccess();
    ScopedClipboardAccess(const ScopedClipboardAccess&) = delete;
    ScopedClipboardAccess& operator=(const ScopedClipboardAccess&) = delete;

private:
    ClipboardAccess* previous_;
};

// The clipboard's text (the empty text when it holds none): 0, or -1 when
// the clipboard could not be read.
int ClipboardGetText(QString& text);
// The clipboard's text; the empty text when 10 tries failed.
QString ClipboardGetTextRetry();
// Empty the clipboard and put the text on it: 0, or -1 on failure.
int ClipboardSetText(const QString& text);
// Always 0.
int ClipboardSetTextRetry(const QString& text);
int ClipboardClear();
void ClipboardClearRetry();
// Put the text on the clipboard as Unicode text, once, unchecked.
void SetClipboardText(const QString& text);

}  // namespace ros
