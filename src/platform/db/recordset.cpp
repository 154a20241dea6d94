/*
 * Runs a statement, copies its whole result into memory and lets the caller walk, change, add and
 * delete rows there, writing changes back to one base table by rowid. open() first tries the
 * statement kept by the session for the same text, otherwise prepares it afresh; both ways set
 * shape_ and then fill cells_, rowIds_ and rowDeleted_ through readRow(). Field f of row r is
 * cells_[r * number of fields + f], so the three arrays must grow together. Edits collect in buf_
 * and dirty_ until update() writes them, which moving also triggers. Deleted rows are only marked,
 * so positions do not shift.
 */
#include "platform/db/recordset.h"

#include "platform/db/db_error.h"
#include "platform/db/session.h"

#include <cstring>
#include <utility>

namespace ros::db {

namespace {

// The words of a statement outside quotes and comments, upper-cased, each
// with a flag telling whether "(" follows it.
struct Word {
    QString text;
    bool call = false;
};

// selectEnd receives the offset just past a leading SELECT, where withRowId() inserts its column,
// or -1 when the statement begins with another word.
std::vector<Word> wordsOf(const QString& sql, qsizetype* selectEnd)
{
    std::vector<Word> r;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    *selectEnd = -1;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted parts are skipped whole, so that the literal 'GROUP' is not taken for a keyword.
        // A doubled quote inside ends one part and starts the next, which only yields one more
        // placeholder.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n && sql[i] != close) ++i;
            ++i;
            // The placeholder also makes the list non-empty, so a SELECT after it no longer counts
            // as the leading one.
            r.push_back({QStringLiteral("\x01"), false});  // a quoted name or literal
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(sql[i] == QLatin1Char('*') && sql[i + 1] == QLatin1Char('/'))) ++i;
            i += 2;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
            Word w{sql.mid(start, i - start).toUpper(), false};
            // Spaces are passed over, so COUNT (*) is recognised as a call like COUNT(*), while a
            // column merely named count is not.
            qsizetype j = i;
            while (j < n && sql[j].isSpace()) ++j;
            w.call = j < n && sql[j] == QLatin1Char('(');
            if (r.empty() && w.text == QLatin1String("SELECT")) *selectEnd = i;
            r.push_back(w);
        } else {
            ++i;
        }
    }
    return r;
}

// The statement with the rowid added as its first column, or empty when it
// is not a plain select of rows (grouping, distinct rows, compound
// selects and aggregates have no row to write back to).
QString withRowId(const QString& sql)
{
    qsizetype selectEnd = -1;
    const std::vector<Word> words = wordsOf(sql, &selectEnd);
    if (selectEnd < 0) return QString();
    static const QStringList refused = {
        QStringLiteral("GROUP"), QStringLiteral("DISTINCT"), QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("HAVING"), QStringLiteral("WITH"), QStringLiteral("VALUES")};
    static const QStringList aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                           QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("TOTAL"),
                                           QStringLiteral("GROUP_CONCAT")};
    // Words are tested at every depth, so a GROUP inside a subquery also refuses the statement.
    // The rows can still be read then, but not written back.
    for (const Word& w : words) {
        if (refused.contains(w.text)) return QString();
        if (w.call && aggregates.contains(w.text)) return QString();
    }
    // SELECT a FROM t becomes SELECT rowid AS, the alias, a comma and then the untouched rest.
    // Whether the engine accepts a rowid at this place is found out when open() prepares the text.
    return sql.left(selectEnd) + QStringLiteral(" rowid AS ") + QLatin1String(kRowIdAlias) + QLatin1Char(',') +
           sql.mid(selectEnd);
}

QString textOf(const char* p) { return p ? QString::fromUtf8(p) : QString(); }

[[noreturn]] void notUpdatable(const QString& why)
{
    throw RosError(dberr::NotUpdatable, QStringLiteral("現在のレコードセットは更新をサポートしていません。") + why);
}

// The raw text of a column's name, declared type, table and column as the
// engine gives them; a null pointer (an expression) is kept apart from an
// empty text.
QByteArray rawOf(const char* p) { return p ? QByteArray(p) : QByteArray(); }
// Compares with the engine's pointer directly and makes no copy, since RowShape::sameAs() does
// this four times for each column.
bool sameRaw(const QByteArray& kept, const char* p)
{
    if (!p) return kept.isNull();
    return !kept.isNull() && std::strcmp(kept.constData(), p) == 0;
}

// One empty shape shared by all recordsets that hold nothing, so that shape_ can be followed
// without a null test.
const std::shared_ptr<const detail::RowShape>& noShape()
{
    static const std::shared_ptr<const detail::RowShape> empty = std::make_shared<detail::RowShape>();
    return empty;
}

// The column that carries the base table's rowid under the alias, or -1.
int aliasColumn(sqlite3_stmt* s)
{
    // Name and origin must both match: an expression that was merely given the alias has no origin
    // column and is not taken for a row key.
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        if (QString::fromUtf8(sqlite3_column_name(s, i)).compare(QLatin1String(kRowIdAlias), Qt::CaseInsensitive) == 0 &&
            textOf(sqlite3_column_origin_name(s, i)).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The shape of a prepared statement's columns, writes going to base (empty:
// none) through the alias column.
std::shared_ptr<detail::RowShape> shapeOf(sqlite3_stmt* s, int alias, const QString& base)
{
    auto shape = std::make_shared<detail::RowShape>();
    const int ncol = sqlite3_column_count(s);
    shape->alias = alias;
    shape->base = base;
    shape->columns = ncol;
    // Four entries for each column, in the order name, declared type, table, origin column.
    // RowShape::sameAs() relies on this order and on the alias column being included.
    shape->origin.reserve(static_cast<size_t>(ncol) * 4);
    // Declared types repeat across the columns: each is read once.
    QHash<QByteArray, std::pair<FieldType, int>> kinds;
    for (int i = 0; i < ncol; ++i) {
        const char* name = sqlite3_column_name(s, i);
        const char* decl = sqlite3_column_decltype(s, i);
        const char* table = sqlite3_column_table_name(s, i);
        const char* column = sqlite3_column_origin_name(s, i);
        shape->origin.push_back(rawOf(name));
        shape->origin.push_back(rawOf(decl));
        shape->origin.push_back(rawOf(table));
        shape->origin.push_back(rawOf(column));
        // The alias column is not a field, so field numbers and statement columns can differ, and
        // colOf maps one to the other. With the alias in column 0, field 0 is column 1.
        if (i == alias) continue;
        Field f;
        f.name = textOf(name);
        f.declType = textOf(decl);
        const QByteArray declRaw = rawOf(decl);
        auto kind = kinds.constFind(declRaw);
        if (kind == kinds.constEnd())
            kind = kinds.insert(declRaw, {fieldTypeOf(f.declType), declaredLength(f.declType)});
        f.type = kind->first;
        f.maxLength = kind->second;
        f.table = textOf(table);
        f.column = textOf(column);
        // Only a field taken straight from a column of the base table can be written: an
        // expression has no origin column, and a joined table has another name. The rowid is
        // excluded because it is the key of the row.
        f.writable = !base.isEmpty() && !f.column.isEmpty() && f.table.compare(base, Qt::CaseInsensitive) == 0 &&
                     f.column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0;
        const QString key = f.name.toLower();
        // The first of several columns with the same name wins. For columns Name and NAME both
        // exact spellings are entered in asNamed, and both lead to the first one, as byName does.
        if (!shape->byName.contains(key)) shape->byName.insert(key, static_cast<int>(shape->fields.size()));
        if (!shape->asNamed.contains(f.name)) shape->asNamed.insert(f.name, shape->byName.value(key));
        shape->fields.push_back(std::move(f));
        shape->colOf.push_back(i);
    }
    return shape;
}

}  // namespace

namespace detail {

bool RowShape::sameAs(sqlite3_stmt* st) const
{
    // The count is compared first because origin holds entries for exactly that many columns.
    if (sqlite3_column_count(st) != columns) return false;
    for (int i = 0; i < columns; ++i) {
        const QByteArray* o = origin.data() + static_cast<size_t>(i) * 4;
        if (!sameRaw(o[0], sqlite3_column_name(st, i)) || !sameRaw(o[1], sqlite3_column_decltype(st, i)) ||
            !sameRaw(o[2], sqlite3_column_table_name(st, i)) || !sameRaw(o[3], sqlite3_column_origin_name(st, i)))
            return false;
    }
    return true;
}

}  // namespace detail

Recordset::Recordset() : shape_(noShape()) {}
Recordset::~Recordset() = default;
// The source is closed at the end, since its copied plain members, such as open_ and pos_, would
// still describe rows that have moved away. lifetime_ is not taken over: it belongs to the object,
// not to its rows.
Recordset::Recordset(Recordset&& o) noexcept
    : session_(std::move(o.session_)), sql_(std::move(o.sql_)), open_(o.open_), lock_(o.lock_), cursor_(o.cursor_),
      shape_(std::exchange(o.shape_, noShape())), baseTable_(std::move(o.baseTable_)),
      readOnlyWhy_(std::move(o.readOnlyWhy_)), cells_(std::move(o.cells_)), rowIds_(std::move(o.rowIds_)),
      rowDeleted_(std::move(o.rowDeleted_)), live_(o.live_), pos_(o.pos_), mode_(o.mode_), buf_(std::move(o.buf_)),
      dirty_(std::move(o.dirty_))
{
    o.close();
}
Recordset& Recordset::operator=(Recordset&& o) noexcept
{
    // Without this test, assigning a recordset to itself would end in close() and lose its rows.
    // Edits pending in the target are dropped, not written.
    if (this != &o) {
        session_ = std::move(o.session_);
        sql_ = std::move(o.sql_);
        open_ = o.open_;
        lock_ = o.lock_;
        cursor_ = o.cursor_;
        shape_ = std::exchange(o.shape_, noShape());
        baseTable_ = std::move(o.baseTable_);
        readOnlyWhy_ = std::move(o.readOnlyWhy_);
        cells_ = std::move(o.cells_);
        rowIds_ = std::move(o.rowIds_);
        rowDeleted_ = std::move(o.rowDeleted_);
        live_ = o.live_;
        pos_ = o.pos_;
        mode_ = o.mode_;
        buf_ = std::move(o.buf_);
        dirty_ = std::move(o.dirty_);
        o.close();
    }
    return *this;
}

// A read-only statement run before is run again as it was kept: the rows
// are read when its columns still make the shape they made last time (the
// engine prepares a statement again after a schema change), else the shape
// is taken afresh. False, with nothing read, when there is no kept
// statement, it fails (the fresh path then reports the failure as always),
// or writes need the rowid added to the statement.
bool Recordset::openCached(const std::shared_ptr<detail::Session>& session, const QString& sql, const Params& params,
                           LockType lock)
{
    detail::KeptStatement k = session->take(sql);
    if (!k.stmt) return false;
    // Passes k back to the session on each way out, exceptions included, in the state it has by
    // then: possibly with a new shape, or with a null statement.
    struct Keep {
        detail::Session* session;
        const QString& sql;
        detail::KeptStatement& k;
        ~Keep() { session->keep(sql, std::move(k)); }
    } keep{session.get(), sql, k};
    sqlite3_stmt* s = k.stmt;
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(s)) return false;
    // The columns' kinds play no part in binding parameters, so a date takes the form its value
    // calls for: at midnight a date alone, otherwise with its time.
    for (int i = 0; i < static_cast<int>(params.size()); ++i)
        if (bindValue(s, i + 1, params[static_cast<size_t>(i)]) != SQLITE_OK) return false;
    // The first step has to come before the shapes are compared, because it is here that the
    // engine notices a schema change and prepares the statement again.
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // As a fresh statement would end: the lock was waited for once.
            sqlite3* db = sqlite3_db_handle(s);
            sqlite3_reset(s);
            throwEngine(db, rc, QString(), statementAccess(s));
        }
        sqlite3_reset(s);
        // The pointer is set to null as the statement is finalised, so that Keep does not hand a
        // dead statement back.
        sqlite3_finalize(std::exchange(k.stmt, nullptr));
        return false;
    }
    if (!k.shape->sameAs(s)) {
        const int alias = aliasColumn(s);
        k.shape = shapeOf(s, alias, alias >= 0 ? textOf(sqlite3_column_table_name(s, alias)) : QString());
    }
    // Nothing has been stored in this object so far, so returning false leaves nothing to undo.
    if (lock == LockType::Optimistic && k.shape->alias < 0) return false;
    shape_ = k.shape;
    try {
        while (rc == SQLITE_ROW) {
            readRow(s);
            rc = sqlite3_step(s);
        }
        if (rc != SQLITE_DONE) {
            sqlite3* db = sqlite3_db_handle(s);
            sqlite3_reset(s);
            throwEngine(db, rc, QString(), statementAccess(s));
        }
    } catch (...) {
        // Rows read before the failure are removed, so the caller never sees part of a result.
        close();
        throw;
    }
    return true;
}

void Recordset::open(const Connection& cn, const QString& sql, const Params& params, LockType lock, CursorType cursor)
{
    // Drops the previous result together with an edit still pending, which is not written.
    close();
    std::shared_ptr<detail::Session> session = cn.session();
    detail::requireOpen(session);
    if (openCached(session, sql, params, lock)) {
        // No reason text is needed on this way: for a read-only lock readOnlyReason() answers
        // before it looks at it, and an optimistic open gets here only when the shape has an alias
        // column.
        finishOpen(std::move(session), sql, lock, cursor, shape_->base, QString());
        return;
    }
    close();
    sqlite3* db = detail::requireOpen(session);
    detail::Stmt st(db, sql.toUtf8());
    st.bindAll(params);
    // The recordset stays closed after such a statement, so a later move or read throws.
    if (sqlite3_column_count(st.get()) == 0) {
        // An action statement: run it, nothing to hold.
        while (st.step() == SQLITE_ROW) {
        }
        return;
    }

    // Where writes go: the alias column names the base table; otherwise a
    // plain select of one table gets its rowid added.
    QString base;
    QString why;
    int alias = aliasColumn(st.get());
    bool added = false;
    if (alias < 0 && lock == LockType::Optimistic) {
        const QString injected = withRowId(sql);
        detail::Stmt st2;
        // Preparing is the real test: where the engine cannot resolve the added rowid, st stays in
        // use and the rows are read without a key.
        if (!injected.isEmpty() && detail::Stmt::tryPrepare(db, injected.toUtf8(), &st2) == SQLITE_OK) {
            const QString t = textOf(sqlite3_column_table_name(st2.get(), 0));
            // All columns must come from the table that supplied the rowid. An expression has no
            // table name and is allowed, but a single column of another table gives up the
            // attempt.
            bool oneTable = !t.isEmpty() &&
                            textOf(sqlite3_column_origin_name(st2.get(), 0)).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
            for (int i = 1; oneTable && i < sqlite3_column_count(st2.get()); ++i) {
                const QString ti = textOf(sqlite3_column_table_name(st2.get(), i));
                if (!ti.isEmpty() && ti.compare(t, Qt::CaseInsensitive) != 0) oneTable = false;
            }
            if (oneTable) {
                // The parameters were bound to the statement being replaced, so the new one needs
                // them again.
                st2.bindAll(params);
                st = std::move(st2);
                alias = 0;
                added = true;
            }
        }
        if (alias < 0)
            why = QStringLiteral("（書き戻す基本テーブルの行を決められません: ビューや結合では基本テーブルの rowid を ") +
                  QLatin1String(kRowIdAlias) + QStringLiteral(" として選択してください）");
    }
    if (alias >= 0) base = textOf(sqlite3_column_table_name(st.get(), alias));

    sqlite3_stmt* s = st.get();
    std::shared_ptr<const detail::RowShape> shape = shapeOf(s, alias, base);
    // Must be set before the first row is read, as readRow() takes the fields and their columns
    // from shape_.
    shape_ = shape;
    while (st.step() == SQLITE_ROW) readRow(s);
    // The statement as written (not one with the rowid added) is kept for
    // the next open of the same text.
    if (!added) session->keep(sql, detail::KeptStatement{st.release(), shape, 0});
    // Comes last because it moves session away and counts the rows that have been read.
    finishOpen(std::move(session), sql, lock, cursor, base, why);
}

void Recordset::finishOpen(std::shared_ptr<detail::Session> session, const QString& sql, LockType lock,
                           CursorType cursor, const QString& base, const QString& why)
{
    session_ = std::move(session);
    sql_ = sql;
    lock_ = lock;
    cursor_ = cursor;
    baseTable_ = base;
    readOnlyWhy_ = why;
    live_ = static_cast<qint64>(rowDeleted_.size());
    open_ = true;
    // For an empty result this is no row either: live_ is 0, so bof() and eof() are both true.
    pos_ = 0;
}

void Recordset::readRow(sqlite3_stmt* st)
{
    const std::vector<Field>& fs = shape_->fields;
    const int* col = shape_->colOf.data();
    for (size_t f = 0; f < fs.size(); ++f) cells_.push_back(readValue(st, col[f], fs[f].type));
    // The 0 is a filler for a shape without an alias column; no base table is known then.
    rowIds_.push_back(shape_->alias >= 0 ? sqlite3_column_int64(st, shape_->alias) : 0);
    rowDeleted_.push_back(0);
}

// Only the expiry of the token matters, not its content: whoever holds the weak pointer can tell
// that this object is gone. It is made at the first request, and close() does not end it.
std::weak_ptr<const void> Recordset::lifetime() const
{
    if (!lifetime_) lifetime_ = std::make_shared<const char>('\0');
    return lifetime_;
}

// Also brings a moved-from object back to a defined empty state, so it sets the members without
// relying on what they held.
void Recordset::close()
{
    open_ = false;
    session_.reset();
    sql_.clear();
    shape_ = noShape();
    baseTable_.clear();
    readOnlyWhy_.clear();
    cells_.clear();
    rowIds_.clear();
    rowDeleted_.clear();
    live_ = 0;
    pos_ = -1;
    mode_ = EditMode::None;
    buf_.clear();
    dirty_.clear();
}

void Recordset::requireOpen() const
{
    if (!open_) throwObjectClosed();
}

void Recordset::requireCurrent() const
{
    requireOpen();
    // A row being added counts as current although pos_ still points at the row that was current
    // before.
    if (mode_ == EditMode::Add) return;
    if (pos_ < 0 || pos_ >= rows() || rowDeleted_[static_cast<size_t>(pos_)]) throwNoCurrentRecord();
}

// live_ decides here and not rows(): once all rows have been deleted, bof() and eof() are both
// true wherever pos_ is.
bool Recordset::bof() const { return !open_ || live_ == 0 || pos_ < 0; }
bool Recordset::eof() const { return !open_ || live_ == 0 || pos_ >= rows(); }

qint64 Recordset::recordCount() const
{
    requireOpen();
    // A forward-only recordset answers -1 although its rows are all in memory.
    return cursor_ == CursorType::ForwardOnly ? -1 : live_;
}

int Recordset::nextLive(int from) const
{
    // Returns from itself when that row is live, and rows(), the position past the end, when no
    // live row follows.
    int i = from;
    while (i < rows() && rowDeleted_[static_cast<size_t>(i)]) ++i;
    return i;
}

int Recordset::prevLive(int from) const
{
    // The counterpart going backwards; -1, the position before the first row, when none is left.
    int i = from;
    while (i >= 0 && rowDeleted_[static_cast<size_t>(i)]) --i;
    return i;
}

void Recordset::commitPending()
{
    // Has to run before the position changes, since update() writes to the row at pos_. When the
    // write throws, the move does not take place.
    if (mode_ != EditMode::None) update();
}

void Recordset::moveFirst()
{
    requireOpen();
    commitPending();
    pos_ = nextLive(0);
}

void Recordset::moveNext()
{
    requireOpen();
    commitPending();
    // Tested after the commit, because writing a newly added row moves pos_ onto it.
    if (eof()) throwNoCurrentRecord();
    // With rows 0, 1 and 2 and row 1 deleted, a move from 0 lands on 2, and the next one on 3,
    // where eof() is true.
    pos_ = nextLive(pos_ + 1);
}

void Recordset::movePrevious()
{
    requireOpen();
    commitPending();
    if (bof()) throwNoCurrentRecord();
    pos_ = prevLive(pos_ - 1);
}

void Recordset::moveLast()
{
    requireOpen();
    commitPending();
    pos_ = live_ > 0 ? prevLive(rows() - 1) : rows();
}

void Recordset::setPosition(int row)
{
    requireOpen();
    commitPending();
    // Allowed are -1, before the first row, up to rows(), past the last. Deleted rows are not
    // skipped here; on one of them value() throws as if there were no current record.
    pos_ = qBound(-1, row, rows());
}

const Field& Recordset::field(int i) const
{
    if (i < 0 || i >= fieldCount()) throwItemNotFound(QString::number(i));
    return fields()[static_cast<size_t>(i)];
}

int Recordset::fieldIndex(const QString& name) const
{
    // Callers mostly spell a name as the statement does: that needs no
    // lower-cased copy.
    const auto it = shape_->asNamed.constFind(name);
    if (it != shape_->asNamed.constEnd()) return it.value();
    // Other spellings are found without regard to case. An unknown name gives -1, which value()
    // and setValue() turn into an error.
    return shape_->byName.value(name.toLower(), -1);
}

Value Recordset::value(int i) const
{
    requireCurrent();
    if (i < 0 || i >= fieldCount()) throwItemNotFound(QString::number(i));
    // During an edit, reads come from the buffer, so a value is seen as soon as it is set. In a
    // new row a field not set yet reads as Null.
    if (mode_ != EditMode::None) return buf_[static_cast<size_t>(i)];
    return cell(pos_, i);
}

Value Recordset::value(const QString& name) const
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0) throwItemNotFound(name);
    return value(i);
}

QString Recordset::readOnlyReason() const
{
    if (!open_) return QStringLiteral("閉じています。");
    // Tested before the base table, because open() works out a reason only for an optimistic lock
    // and leaves readOnlyWhy_ empty otherwise.
    if (lock_ == LockType::ReadOnly) return QStringLiteral("読み取り専用で開かれています。");
    if (baseTable_.isEmpty()) return readOnlyWhy_;
    return QString();
}

void Recordset::requireWritable(int i) const
{
    requireOpen();
    if (i < 0 || i >= fieldCount()) throwItemNotFound(QString::number(i));
    if (!isUpdatable()) notUpdatable(readOnlyReason());
    const Field& f = fields()[static_cast<size_t>(i)];
    if (!f.writable)
        notUpdatable(QStringLiteral("（フィールド '%1' は %2 の列ではないため更新できません）").arg(f.name, baseTable_));
}

void Recordset::setValue(int i, const Value& v)
{
    requireWritable(i);
    const Field& f = fields()[static_cast<size_t>(i)];
    // Converted before the edit begins, so a refused value throws without starting an edit or
    // changing the buffer.
    Value n = normalise(v, f.type, f.maxLength, f.name);
    if (mode_ == EditMode::None) {
        requireCurrent();
        const size_t nf = fields().size();
        // The buffer starts as a copy of the current row: with 3 fields and pos_ 2, these are
        // cells 6, 7 and 8.
        buf_.assign(cells_.begin() + static_cast<qsizetype>(static_cast<size_t>(pos_) * nf),
                    cells_.begin() + static_cast<qsizetype>(static_cast<size_t>(pos_ + 1) * nf));
        dirty_.assign(nf, 0);
        mode_ = EditMode::Edit;
    }
    buf_[static_cast<size_t>(i)] = std::move(n);
    // update() writes only marked fields, so columns not set here keep what the table holds by
    // then, even if it differs from the copy in memory.
    dirty_[static_cast<size_t>(i)] = 1;
}

void Recordset::setValue(const QString& name, const Value& v)
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0) throwItemNotFound(name);
    setValue(i, v);
}

void Recordset::addNew()
{
    requireOpen();
    if (!isUpdatable()) notUpdatable(readOnlyReason());
    // An edit or new row still pending is written first. pos_ stays where it is until update()
    // appends the row, so cancelUpdate() leaves the caller on the old one.
    commitPending();
    buf_.assign(fields().size(), Value::null());
    dirty_.assign(fields().size(), 0);
    mode_ = EditMode::Add;
}

void Recordset::cancelUpdate()
{
    mode_ = EditMode::None;
    buf_.clear();
    dirty_.clear();
}

void Recordset::update()
{
    requireOpen();
    if (mode_ == EditMode::None) return;
    sqlite3* db = detail::requireOpen(session_);
    const QString table = quoteIdent(baseTable_);
    std::vector<int> cols;
    for (size_t i = 0; i < dirty_.size(); ++i)
        if (dirty_[i]) cols.push_back(static_cast<int>(i));

    if (mode_ == EditMode::Edit) {
        if (cols.empty()) {
            cancelUpdate();
            return;
        }
        // Uses the table's own column names, not the field names, which may be aliases of the
        // select. For columns a and b it sets "a" = ?, "b" = ? and then asks for the rowid.
        QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        for (size_t k = 0; k < cols.size(); ++k)
            sql += (k ? QStringLiteral(", ") : QString()) + quoteIdent(fields()[static_cast<size_t>(cols[k])].column) +
                   QStringLiteral(" = ?");
        sql += QStringLiteral(" WHERE rowid = ?");
        detail::Stmt st(db, sql.toUtf8());
        // Parameters count from 1 and follow the order of cols, as the SET list does. After the
        // loop p is the rowid's number: 3 when two columns are written.
        int p = 1;
        for (int c : cols) st.bind(p++, buf_[static_cast<size_t>(c)], fields()[static_cast<size_t>(c)].type);
        const qint64 rowid = rowIds_[static_cast<size_t>(pos_)];
        st.bind(p, Value(static_cast<long long>(rowid)));
        st.step();
        // No changed row means that the rowid is no longer in the table. The buffer is not cleared
        // at this point, so the edit stays pending until cancelUpdate() or deleteCurrent()
        // discards it.
        if (sqlite3_changes(db) == 0)
            throw RosError(dberr::RecordDeleted, QStringLiteral("レコードは削除されています。（%1）").arg(baseTable_));
        const size_t nf = fields().size();
        // Copied before refreshRow() overwrites the fields of the base table; expressions and
        // joined columns, which it does not read, keep their earlier values.
        for (size_t f = 0; f < nf; ++f) cells_[static_cast<size_t>(pos_) * nf + f] = buf_[f];
        cancelUpdate();
        refreshRow(pos_, rowid);
        return;
    }

    // A new row.
    QString sql = QStringLiteral("INSERT INTO ") + table;
    // SQL has no INSERT with an empty column list, so a row without a single set field needs this
    // form.
    if (cols.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        // Fields that were not set are left out altogether, so the table's defaults apply; naming
        // them with the buffer's Null would store NULL instead.
        QString names, marks;
        for (size_t k = 0; k < cols.size(); ++k) {
            names += (k ? QStringLiteral(", ") : QString()) + quoteIdent(fields()[static_cast<size_t>(cols[k])].column);
            marks += k ? QStringLiteral(", ?") : QStringLiteral("?");
        }
        sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    }
    detail::Stmt st(db, sql.toUtf8());
    int p = 1;
    for (int c : cols) st.bind(p++, buf_[static_cast<size_t>(c)], fields()[static_cast<size_t>(c)].type);
    st.step();
    // Read directly after the insert, before another insert on the same connection can replace it.
    const qint64 rowid = sqlite3_last_insert_rowid(db);
    for (const Value& v : buf_) cells_.push_back(v);
    rowIds_.push_back(rowid);
    rowDeleted_.push_back(0);
    ++live_;
    // The new row goes to the end, whatever order the statement asked for, and becomes the current
    // one.
    pos_ = rows() - 1;
    cancelUpdate();
    refreshRow(pos_, rowid);
}

// Read back what the base table now holds (defaults, the engine's own
// conversions) into the fields that come from it.
void Recordset::refreshRow(int row, qint64 rowid)
{
    sqlite3* db = detail::requireOpen(session_);
    QString sql = QStringLiteral("SELECT ");
    std::vector<int> idx;
    for (size_t f = 0; f < fields().size(); ++f) {
        if (!fields()[f].writable) continue;
        sql += (idx.empty() ? QString() : QStringLiteral(", ")) + quoteIdent(fields()[f].column);
        // Column k of this select fills field idx[k]: if only fields 0 and 2 are writable, column
        // 1 goes to field 2.
        idx.push_back(static_cast<int>(f));
    }
    if (idx.empty()) return;
    sql += QStringLiteral(" FROM ") + quoteIdent(baseTable_) + QStringLiteral(" WHERE rowid = ?");
    detail::Stmt st(db, sql.toUtf8());
    st.bind(1, Value(static_cast<long long>(rowid)));
    // If the row is not found again, the values copied from the buffer stay in place.
    if (st.step() != SQLITE_ROW) return;
    const size_t nf = fields().size();
    for (size_t k = 0; k < idx.size(); ++k) {
        const size_t f = static_cast<size_t>(idx[k]);
        cells_[static_cast<size_t>(row) * nf + f] = readValue(st.get(), static_cast<int>(k), fields()[f].type);
    }
}

void Recordset::deleteCurrent()
{
    requireOpen();
    // A row being added is not in the table yet, so dropping the buffer is enough, and the earlier
    // current row is left alone.
    if (mode_ == EditMode::Add) {
        cancelUpdate();
        return;
    }
    if (!isUpdatable()) notUpdatable(readOnlyReason());
    requireCurrent();
    // Discards a pending edit of this row; otherwise the next move would try to write it to a row
    // that is gone.
    cancelUpdate();
    sqlite3* db = detail::requireOpen(session_);
    detail::Stmt st(db, (QStringLiteral("DELETE FROM ") + quoteIdent(baseTable_) + QStringLiteral(" WHERE rowid = ?")).toUtf8());
    st.bind(1, Value(static_cast<long long>(rowIds_[static_cast<size_t>(pos_)])));
    st.step();
    // The cells stay where they are and pos_ remains on the deleted row. Reading a value there
    // throws, and moveNext() goes on to the next live row, if one is left.
    rowDeleted_[static_cast<size_t>(pos_)] = 1;
    --live_;
}

}  // namespace ros::db
