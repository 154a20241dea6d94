// The roster window: the active sheet of a workbook shown as a spreadsheet
// shows it, with the formula bar, row and column headings, frozen panes,
// zoom, workbook tabs and status bar as the application and sheet say.
//
// One item model (SheetModel) over the shown sheet and one delegate
// (SheetDelegate) that paints fills, fonts, text overflow, gridlines and
// the conditional formats (the row/column highlight). Frozen panes are four
// views over the same model and selection (corner, top, left, main; the
// main one scrolls, the top one follows it sideways, the left one up and
// down). Borders, the active-cell frame, shapes and the background picture
// are painted by the views (SheetPane).
//
// What the user does goes through the sheet: typing and pasting are user
// edits (Worksheet::userEdit / userPaste: refused on protected cells with
// the application's message through the UI seam, events raised). A cell
// editor's edit runs once the editor has closed, queued in the model; an
// edit in progress is ended, and what it queued run, before the program
// does anything of its own (commitPendingEdit). Selecting
// is Worksheet::userSelect (the workbook's selection hook and the
// SheetSelectionChange event); clicking a shape runs its onClick; the
// context menu offers the sheet's items and Copy. Copy puts tab-separated
// text on the clipboard. The window never saves anything: its close box
// minimises it, and the application's visible flag and window state follow
// the window however it is minimised or shown again.
//
// Program writes reach the window as notices; it repaints once per turn of
// the event loop and not at all while screen updating is off. flush()
// applies what is pending at once (tests, benchmark).
//
// The window keeps references to its application and workbook: destroy it
// before them, or release() it first (then it may outlive them).
//
// SheetWindow::renderPicture(range) draws a block of any sheet as a
// picture, as copying it as a picture does: fills, texts, borders, shapes
// and conditional formats, without gridlines, headings or selection.
#pragma once

#include "platform/sheet/workbook.h"
#include "platform/ui/cell_editor_view_ui.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class QImage;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabBar;

namespace ros::xl {

class SheetWindow;

class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr);
    void setSheet(Worksheet* sheet);
    Worksheet* sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Grow the rows and columns shown to cover the used area (and the
    // active cell) with a margin; false when nothing changed.
    bool refreshExtent();
    // Show at least this many rows and columns.
    void setMinimumExtent(int rows, int cols);
    // What the user typed, as a cell value: numbers, TRUE/FALSE, text
    // ('-prefixed text stays text), empty.
    static Value parseInput(const QString& text);
    // Runs now, in the order they came, the user edits that closed cell
    // editors have queued (setData); false when none was waiting.
    bool runQueuedEdits();
    // Shows no sheet any more and forgets the edits still queued (the
    // window's release: commitPendingEdit ran them before).
    void forget();

signals:
    // A committed edit met a protected cell (protection came on while the
    // editor was open).
    void editRefused();

private:
    struct QueuedEdit {
        Worksheet* sheet;
        int row, col;
        Value value;
    };
    Worksheet* sheet_ = nullptr;
    int rows_ = 0, cols_ = 0;
    int minRows_ = 0, minCols_ = 0;
    std::deque<QueuedEdit> queued_;
    QTimer queueTimer_;
};

class SheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SheetDelegate(SheetWindow* window);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Runs `end`, an end of a cell edit that the planner did not make in
    // the sheet (the window lost the focus to another, a command starts):
    // an editor still as it opened, nothing typed, writes nothing then.
    // Enter, Tab or a move to another cell writes the cell even unchanged,
    // as a spreadsheet re-enters it.
    void endQuietly(const std::function<void()>& end);

protected:
    // Enter ends the edit and moves down, as a spreadsheet does.
    bool eventFilter(QObject* editor, QEvent* e) override;

private:
    SheetWindow* window_;
    bool quiet_ = false;
};

// One pane of the sheet. The four panes share one delegate, whose commit
// and close of an editor each of them hears: only the pane that opened
// the editor takes them (CellEditorView).
class SheetPane : public CellEditorView {
    Q_OBJECT
public:
    enum Role { Corner, Top, Left, Main };
    SheetPane(SheetWindow* window, Role role);
    Role role() const { return role_; }
    using CellEditorView::edit;
    // Pixel extent of the rows / columns this pane hides in front of its
    // scroll area (the frozen ones), for the background picture's origin.
    QPoint hiddenLead() const;
    // The shape under a viewport position, or nullptr.
    xl::Shape* shapeAt(const QPoint& pos);
    QRect shapeRect(const xl::Shape& s) const;
    void refreshGeometry() { updateGeometries(); }
    // End a cell edit in progress, keeping what was typed (its edit is
    // queued in the model); an editor left as it opened writes nothing.
    // False when no cell was being edited in this pane.
    bool endEdit();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Arrow keys move over the whole sheet, into and out of the frozen
    // panes, skipping hidden rows and columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void editorClosed(QAbstractItemDelegate::EndEditHint hint) override;

private:
    void paintBorders(QPainter& p, const QRect& area);
    void paintCheckBox(QPainter& p, const xl::Shape& sh, const QRect& r) const;
    void moveDown();
    SheetWindow* window_;
    Role role_;
};

class SheetWindow : public QWidget {
    Q_OBJECT
public:
    SheetWindow(Application& app, Workbook& book, QWidget* parent = nullptr);
    ~SheetWindow() override;
    // The block as a picture (null when it has no visible cell).
    static QImage renderPicture(const Range& block);
    bool isPicture() const { return picture_; }

    Application& application() const { return app_; }
    Workbook& workbook() const { return book_; }
    Worksheet& sheet() const;
    SheetModel& model() { return model_; }
    SheetPane* pane(SheetPane::Role r) const { return panes_[r]; }
    double zoomFactor() const;
    // Pixel sizes at the sheet's zoom.
    int columnPixels(int col) const;
    int rowPixels(int row) const;
    QFont cellFont(const CellFormat& f) const;
    // The sheet's background picture at its zoom (null when none or
    // unreadable).
    const QPixmap& backgroundPixmap();

    // Apply pending notices now.
    void flush();
    // What the user does (also used by the panes and by tests); while the
    // application is not interactive each does nothing and says false.
    bool userSelect(int row, int col, int row2 = 0, int col2 = 0);
    bool userType(int row, int col, const QString& text);
    bool userPasteText(const QString& tabText);
    void userDeleteSelection();
    void copySelection();
    // Show the application's refusal for a protected cell.
    void refuseEdit();
    // End a cell edit in progress (in a cell or in the formula bar), its
    // user edit and events run before this returns, and run the edits that
    // editors closed before have queued; false when nothing was being
    // edited or waiting. What was typed is kept; an editor left as it
    // opened writes nothing. Every command of the program and the sheet's
    // own buttons and menu items call it first, so that a typed cell is
    // neither lost behind them nor written in the middle of their work.
    bool commitPendingEdit();

    // Lets go of the application and the workbook before they go: the
    // window hides and never touches either again (its own nested loop,
    // a context menu the close arrived in, may keep it a while longer;
    // platform/ui/nested_loop_ui.h). An edit in progress is not kept:
    // commitPendingEdit first.
    void release();
    bool released() const { return released_; }

    QString statusText() const;
    QString nameBoxText() const;
    QString formulaText() const;
    bool tabsShown() const;
    QStringList tabNames() const;

protected:
    // The close box minimises the window (see followMinimised).
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    // While the application is not interactive, no click, key or drop
    // reaches the window's controls; the scroll bars and the wheel still
    // scroll, for the planner to look along the sheet.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class SheetPane;
    friend class SheetDelegate;
    // A window that shows `pinned` without any of the user's furniture.
    SheetWindow(Application& app, Workbook& book, Worksheet* pinned);
    void onNotice(const Notice& n);
    void schedule();
    void applyLayout();
    void applyDisplay();
    // The application's window state follows the window's minimising,
    // whoever did it (the close box, the window manager, a way back that
    // shows the window again): minimised, it remembers the state to come
    // back to.
    void followMinimised();
    // What the window's end gives back to the application.
    void letGo();
    void rebuildTabs();
    void showSheet(Worksheet* s);
    void syncSelectionFromSheet();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged();
    void updateFormulaBar();
    void updateStatus();
    Range selectedRange() const;

    Application& app_;
    Workbook& book_;
    Worksheet* shown_ = nullptr;
    Worksheet* pinned_ = nullptr;
    bool picture_ = false;
    SheetModel model_;
    SheetDelegate* delegate_ = nullptr;
    SheetPane* panes_[4] = {};
    QItemSelectionModel* selection_ = nullptr;
    QWidget* gridHost_ = nullptr;
    QWidget* formulaBar_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* formulaEdit_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* bottom_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusMessage_ = nullptr;
    QLabel* statusStats_ = nullptr;
    QLabel* statusZoom_ = nullptr;
    QTimer flushTimer_;
    int subscription_ = 0;
    bool cellsPending_ = false, layoutPending_ = true, sheetsPending_ = true, displayPending_ = true,
         selectionPending_ = true;
    bool syncing_ = false;
    bool moveDownAfterEdit_ = false;
    QString bgPath_;
    int bgZoom_ = 100;
    QPixmap bg_;
    mutable QHash<QString, QFont> fontCache_;
    bool released_ = false;
    bool lastVisible_ = false;
    int lastWindowState_ = window::Normal;
    int restoreState_ = window::Normal;
};

}  // namespace ros::xl
