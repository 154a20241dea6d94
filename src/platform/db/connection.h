// A connection to one keyed database file (SQLCipher). Opening tells apart
// a missing file, a wrong password, a file that is no database of ours and
// other failures; statements take bound values only.
#pragma once

#include "platform/db/db_error.h"
#include "platform/db/db_value.h"
#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace ros::db {

using Params = std::vector<Value>;

// Damaged: the file opens with the key but fails the quick integrity check.
enum class OpenStatus { Ok, Missing, WrongPassword, NotADatabase, Damaged, Other };

struct OpenResult {
    OpenStatus status = OpenStatus::Other;
    int engineCode = 0;  // the engine's result code, 0 when the layer decided
    QString message;     // the engine's text, or the layer's reason
    QString file{};      // the file the open was of
    bool ok() const { return status == OpenStatus::Ok; }
};

// A short name of a status for logs and tests ("ok", "wrong password", ...).
QString statusName(OpenStatus s);

enum class OpenMode {
    ReadWrite,        // an existing file
    ReadOnly,         // an existing file, never written
    CreateIfMissing,  // a new empty database when no file exists
};

// One column of a table as the catalogue declares it.
struct ColumnInfo {
    QString name;
    QString declType;
    FieldType type = FieldType::Unknown;
    int maxLength = 0;  // declared text length, 0 = none
    bool notNull = false;
    bool primaryKey = false;
    QString defaultSql;  // the default as written in the schema, empty = none
};

namespace detail {
struct Session;
}

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Open path with the key (given to the engine with sqlite3_key, never
    // put into SQL). An open connection is closed first. On failure the
    // connection stays closed and the result says why (and names path).
    OpenResult open(const QString& path, const QString& key, OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool isOpen() const;
    QString path() const;

    // Run one or more statements without results (the last may return rows;
    // they are dropped). Throws RosError on failure.
    void execute(const QString& sql, const Params& params = {});
    // The first column of the first row, Empty when there is no row.
    Value scalar(const QString& sql, const Params& params = {});
    // A digest of the rows a query gives (their column names, types and
    // bytes), the same whatever order the rows come in: two reads that
    // give the same digest gave the same rows, but for a chance of one in
    // 2^64. Throws RosError on failure.
    quint64 rowsDigest(const QString& sql);
    // Rows changed by the last statement, the last inserted rowid.
    qint64 changes() const;
    qint64 lastInsertRowid() const;

    void begin();
    void commit();
    void rollback();  // never throws
    bool inTransaction() const;

    // Change the key of the open database (every page is rewritten). A
    // rewrite that fails raises its cause (a full disk, an input/output
    // error, another connection holding the file) and closes the
    // connection, which rolls back what the engine left half done.
    void rekey(const QString& newKey);

    // The engine's quick integrity check (every page read and decrypted,
    // the tree structure checked): empty when the file is sound, else the
    // engine's first findings (or its error) as one text. failedRc, when
    // given, is the engine's code when the check itself could not run to
    // its end (a page the disk could not read), else 0.
    QString quickCheck(int* failedRc = nullptr);
    // Copy the open database page by page into target, keyed with key,
    // through the engine's online backup: the copy is of the database as
    // this connection reads it (a hot journal rolled back, nothing torn).
    // An existing target is replaced. Throws RosError (and leaves no
    // target) when the copy fails.
    void backupTo(const QString& target, const QString& key);

    // How long a statement waits for another connection's lock before it
    // fails with "database is locked" (waits go through the clock).
    void setBusyTimeout(int ms);
    int busyTimeout() const;
    // The busy timeout of connections opened from now on (default 1000 ms).
    static void setDefaultBusyTimeout(int ms);

    // The catalogue. Names are compared without regard to case; the result
    // is the name as the catalogue spells it, empty when there is none.
    QString tableName(const QString& name) const;  // tables only
    QString objectName(const QString& name) const;  // tables and views
    bool hasTable(const QString& name) const { return !tableName(name).isEmpty(); }
    QStringList tables() const;
    QStringList views() const;
    std::vector<ColumnInfo> columns(const QString& table) const;
    // A stamp of the main schema as this open of the connection sees it:
    // the same as long as no schema change was made (by any connection)
    // and the connection was not closed; 0 when it cannot tell. What is
    // derived from the schema can be kept under it.
    quint64 schemaStamp() const;
    // Whether the main database has a table (not a view) of that name, and,
    // with a column, whether the table has that column: names in any case,
    // answered from the schema the engine holds in memory, with no
    // statement (a lookup a setting's read can afford each time).
    bool hasTableColumn(const QString& table, const QString& column = QString()) const;

    sqlite3* handle() const;
    std::shared_ptr<detail::Session> session() const { return s_; }

private:
    OpenResult openFile(const QString& path, const QString& key, OpenMode mode);
    std::shared_ptr<detail::Session> s_;
};

// A savepoint that rolls back unless released: whole or not at all, also
// inside a caller's transaction (savepoints nest). `name` is a fixed
// identifier of the caller. A savepoint that the engine has rolled back
// (disk full) is never released: release() raises the fault instead.
class Savepoint {
public:
    Savepoint(Connection& cn, const QString& name);
    ~Savepoint();
    void release();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

private:
    Connection& cn_;
    QString name_;
    int faults_ = 0;  // file faults raised before the savepoint began
    bool done_ = false;
};

// Rolls back unless committed. Begun on a connection that is in a
// transaction already, it is a savepoint of that transaction: its commit
// leaves what it did to the outer one, and its rollback undoes only what
// it did. When the engine has already rolled the transaction back after a
// disk-full or input/output failure, commit() raises that failure rather
// than "no transaction is active".
class Transaction {
public:
    explicit Transaction(Connection& cn);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& cn_;
    int faults_;
    std::optional<Savepoint> nested_;
    bool done_ = false;
};

// The one transaction of a piece of work that must reach the file whole or
// not at all, however many steps run on the connection meanwhile: a
// Transaction or a savepoint that a step begins nests in it, and nothing
// is committed but by its own commit(). A statement that would commit on
// its own, because the engine has rolled the transaction back on a failure
// of the file (a read that failed among them), is refused, so that no step
// after such a failure writes the file. Rolls back unless committed; a
// program cut off before the commit leaves a journal that the next open of
// the file rolls back. Begun on a connection in a transaction, it raises.
class OuterTransaction {
public:
    explicit OuterTransaction(Connection& cn);
    ~OuterTransaction();
    // Raises the failure that ended the transaction early (or the
    // connection closed meanwhile), or the commit's own.
    void commit();
    OuterTransaction(const OuterTransaction&) = delete;
    OuterTransaction& operator=(const OuterTransaction&) = delete;

private:
    // Whether cn_ is still the session it began on, in a transaction.
    bool open() const;
    Connection& cn_;
    std::shared_ptr<detail::Session> session_;
    int faults_;
    bool done_ = false;
};

// The SQLCipher version text of the library ("3.4.1", "4.5.2 community").
QString cipherVersion();

// The page key that the engine derives from key for a file whose first 16
// bytes are salt, in the engine's raw-key form x'…' (empty for an empty
// key). Connection::open derives it once per file and password and reuses
// it; it is as secret as the password.
QByteArray derivedRawKey(const QByteArray& salt, const QString& key);

}  // namespace ros::db
