/*
 * Puts the analysis figures into a dialog and turns its end into an int answer. ShowAnalysisWindow
 * builds the window, then Form_Load copies what panel_ holds into the widgets and starts Timer1_;
 * it has to run before the window is shown, since the constructor leaves the figures empty and the
 * timer idle. The last tick or cmdEnd_Click ends the dialog through done(). Form_Load and
 * cmdEnd_Click write answer_ and gDialog.DialogValue together, so the two agree.
 */
#include "engine/analysis_window_ui.h"

#include "common/state.h"
#include "common/window_utils_ui.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "common/logs.h"
#include "platform/ui/text_box_ui.h"
#include "store/upgrade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ros {

namespace {
// An empty sheet for the other tones also takes off a colour set earlier.
QString toneStyle(AnalysisPanel::Tone t)
{
    switch (t) {
    case AnalysisPanel::Tone::Red: return QStringLiteral("color: #ff0000;");
    case AnalysisPanel::Tone::Magenta: return QStringLiteral("color: #ff00ff;");
    default: return QString();
    }
}
}  // namespace

// Widgets and layouts are deleted by their Qt parents, so the raw member pointers own nothing.
frm分析結果::frm分析結果(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("分析結果"));
    // No close box: left through the buttons or the countdown.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    auto* top = new QVBoxLayout(this);
    Frame1_ = new QGroupBox(this);
    auto* grid = new QGridLayout(Frame1_);
    for (int i = 0; i < 10; ++i) {
        lbl_[static_cast<size_t>(i)] = new QLabel(Frame1_);
        lblDt_[static_cast<size_t>(i)] = new QLabel(Frame1_);
        QFont f = lbl_[static_cast<size_t>(i)]->font();
        f.setPointSize(10);
        lbl_[static_cast<size_t>(i)]->setFont(f);
        lblDt_[static_cast<size_t>(i)]->setFont(f);
        lblDt_[static_cast<size_t>(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(lbl_[static_cast<size_t>(i)], i, 0);
        grid->addWidget(lblDt_[static_cast<size_t>(i)], i, 1);
        lbl_[static_cast<size_t>(i)]->installEventFilter(this);
    }
    // Row 4 needs the height because Form_Load sets its value in 14 point against 10 for the rest.
    grid->setRowMinimumHeight(4, 30);
    top->addWidget(Frame1_);
    lblResult_ = new QLabel(this);
    lblResult_->setWordWrap(true);
    top->addWidget(lblResult_);
    auto* askRow = new QHBoxLayout;
    lblAsk_ = new QLabel(QStringLiteral("開始しますか？"), this);
    lblAsk2_ = new QLabel(this);
    lblAskTime_ = new QLabel(this);
    askRow->addWidget(lblAsk_);
    askRow->addStretch();
    askRow->addWidget(lblAsk2_);
    askRow->addWidget(lblAskTime_);
    top->addLayout(askRow);
    auto* buttons = new QHBoxLayout;
    cmdEnd_[0] = new QPushButton(QStringLiteral("やってくれ"), this);
    cmdEnd_[1] = new QPushButton(QStringLiteral("中止"), this);
    cmd一時停止_ = new QPushButton(QStringLiteral("一時停止"), this);
    buttons->addWidget(cmdEnd_[0]);
    buttons->addWidget(cmdEnd_[1]);
    buttons->addStretch();
    buttons->addWidget(cmd一時停止_);
    top->addLayout(buttons);
    top->addWidget(new QLabel(QStringLiteral("詳細"), this));
    txt詳細分析_ = new PlainTextBox(text_box::kNoLimit, this);
    txt詳細分析_->setReadOnly(true);
    txt詳細分析_->setMinimumSize(520, 160);
    top->addWidget(txt詳細分析_);
    // A text edit gets its mouse presses on the viewport, so a filter on txt詳細分析_ itself would
    // miss them.
    for (QObject* o : {static_cast<QObject*>(Frame1_), static_cast<QObject*>(lblAsk_), static_cast<QObject*>(lblAsk2_),
                       static_cast<QObject*>(lblAskTime_), static_cast<QObject*>(txt詳細分析_->viewport())})
        o->installEventFilter(this);
    Timer1_ = new QTimer(this);
    Timer1_->setInterval(AnalysisPanel::kTimerMs);
    connect(Timer1_, &QTimer::timeout, this,
            guardedSlot(QStringLiteral("frm分析結果.Timer1_Timer"), [this] { Timer1_Timer(); }));
    connect(cmdEnd_[0], &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm分析結果.cmdEnd_Click"), [this] { cmdEnd_Click(0); }));
    connect(cmdEnd_[1], &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm分析結果.cmdEnd_Click"), [this] { cmdEnd_Click(1); }));
    connect(cmd一時停止_, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm分析結果.cmd一時停止_Click"), [this] { cmd一時停止_Click(); }));
}

void frm分析結果::Form_Load()
{
    gDialog.DialogValue = Value();
    if (gRun.BestTryNo == 1) {
        raise();
        activateWindow();
    }
    // Must precede the reads below, which take rows, warning, preset and countdown text from the
    // loaded panel.
    panel_.load(AnalyzeStat, GetActionInterval(QStringLiteral("自動開始")));
    for (int i = 0; i < 10; ++i) {
        const AnalysisPanel::Row& r = panel_.rows()[static_cast<size_t>(i)];
        lbl_[static_cast<size_t>(i)]->setText(r.label);
        lblDt_[static_cast<size_t>(i)]->setText(r.value);
        lblDt_[static_cast<size_t>(i)]->setStyleSheet(toneStyle(r.tone));
    }
    QFont big = lblDt_[4]->font();
    big.setPointSize(14);
    lblDt_[4]->setFont(big);
    lblResult_->setText(panel_.warning());
    lblResult_->setStyleSheet(toneStyle(panel_.warningTone()));
    // The preset stands unless a button replaces it, so a countdown that runs out ends with this
    // value.
    answer_ = panel_.preset();
    gDialog.DialogValue = Value(answer_);
    lblAsk2_->setText(panel_.countdownKind());
    lblAsk2_->setStyleSheet(answer_ == 1 ? QStringLiteral("color: #ff0000;") : QStringLiteral("color: #0000ff;"));
    // Tab stops lie 35 quarter characters apart: with an average width of 8 pixels, 35 * 8 / 4.0
    // gives 70.
    txt詳細分析_->setTabStopDistance(35 * fontMetrics().averageCharWidth() / 4.0);
    txt詳細分析_->setPlainText(ReadLogAnalyze());
    // Here the timer never starts, so the window waits for a button.
    if (panel_.noStaff()) {
        cmd一時停止_Click();
        return;
    }
    Timer1_->start();
}

void frm分析結果::Timer1_Timer()
{
    const bool end = panel_.tick();
    // Refreshed before the end test, so the final tick still shows its text.
    lblAskTime_->setText(panel_.secondsText());
    if (!end) return;
    Timer1_->stop();
    closing_ = true;
    done(answer_);
}

// index is both the button and the answer. closing_ is set before done() so that a close event
// from then on passes through closeEvent instead of clicking 中止.
void frm分析結果::cmdEnd_Click(int index)
{
    answer_ = index;
    gDialog.DialogValue = Value(index);
    Timer1_->stop();
    closing_ = true;
    done(index);
}

void frm分析結果::cmd一時停止_Click()
{
    pauseByMouse();
    // The pause cannot be undone, so the button has no further use; a pause by mouse leaves it
    // enabled.
    cmd一時停止_->setEnabled(false);
}

void frm分析結果::pauseByMouse()
{
    panel_.pause();
    lblAskTime_->clear();
    Timer1_->stop();
}

void frm分析結果::mousePressEvent(QMouseEvent* e)
{
    pauseByMouse();
    QDialog::mousePressEvent(e);
}

bool frm分析結果::eventFilter(QObject* watched, QEvent* e)
{
    // The press is only observed: the base class's result is returned, so the watched widget still
    // gets it.
    if (e->type() == QEvent::MouseButtonPress) pauseByMouse();
    return QDialog::eventFilter(watched, e);
}

void frm分析結果::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        QDialog::closeEvent(e);
        return;
    }
    // The buttons and the countdown close the window; a close request
    // from the window manager is taken as 中止.
    e->ignore();
    // click() runs the connected cmdEnd_Click(1), so answer, DialogValue and timer are settled as
    // for a real click.
    cmdEnd_[1]->click();
}

int ShowAnalysisWindow()
{
    if (gRun.BestTryNo <= 1) {
        frm分析結果 w(QApplication::activeWindow());
        w.Form_Load();
        ExecDialog(w);
        return w.answer();
    }
    // A later pass of the run (best-shift mode): the window opens over the
    // roster window but under the main window, without asking for the
    // focus and blocking nothing, so that a click meant for 停止 reaches
    // 停止 and the countdown goes on.
    frm分析結果 w(RosterWindow());
    w.setAttribute(Qt::WA_ShowWithoutActivating);
    w.Form_Load();
    QEventLoop loop;
    // not a command: the window's end ends the wait for it
    QObject::connect(&w, &QDialog::finished, &loop, &QEventLoop::quit);
    w.show();
    RaiseWindowsAboveRoster();
    // If the window already closed during show() or the raising, the quit() from finished was lost
    // on a loop not yet running, and exec() would wait forever.
    if (w.isVisible()) {
        const NestedLoop nested(&w);
        loop.exec();
    }
    return w.answer();
}

void InstallAnalysisWindow(QtUi& ui)
{
    // The argument is ignored; the call returns only once the window has closed.
    ui.setDecider(QStringLiteral("frm分析結果"), [](const Value&) { return Value(ShowAnalysisWindow()); });
}

}  // namespace ros
