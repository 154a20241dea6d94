/*
 * Carries out the maintenance commands on the tables of the open database: resetting one table or
 * all of them, importing tables or one member's shifts from another file, and deleting shifts. An
 * import first settles the source with PrepareImportSource; its path, key and Access flag then go
 * to the reading functions, which load a table whole into memory before it is written. Writes of
 * more than one statement run in a savepoint or transaction, so a failure part way leaves the
 * tables as they were. Sheet, flags and work arrays are brought into line separately from the
 * database writes.
 */
#include "maintenance/table_maintenance.h"

#include "common/text_utils.h"
#include "common/logs.h"
#include "common/state.h"
#include "maintenance/backup.h"
#include "maintenance/save_question.h"
#include "maintenance/snapshots.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/access_reader.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/schema_ops.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ros {

namespace {

const QString kFormName = QStringLiteral("frm保守");

// The catalogue's spelling of a table of the database in use; a RosError
// for a name that is none (the list's names are data of the file).
QString knownTable(db::Connection& cn, const QString& table)
{
    // The name comes from T_TableList and is put into SQL text, so it is looked up in the
    // catalogue first. SQLite's own sqlite_ tables are refused like names that are not there.
    const QString name = cn.tableName(table);
    if (name.isEmpty() || name.startsWith(QLatin1String("sqlite_")))
        throw RosError(err::Database, QStringLiteral("テーブル %1 がありません。").arg(table));
    return name;
}

// The value "クリア" gives a field of the kind.
Value clearedValue(db::FieldType t)
{
    switch (t) {
    case db::FieldType::YesNo: return Value(false);
    case db::FieldType::Text: return Value(QString());
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time: return Value(QDateTime(baseDate(), QTime(0, 0)));
    default: return Value(0);
    }
}

// Runs inside the caller's savepoint and raises on failure. A type other than the two tested here
// changes nothing and is no error.
void initTableOn(db::Connection& cn, const QString& table, const QString& type)
{
    if (type == QStringLiteral("レコード削除")) {
        const QString name = knownTable(cn, table);
        cn.execute(QStringLiteral("DELETE FROM ") + db::quoteIdent(name));
    } else if (type == QStringLiteral("クリア")) {
        const QString name = knownTable(cn, table);
        const std::vector<db::ColumnInfo> cols = cn.columns(name);
        // The first column is left as it is, so a table with fewer than two columns has nothing to
        // clear; going on would build an UPDATE with an empty SET list.
        if (cols.size() < 2) return;
        QStringList sets;
        db::Params params;
        for (size_t i = 1; i < cols.size(); ++i) {
            // The number is taken before the value is pushed, so marks and params stay in step:
            // columns ID, A, B give "A" = ?1, "B" = ?2.
            sets << db::quoteIdent(cols[i].name) + QStringLiteral(" = ?") + QString::number(params.size() + 1);
            params.push_back(clearedValue(cols[i].type));
        }
        cn.execute(QStringLiteral("UPDATE ") + db::quoteIdent(name) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")),
                   params);
    }
}

// A text column of an Access file: Jet4 keeps two bytes per character.
QString accessDeclType(const db::AccessColumn& c)
{
    switch (c.type) {
    // A size of 100 bytes gives text(50). The lower bound of 1 keeps a size of 0 or 1 from
    // declaring text(0).
    case db::jet::Text: return QStringLiteral("text(%1)").arg(std::max(1, c.size / 2));
    case db::jet::Bool: return QStringLiteral("YesNo");
    case db::jet::Byte:
    case db::jet::Integer:
    case db::jet::Long: return QStringLiteral("int");
    case db::jet::Single:
    case db::jet::Double:
    case db::jet::Money: return QStringLiteral("double");
    case db::jet::DateTime: return QStringLiteral("date");
    case db::jet::Memo: return QStringLiteral("LONGTEXT");
    default: return QStringLiteral("LONGTEXT");
    }
}

// A declared type read from another database, used in our CREATE TABLE
// only when it is a plain type name with an optional length.
QString safeDeclType(const QString& t)
{
    // "text(50)" and "decimal(10, 2)" pass; a type with a quote, a semicolon or text after the
    // closing bracket does not. The refused type comes back empty, and writeTable then makes the
    // column without a type.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]{0,30}(\\(\\s*\\d{1,5}(\\s*,\\s*\\d{1,5})?\\s*\\))?$"));
    return plain.match(t.trimmed()).hasMatch() ? t.trimmed() : QString();
}

// A table read whole from the source, ready to be written.
struct SourceTable {
    // names and types run in parallel, and each row holds its values in the same column order;
    // writeTable relies on both.
    QStringList names;
    QStringList types;
    std::vector<std::vector<Value>> rows;
};

db::Connection openSource(const ImportSource& s)
{
    db::Connection cn;
    const db::OpenResult r = cn.open(s.path, s.key, db::OpenMode::ReadOnly);
    if (!r.ok()) throw OpenError(r);
    return cn;
}

// Returns false with the reason in *error, so error must not be null here; the public functions
// put a dummy in its place. After a failure out may be partly filled and is not to be used.
bool readSourceTable(const ImportSource& s, const QString& table, SourceTable& out, QString* error)
{
    out = SourceTable{};
    try {
        if (s.access) {
            db::AccessTable t;
            if (!db::AccessReader().table(s.path, table, t, error)) return false;
            for (const db::AccessColumn& c : t.columns) {
                out.names << c.name;
                out.types << accessDeclType(c);
            }
            out.rows = std::move(t.rows);
            return true;
        }
        db::Connection cn = openSource(s);
        const QString name = cn.tableName(table);
        if (name.isEmpty()) {
            *error = QStringLiteral("テーブル %1 がありません。").arg(table);
            return false;
        }
        for (const db::ColumnInfo& c : cn.columns(name)) {
            out.names << c.name;
            out.types << safeDeclType(c.declType);
        }
        db::Recordset rs;
        // The rows are later inserted by position, so the order of SELECT * has to be that of the
        // columns gathered above.
        rs.open(cn, QStringLiteral("SELECT * FROM ") + db::quoteIdent(name));
        for (int r = 0; r < rs.rows(); ++r) {
            std::vector<Value> row;
            for (int c = 0; c < rs.fieldCount(); ++c) row.push_back(rs.cell(r, c));
            out.rows.push_back(std::move(row));
        }
        return true;
    } catch (const RosError& e) {
        *error = e.text();
        return false;
    }
}

// Drop the table (when there is one) and make it anew from the source's
// columns and rows, inside the caller's transaction.
void writeTable(db::Connection& cn, const QString& table, const SourceTable& t)
{
    const QString existing = cn.tableName(table);
    // A table already there keeps its own spelling, whatever the spelling asked for; only a new
    // one takes the name as given.
    const QString name = existing.isEmpty() ? table : existing;
    if (!existing.isEmpty()) cn.execute(QStringLiteral("DROP TABLE ") + db::quoteIdent(existing));
    QStringList cols;
    for (qsizetype i = 0; i < t.names.size(); ++i)
        cols << (db::quoteIdent(t.names[i]) + (t.types[i].isEmpty() ? QString() : u' ' + t.types[i]));
    // Only column names and types go into the statement, so keys, defaults and indexes of the
    // dropped table are not made again.
    cn.execute(QStringLiteral("CREATE TABLE ") + db::quoteIdent(name) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
               u')');
    // Three columns give ?1, ?2, ?3. The INSERT names no columns, so each row must hold exactly
    // one value per column.
    QStringList marks;
    for (qsizetype i = 0; i < t.names.size(); ++i) marks << QStringLiteral("?") + QString::number(i + 1);
    const QString insert = QStringLiteral("INSERT INTO ") + db::quoteIdent(name) + QStringLiteral(" VALUES (") +
                           marks.join(QStringLiteral(", ")) + u')';
    for (const auto& row : t.rows) cn.execute(insert, db::Params(row.begin(), row.end()));
}

// A member ID as the column holds it (a whole number when it reads as one).
Value idValue(const QString& id)
{
    // " 12 " becomes the number 12, while "A7" stays text just as it was given, untrimmed.
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? Value(n) : Value(id);
}

// The stored shifts of one member ("*": of every member).
void deleteShifts(db::Connection& cn, const QString& id)
{
    if (id == QLatin1String("*"))
        cn.execute(QStringLiteral("DELETE FROM \"T_勤務表\""));
    else
        cn.execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"ID\" = ?1"), {idValue(id)});
}

QString canonical(const QString& path)
{
    // The canonical path resolves links and "..", so two spellings of one file compare equal. It
    // is empty for a file that does not exist, hence the absolute path instead.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

}  // namespace

// Reads the list in the table's own column order and raises on failure. Null becomes an empty
// text, and short rows are padded: a table of three columns still gives five fields, the last two
// empty.
TableList LoadTableListData()
{
    db::Connection& cn = OpenedCn();
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_TableList\""));
    TableList out;
    for (int c = 0; c < rs.fieldCount(); ++c) out.headers << rs.field(c).name;
    for (int r = 0; r < rs.rows(); ++r) {
        TableListEntry e;
        for (int c = 0; c < rs.fieldCount(); ++c) {
            const Value& v = rs.cell(r, c);
            e.fields << (v.isNull() ? QString() : v.toText());
        }
        while (e.fields.size() < 5) e.fields << QString();
        out.rows.push_back(std::move(e));
    }
    return out;
}

// Returns 0 when done and -1 after telling an ordinary failure in a box. The savepoint, unlike a
// plain transaction, can also be nested in one the caller already holds.
int InitTable(const QString& table, const QString& type)
{
    try {
        db::Connection& cn = OpenedCn();
        schema::Savepoint sp(cn, QStringLiteral("init_table"));
        initTableOn(cn, table, type);
        sp.release();
        return 0;
    } catch (const RosError& e) {
        // A fault of the database's file is the caller's to tell, with its
        // step.
        if (FileFaultOf(e) != db::FileFault::None) throw;
        MsgBox(e.text(), btn::OkOnly | btn::Critical, kFormName);
        return -1;
    }
}

// The comparison is exact, case included, so pass the name as it is written in this list.
bool SheetShowsTable(const QString& table)
{
    for (const char* t : {"T_名簿", "T_グループ", "T_勤務種別表", "T_Work_予約"})
        if (table == QString::fromUtf8(t)) return true;
    return false;
}

// Discards the roster without asking, so any save question has to come before this call. With no
// workbook open only the flag is cleared.
void RosterGivesWayToImport()
{
    gApp.ShiftUnsaved = false;
    if (xlBook) RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
}

// Returns 0 when done, 1 when the planner declined and -1 on failure. silent drops the questions
// and the closing box; a failure is still told in a box unless the caller passes failure to
// receive the text.
int 全て初期化(bool silent, const MaintenanceProgress& progress, QString* failure)
{
    // The second button is the default, so pressing Enter without reading cancels the reset.
    const int okCancel = btn::OkCancel | btn::DefaultButton2 | btn::Exclamation;
    if (!silent) {
        if (!SaveQuestionBeforeReplacing()) return 1;
        if (MsgBox(QStringLiteral("全て初期化します。よろしいですか？"), okCancel, QStringLiteral("初期化")) != answer::Ok) return 1;
        if (MsgBox(QStringLiteral("本当に初期化してよろしいですね？"), okCancel, QStringLiteral("再確認")) != answer::Ok) return 1;
    }
    try {
        // The list is read into memory before anything is deleted, so the loop does not depend on
        // T_TableList while tables are being emptied.
        const TableList list = LoadTableListData();
        db::Connection& cn = OpenedCn();
        {
            schema::Savepoint sp(cn, QStringLiteral("init_all"));
            const int n = static_cast<int>(list.rows.size());
            for (int i = 0; i < n; ++i) {
                const TableListEntry& e = list.rows[static_cast<size_t>(i)];
                // The first figure is what remains after this table: three tables report 2, 1, 0.
                // Tables passed over by the next line are counted too.
                if (progress) progress(n - 1 - i, n, e.fields.value(0) + u' ' + e.table());
                if (!e.initialisable()) continue;
                initTableOn(cn, e.table(), e.initType());
            }
            設定値初期化();
            // The pattern means six digits followed by _T_, as in 200801_T_名簿. DropTable reports
            // failure by its return value; raising it here makes the whole reset roll back.
            for (const QString& t : cn.tables())
                if (LikeMatch(t, QStringLiteral("######_T_*")))
                    if (schema::DropTable(cn, t) != 0) throw RosError(err::Database, schema::lastSchemaError());
            // The month long past that an empty database holds. Nothing of
            // the month left stays: every copy went with the reset.
            ChangeDatabaseMonth(cn, LeftMonth::NoCopy, [] {
                PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), 2008);
                PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), 1);
                PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), 1);
                PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), 1);
            });
            // The creation priority the reset sets, with the reset.
            PutDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先"), 2);
            sp.release();
        }
        if (progress) progress(0, 1, QString());
    } catch (const RosError& e) {
        if (progress) progress(0, 1, QString());
        if (failure) {
            *failure = e.text();
            return -1;
        }
        MsgBox(QStringLiteral("初期化に失敗しました。データベースは初期化前のままです。") + kCrLf + kCrLf + e.text(),
               btn::OkOnly | btn::Critical, QStringLiteral("初期化失敗"));
        return -1;
    }
    // The database is committed (or, inside a caller's transaction, part
    // of it): the rest only follows it.
    確保優先初期化();
    // Memory and sheet are cleared only after the release. Done earlier, a rollback would leave
    // them empty beside a database that still holds its data.
    ClearWorkArrays();
    // The roster goes with the data it was made of: nothing is left on the
    // sheet to store (the planner was asked before the command began).
    gApp.ShiftUnsaved = false;
    if (xlBook) {
        RunMacroRetry(xlApp, gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
        for (const QString& s : {book::sDb(), book::sCmbList()}) {
            xl::Range all = xlBook->sheet(s).all();
            all.clearContents();
            all.clearFormats();
        }
        ClearAllSheetData();
    }
    if (!silent) MsgBox(QStringLiteral("初期化を完了しました。"), btn::OkOnly | btn::Information, QStringLiteral("初期化完了"));
    return 0;
}

// Gives the n-th word, counted from 0, or an empty text when there is none. A text without a space
// is returned whole whatever n is. Words are split at single spaces, so "a  b" with two spaces has
// an empty word 1 and "b" as word 2.
QString WordAt(const QString& text, int n)
{
    const QString t = text.trimmed();
    if (!t.contains(u' ')) return t;
    const QStringList words = t.split(u' ');
    return n >= 0 && n < words.size() ? words[n].trimmed() : QString();
}

// Fills source for the import functions, which may use it only after Ok. error is written only for
// Unreadable; Current and Cancelled leave it untouched.
SourceCheck PrepareImportSource(const QString& path, ImportSource& source, QString* error)
{
    source = ImportSource{};
    source.path = path;
    // Tested before any opening, because an import would otherwise drop and refill tables in the
    // very file it reads.
    if (canonical(path) == canonical(CurrentDbFile())) return SourceCheck::Current;
    if (db::HasAccessSignature(path)) {
        source.access = true;
        return SourceCheck::Ok;
    }
    // The program's own password is tried first, so the planner is asked only when that one is
    // wrong. Any other failure goes straight to Unreadable.
    db::OpenResult r = CnOpenCheck(path, gPaths.Db_Password);
    if (r.ok()) {
        source.key = gPaths.Db_Password;
        return SourceCheck::Ok;
    }
    if (r.status == db::OpenStatus::WrongPassword) {
        InputBoxRequest q;
        q.prompt = QStringLiteral("このデータベースのパスワードを入力してください。") + kCrLf + QDir::toNativeSeparators(path);
        q.title = QStringLiteral("パスワード");
        q.secret = true;
        bool cancelled = false;
        const QString key = ui().inputBox(q, &cancelled);
        if (cancelled) return SourceCheck::Cancelled;
        // There is one try with the typed password. r is overwritten, so the text reported below
        // is that of this last attempt.
        r = CnOpenCheck(path, key);
        if (r.ok()) {
            source.key = key;
            return SourceCheck::Ok;
        }
    }
    if (error) *error = OpenError(r).text();
    return SourceCheck::Unreadable;
}

// Returns 0 when the table is there and -1 when it is not, or when the source cannot be read. In
// an Access file the name must match exactly, case included.
int SourceTableExists(const ImportSource& source, const QString& table)
{
    if (source.access) {
        QStringList names;
        QString error;
        if (!db::AccessReader().tables(source.path, names, &error)) return -1;
        return names.contains(table) ? 0 : -1;
    }
    try {
        return openSource(source).hasTable(table) ? 0 : -1;
    } catch (const RosError&) {
        return -1;
    }
}

// The source is read completely before the transaction begins, so a source that cannot be read
// leaves the table here untouched.
int ImportTable(const QString& table, const ImportSource& source, QString* error)
{
    QString dummy;
    if (!error) error = &dummy;
    SourceTable t;
    if (!readSourceTable(source, table, t, error)) return -1;
    try {
        db::Connection& cn = OpenedCn();
        db::Transaction tx(cn);
        writeTable(cn, table, t);
        tx.commit();
        return 0;
    } catch (const RosError& e) {
        // A fault of the database's file is the caller's to tell, with its
        // step.
        if (FileFaultOf(e) != db::FileFault::None) throw;
        *error = e.text();
        return -1;
    }
}

// Imports all the tables or none. A table the source lacks is skipped and keeps its present
// content. Unlike ImportTable, a fault of the database's file is not raised again but returned as
// -1 with its text.
int ImportAllTables(const QStringList& tables, const ImportSource& source, const MaintenanceProgress& progress,
                    QString* error)
{
    QString dummy;
    if (!error) error = &dummy;
    // The safety copy lives while the import runs and goes on every way
    // out (the one transaction already keeps the database whole); one cut
    // off with the program is removed by the next start.
    const QString safety = TableImportSafetyFile(CurrentDbFile());
    // Declared outside the try block, so it is destroyed after the transaction inside has been
    // committed or rolled back.
    struct RemoveSafety {
        QString path;
        ~RemoveSafety()
        {
            durable::Remove(path);
            durable::Remove(path + QStringLiteral("-journal"));
        }
    } removeSafety{safety};
    try {
        db::Connection& cn = OpenedCn();
        durable::Remove(safety);
        // Copied before the transaction opens, so the copy holds the tables as they were before
        // the import.
        cn.backupTo(safety, gPaths.Db_Password);
        db::Transaction tx(cn);
        const int n = static_cast<int>(tables.size());
        for (int i = 0; i < n; ++i) {
            if (progress) progress(n - i, n, tables[i]);
            if (SourceTableExists(source, tables[i]) == -1) continue;
            SourceTable t;
            // Raised rather than returned so that the catch below also resets the progress, and
            // the tables already written in this run are rolled back.
            if (!readSourceTable(source, tables[i], t, error)) throw RosError(err::Database, *error);
            writeTable(cn, tables[i], t);
        }
        tx.commit();
    } catch (const RosError& e) {
        *error = e.text();
        if (progress) progress(0, 1, QString());
        return -1;
    }
    if (progress) progress(0, 1, QString());
    return 0;
}

// A single DELETE takes effect wholly or not at all, so no transaction is opened. An id of "*"
// empties the table for every member.
int DeleteMemberShifts(const QString& id)
{
    try {
        db::Connection& cn = OpenedCn();
        deleteShifts(cn, id);
        return 0;
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly | btn::Critical, kFormName);
        return -1;
    }
}

int ReadSourceShifts(const ImportSource& source, const QString& id, std::vector<ShiftRow>& rows, QString* error)
{
    QString dummy;
    if (!error) error = &dummy;
    rows.clear();
    SourceTable t;
    if (!readSourceTable(source, QStringLiteral("T_勤務表"), t, error)) return -1;
    // The first three columns are taken by position as ID, 日付 and 勤務No, the order in which
    // ReplaceMemberShifts writes them; further columns are ignored.
    if (t.names.size() < 3) {
        *error = QStringLiteral("T_勤務表 の列が足りません。");
        return -1;
    }
    bool wantedOk = false;
    const qint64 wanted = Value(id).toInt64(&wantedOk);
    for (const auto& r : t.rows) {
        if (id != QLatin1String("*")) {
            bool ok = false;
            // An id that is not a number matches no row, and the result is 0 with rows empty. The
            // test of ok after the comparison keeps out a row whose ID does not convert, even if
            // the value returned happens to equal wanted.
            if (!wantedOk || r[0].toInt64(&ok) != wanted || !ok) continue;
        }
        rows.push_back({r[0], r[1], r[2]});
    }
    return 0;
}

// Lists each unknown number once, in order of first appearance, with a comma after every one:
// "7,99,". An empty result means that all are known.
QString UnknownShiftNumbers(const std::vector<ShiftRow>& rows)
{
    QStringList seen;
    QString out;
    for (const ShiftRow& r : rows) {
        const QString text = r[2].isNull() ? QString() : r[2].toText();
        if (seen.contains(text)) continue;
        seen << text;
        bool ok = false;
        const qint64 no = r[2].toInt64(&ok);
        // The range is checked before the cast: 4294967297 cut to 32 bits would be 1 and could
        // pass for a known shift.
        if (!ok || no < INT32_MIN || no > INT32_MAX || ShiftAbbr(static_cast<qint32>(no)) == QLatin1String("Err"))
            out += text + u',';
    }
    return out;
}

// Deletes and inserts in one transaction, so a failed insert brings the old shifts back. The rows
// keep their own ID, which is not compared with id, so pass rows read for the same id. Empty rows
// amount to a plain delete.
int ReplaceMemberShifts(const QString& id, const std::vector<ShiftRow>& rows, QString* error)
{
    QString dummy;
    if (!error) error = &dummy;
    try {
        db::Connection& cn = OpenedCn();
        db::Transaction tx(cn);
        deleteShifts(cn, id);
        for (const ShiftRow& r : rows)
            cn.execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (?1, ?2, ?3)"),
                       {r[0], r[1], r[2]});
        tx.commit();
        return 0;
    } catch (const RosError& e) {
        *error = e.text();
        return -1;
    }
}

}  // namespace ros
