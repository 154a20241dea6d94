// An item model over a recordset: what an editable grid of the program
// binds to (the table viewer, later the data-bound editors). Edits are
// written row by row through the recordset (update with its retries); an
// edit the database refuses is shown as "number description" and the cell
// keeps its stored value. With rows added allowed, one empty row at the
// bottom takes a new record.
#pragma once

#include "platform/db/recordset.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace ros {

class RosError;

class RecordsetModel : public QAbstractTableModel {
public:
    explicit RecordsetModel(db::Recordset& rs, QObject* parent = nullptr);

    // Editing on or off (off: every cell read-only, no new row). Editing is
    // possible only on an updatable recordset.
    void setEditable(bool on);
    bool editable() const { return editable_; }
    // Re-read the recordset's rows (after it was opened anew).
    void reload();
    // Delete the record shown in a row. False (after the message) when the
    // database refused.
    bool deleteRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // What the database refused.
    enum class Refused {
        Write,        // an edit or a new row: not stored
        ReadBack,     // an edit written, whose reading back failed
        Deletion,     // a row's deletion: not deleted
    };
    // The box of what the database refused; none: "number description".
    std::function<void(const RosError& e, Refused what)> onRefused;

private:
    bool isNewRow(int row) const { return editable_ && row == static_cast<int>(live_.size()); }
    void rebuild();
    void refused(const RosError& e, Refused what) const;

    db::Recordset& rs_;
    std::vector<int> live_;  // model row -> recordset row
    bool editable_ = false;
};

}  // namespace ros
