/*
 * Draws the two progress windows with Qt widgets and carries their clicks and timer ticks back to
 * the panels. InstallRunWindows() registers two view objects; a panel's calls go through them to a
 * window that is created on first use and destroyed by unloadWindow(). In the other direction, a
 * window's button and timer call whichever panel attach() last set, and do nothing when that is
 * null. The window and panel pointers are shared by the views, the slots and the accessors at the
 * end. Closing a window by hand is turned into a press of its stop button.
 */
#include "engine/run_windows_ui.h"

#include "common/main_busy.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/window_place_ui.h"
#include "engine/run_progress.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/text_box_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace ros {

namespace {

QFont uiFont(double pt, bool bold = false)
{
    QFont f(QStringLiteral("IPAPGothic"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// Builds a display field: without focus it takes no caret and is skipped by the Tab key. The
// parent owns it, so callers keep a plain pointer.
QLineEdit* readOnlyLine(QWidget* parent, const QString& text, const QRect& g)
{
    auto* e = new LineBox(text_box::kNoLimit, text, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setGeometry(g);
    return e;
}

// Placement by 進行状況表示, in pixels.
void place(QWidget* w, bool processing)
{
    const QRect s = WindowArea();
    const int setting = gApp.進行状況表示;
    // The processing window has its own place for setting 0: centred across, and 2.9/5 of the
    // spare height down. With 1000 spare pixels, its top lies 580 below the area's top.
    if (processing && setting == 0) {
        w->move(s.left() + (s.width() - w->width()) / 2,
                s.top() + static_cast<int>((s.height() - w->height()) * 2.9 / 5.0));
        return;
    }
    // 15 twips per pixel is the value at 96 dpi. The fallback also keeps the divisions below from
    // dividing by zero.
    const int tx = gApp.TwipsPerPixelX > 0 ? gApp.TwipsPerPixelX : 15;
    const int ty = gApp.TwipsPerPixelY > 0 ? gApp.TwipsPerPixelY : 15;
    // The placement is worked out in twips relative to the area's corner, then turned back into
    // screen pixels. With the area at x = 100 and the window at x = 140, the position passed is 40
    // * 15 = 600; an answer of 600 leads back to 140.
    const QPoint p = PlaceByProgressSetting(setting, QSize(s.width() * tx, s.height() * ty),
                                            QSize(w->width() * tx, w->height() * ty),
                                            QPoint((w->x() - s.left()) * tx, (w->y() - s.top()) * ty), PlaceKind::Progress);
    w->move(s.left() + p.x() / tx, s.top() + p.y() / ty);
}

// Moves a frameless window with the mouse. A left press stores the cursor's offset from the
// window's corner, and moves keep that offset: pressed at (510, 320) on a window at (500, 300) it
// is (10, 20), so a cursor at (610, 400) puts the window at (600, 380). The result is false
// throughout, so the widgets still get their events.
bool dragBy(QWidget* window, QPoint& from, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) from = me->globalPosition().toPoint() - window->frameGeometry().topLeft();
        return false;
    }
    if (e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->buttons() & Qt::LeftButton) window->move(me->globalPosition().toPoint() - from);
    }
    return false;
}

// The windows have no parent widget, so these pointers are their owners until unloadWindow()
// releases them.
std::unique_ptr<frm処理中> gProcessing;
std::unique_ptr<frm最適化> gOptimise;
// The panels the windows show while a run has one loaded.
ProcessingPanel* gProcessingPanel = nullptr;
OptimisePanel* gOptimisePanel = nullptr;

class ProcessingWindowView final : public ProcessingView {
public:
    // Creates the window at first use. Every setter that goes through here can therefore bring a
    // hidden window into being, even when no panel is loaded.
    frm処理中& w()
    {
        if (!gProcessing) {
            gProcessing = std::make_unique<frm処理中>();
            gProcessing->Form_Load();
        }
        return *gProcessing;
    }
    void showWindow() override { w().show(); }
    // Does not go through w(), so that hiding never creates a window.
    void hideWindow() override
    {
        if (gProcessing) gProcessing->hide();
    }
    // release() empties the global before the window is destroyed, so the accessor returns null
    // and the next use builds a new one.
    void unloadWindow() override { DestroyWindow(gProcessing.release()); }
    void setTrialText(const QString& t) override { w().txt試行->setText(t); }
    void setBar(int maximum, int value) override
    {
        // The range goes first because QProgressBar ignores a value outside its range. A maximum
        // of 0 would show Qt's busy indicator instead of a proportion.
        w().PBar->setRange(0, maximum);
        w().PBar->setValue(value);
    }
    void setNote(const QString& t, bool visible) override
    {
        w().txtErr->setText(t);
        w().txtErr->setVisible(visible);
    }
    void setRemaining(const QString& t) override { w().txt残分->setText(t); }
    void setStopEnabled(bool on) override { w().cmd中止->setEnabled(on); }
    void attach(ProcessingPanel* panel) override { gProcessingPanel = panel; }
};

// Works like the processing view, on its own window and panel pointer, so both windows can exist
// side by side.
class OptimiseWindowView final : public OptimiseView {
public:
    frm最適化& w()
    {
        if (!gOptimise) {
            gOptimise = std::make_unique<frm最適化>();
            gOptimise->Form_Load();
        }
        return *gOptimise;
    }
    void showWindow() override { w().show(); }
    void unloadWindow() override { DestroyWindow(gOptimise.release()); }
    // The panel counts opacity from 0 to 255, Qt from 0.0 to 1.0: 125 becomes about 0.49.
    void setOpacity(int a) override { w().setWindowOpacity(a / 255.0); }
    void setMessage(const QString& t) override { w().lblMsg->setText(t); }
    void setProgress(int maximum, int value) override
    {
        w().Prg->setRange(0, maximum);
        w().Prg->setValue(value);
    }
    void setScore(const QString& t) override { w().lbl標準偏差->setText(t); }
    void attach(OptimisePanel* panel) override { gOptimisePanel = panel; }
};

}  // namespace

frm処理中::frm処理中(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm処理中"));
    setFixedSize(330, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 224));
    setPalette(p);
    setFont(uiFont(10));
    txtMsg = readOnlyLine(this, QStringLiteral("再挑戦準備中・・・・・・・・・・・・・・・・・・・・"), QRect(10, 8, 310, 22));
    txt試行 = readOnlyLine(this, QString(), QRect(10, 36, 150, 26));
    txt試行->setFont(uiFont(12, true));
    Label3 = new QLabel(QStringLiteral("残分"), this);
    Label3->setGeometry(180, 40, 40, 20);
    txt残分 = readOnlyLine(this, QString(), QRect(222, 36, 98, 26));
    txt残分->setAlignment(Qt::AlignRight);
    PBar = new QProgressBar(this);
    PBar->setGeometry(10, 70, 310, 20);
    PBar->setTextVisible(false);
    txtErr = readOnlyLine(this, QStringLiteral("確保エラー"), QRect(10, 96, 200, 22));
    QPalette ep = txtErr->palette();
    ep.setColor(QPalette::Text, Qt::red);
    txtErr->setPalette(ep);
    txtErr->setVisible(false);
    cmd中止 = new QPushButton(QStringLiteral("中止"), this);
    cmd中止->setGeometry(230, 118, 90, 26);
    // The panel is looked up at the click, not captured, so one window can serve panels that are
    // attached and detached while it lives.
    QObject::connect(cmd中止, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frm処理中.cmd中止_Click"), [] {
                         if (gProcessingPanel) gProcessingPanel->stopButton();
                     }));
    // Created idle; Form_Load() starts it.
    Timer1 = new QTimer(this);
    QObject::connect(Timer1, &QTimer::timeout, this,
                     guardedSlot(QStringLiteral("frm処理中.Timer1_Timer"), [] {
                         if (gProcessingPanel) gProcessingPanel->poll();
                     }));
    // The bar is this window's drag handle, as the frameless window has no title bar.
    PBar->installEventFilter(this);
}

void frm処理中::Form_Load()
{
    place(this, true);
    Timer1->start(ProcessingPanel::kTickMs);
}

bool frm処理中::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PBar) dragBy(this, dragFrom_, e);
    return QWidget::eventFilter(watched, e);
}

void frm処理中::closeEvent(QCloseEvent* e)
{
    // The event is refused in both cases; the window goes through unloadWindow() instead. While
    // the stop button is enabled, closing asks the same question as a click. Once disabled,
    // click() would do nothing, so the refusal has a branch of its own.
    e->ignore();
    RunGuarded(QStringLiteral("frm処理中.Form_QueryUnload"), [this] {
        if (cmd中止->isEnabled())
            cmd中止->click();
        else
            RefuseCloseWhileHeld();
    });
}

frm最適化::frm最適化(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm最適化"));
    setFixedSize(300, 130);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(224, 240, 255));
    setPalette(p);
    setFont(uiFont(10));
    lblMsg = new QLabel(QStringLiteral("最適化中"), this);
    lblMsg->setGeometry(10, 8, 280, 22);
    lblMsg->setFont(uiFont(12, true));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fr標準偏差"));
    frame->setGeometry(10, 34, 280, 40);
    lblHensati = new QLabel(QStringLiteral("分散計"), frame);
    lblHensati->setGeometry(10, 10, 60, 22);
    lbl標準偏差 = new QLabel(QStringLiteral("8888.999"), frame);
    lbl標準偏差->setGeometry(80, 10, 190, 22);
    lbl標準偏差->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Prg = new QProgressBar(this);
    Prg->setGeometry(10, 80, 280, 16);
    Prg->setTextVisible(false);
    cmd中止 = new QPushButton(QStringLiteral("中止"), this);
    cmd中止->setGeometry(200, 100, 90, 24);
    QObject::connect(cmd中止, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frm最適化.cmd中止_Click"), [] {
                         if (gOptimisePanel) gOptimisePanel->stopButton();
                     }));
    Timer1 = new QTimer(this);
    QObject::connect(Timer1, &QTimer::timeout, this,
                     guardedSlot(QStringLiteral("frm最適化.Timer1_Timer"), [] {
                         if (gOptimisePanel) gOptimisePanel->poll();
                     }));
    // The casts give the list one element type; mixed label and bar pointers would not compile in
    // this loop.
    for (QWidget* w : {static_cast<QWidget*>(lblHensati), static_cast<QWidget*>(lblMsg), static_cast<QWidget*>(Prg)})
        w->installEventFilter(this);
    installEventFilter(this);
}

void frm最適化::Form_Load()
{
    place(this, false);
    lblMsg->setText(QStringLiteral("最適化しています！"));
    // The window starts invisible, and the attached panel's polls raise its opacity. Without a
    // panel the timer changes nothing.
    setWindowOpacity(0);
    Timer1->start(OptimisePanel::kTickMs);
}

bool frm最適化::eventFilter(QObject* watched, QEvent* e)
{
    // No check of the watched object is needed: the drag is reckoned in global coordinates, so it
    // works alike from the labels, the bar and the window itself.
    dragBy(this, dragFrom_, e);
    return QWidget::eventFilter(watched, e);
}

void frm最適化::closeEvent(QCloseEvent* e)
{
    e->ignore();
    // There is no enabled check here, because the optimisation view offers no call to disable this
    // button.
    RunGuarded(QStringLiteral("frm最適化.Form_QueryUnload"), [this] { cmd中止->click(); });
}

void InstallRunWindows()
{
    // Static, because the panels keep plain pointers to the views for the rest of the program.
    static ProcessingWindowView processing;
    static OptimiseWindowView optimise;
    setProcessingView(&processing);
    setOptimiseView(&optimise);
}

// Null until a view call first creates the window and again after its unload. Callers must not
// delete or keep it.
frm処理中* processingWindow() { return gProcessing.get(); }
frm最適化* optimiseWindow() { return gOptimise.get(); }

}  // namespace ros
