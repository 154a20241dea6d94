/*
 * Builds the reservation window and passes its clicks, keys and mouse events to ReservationEditor,
 * which does the work on the grid's data. The editor does not know the widgets, so handlers that
 * change it call refresh afterwards to bring labels, colour sample and grid up to date. The
 * constructor creates the grid first, then the editor on its data, connects the signals and only
 * then loads. Most handlers run inside a guard named after the control and event.
 */
#include "editors/conditions/reservation_editor_ui.h"

#include "common/colour_pick.h"
#include "common/flex_grid_ui.h"
#include "common/window_place_ui.h"
#include "common/grid_utils.h"
#include "common/notices.h"
#include "common/online_help.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "common/colour_codes.h"
#include "platform/os/value_utils.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/ui.h"
#include "editors/conditions/help_label_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace ros {

namespace {

QLabel* reservationHelpLabel(QWidget* parent, const QString& path)
{
    QLabel* l = EditorHelpLabel(parent, path, QStringLiteral("frm予約勤務.Label67_Click"), QStringLiteral("?"));
    l->setToolTip(QStringLiteral("ヘルプ"));
    return l;
}

QString hex(qint32 rgb) { return QStringLiteral("#") + ColorToHtmlHex(rgb); }

}  // namespace

// The window comes out of the constructor already loaded. The grid widget must exist before the
// editor, which keeps a reference to its data.
frm予約勤務::frm予約勤務(QWidget* parent)
    : MemberDayWindow(QStringLiteral("frm予約勤務"), 2, kReservationEditorName, parent)
{
    flx予約勤務 = new FlexGrid;
    flx予約勤務->setObjectName(QStringLiteral("flx予約勤務"));
    ed_ = std::make_unique<ReservationEditor>(flx予約勤務->data());

    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    lbl重複 = new QLabel(this);
    lbl重複->setStyleSheet(QStringLiteral("color: #ff0000;"));
    head->addWidget(new QLabel(QStringLiteral("予約勤務"), this));
    head->addWidget(lbl重複);
    head->addStretch(1);
    auto* paste = new QPushButton(QStringLiteral("Excel から貼り付け"), this);
    paste->setObjectName(QStringLiteral("cmdPaste"));
    paste->setToolTip(QStringLiteral("エクセルの表をコピー後に、このボタンをクリックします。"));
    auto* days = new QPushButton(QStringLiteral("月間休み日数設定"), this);
    days->setObjectName(QStringLiteral("cmd月間休み日数設定"));
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("cmd閉じる0"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cmd閉じる1"));
    // Enter moves the current cell in the grid. In a dialog an auto-default button could be
    // pressed by the same key, so this is switched off for the buttons here.
    for (QPushButton* b : {paste, days, save, cancel}) {
        b->setAutoDefault(false);
        head->addWidget(b);
    }
    head->addWidget(reservationHelpLabel(this, QStringLiteral("joken_settei/yoyaku.htm")));
    top->addLayout(head);
    top->addWidget(flx予約勤務, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("予約罫線色"), this));
    cmb予約罫線色 = new QComboBox(this);
    cmb予約罫線色->setObjectName(QStringLiteral("cmb予約罫線色"));
    cmb予約罫線色->setEditable(true);
    // The list is filled before the change signal is connected below. The first item added becomes
    // the current one, and a connected slot would take that for a change by the user.
    for (int i = 0; i <= 56; ++i) cmb予約罫線色->addItem(QString::number(i));
    cmb予約罫線色->setToolTip(QStringLiteral("シフト表で「予約」勤務の罫線を強調表示します（0:指定無し）"));
    bottom->addWidget(cmb予約罫線色);
    lblColorPaletteNo = new QLabel(this);
    lblColorPaletteNo->setToolTip(QStringLiteral("カラーパレット番号"));
    bottom->addWidget(lblColorPaletteNo);
    bottom->addWidget(new QLabel(QStringLiteral("(0:罫線なし)"), this));
    Shape予約罫線色 = new QLabel(this);
    Shape予約罫線色->setFixedSize(40, 18);
    bottom->addWidget(Shape予約罫線色);
    auto* palette = new QPushButton(QStringLiteral("予約罫線色変更"), this);
    palette->setObjectName(QStringLiteral("lblColorPalette"));
    palette->setToolTip(QStringLiteral("カラーパレットから色を選択できます"));
    palette->setAutoDefault(false);
    bottom->addWidget(palette);
    bottom->addWidget(reservationHelpLabel(this, QStringLiteral("joken_settei/yoyaku.htm#keisen_a")));
    bottom->addStretch(1);
    top->addLayout(bottom);
    // The input hint and the copy button on a row of their own: with the
    // colour's row they would make the window wider than a small screen.
    auto* hints = new QHBoxLayout;
    hints->addStretch(1);
    hints->addWidget(new QLabel(QStringLiteral("入力：DblClick/右クリック　消去：Deleteキー　複数セルの選択はCtrl(コントロール)キーを併用します。"), this));
    hints->addWidget(makeCopyButton(flx予約勤務));
    top->addLayout(hints);

    connect(save, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm予約勤務.cmd閉じる_Click(0)"), [this] { cmd閉じる_Click(0); }));
    connect(cancel, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm予約勤務.cmd閉じる_Click(1)"), [this] { cmd閉じる_Click(1); }));
    setCancelButton(cancel);
    connect(paste, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm予約勤務.cmdPaste_Click"), [this] { pasteFromClipboard(); }));
    // The planned days off open in a window of their own; after it closes, activation and keyboard
    // focus go back to this grid.
    connect(days, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm予約勤務.cmd月間休み日数設定_Click"), [this] {
                ShowPlannedDaysOffEditor();
                activateWindow();
                flx予約勤務->setFocus();
            }));
    // Runs for typed text as well as for a choice from the list or the palette.
    connect(cmb予約罫線色, &QComboBox::currentTextChanged, this,
            guardedSlot(QStringLiteral("frm予約勤務.cmb予約罫線色_Change"), [this](const QString& t) {
                if (!ed_->setBorder(t)) {
                    // Without the blocker, putting the old text back would fire this slot again
                    // from inside itself.
                    const QSignalBlocker quiet(cmb予約罫線色);
                    cmb予約罫線色->setCurrentText(ed_->borderText);
                }
                refresh();
            }));
    connect(palette, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm予約勤務.lblColorPalette_Click"), [this] {
                const Value v = PickColour(Value(cmb予約罫線色->currentText()));
                // Setting the combo's text is enough, as its change slot does the rest. An empty
                // result leaves the colour as it is.
                if (!NullToSpc(v).isEmpty()) cmb予約罫線色->setCurrentText(NullToSpc(v));
            }));

    FlexGrid* g = flx予約勤務;
    g->onDblClick = [this] {
        RunGuarded(QStringLiteral("frm予約勤務.flx予約勤務_DblClick"), [&] {
            ed_->予約勤務入力();
            refresh();
        });
    };
    // handled is declared outside the guarded part so that it can be returned. It stays false when
    // keyDown is left by an exception, and the key then counts as not used.
    g->onKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(QStringLiteral("frm予約勤務.flx予約勤務_KeyDown"), [&] {
            // Only Ctrl alone counts: Ctrl+Shift+C does not copy. The mouse handler below tests
            // single bits instead, so Ctrl and Shift may be held together there.
            handled = ed_->keyDown(e->key(), e->modifiers() == Qt::ControlModifier);
            refresh();
        });
        return handled;
    };
    g->onMouseDown = [this](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frm予約勤務.flx予約勤務_MouseDown"), [&] {
            if (e->button() == Qt::RightButton) popupMenu(e->globalPosition().toPoint());
        });
    };
    g->onMouseUp = [this](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frm予約勤務.flx予約勤務_MouseUp"), [&] {
            if (e->button() != Qt::LeftButton) return;
            // The marking itself is shared code. It gets two callbacks, one to recolour a single
            // cell and one to recolour the whole grid, and tells whether anything has to be drawn
            // again.
            const bool changed = CellMarkingMouseUp(
                flx予約勤務->data(), e->modifiers() & Qt::ControlModifier, e->modifiers() & Qt::ShiftModifier, 1,
                [this](int r, int c) { ed_->予約セル色設定(r, c); }, [this] { ed_->予約選択色更新(); });
            if (changed) refresh();
        });
    };

    restoreStoredSize(WindowArea().size());
    {
        // The block ends the notice's life as soon as the load is done.
        ScopedNotice notice(QStringLiteral("予約勤務表示中・・"));
        ed_->load();
    }
    // load has already set loading back to false. It is raised again because setting the combo's
    // text fires the change slot, and setBorder would otherwise record a border change nobody
    // made.
    ed_->loading = true;
    cmb予約罫線色->setCurrentText(ed_->borderText);
    ed_->loading = false;
    gFlags.SubDataChanged = 0;
    refresh();
}

// ed_ is destroyed as a member, before the QWidget base deletes the child widgets, so the grid
// still exists while the editor is taken down.
frm予約勤務::~frm予約勤務() = default;

// Copies the editor's state into the widgets. The combo is left out, since its text is the source
// of the border colour and not a copy of it.
void frm予約勤務::refresh()
{
    setWindowTitle(ed_->caption);
    lbl重複->setText(ed_->overlapText);
    const int code = ed_->borderCode();
    lblColorPaletteNo->setText(QString::number(code));
    // Code 0 clears the style sheet, so the sample shows no border at all.
    Shape予約罫線色->setStyleSheet(code != 0 ? QStringLiteral("border: 3px solid %1;").arg(hex(ColorCodeToRgb(code))) : QString());
    flx予約勤務->viewport()->update();
}

// Errors of the paste are shown here with number and description instead of reaching the caller's
// guard, so refresh runs in either case and shows what the grid then holds.
void frm予約勤務::pasteFromClipboard()
{
    try {
        ed_->pasteTable(QApplication::clipboard()->text());
    } catch (const RosError& e) {
        DspSplashMsg(QString());
        MsgBox(QString::number(e.number()) + QLatin1Char(' ') + e.description(), btn::OkOnly | btn::SystemModal,
               QStringLiteral("エラー発生"));
    }
    refresh();
}

// Input and the Excel paste go through the same calls as the double click and the button. Copy,
// paste and cut work directly on the grid data and set DataChanged themselves, so that cancelling
// asks before the change is lost. The remaining choices are left to exportWholeGrid.
void frm予約勤務::popupMenu(const QPoint& at)
{
    using I = GridMenuItem;
    const GridMenuItem chosen = execGridMenu(at, {{I::Input, QStringLiteral("入力")},
                                                  {I::FromExcel, QStringLiteral("Excelから貼り付け")},
                                                  {I::Separator, {}},
                                                  {I::Copy, QStringLiteral("コピー")},
                                                  {I::Paste, QStringLiteral("貼り付け")},
                                                  {I::Cut, QStringLiteral("切り取り")},
                                                  {I::Separator, {}},
                                                  {I::CopyText, QStringLiteral("全コピー（テキスト）")},
                                                  {I::CopyHtml, QStringLiteral("全コピー（HTML）")},
                                                  {I::Browser, QStringLiteral("既定のブラウザに表示")}});
    GridData& g = flx予約勤務->data();
    if (chosen == I::Input) {
        ed_->予約勤務入力();
    } else if (chosen == I::FromExcel) {
        pasteFromClipboard();
    } else if (chosen == I::Copy) {
        FlexCopy(g);
    } else if (chosen == I::Paste) {
        FlexPaste(g, false, QString(), 999);
        GridSetCellMark(g, ed_->borderCode(), 3);
        gFlags.DataChanged = 1;
    } else if (chosen == I::Cut) {
        FlexCopy(g);
        g.setText(QString());
        GridSetCellMark(g, 0, 3);
        gFlags.DataChanged = 1;
    } else {
        exportWholeGrid(chosen, g, QStringLiteral("予約設定表"), ed_->caption);
    }
    refresh();
}

// When the editor refuses to close, the window stays open and is refreshed, because the overlap
// check made during the save may have changed the count and the colours.
void frm予約勤務::cmd閉じる_Click(int index)
{
    if (!ed_->cmd閉じる_Click(index)) {
        refresh();
        return;
    }
    closeThroughButtons();
}

void ShowReservationEditor()
{
    // The constructor loads the grid and with it the rows tell speaks of, so the call has to come
    // after it and before the dialog runs.
    frm予約勤務 w;
    // Opened by the planner, who can clear them here (the site loads the
    // window unseen and tells nothing of them).
    w.editor().noMember.tell();
    ExecDialog(w);
}

}  // namespace ros
