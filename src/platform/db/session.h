// Inside of the database layer: the engine handle that a connection and its
// recordsets share, and a prepared statement that finalises itself. A
// recordset keeps the session alive; closing the connection sets the handle
// to null, after which the recordset's writes fail cleanly.
#pragma once

#include "platform/db/connection.h"

#include <sqlcipher/sqlite3.h>

#include <QHash>

#include <memory>
#include <utility>

namespace ros::db::detail {

struct RowShape;

// A prepared read-only statement kept for the next open of the same text,
// with the shape its columns made when it last ran. It is reset and its
// bindings cleared while kept; the engine prepares it again by itself when
// the schema has changed since, so the shape is checked after each run.
struct KeptStatement {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const RowShape> shape;
    quint64 used = 0;
};

struct Session {
    sqlite3* db = nullptr;
    QString path;
    int busyMs = 1000;
    qint64 busyStart = 0;
    // An OuterTransaction lives: nothing but its own commit commits.
    bool commitsHeld = false;
    ~Session();
    // Finalises the kept statements, then closes the handle.
    void close();

    // The kept statement of sql, taken out of the store (so it has one user
    // at a time); stmt is null when there is none.
    KeptStatement take(const QString& sql);
    // Keep a statement for the next open of sql; it is reset here. A
    // statement is finalised instead when the session is closed, another
    // one of the same text is kept already, or it is not read-only.
    void keep(const QString& sql, KeptStatement k);

    static constexpr int kKeptLimit = 96;
    QHash<QString, KeptStatement> kept;
    quint64 useCount = 0;

    // The open this session holds, numbered across the process: what was
    // kept of one open is never taken for another's (a session outlives a
    // reopen, and a new one may stand where an old one stood).
    quint64 openNumber = 0;
};

class Stmt {
public:
    Stmt() = default;
    // Prepare the first statement of sql; *tail receives the byte offset of
    // the rest. Throws on failure.
    Stmt(sqlite3* db, const QByteArray& sql, int* tail = nullptr);
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept
    {
        std::swap(s_, o.s_);
        return *this;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Try to prepare; returns the result code and leaves the statement empty
    // on failure.
    static int tryPrepare(sqlite3* db, const QByteArray& sql, Stmt* out, int* tail = nullptr);

    void bindAll(const Params& params);
    void bind(int index, const Value& v, FieldType type = FieldType::Unknown);
    // SQLITE_ROW or SQLITE_DONE; throws on anything else.
    int step();
    sqlite3_stmt* get() const { return s_; }
    // Give up ownership: the caller finalises.
    sqlite3_stmt* release() { return std::exchange(s_, nullptr); }
    explicit operator bool() const { return s_ != nullptr; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Throws "the connection is not open" when the session has no handle.
sqlite3* requireOpen(const std::shared_ptr<Session>& s);

}  // namespace ros::db::detail
