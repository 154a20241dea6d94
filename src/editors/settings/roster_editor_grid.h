// The data grid of the roster and group editor: an item model over a
// recordset of the window's own connection that writes row by row, as a
// bound data grid does. Typed cells collect in the pending row; the row is
// written when it is left (commitRow), in one transaction with whatever the
// tab writes beside the base table. The hooks are the grid events the tabs
// handle: the check before a cell is taken (a refusal keeps the typed text
// until ESC), the row the database refused (the row stays pending, never
// dropped), and the calls after an insert or update. As RecordsetModel,
// it reads nothing of a recordset that has ended (it answers as an empty
// table) and no row the recordset no longer has.
#pragma once

#include "platform/db/recordset.h"
#include "platform/os/error.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace ros {

struct RosterGridHooks {
    // Before a typed cell is taken: false refuses it (the text stays shown
    // as typed). The check may rewrite the text (half-width digits).
    std::function<bool(int col, QString& text, const Value& oldValue)> beforeColUpdate;
    // Inside the row's transaction, before the base table is written: the
    // row as it will be stored (every column), the typed columns, and
    // whether it is new. What it throws refuses the row.
    std::function<void(db::Connection& cn, const std::vector<Value>& row, const std::vector<char>& typed, bool isNew)>
        writeExtra;
    // Inside the row's transaction, first: the row as it will be stored and
    // as it is stored now (empty for a new row). What it throws refuses the
    // row.
    std::function<void(db::Connection& cn, const std::vector<Value>& row, const std::vector<Value>& before)> checkRow;
    // The database refused the pending row: the pending row is kept.
    std::function<void(const RosError& e)> error;
    std::function<void()> afterInsert;
    std::function<void()> afterUpdate;
};

class RosterGridModel : public QAbstractTableModel {
public:
    RosterGridModel(db::Connection& cn, db::Recordset& rs, QObject* parent = nullptr);

    void setHooks(RosterGridHooks hooks) { hooks_ = std::move(hooks); }
    // Columns of other tables that may be typed into (written by writeExtra).
    void setExtraColumns(std::vector<int> cols) { extraCols_ = std::move(cols); }
    // Adding rows through the new-row line, editing cells.
    void setEditable(bool on);
    bool editable() const { return editable_; }
    // After the recordset was opened anew: drops what was pending.
    void reload();

    // Rows of data (without the new-row line).
    int dataRows() const { return static_cast<int>(live_.size()); }
    bool isNewRow(int row) const { return editable_ && row == dataRows(); }
    // The value a cell shows (pending values and refused text included).
    QString text(int row, int col) const;
    // The stored or pending value of a cell.
    Value value(int row, int col) const;

    // Types text into a cell as the grid's editor does: the check runs
    // first; a refusal keeps the text as the cell's refused text. A cell of
    // another row first commits the pending row (false when that fails).
    bool typeCell(int row, int col, const QString& text);
    // ESC: drops the refused text when there is one, else the pending row.
    void cancelEdit();
    // Drops the refused text and the pending row together.
    void discardEdit();
    bool hasPending() const { return pendRow_ >= 0; }
    int pendingRow() const { return pendRow_; }
    bool hasRefusedCell() const { return refRow_ >= 0; }
    int refusedRow() const { return refRow_; }
    int refusedColumn() const { return refCol_; }
    // Something typed into the new-row line (pending or refused).
    bool newRowTyped() const { return (hasPending() && isNewRow(pendRow_)) || (hasRefusedCell() && isNewRow(refRow_)); }
    // Writes the pending row. True when nothing is pending, the row was
    // written, or it was the new-row line with every cell blank (dropped:
    // no record); false when a refused cell is still open or the database
    // refused the row (after the error hook, or `refused` where given,
    // which then takes the hook's place; the row stays pending).
    bool commitRow();
    bool commitRow(const std::function<void(const RosError& e)>& refused);

    // Deletes the stored row: also runs inside the same transaction first
    // (the row's values given). False after the error hook when the
    // database refused; the caller then reloads. A pending new row is
    // dropped without a write.
    bool deleteRow(int row, const std::function<void(db::Connection&, const std::vector<Value>&)>& also = {});

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    bool gone() const { return rsLife_.expired(); }
    bool columnEditable(int col) const;
    Value stored(int row, int col) const;
    void rebuild();
    void dropPending();
    // The row's header mark (● typed, not written) follows the pending row.
    void headerChanged(int row);

    db::Connection& cn_;
    db::Recordset& rs_;
    std::weak_ptr<const void> rsLife_;
    RosterGridHooks hooks_;
    std::vector<int> extraCols_;
    std::vector<int> live_;  // model row -> recordset row
    bool editable_ = false;
    // Values written to other tables, by recordset row and column.
    QHash<qint64, Value> extraStored_;
    int pendRow_ = -1;
    std::vector<Value> pendVals_;
    std::vector<char> pendDirty_;
    int refRow_ = -1;
    int refCol_ = -1;
    QString refText_;
};

// A cell's text as the grid takes it: "" is Null.
Value GridCellValue(const QString& text);

}  // namespace ros
