#include "common/msgbox_ui.h"

#include "common/clipboard.h"
#include "common/colour_ui.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "common/window_place_ui.h"
#include "platform/os/clock.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/text_box_ui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace ros {

namespace {

// Design sizes in twips.
constexpr int kDesignW = 7485;
constexpr int kDesignH = 5535;
constexpr int kButtonW = 975;
constexpr int kButtonH = 375;
constexpr int kButtonX[3] = {90, 1080, 2100};
constexpr int kBarH = 375 + 2 * 60;

QString toDisplay(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString toCrLf(QString s)
{
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

bool isSelectAll(QKeyEvent* k) { return k->matches(QKeySequence::SelectAll); }
bool isCopy(QKeyEvent* k) { return k->matches(QKeySequence::Copy); }

}  // namespace

frmMsgBox::frmMsgBox(const MsgBoxRequest& r, QWidget* parent) : QDialog(parent), req_(r)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(r.title.isEmpty() ? TiTle() : r.title);
    setSizeGripEnabled(true);

    txtMsgPlane_ = new PlainTextBox(text_box::kNoLimit, this);
    txtMsgPlane_->setObjectName(QStringLiteral("txtMsgPlane"));
    txtMsgPlane_->setReadOnly(true);
    txtMsgPlane_->setFrameShape(QFrame::NoFrame);
    txtMsgPlane_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtMsgPlane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMsgPlane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMsgPlane_->setFont(GothicFont(9.75, true));
    txtMsgPlane_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    {
        QPalette p = txtMsgPlane_->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        txtMsgPlane_->setPalette(p);
    }

    txtMsgBox_ = new TextBox(text_box::kNoLimit, this);
    txtMsgBox_->setObjectName(QStringLiteral("txtMsgBox"));
    txtMsgBox_->setReadOnly(true);
    txtMsgBox_->setAcceptRichText(false);
    txtMsgBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMsgBox_->setContextMenuPolicy(Qt::NoContextMenu);
    txtMsgBox_->setFont(GothicFont(10.5, false));

    if (r.mode == 1) {
        txtMsgPlane_->setPlainText(toDisplay(r.prompt));
        txtMsgBox_->hide();
    } else {
        txtMsgBox_->setPlainText(toDisplay(r.prompt));
        applyHighlights();
        txtMsgPlane_->hide();
    }

    frButton_ = new QFrame(this);
    frButton_->setObjectName(QStringLiteral("frButton"));
    frButton_->setAutoFillBackground(true);
    {
        QPalette p = frButton_->palette();
        p.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
        frButton_->setPalette(p);
    }
    const QStringList captions = MsgBoxCaptions(r.buttons);
    defaultIndex_ = MsgBoxDefaultIndex(r.buttons);
    if (defaultIndex_ >= captions.size()) defaultIndex_ = 0;
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(frButton_);
        b->setObjectName(QStringLiteral("cmdClose%1").arg(i));
        // Enter presses the focused button, else the default one.
        b->setAutoDefault(true);
        b->setGeometry(TwipsToPxX(kButtonX[i]), TwipsToPxY(60), TwipsToPxX(kButtonW), TwipsToPxY(kButtonH));
        if (i < captions.size()) {
            b->setText(captions.at(i));
            b->setDefault(i == defaultIndex_);
        } else {
            b->hide();
        }
        connect(b, &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frmMsgBox.cmdClose_Click"), [this, i] { cmdClose_Click(i); }));
        cmdClose_[i] = b;
    }
    if (captions.isEmpty()) frButton_->hide();

    txtTime_ = new LineBox(text_box::kNoLimit, this);
    txtTime_->setObjectName(QStringLiteral("txtTime"));
    txtTime_->setReadOnly(true);
    txtTime_->setFrame(false);
    txtTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTime_->setFont(GothicFont(11.25, true));
    txtTime_->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = txtTime_->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        txtTime_->setPalette(p);
    }
    txtTime_->resize(TwipsToPxX(600), TwipsToPxY(330));

    // The copy menu; its shortcuts work anywhere in the window.
    mnuShortcut_ = new QMenu(QStringLiteral("ショートカットメニュー"), this);
    mnuSelectAll_ = mnuShortcut_->addAction(QStringLiteral("すべて選択"));
    mnuSelectAll_->setShortcut(QKeySequence::SelectAll);
    mnuCopy_ = mnuShortcut_->addAction(QStringLiteral("コピー"));
    mnuCopy_->setShortcut(QKeySequence::Copy);
    for (QAction* a : {mnuSelectAll_, mnuCopy_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(mnuSelectAll_, &QAction::triggered, this,
            guardedSlot(QStringLiteral("frmMsgBox.mnuSelectAll_Click"), [this] { mnuSelectAll_Click(); }));
    connect(mnuCopy_, &QAction::triggered, this,
            guardedSlot(QStringLiteral("frmMsgBox.mnuCopy_Click"), [this] { mnuCopy_Click(); }));
    txtMsgBox_->installEventFilter(this);
    txtMsgBox_->viewport()->installEventFilter(this);
    txtMsgPlane_->installEventFilter(this);

    timerWait_ = new QTimer(this);
    timerWait_->setObjectName(QStringLiteral("Timer_Wait"));
    timerWait_->setInterval(100);
    connect(timerWait_, &QTimer::timeout, this,
            guardedSlot(QStringLiteral("frmMsgBox.Timer_Wait_Timer"), [this] { Timer_Wait_Timer(); }));
    if (r.waitMs > 0) {
        startMs_ = clock().msecs();
        timerWait_->start();
    }

    if (r.width > 0 && r.height > 0) resize(r.width, r.height);
    else resize(TwipsToPxX(kDesignW), TwipsToPxY(kDesignH));
    layoutControls();
    focusDefault();
}

QWidget* frmMsgBox::messageBox() const
{
    return req_.mode == 1 ? static_cast<QWidget*>(txtMsgPlane_) : static_cast<QWidget*>(txtMsgBox_);
}

QPushButton* frmMsgBox::button(int index) const { return index >= 0 && index < 3 ? cmdClose_[index] : nullptr; }

bool frmMsgBox::countdownRunning() const { return timerWait_->isActive(); }

void frmMsgBox::applyHighlights()
{
    // Every occurrence of each word is coloured, searched from the start and
    // continued just after each find. A text with an enormous number of
    // occurrences gets its first kMaxHighlights per word coloured, so that a
    // huge report never freezes the box.
    constexpr int kMaxHighlights = 5000;
    QTextDocument* doc = txtMsgBox_->document();
    const QString text = doc->toPlainText();
    const std::pair<QString, qint32> words[3] = {
        {req_.text1, req_.colour1}, {req_.text2, req_.colour2}, {req_.text3, req_.colour3}};
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const auto& [rawWord, colour] : words) {
        const QString word = toDisplay(rawWord);
        if (word.isEmpty()) continue;
        QTextCharFormat fmt;
        fmt.setForeground(ToQColor(colour == -1 ? 255 : colour));
        int from = 0;
        for (int n = 0; n < kMaxHighlights; ++n) {
            const int p = static_cast<int>(text.indexOf(word, from, Qt::CaseInsensitive));
            if (p < 0) break;
            c.setPosition(p);
            c.setPosition(p + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
            c.mergeCharFormat(fmt);
            from = p + static_cast<int>(word.size());
        }
    }
    c.endEditBlock();
    txtMsgBox_->setTextCursor(QTextCursor(doc));
}

void frmMsgBox::layoutControls()
{
    // Layout rules of the design, reapplied at every resize; a window too
    // small for them simply shows less.
    const int w = width();
    const int h = height();
    int barTop = h;
    if (!frButton_->isHidden()) {
        int barW = 0;
        for (QPushButton* b : cmdClose_)
            if (!b->isHidden()) barW = b->geometry().right() + 1;
        barW += TwipsToPxX(90);
        const int barH = TwipsToPxY(kBarH);
        barTop = h - barH;
        frButton_->setGeometry((w - barW) / 2, barTop, barW, barH);
    }
    const int m = TwipsToPxX(150);
    const int textH = barTop - 2 * TwipsToPxY(150);
    const QRect text(m, TwipsToPxY(150), qMax(0, w - 2 * m), qMax(0, textH));
    txtMsgBox_->setGeometry(text);
    txtMsgPlane_->setGeometry(text);
    txtTime_->move(w - txtTime_->width() - 10, h - txtTime_->height());
    txtTime_->raise();
}

void frmMsgBox::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    layoutControls();
}

void frmMsgBox::focusDefault()
{
    QPushButton* b = button(defaultIndex_);
    if (b && !b->isHidden()) b->setFocus(Qt::OtherFocusReason);
    else messageBox()->setFocus(Qt::OtherFocusReason);
}

void frmMsgBox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A size given in pixels is the outer size, frame included (the size
    // the box remembers is measured the same way). A size remembered on a
    // larger screen is cut to this one, so that the buttons stay on it.
    if (req_.width > 0 && req_.height > 0 && !sizedOuter_) {
        sizedOuter_ = true;
        const QSize frame = frameGeometry().size() - size();
        const QRect area = WindowArea();
        const QSize outer(qMin(req_.width, area.width()), qMin(req_.height, area.height()));
        if (frame.width() > 0 || frame.height() > 0 || outer != QSize(req_.width, req_.height))
            resize(qMax(1, outer.width() - frame.width()), qMax(1, outer.height() - frame.height()));
        const QRect inside = KeepInside(frameGeometry(), area);
        if (inside.topLeft() != frameGeometry().topLeft()) move(pos() + inside.topLeft() - frameGeometry().topLeft());
    }
    // Once the window is up, the default button takes the keyboard focus
    // (the mouse pointer stays where it is).
    QTimer::singleShot(10, this, [this] { focusDefault(); });  // not a command
}

void frmMsgBox::mousePressEvent(QMouseEvent* e)
{
    StopCountdown();
    QDialog::mousePressEvent(e);
}

bool frmMsgBox::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && o == txtMsgBox_->viewport()) {
        StopCountdown();
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            mnuShortcut_->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    if ((o == txtMsgBox_ || o == txtMsgPlane_) &&
        (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isSelectAll(k) || isCopy(k)) {
            // The window's own two commands, in both modes.
            if (e->type() == QEvent::KeyPress) {
                if (isSelectAll(k)) mnuSelectAll_Click();
                else mnuCopy_Click();
            }
            e->accept();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void frmMsgBox::Timer_Wait_Timer()
{
    if (!timerWait_->isActive()) return;
    const qint64 remaining = req_.waitMs - (clock().msecs() - startMs_);
    QString text;
    if (MsgBoxCountdownText(req_.waitMs, remaining, &text)) txtTime_->setText(text);
    if (remaining <= 0) {
        timerWait_->stop();
        answer_ = answer::None;
        done(QDialog::Rejected);
    }
}

void frmMsgBox::StopCountdown()
{
    if (!timerWait_->isActive()) return;
    timerWait_->stop();
    txtTime_->clear();
}

void frmMsgBox::mnuSelectAll_Click()
{
    if (req_.mode == 1) {
        txtMsgPlane_->selectAll();
        txtMsgPlane_->setFocus();
    } else {
        txtMsgBox_->selectAll();
        txtMsgBox_->setFocus();
    }
}

void frmMsgBox::mnuCopy_Click()
{
    const QString sel = req_.mode == 1 ? txtMsgPlane_->textCursor().selectedText()
                                       : txtMsgBox_->textCursor().selectedText();
    if (sel.isEmpty()) return;
    SetClipboardText(toCrLf(sel));
}

void frmMsgBox::reject()
{
    const int i = MsgBoxEscapeIndex(req_.buttons);
    if (i < 0 || frButton_->isHidden()) {
        QDialog::reject();
        return;
    }
    if (cmdClose_[i] && !cmdClose_[i]->isHidden()) cmdClose_Click(i);
}

void frmMsgBox::closeEvent(QCloseEvent* e)
{
    if (isVisible()) {
        timerWait_->stop();
        answer_ = answer::None;
        done(QDialog::Rejected);
    }
    e->accept();
}

void frmMsgBox::cmdClose_Click(int index)
{
    const QString caption = cmdClose_[index]->text();
    gDialog.DialogParam = caption;
    answer_ = MsgBoxAnswerOf(caption);
    timerWait_->stop();
    const QRect outer = frameGeometry();
    RememberMsgBoxSize(outer.width(), outer.height());
    done(QDialog::Accepted);
}

int ShowMyMsgBox(const MsgBoxRequest& r)
{
    QWidget* parent = AskingWindow();
    frmMsgBox box(r, parent);
    // Opened centred on the screen, above the window that asks.
    PlaceAbove(&box, parent);
    box.move(WindowArea().center() - QPoint(box.width() / 2, box.height() / 2));
    PlaceWindow(&box, parent);
    KeepActiveWhileShown(&box);
    ExecDialog(box);
    return box.answer();
}

}  // namespace ros
