#include "optimise/weights_window_ui.h"


#include "common/logs.h"
#include "common/main_busy.h"
#include "common/online_help.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "common/window_utils_ui.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ros {

namespace {

const QString kBasic = QStringLiteral("T_基本設定");
const QString kTrials = QStringLiteral("最適化試行回数");
const QString kTitle = QStringLiteral("最適化荷重設定");
const QStringList kListA{QStringLiteral(" 0"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"),
                         QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500")};
const QStringList kListB{QStringLiteral(" 0"), QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 5"),
                         QStringLiteral("10")};
constexpr int kMaxWeightDigits = 4;  // 0..9999, as the settings editor allows

const char* const kTips[13] = {"全勤務種別の合計総日数　今期",   "勤務種別ごとの勤務総日数　今期", "休日出勤の総日数　今期",
                               "全勤務種別の合計総日数　累計",   "勤務種別ごとの勤務総日数　累計", "休日出勤の総日数　累計",
                               "休日の各勤務ごとの日数　今期",   "休日の各勤務ごとの日数　累計",   "休みとなる日の曜日ごとの日数 　今期",
                               "一日だけの勤務、総数",           "一日だけの休み、総数",           "一日だけの勤務、分散",
                               "一日だけの休み、分散"};

QString settingText(const Value& v) { return v.isEmpty() || v.isNull() ? QString() : v.toText(); }

int wholeOf(const QString& text)
{
    const double v = vb::Val(text);
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// Esc alone: the key of キャンセル.
bool isCancelKey(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The window's own box for a write the database refused: the step, why,
// what became of what was written (outcome, ending in a line end), what to
// do, and the roster on the sheet.
void tellRefusedWrite(const QString& step, const QString& outcome, const RosError& e)
{
    LogOut(kTitle + u' ' + step + u' ' + e.text());
    const QString during = kTitle + QStringLiteral("の") + step + QStringLiteral("中に");
    const QString rest =
        outcome + FileFaultAdvice(e) + QStringLiteral("もう一度やり直して下さい。\r\n\r\n") + SheetRosterUntouchedText();
    MsgBox(FileFaultOf(e) != db::FileFault::None
               ? FileFaultBoxText(during, e, rest)
               : during + QStringLiteral("エラーが発生しました。\r\n\r\n") + e.text() + QStringLiteral("\r\n\r\n") + rest,
           btn::OkOnly | btn::Critical, TiTle());
}

QString buttonStyle(bool current)
{
    return current ? QStringLiteral("QPushButton { background-color: rgb(236, 236, 255); }") : QString();
}

}  // namespace

const std::array<WeightBox, 13>& WeightBoxes()
{
    static const std::array<WeightBox, 13> boxes{{
        {"荷重_総勤務日数_今期", 10, false},
        {"荷重_各勤務日数_今期", 10, true},
        {"荷重_休日出勤_今期", 10, false},
        {"荷重_総勤務日数", 10, false},
        {"荷重_各勤務日数", 10, true},
        {"荷重_休日出勤", 10, false},
        {"荷重_休日勤務_今期", 10, true},
        {"荷重_休日勤務", 10, true},
        {"荷重_休み曜日_今期", 10, false},
        {"荷重_単勤総数_今期", 1, true},
        {"荷重_単休総数_今期", 1, true},
        {"荷重_単勤分散_今期", 1, true},
        {"荷重_単休分散_今期", 1, true},
    }};
    return boxes;
}

QStringList TrialEntries(const QString& stored)
{
    QStringList e = stored.split(QLatin1Char(','));
    while (e.size() < 6) e << QString();
    return e.mid(0, 6);
}

int TrialCount(const QString& text) { return std::clamp(wholeOf(text), 0, 32767); }

QString TrialStoreText(const QStringList& entries)
{
    QString s;
    for (const QString& e : entries) {
        if (!e.trimmed().isEmpty()) s += QString::number(TrialCount(e));
        s += QLatin1Char(',');
    }
    return s;
}

frm最適化荷重設定::frm最適化荷重設定(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("frm最適化荷重設定"));
    auto* root = new QVBoxLayout(this);

    // The weights panel with the priority row, and the single-day panel.
    auto* top = new QHBoxLayout;
    fr開閉メニュー = new QFrame(this);
    fr開閉メニュー->setAutoFillBackground(true);
    fr開閉メニュー->setStyleSheet(QStringLiteral("QFrame#fr開閉メニュー { background-color: rgb(240, 255, 240); }"));
    fr開閉メニュー->setObjectName(QStringLiteral("fr開閉メニュー"));
    auto* grid = new QGridLayout(fr開閉メニュー);
    lbl最適化荷重 = new QLabel(QStringLiteral("最適化荷重"), fr開閉メニュー);
    grid->addWidget(lbl最適化荷重, 0, 0);
    auto* h今期 = new QLabel(QStringLiteral("今期"), fr開閉メニュー);
    h今期->setToolTip(QStringLiteral("今期のみ対象"));
    auto* h累計 = new QLabel(QStringLiteral("累計"), fr開閉メニュー);
    h累計->setToolTip(QStringLiteral("今期を含めた累計が対象"));
    grid->addWidget(h今期, 0, 1);
    grid->addWidget(h累計, 0, 2);

    const auto& boxes = WeightBoxes();
    for (int i = 0; i < 13; ++i) {
        auto* c = new QComboBox;
        c->setEditable(true);
        c->addItems(i == 9 || i == 10 ? kListB : kListA);
        c->lineEdit()->setMaxLength(kMaxWeightDigits);
        c->lineEdit()->installEventFilter(this);
        c->setToolTip(QString::fromUtf8(kTips[i]));
        c->setProperty("tag", boxes[static_cast<size_t>(i)].defaultValue);
        c->setObjectName(QStringLiteral("cmb最適化荷重_%1").arg(i));
        c->setMinimumContentsLength(4);
        cmb最適化荷重[static_cast<size_t>(i)] = c;
    }
    const auto row = [&](int r, const QString& label, const QString& tip, int today, int total) {
        auto* l = new QLabel(label, fr開閉メニュー);
        l->setToolTip(tip);
        grid->addWidget(l, r, 0);
        grid->addWidget(cmb最適化荷重[static_cast<size_t>(today)], r, 1);
        grid->addWidget(cmb最適化荷重[static_cast<size_t>(total)], r, 2);
        weightLabels[static_cast<size_t>(today)] = l;
        weightLabels[static_cast<size_t>(total)] = l;
    };
    row(1, QStringLiteral("総勤務日数"), QString(), 0, 3);
    row(2, QStringLiteral("個別勤務日数"), QStringLiteral("勤務種別ごとの勤務総日数"), 1, 4);
    // The priority row.
    fr優先勤務 = new QFrame(fr開閉メニュー);
    auto* pr = new QHBoxLayout(fr優先勤務);
    pr->setContentsMargins(0, 0, 0, 0);
    auto* lblPri = new QLabel(QStringLiteral("優先勤務"), fr優先勤務);
    cmb優先勤務 = new QComboBox(fr優先勤務);
    cmb優先勤務->setToolTip(QString());
    cmb優先勤務->installEventFilter(this);
    auto* lblAbbr = new QLabel(QStringLiteral("勤務略称"), fr優先勤務);
    pr->addWidget(lblPri);
    pr->addWidget(lblAbbr);
    pr->addWidget(cmb優先勤務);
    grid->addWidget(fr優先勤務, 3, 0);
    for (int i = 0; i < 2; ++i) {
        auto* c = new QComboBox(fr開閉メニュー);
        c->addItems(kListA);
        c->setProperty("tag", QStringLiteral("10"));
        c->setToolTip(QStringLiteral("優先倍率"));
        c->installEventFilter(this);
        cmb優先勤務倍率[static_cast<size_t>(i)] = c;
        grid->addWidget(c, 3, 1 + i);
    }
    row(4, QStringLiteral("休日出勤日数"), QString(), 2, 5);
    row(5, QStringLiteral("休日出勤日数"), QStringLiteral("休日の各勤務ごとの日数"), 6, 7);
    {
        auto* l = new QLabel(QStringLiteral("休み曜日日数"), fr開閉メニュー);
        grid->addWidget(l, 6, 0);
        grid->addWidget(cmb最適化荷重[8], 6, 1);
        weightLabels[8] = l;
    }
    top->addWidget(fr開閉メニュー);

    auto* single = new QFrame(this);
    single->setObjectName(QStringLiteral("frSingle"));
    single->setStyleSheet(QStringLiteral("QFrame#frSingle { background-color: rgb(240, 255, 240); }"));
    auto* sg = new QGridLayout(single);
    auto* sh = new QLabel(QStringLiteral("単勤/単休 今期"), single);
    sh->setToolTip(QStringLiteral("今期のみ対象"));
    sg->addWidget(sh, 0, 0, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("総数"), single), 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("分散"), single), 1, 2);
    sg->addWidget(new QLabel(QStringLiteral("単勤"), single), 2, 0);
    sg->addWidget(new QLabel(QStringLiteral("単休"), single), 3, 0);
    sg->addWidget(cmb最適化荷重[9], 2, 1);
    sg->addWidget(cmb最適化荷重[10], 3, 1);
    sg->addWidget(cmb最適化荷重[11], 2, 2);
    sg->addWidget(cmb最適化荷重[12], 3, 2);
    top->addWidget(single);
    for (int i = 0; i < 13; ++i)
        if (!boxes[static_cast<size_t>(i)].shown) {
            cmb最適化荷重[static_cast<size_t>(i)]->hide();
            if (QLabel* l = weightLabels[static_cast<size_t>(i)]) l->hide();
        }
    // Labels of rows whose boxes are all shown stay visible.
    for (int i : {1, 6}) weightLabels[static_cast<size_t>(i)]->show();
    root->addLayout(top);

    auto* valueRow = new QHBoxLayout;
    cmd値設定_荷重[0] = new QPushButton(QStringLiteral("既定値"), this);
    cmd値設定_荷重[0]->setToolTip(QStringLiteral("既定値を各フィールドに設定"));
    cmd値設定_荷重[1] = new QPushButton(QStringLiteral("最小値"), this);
    cmd値設定_荷重[1]->setToolTip(QStringLiteral("最小値(=0)を各フィールドに設定"));
    valueRow->addWidget(cmd値設定_荷重[0]);
    valueRow->addWidget(cmd値設定_荷重[1]);
    valueRow->addStretch();
    lblHlp = new QLabel(QStringLiteral("?"), this);
    lblHlp->setToolTip(QStringLiteral("オンラインヘルプ"));
    lblHlp->setCursor(Qt::PointingHandCursor);
    lblHlp->installEventFilter(this);
    valueRow->addWidget(lblHlp);
    root->addLayout(valueRow);

    // The run panel.
    fr最適化 = new QFrame(this);
    auto* rg = new QGridLayout(fr最適化);
    lbl試行回数 = new QLabel(QStringLiteral("試行回数"), fr最適化);
    cmd試行回数 = new QComboBox(fr最適化);
    cmd試行回数->setEditable(true);
    cmd試行回数->addItems({QStringLiteral(" 0"), QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 3"),
                           QStringLiteral(" 5"), QStringLiteral(" 7"), QStringLiteral("10"), QStringLiteral("15"),
                           QStringLiteral("20")});
    cmd試行回数->setToolTip(kTrials);
    cmd試行回数->setCurrentIndex(-1);
    cmd試行回数->setEditText(QString());
    rg->addWidget(lbl試行回数, 0, 0);
    rg->addWidget(cmd試行回数, 0, 1);
    const char* const runCaptions[3] = {"最適化(勤務交換)", "最適化(休み交換)", "ランダム入替"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(runCaptions[i]), fr最適化);
        b->installEventFilter(this);
        cmd最適化[static_cast<size_t>(i)] = b;
        rg->addWidget(b, 1 + i, 0, 1, 2);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frm最適化荷重設定.cmd最適化_Click"), [this, i] { cmd最適化_Click(i); }));
    }
    lblTime = new QLabel(fr最適化);
    QFont tf = lblTime->font();
    tf.setPointSize(24);
    lblTime->setFont(tf);
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setStyleSheet(QStringLiteral("color: rgb(173, 216, 230);"));
    rg->addWidget(lblTime, 0, 2, 4, 1);
    cmdClose = new QPushButton(QStringLiteral("キャンセル"), fr最適化);
    rg->addWidget(cmdClose, 4, 0, 1, 3);
    root->addWidget(fr最適化);

    for (QWidget* w : std::initializer_list<QWidget*>{fr開閉メニュー, fr最適化, fr優先勤務, lblTime, lbl最適化荷重, lbl試行回数})
        w->installEventFilter(this);

    connect(cmdClose, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm最適化荷重設定.cmdClose_Click"), [this] { cmdClose_Click(); }));
    for (int i = 0; i < 2; ++i) {
        connect(cmd値設定_荷重[static_cast<size_t>(i)], &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frm最適化荷重設定.cmd値設定_荷重_Click"), [this, i] { cmd値設定_荷重_Click(i); }));
        connect(cmb優先勤務倍率[static_cast<size_t>(i)], &QComboBox::activated, this,
                guardedSlot(QStringLiteral("frm最適化荷重設定.cmb優先勤務倍率_Click"), [this, i] { cmb優先勤務倍率_Click(i); }));
    }
    connect(cmb優先勤務, &QComboBox::activated, this,
            guardedSlot(QStringLiteral("frm最適化荷重設定.cmb優先勤務_Click"), [this] { cmb優先勤務_Click(); }));
    connect(cmb優先勤務, &QComboBox::currentTextChanged, this,
            guardedSlot(QStringLiteral("frm最適化荷重設定.cmb優先勤務_Change"), [this] { refreshPriorityTip(); }));

    Timer_Go = new QTimer(this);
    Timer_Go->setInterval(100);
    Timer_Load = new QTimer(this);
    Timer_Load->setInterval(100);
    connect(Timer_Go, &QTimer::timeout, this, guardedSlot(QStringLiteral("frm最適化荷重設定.Timer_Go_Timer"), [this] { Timer_Go_Timer(); }));
    connect(Timer_Load, &QTimer::timeout, this,
            guardedSlot(QStringLiteral("frm最適化荷重設定.Timer_Load_Timer"), [this] { Timer_Load_Timer(); }));
}

frm最適化荷重設定::~frm最適化荷重設定() = default;

void frm最適化荷重設定::Form_Load()
{
    最前面表示(this, false);
    // The bound row: the weights as the table holds them.
    db::Recordset rs;
    try {
        // The connection may be closed (a refresh closes it when done).
        rs.open(OpenedCn(), QStringLiteral("select * from \"T_基本設定\" limit 1"));
        if (!rs.eof()) {
            const auto& boxes = WeightBoxes();
            for (size_t i = 0; i < 13; ++i)
                cmb最適化荷重[i]->setEditText(settingText(rs.value(QString::fromUtf8(boxes[i].column))));
        }
    } catch (const RosError&) {
        // Without the row the window goes on without bound values.
    }
    loaded_ = rs.isOpen() && !rs.eof();
    cmb優先勤務->clear();
    cmb優先勤務->addItem(QString());
    for (int k = 1; k <= gModel.Type_Cnt; ++k) {
        const qint32 no = ShiftNoAt(k);
        if (!IsRestShift(no)) cmb優先勤務->addItem(ShiftAbbr(no));
    }
    const qint32 pri = static_cast<qint32>(GetDt(kBasic, QStringLiteral("荷重_優先勤務"), true).toInt64());
    cmb優先勤務->setCurrentIndex(std::max(0, cmb優先勤務->findText(pri == 0 ? QString() : ShiftAbbr(pri))));
    const char* const mult[2] = {"荷重_優先勤務倍率_今期", "荷重_優先勤務倍率"};
    for (size_t i = 0; i < 2; ++i) {
        QComboBox* c = cmb優先勤務倍率[i];
        const QString t = settingText(GetDt(kBasic, QString::fromUtf8(mult[i]), true));
        int at = c->findText(t);
        if (at < 0) at = c->findText(QLatin1Char(' ') + t);
        if (at < 0) {
            c->addItem(t);
            at = c->count() - 1;
        }
        c->setCurrentIndex(at);
    }
    refreshPriorityTip();
    // The trial counts for the start-up step, read with the window's other
    // settings (a failed read is the opening's to tell).
    storedTrials_ = TrialEntries(settingText(GetDt(kBasic, kTrials, true)));
    setWindowTitle(kTitle + QStringLiteral(" カウントダウン停止：どこかをクリック"));
    lblTimeTag = 7000;
    Timer_Load->start();
}

void frm最適化荷重設定::Timer_Load_Timer()
{
    // A step of its own, once, that reads nothing: a tick that comes in
    // the events a chosen run's step pumps (its writes' retries, its pause
    // before the hold) finds the run chosen and does nothing.
    Timer_Load->stop();
    if (!isVisible() || running_) return;
    int k = wholeOf(gDialog.DialogParam);
    const QStringList& entries = storedTrials_;
    if (k < 0 || k > 2) k = 0;
    current = k;
    cmd試行回数->setEditText(entries.value(k));
    for (size_t i = 0; i < 3; ++i) {
        runTrialTexts[i] = entries.value(static_cast<int>(i));
        runTrials[i] = TrialCount(runTrialTexts[i]);
    }
    paintCurrent(k);
    FocusAndMoveCursor(cmd最適化[static_cast<size_t>(k)], false);
    armed_ = true;
    // A click or a close before this step came stopped the countdown
    // before it began: it stays stopped.
    if (!stopped_) Timer_Go->start();
}

void frm最適化荷重設定::Timer_Go_Timer()
{
    // a tick still on its way when the countdown stopped (a click, a
    // close) starts nothing
    if (!Timer_Go->isActive()) return;
    lblTimeTag -= Timer_Go->interval();
    const int shown = lblTimeTag / 1000 + 1;
    lblTime->setText(QString::number(shown));
    if (shown <= 3) lblTime->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    if (lblTimeTag < 1) {
        Timer_Go->stop();
        cmd最適化_Click(current);
    }
}

bool frm最適化荷重設定::countdownRunning() const { return Timer_Go->isActive(); }

void frm最適化荷重設定::cmdClose_Click()
{
    // Once a run is chosen the window is on its way out with it; the
    // run's end closes it.
    if (running_) return;
    close();
}

void frm最適化荷重設定::カウントダウン停止()
{
    stopped_ = true;
    Timer_Go->stop();
    lblTime->clear();
    lblTime->hide();
    setWindowTitle(kTitle);
}

bool frm最適化荷重設定::WriteBoundRow()
{
    if (!loaded_) return true;
    try {
        db::Recordset rs;
        rs.open(OpenedCn(), QStringLiteral("select * from \"T_基本設定\" limit 1"), {}, db::LockType::Optimistic);
        if (rs.eof()) return true;
        const auto& boxes = WeightBoxes();
        for (size_t i = 0; i < 13; ++i) {
            const QString t = cmb最適化荷重[i]->currentText().trimmed();
            rs.setValue(QString::fromUtf8(boxes[i].column), t.isEmpty() ? Value::null() : Value(static_cast<qint64>(wholeOf(t))));
        }
        rs.update();
        rs.close();
        return true;
    } catch (const RosError& e) {
        tellRefusedWrite(QStringLiteral("荷重の保存"),
                         QStringLiteral("荷重は保存されていません（データベースは前の荷重のままです）。"
                                        "入力した荷重は画面に残っています。\r\n"),
                         e);
        return false;
    }
}

bool frm最適化荷重設定::writeTrials(int i, int n)
{
    runTrials[static_cast<size_t>(i)] = n;
    runTrialTexts[static_cast<size_t>(i)] = QString::number(n);
    try {
        PutDt(kBasic, kTrials, Value(TrialStoreText({runTrialTexts[0], runTrialTexts[1], runTrialTexts[2]})));
        return true;
    } catch (const RosError& e) {
        tellRefusedWrite(QStringLiteral("試行回数の保存"),
                         QStringLiteral("試行回数は保存されていません（") + WeightWindowRunName(i) +
                             QStringLiteral("は実行していません）。入力した試行回数は画面に残っています。\r\n"),
                         e);
        return false;
    }
}

void frm最適化荷重設定::cmd最適化_Click(int i)
{
    // A closed window starts no run (its countdown stopped with the close).
    if (running_ || closed_ || i < 0 || i > 2) return;
    // The run is chosen: the countdown ends for good, and from here the
    // ticks of the window's timers that the steps below pump (a failed
    // write's retries, the pause before the hold, the box that tells a
    // failure) start and read nothing. A write that fails is told once,
    // in this window's box, and the window stays.
    カウントダウン停止();
    running_ = true;
    const int n = TrialCount(cmd試行回数->currentText());
    if (!WriteBoundRow() || !writeTrials(i, n)) {
        running_ = false;
        return;
    }
    paintCurrent(i);
    FocusAndMoveCursor(cmd最適化[static_cast<size_t>(i)], false);
    Wait(100);
    // The window hides for its run: the main window and the sheet start
    // and take nothing until the run has ended, as under シフト表作成, and
    // ■停止 stops it.
    const RunHold hold(WeightWindowRunName(i), RunStop::StopRequest);
    hide();
    gFlags.StopFlag = false;
    struct Done {
        frm最適化荷重設定* w;
        ~Done()
        {
            gFlags.StopFlag = true;
            w->ended_ = true;
            w->close();
        }
    } done{this};
    WeightWindowRuns& runs = weightWindowRuns();
    switch (i) {
    case 0: runs.RunOptimization(n); break;
    case 1: runs.OptimizeDayOffSwap(n); break;
    default: runs.RandomSwap(n); break;
    }
}

void frm最適化荷重設定::cmd値設定_荷重_Click(int i)
{
    const bool defaults = i == 0;
    for (QComboBox* c : cmb最適化荷重) c->setEditText(defaults ? QString::number(c->property("tag").toInt()) : QStringLiteral(" 0"));
    cmb優先勤務->setCurrentIndex(0);
    for (QComboBox* c : cmb優先勤務倍率) {
        const QString t = defaults ? c->property("tag").toString() : QStringLiteral(" 0");
        c->setCurrentIndex(std::max(0, c->findText(t)));
    }
    const QString abbr = cmb優先勤務->currentText();
    PutDt(kBasic, QStringLiteral("荷重_優先勤務"), Value(abbr.isEmpty() ? 0 : ShiftNoOfAbbr(abbr)));
    PutDt(kBasic, QStringLiteral("荷重_優先勤務倍率_今期"), Value(wholeOf(cmb優先勤務倍率[0]->currentText())));
    PutDt(kBasic, QStringLiteral("荷重_優先勤務倍率"), Value(wholeOf(cmb優先勤務倍率[1]->currentText())));
    refreshPriorityTip();
}

void frm最適化荷重設定::cmb優先勤務_Click()
{
    const QString abbr = cmb優先勤務->currentText();
    const qint32 no = abbr.isEmpty() ? 0 : ShiftNoOfAbbr(abbr);
    PutDt(kBasic, QStringLiteral("荷重_優先勤務"), Value(no));
    refreshPriorityTip();
}

void frm最適化荷重設定::cmb優先勤務倍率_Click(int i)
{
    PutDt(kBasic, i == 0 ? QStringLiteral("荷重_優先勤務倍率_今期") : QStringLiteral("荷重_優先勤務倍率"),
          Value(wholeOf(cmb優先勤務倍率[static_cast<size_t>(i)]->currentText())));
}

void frm最適化荷重設定::refreshPriorityTip()
{
    const QString abbr = cmb優先勤務->currentText();
    cmb優先勤務->setToolTip(abbr.isEmpty() ? QString() : ShiftNameOf(ShiftNoOfAbbr(abbr)));
}

void frm最適化荷重設定::lblHlp_Click() { OnlineHelp(HelpRootAddress() + QStringLiteral("optimize/index.html")); }

void frm最適化荷重設定::paintCurrent(int k)
{
    for (int i = 0; i < 3; ++i) cmd最適化[static_cast<size_t>(i)]->setStyleSheet(buttonStyle(i == k));
}

bool frm最適化荷重設定::eventFilter(QObject* watched, QEvent* e)
{
    bool handled = false;
    RunGuarded(QStringLiteral("frm最適化荷重設定.eventFilter"), [&] {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (isCancelKey(k)) {
                cmdClose_Click();
                handled = true;
                return;
            }
            if (watched == cmb優先勤務 || watched == cmb優先勤務倍率[0] || watched == cmb優先勤務倍率[1]) {
                handled = !k->text().isEmpty();
                return;
            }
            for (QComboBox* c : cmb最適化荷重)
                if (watched == c->lineEdit()) {
                    const QString t = k->text();
                    const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
                    handled = !t.isEmpty() && !digit && k->key() != Qt::Key_Backspace && k->key() != Qt::Key_Delete;
                    return;
                }
            return;
        }
        if (e->type() == QEvent::FocusOut) {
            // The user moving the focus inside the window, not the start-up
            // step focusing the current run nor another window activated.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (!armed_ || running_ || why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) return;
            for (QPushButton* b : cmd最適化)
                if (watched == b) カウントダウン停止();
            return;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            if (watched == lblHlp) {
                lblHlp_Click();
                return;
            }
            if (watched == fr開閉メニュー || watched == fr最適化 || watched == fr優先勤務 || watched == lblTime ||
                watched == lbl最適化荷重 || watched == lbl試行回数)
                カウントダウン停止();
            if (watched == fr開閉メニュー) fr開閉メニュー->raise();
        }
    });
    return handled || QWidget::eventFilter(watched, e);
}

void frm最適化荷重設定::mousePressEvent(QMouseEvent* e)
{
    RunGuarded(QStringLiteral("frm最適化荷重設定.Form_MouseDown"), [this] { カウントダウン停止(); });
    QWidget::mousePressEvent(e);
}

void frm最適化荷重設定::keyPressEvent(QKeyEvent* e)
{
    // Esc that no control took: as キャンセル
    if (isCancelKey(e)) {
        RunGuarded(QStringLiteral("frm最適化荷重設定.Form_KeyDown"), [this] { cmdClose_Click(); });
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frm最適化荷重設定::closeEvent(QCloseEvent* e)
{
    // キャンセル, Esc and the close box come here alike. While a chosen
    // run starts (the window still shows for a moment) a close is refused:
    // the run goes on and its end closes the window.
    if (running_ && !ended_) {
        e->ignore();
        return;
    }
    // A second close box press that came in the same pass as the one that
    // closed the window (or while that one's write is told) is the same
    // close: nothing is written or told twice.
    if (closing_ || (closed_ && !isVisible())) {
        e->setAccepted(closed_);
        return;
    }
    const QScopedValueRollback<bool> closing(closing_, true);
    bool ok = true;
    RunGuarded(QStringLiteral("frm最適化荷重設定.Form_Unload"), [&] {
        // the countdown ends for good, whether the window closes or stays
        // after a refused write (the start-up step still fills the trial
        // box of a window that stays)
        カウントダウン停止();
        // The run's end closes the window: the weights are as the run's
        // start stored them (the window hid and held the program), and a
        // failure now would only be told after the run's own box.
        if (!ended_) ok = WriteBoundRow();
    });
    if (!ok && !running_) {
        e->ignore();
        return;
    }
    closed_ = true;
    QWidget::closeEvent(e);
}

void ShowOptimiseWeights(int index)
{
    gDialog.DialogParam = QString::number(index);
    // Named by the window the planner sees (the menu item of index 1 has
    // a caption that makes no name).
    const CommandHold hold(kTitle);
    // Not shown when its opening fails (a read it raises): then it goes.
    auto w = std::make_unique<frm最適化荷重設定>();
    w->setAttribute(Qt::WA_DeleteOnClose);
    // It holds the program as the other modal windows do: while it is open
    // (counting down or not) no other window takes a click or a key, so
    // nothing else starts beside its run.
    w->setWindowModality(Qt::ApplicationModal);
    w->Form_Load();
    CentreOnMainWindow(w.get());
    ShowAndWait(w.release());
}

}  // namespace ros
