/*
 * Runs the two tester windows on top of the window-free functions for entries, parsing and
 * reports. A shared base owns the three pickers, the coloured shift label and the link to the
 * sheet: a selection event reaches followSheet, which moves the pickers to the selected roster
 * cell while the check box is ticked. Pressing the action button reads the pickers back as member
 * row, day index and shift number, and passes them to the built-in evaluator or to the feasibility
 * report. busy_ marks changes the program makes itself, so that handlers ignore them. The model
 * must be current before a window is built, because its constructor fills the pickers from it.
 */
#include "script/script_testers_ui.h"

#include "common/blink.h"
#include "common/colour_codes.h"
#include "common/colour_ui.h"
#include "common/control_utils_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/files.h"
#include "common/folders.h"
#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/online_help.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/active_cell.h"
#include "model/workbook/model_load.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "script/builtins.h"
#include "script/script_editing.h"
#include "script/script_testers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ros {

namespace {

// The windows delete themselves on closing, and QPointer then turns null by itself. That is how
// ShowScriptFunctionTester knows whether to build a new window or bring the open one forward.
QPointer<frmスクリプト関数デバッグ>& functionTester()
{
    static QPointer<frmスクリプト関数デバッグ> w;
    return w;
}

QPointer<frm勤務可能判定>& feasibilityTester()
{
    static QPointer<frm勤務可能判定> w;
    return w;
}

QLabel* helpLink(QWidget* parent, const QString& page, const QString& where)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"help\">スクリプト関数テストのヘルプ</a>"), parent);
    l->setObjectName(QStringLiteral("hlp関数テスト"));
    // The page name is captured by value because the link is clicked long after this function has
    // returned. With the label as context object the connection ends together with it.
    QObject::connect(l, &QLabel::linkActivated, l, guardedSlot(where, [page] { OnlineHelp(page); }));
    return l;
}

}  // namespace

// ---------------------------------------------------------------- shared

ScriptTesterBase::ScriptTesterBase(const QString& formName, QWidget* parent)
    : QWidget(parent, Qt::Window), formName_(formName)
{
    // Closing destroys the window instead of hiding it, so the next opening starts from freshly
    // filled pickers.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(GothicFont(10, false));
    // A reference to the pointer, so that the new boxes land in the member array itself. The
    // derived constructors place them in their layouts.
    for (QComboBox*& c : cmbInConst) {
        c = new QComboBox(this);
        c->setMaxVisibleItems(20);
    }
    cmbInConst[0]->setMinimumContentsLength(14);
    lbl略称 = new QLabel(this);
    lbl略称->setObjectName(QStringLiteral("lbl略称"));
    lbl略称->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the palette's Window colour, which colourShiftLabel
    // uses to show the shift's colour.
    lbl略称->setAutoFillBackground(true);
    lbl略称->setMinimumWidth(40);
    chkAuto = new QCheckBox(QStringLiteral("自動更新"), this);
    chkAuto->setToolTip(QStringLiteral("シートのセルをクリックすると、勤務、日付、ID:氏名が自動で設定"));
}

// The sheet handler holds its own share of this flag, so the flag can still be read after the
// window is gone.
ScriptTesterBase::~ScriptTesterBase() { *alive_ = false; }

QString ScriptTesterBase::where(const char* handler) const { return formName_ + u'.' + QString::fromUtf8(handler); }

// To be called once per window, since addItems appends. The lists are kept as members because
// FollowRosterCell returns positions in them, which are used directly as picker indexes; list and
// picker must therefore hold the same entries in the same order. Filling an empty box selects its
// first entry and sends currentIndexChanged, so callers set busy_ around the call.
void ScriptTesterBase::fillPickers(const QString& firstMember)
{
    members_ = TesterMemberEntries(firstMember);
    days_ = TesterDayEntries();
    shifts_ = TesterShiftEntries();
    cmbInConst[0]->addItems(members_);
    cmbInConst[1]->addItems(days_);
    cmbInConst[2]->addItems(shifts_);
}

void ScriptTesterBase::listenToSheet()
{
    // Without the spreadsheet application there is nothing to follow, and the pickers are set by
    // hand only.
    if (!xlApp) return;
    const QString name = where("Timer1_Timer");
    // The handler can outlive the window, so it carries copies of the name and the flag, and looks
    // at the flag before it uses this.
    xlApp->onSheetSelectionChange([this, name, alive = alive_](xl::Worksheet&, const xl::Range&) {
        if (*alive) RunGuarded(name, [this] { followSheet(); });
    });
}

// Moves the pickers to the selected cell. A selection outside the roster gives no FollowedCell,
// and then neither pickers nor label change. It runs on each selection event and when a window is
// shown, so it must remain harmless to call repeatedly.
void ScriptTesterBase::followSheet()
{
    if (!chkAuto->isChecked()) return;
    const std::optional<FollowedCell> f = FollowRosterCell(SheetCellInfo(QStringLiteral("row")), SheetCellInfo(QStringLiteral("col")),
                                                           SheetCellInfo(QStringLiteral("dt")).toText(), members_, shifts_);
    if (!f) return;
    // The old value is put back at the end instead of false, so a caller that has already set
    // busy_ keeps its protection. Meanwhile setCurrentIndex may send change signals, which
    // cmbInConst_Click ignores; the label is coloured once, after the shift picker has its new
    // entry.
    const bool was = busy_;
    busy_ = true;
    cmbInConst[0]->setCurrentIndex(f->memberEntry);
    lbl略称->setText(f->cellText);
    // The roster check uses the model's present day count, but the picker holds the days from when
    // it was filled. A day past its end leaves the day picker where it is.
    if (f->dayEntry < cmbInConst[1]->count()) cmbInConst[1]->setCurrentIndex(f->dayEntry);
    cmbInConst[2]->setCurrentIndex(f->shiftEntry);
    colourShiftLabel();
    busy_ = was;
}

// Works from the shift picker's current entry, so it must run after that picker has changed. The
// number is taken from the entry's text, not its position: position 3 may well be shift number 12.
// Number 0, the rest entry, takes its symbol and colour from the settings and always has white
// text.
void ScriptTesterBase::colourShiftLabel()
{
    const qint32 no = EntryNumber(cmbInConst[2]->currentText());
    QColor fill, text;
    if (no != 0) {
        lbl略称->setText(ShiftAbbr(no));
        const int code = ShiftColorCode(no);
        fill = ToQColor(ColorCodeToRgb(code));
        text = ToQColor(ColorCodeToRgb(TextColorNoOf(code)));
    } else {
        lbl略称->setText(gSettings.休み記号);
        fill = ToQColor(ColorCodeToRgb(gSettings.休み色));
        text = Qt::white;
    }
    // A changed copy of the label's own palette, so the roles not set here keep their colours.
    QPalette p = lbl略称->palette();
    p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::WindowText, text);
    lbl略称->setPalette(p);
}

int ScriptTesterBase::chosenMember() const
{
    // The entry for everybody starts with "*", reads as 0 and gives -1 without a lookup.
    const qint32 id = EntryNumber(cmbInConst[0]->currentText());
    return id > 0 ? MemberIndexOfId(id) : -1;
}

// Entries count from 0 and days from 1: the first entry is day index 1. An empty picker, at -1,
// gives 0. This is the position in the period, not the day of the month the entry shows.
int ScriptTesterBase::chosenDayIndex() const { return cmbInConst[1]->currentIndex() + 1; }

qint32 ScriptTesterBase::chosenShift() const { return EntryNumber(cmbInConst[2]->currentText()); }

// ---------------------------------------------------------------- function tester

frmスクリプト関数デバッグ::frmスクリプト関数デバッグ(QWidget* parent)
    : ScriptTesterBase(QStringLiteral("frmスクリプト関数デバッグ"), parent)
{
    setWindowTitle(QStringLiteral("スクリプト関数デバッグ"));
    auto* frMain = new QFrame(this);
    frMain->setObjectName(QStringLiteral("frMain"));
    frMain->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(frMain);
    g->addWidget(new QLabel(QStringLiteral("ID"), frMain), 0, 0);
    g->addWidget(cmbInConst[0], 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("日"), frMain), 1, 0);
    g->addWidget(cmbInConst[1], 1, 1);
    g->addWidget(new QLabel(QStringLiteral("勤務番号"), frMain), 2, 0);
    g->addWidget(cmbInConst[2], 2, 1);
    g->addWidget(new QLabel(QStringLiteral("割り当て予定"), frMain), 2, 2);
    g->addWidget(lbl略称, 2, 3);
    g->addWidget(chkAuto, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("関数入力"), frMain), 3, 0);
    g->addWidget(new QLabel(QStringLiteral("関数（パラメータ含）入力　右リファレンス参照"), frMain), 3, 1, 1, 3);
    txtInFunc = new LineBox(text_box::kNoLimit, QStringLiteral("翌日勤務(1)"), frMain);
    txtInFunc->setObjectName(QStringLiteral("txtInFunc"));
    txtInFunc->setFont(GothicFont(11, true));
    g->addWidget(txtInFunc, 4, 0, 1, 3);
    cmdGo = new QPushButton(QStringLiteral("実行"), frMain);
    g->addWidget(cmdGo, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("戻り値"), frMain), 5, 0);
    txtOut = new LineBox(text_box::kNoLimit, frMain);
    txtOut->setObjectName(QStringLiteral("txtOut"));
    txtOut->setFont(GothicFont(11, true));
    g->addWidget(txtOut, 5, 1, 1, 3);
    g->addWidget(helpLink(frMain, QStringLiteral("option/script-function-test/index.html"), where("hlp関数テスト_Click")),
                 6, 0, 1, 4, Qt::AlignRight);
    g->setRowStretch(7, 1);
    // a close button of its own, as the feasibility tester has: the title
    // bar's close box is the window manager's and not always there
    cmd閉じる = new QPushButton(QStringLiteral("閉じる"), frMain);
    cmd閉じる->setObjectName(QStringLiteral("cmd閉じる"));
    g->addWidget(cmd閉じる, 8, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("ダブルクリックで関数詳細表示"), this));
    lstReference = new QListWidget(this);
    lstReference->setObjectName(QStringLiteral("lstReference"));
    lstReference->setToolTip(QStringLiteral("クリックで関数名転記、ダブルクリックで呼び出し書式を表示"));
    lstReference->setFont(GothicFont(9, true));
    right->addWidget(lstReference, 1);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(frMain, 3);
    outer->addLayout(right, 2);

    // This panel belongs to no layout, because it floats over the list. lstReference_DblClick
    // gives it its place and size each time it is shown.
    frReferenceInfo = new QFrame(this);
    frReferenceInfo->setObjectName(QStringLiteral("frReferenceInfo"));
    frReferenceInfo->setFrameShape(QFrame::Panel);
    frReferenceInfo->setAutoFillBackground(true);
    auto* info = new QGridLayout(frReferenceInfo);
    info->addWidget(new QLabel(QStringLiteral("関数呼出し形式"), frReferenceInfo), 0, 0);
    cmdReferenceInfo = new QPushButton(QStringLiteral("×"), frReferenceInfo);
    cmdReferenceInfo->setFixedWidth(28);
    info->addWidget(cmdReferenceInfo, 0, 1, Qt::AlignRight);
    auto* rule = new QFrame(frReferenceInfo);
    rule->setFrameShape(QFrame::HLine);
    info->addWidget(rule, 1, 0, 1, 2);
    txtReferenceInfo = new PlainTextBox(text_box::kNoLimit, frReferenceInfo);
    txtReferenceInfo->setReadOnly(true);
    txtReferenceInfo->setFont(GothicFont(10, true));
    info->addWidget(txtReferenceInfo, 2, 0, 1, 2);
    frReferenceInfo->setVisible(false);

    // clicked comes from the user's clicks and not from setChecked, which is why Form_Load calls
    // chkAuto_Click itself after ticking the box.
    connect(chkAuto, &QCheckBox::clicked, this, guardedSlot(where("chkAuto_Click"), [this] { chkAuto_Click(); }));
    // currentIndexChanged also fires when the program moves a picker, so this window depends on
    // busy_ to tell its own changes from the user's.
    for (int i = 0; i < 3; ++i)
        connect(cmbInConst[i], &QComboBox::currentIndexChanged, this,
                guardedSlot(where("cmbInConst_Click"), [this, i] { cmbInConst_Click(i); }));
    connect(cmdGo, &QPushButton::clicked, this, guardedSlot(where("cmdGo_Click"), [this] { cmdGo_Click(); }));
    connect(txtInFunc, &QLineEdit::returnPressed, this, guardedSlot(where("cmdGo_Click"), [this] { cmdGo_Click(); }));
    connect(lstReference, &QListWidget::itemClicked, this, guardedSlot(where("lstReference_Click"), [this](QListWidgetItem* it) {
                lstReference_Click(lstReference->row(it));
            }));
    connect(lstReference, &QListWidget::itemDoubleClicked, this,
            guardedSlot(where("lstReference_DblClick"), [this](QListWidgetItem* it) { lstReference_DblClick(lstReference->row(it)); }));
    connect(cmdReferenceInfo, &QPushButton::clicked, this,
            guardedSlot(where("cmdReferenceInfo_Click"), [this] { cmdReferenceInfo_Click(); }));
    connect(cmd閉じる, &QPushButton::clicked, this, guardedSlot(where("cmd閉じる_Click"), [this] { close(); }));
    SetCancelButton(this, cmd閉じる);
    // Last, because it fills and reads the widgets created above and already needs the
    // connections' busy_ guard.
    Form_Load();
}

void frmスクリプト関数デバッグ::Form_Load()
{
    // The change signals are connected by now, and filling the pickers would set them off one box
    // at a time.
    busy_ = true;
    fillPickers(QStringLiteral("*"));
    busy_ = false;
    const QString text = MyFileRead(InProgramFolder(QStringLiteral("parts/script-functions.txt")), true,
                                    QStringLiteral("shift-jis"));
    // List rows and entries_ run in step: row n of the list shows the head line of entries_[n].
    // The click handlers index entries_ by row, so the list must not be sorted or filtered on its
    // own.
    SetScriptFuncList(entries_, text);
    for (const QString& e : entries_) lstReference->addItem(ReferenceHeadLine(e));
    ListBoxSetHExtent(lstReference, 1);
    chkAuto->setChecked(true);
    chkAuto_Click();
    colourShiftLabel();
    listenToSheet();
    resize(820, 360);
}

// The selection event only tells of later changes, so the cell that is already selected is picked
// up here.
void frmスクリプト関数デバッグ::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    followSheet();
}

void frmスクリプト関数デバッグ::chkAuto_Click()
{
    // While following is on, the sheet decides and the pickers are locked. Unticking unlocks them
    // at the last cell followed, since followSheet then returns at once.
    for (QComboBox* c : cmbInConst) c->setEnabled(!chkAuto->isChecked());
    followSheet();
}

// Only the shift picker (index 2) has something to update at once. Member and day are read when
// the call is evaluated.
void frmスクリプト関数デバッグ::cmbInConst_Click(int index)
{
    if (busy_) return;
    if (index == 2) colourShiftLabel();
}

void frmスクリプト関数デバッグ::cmdGo_Click()
{
    // It reads the roster into the model: a command of the planner's,
    // nothing inside another command or a run.
    RunWindowCommand(QStringLiteral("関数テスト"), [this] { evaluate(); });
}

// Reads the roster for the whole period, days 1 to Day_Cnt, into the model first, so that the
// built-in sees what the sheet shows now. Without a workbook the model is used as it stands.
// Member, day and shift go along as text, and with the "*" entry the member is "-1".
void frmスクリプト関数デバッグ::evaluate()
{
    int from = 1, to = gModel.Day_Cnt;
    if (xlBook) ReadTimeTable(from, to);
    const TypedCall call = ParseTypedCall(txtInFunc->text());
    // The message ends the attempt, and the previous result stays in the output box.
    if (!call.ok) {
        MsgBox(QStringLiteral("関数名が特定できません。\r\n右の関数リファレンスを参考に、再度、入力して下さい！"), btn::OkOnly,
               QStringLiteral("書式不正"));
        return;
    }
    txtOut->setText(EvaluateBuiltin(call.name, call.args, QString::number(chosenMember()), QString::number(chosenDayIndex()),
                                    QString::number(chosenShift())));
}

void frmスクリプト関数デバッグ::lstReference_Click(int row)
{
    // Rows outside entries_ are ignored, among them the -1 that row() gives for an item not in the
    // list.
    if (row < 0 || row >= entries_.size()) return;
    txtInFunc->setText(ReferenceHeadLine(entries_.at(row)));
}

void frmスクリプト関数デバッグ::lstReference_DblClick(int row)
{
    if (row < 0 || row >= entries_.size()) return;
    txtReferenceInfo->setPlainText(entries_.at(row));
    // 1.3 times as wide and 0.8 times as tall as the list, bottom-aligned
    // with it, 10 pixels from the window's right edge.
    const QRect list = lstReference->geometry();
    // The width is capped to leave 10 pixels at either side. In a window 820 wide, a list of 300
    // gives a panel of 390 starting at 820 - 10 - 390 = 420; the cap would be 800.
    const int w = qMin(qRound(list.width() * 1.3), width() - 20);
    const int h = qRound(list.height() * 0.8);
    frReferenceInfo->setGeometry(width() - 10 - w, list.bottom() - h, w, h);
    frReferenceInfo->setVisible(true);
    // The panel overlaps its sibling, the list, and has to be on top to be readable.
    frReferenceInfo->raise();
}

void frmスクリプト関数デバッグ::cmdReferenceInfo_Click() { frReferenceInfo->setVisible(false); }

// ---------------------------------------------------------------- feasibility tester

frm勤務可能判定::frm勤務可能判定(QWidget* parent) : ScriptTesterBase(QStringLiteral("frm勤務可能判定"), parent)
{
    setWindowTitle(QStringLiteral("勤務可能判定"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("指定の勤務が割り当て可能かを判定。不可の場合、その理由を表示"), this), 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("判定したい項目を選択、または"), this), 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("自動更新をチェックして、該当セルを選択"), this), 2, 0, 1, 3);
    g->addWidget(chkAuto, 2, 3);
    auto* lblm = new QLabel(QStringLiteral("ID"), this);
    lblm->setToolTip(QStringLiteral("空白は、全員に対して可否を判定"));
    g->addWidget(lblm, 3, 0);
    g->addWidget(cmbInConst[0], 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("↑ *:全員の可否を判定"), this), 4, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("日"), this), 5, 0);
    g->addWidget(cmbInConst[1], 5, 1);
    g->addWidget(new QLabel(QStringLiteral("勤務"), this), 6, 0);
    g->addWidget(cmbInConst[2], 6, 1);
    g->addWidget(lbl略称, 6, 2);
    cmd開始 = new QPushButton(QStringLiteral("判定"), this);
    cmd閉じる = new QPushButton(QStringLiteral("閉じる"), this);
    g->addWidget(cmd開始, 7, 2);
    g->addWidget(cmd閉じる, 7, 3);
    g->addWidget(helpLink(this, QStringLiteral("option/allocate-test/index.html"), where("hlp関数テスト_Click")), 8, 0, 1, 4,
                 Qt::AlignRight);

    // activated reports the user's choices only, so following the sheet does not start
    // cmbInConst_Click here. The event filter is needed because a combo box has no signal for
    // receiving the focus.
    for (int i = 0; i < 3; ++i) {
        cmbInConst[i]->installEventFilter(this);
        connect(cmbInConst[i], &QComboBox::activated, this,
                guardedSlot(where("cmbInConst_Click"), [this, i] { cmbInConst_Click(i); }));
    }
    connect(cmd開始, &QPushButton::clicked, this, guardedSlot(where("cmd開始_Click"), [this] { cmd開始_Click(); }));
    connect(cmd閉じる, &QPushButton::clicked, this, guardedSlot(where("cmd閉じる_Click"), [this] { cmd閉じる_Click(); }));
    SetCancelButton(this, cmd閉じる);
    Form_Load();
}

// Starts with everybody, the first day and the first real shift; entry 0 of the shift picker is
// the rest, so entry 1 is taken if the model has a shift at all. busy_ keeps the focus handler
// from unticking the box during this. The first look at the sheet is left to showEvent.
void frm勤務可能判定::Form_Load()
{
    busy_ = true;
    fillPickers(QStringLiteral("*：(全員判定)"));
    cmbInConst[0]->setCurrentIndex(0);
    cmbInConst[1]->setCurrentIndex(0);
    if (cmbInConst[2]->count() > 1) cmbInConst[2]->setCurrentIndex(1);
    chkAuto->setChecked(true);
    colourShiftLabel();
    busy_ = false;
    listenToSheet();
}

void frm勤務可能判定::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    followSheet();
}

// Only watches: the event is passed on in each case, so the boxes still handle their focus as
// usual.
bool frm勤務可能判定::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && !busy_)
        for (QComboBox* c : cmbInConst)
            if (watched == c) RunGuarded(where("cmbInConst_GotFocus"), [this] { cmbInConst_GotFocus(); });
    return QWidget::eventFilter(watched, e);
}

// Someone who enters a picker wants to choose by hand, and with following switched off a click on
// the sheet no longer overwrites that choice.
void frm勤務可能判定::cmbInConst_GotFocus() { chkAuto->setChecked(false); }

void frm勤務可能判定::cmbInConst_Click(int)
{
    if (busy_) return;
    // It selects and flashes the cell on the roster sheet: not inside
    // another command or a run.
    RunWindowCommand(QStringLiteral("勤務可能判定"), [this] { showChosenCell(); });
}

void frm勤務可能判定::showChosenCell()
{
    // Switched off before the cell is selected below, so that a selection event from select()
    // finds nothing to follow and leaves the pickers alone.
    chkAuto->setChecked(false);
    判定勤務色();
    const int m = chosenMember();
    // The label is already coloured here. The entry for everybody stands for no single cell, so
    // the sheet is left untouched, as it is for an unknown member or without a workbook.
    if (cmbInConst[0]->currentIndex() <= 0 || m < 1 || !xlBook) return;
    const xl::Range table = xlBook->name(QStringLiteral("Time_Table"));
    const int d = chosenDayIndex();
    // Row and column are the member row and day index counted from 1, the same numbering
    // FollowRosterCell accepts from the sheet.
    const xl::Range cell = table.cell(m, d);
    xlSheet->select(cell);
    // The flashes complement the colours; white and black do not come back
    // exactly from two complements, so the cell's own colours are put back.
    const xl::Color fill = cell.format().fill, font = cell.format().fontColor;
    BlinkRange(table, m, d, 8, 50);
    cell.setFill(fill);
    cell.setFontColor(font);
}

void frm勤務可能判定::cmd開始_Click()
{
    // It reloads the conditions: a command of the planner's, nothing
    // inside another command or a run.
    RunWindowCommand(QStringLiteral("勤務可能判定"), [this] { judge(); });
}

// The conditions are reloaded before the check runs, so that the answers rest on their present
// state. The report is kept in report_ as well as shown, which lets lastReport return it after the
// message box has closed.
void frm勤務可能判定::judge()
{
    ReloadConditions();
    const qint32 shift = chosenShift();
    const int day = chosenDayIndex();
    // -1 asks for the report on everybody. chosenMember gives -1 too for an ID without a member,
    // which leads to the same full report.
    const int m = cmbInConst[0]->currentIndex() <= 0 ? -1 : chosenMember();
    // The heading gets the day of the month as text and the check gets the day index: in a period
    // starting on the 16th, the first entry passes "16" and 1.
    report_ = FeasibilityReport(cmbInConst[1]->currentText(), shift, day, m);
    MyMsgBox(report_, btn::OkOnly, QStringLiteral("勤務割り当て可否判定"), 500, 600, 0, QStringLiteral("割当可"),
             RgbValue(0, 0, 255), QStringLiteral("不可:"), RgbValue(255, 0, 0));
    最前面表示(this, false);
    Cal(true, true, true);
}

void frm勤務可能判定::cmd閉じる_Click() { close(); }

// ---------------------------------------------------------------- entries

void ShowScriptFunctionTester()
{
    // Comes before the window is built, since the constructor fills the pickers from the model
    // this call brings up to date.
    CollectCurrentStatus(false);
    if (!functionTester()) {
        functionTester() = new frmスクリプト関数デバッグ(RosterWindow());
        CentreOnMainWindow(functionTester());
    }
    functionTester()->show();
    最前面表示(functionTester(), false);
}

void ShowFeasibilityTester()
{
    CollectCurrentStatus(false);
    // Only a new window is centred; one that is still open stays where the user has moved it.
    if (!feasibilityTester()) {
        feasibilityTester() = new frm勤務可能判定(RosterWindow());
        CentreOnMainWindow(feasibilityTester());
    }
    feasibilityTester()->show();
    最前面表示(feasibilityTester(), false);
}

frmスクリプト関数デバッグ* ScriptFunctionTesterWindow() { return functionTester(); }
frm勤務可能判定* FeasibilityTesterWindow() { return feasibilityTester(); }

}  // namespace ros
