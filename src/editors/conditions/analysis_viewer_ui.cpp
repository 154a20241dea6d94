/*
 * Builds the modal window that shows one analysis of the impossible-shift grid and turns clicks,
 * keys and menu choices into calls on an AnalysisViewer. The viewer works on the FlexGrid's own
 * GridData, so a handler changes that data first and then asks the viewport to repaint.
 * gDialog.DialogParam must hold the mode before the call: it titles the window and, through
 * editable(), decides whether editing is offered.
 */
#include "editors/conditions/analysis_viewer_ui.h"

#include "common/flex_grid_ui.h"
#include "common/grid_export.h"
#include "platform/ui/nested_loop_ui.h"
#include "store/settings.h"
#include "common/grid_utils.h"
#include "common/state.h"
#include "editors/conditions/analysis_viewer.h"
#include "common/colour_codes.h"
#include "platform/ui/guarded_slot.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ros {

void ShowAnalysisViewer(GridData& source)
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frmDispDt"));
    d.setWindowTitle(gDialog.DialogParam);
    auto* grid = new FlexGrid(&d);
    grid->setObjectName(QStringLiteral("flxDt"));
    // The viewer holds references to the source grid and to the widget's data. It is declared
    // after the dialog that owns the widget, so it is destroyed first, while that data still
    // exists.
    AnalysisViewer v(source, gDialog.DialogParam, grid->data());
    auto* lay = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(gDialog.DialogParam, &d);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    top->addWidget(title);
    auto* listLabel = new QLabel(&d);
    auto* list = new QComboBox(&d);
    list->setObjectName(QStringLiteral("cmbリスト"));
    top->addWidget(listLabel);
    top->addWidget(list);
    // Code 0 leaves the label without a background; another code goes through ColorCodeToRgb and
    // becomes the hex colour of the style sheet.
    auto legend = [&](const QString& text, int code) {
        auto* l = new QLabel(text, &d);
        if (code) l->setStyleSheet(QStringLiteral("background: #%1;").arg(ColorToHtmlHex(ColorCodeToRgb(code))));
        top->addWidget(l);
        return l;
    };
    legend(QStringLiteral("×：不可勤務"), 0);
    legend(QStringLiteral("予約による不可勤務"), 35);
    legend(QStringLiteral("予約勤務"), 11);
    top->addStretch(1);
    if (v.editable()) top->addWidget(new QLabel(QStringLiteral("本フォームは入力可"), &d));
    auto* copy = new QToolButton(&d);
    copy->setText(QStringLiteral("全データコピー"));
    copy->setToolTip(QStringLiteral("表示中のデータをクリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。"));
    top->addWidget(copy);
    lay->addLayout(top);
    lay->addWidget(grid, 1);
    if (v.editable())
        lay->addWidget(new QLabel(QStringLiteral("ダブルクリック：「×」入力/消去　Deleteキー：消去　Ctrl+C/V/X または 右クリックメニュー：コピー/貼り付け/切り取り"), &d));

    // load() fills listLabel, listItems and listIndex, so it has to run before the label and the
    // combo box are set from them.
    v.load();
    listLabel->setText(v.listLabel);
    list->addItems(v.listItems);
    list->setVisible(!v.listItems.isEmpty());
    list->setCurrentIndex(v.listIndex);
    // activated fires only when the user picks an entry, so the setCurrentIndex above does not run
    // select() a second time after load().
    QObject::connect(list, &QComboBox::activated, &d, guardedSlot(QStringLiteral("frmDispDt.cmbリスト_Click"), [&](int i) {
                         v.select(i);
                         grid->viewport()->update();
                     }));
    QObject::connect(copy, &QToolButton::clicked, &d,
                     guardedSlot(QStringLiteral("frmDispDt.cmdCopyflx不可勤務_Click"), [&] { CopyGridsAsHtml({&v.grid}, GridCopyAsHtml()); }));
    grid->onDblClick = [&] {
        RunGuarded(QStringLiteral("frmDispDt.flxDt_DblClick"), [&] {
            v.toggleInput();
            grid->viewport()->update();
        });
    };
    // Returns whether the key was used up here. handled falls back to false only when no branch
    // matches, which leaves the key to the grid.
    grid->onKeyDown = [&](QKeyEvent* e) {
        bool handled = false;
        RunGuarded(QStringLiteral("frmDispDt.flxDt_KeyDown"), [&] {
            const bool ctrl = e->modifiers() == Qt::ControlModifier;
            GridData& g = v.grid;
            // Copy, paste and cut by key need a current cell from row 2 and column 1 onwards. With
            // the cell in row 1, Ctrl+C reaches the last branch and stays unhandled; Delete and
            // Backspace go to deleteKey() without this test.
            const bool inCells = g.Col() >= 1 && g.Row() >= 2;
            handled = true;
            if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) v.deleteKey();
            else if (ctrl && e->key() == Qt::Key_C && inCells) FlexCopy(g);
            else if (ctrl && e->key() == Qt::Key_V && inCells) v.ctrlPaste(QApplication::clipboard()->text());
            else if (ctrl && e->key() == Qt::Key_X && inCells && v.editable()) {
                // The copy has to come first, because cut() empties the cells it would read.
                FlexCopy(g);
                v.cut();
            } else handled = false;
            grid->viewport()->update();
        });
        return handled;
    };
    grid->onMouseDown = [&](QMouseEvent* e) {
        RunGuarded(QStringLiteral("frmDispDt.flxDt_MouseDown"), [&] {
            if (e->button() != Qt::RightButton) return;
            QMenu menu(&d);
            QAction* c = menu.addAction(QStringLiteral("コピー"));
            QAction* x = menu.addAction(QStringLiteral("切り取り"));
            QAction* p = menu.addAction(QStringLiteral("貼り付け"));
            QAction* in = menu.addAction(QStringLiteral("入力(×/消去)"));
            // Copying stays possible in every mode; the three entries that change cells are
            // enabled only where the mode is editable.
            for (QAction* a : {x, p, in}) a->setEnabled(v.editable());
            QAction* chosen = ExecMenu(menu, e->globalPosition().toPoint());
            if (chosen == c) FlexCopy(v.grid);
            else if (chosen == x) {
                FlexCopy(v.grid);
                v.cut();
            } else if (chosen == p) v.menuPaste(QApplication::clipboard()->text());
            else if (chosen == in) v.toggleInput();
            grid->viewport()->update();
        });
    };
    d.resize(1100, 600);
    // Blocks until the window closes. The handlers above capture locals by reference, which holds
    // only because those locals outlive this call.
    ExecDialog(d);
}

}  // namespace ros
