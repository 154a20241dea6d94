/*
 * Shows the shift-kind editor as a dialog with two pages of grids. The constructor creates the
 * grids, binds the editor in ed_ to their data, builds the controls and handlers, and calls
 * Form_Load last to fill them. Mouse, key and menu handlers change the grid data directly, set a
 * mark in the editor and repaint the viewport. Checking, saving and the closing question are left
 * to the editor, whose tab number the window follows when a step fails. Sizes and dialog positions
 * pass to the shared code in twips, reckoned at 15 to a pixel.
 */
#include "editors/conditions/shift_kind_editor_ui.h"

#include "common/colour_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/flex_grid_ui.h"
#include "common/grid_export.h"
#include "common/grid_utils.h"
#include "common/notices.h"
#include "common/online_help.h"
#include "common/window_place_ui.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/sequence_grids.h"
#include "editors/conditions/shift_kind_table.h"
#include "model/model_state.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "store/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace ros {

namespace {

const QString kCopyTip = QStringLiteral("表示中のデータをクリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。");
const QString kHelpText = QStringLiteral("入力/変更：セルをダブルクリック/Shift+Enter/右クリック\n消去：[ Delete ] キー");

// The page path is kept in the dynamic property helpPath, where HelpClick finds it. The label only
// looks like a link until that filter is installed on it.
QLabel* kindHelpLabel(QWidget* parent, const QString& caption, const QString& path)
{
    auto* l = new QLabel(caption, parent);
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    l->setToolTip(path);
    l->setProperty("helpPath", path);
    return l;
}

// A help label opens its page on a click.
class HelpClick : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // One filter can serve many labels because the path is read from the object that was
        // clicked. The mouse button is not looked at, so a right click opens the page too.
        if (e->type() == QEvent::MouseButtonRelease && o->property("helpPath").isValid()) {
            const QString path = o->property("helpPath").toString();
            RunGuarded(QStringLiteral("frm勤務種別.Label_Click"), [&] { OnlineHelp(HelpRootAddress() + path); });
            return true;
        }
        return false;
    }
};

// The tooltip of a pattern grid follows the column under the pointer.
class ColumnTips : public QObject {
public:
    // The grid is the parent and deletes this object, so the caller need not keep the pointer. The
    // filter sits on the viewport, since cellAt works with positions in the viewport.
    ColumnTips(FlexGrid* grid, bool forbidden) : QObject(grid), grid_(grid), forbidden_(forbidden)
    {
        grid->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip) return false;
        auto* he = static_cast<QHelpEvent*>(e);
        int r = 0, c = 0;
        // Where no cell lies under the pointer, the last column stands in: with 10 columns the tip
        // of column 9 is shown.
        if (!grid_->cellAt(he->pos(), &r, &c)) c = grid_->data().Cols() - 1;
        QToolTip::showText(he->globalPos(), PatternTooltip(forbidden_, c), grid_->viewport());
        return true;
    }

private:
    FlexGrid* grid_;
    bool forbidden_;
};

}  // namespace

// The flags ask for a title bar with minimise and maximise buttons but leave out the close button.
frm勤務種別::frm勤務種別(QWidget* parent) : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                              Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("frm勤務種別"));
    setWindowTitle(QStringLiteral("勤務種別表"));
    // One filter, owned by the window, serves the labels made by helpAt. The lambda captures by
    // reference, which holds because it is used only inside this constructor.
    auto* help = new HelpClick(this);
    auto helpAt = [&](QWidget* p, const QString& caption, const QString& path) {
        QLabel* l = kindHelpLabel(p, caption, path);
        l->installEventFilter(help);
        return l;
    };

    // The grids must exist before the editor, which keeps references to their data. They start
    // without a parent; the page layouts they are added to further down give them one.
    flx勤務種別表 = new FlexGrid;
    flx連続勤務禁止表 = new FlexGrid;
    flx連続勤務禁止パターン = new FlexGrid;
    flx連続勤務必須パターン = new FlexGrid;
    flx勤務種別表->setObjectName(QStringLiteral("flx勤務種別表"));
    flx連続勤務禁止表->setObjectName(QStringLiteral("flx連続勤務禁止表"));
    flx連続勤務禁止パターン->setObjectName(QStringLiteral("flx連続勤務禁止パターン"));
    flx連続勤務必須パターン->setObjectName(QStringLiteral("flx連続勤務必須パターン"));
    ed_ = std::make_unique<ShiftKindEditor>(flx勤務種別表->data(), flx連続勤務禁止表->data(), flx連続勤務禁止パターン->data(),
                                            flx連続勤務必須パターン->data());

    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("勤務種別"));
    TabStrip1->addTab(QStringLiteral("勤務連続条件"));
    head->addWidget(TabStrip1);
    head->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("cmd保存"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("cmd閉じる"));
    // In a QDialog, Enter presses an auto-default button. Enter has its own meaning in the grids,
    // so with both switched off it cannot start a save or a close.
    save->setAutoDefault(false);
    close->setAutoDefault(false);
    head->addWidget(save);
    head->addWidget(close);
    top->addLayout(head);
    frames_ = new QStackedWidget(this);
    top->addWidget(frames_, 1);
    // On a small screen the pages scroll below the row of the buttons.
    ScrollsWhenLarger(frames_);

    // Tab 1: the shift-kind table.
    auto* tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("fraTabStrip0"));
    auto* l1 = new QVBoxLayout(tab1);
    auto* bar1 = new QHBoxLayout;
    bar1->addWidget(helpAt(tab1, QStringLiteral("勤務種別表"), QStringLiteral("joken_settei/kinmu_syubetu_hyou.htm")));
    auto* copy1 = new QToolButton(tab1);
    copy1->setObjectName(QStringLiteral("cmdCopy勤務種別表"));
    copy1->setText(QStringLiteral("コピー"));
    copy1->setToolTip(kCopyTip);
    bar1->addWidget(copy1);
    auto* up = new QPushButton(QStringLiteral("↑"), tab1);
    auto* down = new QPushButton(QStringLiteral("↓"), tab1);
    up->setToolTip(QStringLiteral("選択行を上に移動"));
    down->setToolTip(QStringLiteral("選択行を下に移動"));
    bar1->addWidget(up);
    bar1->addWidget(down);
    bar1->addWidget(new QLabel(QStringLiteral("入力必須：勤務名，略称"), tab1));
    bar1->addStretch(1);
    auto* minButton = new QPushButton(QStringLiteral("変更"), tab1);
    minButton->setObjectName(QStringLiteral("cmdMinWorkHours"));
    frMinWorkHours = new QFrame(tab1);
    auto* fm = new QHBoxLayout(frMinWorkHours);
    fm->setContentsMargins(0, 0, 0, 0);
    fm->addWidget(new QLabel(QStringLiteral("時間単位"), frMinWorkHours));
    cmbMinWorkHours = new QComboBox(frMinWorkHours);
    cmbMinWorkHours->setObjectName(QStringLiteral("cmbMinWorkHours"));
    fm->addWidget(cmbMinWorkHours);
    fm->addWidget(new QLabel(QStringLiteral("分"), frMinWorkHours));
    frMinWorkHours->hide();
    bar1->addWidget(minButton);
    bar1->addWidget(frMinWorkHours);
    l1->addLayout(bar1);
    l1->addWidget(flx勤務種別表, 1);
    auto* desc1 = new QGridLayout;
    auto* txt = new PlainTextBox(text_box::kNoLimit, kHelpText, tab1);
    txt->setObjectName(QStringLiteral("txt_勤務種別説明"));
    txt->setReadOnly(true);
    txt->setMaximumHeight(TwipsToPxY(700));
    desc1->addWidget(txt, 0, 0, 3, 1);
    // Made without a caption, because its text depends on the unit, which is known only after
    // Form_Load has loaded the editor.
    lblDescMinWorkHours = helpAt(tab1, QString(), QStringLiteral("joken_settei/kinmu_syubetu_hyou.htm#work-time"));
    desc1->addWidget(helpAt(tab1, QStringLiteral("※ 区分：空白-通常の１日勤務　半-０．５日勤務　休-休み"),
                            QStringLiteral("joken_settei/kinmu_syubetu_hyou.htm#kubun")), 0, 1);
    desc1->addWidget(helpAt(tab1, QStringLiteral("※ 間隔：勤務間の最低日数間隔 - 翌日が１"),
                            QStringLiteral("joken_settei/kinmu_syubetu_hyou.htm#WorkInterval")), 1, 1);
    desc1->addWidget(helpAt(tab1, QStringLiteral("※ 回数上限：この勤務が期間内で可能な回数の上限"),
                            QStringLiteral("joken_settei/kinmu_syubetu_hyou.htm#max_count")), 2, 1);
    desc1->addWidget(helpAt(tab1, QStringLiteral("※ 最適化加重：勤務回数均等化の優先度　数値大→優先度大"),
                            QStringLiteral("joken_settei/kinmu_syubetu_hyou.htm#OptWeight")), 0, 2);
    desc1->addWidget(lblDescMinWorkHours, 1, 2);
    l1->addLayout(desc1);
    frames_->addWidget(tab1);

    // Tab 2: the matrix and the patterns.
    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("fraTabStrip1"));
    auto* l2 = new QGridLayout(tab2);
    // The handler captures the grid pointer by value, since the parameter g is gone by the time
    // the button is clicked.
    auto copyButton = [&](const QString& name, FlexGrid* g) {
        auto* b = new QToolButton(tab2);
        b->setObjectName(name);
        b->setText(QStringLiteral("コピー"));
        b->setToolTip(kCopyTip);
        connect(b, &QToolButton::clicked, this,
                guardedSlot(QStringLiteral("frm勤務種別.") + name + QStringLiteral("_Click"), [g] { CopyGridsAsHtml({&g->data()}, GridCopyAsHtml()); }));
        return b;
    };
    auto* h3 = new QHBoxLayout;
    h3->addWidget(helpAt(tab2, QStringLiteral("連続勤務不可条件"), QStringLiteral("joken_settei/ex_1.htm")));
    h3->addWidget(copyButton(QStringLiteral("cmdCopy連続勤務禁止表"), flx連続勤務禁止表));
    h3->addWidget(new QLabel(QStringLiteral("（行：当日勤務　列：翌日勤務）"), tab2));
    h3->addStretch(1);
    l2->addLayout(h3, 0, 0);
    // Spans rows 1 to 3, so the matrix stands beside both pattern grids and the heading between
    // them.
    l2->addWidget(flx連続勤務禁止表, 1, 0, 3, 1);
    auto* h4 = new QHBoxLayout;
    h4->addWidget(helpAt(tab2, QStringLiteral("連続勤務禁止パターン"),
                         QStringLiteral("joken_settei/kinmu_syubetu_seigen.htm#renzoku-kinsi-pattern")));
    h4->addWidget(copyButton(QStringLiteral("cmdCopy連続勤務禁止パターン"), flx連続勤務禁止パターン));
    h4->addWidget(new QLabel(QStringLiteral("連続してはいけない勤務パターンを指定　*：全ての勤務　-：休み"), tab2));
    h4->addStretch(1);
    l2->addLayout(h4, 0, 1);
    l2->addWidget(flx連続勤務禁止パターン, 1, 1);
    auto* h5 = new QHBoxLayout;
    h5->addWidget(helpAt(tab2, QStringLiteral("連続勤務必須パターン"),
                         QStringLiteral("joken_settei/kinmu_syubetu_seigen.htm#renzoku-hissu-pattern")));
    h5->addWidget(copyButton(QStringLiteral("cmdCopy連続勤務必須パターン"), flx連続勤務必須パターン));
    h5->addWidget(new QLabel(QStringLiteral("連続させる勤務パターンを指定"), tab2));
    chkSkipHoliday = new QCheckBox(QStringLiteral("休日をスキップ"), tab2);
    chkSkipHoliday->setObjectName(QStringLiteral("chkSkipHoliday"));
    chkSkipHoliday->setToolTip(QStringLiteral("休日を飛ばして直近の平日に割り当てる"));
    h5->addWidget(chkSkipHoliday);
    h5->addStretch(1);
    l2->addLayout(h5, 2, 1);
    l2->addWidget(flx連続勤務必須パターン, 3, 1);
    auto* grpLabel = new QLabel(QStringLiteral("^Grp：適用対象外グループ番号"), tab2);
    grpLabel->setToolTip(QStringLiteral("禁止／必須パターンを適用しないグループ"));
    grpLabel->setStyleSheet(QStringLiteral("color: red;"));
    l2->addWidget(grpLabel, 4, 1);
    auto* txt3 = new PlainTextBox(text_box::kNoLimit, kHelpText, tab2);
    txt3->setObjectName(QStringLiteral("Text3"));
    txt3->setReadOnly(true);
    txt3->setMaximumHeight(TwipsToPxY(700));
    l2->addWidget(txt3, 4, 0);
    // Spare width goes to the patterns; the matrix is limited to its content by Timer_Bigin_Timer.
    l2->setColumnStretch(1, 1);
    frames_->addWidget(tab2);

    // Buttons and switches.
    connect(save, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm勤務種別.cmd保存_Click"), [this] { cmd保存_Click(); }));
    connect(close, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm勤務種別.cmd閉じる_Click"), [this] { cmd閉じる_Click(); }));
    SetCancelButton(this, close);
    // The tab bar counts from 0 and the editor from 1, so index 1 becomes tab 2. The signal also
    // comes when code changes the index, which keeps ed_->tab in step with the page.
    connect(TabStrip1, &QTabBar::currentChanged, this, guardedSlot(QStringLiteral("frm勤務種別.TabStrip1_Click"), [this](int i) {
                ed_->tab = i + 1;
                frames_->setCurrentIndex(i);
            }));
    // The focus returns to the grid so that the next key acts there and not on the button. The
    // rows move in the data behind the widget, so it has to be repainted.
    connect(up, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm勤務種別.cmdOrder_Click(0)"), [this] {
                ed_->reorder(false);
                flx勤務種別表->setFocus();
                flx勤務種別表->viewport()->update();
            }));
    connect(down, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm勤務種別.cmdOrder_Click(1)"), [this] {
                ed_->reorder(true);
                flx勤務種別表->setFocus();
                flx勤務種別表->viewport()->update();
            }));
    connect(copy1, &QToolButton::clicked, this,
            guardedSlot(QStringLiteral("frm勤務種別.cmdCopy勤務種別表_Click"), [this] { CopyGridsAsHtml({&flx勤務種別表->data()}, GridCopyAsHtml()); }));
    connect(minButton, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm勤務種別.cmdMinWorkHours_Click"), [this] {
                frMinWorkHours->setVisible(!frMinWorkHours->isVisible());
            }));
    connect(cmbMinWorkHours, &QComboBox::currentTextChanged, this,
            guardedSlot(QStringLiteral("frm勤務種別.cmbMinWorkHours_Click"), [this](const QString& t) {
                if (ed_->loading) return;
                ed_->setUnit(t.toInt());
                flx勤務種別表->viewport()->update();
            }));
    // The value is taken over in any case; only the mark is held back while loading.
    connect(chkSkipHoliday, &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm勤務種別.chkSkipHoliday_Click"), [this](bool on) {
                ed_->skipHoliday = on;
                if (!ed_->loading) ed_->setDirty(2);
            }));

    // The grids' events, each inside the handlers' guard.
    FlexGrid* k = flx勤務種別表;
    // A press in columns 0 to 3 releases the fixed columns, and onScroll fixes three again. The
    // loading flag is raised around the change so that a scroll event set off by it does not fix
    // them again at once. The press position is kept in global coordinates for kindColumnAtPress,
    // which a following double click uses to find its column.
    k->onMouseDown = [this, k](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frm勤務種別.flx勤務種別表_MouseDown"), [&] {
            lastPress_ = e->globalPosition().toPoint();
            const int c = kindColumnAtPress();
            if (c >= 0 && c <= 3 && k->data().FixedCols() != 0) {
                ed_->loading = true;
                k->data().setFixedCols(0);
                ed_->loading = false;
            }
            if (e->button() == Qt::RightButton) popupMenu(k, QStringLiteral("勤務種別表"), e->globalPosition().toPoint());
        });
    };
    k->onDblClick = [this] { RunGuarded(QStringLiteral("frm勤務種別.flx勤務種別表_DblClick"), [&] { kindInput(); }); };
    // Leaves at once when three columns are already fixed. The loading flag stops a second round
    // if fixing them makes the grid scroll again.
    k->onScroll = [this, k] {
        RunGuarded(QStringLiteral("frm勤務種別.flx勤務種別表_Scroll"), [&] {
            if (ed_->loading || k->data().FixedCols() == 3) return;
            ed_->loading = true;
            k->data().setFixedCols(3);
            ed_->loading = false;
        });
    };
    // The return value tells the grid whether the key was used; handled carries it out of the
    // guarded call.
    k->onKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(QStringLiteral("frm勤務種別.flx勤務種別表_KeyDown"), [&] { kindKeyDown(e, &handled); });
        return handled;
    };
    const std::pair<FlexGrid*, QString> rules[] = {{flx連続勤務禁止表, QStringLiteral("連続勤務禁止表")},
                                                   {flx連続勤務禁止パターン, QStringLiteral("連続勤務禁止パターン")},
                                                   {flx連続勤務必須パターン, QStringLiteral("連続勤務必須パターン")}};
    // The handlers outlive the loop, so they capture plain copies. C++17 does not let a lambda
    // capture the structured bindings g and title themselves.
    for (const auto& [g, title] : rules) {
        FlexGrid* grid = g;
        const QString name = title;
        grid->onDblClick = [this, grid] { RunGuarded(QStringLiteral("frm勤務種別.rule_DblClick"), [&] { ruleInput(grid); }); };
        grid->onKeyDown = [this, grid](QKeyEvent* e) {
            bool handled = false;
            RunGuarded(QStringLiteral("frm勤務種別.rule_KeyDown"), [&] { ruleKeyDown(grid, e, &handled); });
            return handled;
        };
        grid->onMouseDown = [this, grid, name](QMouseEvent* e) {
            RunGuarded(QStringLiteral("frm勤務種別.rule_MouseDown"), [&] {
                if (e->button() == Qt::RightButton) popupMenu(grid, name, e->globalPosition().toPoint());
            });
        };
    }
    new ColumnTips(flx連続勤務禁止パターン, true);
    new ColumnTips(flx連続勤務必須パターン, false);

    // Must stay last, because it fills the controls created above and reads the editor.
    Form_Load();
}

// The editor held in ed_ goes before the child widgets, which the QWidget base destructor deletes.
// Its own destructor therefore still finds the grids it refers to.
frm勤務種別::~frm勤務種別() = default;

void frm勤務種別::Form_Load()
{
    // Closed however the load ends (a failing disk raises).
    ScopedNotice notice(QStringLiteral("勤務種別表示中"));
    // LoadFormSize works in twips: a screen 1280 pixels wide is passed as 19200, and a width of
    // 15000 that comes back makes the window 1000 pixels wide. Without a primary screen, 1280 by
    // 800 is assumed.
    qint32 w = 0, h = 0;
    const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1280, 800);
    LoadFormSize(6, w, h, screen.width() * 15, screen.height() * 15);
    resize(w / 15, h / 15);
    ed_->load();
    // ed_->load() has already lowered the loading flag, so the signals are blocked instead.
    // Otherwise adding the items to the emptied combo would select "1", call setUnit(1), convert
    // the hours in the kind grid and mark the tab as edited.
    cmbMinWorkHours->blockSignals(true);
    cmbMinWorkHours->clear();
    cmbMinWorkHours->addItems({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("30")});
    cmbMinWorkHours->setCurrentText(QString::number(ed_->unit));
    cmbMinWorkHours->blockSignals(false);
    lblDescMinWorkHours->setText(MinWorkHoursCaption(ed_->unit));
    // Blocked for the same reason: a toggle here would mark tab 2 as edited before the user has
    // touched it.
    chkSkipHoliday->blockSignals(true);
    chkSkipHoliday->setChecked(ed_->skipHoliday);
    chkSkipHoliday->blockSignals(false);
    // Pattern grids ten rows high.
    for (FlexGrid* g : {flx連続勤務禁止パターン, flx連続勤務必須パターン})
        g->setFixedHeight(TwipsToPxY(11 * GridData::kDefaultRowHeight + 100));
    // At least the designed widths; wider when the window allows, so that
    // the memo column shows.
    flx連続勤務禁止パターン->setMinimumWidth(TwipsToPxX(4750));
    flx連続勤務必須パターン->setMinimumWidth(TwipsToPxX(2500));
    // The page is set as well as the tab, because the tab bar sends no signal when its index does
    // not change, as when tab 1 is opened.
    TabStrip1->setCurrentIndex(ed_->tab - 1);
    frames_->setCurrentIndex(ed_->tab - 1);
    notice.close();
    // The slot runs only when the event loop turns, after the constructor has finished.
    QTimer::singleShot(10, this, guardedSlot(QStringLiteral("frm勤務種別.Timer_Bigin_Timer"), [this] { Timer_Bigin_Timer(); }));
}

// Limits the matrix grid to its content plus 450 twips each way, so the layout does not stretch it
// into empty space. It runs again after a save, when the matrix may have been rebuilt with another
// size.
void frm勤務種別::Timer_Bigin_Timer()
{
    const GridData& m = flx連続勤務禁止表->data();
    flx連続勤務禁止表->setMaximumSize(TwipsToPxX(GridTotalWidth(m) + 450), TwipsToPxY(GridTotalHeight(m) + 450));
    for (FlexGrid* g : {flx勤務種別表, flx連続勤務禁止表, flx連続勤務禁止パターン, flx連続勤務必須パターン}) g->viewport()->update();
}

// Takes the editor's number, 1 or 2. The page is set directly too, so it is right even when the
// tab bar sees no change.
void frm勤務種別::selectTab(int tabNo)
{
    TabStrip1->setCurrentIndex(tabNo - 1);
    frames_->setCurrentIndex(tabNo - 1);
}

// Uses the place of the last press rather than the current column, so a press in a fixed column
// gives that very column. The point is mapped anew at each call; if it lies on no cell, the grid's
// current column is the answer.
int frm勤務種別::kindColumnAtPress() const
{
    const QPoint local = flx勤務種別表->viewport()->mapFromGlobal(lastPress_);
    int r = 0, c = 0;
    if (flx勤務種別表->cellAt(local, &r, &c)) return c;
    return flx勤務種別表->data().Col();
}

// The row is the grid's current one, while the column comes from the last press. Row 0 and below
// take no input. The day count passed on is at least 1, so a Day_Cnt of 0 becomes 1.
void frm勤務種別::kindInput()
{
    GridData& g = flx勤務種別表->data();
    if (g.Row() <= 0) return;
    if (Input勤務種別表(g, kindColumnAtPress(), qMax(1, gModel.Day_Cnt), ed_->unit)) ed_->setDirty(1);
    flx勤務種別表->viewport()->update();
}

void frm勤務種別::kindKeyDown(QKeyEvent* e, bool* handled)
{
    GridData& g = flx勤務種別表->data();
    const QRect cell = flx勤務種別表->cellRect(g.Row(), g.Col());
    const QPoint at = flx勤務種別表->viewport()->mapToGlobal(cell.bottomLeft());
    // Gives the shared dialog position the bottom left of the current cell for as long as this
    // handler runs: x = 200 pixels becomes 3000 twips. The destructor puts both values back to 0
    // on every way out, an exception included, so later dialogs are not placed by this cell.
    struct Place {
        Place(const QPoint& p)
        {
            gDialog.DialogPosX = p.x() * 15;
            gDialog.DialogPosY = p.y() * 15;
        }
        ~Place() { gDialog.DialogPosX = gDialog.DialogPosY = 0; }
    } place(at);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    *handled = true;
    // Tested before plain Enter, whose condition would also accept Enter with Shift.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && shift) {
        // A key has no press position, so the current cell supplies one. QRect's bottomLeft still
        // lies inside the cell, and kindColumnAtPress thus finds its column instead of that of an
        // older click.
        lastPress_ = at;
        kindInput();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        EnterNavigate(g);
    } else if (e->key() == Qt::Key_Delete) {
        // While three columns are fixed, a press in a column up to kcol::略称 makes that column the
        // one to empty in the current row. In other cases -1 is passed and deleteKindCell goes
        // through the grid's setText.
        const int c = kindColumnAtPress();
        ed_->deleteKindCell(c <= kcol::略称 && g.FixedCols() == 3 ? c : -1);
    } else if (ctrl && e->key() == Qt::Key_C) {
        FlexCopy(g);
    } else if (ctrl && e->key() == Qt::Key_V) {
        FlexPaste(g, false, QString(), 999);
        gFlags.DataChanged = -1;
        ed_->setDirty(1);
    } else {
        *handled = false;
    }
    flx勤務種別表->viewport()->update();
}

// Serves the three rule grids. The matrix needs no dialog: its selection is toggled and that
// counts as an edit every time, whereas a pattern grid is marked only when its input returns true.
// fromMenu matters for the matrix alone, where it leaves gFlags.DataChanged untouched.
void frm勤務種別::ruleInput(FlexGrid* grid, bool fromMenu)
{
    GridData& g = grid->data();
    bool ok = false;
    if (grid == flx連続勤務禁止表) {
        ToggleDayBefore(g);
        if (!fromMenu) gFlags.DataChanged = -1;
        ok = true;
    } else if (grid == flx連続勤務禁止パターン) {
        ok = 禁止パターン入力(g, windowTitle());
    } else {
        ok = 必須パターン入力(g, windowTitle());
    }
    if (ok) ed_->setDirty(2);
    grid->viewport()->update();
}

void frm勤務種別::ruleKeyDown(FlexGrid* grid, QKeyEvent* e, bool* handled)
{
    GridData& g = grid->data();
    const bool matrix = grid == flx連続勤務禁止表;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    *handled = true;
    // Enter without Shift does nothing here but still counts as handled, so the grid does not act
    // on it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (shift) ruleInput(grid);
    } else if (e->key() == Qt::Key_Delete) {
        // Matrix cells carry a colour besides their text, so they need the clearing that also
        // restores the background.
        if (matrix)
            ClearDayBefore(g);
        else
            g.setText(QString());
        gFlags.DataChanged = 1;
        ed_->setDirty(2);
    } else if (ctrl && e->key() == Qt::Key_C) {
        FlexCopy(g);
    } else if (ctrl && e->key() == Qt::Key_X) {
        FlexCopy(g);
        g.setText(QString());
        // Emptying the text does not touch the masks, so they are worked out again from the cells.
        // The paste branch does the same, and saveAll repeats it before writing.
        if (matrix) DayBeforeMatrixToMasks(g);
        ed_->setDirty(2);
    } else if (ctrl && e->key() == Qt::Key_V) {
        FlexPaste(g, false, QString(), 999);
        if (matrix) DayBeforeMatrixToMasks(g);
        gFlags.DataChanged = 1;
        ed_->setDirty(2);
    } else {
        *handled = false;
    }
    grid->viewport()->update();
}

// Serves all four grids; kinds and matrix pick the steps that differ. The title is used only for
// the browser page.
void frm勤務種別::popupMenu(FlexGrid* grid, const QString& title, const QPoint& at)
{
    GridData& g = grid->data();
    const bool kinds = grid == flx勤務種別表;
    const bool matrix = grid == flx連続勤務禁止表;
    QMenu menu(this);
    QAction* input = menu.addAction(QStringLiteral("入力"));
    menu.addSeparator();
    QAction* copy = menu.addAction(QStringLiteral("コピー"));
    QAction* paste = menu.addAction(QStringLiteral("貼り付け"));
    QAction* cut = menu.addAction(QStringLiteral("切り取り"));
    menu.addSeparator();
    QAction* plain = menu.addAction(QStringLiteral("全コピー（テキスト）"));
    QAction* html = menu.addAction(QStringLiteral("全コピー（HTML）"));
    QAction* browser = menu.addAction(kinds ? QStringLiteral("既定のブラウザに表示") : QStringLiteral("既定ブラウザに表示"));
    QAction* chosen = ExecMenu(menu, at);
    // Dismissed without a choice: nothing has changed, so no repaint is needed.
    if (!chosen) return;
    if (chosen == input) {
        if (kinds)
            kindInput();
        else
            ruleInput(grid, true);
    } else if (chosen == copy) {
        FlexCopy(g);
    } else if (chosen == paste) {
        FlexPaste(g, false, QString(), 999);
        // The paste is followed by colouring, since the matrix shows a forbidden day by background
        // as well as by text. Whatever the menu did to the cells, saveAll derives the masks from
        // them before it writes.
        if (matrix) ColourPastedDayBefore(g);
        ed_->setDirty(2);
    } else if (chosen == cut) {
        FlexCopy(g);
        if (matrix) {
            ToggleDayBefore(g);
            gFlags.DataChanged = -1;
        } else {
            g.setText(QString());
        }
        ed_->setDirty(2);
    } else if (chosen == plain) {
        CopyGridsAsText({&g});
    } else if (chosen == html) {
        CopyGridsAsHtmlPage({&g});
    } else if (chosen == browser) {
        ShowGridsInBrowser({&g}, title, QString());
    }
    grid->viewport()->update();
}

// After a failed check the editor's tab names the page at fault, and the window turns to it. After
// a failed write the number is unchanged and the page stays. All four grids are repainted in
// either case, because a check can move the current cell and a save rebuilds the rule grids.
void frm勤務種別::cmd保存_Click()
{
    const bool ok = ed_->cmd保存_Click();
    if (!ok) selectTab(ed_->tab);
    for (FlexGrid* g : {flx勤務種別表, flx連続勤務禁止表, flx連続勤務禁止パターン, flx連続勤務必須パターン}) g->viewport()->update();
    Timer_Bigin_Timer();
}

void frm勤務種別::cmd閉じる_Click()
{
    if (!ed_->cmd閉じる_Click()) {
        selectTab(ed_->tab);
        return;
    }
    // The same factor of 15 as in Form_Load, so the size survives the round trip: 1000 pixels are
    // stored as 15000 and come back as 1000.
    ed_->unload(width() * 15, height() * 15);
    // Raised before accept, so that a close event arriving from here on is let through by
    // closeEvent.
    closing_ = true;
    accept();
}

void frm勤務種別::closeEvent(QCloseEvent* e)
{
    // Only 閉じる closes the window (Esc and the close box press it).
    if (!closing_) e->ignore();
}

// The window lives on the stack, so it goes with its grids when this function returns. Nothing is
// handed back: the caller learns of changes through the flags and change keys the editor has left.
void ShowShiftKindEditor()
{
    frm勤務種別 w(QApplication::activeWindow());
    ExecDialog(w);
}

}  // namespace ros
