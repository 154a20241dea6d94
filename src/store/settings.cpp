#include "store/settings.h"

#include "common/state.h"
#include "platform/db/db_error.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ros {

namespace {

QString selectAll(const QString& table) { return QStringLiteral("select * from ") + db::quoteIdent(table); }

// The table or view as the catalogue names it; empty when there is none
// (or the database or its catalogue cannot be read). The open-error box of
// the shared recordset is shown for it, under the same rule as a failed
// open: a fault of the database's file is held, or raised when no hold
// keeps it, never shown as a failed open with its statement.
QString checkedTable(const QString& table)
{
    RosError e(0, QString());
    bool atConnectionOpen = false;
    if (!OpenCn()) {
        try {
            const QString name = Cn().objectName(table);
            if (!name.isEmpty()) return name;
            e = RosError(db::dberr::UnknownTable,
                         QStringLiteral("テーブルまたはクエリ '%1' が見つかりません。").arg(table));
        } catch (const RosError& failed) {
            e = failed;
        }
    } else {
        e = OpenError(LastOpenResult());
        atConnectionOpen = true;
    }
    gFlags.DbError = false;
    const bool held = HoldOrRaiseFileFault(e, false, atConnectionOpen);
    if (!gFlags.OpenFailedOnce) {
        if (!held) ShowOpenError(e, selectAll(table));
        gFlags.DbError = true;
    }
    gFlags.OpenFailedOnce = true;
    return QString();
}

}  // namespace

db::Recordset& RsSettings()
{
    static db::Recordset r;
    return r;
}

namespace {

// A text of no declared length (a long text: a stored script, a query, a
// list): a read of the first row leaves it out unless it is asked for.
bool isLongText(const db::ColumnInfo& c) { return db::isLongTextType(c.declType); }

// The table's columns as the catalogue declares them; none when the
// connection is not open yet or the catalogue cannot be read (the read then
// goes the way of a whole row, which opens it and reports what fails).
std::vector<db::ColumnInfo> catalogueColumns(const QString& table)
{
    if (!Cn().isOpen()) return {};
    try {
        return Cn().columns(table);
    } catch (const RosError&) {
        return {};
    }
}

// " from <table> not indexed limit 1": the first row in table order (an
// index that covers the columns read never chooses another row).
QString firstRowFrom(const QString& table)
{
    return QStringLiteral(" from ") + db::quoteIdent(table) + QStringLiteral(" not indexed limit 1");
}

// Whether the open connection's table has the column (with none: whether
// the table is there), from the schema in memory; false when it cannot
// tell (not open, a view), so that the read goes the way of a whole row.
bool tableHas(const QString& table, const QString& column = QString())
{
    return Cn().isOpen() && Cn().hasTableColumn(table, column);
}

// The statement of a read or write of one setting: the first row with that
// column alone. Where no such table is known (or it is a view) the whole
// row, whose open fails as it always did. A column the table does not
// have: the whole row for a write, whose field fails as it always did; for
// a read a row without it (its read gives Empty, as it always did, and
// reads no long text).
QString oneColumnSelect(const QString& table, const QString& column, bool forWrite)
{
    if (tableHas(table, column)) return QStringLiteral("select ") + db::quoteIdent(column) + firstRowFrom(table);
    if (forWrite || !tableHas(table)) return selectAll(table) + QStringLiteral(" limit 1");
    return QStringLiteral("select 1") + firstRowFrom(table);
}

// The first rows read under a SettingsReadScope, by table name as given:
// every column but the long texts, which are read one by one when asked.
struct KeptRow {
    QString table;
    std::unique_ptr<db::Recordset> rs;
    QStringList longTexts;
};

struct FirstRows {
    int depth = 0;
    std::vector<KeptRow> tables;
};

FirstRows& firstRows()
{
    static FirstRows rows;
    return rows;
}

void dropFirstRow(const QString& table)
{
    auto& t = firstRows().tables;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const KeptRow& e) { return e.table == table; }), t.end());
}

// The statement of a kept row and the long texts it leaves out, made from
// the table's columns once for each state of the schema (a read scope is
// opened again and again for the same few tables).
QString keptRowSelect(const QString& table, QStringList& longTexts)
{
    struct Made {
        quint64 stamp = 0;
        QString select;
        QStringList longTexts;
    };
    static QHash<QString, Made> made;
    const quint64 stamp = Cn().isOpen() ? Cn().schemaStamp() : 0;
    if (stamp != 0) {
        const auto it = made.constFind(table);
        if (it != made.cend() && it->stamp == stamp) {
            longTexts = it->longTexts;
            return it->select;
        }
    }
    QString select = selectAll(table) + QStringLiteral(" limit 1");
    // A view (no table of that name) is read whole, as it always was.
    const std::vector<db::ColumnInfo> columns = tableHas(table) ? catalogueColumns(table) : std::vector<db::ColumnInfo>();
    if (!columns.empty()) {
        QStringList read;
        for (const db::ColumnInfo& c : columns) (isLongText(c) ? longTexts : read) << c.name;
        if (!longTexts.isEmpty()) {
            for (QString& name : read) name = db::quoteIdent(name);
            select = QStringLiteral("select ") + (read.isEmpty() ? QStringLiteral("1") : read.join(QStringLiteral(", "))) +
                     firstRowFrom(table);
        }
    }
    if (stamp != 0) made.insert(table, Made{stamp, select, longTexts});
    return select;
}

// The kept row of the table, read now when there is none; null when the
// table cannot be opened (its box shown).
KeptRow* keptRow(const QString& table)
{
    FirstRows& rows = firstRows();
    for (KeptRow& e : rows.tables)
        if (e.table == table) return &e;
    KeptRow row{table, std::make_unique<db::Recordset>(), {}};
    OpenRsObj(*row.rs, keptRowSelect(table, row.longTexts), true, QString(), true, false);
    // A table that cannot be opened is asked again at every read, as
    // without the scope.
    if (!row.rs->isOpen()) return nullptr;
    rows.tables.push_back(std::move(row));
    return &rows.tables.back();
}

// The column of the first row read on its own (RsSettings).
Value readOneColumn(const QString& table, const QString& column, bool ignoreError)
{
    db::Recordset& rs = RsSettings();
    OpenRsObj(rs, oneColumnSelect(table, column, false), true, QString(), true, false);
    try {
        Value v = rs.value(column);
        rs.close();
        return v;
    } catch (const RosError&) {
        if (ignoreError) rs.close();
        return Value();
    }
}

}  // namespace

SettingsReadScope::SettingsReadScope() { ++firstRows().depth; }

SettingsReadScope::~SettingsReadScope()
{
    FirstRows& rows = firstRows();
    if (--rows.depth == 0) rows.tables.clear();
}

Value GetDt(const QString& table, const QString& column, bool ignoreError)
{
    if (firstRows().depth == 0) return readOneColumn(table, column, ignoreError);
    KeptRow* kept = keptRow(table);
    if (!kept) return Value();
    if (kept->longTexts.contains(column, Qt::CaseInsensitive)) return readOneColumn(table, column, ignoreError);
    gFlags.DbError = false;  // as a successful open leaves it
    try {
        return kept->rs->value(column);
    } catch (const RosError&) {
        return Value();
    }
}

void PutDt(const QString& table, const QString& column, const Value& value)
{
    dropFirstRow(table);
    db::Recordset& rs = RsSettings();
    // A file that cannot be read or written is the caller's error, not the
    // closed recordset it leaves.
    if (OpenRsObj(rs, oneColumnSelect(table, column, true), false, QString(), false, false) != 0 &&
        FileFaultOf(LastDbError()) != db::FileFault::None)
        throw LastDbError();
    rs.setValue(column, value);
    UpdateRetry(rs);
    CloseRsObj(rs);
}

Value GetDtWhere(const QString& table, const QString& keyColumn, const Value& key, const QString& column)
{
    const QString name = checkedTable(table);
    if (name.isEmpty()) return Value();
    Value v;
    if (OpenRs(selectAll(name) + QStringLiteral(" where ") + db::quoteIdent(keyColumn) + QStringLiteral(" = ?"), {key},
               true, QString(), false, false) == 0) {
        try {
            v = Rs().value(column);
        } catch (const RosError&) {
            v = Value();
        }
    }
    CloseRs();
    return v;
}

namespace {

// Walk the table to the first row whose key column equals key. Returns
// whether one was found; Rs stands on it.
bool findRow(const QString& table, const QString& keyColumn, const Value& key, bool readOnly)
{
    const QString name = checkedTable(table);
    if (name.isEmpty()) return false;
    if (OpenRs(selectAll(name), readOnly, QString(), false, false) != 0) return false;
    db::Recordset& rs = Rs();
    const int k = rs.fieldIndex(keyColumn);
    if (k < 0) return false;
    if (!rs.bof()) rs.moveFirst();
    while (!rs.eof()) {
        if (ValuesEqual(rs.value(k), key)) return true;
        rs.moveNext();
    }
    return false;
}

}  // namespace

bool PutDtWhere(const QString& table, const QString& keyColumn, const Value& key, const QString& column,
                const Value& value)
{
    bool written = false;
    try {
        if (findRow(table, keyColumn, key, false)) {
            Rs().setValue(column, value);
            Rs().update();
            written = true;
        }
    } catch (const RosError& e) {
        LogOut(QStringLiteral("DB更新失敗 ") + table + QLatin1Char('.') + column + QLatin1Char(' ') + e.text());
    }
    CloseRs();
    return written;
}

Value LookupWhere(const QString& table, const QString& keyColumn, const Value& key, const QString& column)
{
    Value v;
    try {
        if (findRow(table, keyColumn, key, true)) v = Rs().value(column);
    } catch (const RosError&) {
    }
    CloseRs();
    return v;
}

Value GetRecordCount(const QString& table, bool ignoreError)
{
    Q_UNUSED(ignoreError);
    const QString name = checkedTable(table);
    if (name.isEmpty()) return Value();
    Value v;
    if (OpenRs(QStringLiteral("select count(*) from ") + db::quoteIdent(name), true, QString(), false, false) == 0) {
        try {
            v = Rs().value(0);
        } catch (const RosError&) {
        }
    }
    CloseRs();
    return v;
}

int ReadTableToArray(Array2<Value>& arr, const QString& source)
{
    const QString sql = source.left(7).compare(QLatin1String("select "), Qt::CaseInsensitive) == 0
                            ? source
                            : QStringLiteral("SELECT * From ") + db::quoteIdent(source) + QStringLiteral(" order by 1;");
    if (OpenRs(sql, true, QString(), false, false) != 0) return 0;
    db::Recordset& rs = Rs();
    const int fields = rs.fieldCount();
    const int rows = static_cast<int>(rs.recordCount());
    arr.redim(rows, fields, Value());
    int r = 0;
    for (int row = 0; row < rs.rows(); ++row) {
        ++r;
        for (int c = 0; c < fields; ++c) {
            const Value& v = rs.cell(row, c);
            arr(r, c) = v.isNull() ? Value(QString()) : v;
        }
    }
    CloseRs();
    arr(0, 0) = Value(r);
    return r;
}

bool ValuesEqual(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty()) return false;
    if (a.isText() && b.isText()) return a.asText() == b.asText();
    if (a.isDateTime() || b.isDateTime()) {
        bool okA = false, okB = false;
        const QDateTime da = a.toDateTime(&okA), dbv = b.toDateTime(&okB);
        return okA && okB && da == dbv;
    }
    bool okA = false, okB = false;
    const double x = a.toReal(&okA), y = b.toReal(&okB);
    return okA && okB && x == y;
}

bool GridCopyAsHtml()
{
    return GetDt(QStringLiteral("T_設定値"), QStringLiteral("HTML_SheetData"), true).toBool();
}

}  // namespace ros
