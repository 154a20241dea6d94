// The window frm名簿設定 ("名簿設定"): the tab strip over the member roster
// and the groups, each a data grid over the editor's row-by-row model, the
// two 閉じる buttons, the copy buttons and the help labels. All logic is
// in RosterEditor (roster_editor.h).
#pragma once

#include "common/bound_grid_view_ui.h"
#include "editors/settings/roster_editor.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace ros {

// A data grid over a RosterGridModel: leaving a row writes it (a refused
// row keeps the grid on it), a refused cell is opened again with its
// typed text, ESC outside an editor cancels the refused text, else the
// pending row, and with nothing of that left goes on to the window (which
// closes as 閉じる does). Return in a cell editor hands the editor's text to the row
// before the Enter step (keyHook) sees the key.
class RosterGridView : public BoundGridView {
public:
    explicit RosterGridView(QWidget* parent = nullptr);
    void bind(RosterGridModel* model);
    // A key before the grid sees it: true when handled.
    std::function<bool(QKeyEvent*)> keyHook;
    std::function<void(int row, int col)> currentHook;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void editorClosed(QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    RosterGridModel* model_ = nullptr;
    bool restoring_ = false;
};

class frm名簿設定 : public QDialog {
public:
    explicit frm名簿設定(QWidget* parent = nullptr);
    ~frm名簿設定() override;

    RosterEditor& editor() { return ed_; }
    // Form_Load; false when the window unloads itself at once.
    bool load();
    // The tab shown (1 roster, 2 groups) after a click on the strip.
    void showTab(int tab);

    QTabBar* TabStrip1 = nullptr;
    RosterGridView* DataGrid_名簿 = nullptr;
    RosterGridView* DataGrid_グループ = nullptr;

    // Esc outside the grids, or in a grid with nothing typed to cancel,
    // presses 閉じる; a reject() that reaches the
    // window otherwise closes it the way 閉じる does too.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildRosterTab();
    QWidget* buildGroupTab();
    void refreshRoster();
    void refreshGroups();
    void afterCommand();
    void cmdClose_Click();

    RosterEditor ed_;
    QStackedWidget* frames_ = nullptr;
    std::array<QPushButton*, 2> cmdClose{};
    QCheckBox* chk全て表示 = nullptr;
    QLabel* frMiddle = nullptr;
    QLabel* lbl許容適用再試行回数 = nullptr;
    QLabel* txtSplash = nullptr;
    QPushButton* cmd名簿初期化 = nullptr;
    QPushButton* cmdPaste = nullptr;
    bool closing_ = false;
    bool switching_ = false;
};

// Shown modeless; returns once the window is gone (the editor frame's
// show function for 名簿設定 and グループ設定).
void ShowRosterEditor();

}  // namespace ros
