// The window around a member × day grid, shared by the impossible-shift,
// reservation, planned days-off and staffing windows: the window flags, the
// right-button menu with its whole-grid exports, the copy button, the
// stored window size, the error box, and the close paths (the window closes
// through 保存 and キャンセル; Esc and the close box do what キャンセル does,
// through setCancelButton; Enter presses no button).
#pragma once

#include <QDialog>
#include <QString>

#include <initializer_list>

class QAbstractButton;
class QPoint;
class QToolButton;

namespace ros {

class FlexGrid;
class GridData;
class RosError;

// The items of a grid's right-button menu.
enum class GridMenuItem { None, Separator, Input, FromExcel, Copy, Paste, Cut, CopyText, CopyHtml, Browser };

struct GridMenuEntry {
    GridMenuItem item = GridMenuItem::None;
    QString caption;  // empty for a separator
};

class MemberDayWindow : public QDialog {
protected:
    // formNo: the window's row in T_書式_画面, 0 when its size is not stored;
    // name: the window as its boxes name it.
    MemberDayWindow(const QString& formName, int formNo, const QString& name, QWidget* parent);

    // The right-button menu of the grid: the entries in order, each with the
    // window's own caption. Returns the chosen item (None when dismissed).
    GridMenuItem execGridMenu(const QPoint& at, std::initializer_list<GridMenuEntry> entries,
                              const QString& title = QString());
    // The whole-grid items (CopyText, CopyHtml, Browser) on g; true when
    // item was one of them.
    static bool exportWholeGrid(GridMenuItem item, const GridData& g, const QString& pageTitle, const QString& caption);
    // "コピー" beside the grid: the shown data as text on the clipboard.
    QToolButton* makeCopyButton(FlexGrid* grid);

    // The stored size (bounded by a sixth of screenPx) applied to the window.
    void restoreStoredSize(const QSize& screenPx);
    // The size stored; a failure is told in the window's box.
    void storeSize();
    // The window's box of a step that failed (EditorFailureText): what
    // could not be done during the window's `step` (「の画面の大きさの保存中に」),
    // why, and `outcome`.
    void showFailure(const QString& step, const RosError& e, const QString& outcome) const;

    // The way out through 保存 / キャンセル: leaving() run, the size stored,
    // and the window closed (a modal one ends with Accepted).
    void closeThroughButtons();
    // Run once when the window closes through its buttons.
    virtual void leaving() {}
    // The window's キャンセル: Esc and the close box press it.
    void setCancelButton(QAbstractButton* cancel);

    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QString formName_;
    int formNo_ = 0;
    QString name_;
    bool closing_ = false;
};

}  // namespace ros
