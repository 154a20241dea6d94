// Notices: the small borderless windows that tell the user what a long
// step is doing (DspSplash and its wrappers), the start-up window with its
// elapsed seconds, the progress window frmPrgB and the countdown window
// frmMsgWait. The routines here decide what is shown, in which colours,
// how wide and where; the windows themselves are installed by the windows
// library (a build or test without them shows nothing and never blocks).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace ros {

enum class NoticeForm { Splash, Splash2, Boot };

// What the notice routines need of the windows (all sizes in twips).
class NoticeWindows {
public:
    virtual ~NoticeWindows() = default;
    // Load the window when needed, set its text, colours and width, and
    // show it modeless at its current place with the given opacity (0..255).
    virtual void show(NoticeForm f, const QString& msg, qint32 textColour, qint32 backColour, int widthTwips,
                      int alpha) = 0;
    virtual void unload(NoticeForm f) = 0;
    virtual bool isLoaded(NoticeForm f) const = 0;
    virtual QRect geometryTwips(NoticeForm f) const = 0;
    virtual void moveTo(NoticeForm f, int leftTwips, int topTwips) = 0;
    // The screen's size in twips.
    virtual QSize screenTwips() const = 0;
    // The start-up window's progress line (a time-stamp line).
    virtual void setBootProgress(const QString& line) = 0;
};

NoticeWindows& noticeWindows();
void setNoticeWindows(NoticeWindows* w);

// The roster window's status bar mirrors every notice: the workbook
// installs how (with its application object); without it nothing is written.
void SetNoticeStatusBar(std::function<void(const QString&)> fn);

// Shows Msg on the notice window Form or, with an empty Msg, closes it.
// ForeColor 0 keeps the default colours (green on pale green); otherwise
// the text takes ForeColor and a non-zero BackColor the background. With
// WaitMs >= 1 the main notice closes itself after that time and the call
// returns only then. In background mode nothing is shown unless forced.
void DspSplash(NoticeForm form, const QString& msg, qint32 foreColor = 0, qint32 backColor = 0, qint32 waitMs = 0,
               bool force = false, int alpha = 255);
void DspSplashMsg(const QString& msg, qint32 foreColor = 0, qint32 backColor = 0, qint32 waitMs = 0,
                  bool force = false, int alpha = 255);
void DspSplash2(const QString& msg, qint32 foreColor = 0, qint32 backColor = 0, qint32 waitMs = 0,
                bool force = false, int alpha = 255);
// The start-up window: the text, or "" to close it.
void DspBootSplash(const QString& msg);
// The time-stamp writer's line into the start-up window while it is up.
void BootSplashProgress(const QString& line);

// Default colours of a notice.
constexpr qint32 kNoticeBack = 0xE0FFE0;  // pale green (colour value)
constexpr qint32 kNoticeText = 0x00D000;  // green

// Width in twips of a notice showing msg: (CP932 bytes + 4) × 350.
int NoticeWidthTwips(const QString& msg);

// Where a notice or progress window goes for the setting 進行状況表示
// (0 centre, 1 top right, 2 bottom right, 3 bottom left; other values keep
// `current`). Margins are 50 pixels; sizes in twips. A notice sits at 1.2/5
// of the free height when centred, a progress window in the middle.
enum class PlaceKind { Notice, Progress };
QPoint PlaceByProgressSetting(qint32 setting, const QSize& screen, const QSize& window, const QPoint& current,
                              PlaceKind kind);

// The progress window frmPrgB as core code drives it: created by the
// caller, shown at once, closed when it goes out of scope. Bar 1 is the
// main bar, bar 2 the second level; its cancel button sets StopFlag.
class ProgressWindow {
public:
    // full: both bars, the step name and the cancel button; else the main
    // bar alone. topTwips >= 0 places the window at that top.
    explicit ProgressWindow(bool full = true, int topTwips = -1);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    void setRange(int bar, int min, int max);
    void setValue(int bar, int value);
    void setName(const QString& name);

private:
    int id_ = 0;
};

// What ProgressWindow needs of the window (installed by the windows
// library).
class ProgressWindows {
public:
    virtual ~ProgressWindows() = default;
    virtual int open(bool full, int topTwips) = 0;  // an id > 0, or 0 for none
    virtual void close(int id) = 0;
    virtual void setRange(int id, int bar, int min, int max) = 0;
    virtual void setValue(int id, int bar, int value) = 0;
    virtual void setName(int id, const QString& name) = 0;
};
ProgressWindows* progressWindows();
void setProgressWindows(ProgressWindows* w);

// The countdown window frmMsgWait: shows msg for waitMs with a "中止"
// button; returns true (and StopFlag is set) when the user stopped.
// Asked through the UI seam as the decision "frmMsgWait".
bool ShowMsgWait(const QString& msg, qint32 waitMs);
// The countdown length of frmMsgWait (WaitTime).
qint32 MsgWaitTime();

// A notice shown for a scope: the text at the start (none for an empty
// one), closed at the end however the scope ends, an exception's way
// included (closing never raises), so that no notice stays on the screen
// after a failure. Every step that shows a notice and closes it later holds
// one. show() puts another text in the same window; close() closes it
// before the end (a box that follows comes without it), and the end then
// leaves the window alone.
class ScopedNotice {
public:
    // The text on one of the notice windows (the main one unless named).
    explicit ScopedNotice(const QString& msg, NoticeForm form = NoticeForm::Splash);
    // A notice shown another way (a run's host): show(msg) at the start,
    // show("") to close it.
    ScopedNotice(std::function<void(const QString&)> show, const QString& msg);
    ~ScopedNotice();
    ScopedNotice(const ScopedNotice&) = delete;
    ScopedNotice& operator=(const ScopedNotice&) = delete;
    void show(const QString& msg);
    void close();

private:
    std::function<void(const QString&)> show_;
    bool open_ = false;
};

}  // namespace ros
