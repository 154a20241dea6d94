// An item model over a recordset: what an editable grid of the program
// binds to (the table viewer, later the data-bound editors). Edits are
// written row by row through the recordset (update with its retries); an
// edit the database refuses is shown as "number description" and the cell
// keeps its stored value. With rows added allowed, one empty row at the
// bottom takes a new record.
//
// The model never reads past what its recordset holds: once the recordset
// has ended (a member of a window that goes before the window's views,
// whose hiding asks the model again) it answers as an empty table, and a
// row the recordset no longer has (closed or opened anew elsewhere and
// not reloaded here) shows nothing and takes no edit.
#pragma once

#include "platform/db/recordset.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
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
    // The recordset while it exists.
    bool gone() const { return rsLife_.expired(); }
    // The recordset's row shown in a model row; -1 when it has none.
    int recordRow(int row) const;
    void rebuild();
    void refused(const RosError& e, Refused what) const;

    db::Recordset& rs_;
    std::weak_ptr<const void> rsLife_;
    std::vector<int> live_;  // model row -> recordset row
    bool editable_ = false;
};

}  // namespace ros
