#include "platform/db/connection.h"

#include "platform/db/db_error.h"
#include "platform/db/file_faults.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/durable_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace ros::db {

namespace {

int gDefaultBusyMs = 1000;

// The page size of the files we write (SQLCipher 3's, kept under version 4
// through its compatibility setting).
constexpr qint64 kPageSize = 1024;

int busyHandler(void* arg, int count)
{
    auto* s = static_cast<detail::Session*>(arg);
    if (count == 0) s->busyStart = clock().msecs();
    if (clock().msecs() - s->busyStart >= s->busyMs) return 0;
    clock().sleep(5);
    return 1;
}

bool cipherIsVersion4OrLater()
{
    static const bool v4 = cipherVersion().section(QLatin1Char('.'), 0, 0).toInt() >= 4;
    return v4;
}

OpenResult result(OpenStatus st, const QString& msg, int code = 0) { return OpenResult{st, code, msg}; }

// Whether the bytes can be the start of an encrypted database: its salt
// and pages read as random bytes, which show nearly every byte value; a
// text, a zero-filled or any structured file shows far fewer.
bool looksEncrypted(const QByteArray& head)
{
    const int n = static_cast<int>(head.size());
    if (n < 64) return false;
    bool seen[256] = {};
    int distinct = 0;
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (!seen[b]) {
            seen[b] = true;
            ++distinct;
        }
    }
    // Random bytes show about 256 * (1 - e^(-n/256)) values; the bound is
    // well below that (251 for a page) and well above any text (under 100).
    const double expected = 256.0 * (1.0 - std::exp(-n / 256.0));
    return distinct >= 0.6 * expected;
}

// What the file itself says before the engine looks at it: a foreign file
// is "not a database file" whatever key is given; a file that reads as
// encrypted pages but ends inside a page is damaged (cut short).
OpenResult inspectFile(const QString& path, QByteArray* salt)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return result(OpenStatus::Other, QStringLiteral("ファイルを開けません: ") + f.errorString());
    const qint64 size = f.size();
    errno = 0;
    const QByteArray head = f.read(kPageSize);
    // A read that failed says nothing of what the file is: the disk's
    // failure (or a refused access), never "not a database".
    if (f.error() != QFileDevice::NoError) {
        const int code = systemFaultCode(SQLITE_IOERR, errno);
        return result(OpenStatus::Other, faultText(code, f.errorString()), code);
    }
    *salt = head.left(16);
    const QString notDb = QStringLiteral("データベースファイルではありません");
    if (size == 0) return result(OpenStatus::NotADatabase, notDb + QStringLiteral("（空のファイルです）。"));
    if (head.startsWith(QByteArrayLiteral("SQLite format 3")))
        return result(OpenStatus::NotADatabase, QStringLiteral("暗号化されていない SQLite データベースです。"));
    if (head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB") || head.mid(4, 15) == QByteArrayLiteral("Standard ACE DB"))
        return result(OpenStatus::NotADatabase, notDb + QStringLiteral("（Access のデータベースです）。"));
    if (!looksEncrypted(head)) return result(OpenStatus::NotADatabase, notDb + QStringLiteral("。"));
    if (size % kPageSize != 0)
        return result(OpenStatus::Damaged, QStringLiteral("ファイルが途中で切れています（大きさ %1 バイト）。").arg(size), SQLITE_CORRUPT);
    return result(OpenStatus::Ok, QString());
}

}  // namespace

QString statusName(OpenStatus s)
{
    switch (s) {
    case OpenStatus::Ok: return QStringLiteral("ok");
    case OpenStatus::Missing: return QStringLiteral("missing");
    case OpenStatus::WrongPassword: return QStringLiteral("wrong password");
    case OpenStatus::NotADatabase: return QStringLiteral("not a database");
    case OpenStatus::Damaged: return QStringLiteral("damaged");
    case OpenStatus::Other: return QStringLiteral("other");
    }
    return QString();
}

QString cipherVersion()
{
    static const QString v = [] {
        sqlite3* db = nullptr;
        QString r;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return r;
    }();
    return v;
}

namespace detail {

Session::~Session() { close(); }

void Session::close()
{
    for (const KeptStatement& k : std::as_const(kept)) sqlite3_finalize(k.stmt);
    kept.clear();
    openNumber = 0;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

KeptStatement Session::take(const QString& sql)
{
    const auto it = kept.find(sql);
    if (it == kept.end()) return KeptStatement();
    KeptStatement k = std::move(it.value());
    kept.erase(it);
    return k;
}

void Session::keep(const QString& sql, KeptStatement k)
{
    if (!k.stmt) return;
    sqlite3_reset(k.stmt);
    sqlite3_clear_bindings(k.stmt);
    // A statement of a closed (or reopened) handle is not kept.
    if (!db || sqlite3_db_handle(k.stmt) != db || !sqlite3_stmt_readonly(k.stmt) || kept.contains(sql)) {
        sqlite3_finalize(k.stmt);
        return;
    }
    if (kept.size() >= kKeptLimit) {
        auto oldest = kept.begin();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it.value().used < oldest.value().used) oldest = it;
        sqlite3_finalize(oldest.value().stmt);
        kept.erase(oldest);
    }
    k.used = ++useCount;
    kept.insert(sql, std::move(k));
}

Stmt::Stmt(sqlite3* db, const QByteArray& sql, int* tail)
{
    const int rc = tryPrepare(db, sql, this, tail);
    if (rc != SQLITE_OK) throwEngine(db, rc);
}

int Stmt::tryPrepare(sqlite3* db, const QByteArray& sql, Stmt* out, int* tail)
{
    sqlite3_stmt* s = nullptr;
    const char* rest = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &s, &rest);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return rc;
    }
    sqlite3_finalize(out->s_);
    out->s_ = s;
    if (tail) *tail = rest ? static_cast<int>(rest - sql.constData()) : static_cast<int>(sql.size());
    return rc;
}

void Stmt::bindAll(const Params& params)
{
    const int n = sqlite3_bind_parameter_count(s_);
    if (static_cast<int>(params.size()) != n)
        throw RosError(err::InvalidProcedureCall,
                       QStringLiteral("パラメータの数が合いません（%1 個が必要、%2 個が渡されました）。").arg(n).arg(params.size()));
    for (int i = 0; i < n; ++i) bind(i + 1, params[static_cast<size_t>(i)]);
}

void Stmt::bind(int index, const Value& v, FieldType type)
{
    const int rc = bindValue(s_, index, v, type);
    if (rc != SQLITE_OK) throwEngine(sqlite3_db_handle(s_), rc);
}

int Stmt::step()
{
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    sqlite3* db = sqlite3_db_handle(s_);
    sqlite3_reset(s_);
    throwEngine(db, rc, QString(), statementAccess(s_));
}

sqlite3* requireOpen(const std::shared_ptr<Session>& s)
{
    if (!s || !s->db)
        throw RosError(dberr::NoConnection, QStringLiteral("接続が閉じられているため、データベースを使用できません。"));
    return s->db;
}

}  // namespace detail

Connection::Connection() : s_(std::make_shared<detail::Session>()) { s_->busyMs = gDefaultBusyMs; }
Connection::~Connection()
{
    if (s_) s_->close();
}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& o) noexcept
{
    if (this != &o) {
        if (s_) s_->close();
        s_ = std::move(o.s_);
    }
    return *this;
}

void Connection::setDefaultBusyTimeout(int ms) { gDefaultBusyMs = ms; }

namespace {

// The engine turns a password into the page key with PBKDF2 (64000 rounds of
// HMAC-SHA1 under the settings we open every file with): about 50 ms, paid
// on every open. The result depends only on the password and the file's
// salt (its first 16 bytes), so it is derived once per process and file and
// later opens hand the engine the derived key in its raw-key form x'…'. A
// derived key is kept in memory only, like the password it comes from.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kKdfRounds = 64000;

std::mutex gDerivedMutex;
QHash<QByteArray, QByteArray>& derivedKeys()
{
    static QHash<QByteArray, QByteArray> keys;
    return keys;
}

QByteArray derivedKeyId(const QByteArray& salt, const QByteArray& key)
{
    return salt + QCryptographicHash::hash(key, QCryptographicHash::Sha256);
}

// The raw-key form of key for a file with this salt; empty when the key is
// empty or already raw, or the derivation fails.
QByteArray rawKeyFor(const QByteArray& salt, const QByteArray& key)
{
    if (key.isEmpty() || key.startsWith("x'") || key.startsWith("X'") || salt.size() != kSaltBytes) return QByteArray();
    const QByteArray id = derivedKeyId(salt, key);
    {
        std::lock_guard<std::mutex> lock(gDerivedMutex);
        const auto it = derivedKeys().constFind(id);
        if (it != derivedKeys().constEnd()) return it.value();
    }
    unsigned char out[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC_SHA1(key.constData(), static_cast<int>(key.size()),
                               reinterpret_cast<const unsigned char*>(salt.constData()), kSaltBytes, kKdfRounds, kKeyBytes,
                               out) != 1)
        return QByteArray();
    return QByteArrayLiteral("x'") + QByteArray(reinterpret_cast<const char*>(out), kKeyBytes).toHex() + '\'';
}

void rememberRawKey(const QByteArray& salt, const QByteArray& key, const QByteArray& raw)
{
    std::lock_guard<std::mutex> lock(gDerivedMutex);
    derivedKeys().insert(derivedKeyId(salt, key), raw);
}

// Open path on s with key material k (a password or a raw key), read page
// one to prove the key. On failure the session stays closed and a file made
// by this open is removed.
OpenResult openSession(const std::shared_ptr<detail::Session>& s, const QString& path, int flags, const QByteArray& k,
                       bool created)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    auto fail = [&](OpenStatus st, int code) {
        QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
        // A failure of the file or the disk is said in plain words (a wrong
        // key and a damaged file have their own texts).
        if (st == OpenStatus::Other) text = faultText(code, text);
        OpenResult r = result(st, text, code);
        sqlite3_close_v2(db);
        if (created) durable::Remove(path);
        return r;
    };
    if (rc != SQLITE_OK) return fail(OpenStatus::Other, rc);
    sqlite3_extended_result_codes(db, 0);
    // An empty key reads an unkeyed file only, and the file checks above
    // refuse those: a keyed file then reads as "wrong password".
    if (!k.isEmpty()) {
        rc = sqlite3_key(db, k.constData(), static_cast<int>(k.size()));
        if (rc != SQLITE_OK) return fail(OpenStatus::Other, rc);
    }
    if (cipherIsVersion4OrLater()) {
        rc = sqlite3_exec(db, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(OpenStatus::Other, rc);
    }
    s->db = db;
    static std::atomic<quint64> opens{0};
    s->openNumber = ++opens;
    s->path = path;
    s->busyMs = gDefaultBusyMs;
    sqlite3_busy_handler(db, busyHandler, s.get());

    // The first read decrypts page one: a wrong key shows here.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) {
        s->db = nullptr;
        const int primary = rc & 0xff;
        OpenStatus status = OpenStatus::Other;
        if (primary == SQLITE_NOTADB) status = OpenStatus::WrongPassword;  // the file looked like one of ours
        else if (primary == SQLITE_CORRUPT) status = OpenStatus::Damaged;   // the key read page one: the rest is broken
        return fail(status, primary);
    }
    if (created) {
        // Write the first page now, so that the new file is a database of
        // ours from the start (an empty file is not).
        rc = sqlite3_exec(db, "CREATE TABLE ros_init(x); DROP TABLE ros_init;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            s->db = nullptr;
            return fail(OpenStatus::Other, rc);
        }
    }
    return result(OpenStatus::Ok, QString());
}

}  // namespace

QByteArray derivedRawKey(const QByteArray& salt, const QString& key) { return rawKeyFor(salt, key.toUtf8()); }

OpenResult Connection::open(const QString& path, const QString& key, OpenMode mode)
{
    OpenResult r = openFile(path, key, mode);
    r.file = path;
    return r;
}

OpenResult Connection::openFile(const QString& path, const QString& key, OpenMode mode)
{
    detail::WatchFileFaults();
    close();
    if (!s_) s_ = std::make_shared<detail::Session>();
    const QFileInfo fi(path);
    bool created = false;
    QByteArray salt;
    if (!fi.exists()) {
        if (mode != OpenMode::CreateIfMissing)
            return result(OpenStatus::Missing, QStringLiteral("ファイルが見つかりません: ") + path);
        created = true;
    } else if (fi.isDir()) {
        return result(OpenStatus::Other, QStringLiteral("フォルダです: ") + path);
    } else {
        const OpenResult r = inspectFile(path, &salt);
        if (!r.ok()) return r;
    }

    // A connection is used by the one thread that opened it (the program's
    // user-interface thread), so the engine need not lock it on every call.
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                       : created                  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                  : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX;
    const QByteArray k = key.toUtf8();
    if (!created) {
        // The derived key first; when it does not open the file (a file keyed
        // otherwise, or a wrong password) the password itself decides.
        const QByteArray raw = rawKeyFor(salt, k);
        if (!raw.isEmpty()) {
            const OpenResult r = openSession(s_, path, flags, raw, false);
            if (r.ok()) {
                rememberRawKey(salt, k, raw);
                return r;
            }
        }
    }
    return openSession(s_, path, flags, k, created);
}

void Connection::close()
{
    if (s_) s_->close();
    // A recordset still holding the old session sees it closed; the next
    // open gets a fresh one.
    s_ = std::make_shared<detail::Session>();
}

bool Connection::isOpen() const { return s_ && s_->db; }
QString Connection::path() const { return isOpen() ? s_->path : QString(); }
sqlite3* Connection::handle() const { return s_ ? s_->db : nullptr; }

void Connection::execute(const QString& sql, const Params& params)
{
    sqlite3* db = detail::requireOpen(s_);
    const QByteArray all = sql.toUtf8();
    int offset = 0;
    bool first = true;
    while (offset < all.size()) {
        const QByteArray rest = all.mid(offset);
        detail::Stmt st;
        int tail = 0;
        const int rc = detail::Stmt::tryPrepare(db, rest, &st, &tail);
        if (rc != SQLITE_OK) throwEngine(db, rc);
        offset += tail;
        if (!st) continue;  // blanks or a lone ';'
        if (first) st.bindAll(params);
        else if (sqlite3_bind_parameter_count(st.get()) > 0)
            throw RosError(err::InvalidProcedureCall, QStringLiteral("パラメータは最初の文にだけ使えます。"));
        first = false;
        while (st.step() == SQLITE_ROW) {
        }
        if (tail == 0) break;
    }
}

Value Connection::scalar(const QString& sql, const Params& params)
{
    sqlite3* db = detail::requireOpen(s_);
    detail::Stmt st(db, sql.toUtf8());
    st.bindAll(params);
    if (st.step() != SQLITE_ROW) return Value();
    return readValue(st.get(), 0, fieldTypeOf(QString::fromUtf8(sqlite3_column_decltype(st.get(), 0))));
}

namespace {

// FNV-1a over bytes, then a final mix so that the sum of many rows'
// digests keeps its spread.
quint64 fnv(quint64 h, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

quint64 mixed(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb93e7f4a7c15ULL;
    return h ^ (h >> 33);
}

}  // namespace

quint64 Connection::rowsDigest(const QString& sql)
{
    sqlite3* db = detail::requireOpen(s_);
    detail::Stmt st(db, sql.toUtf8());
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_column_count(s);
    quint64 names = 0xcbf29ce484222325ULL;
    for (int c = 0; c < n; ++c) {
        const char* name = sqlite3_column_name(s, c);
        names = fnv(names, name, name ? std::strlen(name) + 1 : 0);
    }
    // The rows are summed, so their order does not count; their number does.
    quint64 sum = mixed(names);
    quint64 rows = 0;
    while (st.step() == SQLITE_ROW) {
        quint64 h = 0xcbf29ce484222325ULL;
        for (int c = 0; c < n; ++c) {
            const unsigned char type = static_cast<unsigned char>(sqlite3_column_type(s, c));
            h = fnv(h, &type, 1);
            if (type == SQLITE_INTEGER) {
                const qint64 v = sqlite3_column_int64(s, c);
                h = fnv(h, &v, sizeof v);
            } else if (type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(s, c);
                h = fnv(h, &v, sizeof v);
            } else if (type != SQLITE_NULL) {
                const void* bytes = sqlite3_column_blob(s, c);
                const int size = sqlite3_column_bytes(s, c);
                h = fnv(h, &size, sizeof size);
                h = fnv(h, bytes, static_cast<size_t>(size));
            }
        }
        sum += mixed(h);
        ++rows;
    }
    return mixed(sum ^ rows);
}

qint64 Connection::changes() const { return isOpen() ? sqlite3_changes(s_->db) : 0; }
qint64 Connection::lastInsertRowid() const { return isOpen() ? sqlite3_last_insert_rowid(s_->db) : 0; }

void Connection::begin() { execute(QStringLiteral("BEGIN IMMEDIATE")); }
void Connection::commit() { execute(QStringLiteral("COMMIT")); }
void Connection::rollback()
{
    if (isOpen() && !sqlite3_get_autocommit(s_->db)) sqlite3_exec(s_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}
bool Connection::inTransaction() const { return isOpen() && !sqlite3_get_autocommit(s_->db); }

namespace {

// What a transaction or savepoint that the engine rolled back (and no
// failure of the file that it counted) raises; `what` names it.
RosError rolledBackEarly(const QString& what = QString())
{
    return RosError(err::Database + SQLITE_ERROR, QStringLiteral("トランザクションがデータベースによって取り消されました") +
                                                      (what.isEmpty() ? QString() : QStringLiteral("（") + what + QStringLiteral("）")) +
                                                      QStringLiteral("。"));
}

// The commit hook of a connection under an OuterTransaction: a commit
// other than its own is turned into a rollback.
int holdCommit(void* session) { return static_cast<detail::Session*>(session)->commitsHeld ? 1 : 0; }

}  // namespace

Savepoint::Savepoint(Connection& cn, const QString& name) : cn_(cn), name_(name), faults_(fileFaultCount())
{
    cn_.execute(QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint()
{
    if (done_ || !cn_.inTransaction()) return;  // released, or already rolled back by the engine
    try {
        cn_.execute(QStringLiteral("ROLLBACK TO ") + name_);
        cn_.execute(QStringLiteral("RELEASE ") + name_);
    } catch (...) {
    }
}

void Savepoint::release()
{
    // After a disk-full or input/output failure the engine may have rolled
    // the whole transaction back: the savepoint is gone, and what matters
    // is why, not that there is nothing left to release.
    if (!cn_.inTransaction()) {
        done_ = true;
        if (fileFaultCount() > faults_) throw lastFileFault();
        throw rolledBackEarly(name_);
    }
    cn_.execute(QStringLiteral("RELEASE ") + name_);
    done_ = true;
}

Transaction::Transaction(Connection& cn) : cn_(cn), faults_(fileFaultCount())
{
    if (cn_.inTransaction()) nested_.emplace(cn_, QStringLiteral("ros_tx"));
    else cn_.begin();
}

Transaction::~Transaction()
{
    if (!done_ && !nested_) cn_.rollback();
}

void Transaction::commit()
{
    if (nested_) {
        nested_->release();
    } else {
        if (!cn_.inTransaction() && fileFaultCount() > faults_) throw lastFileFault();
        cn_.commit();
    }
    done_ = true;
}

OuterTransaction::OuterTransaction(Connection& cn) : cn_(cn), session_(cn.session()), faults_(fileFaultCount())
{
    if (cn_.inTransaction())
        throw RosError(err::InvalidProcedureCall, QStringLiteral("トランザクションの途中では始められません。"));
    cn_.begin();
    session_->commitsHeld = true;
    sqlite3_commit_hook(session_->db, holdCommit, session_.get());
}

OuterTransaction::~OuterTransaction()
{
    session_->commitsHeld = false;
    if (session_->db) sqlite3_commit_hook(session_->db, nullptr, nullptr);
    if (!done_ && open()) cn_.rollback();
}

bool OuterTransaction::open() const { return cn_.session() == session_ && cn_.inTransaction(); }

void OuterTransaction::commit()
{
    if (!open()) {
        if (fileFaultCount() > faults_) throw lastFileFault();
        throw rolledBackEarly();
    }
    session_->commitsHeld = false;
    try {
        cn_.commit();
    } catch (...) {
        session_->commitsHeld = true;
        throw;
    }
    done_ = true;
}

namespace {
// True when the file opens and reads with the key on a fresh handle.
bool keyOpensFile(const QString& path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok && !key.isEmpty()) ok = sqlite3_key(db, key.constData(), static_cast<int>(key.size())) == SQLITE_OK;
    if (ok) ok = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
}  // namespace

void Connection::rekey(const QString& newKey)
{
    sqlite3* db = detail::requireOpen(s_);
    const QByteArray k = newKey.toUtf8();
    const QString what = QStringLiteral("パスワードの変更");
    detail::TakeFileFault();
    int rc = sqlite3_rekey(db, k.constData(), static_cast<int>(k.size()));
    // SQLCipher 3 reports success also for a rewrite that a full disk or an
    // input/output error stopped: the file layer tells.
    if (rc == SQLITE_OK) rc = detail::TakeFileFault();
    std::optional<RosError> failure;
    if (rc != SQLITE_OK) {
        failure = engineError(db, rc, what, FileAccess::Write);
    } else if (!s_->path.isEmpty() && s_->path != QLatin1String(":memory:") && !keyOpensFile(s_->path, k)) {
        // It also reports success when another connection's read lock kept
        // the file from being rewritten: the new key is proved on a handle
        // of its own before anyone relies on it.
        failure = RosError(err::Database + SQLITE_NOTADB,
                           QStringLiteral("パスワードの変更がファイルに書き込まれませんでした（他の接続が使用中です）。"), what);
    }
    if (!failure) return;
    // A rewrite the engine left half done (its commit failed) is rolled
    // back by the close, so that the file stays whole on its old key.
    close();
    throw *failure;
}

QString Connection::quickCheck(int* failedRc)
{
    if (failedRc) *failedRc = 0;
    sqlite3* db = detail::requireOpen(s_);
    sqlite3_stmt* st = nullptr;
    QStringList findings;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) break;
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QString line = t ? QString::fromUtf8(t) : QString();
        if (line != QLatin1String("ok")) findings << line;
        // A page the disk could not give is no finding of damage: the
        // check did not see it.
        static const QRegularExpression unread(QStringLiteral("unable to get the page\\. error code=(\\d+)"));
        const QRegularExpressionMatch m = unread.match(line);
        if (failedRc && *failedRc == 0 && m.hasMatch()) {
            const int code = m.captured(1).toInt();
            const FileFault f = fileFaultOf(code);
            if (f != FileFault::None && f != FileFault::Damaged) *failedRc = code;
        }
    }
    if (rc != SQLITE_DONE) {
        findings << faultText(rc, QString::fromUtf8(sqlite3_errmsg(db)));
        if (failedRc) *failedRc = rc;
    }
    sqlite3_finalize(st);
    return findings.join(QLatin1Char('\n')).left(500);
}

void Connection::backupTo(const QString& target, const QString& key)
{
    sqlite3* src = detail::requireOpen(s_);
    durable::Remove(target);
    sqlite3* dst = nullptr;
    const QByteArray k = key.toUtf8();
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && !k.isEmpty()) rc = sqlite3_key(dst, k.constData(), static_cast<int>(k.size()));
    if (rc == SQLITE_OK && cipherIsVersion4OrLater())
        rc = sqlite3_exec(dst, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    RosError failure(0, QString());
    if (rc != SQLITE_OK) {
        failure = engineError(dst, rc, QStringLiteral("バックアップ"), FileAccess::Write);
    } else if (sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main")) {
        do {
            rc = sqlite3_backup_step(b, 256);
        } while (rc == SQLITE_OK);
        const int finish = sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE) rc = finish;
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            failure = engineError(dst, rc, QStringLiteral("バックアップ"), FileAccess::Write);
    } else {
        failure = engineError(dst, sqlite3_errcode(dst), QStringLiteral("バックアップ"), FileAccess::Write);
    }
    sqlite3_close_v2(dst);
    if (failure.number() != 0) {
        durable::Remove(target);
        durable::Remove(target + QStringLiteral("-journal"));
        throw failure;
    }
}

void Connection::setBusyTimeout(int ms)
{
    if (s_) s_->busyMs = ms;
}
int Connection::busyTimeout() const { return s_ ? s_->busyMs : 0; }

QString Connection::tableName(const QString& name) const
{
    if (!isOpen()) return QString();
    const Value v = const_cast<Connection*>(this)->scalar(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {Value(name)});
    return v.isText() ? v.asText() : QString();
}

QString Connection::objectName(const QString& name) const
{
    if (!isOpen()) return QString();
    const Value v = const_cast<Connection*>(this)->scalar(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
        {Value(name)});
    return v.isText() ? v.asText() : QString();
}

namespace {
QStringList namesOf(const std::shared_ptr<detail::Session>& s, const char* type)
{
    QStringList r;
    sqlite3* db = detail::requireOpen(s);
    detail::Stmt st(db, QByteArrayLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    st.bind(1, Value(QString::fromLatin1(type)));
    while (st.step() == SQLITE_ROW) r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return r;
}
}  // namespace

QStringList Connection::tables() const { return namesOf(s_, "table"); }
QStringList Connection::views() const { return namesOf(s_, "view"); }

bool Connection::hasTableColumn(const QString& table, const QString& column) const
{
    if (!isOpen() || table.isEmpty()) return false;
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    // A view is no table here: the engine answers it with an error.
    return sqlite3_table_column_metadata(s_->db, "main", t.constData(), column.isEmpty() ? nullptr : c.constData(), nullptr,
                                         nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// The main schema's schema_version, through a kept statement: it changes
// with every change of the schema, whichever connection made it.
int schemaCookie(detail::Session& s)
{
    const QString sql = QStringLiteral("PRAGMA main.schema_version");
    detail::KeptStatement k = s.take(sql);
    if (!k.stmt) {
        detail::Stmt st(s.db, sql.toUtf8());
        k.stmt = st.release();
    }
    const int rc = sqlite3_step(k.stmt);
    const int cookie = rc == SQLITE_ROW ? sqlite3_column_int(k.stmt, 0) : -1;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_finalize(k.stmt);
        throwEngine(s.db, rc);
    }
    s.keep(sql, std::move(k));
    return cookie;
}

}  // namespace

quint64 Connection::schemaStamp() const
{
    if (!isOpen()) return 0;
    const int cookie = schemaCookie(*s_);
    return cookie < 0 || s_->openNumber == 0 ? 0 : (s_->openNumber << 32) | static_cast<quint32>(cookie);
}

std::vector<ColumnInfo> Connection::columns(const QString& table) const
{
    std::vector<ColumnInfo> r;
    if (!isOpen() || table.isEmpty()) return r;
    sqlite3* db = detail::requireOpen(s_);
    // The engine finds the table or view of the main database by its name
    // in any case, as objectName does, from the schema it holds in memory:
    // no read of the catalogue (no rows for a name that is not there).
    detail::Stmt st(db, (QStringLiteral("PRAGMA main.table_info(") + quoteIdent(table) + QLatin1Char(')')).toUtf8());
    auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i))); };
    while (st.step() == SQLITE_ROW) {
        ColumnInfo c;
        c.name = text(1);
        c.declType = text(2);
        c.type = fieldTypeOf(c.declType);
        c.maxLength = declaredLength(c.declType, c.type);
        c.notNull = sqlite3_column_int(st.get(), 3) != 0;
        c.defaultSql = sqlite3_column_type(st.get(), 4) == SQLITE_NULL ? QString() : text(4);
        c.primaryKey = sqlite3_column_int(st.get(), 5) != 0;
        r.push_back(c);
    }
    return r;
}

}  // namespace ros::db
