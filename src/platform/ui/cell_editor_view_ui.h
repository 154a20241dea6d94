// CellEditorView: a table view whose cell editors are never touched once
// they are closed. The grids bound to the database (BoundGridView,
// common/bound_grid_view_ui.h) and the roster sheet's panes
// (platform/sheet) are such views.
//
// Qt's view closes an editor by handing its pointer around, and more than
// one party holds that pointer: the delegate's Return posts a queued
// commit-and-close, and the view itself commits and closes the editor of a
// cell it leaves. Whichever comes second names an editor the view no longer
// owns (Qt's "called with an editor that does not belong to this view"),
// and one already deleted when a loop ran the deletes first. Views that
// share one delegate (the sheet's frozen panes) each hear its commit and
// close of an editor only one of them opened. A model whose write shows a
// message box runs that box's event loop inside the view's commit, and a
// close reaching the view there deleted the editor under the commit. So
// the view keeps the editors it opened (QPointer, never a raw pointer),
// passes on only a commit or a close of an editor that is still open in
// it, and closes an editor under commit once the commit is back.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <optional>
#include <vector>

namespace ros {

class CellEditorView : public QTableView {
public:
    explicit CellEditorView(QWidget* parent = nullptr);
    using QTableView::edit;

    // The editor open on a cell of this view, or null.
    QWidget* openEditor() const;
    // Whether `editor` is an editor open in this view; never reads through
    // the pointer, which may name a widget deleted already.
    bool isOpenEditor(const QWidget* editor) const;
    // Hands an open editor's text to the model and closes it, as its
    // delegate's Return does, at once.
    void commitAndCloseEditor(QAbstractItemDelegate::EndEditHint hint = QAbstractItemDelegate::SubmitModelCache);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) final;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) final;
    // After an open editor was closed (not after a close that was ignored).
    virtual void editorClosed(QAbstractItemDelegate::EndEditHint hint);

private:
    struct Open {
        QPointer<QWidget> editor;
        QPersistentModelIndex index;
    };
    std::vector<Open> open_;
    QPointer<QWidget> committing_;
    std::optional<QAbstractItemDelegate::EndEditHint> closeAfterCommit_;
};

}  // namespace ros
