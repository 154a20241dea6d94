/*
 * Puts a recordset behind an editable table model and writes it back one row at a time. live_ maps
 * model rows to the recordset rows not marked deleted, and a read looks first at the refused text,
 * then at the pending row, then at extraStored_, and last at the recordset. typeCell fills the
 * pending row, commitRow writes it in one transaction, and deleteRow removes a stored row in the
 * same way. At most one row is pending and one cell refused at a time, and an open refused cell
 * blocks commitRow. Whoever opens the recordset anew must call reload, because live_ and
 * extraStored_ are keyed by its row numbers.
 */
#include "editors/settings/roster_editor_grid.h"

#include "platform/os/value_utils.h"

#include <algorithm>

namespace ros {

Value GridCellValue(const QString& text) { return text.isEmpty() ? Value::null() : Value(text); }

RosterGridModel::RosterGridModel(db::Connection& cn, db::Recordset& rs, QObject* parent)
    : QAbstractTableModel(parent), cn_(cn), rs_(rs), rsLife_(rs.lifetime())
{
    rebuild();
}

void RosterGridModel::rebuild()
{
    // Emptied before the check, so a closed or ended recordset leaves no rows. With recordset rows
    // 0 to 3 and row 1 deleted, live_ becomes 0, 2, 3, and model row 1 then reads recordset row 2.
    live_.clear();
    if (gone() || !rs_.isOpen()) return;
    for (int r = 0; r < rs_.rows(); ++r)
        if (!rs_.rowDeleted(r)) live_.push_back(r);
}

void RosterGridModel::reload()
{
    beginResetModel();
    // The keys are row numbers of the previous opening; kept, they would lay old values over other
    // members' rows.
    extraStored_.clear();
    pendRow_ = refRow_ = refCol_ = -1;
    pendVals_.clear();
    pendDirty_.clear();
    refText_.clear();
    rebuild();
    // A reload can only take editing away. Once it is off, it stays off until setEditable(true) is
    // called with an updatable recordset open.
    editable_ = editable_ && !gone() && rs_.isOpen() && rs_.isUpdatable();
    endResetModel();
}

void RosterGridModel::setEditable(bool on)
{
    const bool can = on && !gone() && rs_.isOpen() && rs_.isUpdatable();
    if (can == editable_) return;
    // A full reset is needed because the new-row line comes or goes with this flag, which changes
    // rowCount.
    beginResetModel();
    editable_ = can;
    endResetModel();
}

bool RosterGridModel::columnEditable(int col) const
{
    if (gone() || !rs_.isOpen() || col < 0 || col >= rs_.fieldCount()) return false;
    return rs_.field(col).writable || std::find(extraCols_.begin(), extraCols_.end(), col) != extraCols_.end();
}

Value RosterGridModel::stored(int row, int col) const
{
    if (gone() || row < 0 || row >= dataRows() || col < 0 || col >= rs_.fieldCount()) return Value::null();
    const int r = live_[static_cast<size_t>(row)];
    if (r >= rs_.rows()) return Value::null();  // closed or opened anew, not reloaded
    // Row and column share one key: row 3, column 5 gives 3 * 1024 + 5 = 3077. Keys stay distinct
    // as long as the recordset has no more than 1024 columns.
    const auto it = extraStored_.constFind(static_cast<qint64>(r) * 1024 + col);
    return it != extraStored_.constEnd() ? *it : rs_.cell(r, col);
}

Value RosterGridModel::value(int row, int col) const
{
    if (row == pendRow_ && col >= 0 && col < static_cast<int>(pendVals_.size())) return pendVals_[static_cast<size_t>(col)];
    return stored(row, col);
}

QString RosterGridModel::text(int row, int col) const
{
    if (row == refRow_ && col == refCol_) return refText_;
    const Value v = value(row, col);
    // A Yes/No field reads as the grid types it: -1 or 0.
    if (v.kind() == Value::Kind::Bool) return v.asBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return NullToSpc(v);
}

bool RosterGridModel::typeCell(int row, int col, const QString& typed)
{
    // A row equal to dataRows() is accepted on purpose: it is the new-row line.
    if (!editable_ || row < 0 || row > dataRows() || !columnEditable(col)) return false;
    if (pendRow_ >= 0 && pendRow_ != row && !commitRow()) return false;
    if (refRow_ >= 0 && (refRow_ != row || refCol_ != col)) return false;  // the refused cell holds the grid
    QString t = typed;
    const Value old = value(row, col);
    if (hooks_.beforeColUpdate && !hooks_.beforeColUpdate(col, t, old)) {
        // The text kept is the one typed, not t, which the hook may already have rewritten before
        // it refused.
        refRow_ = row;
        refCol_ = col;
        refText_ = typed;
        emit dataChanged(index(row, col), index(row, col));
        return false;
    }
    refRow_ = refCol_ = -1;
    refText_.clear();
    // The first accepted cell opens the pending row. An existing row starts as a copy of its
    // stored values, so that the checks see every column; a new one starts as all Null. Only the
    // cells marked in pendDirty_ are written later.
    if (pendRow_ < 0) {
        const bool isNew = row == dataRows();
        pendRow_ = row;
        pendVals_.assign(static_cast<size_t>(rs_.fieldCount()), Value::null());
        pendDirty_.assign(static_cast<size_t>(rs_.fieldCount()), 0);
        if (!isNew)
            for (int c = 0; c < rs_.fieldCount(); ++c) pendVals_[static_cast<size_t>(c)] = stored(row, c);
        headerChanged(row);
    }
    pendVals_[static_cast<size_t>(col)] = GridCellValue(t);
    pendDirty_[static_cast<size_t>(col)] = 1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void RosterGridModel::cancelEdit()
{
    if (refRow_ >= 0) {
        const int r = refRow_, c = refCol_;
        refRow_ = refCol_ = -1;
        refText_.clear();
        emit dataChanged(index(r, c), index(r, c));
        return;
    }
    dropPending();
}

void RosterGridModel::discardEdit()
{
    // cancelEdit removes just one layer, the refused text if there is one. The second call then
    // removes the pending row, and does nothing when it is already gone.
    cancelEdit();
    dropPending();
}

void RosterGridModel::dropPending()
{
    if (pendRow_ < 0) return;
    // The pending state is cleared before the signals go out, because views read the cells again
    // on them and must get the stored values.
    const int r = pendRow_;
    pendRow_ = -1;
    pendVals_.clear();
    pendDirty_.clear();
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    headerChanged(r);
}

void RosterGridModel::headerChanged(int row)
{
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

bool RosterGridModel::commitRow() { return commitRow(hooks_.error); }

bool RosterGridModel::commitRow(const std::function<void(const RosError& e)>& refusedHook)
{
    if (refRow_ >= 0) return false;
    if (pendRow_ < 0) return true;
    const int row = pendRow_;
    const bool isNew = row == dataRows();
    // A new-row line whose typed cells were all cleared again is no record.
    if (isNew && std::all_of(pendVals_.begin(), pendVals_.end(), [](const Value& v) { return v.isNull(); })) {
        dropPending();
        return true;
    }
    try {
        db::Transaction tx(cn_);
        if (hooks_.checkRow) {
            std::vector<Value> before;
            if (!isNew)
                for (int c = 0; c < rs_.fieldCount(); ++c) before.push_back(stored(row, c));
            hooks_.checkRow(cn_, pendVals_, before);
        }
        if (hooks_.writeExtra) hooks_.writeExtra(cn_, pendVals_, pendDirty_, isNew);
        if (isNew)
            rs_.addNew();
        else
            rs_.setPosition(live_[static_cast<size_t>(row)]);
        // Columns that are not writable here belong to other tables; writeExtra has already had
        // its chance to store those.
        for (int c = 0; c < rs_.fieldCount(); ++c)
            if (pendDirty_[static_cast<size_t>(c)] && rs_.field(c).writable)
                rs_.setValue(c, pendVals_[static_cast<size_t>(c)]);
        rs_.update();
        tx.commit();
    } catch (const RosError& e) {
        // Takes the recordset out of its add or edit state so that a later attempt can start
        // afresh. pendVals_ and pendDirty_ are left alone, so the user can correct the row and
        // commit again.
        if (rs_.editMode() != db::EditMode::None) rs_.cancelUpdate();
        if (refusedHook) refusedHook(e);
        return false;
    }
    // The other tables' columns as written.
    const int r = isNew ? rs_.rows() - 1 : live_[static_cast<size_t>(row)];
    // The recordset is not queried again, so what went to other tables is remembered here for
    // stored(). A new row keeps all its extra columns, an existing one just those typed.
    for (int c : extraCols_)
        if (c < static_cast<int>(pendVals_.size()) && (isNew || pendDirty_[static_cast<size_t>(c)]))
            extraStored_.insert(static_cast<qint64>(r) * 1024 + c, pendVals_[static_cast<size_t>(c)]);
    pendRow_ = -1;
    pendVals_.clear();
    pendDirty_.clear();
    headerChanged(row);
    if (isNew) {
        // The line typed into becomes a data row where it stands, and the fresh new-row line is
        // what gets inserted. With 5 data rows, row 5 is written and the insertion is reported at
        // row 6; rowCount goes from 6 to 7.
        beginInsertRows(QModelIndex(), row + 1, row + 1);
        rebuild();
        endInsertRows();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        if (hooks_.afterInsert) hooks_.afterInsert();
    } else {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        if (hooks_.afterUpdate) hooks_.afterUpdate();
    }
    return true;
}

bool RosterGridModel::deleteRow(int row, const std::function<void(db::Connection&, const std::vector<Value>&)>& also)
{
    if (!editable_ || row < 0 || row > dataRows()) return false;
    // Typed changes to the row go first. On the new-row line that is the whole deletion; a stored
    // row continues below and is deleted with its stored values, not the typed ones.
    if (row == pendRow_) {
        refRow_ = refCol_ = -1;
        refText_.clear();
        dropPending();
        if (row == dataRows()) return true;
    }
    if (row == dataRows()) return false;
    std::vector<Value> vals(static_cast<size_t>(rs_.fieldCount()));
    for (int c = 0; c < rs_.fieldCount(); ++c) vals[static_cast<size_t>(c)] = stored(row, c);
    try {
        db::Transaction tx(cn_);
        if (also) also(cn_, vals);
        rs_.setPosition(live_[static_cast<size_t>(row)]);
        rs_.deleteCurrent();
        tx.commit();
    } catch (const RosError& e) {
        if (hooks_.error) hooks_.error(e);
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    // The model row disappears because the recordset now marks it deleted. The other recordset
    // rows keep their numbers, so the extraStored_ keys still fit.
    rebuild();
    endRemoveRows();
    return true;
}

int RosterGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || gone()) return 0;
    return dataRows() + (editable_ ? 1 : 0);
}

int RosterGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || gone() || !rs_.isOpen() ? 0 : rs_.fieldCount();
}

QVariant RosterGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return text(index.row(), index.column());
}

QVariant RosterGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || gone()) return QVariant();
    if (o == Qt::Horizontal) return section >= 0 && section < rs_.fieldCount() ? rs_.field(section).name : QVariant();
    if (section == pendRow_) return QStringLiteral("●");  // typed, not written yet
    return isNewRow(section) ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags RosterGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid() && columnEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool RosterGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || gone()) return false;
    return typeCell(index.row(), index.column(), value.toString());
}

}  // namespace ros
