/*
 * Draws the notice, start-up, progress and countdown windows with Qt, turning the twips of the
 * callers into pixels and back. QtNoticeWindows creates a window at the first request and reuses
 * it until unload, while QtProgressWindows makes a new one per open() and finds it again by id.
 * Both hold guarded pointers, so a window that has gone reads as null. The start-up and countdown
 * windows work out their time from a start stamp and clock(), so late ticks add no drift. The stop
 * and cancel buttons raise gFlags.StopFlag, which the running work has to check for itself.
 */
#include "common/notices_ui.h"

#include "common/colour_ui.h"
#include "common/main_busy.h"
#include "common/state.h"
#include "common/window_place_ui.h"
#include "platform/os/clock.h"
#include "platform/ui/guarded_slot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace ros {

namespace {

// A frameless tool window that refuses the focus, so a notice appearing in the middle of a step
// does not take the keyboard from the window in use.
constexpr Qt::WindowFlags kNoticeFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;

void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setTextColour(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

QRect twipsRect(int x, int y, int w, int h) { return QRect(TwipsToPxX(x), TwipsToPxY(y), TwipsToPxX(w), TwipsToPxY(h)); }

}  // namespace

QRect ScreenRectPx() { return WindowArea(); }

// ---- dragging ----

DraggableWindow::DraggableWindow(QWidget* parent) : QWidget(parent, kNoticeFlags)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void DraggableWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The pointer's offset inside the frame: a press at (130, 220) on a window at (100, 200)
        // stores (30, 20), and a pointer at (150, 250) later means a window at (120, 230).
        grab_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        pressed_ = true;
        dragging_ = false;
    }
    QWidget::mousePressEvent(e);
}

void DraggableWindow::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->globalPosition().toPoint();
    // The button state is read from the event itself, so a drag whose release was not seen here
    // ends at the next move instead of sticking to the pointer.
    if (!(e->buttons() & Qt::LeftButton)) {
        pressed_ = dragging_ = false;
    } else if (pressed_ && (at - frameGeometry().topLeft() - grab_).manhattanLength() >= QApplication::startDragDistance()) {
        // Dragged: the window system moves the window where it can, else it
        // follows the mouse here. Not at the press: a click whose release
        // came first would leave the window system's move running, the
        // window following the pointer and the next key taken to end it.
        pressed_ = false;
        // True only when the window system did not take over (no native window yet, or
        // startSystemMove() refused); the two ways of moving must not run together.
        dragging_ = !(windowHandle() && windowHandle()->startSystemMove());
    }
    if (dragging_) move(at - grab_);
    QWidget::mouseMoveEvent(e);
}

bool DraggableWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove) {
        auto* m = static_cast<QMouseEvent*>(e);
        // The event carries the child's coordinates, so the position is mapped again from the
        // global one before this window's own handlers get it.
        QMouseEvent mapped(m->type(), mapFromGlobal(m->globalPosition()), m->globalPosition(), m->button(),
                           m->buttons(), m->modifiers());
        if (e->type() == QEvent::MouseButtonPress) mousePressEvent(&mapped);
        else mouseMoveEvent(&mapped);
        // Swallowed, because an event the child ignores would travel up to this window and be
        // handled a second time.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// ---- frmSplash / frmSplash2 ----

frmSplash::frmSplash(bool second) : second_(second)
{
    setObjectName(second ? QStringLiteral("frmSplash2") : QStringLiteral("frmSplash"));
    setWindowTitle(TiTle());
    resize(TwipsToPxX(10050), TwipsToPxY(1275));
    setBackground(this, ToQColor(kNoticeBack));
    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setTextFormat(Qt::PlainText);  // notices may carry names from data
    lblMsg_->setAlignment(Qt::AlignCenter);
    QFont f = GothicFont(36, false);
    f.setItalic(true);
    lblMsg_->setFont(f);
    lblMsg_->setGeometry(twipsRect(120, 150, 9915, 705));
    setTextColour(lblMsg_, ToQColor(kNoticeText));
    lblMsgSub_ = new QLabel(this);
    lblMsgSub_->setObjectName(QStringLiteral("lblMsgSub"));
    lblMsgSub_->setTextFormat(Qt::PlainText);
    lblMsgSub_->setGeometry(twipsRect(3180, 900, 4155, 285));
    lblMsgSub_->setFrameShape(QFrame::NoFrame);
    dragBy(lblMsg_);
}

frmSplash::~frmSplash() = default;

void frmSplash::setNotice(const QString& msg, qint32 textColour, qint32 backColour, int widthTwips)
{
    setBackground(this, ToQColor(backColour));
    setTextColour(lblMsg_, ToQColor(textColour));
    const int w = TwipsToPxX(widthTwips);
    // Only the width follows the message; the height stays as constructed. The label is stretched
    // from edge to edge so that its centred text sits in the middle of the new width.
    resize(w, height());
    lblMsg_->setGeometry(0, lblMsg_->y(), w, lblMsg_->height());
    lblMsg_->setText(msg);
}

// ---- frmBootSplash ----

frmBootSplash::frmBootSplash() : startMs_(clock().msecs())
{
    setObjectName(QStringLiteral("frmBootSplash"));
    setWindowTitle(TiTle());
    resize(TwipsToPxX(13215), TwipsToPxY(1125));
    setBackground(this, ToQColor(kNoticeBack));
    lblMsg_ = new QLabel(TiTle(), this);
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setTextFormat(Qt::PlainText);
    lblMsg_->setAlignment(Qt::AlignCenter);
    QFont f = GothicFont(36, false);
    f.setItalic(true);
    lblMsg_->setFont(f);
    lblMsg_->setGeometry(0, TwipsToPxY(60), width(), TwipsToPxY(705));
    setTextColour(lblMsg_, ToQColor(0xFF0000));
    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    lblProgress_->setTextFormat(Qt::PlainText);
    lblProgress_->setFont(GothicFont(11.25, false));
    setTextColour(lblProgress_, QColor(0, 128, 0));
    lblProgress_->setGeometry(TwipsToPxX(120), TwipsToPxY(800), width() - TwipsToPxX(1800), TwipsToPxY(285));
    lblTime_ = new QLabel(this);
    lblTime_->setObjectName(QStringLiteral("lblTime"));
    lblTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(lblTime_, QColor(128, 128, 128));
    lblTime_->setGeometry(width() - TwipsToPxX(1500), TwipsToPxY(800), TwipsToPxX(1380), TwipsToPxY(285));
    dragBy(lblMsg_);
    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this,
            guardedSlot(QStringLiteral("frmBootSplash.Timer1_Timer"), [this] { Timer1_Timer(); }));
    timer1_->start();
}

bool frmBootSplash::timerRunning() const { return timer1_->isActive(); }

void frmBootSplash::Timer1_Timer()
{
    // A start-up window that was hidden or closed without unload() removes itself at its next
    // tick. deleteLater() is needed because the timer's slot is still running inside this object;
    // boot_ turns null afterwards and the next show() builds a new window.
    if (!isVisible()) {
        timer1_->stop();
        deleteLater();
        return;
    }
    // Repeated at each tick, so the window comes back above windows opened since the last one.
    raise();
    light_ = !light_;
    setTextColour(lblMsg_, ToQColor(light_ ? 0xFF8080 : 0xFF0000));
    // Whole seconds, rounded down: 999 ms leaves the field empty and 2900 ms shows 2.
    const qint64 s = (clock().msecs() - startMs_) / 1000;
    lblTime_->setText(s > 0 ? QString::number(s) : QString());  // format "#"
}

// ---- the notice service ----

QtNoticeWindows::~QtNoticeWindows()
{
    // The windows have no parent, so nothing else frees them; deleting a null pointer is harmless.
    delete splash_.data();
    delete splash2_.data();
    delete boot_.data();
}

QWidget* QtNoticeWindows::window(NoticeForm f) const
{
    switch (f) {
    case NoticeForm::Splash: return splash_.data();
    case NoticeForm::Splash2: return splash2_.data();
    case NoticeForm::Boot: return boot_.data();
    }
    return nullptr;
}

void QtNoticeWindows::show(NoticeForm f, const QString& msg, qint32 textColour, qint32 backColour, int widthTwips,
                           int alpha)
{
    QWidget* w = nullptr;
    if (f == NoticeForm::Boot) {
        if (!boot_) boot_ = new frmBootSplash();
        // The start-up window keeps its own colours and width, so those arguments have no effect
        // for it.
        boot_->lblMsg()->setText(msg);
        w = boot_;
    } else {
        QPointer<frmSplash>& s = f == NoticeForm::Splash ? splash_ : splash2_;
        // An existing window is reused and keeps its place, so a changed text does not make it
        // jump before the caller moves it.
        if (!s) s = new frmSplash(f == NoticeForm::Splash2);
        s->setNotice(msg, textColour, backColour, widthTwips);
        w = s;
    }
    // Qt takes the opacity as 0.0 to 1.0, so 255 becomes 1.0 and 51 becomes 0.2.
    w->setWindowOpacity(alpha / 255.0);
    w->show();
}

// Deletes at once, not through deleteLater(), so isLoaded() is already false on return; the wait
// loop in showNotice ends on that answer.
void QtNoticeWindows::unload(NoticeForm f)
{
    // Unloading a window that is not loaded is harmless.
    delete window(f);
}

bool QtNoticeWindows::isLoaded(NoticeForm f) const { return window(f) != nullptr; }

QRect QtNoticeWindows::geometryTwips(NoticeForm f) const
{
    QWidget* w = window(f);
    if (!w) return QRect();
    const QRect g = w->frameGeometry();
    return QRect(PxToTwipsX(g.x()), PxToTwipsY(g.y()), PxToTwipsX(g.width()), PxToTwipsY(g.height()));
}

void QtNoticeWindows::moveTo(NoticeForm f, int leftTwips, int topTwips)
{
    // Places are worked out for an area that starts at (0, 0), so the real corner of the area is
    // added back here.
    if (QWidget* w = window(f)) w->move(ScreenRectPx().topLeft() + QPoint(TwipsToPxX(leftTwips), TwipsToPxY(topTwips)));
}

QSize QtNoticeWindows::screenTwips() const
{
    const QRect s = ScreenRectPx();
    return QSize(PxToTwipsX(s.width()), PxToTwipsY(s.height()));
}

void QtNoticeWindows::setBootProgress(const QString& line)
{
    if (boot_ && boot_->isVisible()) boot_->lblProgress()->setText(line);
}

// ---- frmPrgB ----

frmPrgB::frmPrgB()
{
    setObjectName(QStringLiteral("frmPrgB"));
    setWindowTitle(TiTle());
    resize(TwipsToPxX(6165), TwipsToPxY(2580));
    setBackground(this, QApplication::palette().color(QPalette::Base));
    progB_ = new QProgressBar(this);
    progB_->setObjectName(QStringLiteral("ProgB"));
    progB_->setTextVisible(false);
    progB_->setGeometry(twipsRect(0, 0, 5670, 345));
    progB2_ = new QProgressBar(this);
    progB2_->setObjectName(QStringLiteral("ProgB2"));
    progB2_->setTextVisible(false);
    progB2_->setGeometry(twipsRect(0, 300, 5670, 345));
    lblName_ = new QLabel(QStringLiteral("ページ名"), this);
    lblName_->setObjectName(QStringLiteral("lblName"));
    lblName_->setTextFormat(Qt::PlainText);
    lblName_->setFont(GothicFont(9.75, false));
    setTextColour(lblName_, ToQColor(0x404000));
    lblName_->move(TwipsToPxX(150), TwipsToPxY(750));
    cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(twipsRect(4590, 690, 1275, 375));
    cmdCancel_->setStyleSheet(QStringLiteral("background-color: #FFC0FF;"));
    // The button raises the flag and leaves the window up; it goes when its owner calls close()
    // with the id.
    connect(cmdCancel_, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmPrgB.cmdCancel_Click"), [] { gFlags.StopFlag = true; }));
    // The cancel button is left out, since dragBy would take its mouse presses and it could no
    // longer be clicked.
    for (QWidget* w : {static_cast<QWidget*>(lblName_), static_cast<QWidget*>(progB_), static_cast<QWidget*>(progB2_)})
        dragBy(w);
    // At 330 twips the window ends above the name (750) and the button (690), so the short form
    // hides them without a visibility flag. closeEvent() relies on the same fact.
    setHeightTwips(330);
}

void frmPrgB::setHeightTwips(int twips) { resize(width(), TwipsToPxY(twips)); }

// Qt holds back the resize event of a hidden widget until it is shown, so the resize() calls in
// the constructor do not reach this code before the children exist.
void frmPrgB::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = width();
    progB_->setGeometry(0, progB_->y(), w, progB_->height());
    progB2_->setGeometry(0, progB2_->y(), w, progB2_->height());
    cmdCancel_->move(w - cmdCancel_->width(), cmdCancel_->y());
    // The name gets the space left of the button: at 6165 twips the button starts at 4890 and the
    // name has 4740. A window too narrow for both would give a negative width, hence the qMax.
    lblName_->resize(qMax(0, cmdCancel_->x() - lblName_->x()), lblName_->sizeHint().height());
}

void frmPrgB::closeEvent(QCloseEvent* e)
{
    // Refused in every case, because the window belongs to whoever opened it and must last until
    // close(id).
    e->ignore();
    RunGuarded(QStringLiteral("frmPrgB.Form_QueryUnload"), [this] {
        // Tells the full form from the short one by the button's place: 690 lies inside a height
        // of 1050, so closing counts as cancelling; it lies outside 330, where there is no button
        // to press.
        if (cmdCancel_->y() < height())
            cmdCancel_->click();
        else
            RefuseCloseWhileHeld();
    });
}

QtProgressWindows::~QtProgressWindows()
{
    // Reaches the windows whose owners have not called close() yet.
    for (auto& [id, w] : windows_) delete w.data();
}

int QtProgressWindows::open(bool full, int topTwips)
{
    auto* w = new frmPrgB();
    w->setHeightTwips(full ? 1050 : 330);
    const QRect s = ScreenRectPx();
    const QSize screen(PxToTwipsX(s.width()), PxToTwipsY(s.height()));
    const QSize size(PxToTwipsX(w->width()), PxToTwipsY(w->height()));
    const QPoint cur(PxToTwipsX(w->x()), PxToTwipsY(w->y()));
    QPoint p = PlaceByProgressSetting(gApp.進行状況表示, screen, size, cur, PlaceKind::Progress);
    // Replaces the height only, the horizontal place still follows the setting. 0 is a valid top;
    // a negative value means none was asked for.
    if (topTwips >= 0) p.setY(topTwips);
    w->move(s.topLeft() + QPoint(TwipsToPxX(p.x()), TwipsToPxY(p.y())));
    w->show();
    // The counter goes up before use and numbers are not handed out again, so an old id finds no
    // window instead of a newer one.
    windows_[++next_] = w;
    return next_;
}

// Null for an unknown id and for a window already destroyed; the setters below then do nothing.
frmPrgB* QtProgressWindows::window(int id) const
{
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.data();
}

void QtProgressWindows::close(int id)
{
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    delete it->second.data();
    windows_.erase(it);
}

void QtProgressWindows::setRange(int id, int bar, int min, int max)
{
    // Any bar number other than 2 goes to the main bar.
    if (frmPrgB* w = window(id)) (bar == 2 ? w->ProgB2() : w->ProgB())->setRange(min, max);
}

void QtProgressWindows::setValue(int id, int bar, int value)
{
    if (frmPrgB* w = window(id)) (bar == 2 ? w->ProgB2() : w->ProgB())->setValue(value);
}

void QtProgressWindows::setName(int id, const QString& name)
{
    if (frmPrgB* w = window(id)) w->lblName()->setText(name);
}

// ---- frmMsgWait ----

frmMsgWait::frmMsgWait(const QString& msg, qint32 waitMs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), startMs_(clock().msecs()), waitMs_(waitMs)
{
    setObjectName(QStringLiteral("frmMsgWait"));
    setWindowTitle(TiTle());
    setFixedSize(TwipsToPxX(7725), TwipsToPxY(405));
    setBackground(this, ToQColor(0xFFFFE0));
    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setTextFormat(Qt::PlainText);
    lblMsg_->setText(msg);
    lblMsg_->setFont(GothicFont(18, false));
    lblMsg_->setAlignment(Qt::AlignCenter);
    setTextColour(lblMsg_, ToQColor(0x0080FF));
    lblMsg_->setGeometry(0, 0, TwipsToPxX(5895), height());
    lblTime_ = new QLabel(this);
    lblTime_->setObjectName(QStringLiteral("lblTime"));
    lblTime_->setFont(GothicFont(18, true));
    lblTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(lblTime_, QColor(255, 0, 0));
    lblTime_->setGeometry(TwipsToPxX(5895), 0, TwipsToPxX(900), height());
    // Counted in tenths of a second like the ticks below, so 5000 ms starts at 50.
    lblTime_->setText(QString::number(waitMs / 100));
    cmdStop_ = new QPushButton(QStringLiteral("中止"), this);
    cmdStop_->setObjectName(QStringLiteral("cmd中止"));
    cmdStop_->setGeometry(width() - TwipsToPxX(900), 0, TwipsToPxX(900), height());
    connect(cmdStop_, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmMsgWait.cmdStop_Click"), [this] {
        gFlags.StopFlag = true;
        // Set before accept(), so the reason is in place when the dialog's loop returns; running
        // out of time leaves it untouched.
        stopped_ = true;
        timer1_->stop();
        accept();
    }));
    timer1_ = new QTimer(this);
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this,
            guardedSlot(QStringLiteral("frmMsgWait.Timer1_Timer"), [this] { Timer1_Timer(); }));
    timer1_->start();
    const QRect s = ScreenRectPx();
    move(s.center() - QPoint(width() / 2, height() / 2));
}

// accept(), reject() and Esc all end in done(), so the countdown stops however the dialog closes.
void frmMsgWait::done(int r)
{
    timer1_->stop();
    QDialog::done(r);
}

void frmMsgWait::Timer1_Timer()
{
    // A call after the stop must not reject a dialog that has already finished.
    if (!timer1_->isActive()) return;
    // With waitMs_ 5000 and 1230 ms gone, 3770 / 100 shows 37. The division drops the rest, so the
    // window closes once less than 100 ms remain.
    const qint64 tenths = (waitMs_ - (clock().msecs() - startMs_)) / 100;
    // A late tick can pass the end: 5250 ms of 5000 gives -2, which is shown as 0.
    lblTime_->setText(QString::number(qMax<qint64>(tenths, 0)));
    if (tenths <= 0) {
        timer1_->stop();
        reject();
    }
}

}  // namespace ros
