// The rows of one statement, read whole when it is opened, walked with a
// current-row position and written back row by row.
//
// Writing goes to one base table by rowid. A statement over a single table
// gets the rowid by itself; a view or join that is to be edited selects the
// base table's rowid under the alias kRowIdAlias ("t.rowid AS ros_rowid"),
// and the recordset writes the fields of that table through it (the
// fields of other tables stay read-only). Without either the recordset is
// read-only and says why (readOnlyReason). The alias column is not one of
// the fields.
#pragma once

#include "platform/db/connection.h"

#include <QHash>

#include <memory>
#include <vector>

namespace ros::db {

inline constexpr char kRowIdAlias[] = "ros_rowid";

enum class LockType { ReadOnly, Optimistic };
// A forward-only recordset reports no count (RecordCount -1).
enum class CursorType { ForwardOnly, Keyset };
enum class EditMode { None, Edit, Add };

struct Field {
    QString name;      // as the statement names it
    QString declType;  // the declared type of the column it comes from
    FieldType type = FieldType::Unknown;
    int maxLength = 0;  // declared text length, 0 = none
    QString table;      // the table it comes from, empty for an expression
    QString column;     // the column it comes from
    bool writable = false;
};

namespace detail {
// What a statement's columns make of a recordset: its fields, where each
// is read from, the rowid column and the base table. It depends only on
// the columns' names, declared types and origins, kept here as the engine
// gave them, so that a statement run again can be checked against it.
struct RowShape {
    std::vector<Field> fields;
    std::vector<int> colOf;  // statement column of each field
    QHash<QString, int> byName;  // lower-cased name: its first field
    QHash<QString, int> asNamed;  // each name as the statement spells it: what byName gives for it
    int alias = -1;
    QString base;
    int columns = 0;
    std::vector<QByteArray> origin;  // name, declared type, table, column of each statement column
    bool sameAs(sqlite3_stmt* st) const;
};
}  // namespace detail

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Run sql with bound params and read its rows. An open recordset is
    // closed first. A statement that returns no rows (DELETE, CREATE, ...)
    // is run and leaves the recordset closed. Throws RosError.
    void open(const Connection& cn, const QString& sql, const Params& params = {},
              LockType lock = LockType::ReadOnly, CursorType cursor = CursorType::Keyset);
    // Close; a pending AddNew or edit is dropped.
    void close();
    bool isOpen() const { return open_; }

    bool bof() const;
    bool eof() const;
    // Live rows; -1 for a forward-only recordset.
    qint64 recordCount() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();

    int fieldCount() const { return static_cast<int>(shape_->fields.size()); }
    const Field& field(int i) const;
    // Position of a field by name, without regard to case; -1 when none.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // The current row's value (the pending one while editing).
    Value value(int i) const;
    Value value(const QString& name) const;
    // Assign a field of the current row (or of the new row after addNew).
    // The value is checked against the field's type and declared length
    // here; the row is written by update().
    void setValue(int i, const Value& v);
    void setValue(const QString& name, const Value& v);

    void addNew();
    // Write the pending row. On failure the pending values are kept, so the
    // caller may try again or cancelUpdate(). A move writes a pending row
    // first, as update() does.
    void update();
    void cancelUpdate();
    // Delete the current row from the base table.
    void deleteCurrent();
    EditMode editMode() const { return mode_; }

    bool isUpdatable() const { return lock_ == LockType::Optimistic && !baseTable_.isEmpty(); }
    QString readOnlyReason() const;
    QString baseTable() const { return baseTable_; }
    QString source() const { return sql_; }

    // Direct access by row index for grids: rows() counts every row read or
    // added (deleted ones too), index 0 first.
    int rows() const { return static_cast<int>(rowDeleted_.size()); }
    bool rowDeleted(int row) const { return rowDeleted_[static_cast<size_t>(row)] != 0; }
    const Value& cell(int row, int col) const
    {
        return cells_[static_cast<size_t>(row) * shape_->fields.size() + static_cast<size_t>(col)];
    }
    // The current row index (-1 before the first, rows() after the last).
    int position() const { return pos_; }
    // Make row the current one (a pending row is written first).
    void setPosition(int row);
    qint64 rowId(int row) const { return rowIds_.empty() ? 0 : rowIds_[static_cast<size_t>(row)]; }

    // Expires when this recordset ends (not when it is closed or opened
    // anew, nor moved from or to): what reads it from elsewhere and may
    // outlive it (an item model over its rows, asked by views until a
    // window's last member has gone) checks it before each read.
    std::weak_ptr<const void> lifetime() const;

private:
    void requireOpen() const;
    void requireCurrent() const;
    void requireWritable(int i) const;
    void commitPending();
    int nextLive(int from) const;
    int prevLive(int from) const;
    void readRow(sqlite3_stmt* st);
    bool openCached(const std::shared_ptr<detail::Session>& session, const QString& sql, const Params& params,
                    LockType lock);
    void finishOpen(std::shared_ptr<detail::Session> session, const QString& sql, LockType lock, CursorType cursor,
                    const QString& base, const QString& why);
    void refreshRow(int row, qint64 rowid);

    std::shared_ptr<detail::Session> session_;
    QString sql_;
    bool open_ = false;
    LockType lock_ = LockType::ReadOnly;
    CursorType cursor_ = CursorType::Keyset;
    const std::vector<Field>& fields() const { return shape_->fields; }

    std::shared_ptr<const detail::RowShape> shape_;  // never null
    QString baseTable_;
    QString readOnlyWhy_;
    std::vector<Value> cells_;
    std::vector<qint64> rowIds_;
    std::vector<char> rowDeleted_;
    qint64 live_ = 0;
    int pos_ = -1;
    EditMode mode_ = EditMode::None;
    std::vector<Value> buf_;
    std::vector<char> dirty_;
    mutable std::shared_ptr<const char> lifetime_;  // made at the first ask, this object's own
};

}  // namespace ros::db
