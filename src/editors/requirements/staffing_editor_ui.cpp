/*
 * Builds the staffing window's widgets in code and keeps them in step with a StaffingEditor, which
 * holds the data and applies the rules. A widget signal or grid callback calls the editor, and a
 * sync function then copies the editor's state back into the widgets. While widgets are being
 * filled, syncing_ silences the handlers that would otherwise take the filling for user input. The
 * constructor must create the grids before the editor, which works directly on their data, and all
 * pages before Form_Load, which fills them. Closing also goes through the editor, which decides
 * whether the window may unload and otherwise names the field or cell to focus.
 */
#include "editors/requirements/staffing_editor_ui.h"

#include "common/colour_codes.h"
#include "common/colour_ui.h"
#include "common/logs.h"
#include "common/flex_grid_ui.h"
#include "common/grid_export.h"
#include "common/grid_utils.h"
#include "common/notices.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "common/window_activation.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"
#include "editors/conditions/help_label_ui.h"
#include "editors/conditions/pickers.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/requirements/script_tab_slot_ui.h"
#include "model/model_state.h"
#include "platform/os/error.h"
#include "platform/os/value_utils.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ros {

namespace {

const QString kForm = QStringLiteral("frm要員設定");
const QString kHelp = QStringLiteral("joken_settei/youin.htm");

// Gives the label under which a guarded handler runs, such as frm要員設定.cmdWatch_Click. The handler
// names contain Japanese text, so their bytes are read as UTF-8.
QString where(const char* handler) { return kForm + QLatin1Char('.') + QString::fromUtf8(handler); }

// Only the bare question mark gets the ヘルプ tip; a label with a caption of its own already says
// what it is about.
QLabel* help(QWidget* parent, const QString& page, const char* handler, const QString& text = QStringLiteral("?"))
{
    QLabel* l = EditorHelpLabel(parent, page, where(handler), text);
    if (text == QStringLiteral("?")) l->setToolTip(QStringLiteral("ヘルプ"));
    return l;
}

// Splits a colour whose lowest byte is red and whose third byte is blue. 0xC0FFFF gives red 255,
// green 255 and blue 192, a light yellow.
QColor rgbOf(qint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Signals are blocked because clearing and refilling a box changes its current text. Form_Load
// fills the boxes before it raises syncing_, so the count box's change handler would otherwise
// pass the refill to the editor as an edit.
void setItems(QComboBox* c, const QStringList& items)
{
    c->blockSignals(true);
    c->clear();
    c->addItems(items);
    c->blockSignals(false);
}

// Shows a value without telling the handlers. A text found in the list is selected at its first
// match, and an editable box takes an unknown text as typed. A fixed list gets an unknown text
// appended as a new entry, which stays there, so showing the same value again finds it instead of
// adding it twice. An empty text in an editable box skips the selection and just clears the edit
// field.
void showText(QComboBox* c, const QString& text)
{
    c->blockSignals(true);
    const int i = c->findText(text);
    if (i >= 0 && !(text.isEmpty() && c->isEditable())) {
        c->setCurrentIndex(i);
    } else if (c->isEditable()) {
        c->setEditText(text);
    } else {
        // A stored value that is not in the list ("-1", "Err"): shown as it stands.
        c->addItem(text);
        c->setCurrentIndex(c->count() - 1);
    }
    if (text.isEmpty() && c->isEditable()) c->setEditText(QString());
    c->blockSignals(false);
}

// A back colour of 0 means no highlight and removes the style sheet, so the box returns to its
// normal look. Black, also 0, can therefore not serve as a highlight.
void colourCombo(QComboBox* c, qint32 back)
{
    c->setStyleSheet(back == 0 ? QString() : QStringLiteral("QComboBox { background-color: %1; }").arg(rgbOf(back).name()));
}

// A label that reacts to a double-click through the window's event filter.
QLabel* clearPicture(QWidget* parent, QObject* filter)
{
    auto* l = new QLabel(QStringLiteral("✕"), parent);
    l->setToolTip(QStringLiteral("ダブルクリックすると、ここの項目だけを初期化します。"));
    l->setFrameShape(QFrame::Box);
    // The filter recognises the clear-all pictures by their pointer and the row pictures by their
    // personRow property. A new picture needs one of these two to react at all.
    l->installEventFilter(filter);
    return l;
}

constexpr int kRowPx = 22;

}  // namespace

// ------------------------------------------------------------ construction

frm要員設定::frm要員設定(QWidget* parent)
    : MemberDayWindow(kForm, 4, kStaffingEditorName, parent)
{
    setWindowTitle(QStringLiteral("要員設定"));
    // The grids come before the editor because it is given pointers to their data. They start
    // without a parent; buildTop and buildIndividualTab place them in layouts, which gives them
    // one.
    flx要員設定 = new FlexGrid;
    flx要員設定->setObjectName(QStringLiteral("flx要員設定"));
    StaffingEditor::Grids grids;
    grids.daily = &flx要員設定->data();
    for (int i = 0; i < 3; ++i) {
        flx_フレックス要員[static_cast<size_t>(i)] = new FlexGrid;
        flx_フレックス要員[static_cast<size_t>(i)]->setObjectName(QStringLiteral("flx_フレックス要員%1").arg(i));
        grids.flex[static_cast<size_t>(i)] = &flx_フレックス要員[static_cast<size_t>(i)]->data();
    }
    flx_個別_勤務回数下限 = new FlexGrid;
    flx_個別_勤務回数下限->setObjectName(QStringLiteral("flx_個別_勤務回数下限"));
    grids.minCount = &flx_個別_勤務回数下限->data();
    // The editor changes the same GridData the widgets draw from. Nothing has to be copied back to
    // a grid after an edit; repainting its viewport is enough.
    ed_ = std::make_unique<StaffingEditor>(grids);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    picSplitter = new QSplitter(Qt::Vertical, this);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    picSplitter->setOpaqueResize(false);  // the bar is laid out on its drop
    picSplitter->setHandleWidth(TwipsToPxY(75));
    picSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #C0C0FF; }"));
    picSplitter->setChildrenCollapsible(false);
    // Has to run before the tab pages are built: it creates Command1 and Command2, which
    // buildScriptTab then moves into its own heading row.
    picSplitter->addWidget(buildTop());

    auto* tabs = new QWidget;
    auto* tabLayout = new QVBoxLayout(tabs);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    TabStrip1 = new QTabBar(tabs);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (const char* caption : {"メンバー組み合わせ禁止条件", "メンバー組み合わせ必須条件", "　曜日別条件　　　 ", "ユーザースクリプト", "個別条件設定　　"})
        TabStrip1->addTab(QString::fromUtf8(caption));
    frTab = new QStackedWidget(tabs);
    // Pages are added in the order of the captions, because tabSwitch uses the tab's index as the
    // page index. The editor counts tabs from 1, so page 3 is its tab 4, the script tab, and page
    // 4 its tab 5.
    frTab->addWidget(buildRuleTab(0));
    frTab->addWidget(buildRuleTab(1));
    frTab->addWidget(buildDayCondTab());
    frTab->addWidget(buildScriptTab());
    frTab->addWidget(buildIndividualTab());
    for (int k = 0; k < 5; ++k) frTab->widget(k)->setObjectName(QStringLiteral("frTab%1").arg(k));
    tabLayout->addWidget(TabStrip1);
    tabLayout->addWidget(frTab, 1);
    // On a small screen the tab pages and the summary row scroll, the row
    // of the buttons stays in view.
    ScrollsWhenLarger(frTab);
    picSplitter->addWidget(tabs);
    all->addWidget(picSplitter, 1);

    // Connected only now because adding the first tab already emits currentChanged, which would
    // run tabSwitch before the pages exist.
    connect(TabStrip1, &QTabBar::currentChanged, this, guardedSlot(where("TabStrip1_Click"), [this](int i) {
                if (!syncing_) tabSwitch(i);
            }));
    connect(picSplitter, &QSplitter::splitterMoved, this,
            guardedSlot(where("picSplitter_MouseUp"), [this](int pos, int) { dropSplitter(pos); }));
    connect(picSplitter4, &QSplitter::splitterMoved, this,
            guardedSlot(where("picSplitter4_MouseUp"), [this](int pos, int) { dropSplitter4(pos); }));

    // Comes last because it fills the widgets of every page and sets the sizes of both splitters.
    Form_Load();
}

frm要員設定::~frm要員設定()
{
    // The scroll timer belongs to the script tab and must not outlast the window. slot_ is null
    // when no script tab was built.
    if (slot_) slot_->stopTimerScroll();
}

QWidget* frm要員設定::buildTop()
{
    auto* top = new QWidget;
    auto* v = new QVBoxLayout(top);
    v->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(help(top, kHelp + QStringLiteral("#yoin_settei"), "Label5_Click", QStringLiteral("日別要員数テーブル")));
    chk確保条件緩和 = new QCheckBox(QStringLiteral("確保条件緩和"), top);
    chk確保条件緩和->setObjectName(QStringLiteral("chk確保条件緩和"));
    chk確保条件緩和->setToolTip(QStringLiteral("要員数は可能な場合に確保（必須ではない）"));
    head->addWidget(chk確保条件緩和);
    auto* copy = new QToolButton(top);
    copy->setObjectName(QStringLiteral("cmdCopyflx要員設定"));
    copy->setText(QStringLiteral("コピー"));
    copy->setToolTip(QStringLiteral("表示中のデータをクリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。"));
    head->addWidget(copy);
    head->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("Command1"), top);
    Command2 = new QPushButton(QStringLiteral("Command2"), top);
    auto* save = new QPushButton(QStringLiteral("保存"), top);
    save->setObjectName(QStringLiteral("cmd閉じる0"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), top);
    cancel->setObjectName(QStringLiteral("cmd閉じる1"));
    // Push buttons in a dialog are auto-default, which lets Enter press them. That is switched off
    // for both closing buttons.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    head->addWidget(save);
    head->addWidget(cancel);
    v->addLayout(head);
    v->addWidget(flx要員設定, 1);

    auto* summary = new QWidget(top);
    summary->setObjectName(QStringLiteral("frSummary"));
    auto* s = new QHBoxLayout(summary);
    s->setContentsMargins(0, 0, 0, 0);
    auto value = [&](const char* title, const char* name) {
        s->addWidget(new QLabel(QString::fromUtf8(title), summary));
        auto* l = new QLabel(summary);
        l->setObjectName(QString::fromUtf8(name));
        l->setMinimumWidth(60);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // Without this the label would not paint the Window colour of its palette, and syncSummary
        // shows the state of 要求率 through exactly that colour.
        l->setAutoFillBackground(true);
        s->addWidget(l);
        return l;
    };
    lbl総人日数 = value("総人日数", "lbl総人日数");
    lbl休み人数 = value("休み人日数", "lbl休み人数");
    lbl可働人数 = value("可働人日数", "lbl可働人数");
    lbl要求人数 = value("要求人日数", "lbl要求人数");
    lbl要求率 = value("要求率", "lbl要求率");
    s->addStretch(1);
    cmd簡単転記 = new QPushButton(QStringLiteral("簡単転記"), summary);
    cmd簡単転記->setObjectName(QStringLiteral("cmd簡単転記"));
    s->addWidget(cmd簡単転記);
    s->addWidget(help(summary, kHelp + QStringLiteral("#yoin_kantan"), "Label21_Click"));
    auto* days = new QPushButton(QStringLiteral("月間休み日数設定"), summary);
    days->setObjectName(QStringLiteral("cmd月間休み日数設定"));
    s->addWidget(days);
    v->addWidget(summary);
    ScrollsWhenLarger(summary);

    connect(save, &QPushButton::clicked, this, guardedSlot(where("cmd閉じる_Click(0)"), [this] { cmd閉じる_Click(0); }));
    connect(cancel, &QPushButton::clicked, this, guardedSlot(where("cmd閉じる_Click(1)"), [this] { cmd閉じる_Click(1); }));
    setCancelButton(cancel);
    connect(copy, &QToolButton::clicked, this,
            guardedSlot(where("cmdCopyflx要員設定_Click"), [this] { CopyGridsAsHtml({&ed_->daily}, GridCopyAsHtml()); }));
    // Only a user's click gets here, since setChecked in refresh does not emit clicked. Switching
    // the option on also opens the shift list; switching it off does not.
    connect(chk確保条件緩和, &QCheckBox::clicked, this, guardedSlot(where("chk確保条件緩和_Click"), [this](bool on) {
                if (ed_->busy) return;
                ed_->setRelax(on);
                if (on) PickKinmuList(kStaffingEditorName);
            }));
    // The result is not needed: if the user declines the question, refresh merely shows the
    // unchanged state again.
    connect(cmd簡単転記, &QPushButton::clicked, this, guardedSlot(where("cmd簡単転記_Click"), [this] {
                ed_->cmd簡単転記_Click();
                refresh();
            }));
    // The order matters. The summary counts planned days off, so the editor re-reads them only
    // after the other window has closed, and refresh then shows the new figures.
    connect(days, &QPushButton::clicked, this, guardedSlot(where("cmd月間休み日数設定_Click"), [this] {
                ActivateExcelWindow();
                ShowPlannedDaysOffEditor();
                activateWindow();
                ed_->afterPlannedDaysOff();
                refresh();
            }));
    // The two debug buttons do nothing without a script tab. Form_Load shows them only in debug
    // mode.
    connect(Command1, &QPushButton::clicked, this, guardedSlot(where("Command1_Click"), [this] {
                if (slot_) MsgBox(QString::number(slot_->firstVisibleLine()));
            }));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(where("Command2_Click"), [this] {
                if (slot_) slot_->scrollLines(1);
            }));

    FlexGrid* g = flx要員設定;
    g->onDblClick = [this] {
        RunGuarded(where("flx要員設定_DblClick"), [&] {
            ed_->要員数入力();
            refresh();
        });
    };
    g->onKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(where("flx要員設定_KeyDown"), [&] {
            // The modifiers are compared as a whole, not tested as a bit, so Ctrl+Shift+C does not
            // count as Ctrl+C.
            const bool ctrl = e->modifiers() == Qt::ControlModifier;
            GridData& d = ed_->daily;
            if (ctrl && e->key() == Qt::Key_C) {
                FlexCopy(d);
                handled = true;
            } else if (ctrl && e->key() == Qt::Key_X) {
                // The copy comes first because dailyCut leaves the clipboard to its caller;
                // afterwards the cut texts could no longer be fetched from the grid.
                FlexCopy(d);
                ed_->dailyCut();
                handled = true;
            } else if (ctrl && e->key() == Qt::Key_V) {
                ed_->dailyPaste(QApplication::clipboard()->text());
                ed_->集計表示();
                handled = true;
            } else if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
                // Digits from the numeric keypad arrive with KeypadModifier set, so both cases
                // must be let through. With Shift, Alt or another Ctrl combination the key is
                // reported as not taken.
                handled = ed_->dailyKeyDown(e->key(), false);
            }
            // Only the summary and this grid are brought up to date for a key. A full refresh
            // would rebuild all ten member lists on every key press.
            syncSummary();
            flx要員設定->viewport()->update();
        });
        return handled;
    };
    // Sets the editor's last typed cell to row 0, column 0. Row 0 holds the dates, so this matches
    // no cell that takes a need.
    g->onSelChange = [this] { ed_->dailySelChange(); };
    g->onMouseDown = [this](QMouseEvent* e) {
        RunGuarded(where("flx要員設定_MouseDown"), [&] {
            if (e->button() == Qt::RightButton) {
                dailyMenu(e->globalPosition().toPoint());
                return;
            }
            // The setting is read on each press, so a change takes effect at once, and a missing
            // value counts as off. The right button has already returned above and never starts a
            // highlight.
            const bool on = NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight"), true)) != 0;
            if (e->button() == Qt::LeftButton) highlight_.press(ed_->daily, on);
        });
    };
    return top;
}

// Builds one rule page: kind 0 for forbidden, kind 1 for required combinations. Both pages share
// this code and differ in texts, help links and row numbers. The widget arrays gw_ and pw_ are
// indexed by the editor's row number, not by the position on screen, so every handler captures
// that row number.
QWidget* frm要員設定::buildRuleTab(int kind)
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);

    // The group pane: twenty rows in the display order.
    auto* groupBox = new QWidget(page);
    auto* gv = new QVBoxLayout(groupBox);
    gv->setContentsMargins(0, 0, 0, 0);
    auto* gh = new QHBoxLayout;
    gh->addWidget(new QLabel(QStringLiteral("グループ指定"), groupBox));
    clearGroupAll_[static_cast<size_t>(kind)] = clearPicture(groupBox, this);
    gh->addWidget(clearGroupAll_[static_cast<size_t>(kind)]);
    gh->addWidget(new QLabel(kind == 0 ? QStringLiteral("メンバー組合せ禁止条件") : QStringLiteral("メンバー組合せ必須条件"), groupBox));
    gh->addStretch(1);
    if (kind == 0) gh->addWidget(help(groupBox, kHelp + QStringLiteral("#yoin_kinsi"), "Label22_Click"));
    else gh->addWidget(help(groupBox, kHelp + QStringLiteral("#yoin_hissu"), "Label26_Click"));
    gv->addLayout(gh);
    auto* switches = new QHBoxLayout;
    chk曜日別条件使用[static_cast<size_t>(kind)] = new QCheckBox(QStringLiteral("曜日別条件使用"), groupBox);
    chk曜日別条件使用[static_cast<size_t>(kind)]->setToolTip(QStringLiteral("曜日別に異なる条件としたい場合に使用"));
    chk努力目標使用[static_cast<size_t>(kind)] = new QCheckBox(kind == 0 ? QStringLiteral("非厳守使用") : QStringLiteral("非厳守スイッチ表示"), groupBox);
    chk努力目標使用[static_cast<size_t>(kind)]->setToolTip(QStringLiteral("努力目標とし、条件を満たさなくても続行したい場合に使用"));
    switches->addWidget(chk曜日別条件使用[static_cast<size_t>(kind)]);
    switches->addWidget(chk努力目標使用[static_cast<size_t>(kind)]);
    if (kind == 1) switches->addWidget(help(groupBox, kHelp + QStringLiteral("#yoin_hissu_ex1"), "Label20_Click"));
    switches->addStretch(1);
    auto* up = new QToolButton(groupBox);
    up->setArrowType(Qt::UpArrow);
    up->setToolTip(QStringLiteral("上下と入れ替え"));
    auto* down = new QToolButton(groupBox);
    down->setArrowType(Qt::DownArrow);
    down->setToolTip(QStringLiteral("上下と入れ替え"));
    switches->addWidget(up);
    switches->addWidget(down);
    gv->addLayout(switches);

    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setVerticalSpacing(1);
    dayCondHead_[static_cast<size_t>(kind)] = new QLabel(QStringLiteral("曜日条件"), inner);
    effortHead_[static_cast<size_t>(kind)] = new QLabel(QStringLiteral("非厳守"), inner);
    grid->addWidget(dayCondHead_[static_cast<size_t>(kind)], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("勤務名"), inner), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("グループ名"), inner), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("人数 (以上)"), inner), 0, 4);
    grid->addWidget(effortHead_[static_cast<size_t>(kind)], 0, 5);
    // Kind 0 owns the group rows 0 to 4 and 10 to 24, kind 1 the rows 5 to 9 and 25 to 39. The
    // number shown, 1 to 20, is only the place in the display order; r is the row the editor
    // knows.
    const auto order = GroupDisplayOrder(kind);
    for (int i = 0; i < 20; ++i) {
        const int r = order[static_cast<size_t>(i)];
        GroupWidgets& w = gw_[static_cast<size_t>(r)];
        w.number = new QLabel(QString::number(i + 1), inner);
        w.dayCond = new QComboBox(inner);
        w.shift = new QComboBox(inner);
        w.group = new QComboBox(inner);
        w.count = new QComboBox(inner);
        w.effort = new QCheckBox(inner);
        w.effort->setToolTip(QStringLiteral("オン：努力項目（条件を満たさなくても続行）、オフ：条件厳守"));
        w.alt = new QComboBox(inner);
        w.alt->hide();  // the alternative-group column stays collapsed
        for (QComboBox* c : {w.dayCond, w.shift, w.group, w.count}) {
            c->setFont(QFont(QStringLiteral("IPAGothic")));
            // The filter highlights the row when one of these boxes gets the focus and restricts
            // the keys they accept. It finds the row through the groupRow property. The hidden
            // alternative-group box is left out, as it can never get the focus.
            c->installEventFilter(this);
            c->setProperty("groupRow", r);
        }
        w.dayCond->setMinimumWidth(45);
        w.shift->setMinimumWidth(110);
        w.group->setMinimumWidth(110);
        grid->addWidget(w.number, i + 1, 0);
        grid->addWidget(w.dayCond, i + 1, 1);
        grid->addWidget(w.shift, i + 1, 2);
        grid->addWidget(w.group, i + 1, 3);
        grid->addWidget(w.count, i + 1, 4);
        grid->addWidget(w.effort, i + 1, 5);
        // These are the field numbers that setGroupField expects. Field 4, the alternative group,
        // is not connected because its box is hidden.
        const int field[4] = {0, 1, 2, 3};
        QComboBox* boxes[4] = {w.dayCond, w.shift, w.group, w.count};
        for (int f = 0; f < 4; ++f) {
            // activated is emitted for a user's choice only, so syncGroup can set the boxes
            // without coming back here. The lambda copies the field number and the box pointer,
            // since both arrays are gone once this function returns.
            connect(boxes[f], &QComboBox::activated, this,
                    guardedSlot(where("cmb_Group_Click"), [this, r, f = field[f], box = boxes[f]](int) {
                        ed_->setGroupField(r, f, box->currentText());
                        syncGroup(r);
                    }));
        }
        connect(w.effort, &QCheckBox::clicked, this,
                guardedSlot(where("chk努力_Group_Click"), [this, r](bool on) { ed_->setGroupEffort(r, on); }));
    }
    auto* scroll = new QScrollArea(groupBox);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setObjectName(kind == 0 ? QStringLiteral("FrKinsi_Out") : QStringLiteral("FrHissu_Out"));
    gv->addWidget(scroll, 1);
    h->addWidget(groupBox);

    // The person strip: five rows side by side, scrolled horizontally.
    auto* strip = new QWidget;
    auto* sv = new QVBoxLayout(strip);
    auto* shead = new QHBoxLayout;
    shead->addWidget(new QLabel(QStringLiteral("個人名指定"), strip));
    clearPersonAll_[static_cast<size_t>(kind)] = clearPicture(strip, this);
    shead->addWidget(clearPersonAll_[static_cast<size_t>(kind)]);
    shead->addStretch(1);
    sv->addLayout(shead);
    auto* rows = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        // Kind 0 uses the person rows 0 to 4 and kind 1 the rows 5 to 9, while the captions count
        // from 1 on each page.
        const int r = 5 * kind + i;
        PersonWidgets& w = pw_[static_cast<size_t>(r)];
        auto* box = new QGroupBox(QStringLiteral("勤務%1").arg(i + 1), strip);
        auto* bv = new QVBoxLayout(box);
        w.list = new QTreeWidget(box);
        w.list->setHeaderLabels({QString(), QStringLiteral("Id"), QStringLiteral("氏名")});
        w.list->setRootIsDecorated(false);
        w.list->setColumnWidth(0, TwipsToPxX(250) + 16);
        w.list->setColumnWidth(1, TwipsToPxX(550));
        w.list->setColumnWidth(2, TwipsToPxX(1000));
        w.list->setMinimumWidth(TwipsToPxX(2000));
        w.list->header()->setSectionsClickable(true);
        bv->addWidget(w.list, 1);
        auto* f1 = new QHBoxLayout;
        w.shift = new QComboBox(box);
        w.dayCondLabel = new QLabel(QStringLiteral("曜日条件"), box);
        w.dayCond = new QComboBox(box);
        w.dayCond->installEventFilter(this);
        w.dayCond->setProperty("personDayCond", r);
        f1->addWidget(w.shift, 1);
        f1->addWidget(w.dayCondLabel);
        f1->addWidget(w.dayCond);
        bv->addLayout(f1);
        auto* f2 = new QHBoxLayout;
        w.ticked = new QLabel(box);
        w.ticked->setMinimumWidth(20);
        w.ticked->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f2->addWidget(w.ticked);
        f2->addWidget(new QLabel(QStringLiteral("人中"), box));
        w.count = new QComboBox(box);
        // A count may be typed as well as chosen, so this is the one editable box of the row.
        w.count->setEditable(true);
        f2->addWidget(w.count);
        f2->addWidget(new QLabel(kind == 0 ? QStringLiteral("人以上組合せ禁止") : QStringLiteral("人以上組合せ必須"), box));
        bv->addLayout(f2);
        auto* f3 = new QHBoxLayout;
        w.effort = new QCheckBox(kind == 1 ? QStringLiteral("非厳守") : QString(), box);
        w.effort->setToolTip(QStringLiteral("オン：努力項目（条件を満たさなくても続行）、オフ：条件厳守"));
        f3->addWidget(w.effort);
        f3->addStretch(1);
        w.clear = clearPicture(box, this);
        w.clear->setProperty("personRow", r);
        f3->addWidget(w.clear);
        bv->addLayout(f3);
        rows->addWidget(box);

        // itemChanged also fires while syncPerson fills the list, hence the syncing_ test, and for
        // every column, hence the test for the tick column. Only the ticked-count label is updated
        // afterwards: a full syncPerson would clear the list and delete the very item whose signal
        // is being handled.
        connect(w.list, &QTreeWidget::itemChanged, this, guardedSlot(where("ListV_ItemCheck"), [this, r](QTreeWidgetItem* item, int col) {
                    if (syncing_ || col != 0) return;
                    QTreeWidget* list = pw_[static_cast<size_t>(r)].list;
                    ed_->tickMember(r, list->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
                    pw_[static_cast<size_t>(r)].ticked->setText(ed_->person[static_cast<size_t>(r)].tickedLabel);
                }));
        // The editor counts columns from 1, so section 0, the tick column, becomes 1. The editor
        // sorts its own member list and the widget is rebuilt from it. Sorting the widget alone
        // would break the match between list position and member entry.
        connect(w.list->header(), &QHeaderView::sectionClicked, this, guardedSlot(where("ListV_ColumnClick"), [this, r](int section) {
                    ed_->メンバー一覧並替(r, section + 1);
                    syncPerson(r);
                }));
        connect(w.shift, &QComboBox::activated, this, guardedSlot(where("cmb勤務_Click"), [this, r](int) {
                    ed_->setPersonShift(r, pw_[static_cast<size_t>(r)].shift->currentText());
                    syncPerson(r);
                }));
        connect(w.dayCond, &QComboBox::activated, this, guardedSlot(where("cmb条件No_Click"), [this, r](int) {
                    ed_->setPersonDayCond(r, pw_[static_cast<size_t>(r)].dayCond->currentText());
                }));
        // Unlike activated, this signal also reports typed text, character by character. It is
        // emitted for changes made in code too, so those are held back by syncing_. The row is not
        // synced back, which leaves the text being typed undisturbed.
        connect(w.count, &QComboBox::currentTextChanged, this, guardedSlot(where("cmb人数_Change"), [this, r](const QString& t) {
                    if (!syncing_) ed_->setPersonCount(r, t);
                }));
        connect(w.effort, &QCheckBox::clicked, this,
                guardedSlot(where("chk努力_Click"), [this, r](bool on) { ed_->setPersonEffort(r, on); }));
    }
    sv->addLayout(rows, 1);
    auto* stripScroll = new QScrollArea(page);
    stripScroll->setObjectName(kind == 0 ? QStringLiteral("picKinsi") : QStringLiteral("picHissu"));
    stripScroll->setWidget(strip);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    h->addWidget(stripScroll, 1);

    connect(chk曜日別条件使用[static_cast<size_t>(kind)], &QCheckBox::clicked, this,
            guardedSlot(where("chk曜日別条件使用_Click"), [this, kind](bool on) {
                ed_->setDayCondUse(kind, on);
                syncSwitches();
            }));
    connect(chk努力目標使用[static_cast<size_t>(kind)], &QCheckBox::clicked, this,
            guardedSlot(where("chk努力目標使用_Click"), [this, kind](bool on) {
                ed_->setEffortUse(kind, on);
                syncSwitches();
            }));
    // Swapping can change several rows, so all twenty of this kind are shown again. A target of -1
    // means there was no neighbour to swap with. Setting the focus on the target also runs the
    // FocusIn part of eventFilter, which moves the highlight to that row.
    auto move = [this, kind](int direction) {
        const int target = ed_->moveGroupRow(kind, direction);
        if (target < 0) return;
        for (int r : GroupDisplayOrder(kind)) syncGroup(r);
        gw_[static_cast<size_t>(target)].shift->setFocus();
    };
    connect(up, &QToolButton::clicked, this, guardedSlot(where("UpDown_Change"), [move] { move(-1); }));
    connect(down, &QToolButton::clicked, this, guardedSlot(where("UpDown_Change"), [move] { move(+1); }));
    return page;
}

QWidget* frm要員設定::buildDayCondTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("曜日別条件"), page));
    head->addWidget(new QLabel(QStringLiteral("条件が休平日、または曜日ごとに異なる場合に、条件が適用される曜日を指定します。（複数曜日指定可）"), page));
    head->addStretch(1);
    head->addWidget(help(page, kHelp + QStringLiteral("#yoin_hissu_ex2"), "Label25_Click"));
    v->addLayout(head);
    auto* grid = new QGridLayout;
    static const char* captions[kDayConds] = {"曜日条件 Ａ", "曜日条件 Ｂ", "曜日条件 Ｃ", "曜日条件 Ｄ", "曜日条件 Ｅ", "曜日条件 F", "曜日条件 G", "曜日条件 H"};
    for (int n = 0; n < kDayConds; ++n) {
        auto* box = new QGroupBox(QString::fromUtf8(captions[n]), page);
        auto* bv = new QVBoxLayout(box);
        auto* list = new QListWidget(box);
        // The row in the list is the weekday number the editor uses, with Sunday as 0 and Saturday
        // as 6. Changing the order of these names would change the meaning of stored conditions.
        for (const char* d : {"日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(d), list);
            // Without the selectable flag a row can be ticked but not selected, so no selection
            // bar competes with the ticks.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        bv->addWidget(list);
        lstDayCond[static_cast<size_t>(n)] = list;
        grid->addWidget(box, 0, n);
        // Connected after the seven rows exist, so creating them causes no edit. Later on refresh
        // sets the ticks under syncing_, and only real clicks reach the editor.
        connect(list, &QListWidget::itemChanged, this, guardedSlot(where("lst曜日別条件_ItemCheck"), [this, n, list](QListWidgetItem* item) {
                    if (!syncing_) ed_->setDayCond(n, list->row(item), item->checkState() == Qt::Checked);
                }));
    }
    auto* other = new QGroupBox(QStringLiteral("休平日"), page);
    auto* ov = new QVBoxLayout(other);
    ov->addWidget(new QLabel(QStringLiteral("条件 平\n平日のみ適用"), other));
    ov->addWidget(new QLabel(QStringLiteral("条件 休\n休日のみ適用"), other));
    ov->addStretch(1);
    grid->addWidget(other, 0, kDayConds);
    v->addLayout(grid, 1);
    return page;
}

QWidget* frm要員設定::buildScriptTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(help(page, QStringLiteral("customize/script_sample.html"), "Label12_Click", QStringLiteral("勤務可能判定スクリプト")));
    head->addStretch(1);
    head->addWidget(Command1);
    head->addWidget(Command2);
    cmdWatch = new QPushButton(QStringLiteral("Watch"), page);
    cmdWatch->setObjectName(QStringLiteral("cmdWatch"));
    cmdWatch->setToolTip(QStringLiteral("ウォッチ条件を指定"));
    head->addWidget(cmdWatch);
    head->addWidget(help(page, QStringLiteral("customize/user-script-debug/index.html#functions"), "hlpパラメータ指定_Click"));
    head->addWidget(help(page, QStringLiteral("customize/user-script.htm#functions"), "lblReference_Click", QStringLiteral("関数仕様ヘルプ")));
    v->addLayout(head);
    connect(cmdWatch, &QPushButton::clicked, this, guardedSlot(where("cmdWatch_Click"), [this] { cmdWatch_Click(); }));

    const ScriptTabFactory& factory = GetScriptTabFactory();
    // The factory is installed from elsewhere and may be empty. In that case slot_ stays null and
    // the page shows the notice below.
    if (factory) {
        ScriptTabHost host;
        // The script tab gets a pointer to the editor's own flag, not a copy. The editor must
        // therefore live as long as the script tab may read it.
        host.busy = &ed_->busy;
        // A value of -1 marks the window as changed; Form_Load sets it back to 0 at its end.
        host.markChanged = [] { gFlags.DataChanged = -1; };
        host.page = page;
        slot_ = factory(host);
    }
    if (slot_ && slot_->widget()) {
        v->addWidget(slot_->widget(), 1);
        // Both functions are installed only when a script tab exists, and they use slot_ without
        // testing it. slot_ must therefore not be reset after this point while the editor can
        // still save.
        ed_->scriptSave = [this] { slot_->スクリプト保存(); };
        ed_->scriptSaveCheck = [this] { return slot_->スクリプト保存確認(); };
    } else {
        // A slot without a widget is dropped as well, so that everywhere else a non-null slot_
        // means a usable script tab.
        slot_.reset();
        auto* notice = new QLabel(ScriptTabNotBuiltText(), page);
        notice->setObjectName(QStringLiteral("lblScriptNotBuilt"));
        notice->setAlignment(Qt::AlignCenter);
        v->addWidget(notice, 1);
    }
    return page;
}

QWidget* frm要員設定::buildIndividualTab()
{
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    pv->setContentsMargins(0, 0, 0, 0);
    VS_Kobetu = new QScrollArea(page);
    VS_Kobetu->setObjectName(QStringLiteral("VS_Kobetu"));
    VS_Kobetu->setWidgetResizable(true);
    VS_Kobetu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    picSplitter4 = new QSplitter(Qt::Vertical);
    picSplitter4->setObjectName(QStringLiteral("picSplitter4"));
    picSplitter4->setOpaqueResize(false);
    picSplitter4->setHandleWidth(TwipsToPxY(75));
    picSplitter4->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #C0C0FF; }"));
    picSplitter4->setChildrenCollapsible(false);

    auto* cnt = new QGroupBox(QStringLiteral("個別_勤務回数下限"));
    cnt->setObjectName(QStringLiteral("frCntMin"));
    auto* cv = new QVBoxLayout(cnt);
    auto* ch = new QHBoxLayout;
    ch->addWidget(new QLabel(QStringLiteral("入力：ダブルクリック　消去：Deleteキー"), cnt));
    ch->addStretch(1);
    ch->addWidget(help(cnt, QStringLiteral("customize/kinmu-under-limit/index.html"), "hlp個別_勤務回数下限_Click"));
    cv->addLayout(ch);
    cv->addWidget(flx_個別_勤務回数下限, 1);
    picSplitter4->addWidget(cnt);

    auto* flexFrame = new QGroupBox(QStringLiteral("フレックス要員"));
    flexFrame->setObjectName(QStringLiteral("frFlex"));
    auto* fv = new QVBoxLayout(flexFrame);
    auto* fh = new QHBoxLayout;
    fh->addWidget(new QLabel(QStringLiteral("勤務No1～3 の人数合計で要員確保　条件は A,B,C の３種類設定可能"), flexFrame));
    // Blue stands in the third byte and red in the lowest: 0xD0F0FF becomes #FFF0D0 once rgbOf has
    // split it.
    static const qint32 backs[3] = {0xC0FFFF, 0xD0FFD0, 0xD0F0FF};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QStringLiteral("条件%1").arg(QChar(u'A' + i)), flexFrame);
        l->setObjectName(QStringLiteral("lblFlexNo%1").arg(i));
        l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; padding: 2px 6px; }").arg(rgbOf(backs[i]).name()));
        // The labels act as small tabs. eventFilter sees the mouse press, reads the condition
        // number from flexNo and switches the stacked grid below.
        l->installEventFilter(this);
        l->setProperty("flexNo", i);
        lblFlexNo[static_cast<size_t>(i)] = l;
        fh->addWidget(l);
    }
    chkPri = new QCheckBox(QStringLiteral("優先"), flexFrame);
    chkPri->setObjectName(QStringLiteral("chkPri"));
    chkPri->setToolTip(QStringLiteral("通常の要員より優先して確保"));
    fh->addWidget(chkPri);
    fh->addStretch(1);
    fh->addWidget(help(flexFrame, QStringLiteral("flex-yoin/index.html"), "hlpフレックス要員_Click"));
    fv->addLayout(fh);
    flexStack_ = new QStackedWidget(flexFrame);
    for (FlexGrid* g : flx_フレックス要員) {
        g->setMinimumHeight(TwipsToPxY(2000));
        flexStack_->addWidget(g);
    }
    fv->addWidget(flexStack_, 1);
    auto* desc = new QLabel(QStringLiteral("必要合計人数　以下 1,2,3 勤務で必要なの合計人数\n　　　 勤務No1　割当てる勤務の番号\n"
                                           "　　　 勤務No2　同上（省略可）\n　　　 勤務No3　同上（省略可）"),
                            flexFrame);
    desc->setObjectName(QStringLiteral("deFlexDesc"));
    fv->addWidget(desc);
    picSplitter4->addWidget(flexFrame);
    // The tab's content can be scrolled up as far as 5000 twips.
    picSplitter4->setMinimumHeight(TwipsToPxY(5000));
    VS_Kobetu->setWidget(picSplitter4);
    pv->addWidget(VS_Kobetu);

    // The field is set directly, so the changed flag has to be set here as well. The edits of the
    // rule panes go through editor functions that do this themselves.
    connect(chkPri, &QCheckBox::clicked, this, guardedSlot(where("chkPri_Click"), [this](bool on) {
                ed_->flexPri = on;
                gFlags.DataChanged = -1;
            }));
    for (int i = 0; i < 3; ++i) {
        FlexGrid* g = flx_フレックス要員[static_cast<size_t>(i)];
        g->onKeyDown = [this, i](QKeyEvent* e) {
            bool handled = false;
            RunGuarded(where("flx_フレックス要員_KeyDown"), [&] {
                // flexPaste and flexCut take no grid number, so the grid that got the key is
                // recorded before either of them can run.
                ed_->flexCurrent = i;
                const bool ctrl = e->modifiers() == Qt::ControlModifier;
                GridData& d = ed_->flexGrid(i);
                if (ctrl && e->key() == Qt::Key_C) {
                    FlexCopy(d);
                    handled = true;
                } else if (ctrl && e->key() == Qt::Key_X) {
                    FlexCopy(d);
                    ed_->flexCut();
                    handled = true;
                } else if (ctrl && e->key() == Qt::Key_V) {
                    ed_->flexPaste(QApplication::clipboard()->text());
                    handled = true;
                } else if (!ctrl) {
                    // Shift and the keypad do not matter here: every key goes to the editor unless
                    // Ctrl alone is held. A Ctrl combination other than C, X and V is left
                    // untaken.
                    handled = ed_->flexKeyDown(i, e->key(), false);
                }
                flx_フレックス要員[static_cast<size_t>(i)]->viewport()->update();
            });
            return handled;
        };
        g->onMouseDown = [this, i](QMouseEvent* e) {
            RunGuarded(where("flx_フレックス要員_MouseDown"), [&] {
                ed_->flexCurrent = i;
                // A click may move to another cell, so the editor is told to let the next digit
                // replace the content instead of extending a number typed before.
                ed_->flexSelChange(i);
                if (e->button() == Qt::RightButton) flexMenu(e->globalPosition().toPoint());
            });
        };
        g->onDblClick = [this, i] {
            RunGuarded(where("flx_フレックス要員_DblClick"), [&] {
                ed_->flexCurrent = i;
                ed_->フレックス要員入力();
                flx_フレックス要員[static_cast<size_t>(i)]->viewport()->update();
            });
        };
    }
    FlexGrid* m = flx_個別_勤務回数下限;
    m->onClick = [this] {
        RunGuarded(where("flx_個別_勤務回数下限_Click"), [&] {
            ed_->minCountClick(ed_->minCount.Row());
            flx_個別_勤務回数下限->viewport()->update();
        });
    };
    m->onDblClick = [this] {
        RunGuarded(where("flx_個別_勤務回数下限_DblClick"), [&] {
            // The question asked depends on the column, so the current one is passed. A
            // double-click has already made its cell current.
            ed_->勤務回数下限入力(ed_->minCount.Col());
            flx_個別_勤務回数下限->viewport()->update();
        });
    };
    m->onKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(where("flx_個別_勤務回数下限_KeyDown"), [&] {
            const bool ctrl = e->modifiers() == Qt::ControlModifier;
            GridData& d = ed_->minCount;
            if (ctrl && e->key() == Qt::Key_C) {
                FlexCopy(d);
                handled = true;
            } else if (ctrl && e->key() == Qt::Key_X) {
                FlexCopy(d);
                ed_->minCountCut();
                handled = true;
            } else if (ctrl && e->key() == Qt::Key_V) {
                ed_->minCountPaste(QApplication::clipboard()->text());
                handled = true;
            } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                handled = true;  // Enter does nothing here
            } else if (!ctrl) {
                handled = ed_->minCountKeyDown(e->key(), false);
            }
            flx_個別_勤務回数下限->viewport()->update();
        });
        return handled;
    };
    m->onMouseDown = [this](QMouseEvent* e) {
        RunGuarded(where("flx_個別_勤務回数下限_MouseDown"), [&] {
            if (e->button() == Qt::RightButton) minCountMenu(e->globalPosition().toPoint());
        });
    };
    return page;
}

// ------------------------------------------------------------ load and tabs

void frm要員設定::Form_Load()
{
    Command1->setVisible(gFlags.DebugMode);
    Command2->setVisible(gFlags.DebugMode);
    // The editor's busy flag marks the coming changes as the window's own, so that filling the
    // controls does not count as input by the user.
    ed_->busy = true;
    // Closed however the load ends (a failing disk raises).
    ScopedNotice notice(QStringLiteral("要員数表示中・"));
    // Without a primary screen a size of 1280 by 1024 is assumed as the limit for the stored
    // window size.
    restoreStoredSize(QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry().size() : QSize(1280, 1024));
    notice.show(QStringLiteral("要員数読込中・・"));

    // The choice lists, before the rules are shown in them.
    const QStringList shifts = ed_->shiftChoices(), counts = ed_->countChoices(), groups = ed_->groupChoices();
    const QStringList conds = StaffingEditor::dayCondChoices();
    // If the lists were still empty when the rules are shown, showText would append every stored
    // value as if it were not a valid choice.
    for (PersonWidgets& p : pw_) {
        setItems(p.shift, shifts);
        setItems(p.count, counts);
        setItems(p.dayCond, conds);
    }
    for (GroupWidgets& g : gw_) {
        setItems(g.shift, shifts);
        setItems(g.count, counts);
        setItems(g.group, groups);
        setItems(g.dayCond, conds);
        setItems(g.alt, groups);
    }
    // Also selects the start tab in the editor and runs its deferred set-up, so selectedTab is
    // valid from here on.
    ed_->load();
    notice.show(QStringLiteral("要員数読込中・・・"));
    cmd簡単転記->setEnabled(ed_->quickFillEnabled);
    // Raised again for the rest of the loading, whatever state load left the flag in.
    ed_->busy = true;
    // tabSwitch must not run for the start tab. load has already recorded the first visit, so a
    // second selectTab call would no longer report one and the script tab would miss its set-up.
    // That set-up is done directly below instead.
    syncing_ = true;
    TabStrip1->setCurrentIndex(ed_->selectedTab - 1);
    frTab->setCurrentIndex(ed_->selectedTab - 1);
    syncing_ = false;
    lastTab_ = ed_->selectedTab;
    if (ed_->selectedTab == 4 && slot_) {
        slot_->スクリプトタブ初期化();
        slot_->関数一覧設定();
    }
    refresh();
    colourWatch();
    // The bars where they were dropped last.
    const int height = this->height();
    const int stored = TwipsToPxY(NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("要員設定_Splitter"), true)));
    // The stored position is kept between one fifth and four fifths of the window height. At a
    // height of 1000 pixels a missing value, read as 0, gives 200, and a stored 950 gives 800, so
    // neither part can vanish.
    const int top = qMax(height / 5, qMin(height * 4 / 5, stored));
    picSplitter->setSizes({top, qMax(1, height - top)});
    const int stored4 = TwipsToPxY(NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("個別設定_Splitter"), true)));
    // The upper part gets at least 1800 twips, which is 120 pixels at 96 dpi. The second figure is
    // only a weight, because the splitter shares out the height it really has.
    picSplitter4->setSizes({qMax(TwipsToPxY(120 * 15), stored4), TwipsToPxY(4000)});
    notice.close();
    // Cleared after all filling is done, so that opening the window does not count as a change.
    gFlags.DataChanged = 0;
    ed_->busy = false;
}

QWidget* frm要員設定::tabPage(int k) const { return frTab ? frTab->widget(k) : nullptr; }

// Switches tabs from code; a number outside 1 to 5 selects the first tab. QTabBar emits nothing
// when the tab is already current, so in that case tabSwitch is called directly and the tab still
// gets its set-up.
void frm要員設定::selectTab(int tabNo)
{
    if (tabNo < 1 || tabNo > 5) tabNo = 1;
    if (TabStrip1->currentIndex() == tabNo - 1) {
        tabSwitch(tabNo - 1);
    } else {
        TabStrip1->setCurrentIndex(tabNo - 1);  // runs the tab switch
    }
}

// Leaves the old tab and enters the new one. lastTab_ must still hold the old tab at the start,
// since it decides whether the script tab's scroll timer has to stop, and is updated last. The
// script is loaded on the first visit only, while its function list and timer are renewed on every
// visit.
void frm要員設定::tabSwitch(int index)
{
    const int tabNo = index + 1;
    if (lastTab_ == 4 && slot_) slot_->stopTimerScroll();
    const bool first = ed_->selectTab(tabNo);
    frTab->setCurrentIndex(index);
    if (tabNo == 4 && slot_) {
        if (first) slot_->スクリプトタブ初期化();
        slot_->関数一覧設定();
        slot_->startTimerScroll();
    }
    // The deferred set-up of tab 5 has only now filled the editor's data for this page, so the
    // widgets are shown again. By now the editor and the tab bar agree on the tab, so refresh does
    // not switch it.
    if (tabNo == 5 && first) refresh();
    lastTab_ = tabNo;
}

// ------------------------------------------------------------ showing the editor's state

void frm要員設定::refresh()
{
    // Shows the editor's whole state. The flag is simply cleared at the end rather than restored,
    // so refresh must not be called from code that still needs syncing_ to be true afterwards.
    syncing_ = true;
    chk確保条件緩和->setChecked(ed_->relax);
    for (int r = 0; r < kPersonRows; ++r) syncPerson(r);
    for (int r = 0; r < kGroupRows; ++r) syncGroup(r);
    // Setting a tick emits itemChanged for each changed day; the handler drops these signals
    // because syncing_ is set.
    for (int n = 0; n < kDayConds; ++n)
        for (int d = 0; d < 7; ++d)
            lstDayCond[static_cast<size_t>(n)]->item(d)->setCheckState(ed_->dayConds[static_cast<size_t>(n)][static_cast<size_t>(d)] ? Qt::Checked
                                                                                                                                      : Qt::Unchecked);
    syncSwitches();
    syncSummary();
    chkPri->setChecked(ed_->flexPri);
    syncFlexSelection();
    if (TabStrip1->currentIndex() != ed_->selectedTab - 1) {
        // A refused save chose the tab of its fault.
        if (lastTab_ == 4 && slot_) slot_->stopTimerScroll();
        // The handler is silenced by syncing_, so tabSwitch does not run. The page and lastTab_
        // are therefore set by hand here, just as the scroll timer was stopped above.
        TabStrip1->setCurrentIndex(ed_->selectedTab - 1);
        frTab->setCurrentIndex(ed_->selectedTab - 1);
        lastTab_ = ed_->selectedTab;
    }
    flx要員設定->viewport()->update();
    for (FlexGrid* g : flx_フレックス要員) g->viewport()->update();
    flx_個別_勤務回数下限->viewport()->update();
    syncing_ = false;
}

void frm要員設定::syncPerson(int row)
{
    // The earlier value is kept and put back, because this function runs both on its own and
    // within refresh. Clearing the flag here would let the rest of refresh trigger the handlers.
    const bool was = syncing_;
    syncing_ = true;
    const PersonRow& p = ed_->person[static_cast<size_t>(row)];
    PersonWidgets& w = pw_[static_cast<size_t>(row)];
    w.list->clear();
    // The items are added in the editor's order, so an item's position in the list is the entry
    // number that tickMember expects.
    for (const MemberEntry& m : p.members) {
        auto* item = new QTreeWidgetItem(w.list, {m.ticked ? QStringLiteral("1") : QString(), QString::number(m.id), m.name});
        item->setCheckState(0, m.ticked ? Qt::Checked : Qt::Unchecked);
    }
    showText(w.shift, p.shift);
    w.shift->setToolTip(p.shiftTip);
    showText(w.dayCond, p.dayCond);
    showText(w.count, p.count);
    w.ticked->setText(p.tickedLabel);
    w.effort->setChecked(p.effort);
    syncing_ = was;
}

// Needs no syncing_ guard: showText blocks the signals of the boxes, and setChecked does not emit
// clicked. After the loop at the end all four boxes of the row carry the same highlight or none.
void frm要員設定::syncGroup(int row)
{
    const GroupRuleRow& g = ed_->group[static_cast<size_t>(row)];
    GroupWidgets& w = gw_[static_cast<size_t>(row)];
    showText(w.dayCond, g.dayCond);
    showText(w.shift, g.shift);
    showText(w.group, g.group);
    showText(w.count, g.count);
    showText(w.alt, g.alt);
    w.shift->setToolTip(g.shiftTip);
    w.group->setToolTip(g.groupTip);
    w.effort->setChecked(g.effort);
    for (QComboBox* c : {w.dayCond, w.shift, w.group, w.count}) colourCombo(c, g.back);
}

// Shows or hides the day-condition and effort columns of both kinds by their switches. Only
// visibility changes here: a hidden box keeps its value, and so does the editor, so switching back
// on shows the former entries. For kind 1 the person rows run from 5 to 9.
void frm要員設定::syncSwitches()
{
    for (int k = 0; k < 2; ++k) {
        const bool days = ed_->dayCondUse[static_cast<size_t>(k)];
        const bool effort = ed_->effortUse[static_cast<size_t>(k)];
        chk曜日別条件使用[static_cast<size_t>(k)]->setChecked(days);
        chk努力目標使用[static_cast<size_t>(k)]->setChecked(effort);
        dayCondHead_[static_cast<size_t>(k)]->setVisible(days);
        effortHead_[static_cast<size_t>(k)]->setVisible(effort);
        for (int r = 5 * k; r < 5 * k + 5; ++r) {
            pw_[static_cast<size_t>(r)].dayCond->setVisible(days);
            pw_[static_cast<size_t>(r)].dayCondLabel->setVisible(days);
            pw_[static_cast<size_t>(r)].effort->setVisible(effort);
        }
        for (int r : GroupDisplayOrder(k)) {
            gw_[static_cast<size_t>(r)].dayCond->setVisible(days);
            gw_[static_cast<size_t>(r)].effort->setVisible(effort);
        }
    }
}

void frm要員設定::syncSummary()
{
    lbl総人日数->setText(ed_->lbl総人日数);
    lbl休み人数->setText(ed_->lbl休み人数);
    lbl可働人数->setText(ed_->lbl可働人数);
    lbl要求人数->setText(ed_->lbl要求人数);
    lbl要求率->setText(ed_->lbl要求率);
    QPalette p = lbl要求率->palette();
    // ratioBack is a colour code, so ColorCodeToRgb has to turn it into a colour before rgbOf can
    // split it into its parts.
    p.setColor(QPalette::Window, rgbOf(ColorCodeToRgb(ed_->ratioBack)));
    lbl要求率->setPalette(p);
}

void frm要員設定::syncFlexSelection()
{
    // The bold label and the visible page of the stack both follow flexSelected, so they always
    // name the same condition.
    for (int i = 0; i < 3; ++i) {
        QFont f = lblFlexNo[static_cast<size_t>(i)]->font();
        f.setBold(i == ed_->flexSelected);
        lblFlexNo[static_cast<size_t>(i)]->setFont(f);
    }
    flexStack_->setCurrentIndex(ed_->flexSelected);
}

// Handles the mouse, focus and key events of the widgets that were given this filter. Their role
// and row come from the properties set when they were built: personRow, flexNo, groupRow and
// personDayCond. A property that was never set reads as an invalid value, so each branch skips
// foreign widgets. True consumes the event; anything left over goes to the dialog.
bool frm要員設定::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        RunGuarded(where("picClear_DblClick"), [&] {
            for (int k = 0; k < 2; ++k) {
                // The pointer must be compared first: the clear functions ask the user for
                // confirmation, so they may run only for the picture that was really hit.
                if (o == clearPersonAll_[static_cast<size_t>(k)] && ed_->clearPersonAll(k)) refresh();
                if (o == clearGroupAll_[static_cast<size_t>(k)] && ed_->clearGroupAll(k)) refresh();
            }
            const QVariant row = o->property("personRow");
            if (row.isValid() && ed_->clearPersonRow(row.toInt())) syncPerson(row.toInt());
        });
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress && o->property("flexNo").isValid()) {
        RunGuarded(where("lblFlexNo_Click"), [&] {
            // flexSelected is the condition shown and flexCurrent the one that edits and the menu
            // work on. A click on a label sets both.
            ed_->flexSelected = o->property("flexNo").toInt();
            ed_->flexCurrent = ed_->flexSelected;
            syncFlexSelection();
        });
        return true;
    }
    if (e->type() == QEvent::FocusIn && o->property("groupRow").isValid()) {
        RunGuarded(where("cmb_Group_GotFocus"), [&] {
            const int r = o->property("groupRow").toInt();
            // Read before the call, which changes it. Both the old row and the new one must be
            // shown again, otherwise the old one would keep its colour; -1 means no row was
            // highlighted yet. Row 12 belongs to kind 0 and row 30 to kind 1, each with a
            // highlight of its own. The event is not consumed, so the box still gets its focus.
            const int before = ed_->highlighted[static_cast<size_t>(GroupKind(r))];
            ed_->グループ条件行強調(r);
            if (before >= 0) syncGroup(before);
            syncGroup(r);
        });
    }
    if (e->type() == QEvent::KeyPress && o->property("personDayCond").isValid()) {
        // A day-condition field takes Delete only, which empties it.
        auto* k = static_cast<QKeyEvent*>(e);
        const int r = o->property("personDayCond").toInt();
        if (k->key() == Qt::Key_Delete) {
            RunGuarded(where("cmb条件No_KeyDown"), [&] {
                ed_->setPersonDayCond(r, QString());
                syncPerson(r);
            });
        }
        // Tab and Backtab pass through so that the keyboard can still leave the field; every other
        // key ends here.
        return k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab;
    }
    if (e->type() == QEvent::KeyPress && o->property("groupRow").isValid()) {
        // The group fields take their values from the lists only; Delete
        // empties a day-condition field.
        auto* k = static_cast<QKeyEvent*>(e);
        const int r = o->property("groupRow").toInt();
        // All four boxes of a row carry the same groupRow number, so the day-condition box can be
        // told apart only by its pointer.
        const bool dayCond = o == gw_[static_cast<size_t>(r)].dayCond;
        if (k->key() == Qt::Key_Delete && dayCond) {
            RunGuarded(where("cmb条件No_Group_KeyDown"), [&] {
                ed_->setGroupField(r, 0, QString());
                syncGroup(r);
            });
        }
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
        // Typed characters never choose an entry; the day-condition field
        // takes no other key either.
        return dayCond || (!k->text().isEmpty() && k->text().at(0).isPrint());
    }
    return QDialog::eventFilter(o, e);
}

// ------------------------------------------------------------ menus

void frm要員設定::dailyMenu(const QPoint& at)
{
    using I = GridMenuItem;
    const GridMenuItem chosen = execGridMenu(at,
                                             {{I::Input, QStringLiteral("入力")},
                                              {I::Separator, {}},
                                              {I::Copy, QStringLiteral("コピー")},
                                              {I::Paste, QStringLiteral("貼り付け")},
                                              {I::Cut, QStringLiteral("切り取り")},
                                              {I::Separator, {}},
                                              {I::CopyText, QStringLiteral("全コピー（テキスト）")},
                                              {I::CopyHtml, QStringLiteral("全コピー（HTML）")},
                                              {I::Browser, QStringLiteral("既定のブラウザで表示")}},
                                             QStringLiteral("編集"));
    GridData& g = ed_->daily;
    if (chosen == I::Input) {
        ed_->要員数入力();
    } else if (chosen == I::Copy) {
        FlexCopy(g);
    } else if (chosen == I::Paste) {
        ed_->dailyPaste(QApplication::clipboard()->text());
    } else if (chosen == I::Cut) {
        FlexCopy(g);
        ed_->dailyCut();
    } else {
        // Receives whatever the branches above did not take, which is meant to be the three
        // whole-grid entries. A new menu entry needs its own branch before this one.
        exportWholeGrid(chosen, g, QStringLiteral("要員設定表"), ed_->dailyHtmlCaption());
    }
    // Input, paste and cut can change needs, so the summary labels are renewed together with the
    // grid.
    syncSummary();
    flx要員設定->viewport()->update();
}

void frm要員設定::flexMenu(const QPoint& at)
{
    using I = GridMenuItem;
    const GridMenuItem chosen = execGridMenu(at,
                                             {{I::Input, QStringLiteral("入力")},
                                              {I::Separator, {}},
                                              {I::Copy, QStringLiteral("コピー")},
                                              {I::Paste, QStringLiteral("貼り付け")},
                                              {I::Cut, QStringLiteral("切り取り")}},
                                             QStringLiteral("編集_フレックス要員"));
    // The mouse press that opened the menu has already set flexCurrent, so this is the grid under
    // the pointer.
    GridData& g = ed_->flexGrid(ed_->flexCurrent);
    if (chosen == I::Input) {
        ed_->フレックス要員入力();
    } else if (chosen == I::Copy) {
        FlexCopy(g);
    } else if (chosen == I::Paste) {
        ed_->flexPaste(QApplication::clipboard()->text());
    } else if (chosen == I::Cut) {
        FlexCopy(g);
        ed_->flexCut();
    }
    flx_フレックス要員[static_cast<size_t>(ed_->flexCurrent)]->viewport()->update();
}

void frm要員設定::minCountMenu(const QPoint& at)
{
    using I = GridMenuItem;
    // There is no input entry here, unlike in the other two menus; values of this grid are entered
    // by double-click.
    const GridMenuItem chosen = execGridMenu(at,
                                             {{I::Copy, QStringLiteral("コピー")},
                                              {I::Paste, QStringLiteral("貼り付け")},
                                              {I::Cut, QStringLiteral("切り取り")}},
                                             QStringLiteral("編集_個別GRP"));
    if (chosen == I::Copy) {
        FlexCopy(ed_->minCount);
    } else if (chosen == I::Paste) {
        ed_->minCountPaste(QApplication::clipboard()->text());
    } else if (chosen == I::Cut) {
        FlexCopy(ed_->minCount);
        ed_->minCountCut();
    }
    flx_個別_勤務回数下限->viewport()->update();
}

// ------------------------------------------------------------ splitters, closing

void frm要員設定::splitterNotStored(const RosError& e) const
{
    // The bar has already been moved when this is called, so the failure costs only the stored
    // position. It is logged as well as shown, and the window stays usable.
    LogOut(QStringLiteral("要員設定 区切り位置保存 ") + e.text());
    showFailure(QStringLiteral("の区切りの位置の保存中に"), e,
                QStringLiteral("区切りの位置は保存されていません。次に開くときは前の位置で開きます。"));
}

// Keeps the dropped bar between one fifth and four fifths of the height and stores the result.
// With a height of 1000 and a drop at 900 it is held at 800, and with a bar 5 pixels thick the
// lower part gets 195. setSizes does not emit splitterMoved, so this handler does not call itself.
int frm要員設定::dropSplitter(int pos)
{
    const int total = picSplitter->height();
    const int held = qBound(total / 5, pos, total * 4 / 5);
    picSplitter->setSizes({held, qMax(1, total - held - picSplitter->handleWidth())});
    try {
        // Stored in twips, which Form_Load converts back, so the place does not depend on the
        // screen's resolution. A database error is reported here and does not undo the move.
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("要員設定_Splitter"), Value(PxToTwipsY(held)));
    } catch (const RosError& e) {
        splitterNotStored(e);
    }
    return held;
}

int frm要員設定::dropSplitter4(int pos)
{
    const int total = picSplitter4->height();
    // qBound needs an upper limit that is not below the lower one. In a splitter 200 pixels high
    // the formula gives 160 - 100 = 60, so qMax lifts the upper limit to the lower one when
    // needed.
    const int held = qBound(TwipsToPxX(120 * 15), pos, qMax(TwipsToPxX(120 * 15), total * 4 / 5 - 100));
    picSplitter4->setSizes({held, qMax(1, total - held - picSplitter4->handleWidth())});
    try {
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("個別設定_Splitter"), Value(PxToTwipsY(held)));
    } catch (const RosError& e) {
        splitterNotStored(e);
    }
    return held;
}

void frm要員設定::cmdWatch_Click()
{
    // The button is recoloured whether or not the condition changed, since colourWatch reads the
    // stored setting itself.
    ed_->cmdWatch_Click();
    colourWatch();
}

void frm要員設定::colourWatch()
{
    // A missing setting counts as no condition. The tinted button reminds the user that a watch
    // condition is in force even while another tab was open.
    const bool set = !NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptWatch"), true)).isEmpty();
    cmdWatch->setStyleSheet(set ? QStringLiteral("QPushButton { background-color: #C0FFFF; }") : QString());
}

void frm要員設定::cmd閉じる_Click(int index)
{
    const bool close = ed_->cmd閉じる_Click(index);
    refresh();  // a refused save may have selected the tab of its fault
    if (!close) {
        // Valid only after a refused check. A row of -1 means that no combination rule was at
        // fault. Otherwise the count box of a person row, or the group or count box of a group
        // row, takes the focus. refresh has run before, so the tab holding that box is already in
        // front.
        const StaffingEditor::FaultField& f = ed_->faultField;
        if (f.row >= 0) {
            QWidget* w = f.person ? static_cast<QWidget*>(pw_[static_cast<size_t>(f.row)].count)
                                  : (f.field == QStringLiteral("group") ? static_cast<QWidget*>(gw_[static_cast<size_t>(f.row)].group)
                                                                        : static_cast<QWidget*>(gw_[static_cast<size_t>(f.row)].count));
            FocusAndMoveCursor(w, true);
        }
        // A refused grid takes the keyboard focus (a grid marks its current
        // cell only while it has it), the faulty cell current and in view.
        if (const int grid = ed_->focus.grid; grid >= 0 && grid <= 4) {
            // Number 4 is the daily grid above the tabs, 3 the minimum-count grid, and 0 to 2 are
            // the flexible-staff grids A to C.
            FlexGrid* g = grid == 4   ? flx要員設定
                          : grid == 3 ? flx_個別_勤務回数下限
                                      : flx_フレックス要員[static_cast<size_t>(grid)];
            g->setFocus(Qt::OtherFocusReason);
            g->ensureCurrentVisible();
        }
        return;
    }
    unloadSavingSize();
}

void frm要員設定::unloadSavingSize() { closeThroughButtons(); }

void frm要員設定::leaving()
{
    // A number being typed must not be continued after the window was left, so the last typed cell
    // is forgotten. The script tab's timer is stopped too.
    ed_->dailySelChange();
    if (slot_) slot_->stopTimerScroll();
}

void ShowStaffingEditor()
{
    // The window deletes itself when it closes, because of the attribute set below. The pointer
    // must not be used after ShowAndWait.
    auto* w = new frm要員設定;
    w->setAttribute(Qt::WA_DeleteOnClose);
    ShowAndWait(w);
}

}  // namespace ros
