/*
 * Keeps a run's time limit, its stop requests and the optimisation window's fade as plain state
 * driven by polling. load() gives a panel its host and attaches it to the installed view; poll()
 * then reads the clock, updates the panel and passes the result to the view. A confirmed stop
 * button ends in requestStop() on the host, and so does the processing panel's time limit. Views
 * are checked for null before use, so the logic runs the same without windows. unload() drops the
 * host, after which the stop buttons do nothing.
 */
#include "engine/run_progress.h"

#include "engine/run_host.h"
#include "engine/run_progress_views.h"
#include "platform/os/clock.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {
// Not owned here: whoever installs a view must keep it alive while it is installed.
ProcessingView* gProcessingView = nullptr;
OptimiseView* gOptimiseView = nullptr;
}  // namespace

void setProcessingView(ProcessingView* v) { gProcessingView = v; }
void setOptimiseView(OptimiseView* v) { gOptimiseView = v; }
OptimiseView* installedOptimiseView() { return gOptimiseView; }

QString RemainingTimeText(double seconds)
{
    const qint64 minutes = static_cast<qint64>(std::floor(seconds / 60.0));
    qint64 secs = vb::CInt(seconds) % 60;
    // The C++ remainder keeps the sign: -5 seconds gives floor -1 and remainder -5, so the text is
    // -1:55.
    if (secs < 0) secs += 60;
    return QString::number(minutes) + QLatin1Char(':') + QString::number(secs);
}

QString LimitText(float minutes) { return QString::number(static_cast<double>(minutes), 'g', 7); }

int FadeOpacity(qint64 e)
{
    // At 1500 ms the result is 125, at 2000 ms it is 250, and from 2001 ms on it is 255.
    if (e > 2000) return 255;
    if (e > 1000) {
        const int a = vb::CInt(static_cast<double>(e - 1000) / 4.0);
        return a < 255 ? a : 255;
    }
    return 0;
}

// --- processing window

void ProcessingPanel::load(RunHost& host, float limitMinutes, qint64 startTick)
{
    host_ = &host;
    limitMinutes_ = limitMinutes;
    startTick_ = startTick;
    if (gProcessingView) gProcessingView->attach(this);
    // A repeated load takes the new host, limit and start, but leaves the tick schedule, the fired
    // mark and a grace period as they are.
    if (loaded_) return;
    loaded_ = true;
    timerOn_ = true;
    fired_ = false;
    inGrace_ = false;
    nextTick_ = clock().msecs() + kTickMs;
}

void ProcessingPanel::show()
{
    shown_ = true;
    if (gProcessingView) {
        gProcessingView->showWindow();
        gProcessingView->setStopEnabled(true);
    }
}

void ProcessingPanel::hide()
{
    shown_ = false;
    if (gProcessingView) gProcessingView->hideWindow();
}

void ProcessingPanel::unload()
{
    if (!loaded_) return;
    // fired_ is not reset here, so limitFired() still answers after the unload, until the next
    // fresh load.
    loaded_ = false;
    host_ = nullptr;
    shown_ = false;
    timerOn_ = false;
    note_.clear();
    trial_.clear();
    if (gProcessingView) {
        // Detached first, so that the window's button and timer reach no panel while it goes.
        gProcessingView->attach(nullptr);
        gProcessingView->unloadWindow();
    }
}

void ProcessingPanel::poll()
{
    if (!loaded_ || !timerOn_ || inTick_) return;
    const qint64 now = clock().msecs();
    if (now < nextTick_) return;
    // Ticks that fell due while the thread was busy run once, as a timer's do.
    nextTick_ = now + kTickMs;
    tick();
}

void ProcessingPanel::tick()
{
    // inTick_ turns away a tick that arrives while the box below is still open.
    if (!timerOn_ || inTick_) return;
    inTick_ = true;
    if (inGrace_) {
        if (clock().msecs() >= graceUntil_) {
            timerOn_ = false;
            if (host_) host_->requestStop();
        }
        inTick_ = false;
        return;
    }
    // A limit of 1.5 minutes with 30 s gone leaves 90 - 30 = 60 s, shown as 1:0.
    const double r = static_cast<double>(limitMinutes_) * 60.0 - static_cast<double>(clock().msecs() - startTick_) / 1000.0;
    remaining_ = RemainingTimeText(static_cast<float>(r));
    if (gProcessingView) gProcessingView->setRemaining(remaining_);
    if (r < 0) {
        // The request is raised and the timer switched off ahead of the box, so the stop does not
        // wait for the user and the limit fires once.
        if (host_) host_->requestStop();
        timerOn_ = false;
        fired_ = true;
        remaining_ = QStringLiteral("0:00");
        if (gProcessingView) gProcessingView->setRemaining(remaining_);
        MsgBox(QStringLiteral("制限時間の") + LimitText(limitMinutes_) + QStringLiteral("分が過ぎました！\r\n処理を中止します。"),
               btn::OkOnly | btn::SystemModal, QStringLiteral("制限時間オーバー"));
    }
    inTick_ = false;
}

void ProcessingPanel::grantGrace(qint64 ms)
{
    if (!loaded_) return;
    // From here tick() skips the limit check, which would fire again at once. The timer has to be
    // restarted because the limit switched it off.
    inGrace_ = true;
    graceUntil_ = clock().msecs() + std::max<qint64>(ms, 0);
    timerOn_ = true;
    nextTick_ = clock().msecs() + kTickMs;
    remaining_ = QStringLiteral("0:00");
    if (gProcessingView) gProcessingView->setRemaining(remaining_);
}

void ProcessingPanel::stopButton()
{
    if (!host_) return;
    if (MsgBox(QStringLiteral("中止しますか？"), btn::YesNo | btn::DefaultButton2, QStringLiteral("中止の確認")) !=
        answer::Yes)
        return;
    // Shows that the stop is taken and prevents a second question; show() enables the button
    // again.
    if (gProcessingView) gProcessingView->setStopEnabled(false);
    host_->requestStop();
}

void ProcessingPanel::setTrialText(const QString& text)
{
    trial_ = text;
    if (gProcessingView) gProcessingView->setTrialText(text);
}

void ProcessingPanel::setBar(int maximum, int value)
{
    barMax_ = maximum;
    barValue_ = value;
    if (gProcessingView) gProcessingView->setBar(maximum, value);
}

void ProcessingPanel::setNote(const QString& text)
{
    note_ = text;
    if (gProcessingView) gProcessingView->setNote(text, !text.isEmpty());
}

// --- optimisation window

void OptimisePanel::load(RunHost& host)
{
    host_ = &host;
    loaded_ = true;
    fading_ = true;
    opacity_ = 0;
    tag_ = clock().msecs();
    if (gOptimiseView) {
        gOptimiseView->attach(this);
        gOptimiseView->setMessage(QStringLiteral("最適化しています！"));
        // Made transparent before it is shown, so the window does not flash up ahead of its fade.
        gOptimiseView->setOpacity(0);
        gOptimiseView->showWindow();
    }
}

void OptimisePanel::unload()
{
    // The window may exist without a load: a pass wrote its message only.
    loaded_ = false;
    host_ = nullptr;
    fading_ = false;
    if (gOptimiseView) {
        gOptimiseView->attach(nullptr);
        gOptimiseView->unloadWindow();
    }
}

void OptimisePanel::poll()
{
    if (!loaded_ || !fading_) return;
    const qint64 e = clock().msecs() - tag_;
    const int a = FadeOpacity(e);
    // The first poll past 2000 ms sets 255 and ends the fade; later polls return at once.
    if (e > 1000) opacity_ = a;
    if (e > 2000) fading_ = false;
    if (gOptimiseView) gOptimiseView->setOpacity(opacity_);
}

void OptimisePanel::stopButton()
{
    if (!host_) return;
    if (MsgBox(QStringLiteral("中止しますか？"), btn::YesNo | btn::DefaultButton2, QStringLiteral("中止確認")) ==
        answer::Yes)
        host_->requestStop();
}

}  // namespace ros
