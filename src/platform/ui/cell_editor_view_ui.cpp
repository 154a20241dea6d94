/*
 * Keeps a list of the editors this view opened, each with its cell's persistent index, and filters
 * commits and closes through it. edit() adds entries and closeEditor() removes them; commitData()
 * and closeEditor() ignore a pointer that isOpenEditor() rejects. A close for the editor under
 * commit is parked in closeAfterCommit_, and commitData() carries it out afterwards.
 */
#include "platform/ui/cell_editor_view_ui.h"

#include <algorithm>

namespace ros {

CellEditorView::CellEditorView(QWidget* parent) : QTableView(parent) {}

bool CellEditorView::isOpenEditor(const QWidget* editor) const
{
    if (!editor) return false;
    for (const Open& o : open_)
        if (o.editor && o.editor.data() == editor) return o.index.isValid() && indexWidget(o.index) == editor;
    return false;
}

QWidget* CellEditorView::openEditor() const
{
    for (const Open& o : open_)
        if (o.editor && o.index.isValid() && indexWidget(o.index) == o.editor.data()) return o.editor.data();
    return nullptr;
}

void CellEditorView::commitAndCloseEditor(QAbstractItemDelegate::EndEditHint hint)
{
    // The commit can delete the editor, so the pointer is tested again before the close.
    const QPointer<QWidget> editor = openEditor();
    if (!editor) return;
    commitData(editor);
    if (editor) closeEditor(editor, hint);
}

bool CellEditorView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    // Drops entries whose editor is gone or no longer sits on its cell, so the list doesn't grow
    // with dead ones.
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [this](const Open& o) { return !o.editor || indexWidget(o.index) != o.editor.data(); }),
                open_.end());
    if (editing && index.isValid())
        if (QWidget* w = indexWidget(index); w && !isOpenEditor(w)) open_.push_back({w, QPersistentModelIndex(index)});
    return editing;
}

void CellEditorView::commitData(QWidget* editor)
{
    // Qt takes one commit at a time; one asked for during another (a
    // queued close arriving in a message box's loop) has nothing to add.
    if (!isOpenEditor(editor) || committing_) return;
    committing_ = editor;
    closeAfterCommit_.reset();
    // Resets committing_ on an exception too; left set, it would block later commits while that
    // editor lives.
    struct Done {
        CellEditorView* v;
        ~Done() { v->committing_ = nullptr; }
    } done{this};
    QTableView::commitData(editor);
    if (!closeAfterCommit_) return;
    const auto hint = *closeAfterCommit_;
    closeAfterCommit_.reset();
    // Cleared ahead of Done: closeEditor() would otherwise just park the hint again.
    committing_ = nullptr;
    if (isOpenEditor(editor)) closeEditor(editor, hint);
}

void CellEditorView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!isOpenEditor(editor)) return;  // closed already, perhaps deleted: nothing of it is read
    if (committing_ && committing_.data() == editor) {
        closeAfterCommit_ = hint;  // Qt's commit still holds the editor
        return;
    }
    // The entry goes first, so a repeated close arriving during Qt's own finds no open editor and
    // editorClosed() runs once.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [editor](const Open& o) { return o.editor.data() == editor; }),
                open_.end());
    QTableView::closeEditor(editor, hint);
    editorClosed(hint);
}

void CellEditorView::editorClosed(QAbstractItemDelegate::EndEditHint) {}

}  // namespace ros
