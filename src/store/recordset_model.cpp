#include "store/recordset_model.h"

#include "platform/os/value_utils.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/recordset_access.h"

namespace ros {

namespace {

Value fromEdit(const QVariant& v)
{
    const QString s = v.toString();
    return s.isEmpty() ? Value::null() : Value(s);
}

void showError(const RosError& e) { MsgBox(e.text(), btn::OkOnly | btn::Exclamation); }

}  // namespace

void RecordsetModel::refused(const RosError& e, Refused what) const
{
    if (onRefused) onRefused(e, what);
    else showError(e);
}

RecordsetModel::RecordsetModel(db::Recordset& rs, QObject* parent)
    : QAbstractTableModel(parent), rs_(rs), rsLife_(rs.lifetime())
{
    rebuild();
}

int RecordsetModel::recordRow(int row) const
{
    if (gone() || row < 0 || row >= static_cast<int>(live_.size())) return -1;
    const int r = live_[static_cast<size_t>(row)];
    return rs_.isOpen() && r < rs_.rows() && !rs_.rowDeleted(r) ? r : -1;
}

void RecordsetModel::rebuild()
{
    live_.clear();
    if (gone() || !rs_.isOpen()) return;
    for (int r = 0; r < rs_.rows(); ++r)
        if (!rs_.rowDeleted(r)) live_.push_back(r);
}

void RecordsetModel::reload()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void RecordsetModel::setEditable(bool on)
{
    const bool can = on && !gone() && rs_.isOpen() && rs_.isUpdatable();
    if (can == editable_) return;
    beginResetModel();
    editable_ = can;
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || gone()) return 0;
    return static_cast<int>(live_.size()) + (editable_ ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || gone() || !rs_.isOpen() ? 0 : rs_.fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || gone() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    if (isNewRow(index.row()) || index.row() >= static_cast<int>(live_.size())) return QString();
    const int r = recordRow(index.row());
    if (r < 0 || index.column() >= rs_.fieldCount()) return QVariant();
    return NullToSpc(rs_.cell(r, index.column()));
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || gone()) return QVariant();
    if (o == Qt::Horizontal) return section >= 0 && section < rs_.fieldCount() ? rs_.field(section).name : QVariant();
    return isNewRow(section) ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && !gone() && index.isValid() && index.column() < rs_.fieldCount() && rs_.field(index.column()).writable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!editable_ || gone() || role != Qt::EditRole || !index.isValid()) return false;
    const int col = index.column();
    try {
        if (isNewRow(index.row())) {
            if (value.toString().isEmpty()) return false;
            rs_.addNew();
            rs_.setValue(col, fromEdit(value));
            UpdateRetry(rs_);
            beginInsertRows(QModelIndex(), index.row() + 1, index.row() + 1);
            rebuild();
            endInsertRows();
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
            return true;
        }
        const int r = recordRow(index.row());
        if (r < 0) return false;
        rs_.setPosition(r);
        rs_.setValue(col, fromEdit(value));
        UpdateRetry(rs_);
        emit dataChanged(index, index);
        return true;
    } catch (const RosError& e) {
        // Nothing pending after a fault of the file: the write went through
        // and only its reading back failed.
        const bool written = rs_.editMode() == db::EditMode::None;
        if (!written) rs_.cancelUpdate();
        refused(e, written && FileFaultOf(e) != db::FileFault::None ? Refused::ReadBack : Refused::Write);
        return false;
    }
}

bool RecordsetModel::deleteRow(int row)
{
    const int r = editable_ ? recordRow(row) : -1;
    if (r < 0) return false;
    try {
        rs_.setPosition(r);
        rs_.deleteCurrent();
    } catch (const RosError& e) {
        refused(e, Refused::Deletion);
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    rebuild();
    endRemoveRows();
    return true;
}

}  // namespace ros
