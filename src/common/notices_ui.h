// The notice windows (frmSplash, frmSplash2, frmBootSplash), the progress
// window frmPrgB and the countdown window frmMsgWait.
#pragma once

#include "common/notices.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <map>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ros {

// Borderless windows that the user drags by their client area.
class DraggableWindow : public QWidget {
public:
    explicit DraggableWindow(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Labels that drag the window too.
    void dragBy(QWidget* w) { w->installEventFilter(this); }

private:
    QPoint grab_;
    bool pressed_ = false;  // the left button down on the window, not yet dragged
    bool dragging_ = false;  // the window follows the mouse itself
};

// frmSplash and frmSplash2: the notice text (lblMsg) and a second line.
class frmSplash : public DraggableWindow {
public:
    explicit frmSplash(bool second = false);
    ~frmSplash() override;
    QLabel* lblMsg() const { return lblMsg_; }
    QLabel* lblMsgSub() const { return lblMsgSub_; }
    void setNotice(const QString& msg, qint32 textColour, qint32 backColour, int widthTwips);

private:
    bool second_;
    QLabel* lblMsg_;
    QLabel* lblMsgSub_;
};

// The start-up window: the product title blinking blue and light blue, the
// elapsed seconds and the latest time-stamp line.
class frmBootSplash : public DraggableWindow {
public:
    frmBootSplash();
    QLabel* lblMsg() const { return lblMsg_; }
    QLabel* lblProgress() const { return lblProgress_; }
    QLabel* lblTime() const { return lblTime_; }
    bool timerRunning() const;
    // Every second: stop and unload once hidden, else blink and count.
    void Timer1_Timer();

private:
    QLabel* lblMsg_;
    QLabel* lblProgress_;
    QLabel* lblTime_;
    QTimer* timer1_;
    qint64 startMs_;
    bool light_ = false;
};

// The notice windows behind the notice routines.
class QtNoticeWindows final : public NoticeWindows {
public:
    ~QtNoticeWindows() override;
    void show(NoticeForm f, const QString& msg, qint32 textColour, qint32 backColour, int widthTwips,
              int alpha) override;
    void unload(NoticeForm f) override;
    bool isLoaded(NoticeForm f) const override;
    QRect geometryTwips(NoticeForm f) const override;
    void moveTo(NoticeForm f, int leftTwips, int topTwips) override;
    QSize screenTwips() const override;
    void setBootProgress(const QString& line) override;
    QWidget* window(NoticeForm f) const;

private:
    QPointer<frmSplash> splash_;
    QPointer<frmSplash> splash2_;
    QPointer<frmBootSplash> boot_;
};

// frmPrgB: two bars, the step name and the cancel button.
class frmPrgB : public DraggableWindow {
public:
    frmPrgB();
    QProgressBar* ProgB() const { return progB_; }
    QProgressBar* ProgB2() const { return progB2_; }
    QLabel* lblName() const { return lblName_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    // 330 twips shows the main bar alone, 1050 everything.
    void setHeightTwips(int twips);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The close is the cancel button where the window shows it; without
    // it, the run that shows the window cannot be left this way.
    void closeEvent(QCloseEvent* e) override;

private:
    QProgressBar* progB_;
    QProgressBar* progB2_;
    QLabel* lblName_;
    QPushButton* cmdCancel_;
};

class QtProgressWindows final : public ProgressWindows {
public:
    ~QtProgressWindows() override;
    int open(bool full, int topTwips) override;
    void close(int id) override;
    void setRange(int id, int bar, int min, int max) override;
    void setValue(int id, int bar, int value) override;
    void setName(int id, const QString& name) override;
    frmPrgB* window(int id) const;

private:
    std::map<int, QPointer<frmPrgB>> windows_;
    int next_ = 0;
};

// frmMsgWait: a message, the remaining tenths of a second and "中止".
class frmMsgWait : public QDialog {
public:
    frmMsgWait(const QString& msg, qint32 waitMs, QWidget* parent = nullptr);
    QLabel* lblMsg() const { return lblMsg_; }
    QLabel* lblTime() const { return lblTime_; }
    QPushButton* cmd中止() const { return cmdStop_; }
    // Every 100 ms: the remaining tenths; closes at 0.
    void Timer1_Timer();
    bool stopped() const { return stopped_; }
    // However it ends (its countdown, 中止, Esc), the countdown ends with it.
    void done(int r) override;

private:
    QLabel* lblMsg_;
    QLabel* lblTime_;
    QPushButton* cmdStop_;
    QTimer* timer1_;
    qint64 startMs_;
    qint32 waitMs_;
    bool stopped_ = false;
};

// The screen area the windows are kept on (WindowArea), in pixels.
QRect ScreenRectPx();

}  // namespace ros
