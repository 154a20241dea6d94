/*
 * Builds the widgets of the impossible-shift window and hands clicks, keys and menu choices to an
 * ImpossibleShiftEditor, which works on the GridData inside the window's own FlexGrid. The editor
 * holds the rules and the state; refresh() copies its caption, input method and overlap text back
 * to the widgets after an action. The constructor makes the grid, then the editor over it, then
 * the other widgets and their slots, and loads last, because loading already writes to the
 * widgets. Edits made here are flagged in gFlags.DataChanged, and gDialog carries the choice and
 * the result of the analysis viewer.
 */
#include "editors/conditions/impossible_shift_editor_ui.h"

#include "common/flex_grid_ui.h"
#include "common/window_place_ui.h"
#include "common/grid_utils.h"
#include "common/online_help.h"
#include "common/state.h"
#include "editors/conditions/analysis_viewer_ui.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/help_label_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace ros {

namespace {

QLabel* impossibleHelpLabel(QWidget* parent, const QString& path)
{
    return EditorHelpLabel(parent, path, QStringLiteral("frm不可勤務.Label67_Click"));
}

}  // namespace

frm不可勤務::frm不可勤務(QWidget* parent)
    : MemberDayWindow(QStringLiteral("frm不可勤務"), 3, kImpossibleEditorName, parent)
{
    // The grid comes first because the editor keeps a reference to its data. It gets its parent
    // when it is added to the window's layout below. On destruction ed_ goes as a member before
    // the base class deletes the child widgets, so the editor never outlives the grid it refers
    // to.
    flx不可勤務 = new FlexGrid;
    flx不可勤務->setObjectName(QStringLiteral("flx不可勤務"));
    ed_ = std::make_unique<ImpossibleShiftEditor>(flx不可勤務->data());

    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    lbl入力方法 = new QLabel(this);
    lbl入力方法->setObjectName(QStringLiteral("lbl入力方法"));
    Opt入力方法[0] = new QRadioButton(QStringLiteral("略称入力"), this);
    Opt入力方法[0]->setToolTip(QStringLiteral("略称で入力します。不可勤務が一種類の場合"));
    Opt入力方法[1] = new QRadioButton(QStringLiteral("フラグ入力（複数指定可）"), this);
    Opt入力方法[1]->setToolTip(QStringLiteral("複数の勤務を同時に指定できます"));
    head->addWidget(Opt入力方法[0]);
    head->addWidget(Opt入力方法[1]);
    frDetail = new QFrame(this);
    auto* dl = new QHBoxLayout(frDetail);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(new QLabel(QStringLiteral("詳細分析"), frDetail));
    cmb不可勤務詳細 = new QComboBox(frDetail);
    cmb不可勤務詳細->setObjectName(QStringLiteral("cmb不可勤務詳細"));
    cmb不可勤務詳細->addItems({QStringLiteral("勤務可能人数"), QStringLiteral("個人別不可勤務"), QStringLiteral("勤務不可要員"),
                            QStringLiteral("日別不可要員")});
    // Filling an empty combo selects its first entry; -1 leaves it blank until the user picks an
    // analysis.
    cmb不可勤務詳細->setCurrentIndex(-1);
    cmb不可勤務詳細->setToolTip(QStringLiteral("不可勤務の入力を詳細に分析します。"));
    dl->addWidget(cmb不可勤務詳細);
    dl->addWidget(impossibleHelpLabel(frDetail, QStringLiteral("joken_settei/fuka.html#fuka-analyze")));
    head->addWidget(frDetail);
    head->addStretch(1);
    auto* days = new QPushButton(QStringLiteral("月間休み日数設定"), this);
    days->setObjectName(QStringLiteral("cmd月間休み日数設定"));
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("cmd閉じる0"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cmd閉じる1"));
    for (QPushButton* b : {days, save, cancel}) {
        // Qt lets Enter press an auto-default button in a dialog; with this off, Enter in the grid
        // does not set off a save or a cancel.
        b->setAutoDefault(false);
        head->addWidget(b);
    }
    top->addLayout(head);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(makeCopyButton(flx不可勤務));
    row2->addWidget(new QLabel(QStringLiteral("不許可→"), this));
    lbl重複 = new QLabel(this);
    lbl重複->setStyleSheet(QStringLiteral("color: #ff0000;"));
    row2->addWidget(lbl重複);
    row2->addStretch(1);
    row2->addWidget(lbl入力方法);
    // The window's help link ends the second row: the first row's buttons
    // take all of an 800-pixel screen.
    row2->addWidget(impossibleHelpLabel(this, QStringLiteral("joken_settei/fuka.html")));
    top->addLayout(row2);
    top->addWidget(flx不可勤務, 1);
    top->addWidget(new QLabel(QStringLiteral("複数セルの選択：Ctrl(コントロール)キーを併用　　コピー/貼り付け：Ctrl+C/Ctrl+V を使用"), this));

    connect(save, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm不可勤務.cmd閉じる_Click(0)"), [this] { cmd閉じる_Click(0); }));
    connect(cancel, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm不可勤務.cmd閉じる_Click(1)"), [this] { cmd閉じる_Click(1); }));
    setCancelButton(cancel);
    connect(days, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm不可勤務.cmd月間休み日数設定_Click"), [this] {
                // Once the other editor returns, this window comes forward again and the grid
                // takes the focus, so that typed digits go to its key handler.
                ShowPlannedDaysOffEditor();
                activateWindow();
                flx不可勤務->setFocus();
            }));
    for (int i = 0; i < 2; ++i)
        connect(Opt入力方法[i], &QRadioButton::clicked, this,
                guardedSlot(QStringLiteral("frm不可勤務.Opt入力方法_Click"), [this, i] { Opt入力方法_Click(i); }));
    // activated comes from a user's pick only, so putting the index back to -1 does not start the
    // slot again. The text must be read before that reset. The cells are recoloured whatever the
    // viewer's result, but the data count as changed only when it left DialogOk set.
    connect(cmb不可勤務詳細, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm不可勤務.cmb不可勤務詳細_Click"), [this](int) {
                gDialog.DialogParam = cmb不可勤務詳細->currentText();
                ShowAnalysisViewer(flx不可勤務->data());
                cmb不可勤務詳細->setCurrentIndex(-1);
                ed_->不可勤務色更新(false);
                if (gDialog.DialogOk) gFlags.DataChanged = 1;
                refresh();
            }));

    FlexGrid* g = flx不可勤務;
    g->onDblClick = [this] {
        RunGuarded(QStringLiteral("frm不可勤務.flx不可勤務_DblClick"), [&] {
            ed_->Input不可勤務();
            refresh();
        });
    };
    // The modifiers must equal Ctrl alone: Ctrl+Shift+C reaches the editor with ctrl false.
    // handled is declared outside the guarded body and stays false if that body ends before
    // keyDown has answered.
    g->onKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(QStringLiteral("frm不可勤務.flx不可勤務_KeyDown"), [&] {
            handled = ed_->keyDown(e->key(), e->modifiers() == Qt::ControlModifier);
            refresh();
        });
        return handled;
    };
    g->onMouseDown = [this](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frm不可勤務.flx不可勤務_MouseDown"), [&] {
            if (e->button() == Qt::RightButton) popupMenu(e->globalPosition().toPoint());
        });
    };
    g->onMouseUp = [this](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frm不可勤務.flx不可勤務_MouseUp"), [&] {
            GridData& d = flx不可勤務->data();
            // Both ends of the selection are tested, so a drag that starts or ends in the two
            // columns before the first day marks nothing.
            if (e->button() != Qt::LeftButton || d.Col() < 2 || d.ColSel() < 2) return;
            const bool changed = CellMarkingMouseUp(
                d, e->modifiers() & Qt::ControlModifier, e->modifiers() & Qt::ShiftModifier, 2,
                [this](int r, int c) { ed_->SetSelectColor(r, c, false); }, [this] { ed_->不可勤務色更新(false); });
            if (changed) refresh();
        });
    };
    // Has to stay last: it ticks an option and fills labels that must exist by then.
    Form_Load();
}

frm不可勤務::~frm不可勤務() = default;

void frm不可勤務::Form_Load()
{
    restoreStoredSize(WindowArea().size());
    // The editor reads the stored input method here, so the matching option can be ticked only
    // afterwards.
    ed_->load();
    loading_ = true;
    Opt入力方法[ed_->flagInput() ? 1 : 0]->setChecked(true);
    loading_ = false;
    refresh();
}

// Brings the widgets in line with the editor; call it after anything that may change the editor's
// state. The detail analysis shows in flag input only, and the ticked option gets a coloured
// background while the other loses its own.
void frm不可勤務::refresh()
{
    setWindowTitle(ed_->caption);
    lbl入力方法->setText(ed_->method);
    lbl重複->setText(ed_->overlapText);
    frDetail->setVisible(ed_->flagInput());
    for (int i = 0; i < 2; ++i)
        Opt入力方法[i]->setStyleSheet(Opt入力方法[i]->isChecked() ? QStringLiteral("background: #C0FFFF;") : QString());
    flx不可勤務->viewport()->update();
}

void frm不可勤務::Opt入力方法_Click(int index)
{
    // loading_ is set while the code itself ticks an option, so that this never counts as the user
    // switching the method.
    if (loading_) return;
    // By now Qt has already moved the tick to the clicked option. When the switch is cancelled the
    // editor keeps its method, and the tick is put back to match it.
    if (!ed_->switchMethod(index)) {
        loading_ = true;
        Opt入力方法[ed_->flagInput() ? 1 : 0]->setChecked(true);
        loading_ = false;
    }
    refresh();
}

void frm不可勤務::popupMenu(const QPoint& at)
{
    using I = GridMenuItem;
    const GridMenuItem chosen = execGridMenu(at, {{I::Input, QStringLiteral("入力")},
                                                  {I::Separator, {}},
                                                  {I::Cut, QStringLiteral("切り取り")},
                                                  {I::Copy, QStringLiteral("コピー")},
                                                  {I::Paste, QStringLiteral("貼り付け")},
                                                  {I::Separator, {}},
                                                  {I::CopyText, QStringLiteral("全コピー（テキスト）")},
                                                  {I::CopyHtml, QStringLiteral("全コピー（HTML）")},
                                                  {I::Browser, QStringLiteral("既定ブラウザに表示")}});
    GridData& g = flx不可勤務->data();
    if (chosen == I::Input) {
        ed_->Input不可勤務();
    } else if (chosen == I::Copy) {
        FlexCopy(g);
    } else if (chosen == I::Cut) {
        FlexCopy(g);
        g.setText(QString());
        ed_->不可勤務色更新(false);
        gFlags.DataChanged = 1;
    } else if (chosen == I::Paste) {
        // A paste may start only at a day column; the columns before it are left alone. The editor
        // works over the pasted cells before they are coloured.
        if (g.Col() >= 2) {
            FlexPaste(g, false, QString(), 999);
            ed_->不可勤務セル設定(false);
            ed_->不可勤務色更新(false);
            gFlags.DataChanged = 1;
        }
    } else {
        // Every choice other than input, copy, cut and paste ends here, with the caption passed
        // along for the export.
        exportWholeGrid(chosen, g, QStringLiteral("不可勤務設定表"), ed_->caption);
    }
    refresh();
}

void frm不可勤務::cmd閉じる_Click(int index)
{
    // The editor decides whether the window may go. On false it stays open, and the refresh shows
    // what the attempt changed, such as the overlap text.
    if (!ed_->cmd閉じる_Click(index)) {
        refresh();
        return;
    }
    closeThroughButtons();
}

void ShowImpossibleShiftEditor()
{
    // The constructor has already loaded the grid, so the rows without a member are known before
    // the dialog is shown.
    frm不可勤務 w;
    // Opened by the planner, who can clear them here (the site loads the
    // window unseen and tells nothing of them).
    w.editor().noMember.tell();
    ExecDialog(w);
}

}  // namespace ros
