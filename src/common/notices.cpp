/*
 * Chooses the colours, width, place and lifetime of notices and leaves the drawing to the
 * installed NoticeWindows. A message passes through showNotice, which shows the window, lets
 * events run, then measures and moves it; the start-up window has a shorter path of its own.
 * Progress windows are driven by id through g_progress, and ScopedNotice follows its opening text
 * with an empty one that closes. Both installed pointers are plain globals without ownership, so
 * they must be reset before the objects behind them go away.
 */
#include "common/notices.h"

#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/os/encoding.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"

#include <cmath>
#include <functional>
#include <utility>

namespace ros {

namespace {

// Until the windows library installs the real windows nothing is shown.
class NoNoticeWindows final : public NoticeWindows {
public:
    void show(NoticeForm, const QString&, qint32, qint32, int, int) override {}
    void unload(NoticeForm) override {}
    // False here also ends the timed wait in showNotice before its first pass.
    bool isLoaded(NoticeForm) const override { return false; }
    QRect geometryTwips(NoticeForm) const override { return QRect(); }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return QSize(); }
    void setBootProgress(const QString&) override {}
};

NoticeWindows* g_notices = nullptr;
ProgressWindows* g_progress = nullptr;
qint32 g_waitTime = 0;

// The roster window's status bar mirrors every notice.
void StatusBarText(const QString& text);

void showNotice(NoticeForm form, const QString& msg, qint32 foreColor, qint32 backColor, qint32 waitMs, bool force,
                int alpha)
{
    NoticeWindows& w = noticeWindows();
    // Tested before the background flag, so a notice can still be closed in background mode.
    if (msg.isEmpty()) {
        w.unload(form);
        StatusBarText(QString());
        DoEvents();
        return;
    }
    if (!force && gFlags.Sw_バックグラウンド) return;

    qint32 text = kNoticeText;
    qint32 back = kNoticeBack;
    // backColor counts only beside a non-zero foreColor; alone it leaves both defaults.
    if (foreColor != 0) {
        text = foreColor;
        if (backColor != 0) back = backColor;
    }
    w.show(form, msg, text, back, NoticeWidthTwips(msg), qBound(0, alpha, 255));
    StatusBarText(msg);
    DoEvents();

    const QRect g = w.geometryTwips(form);
    const QPoint p = PlaceByProgressSetting(gApp.進行状況表示, w.screenTwips(), g.size(), g.topLeft(), PlaceKind::Notice);
    if (p != g.topLeft()) w.moveTo(form, p.x(), p.y());

    if (waitMs >= 1 && form == NoticeForm::Splash) {
        // The cap limits the loop to 3277 passes; a waitMs of 25 takes three (25, 15, 5). It ends
        // early when something closes the window meanwhile.
        qint32 counter = qMin<qint32>(waitMs, 32767);
        while (counter >= 1 && w.isLoaded(NoticeForm::Splash)) {
            Wait(10);
            counter -= 10;
        }
        w.unload(NoticeForm::Splash);
    }
}

}  // namespace

NoticeWindows& noticeWindows()
{
    static NoNoticeWindows none;
    return g_notices ? *g_notices : none;
}

void setNoticeWindows(NoticeWindows* w) { g_notices = w; }

ProgressWindows* progressWindows() { return g_progress; }
void setProgressWindows(ProgressWindows* w) { g_progress = w; }

// Three two-byte characters give (6 + 4) * 350 = 3500 twips.
int NoticeWidthTwips(const QString& msg) { return (enc::cp932Length(msg) + 4) * 350; }

QPoint PlaceByProgressSetting(qint32 setting, const QSize& screen, const QSize& window, const QPoint& current,
                              PlaceKind kind)
{
    // Falls back to 15 twips a pixel, a margin of 750, while the scale is not set.
    const int mx = 50 * (gApp.TwipsPerPixelX > 0 ? gApp.TwipsPerPixelX : 15);
    const int my = 50 * (gApp.TwipsPerPixelY > 0 ? gApp.TwipsPerPixelY : 15);
    const int sw = screen.width();
    const int sh = screen.height();
    const int ww = window.width();
    const int wh = window.height();
    switch (setting) {
    case 0:
        // A free height of 10001 twips puts a notice at floor(2400.24) = 2400.
        if (kind == PlaceKind::Notice)
            return QPoint((sw - ww) / 2, static_cast<int>(std::floor((sh - wh) * 1.2 / 5)));
        return QPoint((sw - ww) / 2, (sh - wh) / 2);
    case 1: return QPoint(sw - ww - mx, 0);
    // A 3500 x 1275 window on a 28800 x 16200 screen with margins of 750 lands at (24550, 14175).
    case 2: return QPoint(sw - ww - mx, sh - wh - my);
    case 3: return QPoint(0, sh - wh - my);
    // Handing back the current place makes showNotice skip its move.
    default: return current;
    }
}

void DspSplash(NoticeForm form, const QString& msg, qint32 foreColor, qint32 backColor, qint32 waitMs, bool force,
               int alpha)
{
    try {
        // A RosError ends here in a box, so a failed notice does not stop the step it reports on.
        showNotice(form, msg, foreColor, backColor, waitMs, force, alpha);
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, QStringLiteral("DspSplash Error!"));
    }
}

void DspSplashMsg(const QString& msg, qint32 foreColor, qint32 backColor, qint32 waitMs, bool force, int alpha)
{
    DspSplash(NoticeForm::Splash, msg, foreColor, backColor, waitMs, force, alpha);
}

void DspSplash2(const QString& msg, qint32 foreColor, qint32 backColor, qint32 waitMs, bool force, int alpha)
{
    DspSplash(NoticeForm::Splash2, msg, foreColor, backColor, waitMs, force, alpha);
}

void DspBootSplash(const QString& msg)
{
    NoticeWindows& w = noticeWindows();
    try {
        if (msg.isEmpty()) {
            w.unload(NoticeForm::Boot);
            StatusBarText(QString());
            return;
        }
        w.show(NoticeForm::Boot, msg, 0, 0, 0, 255);
        const QRect g = w.geometryTwips(NoticeForm::Boot);
        const QSize s = w.screenTwips();
        // Centred whatever the place setting says; a free height of 10001 gives a top of 1400.
        w.moveTo(NoticeForm::Boot, (s.width() - g.width()) / 2,
                 static_cast<int>(std::floor((s.height() - g.height()) * 0.7 / 5)));
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, QStringLiteral("DspSplash Error!"));
    }
}

void BootSplashProgress(const QString& line)
{
    NoticeWindows& w = noticeWindows();
    if (w.isLoaded(NoticeForm::Boot)) w.setBootProgress(line);
}

ProgressWindow::ProgressWindow(bool full, int topTwips)
{
    // Without installed windows id_ stays 0, which turns the other methods into no-ops.
    if (g_progress) id_ = g_progress->open(full, topTwips);
}

ProgressWindow::~ProgressWindow()
{
    if (g_progress && id_ > 0) g_progress->close(id_);
}

void ProgressWindow::setRange(int bar, int min, int max)
{
    if (g_progress && id_ > 0) g_progress->setRange(id_, bar, min, max);
}

void ProgressWindow::setValue(int bar, int value)
{
    if (g_progress && id_ > 0) g_progress->setValue(id_, bar, value);
}

void ProgressWindow::setName(const QString& name)
{
    if (g_progress && id_ > 0) g_progress->setName(id_, name);
}

qint32 MsgWaitTime() { return g_waitTime; }

bool ShowMsgWait(const QString& msg, qint32 waitMs)
{
    // decide() is given the message alone, so the length is stored first for MsgWaitTime() to hand
    // out.
    g_waitTime = waitMs;
    const Value stopped = ui().decide(QStringLiteral("frmMsgWait"), Value(msg));
    if (stopped.toBool()) gFlags.StopFlag = true;
    // A StopFlag left from earlier does not count: with a false decision the result is false.
    return gFlags.StopFlag && stopped.toBool();
}

namespace {

std::function<void(const QString&)>& statusBarMirror()
{
    static std::function<void(const QString&)> fn;
    return fn;
}

void StatusBarText(const QString& text)
{
    if (statusBarMirror()) statusBarMirror()(text);
}

}  // namespace

void SetNoticeStatusBar(std::function<void(const QString&)> fn) { statusBarMirror() = std::move(fn); }

ScopedNotice::ScopedNotice(const QString& msg, NoticeForm form)
    : ScopedNotice(
          [form](const QString& text) {
              if (form == NoticeForm::Boot) DspBootSplash(text);
              else DspSplash(form, text);
          },
          msg)
{
}

ScopedNotice::ScopedNotice(std::function<void(const QString&)> show, const QString& msg) : show_(std::move(show))
{
    // this-> is needed because the parameter hides the method.
    this->show(msg);
}

ScopedNotice::~ScopedNotice()
{
    // An exception leaving a destructor would end the program.
    try {
        close();
    } catch (...) {
    }
}

void ScopedNotice::show(const QString& msg)
{
    if (msg.isEmpty()) {
        close();
        return;
    }
    // Set first, so when a show() after construction throws, the destructor still closes the
    // notice.
    open_ = true;
    show_(msg);
}

void ScopedNotice::close()
{
    if (!open_) return;
    // Cleared first, so a close that fails or re-enters is not repeated.
    open_ = false;
    show_(QString());
}

}  // namespace ros
