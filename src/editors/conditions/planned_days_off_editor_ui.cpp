/*
 * Builds the window around a PlannedDaysOffEditor and passes clicks, keys and menu choices on to
 * it. The editor changes only its grid data and text fields, so the handlers that alter them call
 * refresh() afterwards to bring labels, totals and grid up to date. The constructor ends with
 * Form_Load, which loads the editor, adds the past results and sets the input boxes. The column
 * totals are separate labels that must be placed again whenever the grid scrolls or the window
 * changes size.
 */
#include "editors/conditions/planned_days_off_editor_ui.h"

#include "common/colour_ui.h"
#include "common/flex_grid_ui.h"
#include "common/grid_utils.h"
#include "common/logs.h"
#include "common/online_help.h"
#include "common/state.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/workbook/prev_period.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/ui.h"
#include "store/recordset_access.h"
#include "editors/conditions/help_label_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ros {

namespace {

const QString kHelpPage = QStringLiteral("joken_settei/dayoff.htm");

QLabel* plannedHelpLabel(QWidget* parent, const QString& path)
{
    return EditorHelpLabel(parent, path, QStringLiteral("frm予定休み.hlp関数テスト_Click"));
}

}  // namespace

frm予定休み::frm予定休み(QWidget* parent)
    : MemberDayWindow(QStringLiteral("frm予定休み"), 0, kPlannedDaysOffEditorName, parent)
{
    setWindowTitle(QStringLiteral("予定休み"));
    flx予定休み数 = new FlexGrid;
    flx予定休み数->setObjectName(QStringLiteral("flx予定休み数"));
    // The editor works directly on the grid widget's data, so there is no second copy to keep in
    // step. It has to exist before the labels below read its lead texts.
    ed_ = std::make_unique<PlannedDaysOffEditor>(flx予定休み数->data());

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    lb日数指定[0] = new QLabel(ed_->lead[0], this);
    lb日数指定[0]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    QToolButton* copy = makeCopyButton(flx予定休み数);
    head->addWidget(lb日数指定[0]);
    head->addWidget(lblDate);
    head->addStretch(1);
    head->addWidget(plannedHelpLabel(this, kHelpPage));
    head->addWidget(copy);
    left->addLayout(head);
    lb日数指定[1] = new QLabel(ed_->lead[1], this);
    left->addWidget(lb日数指定[1]);
    left->addWidget(flx予定休み数, 1);
    // This frame has no layout because its labels are placed by hand under the grid's columns.
    // Without the minimum height it could shrink to nothing.
    sumFrame_ = new QWidget(this);
    sumFrame_->setMinimumHeight(22);
    for (int i = 0; i < pdcol::Count; ++i) {
        lblSum[static_cast<size_t>(i)] = new QLabel(sumFrame_);
        lblSum[static_cast<size_t>(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblSum[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lblSum%1").arg(i));
    }
    left->addWidget(sumFrame_);
    lblWorkDays = new QLabel(this);
    lblWorkDays->setObjectName(QStringLiteral("lblWorkDays"));
    left->addWidget(lblWorkDays);
    // Attaching the inner layout to the window's layout also gives the grid, created without a
    // parent, the window as its owner.
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("cmd閉じる0"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cmd閉じる1"));
    // In a QDialog an auto-default button can be pressed by Enter, which the grid uses to move to
    // the next member.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    right->addWidget(save);
    right->addWidget(cancel);
    Chk勤務日数指定 = new QCheckBox(QStringLiteral("勤務日数で指定"), this);
    Chk勤務日数指定->setObjectName(QStringLiteral("Chk勤務日数指定"));
    Chk勤務日数指定->setToolTip(QStringLiteral("月間の勤務数で指定します。休み日数は月内日数から勤務日数を引いた値となる。"));
    right->addWidget(Chk勤務日数指定);
    auto* limit = new QLabel(PlannedDaysOffEditor::limitText(), this);
    limit->setObjectName(QStringLiteral("lbl上限"));
    right->addWidget(limit);
    right->addWidget(plannedHelpLabel(this, kHelpPage + QStringLiteral("#item-1")));
    auto* retry = new QLabel(PlannedDaysOffEditor::retryLabel(), this);
    retry->setObjectName(QStringLiteral("lbl許容適用再試行回数"));
    retry->setWordWrap(true);
    retry->setMaximumWidth(TwipsToPxX(3000));
    right->addWidget(retry);
    cmb許容適用再試行回数 = new QComboBox(this);
    cmb許容適用再試行回数->setObjectName(QStringLiteral("cmb許容適用再試行回数"));
    cmb許容適用再試行回数->setToolTip(QStringLiteral("許容適用再試行回数"));
    cmb許容適用再試行回数->setEditable(true);
    cmb許容適用再試行回数->addItems(RetryChoices());
    right->addWidget(cmb許容適用再試行回数);
    right->addWidget(plannedHelpLabel(this, kHelpPage + QStringLiteral("#item-5")));
    right->addStretch(1);
    top->addLayout(right);

    connect(save, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm予定休み.cmd閉じる_Click(0)"), [this] { cmd閉じる_Click(0); }));
    connect(cancel, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm予定休み.cmd閉じる_Click(1)"), [this] { cmd閉じる_Click(1); }));
    setCancelButton(cancel);
    // Uses clicked, not toggled: clicked does not fire on setChecked, so Form_Load can set the box
    // without switching the mode again.
    connect(Chk勤務日数指定, &QCheckBox::clicked, this, guardedSlot(QStringLiteral("frm予定休み.Chk勤務日数指定_Click"), [this](bool on) {
                ed_->setWorkDaysMode(on);
                refresh();
            }));
    // Connected after addItems, whose selection of the first entry would otherwise be passed on as
    // an input.
    connect(cmb許容適用再試行回数, &QComboBox::currentTextChanged, this,
            guardedSlot(QStringLiteral("frm予定休み.cmb許容適用再試行回数_Change"), [this](const QString& t) { ed_->retryText = t; }));

    FlexGrid* g = flx予定休み数;
    g->onDblClick = [this] {
        RunGuarded(QStringLiteral("frm予定休み.flx予定休み数_DblClick"), [&] {
            ed_->予定休み数入力();
            refresh();
        });
    };
    // The return value tells the grid whether the key was used. Paste and copy are tested first
    // and work from any column, while keyDown accepts keys only in the two input columns.
    g->onKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(QStringLiteral("frm予定休み.flx予定休み数_KeyDown"), [&] {
            // The shortcut menu's コピー and 貼り付け on their keys.
            if (e->matches(QKeySequence::Paste)) {
                ed_->paste(QApplication::clipboard()->text());
                handled = true;
            } else if (e->matches(QKeySequence::Copy)) {
                FlexCopy(flx予定休み数->data());
                handled = true;
            } else {
                handled = ed_->keyDown(e->key());
            }
            // Runs for unused keys too, since keyDown may have recalculated the totals by then.
            refresh();
        });
        return handled;
    };
    g->onMouseDown = [this](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frm予定休み.flx予定休み数_MouseDown"), [&] {
            // The menu is opened at a screen position, hence the global coordinates.
            if (e->button() == Qt::RightButton) popupMenu(e->globalPosition().toPoint());
        });
    };
    g->setMouseTracking(true);
    // The viewport is a widget of its own with its own tracking switch; without it, moves with no
    // button pressed are not reported there.
    g->viewport()->setMouseTracking(true);
    // Scrolling sideways moves the columns, and the totals have to follow them.
    g->onScroll = [this] { RunGuarded(QStringLiteral("frm予定休み.flx予定休み数_Scroll"), [&] { 予定休み合計欄配置(); }); };

    // Comes last because it fills the boxes and labels created above.
    Form_Load();
}

// The editor member is destroyed before the base class deletes the child widgets, so the grid it
// refers to still exists at that moment.
frm予定休み::~frm予定休み() = default;

// The editor is loaded first because its members, period and grid are the base for the past
// results. A failure to read those is reported, but the window still opens for input.
void frm予定休み::Form_Load()
{
    ed_->load();
    try {
        過去結果読込(false);
        // The calculation inside load() ran before the past results were read, so 過計 and 累計 have
        // to be worked out again.
        ed_->Calc予定休み合計();
    } catch (const RosError& e) {
        LogOut(QStringLiteral("予定休み 過去結果読込 ") + e.text());
        showFailure(QStringLiteral("の過去の実績の読み込み中に"), e,
                    QStringLiteral("「過計」と「累計」の欄は、過去の実績を読み込めなかったため正しくないことがあります。"
                                   "日数と許容はこのまま入力して保存できます。\r\n") +
                        FileFaultAdvice(e) + QStringLiteral("予定休みを開き直して下さい。"));
    }
    // Showing the stored count is not an input, so the change handler is kept quiet. The box is
    // editable and therefore also shows a count outside its list, such as 4.
    cmb許容適用再試行回数->blockSignals(true);
    cmb許容適用再試行回数->setCurrentText(ed_->retryText);
    cmb許容適用再試行回数->blockSignals(false);
    Chk勤務日数指定->setChecked(ed_->workDaysMode);
    // Past totals may have arrived after the load: the opened window is unchanged.
    gFlags.DataChanged = 0;
    // Sizes are given in twips, 1440 to the inch; at 96 dpi this is about 633 by 500 pixels.
    resize(TwipsToPxX(9500), TwipsToPxX(7500));
    refresh();
}

// Copies in one direction only, from the editor to the screen. The mode box and the attempt combo
// are left out because they are inputs that report to the editor themselves.
void frm予定休み::refresh()
{
    setWindowTitle(ed_->caption);
    lb日数指定[0]->setText(ed_->lead[0]);
    lb日数指定[1]->setText(ed_->lead[1]);
    lblDate->setText(ed_->dateText);
    lblWorkDays->setText(ed_->workDaysText);
    for (int i = 0; i < pdcol::Count; ++i) lblSum[static_cast<size_t>(i)]->setText(ed_->sums[static_cast<size_t>(i)]);
    予定休み合計欄配置();
    // The editor may have changed cells in the data alone, so a repaint is requested.
    flx予定休み数->viewport()->update();
}

// Places each total under its column, right-aligned with the cells. It measures the heading row,
// so it does not depend on there being members.
void frm予定休み::予定休み合計欄配置()
{
    // A resize can arrive before the constructor has created both widgets.
    if (!sumFrame_ || !flx予定休み数) return;
    const int w = 60;
    // The frame and the viewport are not parent and child, so the position is converted by way of
    // screen coordinates.
    const QPoint origin = sumFrame_->mapFromGlobal(flx予定休み数->viewport()->mapToGlobal(QPoint(0, 0)));
    for (int i = 0; i < pdcol::Count; ++i) {
        QLabel* l = lblSum[static_cast<size_t>(i)];
        const QRect cell = flx予定休み数->cellRect(0, i);
        // A column without a visible rectangle has no place for its total; the label is shown
        // again once the column returns.
        if (cell.isEmpty()) {
            l->hide();
            continue;
        }
        // With the viewport starting at 2 and the cell ending at 269, the right edge is 2 + 269 -
        // 5 = 266, and the 60-pixel label starts at 206.
        const int right = origin.x() + cell.right() - 5;
        l->setGeometry(right - w, 0, w, sumFrame_->height());
        l->show();
    }
}

void frm予定休み::popupMenu(const QPoint& at)
{
    using I = GridMenuItem;
    const GridMenuItem chosen = execGridMenu(at, {{I::Input, QStringLiteral("入力")},
                                                  {I::Separator, {}},
                                                  {I::Copy, QStringLiteral("コピー")},
                                                  {I::Paste, QStringLiteral("貼り付け")},
                                                  {I::Separator, {}},
                                                  {I::CopyText, QStringLiteral("全コピー（テキスト）")},
                                                  {I::CopyHtml, QStringLiteral("全コピー（HTML）")},
                                                  {I::Browser, QStringLiteral("既定ブラウザに表示")}});
    GridData& g = flx予定休み数->data();
    if (chosen == I::Input) {
        // Acts on the grid's current cell and does nothing if that lies outside the input columns.
        ed_->予定休み数入力();
    } else if (chosen == I::Copy) {
        FlexCopy(g);
    } else if (chosen == I::Paste) {
        ed_->paste(QApplication::clipboard()->text());
    } else {
        // Every answer other than the three above ends here, with the period's text passed along
        // for the output.
        exportWholeGrid(chosen, g, QStringLiteral("予定休み数"), ed_->dateText);
    }
    refresh();
}

void frm予定休み::cmd閉じる_Click(int index)
{
    // The editor refuses after a failed save or a declined cancel, and the window then stays open
    // with its entries.
    if (!ed_->cmd閉じる_Click(index)) return;
    closeThroughButtons();
}

void frm予定休み::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    予定休み合計欄配置();
}

// The data is loaded while the window is constructed, so messages about failed loading appear
// before the window itself does.
void ShowPlannedDaysOffEditor()
{
    frm予定休み w;
    ExecDialog(w);
}

}  // namespace ros
