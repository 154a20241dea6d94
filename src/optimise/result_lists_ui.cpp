/*
 * Runs two list windows: one shows a creation run's warning lines and opens the report behind a
 * clicked one, the other exchanges one member's shift with a chosen partner and takes it back. In
 * the exchange window a click on a list line parses the partner and the day out of the
 * tab-separated text, and the confirmed button swaps the roster and redraws the sheet. After an
 * exchange the list stays off until the undo, because the undo swaps the same stored cells again.
 * Without an open workbook the exchange still changes the roster, and the sheet steps are skipped.
 */
#include "optimise/result_lists_ui.h"

#include "common/blink.h"
#include "common/colour_ui.h"
#include "common/control_utils_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/online_help.h"
#include "common/state.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"
#include "model/count_limits.h"
#include "model/lookups.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "optimise/analysis_links.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace ros {

namespace {

// A list line containing this text gets a red exchange prompt instead of a blue one; the exchange
// button is enabled for it all the same.
const QString kRefused = QStringLiteral("<…>");

}  // namespace

// ---- frmリスト結果 ----

frmリスト結果::frmリスト結果(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmリスト結果"));
    txtDesc = new PlainTextBox(text_box::kNoLimit, this);
    txtDesc->setFrameStyle(QFrame::NoFrame);
    txtDesc->setReadOnly(true);
    lstResult = new QListWidget(this);
    lstResult->setToolTip(QStringLiteral("クリックで詳細表示"));
    lstResult->setFont(GothicFont(10, true));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    connect(cmdClose, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmリスト結果.cmdClose_Click"), [this] { close(); }));
    SetCancelButton(this, cmdClose);
    connect(lstResult, &QListWidget::itemClicked, this,
            guardedSlot(QStringLiteral("frmリスト結果.lstResult_Click"),
                        [this](QListWidgetItem* item) { lstResult_Click(lstResult->row(item)); }));
    resize(300, 330);
}

void frmリスト結果::Form_Load()
{
    最前面表示(this, false);
    setWindowTitle(QStringLiteral("作成結果リスト"));
    layOut();
}

void frmリスト結果::Fill(const QString& desc, const QStringList& items)
{
    txtDesc->setPlainText(desc);
    lstResult->clear();
    QStringList lines = items;
    // The summary's lines end with CR LF: the last piece is the list's
    // empty last line.
    if (lines.isEmpty() || !lines.last().isEmpty()) lines << QString();
    lstResult->addItems(lines);
}

void frmリスト結果::lstResult_Click(int row)
{
    // A command of the planner's: nothing inside another command or a run,
    // and the program held while the report it opens reads the roster.
    RunWindowCommand(QStringLiteral("作成結果リスト"), [this, row] { openLine(row); });
}

// The line is cut at its first tab: "▲", a tab and a name give the marker "▲" and that name. A
// line without a tab is all marker with an empty name, and a row that has no item counts as an
// empty line.
void frmリスト結果::openLine(int row)
{
    const QListWidgetItem* item = lstResult->item(row);
    const QString line = item ? item->text() : QString();
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    const QString marker = tab < 0 ? line : line.left(tab);
    const QString name = tab < 0 ? QString() : line.mid(tab + 1);
    if (marker != QStringLiteral("▲")) {
        // Lines without the mark end here, the empty last line added by Fill included.
        MsgBox(QStringLiteral("警告はありません！"), btn::OkOnly, TiTle());
        return;
    }
    const QString menu = AnalysisCommandOfResultLine(name);
    // A marked line whose name has no matching command does nothing, without a message.
    if (!menu.isEmpty()) RunAnalysisCommand(menu);
}

void frmリスト結果::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layOut();
}

// Places the children by hand, as this window has no layout object. At a height of 330 with a
// button 24 high, the button starts at 330 - 24 - 5 = 301, the list at 5 + 44 + 2 = 51, and the
// list is 301 - 51 = 250 high. The button goes first because the list's height is taken from its
// position. The lower bounds of 0 keep sizes from going negative in a very small window.
void frmリスト結果::layOut()
{
    const int w = width(), h = height();
    const QSize b = cmdClose->sizeHint();
    cmdClose->setGeometry(std::max(0, (w - b.width()) / 2), std::max(0, h - b.height() - 5), b.width(), b.height());
    txtDesc->setGeometry(5, 5, std::max(0, w - 10), 44);
    const int top = txtDesc->y() + txtDesc->height() + 2;
    lstResult->setGeometry(5, top, std::max(0, w - 10), std::max(0, cmdClose->y() - top));
    ListBoxSetTabStops(lstResult, {3});
}

// ---- frmリストボックス_交換 ----

frmリストボックス_交換::frmリストボックス_交換(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmリストボックス_交換"));
    setWindowTitle(QStringLiteral("交換勤務可能リスト"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(5, 5, 5, 5);
    auto* top = new QHBoxLayout;
    lblPromptTop = new QLabel(this);
    QFont bold = lblPromptTop->font();
    bold.setBold(true);
    lblPromptTop->setFont(bold);
    hlp交換可能勤務リスト = new QLabel(QStringLiteral("?"), this);
    hlp交換可能勤務リスト->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    hlp交換可能勤務リスト->installEventFilter(this);
    top->addSpacing(5);
    top->addWidget(lblPromptTop, 1);
    top->addWidget(hlp交換可能勤務リスト);
    root->addLayout(top);
    frList = new QFrame(this);
    auto* fl = new QVBoxLayout(frList);
    fl->setContentsMargins(0, 0, 0, 0);
    lstItem = new QListWidget(frList);
    lstItem->setFont(GothicFont(10, true));
    lstItem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fl->addWidget(lstItem);
    root->addWidget(frList, 1);
    lblPromptBottom = new QLabel(this);
    lblPromptBottom->setFont(bold);
    lblPromptBottom->setWordWrap(true);
    root->addWidget(lblPromptBottom);
    auto* buttons = new QHBoxLayout;
    const char* const captions[3] = {"交換", "戻す", "閉じる"};
    // The position in captions is the index given to cmdOk_Click: 0 exchanges, 1 undoes, 2 closes.
    // The order of the captions and the branches there must stay in step.
    for (int k = 0; k < 3; ++k) {
        auto* b = new QPushButton(QString::fromUtf8(captions[k]), this);
        // Buttons in a QDialog are auto-default otherwise, and Enter could then press the exchange
        // or the undo.
        b->setAutoDefault(false);
        cmdOk[static_cast<size_t>(k)] = b;
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frmリストボックス_交換.cmdOk_Click"), [this, k] { cmdOk_Click(k); }));
    }
    root->addLayout(buttons);
    SetCancelButton(this, cmdOk[2]);
    // Both start off: a click on a list line turns on the exchange, and a completed exchange turns
    // on the undo.
    setButton(0, false);
    setButton(1, false);
    connect(lstItem, &QListWidget::itemClicked, this,
            guardedSlot(QStringLiteral("frmリストボックス_交換.lstItem_Click"),
                        [this](QListWidgetItem* item) { lstItem_Click(lstItem->row(item)); }));
}

void frmリストボックス_交換::Form_Load()
{
    resize(480, height());
    PlaceAt(QCursor::pos());
    ListBoxSetHExtent(lstItem, 1);
    最前面表示(this, false);
}

void frmリストボックス_交換::PlaceAt(const QPoint& p)
{
    move(p);
    PlaceWindow(this);
}

void frmリストボックス_交換::Fill(const QString& top, const QStringList& items, bool refusedIncluded)
{
    lblPromptTop->setText(top);
    lstItem->clear();
    lstItem->addItems(items);
    bool empty = true;
    // Only lines of three or more tab-separated fields count as exchange candidates. A list that
    // is empty or holds nothing but a plain message therefore stays disabled.
    for (const QString& l : items)
        if (l.split(QLatin1Char('\t')).size() >= 3) empty = false;
    frList->setEnabled(!empty);
    resize(refusedIncluded ? 650 : 450, 450);
}

// The field at position last is included, so fieldsText(6) joins up to seven fields with spaces; a
// shorter line gives what it has.
QString frmリストボックス_交換::fieldsText(int last) const
{
    const QStringList f = selected.split(QLatin1Char('\t'));
    QString s;
    for (int k = 0; k <= last && k < f.size(); ++k) s += f[k] + QLatin1Char(' ');
    return CollapseSpaces(s);
}

void frmリストボックス_交換::setPrompt(const QString& text, const QColor& colour)
{
    lblPromptBottom->setText(text);
    QPalette p = lblPromptBottom->palette();
    p.setColor(QPalette::WindowText, colour);
    lblPromptBottom->setPalette(p);
}

void frmリストボックス_交換::setButton(int index, bool on)
{
    QPushButton* b = cmdOk[static_cast<size_t>(index)];
    b->setEnabled(on);
    QFont f = b->font();
    f.setBold(on);
    b->setFont(f);
}

void frmリストボックス_交換::blink()
{
    if (!xlBook) return;
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    BlinkCellPair(t, m, i, d, 2, 50);
}

void frmリストボックス_交換::lstItem_Click(int row)
{
    // Clicks are ignored while the list is off, which is the case during the blink and from an
    // exchange until its undo.
    if (!frList->isEnabled()) return;
    const QListWidgetItem* item = lstItem->item(row);
    selected = item ? item->text() : QString();
    // The target member's number is read back from the heading set by Fill: a heading starting
    // "12:" gives m = 12.
    m = vb::ValLong(lblPromptTop->text().section(QLatin1Char(':'), 0, 0));
    const QStringList f = selected.split(QLatin1Char('\t'));
    if (f.size() < 3) return;
    setButton(0, false);
    // Fields count from 0: the partner's number stands before the colon in field 3 and the day in
    // field 8. A change to the order of the line's fields must be matched here and in the
    // fieldsText calls.
    i = vb::ValLong(f.value(3).section(QLatin1Char(':'), 0, 0));
    d = vb::ValLong(f.value(8));
    setPrompt(fieldsText(6) + QStringLiteral("   交換しますか？"), selected.contains(kRefused) ? Qt::red : Qt::blue);
    // The list is off while the cells blink, so that a second click handled meanwhile cannot
    // change m, i and d under the blink.
    frList->setEnabled(false);
    if (xlBook) NamedRange(QStringLiteral("Time_Table")).cell(i, d).select();
    blink();
    frList->setEnabled(true);
    setButton(0, true);
}

// Serves the exchange and the undo alike: swapping the same two cells a second time restores them.
// It relies on m, i and d being unchanged between the two calls.
void frmリストボックス_交換::exchange()
{
    勤務入替(m, i, d);
    gApp.ShiftUnsaved = true;  // the exchanged roster is not stored yet
    if (xlBook) {
        // The swapped cells are written before the colours, the abbreviations and the
        // recalculation, which follow from the sheet's new contents.
        UpdateSwappedCells(m, i, d);
        勤務色設定();
        勤務略称設定();
        Cal(true, true, true);
        RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.休み色置換"));
    }
    blink();
}

void frmリストボックス_交換::cmdOk_Click(int index)
{
    if (index == 0) {
        if (!cmdOk[0]->isEnabled()) return;
        const QString q = QStringLiteral("「") + QString::number(MemberIdOf(m)) + QStringLiteral("：") + MemberNameOf(m) +
                          QStringLiteral("」 を、下記で交換しますか？\r\n\r\n") + fieldsText(7);
        // Declining leaves the roster, the buttons and the list as they were.
        if (MyMsgBox(q, btn::OkCancel, QStringLiteral("勤務交換"), 0, 0) != answer::Ok) return;
        setButton(0, false);
        // Stays off after the exchange too: choosing another line would overwrite m, i and d, and
        // the undo would then swap the wrong cells.
        frList->setEnabled(false);
        setPrompt(QStringLiteral("処理中・・・・・"), lblPromptBottom->palette().color(QPalette::WindowText));
        exchange();
        setButton(1, true);
        setPrompt(fieldsText(6) + QStringLiteral("   元に戻しますか？"), Qt::black);
        return;
    }
    if (index == 1) {
        if (!cmdOk[1]->isEnabled()) return;
        if (MyMsgBox(QStringLiteral("元に戻しますか？"), btn::OkCancel, QStringLiteral("元に戻す"), 0, 0) != answer::Ok) return;
        // Read before the prompt is replaced, so that the progress text and the prompt after the
        // undo can keep it.
        const QColor before = lblPromptBottom->palette().color(QPalette::WindowText);
        lblPromptBottom->clear();
        setButton(1, false);
        setPrompt(QStringLiteral("処理中・・・・・"), before);
        exchange();
        setButton(0, true);
        // The roster is back as it was, so other lines may be chosen again and the same exchange
        // may be repeated.
        frList->setEnabled(true);
        setPrompt(fieldsText(6) + QStringLiteral("   交換しますか？"), selected.contains(kRefused) ? QColor(Qt::red) : before);
        return;
    }
    close();
}

void frmリストボックス_交換::hlp_Click() { OnlineHelp(HelpRootAddress() + QStringLiteral("option/allocate-change/index.html")); }

// The release on the help label is consumed by returning true; other events go on to QDialog.
// RunGuarded gives the call the guard that the buttons get from guardedSlot.
bool frmリストボックス_交換::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == hlp交換可能勤務リスト && e->type() == QEvent::MouseButtonRelease) {
        RunGuarded(QStringLiteral("frmリストボックス_交換.hlp_Click"), [this] { hlp_Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace ros
