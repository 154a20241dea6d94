#include "store/schema_ops.h"

#include "platform/db/db_error.h"
#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "common/logs.h"
#include "store/schema.h"

#include <QHash>

namespace ros::schema {

using db::quoteIdent;

namespace {

QString g_lastError;

void fail(const QString& what)
{
    g_lastError = what;
    LogOut(QStringLiteral("スキーマ更新: ") + what);
}

void ok() { g_lastError.clear(); }

QString columnSql(const db::ColumnInfo& c, bool forceNotNull = false)
{
    QString d = quoteIdent(c.name);
    if (!c.declType.isEmpty()) d += QLatin1Char(' ') + c.declType;
    if (c.notNull || forceNotNull) d += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty()) d += QStringLiteral(" DEFAULT ") + c.defaultSql;
    return d;
}

// Whether `table` was made by the statement `create` alone: the same text
// in the catalogue, and no index or trigger of its own.
bool madeBy(db::Connection& cn, const QString& table, const QString& create)
{
    const Value made = cn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"), {table});
    if (!made.isText() || made.asText() != create) return false;
    return cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                                    "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL"),
                     {table})
               .toInt64() == 0;
}

QStringList indexSql(const db::Connection& cn, const QString& table)
{
    QStringList out;
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE"
                               " AND sql IS NOT NULL"),
            {table});
    for (; !rs.eof(); rs.moveNext()) out << rs.value(0).toText();
    return out;
}

QString freeTempName(const db::Connection& cn, const QString& table)
{
    for (int i = 0; i < 1000; ++i) {
        const QString n = table + QStringLiteral("_tmp%1").arg(i, 3, 10, QLatin1Char('0'));
        if (cn.objectName(n).isEmpty()) return n;
    }
    throw RosError(err::FileAlreadyExists, QStringLiteral("一時テーブル名を作れません: ") + table);
}

// Rebuild a table with the given columns and key: copy to a temporary
// table, drop, create anew, copy back, drop the copy; indexes are made
// again when asked. One savepoint: on failure nothing has changed.
int rebuild(db::Connection& cn, const QString& table, const std::vector<db::ColumnInfo>& cols,
            const QStringList& key, bool keepIndexes, const QString& purpose)
{
    const QString name = cn.tableName(table);
    if (name.isEmpty()) {
        fail(QStringLiteral("%1: テーブル %2 がありません").arg(purpose, table));
        return -1;
    }
    try {
        const std::vector<db::ColumnInfo> old = cn.columns(name);
        QStringList oldNames;
        for (const auto& c : old) oldNames << quoteIdent(c.name);
        const QStringList indexes = keepIndexes ? indexSql(cn, name) : QStringList();
        const QString tmp = freeTempName(cn, name);

        Savepoint sp(cn, QStringLiteral("ros_schema"));
        QStringList tmpCols;
        for (const auto& c : old) tmpCols << columnSql(c);
        cn.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(tmp), tmpCols.join(QStringLiteral(", "))));
        cn.execute(QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3")
                       .arg(quoteIdent(tmp), oldNames.join(QStringLiteral(", ")), quoteIdent(name)));
        cn.execute(QStringLiteral("DROP TABLE %1").arg(quoteIdent(name)));

        QStringList defs, names;
        for (const auto& c : cols) {
            const bool isKey = key.contains(c.name, Qt::CaseInsensitive);
            db::ColumnInfo d = c;
            if (!isKey && !key.isEmpty()) d.notNull = c.notNull && !c.primaryKey;
            if (key.isEmpty() && c.primaryKey) d.notNull = false;
            defs << columnSql(d, isKey);
            names << quoteIdent(c.name);
        }
        if (!key.isEmpty()) {
            QStringList k;
            for (const auto& n : key) k << quoteIdent(n);
            defs << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(QStringLiteral(", ")));
        }
        cn.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(name), defs.join(QStringLiteral(", "))));
        cn.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                       .arg(quoteIdent(name), names.join(QStringLiteral(", ")), quoteIdent(tmp)));
        for (const auto& s : indexes) cn.execute(s);
        cn.execute(QStringLiteral("DROP TABLE %1").arg(quoteIdent(tmp)));
        sp.release();
    } catch (const RosError& e) {
        fail(QStringLiteral("%1: %2 の再構築に失敗しました（変更なし）: %3").arg(purpose, table, e.text()));
        return -1;
    }
    ok();
    return 0;
}

std::vector<db::ColumnInfo> columnsOf(const db::Connection& cn, const QString& table)
{
    try {
        return cn.columns(table);
    } catch (const RosError&) {
        return {};
    }
}

QStringList primaryKeyOf(const std::vector<db::ColumnInfo>& cols)
{
    QStringList k;
    for (const auto& c : cols)
        if (c.primaryKey) k << c.name;
    return k;
}

// Name and rest of a "create table" definition.
void splitDefinition(const QString& def, QString* name, QString* rest)
{
    const QString d = def.trimmed();
    int end = 0;
    if (d.startsWith(QLatin1Char('"'))) {
        end = 1;
        while (end < d.size()) {
            if (d[end] == QLatin1Char('"')) {
                if (end + 1 < d.size() && d[end + 1] == QLatin1Char('"')) { end += 2; continue; }
                break;
            }
            ++end;
        }
        *name = d.mid(1, end - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        ++end;
    } else if (d.startsWith(QLatin1Char('['))) {
        end = static_cast<int>(d.indexOf(QLatin1Char(']')));
        if (end < 0) end = static_cast<int>(d.size());
        *name = d.mid(1, end - 1);
        ++end;
    } else {
        while (end < d.size() && !d[end].isSpace() && d[end] != QLatin1Char('(')) ++end;
        *name = d.left(end);
    }
    *rest = d.mid(end).trimmed();
}

}  // namespace

QString lastSchemaError() { return g_lastError; }

QString NameKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}

namespace {

// The column of that name in any case among the columns, as they name it.
QString columnIn(const std::vector<db::ColumnInfo>& columns, const QString& column)
{
    for (const auto& c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.name;
    return {};
}

}  // namespace

QString columnName(const db::Connection& cn, const QString& table, const QString& column)
{
    return columnIn(columnsOf(cn, table), column);
}

bool hasPrimaryKey(const db::Connection& cn, const QString& table) { return !primaryKeyOf(columnsOf(cn, table)).isEmpty(); }

bool hasIndexes(const db::Connection& cn, const QString& table)
{
    try {
        return const_cast<db::Connection&>(cn)
                   .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE"),
                           {table})
                   .toInt64() > 0;
    } catch (const RosError&) {
        return false;
    }
}

bool TableExists(const db::Connection& cn, const QString& table)
{
    try {
        return !cn.objectName(table).isEmpty();
    } catch (const RosError&) {
        return false;
    }
}

bool FieldExists(const db::Connection& cn, const QString& table, const QString& column)
{
    return !columnName(cn, table, column).isEmpty();
}

int CreateTable(db::Connection& cn, const QString& definition)
{
    QString name, rest;
    splitDefinition(definition, &name, &rest);
    if (name.isEmpty()) {
        fail(QStringLiteral("CreateTable: テーブル名がありません: ") + definition);
        return -1;
    }
    if (TableExists(cn, name)) return 1;  // read from the catalogue
    try {
        if (rest.isEmpty()) {
            const TableDef* t = findTable(name);
            if (!t) {
                fail(QStringLiteral("CreateTable: 列のないテーブルは作れません: ") + name);
                return -1;
            }
            cn.execute(createTableSql(*t));
        } else {
            cn.execute(QStringLiteral("CREATE TABLE %1 %2").arg(quoteIdent(name), rest));
        }
    } catch (const RosError& e) {
        fail(QStringLiteral("CreateTable %1: %2").arg(name, e.text()));
        return -1;
    }
    ok();
    return 0;
}

int AddField(db::Connection& cn, const QString& table, const QString& definition, const QString& colName,
             const Value& value)
{
    QString name, type;
    if (!parseColumnDef(definition, &name, &type)) {
        fail(QStringLiteral("AddField %1: 列の定義が読めません: %2").arg(table, definition));
        return -1;
    }
    const QString tname = cn.tableName(table);
    if (tname.isEmpty()) {
        fail(QStringLiteral("AddField: テーブル %1 がありません（列 %2）").arg(table, name));
        return -1;
    }
    if (FieldExists(cn, tname, name)) return 1;  // read from the catalogue
    try {
        Savepoint sp(cn, QStringLiteral("ros_schema"));
        cn.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(tname), columnDdl(name, type)));
        if (!colName.isEmpty() && !value.isEmpty()) {
            const Value v = db::normalise(value, db::fieldTypeOf(type), db::declaredLength(type), name);
            cn.execute(QStringLiteral("UPDATE %1 SET %2 = ?1").arg(quoteIdent(tname), quoteIdent(name)), {v});
        }
        sp.release();
    } catch (const RosError& e) {
        fail(QStringLiteral("AddField %1.%2: %3").arg(table, name, e.text()));
        return -1;
    }
    ok();
    return 0;
}

int AddPrimaryKey(db::Connection& cn, const QString& table, const QString& column)
{
    const auto cols = columnsOf(cn, table);
    if (cols.empty()) {
        fail(QStringLiteral("AddPrimaryKey: テーブル %1 がありません").arg(table));
        return -1;
    }
    const QString col = columnName(cn, table, column);
    if (col.isEmpty()) {
        fail(QStringLiteral("AddPrimaryKey: %1 に列 %2 がありません").arg(table, column));
        return -1;
    }
    const QStringList key = primaryKeyOf(cols);
    if (key.size() == 1 && key.front().compare(col, Qt::CaseInsensitive) == 0) return 0;
    return rebuild(cn, table, cols, {col}, true, QStringLiteral("AddPrimaryKey"));
}

int AddPrimaryKeyUnlessRepeated(db::Connection& cn, const QString& table, const QString& column)
{
    const auto cols = columnsOf(cn, table);
    const QString col = columnName(cn, table, column);
    if (cols.empty() || col.isEmpty()) return AddPrimaryKey(cn, table, column);  // says what is missing
    const QStringList key = primaryKeyOf(cols);
    if (key.size() == 1 && key.front().compare(col, Qt::CaseInsensitive) == 0) return 0;
    QString repeated;
    try {
        // The values the key would refuse: those on more than one row, and
        // the empty one.
        repeated = cn.scalar(QStringLiteral("SELECT group_concat(v, '、') FROM (SELECT ifnull(CAST(%1 AS text), '（空欄）') AS v"
                                            " FROM %2 GROUP BY %1 HAVING count(*) > 1 OR %1 IS NULL ORDER BY %1)")
                                 .arg(quoteIdent(col), quoteIdent(cn.tableName(table))))
                       .toText();
    } catch (const RosError& e) {
        fail(QStringLiteral("AddPrimaryKey: %1 を読めません: %2").arg(table, e.text()));
        return -1;
    }
    if (!repeated.isEmpty()) {
        LogOut(QStringLiteral("スキーマ更新: %1 の %2 に重複または空欄があるため（%3）、主キーを付けずに行をそのまま残しました")
                   .arg(table, col, repeated));
        ok();
        return 1;
    }
    return AddPrimaryKey(cn, table, column);
}

int DropPrimaryKey(db::Connection& cn, const QString& table)
{
    const auto cols = columnsOf(cn, table);
    if (cols.empty()) {
        fail(QStringLiteral("DropPrimaryKey: テーブル %1 がありません").arg(table));
        return -1;
    }
    // Nothing to remove: the table is left alone (no copy at every start).
    if (primaryKeyOf(cols).isEmpty() && !hasIndexes(cn, table)) return 0;
    return rebuild(cn, table, cols, {}, false, QStringLiteral("DropPrimaryKey"));
}

int RebuildViaTemp(db::Connection& cn, const QString& table)
{
    const auto cols = columnsOf(cn, table);
    if (cols.empty()) {
        fail(QStringLiteral("RebuildViaTemp: テーブル %1 がありません").arg(table));
        return -1;
    }
    return rebuild(cn, table, cols, {}, false, QStringLiteral("RebuildViaTemp"));
}

int KeepLongTextsLast(db::Connection& cn, const QString& table)
{
    const auto cols = columnsOf(cn, table);
    std::vector<db::ColumnInfo> order, longTexts;
    bool behind = false;  // a column follows a long text
    for (const auto& c : cols) {
        const bool isLong = db::isLongTextType(c.declType);
        if (!isLong && !longTexts.empty()) behind = true;
        (isLong ? longTexts : order).push_back(c);
    }
    if (!behind) return 0;
    order.insert(order.end(), longTexts.begin(), longTexts.end());
    return rebuild(cn, table, order, primaryKeyOf(cols), true, QStringLiteral("KeepLongTextsLast"));
}

// What the catalogue holds, read once for a run of copies (a month's copy
// put over the live tables): the tables and views by name, as the engine
// finds them (ASCII letters in any case), each table's statement and
// whether an index or trigger is on it. Each copy of the run reads and
// changes only its own source and target.
struct TableCopier::Catalogue {
    struct Object {
        QString name;
        QString sql;
        bool table = false;
        bool indexed = false;
    };
    QHash<QString, Object> objects;  // by NameKey

    const Object* find(const QString& name) const
    {
        const auto it = objects.constFind(NameKey(name));
        return it == objects.cend() ? nullptr : &it.value();
    }
};

namespace {

// The catalogue's answers for one copy: from the run's reading when there
// is one, else from the engine.
struct Lookup {
    db::Connection& cn;
    const TableCopier::Catalogue* catalogue = nullptr;

    QString objectName(const QString& name) const
    {
        if (!catalogue) return cn.objectName(name);
        const TableCopier::Catalogue::Object* o = catalogue->find(name);
        return o ? o->name : QString();
    }
    QString tableName(const QString& name) const
    {
        if (!catalogue) return cn.tableName(name);
        const TableCopier::Catalogue::Object* o = catalogue->find(name);
        return o && o->table ? o->name : QString();
    }
    bool madeBy(const QString& table, const QString& create) const
    {
        if (!catalogue) return schema::madeBy(cn, table, create);
        const TableCopier::Catalogue::Object* o = catalogue->find(table);
        return o && o->table && o->name == table && o->sql == create && !o->indexed;
    }
};

// CopyTable's work; with `key` (a column of the source, as the source
// names it) the target is made with that column as its primary key, as
// AddPrimaryKey's rebuild of a plain copy makes it (the column NOT NULL,
// then the key). `columns`, when given, are the source's as already read.
int copyTable(const Lookup& look, const QString& source, const QString& target, const QString& key,
              const QStringList& extra = {}, const std::vector<db::ColumnInfo>* columns = nullptr)
{
    db::Connection& cn = look.cn;
    const QString src = look.objectName(source);
    if (src.isEmpty()) {
        fail(QStringLiteral("CopyTable: コピー元 %1 がありません").arg(source));
        return -1;
    }
    try {
        auto cols = columns ? *columns : cn.columns(src);
        // A stored query's computed columns declare no type: take the
        // schema's declaration of the query's columns.
        if (const ViewDef* v = findView(src)) {
            for (auto& c : cols) {
                if (!c.declType.isEmpty()) continue;
                for (const auto& vc : v->columns)
                    if (vc.first.compare(c.name, Qt::CaseInsensitive) == 0) c.declType = vc.second;
            }
        }
        QStringList defs, names;
        for (const auto& c : cols) {
            db::ColumnInfo d = c;
            d.primaryKey = false;
            d.notNull = false;
            d.defaultSql.clear();
            defs << columnSql(d, !key.isEmpty() && c.name.compare(key, Qt::CaseInsensitive) == 0);
            names << quoteIdent(c.name);
        }
        defs << extra;
        if (!key.isEmpty()) defs << QStringLiteral("PRIMARY KEY (%1)").arg(quoteIdent(key));
        const QString create = QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(target), defs.join(QStringLiteral(", ")));
        Savepoint sp(cn, QStringLiteral("ros_schema"));
        const QString old = look.tableName(target);
        if (!old.isEmpty() && old == target && look.madeBy(old, create)) {
            // The target is the table this copy would make (a month's copy
            // restored over the live tables again): it takes the rows in
            // place, with no table dropped and made again.
            cn.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(old)));
        } else {
            if (!old.isEmpty()) cn.execute(QStringLiteral("DROP TABLE %1").arg(quoteIdent(old)));
            cn.execute(create);
        }
        cn.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                       .arg(quoteIdent(target), names.join(QStringLiteral(", ")), quoteIdent(src)));
        sp.release();
    } catch (const RosError& e) {
        fail(QStringLiteral("CopyTable %1 → %2: %3").arg(source, target, e.text()));
        return -1;
    }
    ok();
    return 0;
}

int copyTableWithKey(const Lookup& look, const QString& source, const QString& target, const QString& column)
{
    db::Connection& cn = look.cn;
    // The key made at once where the source's rows allow it (none of its
    // values repeated or empty): one copy, not a copy and a rebuild.
    const QString src = look.objectName(source);
    const std::vector<db::ColumnInfo> cols = src.isEmpty() ? std::vector<db::ColumnInfo>() : columnsOf(cn, src);
    const QString key = columnIn(cols, column);
    if (!key.isEmpty()) {
        Value repeated;
        try {
            repeated = cn.scalar(QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING count(*) > 1 OR %2 IS NULL LIMIT 1")
                                     .arg(quoteIdent(src), quoteIdent(key)));
        } catch (const RosError&) {
            repeated = Value(1);  // the copy below tells what fails
        }
        if (repeated.isNull() || repeated.isEmpty()) return copyTable(look, source, target, key, {}, &cols);
    }
    if (copyTable(look, source, target, QString(), {}, cols.empty() ? nullptr : &cols) != 0) return -1;
    // A source without the column gives a copy without it: no key to try.
    if (key.isEmpty()) return 1;
    // Rows that repeat a key value, or a failure, leave the table without
    // its key and every row kept (the log names the values).
    return AddPrimaryKeyUnlessRepeated(cn, target, column) == 0 ? 0 : 1;
}

}  // namespace

int CopyTable(db::Connection& cn, const QString& source, const QString& target)
{
    return copyTable(Lookup{cn}, source, target, QString());
}

int CopyTableAdding(db::Connection& cn, const QString& source, const QString& target, const QStringList& extra)
{
    return copyTable(Lookup{cn}, source, target, QString(), extra);
}

int CopyTableWithKey(db::Connection& cn, const QString& source, const QString& target, const QString& column)
{
    return copyTableWithKey(Lookup{cn}, source, target, column);
}

TableCopier::TableCopier(db::Connection& cn) : cn_(cn), catalogue_(std::make_unique<Catalogue>())
{
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'view', 'index', 'trigger')"));
    for (int r = 0; r < rs.rows(); ++r) {
        const QString type = rs.cell(r, 0).toText();
        if (type == u"table" || type == u"view") {
            Catalogue::Object& o = catalogue_->objects[NameKey(rs.cell(r, 1).toText())];
            o.name = rs.cell(r, 1).toText();
            o.table = type == u"table";
            o.sql = rs.cell(r, 3).isText() ? rs.cell(r, 3).asText() : QString();
        } else if (rs.cell(r, 3).isText()) {
            // An index or trigger with a statement of its own (not a key's).
            catalogue_->objects[NameKey(rs.cell(r, 2).toText())].indexed = true;
        }
    }
}

TableCopier::~TableCopier() = default;

int TableCopier::copy(const QString& source, const QString& target)
{
    return copyTable(Lookup{cn_, catalogue_.get()}, source, target, QString());
}

int TableCopier::copyWithKey(const QString& source, const QString& target, const QString& column)
{
    return copyTableWithKey(Lookup{cn_, catalogue_.get()}, source, target, column);
}

int DropTable(db::Connection& cn, const QString& table)
{
    const QString name = cn.tableName(table);
    if (name.isEmpty()) return 0;
    try {
        cn.execute(QStringLiteral("DROP TABLE %1").arg(quoteIdent(name)));
    } catch (const RosError& e) {
        fail(QStringLiteral("DropTable %1: %2").arg(table, e.text()));
        return -1;
    }
    ok();
    return 0;
}

int AlterColumn(db::Connection& cn, const QString& table, const QString& column, const QString& type)
{
    auto cols = columnsOf(cn, table);
    bool found = false;
    for (auto& c : cols) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0) continue;
        found = true;
        if (sameType(c.declType, type)) return 0;
        c.declType = type;
    }
    if (!found) {
        fail(QStringLiteral("AlterColumn: %1 に列 %2 がありません").arg(table, column));
        return -1;
    }
    return rebuild(cn, table, cols, primaryKeyOf(cols), true, QStringLiteral("AlterColumn"));
}

int EnsureViews(db::Connection& cn)
{
    int made = 0;
    for (const auto& v : views()) {
        const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteIdent(v.name), v.sql);
        try {
            const QString have = cn.objectName(v.name);
            if (!have.isEmpty()) {
                // a stored query of an earlier release is replaced by the
                // current one; a table of that name is left alone
                const Value old = cn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1"), {have});
                if (old.isEmpty() || old.toText() == sql) continue;
                cn.execute(QStringLiteral("DROP VIEW %1").arg(quoteIdent(have)));
            }
            cn.execute(sql);
            ++made;
        } catch (const RosError& e) {
            fail(QStringLiteral("クエリ %1 を作れません: %2").arg(v.name, e.text()));
        }
    }
    return made;
}

}  // namespace ros::schema
