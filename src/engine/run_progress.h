// The two progress windows of a creation run, as core logic on the
// injectable clock: the processing window frm処理中 with the run's time
// limit and its remaining-time text, and the optimisation window frm最適化
// with its fade-in. The widgets (run_windows_ui) only draw what the panels
// decide; a run without windows installs no view and keeps the limit all
// the same, because its host polls the panel at every yield. The panels
// belong to the host that shows them (the sheet's host keeps the program's
// pair, sheet_runs/progress.h); the host that loads a panel gives it the
// run's time limit and start, and its stop buttons and the limit raise
// that host's stop request. A view is told which panel it shows while one
// is loaded (attach), so that its buttons and timer reach that panel.
#pragma once

#include "engine/pass_progress.h"

#include <QString>
#include <QtGlobal>

namespace ros {

class RunHost;
class ProcessingPanel;
class OptimisePanel;

// What the processing window shows; installed by the windows library.
class ProcessingView {
public:
    virtual ~ProcessingView() = default;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual void unloadWindow() = 0;
    virtual void setTrialText(const QString& text) = 0;   // txt試行
    virtual void setBar(int maximum, int value) = 0;      // PBar
    virtual void setNote(const QString& text, bool visible) = 0;  // txtErr
    virtual void setRemaining(const QString& text) = 0;   // txt残分
    virtual void setStopEnabled(bool on) = 0;             // cmd中止
    // The panel whose window this is while one is loaded (nullptr after).
    virtual void attach(ProcessingPanel*) {}
};

// What the optimisation window shows.
class OptimiseView {
public:
    virtual ~OptimiseView() = default;
    virtual void showWindow() = 0;
    virtual void unloadWindow() = 0;
    virtual void setOpacity(int alpha) = 0;
    virtual void setMessage(const QString& text) = 0;  // lblMsg
    virtual void setProgress(int maximum, int value) = 0;  // Prg
    virtual void setScore(const QString& text) = 0;        // lbl標準偏差
    // The panel whose window this is while one is loaded (nullptr after).
    virtual void attach(OptimisePanel*) {}
};

void setProcessingView(ProcessingView* v);
void setOptimiseView(OptimiseView* v);

// The remaining-time text of r seconds: whole minutes (floor), ":", the
// seconds rounded half to even, modulo 60, without a leading zero.
QString RemainingTimeText(double seconds);
// The limit in its shortest number form ("1", "1.5", "0.5").
QString LimitText(float minutes);
// The fade of the optimisation window e ms after its load: 0 up to 1 s,
// then (e - 1000) / 4 rounded half to even (at most 255), 255 after 2 s.
int FadeOpacity(qint64 elapsedMs);

// The processing window frm処理中 of the run in progress.
class ProcessingPanel {
public:
    static constexpr int kTickMs = 200;
    // Loaded at the first attempt of a run: the timer starts. The run's
    // limit in minutes and its start (clock().msecs()) are taken at every
    // load; host gets the stop request.
    void load(RunHost& host, float limitMinutes, qint64 startTick);
    bool loaded() const { return loaded_; }
    // After a load.
    void show();
    void hide();
    // End of the run (UnloadWorkForms).
    void unload();
    // Every timer tick that is due by the clock runs once; the limit fires
    // at the first tick after the limit's minutes since the start: the
    // host's stop request and a box.
    void poll();
    // One tick now.
    void tick();
    // A run that the limit or the stop button ended finishes the roster it
    // shows within ms from now: the timer runs again and then raises the
    // stop request without a box (the remaining time shows 0:00).
    void grantGrace(qint64 ms);
    // The stop button: asks, and on Yes disables itself and raises the
    // host's stop request. A panel no run loaded has nothing to stop.
    void stopButton();
    void setTrialText(const QString& text);
    void setBar(int maximum, int value);
    void setNote(const QString& text);
    const QString& remaining() const { return remaining_; }
    const QString& trialText() const { return trial_; }
    const QString& note() const { return note_; }
    bool noteVisible() const { return !note_.isEmpty(); }
    bool limitFired() const { return fired_; }
    int barMaximum() const { return barMax_; }
    int barValue() const { return barValue_; }
    bool shown() const { return shown_; }

private:
    RunHost* host_ = nullptr;
    float limitMinutes_ = 0;
    qint64 startTick_ = 0;
    bool loaded_ = false;
    bool shown_ = false;
    bool timerOn_ = false;
    bool fired_ = false;
    bool inTick_ = false;
    bool inGrace_ = false;
    qint64 graceUntil_ = 0;
    qint64 nextTick_ = 0;
    QString remaining_;
    QString trial_;
    QString note_;
    int barMax_ = 0;
    int barValue_ = 0;
};

// The optimisation window frm最適化.
class OptimisePanel {
public:
    static constexpr int kTickMs = 50;
    // Its stop button raises host's stop request.
    void load(RunHost& host);
    void unload();
    bool loaded() const { return loaded_; }
    void poll();
    // Asks, and on Yes raises the host's stop request (a panel not loaded
    // has nothing to stop).
    void stopButton();
    int opacity() const { return opacity_; }

private:
    RunHost* host_ = nullptr;
    bool loaded_ = false;
    bool fading_ = false;
    qint64 tag_ = 0;
    int opacity_ = 0;
};

}  // namespace ros
