/*
 * Gives the conditions editors' grid windows their common behaviour. Menu choices come back from
 * execGridMenu as a GridMenuItem, and exportWholeGrid takes up the whole-grid ones and leaves the
 * rest to the caller. Closing runs through closeThroughButtons, which sets closing_, the flag that
 * closeEvent looks at before it lets the window go. Sizes pass between the window's pixels and
 * stored twips under formNo_, while formName_ and name_ name the window in the log and in its
 * boxes.
 */
#include "editors/conditions/member_day_window_ui.h"

#include "common/colour_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/flex_grid_ui.h"
#include "common/grid_export.h"
#include "common/logs.h"
#include "editors/conditions/grid_frame.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <map>

namespace ros {

MemberDayWindow::MemberDayWindow(const QString& formName, int formNo, const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      formName_(formName),
      formNo_(formNo),
      name_(name)
{
    setObjectName(formName);
}

GridMenuItem MemberDayWindow::execGridMenu(const QPoint& at, std::initializer_list<GridMenuEntry> entries,
                                           const QString& title)
{
    QMenu menu(this);
    if (!title.isEmpty()) menu.setTitle(title);
    // Separators get no entry here. A dismissed menu yields a null action, which is not found
    // either, so the caller receives None.
    std::map<const QAction*, GridMenuItem> items;
    for (const GridMenuEntry& e : entries) {
        if (e.item == GridMenuItem::Separator)
            menu.addSeparator();
        else
            items[menu.addAction(e.caption)] = e.item;
    }
    const QAction* chosen = ExecMenu(menu, at);
    const auto found = items.find(chosen);
    return found == items.end() ? GridMenuItem::None : found->second;
}

bool MemberDayWindow::exportWholeGrid(GridMenuItem item, const GridData& g, const QString& pageTitle,
                                      const QString& caption)
{
    switch (item) {
    case GridMenuItem::CopyText:
        CopyGridsAsText({&g});
        return true;
    case GridMenuItem::CopyHtml:
        CopyGridsAsHtmlPage({&g});
        return true;
    case GridMenuItem::Browser:
        ShowHtmlInBrowser(GridsToHtmlTable({&g}), pageTitle, caption, QString());
        return true;
    default:
        return false;
    }
}

QToolButton* MemberDayWindow::makeCopyButton(FlexGrid* grid)
{
    auto* copy = new QToolButton(this);
    copy->setText(QStringLiteral("コピー"));
    copy->setObjectName(QStringLiteral("cmdCopy") + grid->objectName());
    copy->setToolTip(QStringLiteral("表示中のデータをクリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。"));
    // The grid is captured by pointer and its data is read at the click, so the copy holds what
    // the grid contains then; the grid must live as long as the button.
    connect(copy, &QToolButton::clicked, this,
            guardedSlot(formName_ + QStringLiteral(".cmdCopy") + grid->objectName() + QStringLiteral("_Click"),
                        [grid] { CopyGridsAsText({&grid->data()}); }));
    return copy;
}

void MemberDayWindow::restoreStoredSize(const QSize& screenPx)
{
    qint32 w = 0, h = 0;
    LoadFormSize(formNo_, w, h, PxToTwipsX(screenPx.width()), PxToTwipsY(screenPx.height()));
    resize(TwipsToPxX(w), TwipsToPxY(h));
}

void MemberDayWindow::storeSize()
{
    // The failure ends here because closeThroughButtons calls this before it sets closing_: an
    // exception passing through would leave the window open.
    try {
        SaveFormSize(formNo_, PxToTwipsX(width()), PxToTwipsY(height()));
    } catch (const RosError& e) {
        LogOut(formName_ + QStringLiteral(" 画面サイズ保存 ") + e.text());
        showFailure(QStringLiteral("の画面の大きさの保存中に"), e,
                    QStringLiteral("画面の大きさは保存されていません。次に開くときは前の大きさで開きます。"));
    }
}

void MemberDayWindow::showFailure(const QString& step, const RosError& e, const QString& outcome) const
{
    ShowEditorFailure(EditorFailureText(name_ + step, e, outcome));
}

void MemberDayWindow::closeThroughButtons()
{
    // The order matters: leaving() and the size come first, while the window is still up, and
    // closing_ must be true before close(), since closeEvent refuses the event otherwise.
    leaving();
    if (formNo_ > 0) storeSize();
    closing_ = true;
    // accept() ends a modal window without a close event; close() lets a
    // modeless one be deleted on close.
    if (isModal())
        accept();
    else
        close();
}

void MemberDayWindow::setCancelButton(QAbstractButton* cancel) { SetCancelButton(this, cancel); }

void MemberDayWindow::closeEvent(QCloseEvent* e)
{
    // The close box reaches キャンセル (setCancelButton); any other close
    // that is not the buttons' own is refused.
    if (closing_)
        e->accept();
    else
        e->ignore();
}

void MemberDayWindow::keyPressEvent(QKeyEvent* e)
{
    // Enter belongs to the grids: one that reaches the window presses no
    // button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    // Keys other than Enter keep QDialog's own handling.
    QDialog::keyPressEvent(e);
}

void MemberDayWindow::showEvent(QShowEvent* e)
{
    // Before the dialog chooses a default button: none is pressed by Enter.
    NoEnterButtons(this);
    QDialog::showEvent(e);
}

}  // namespace ros
