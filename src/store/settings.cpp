#include "store/settings.h"

#include "common/state.h"
#include "platform/db/db_error.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"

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

// The first rows read under a SettingsReadScope, by table name as given.
struct FirstRows {
    int depth = 0;
    std::vector<std::pair<QString, std::unique_ptr<db::Recordset>>> tables;
};

FirstRows& firstRows()
{
    static FirstRows rows;
    return rows;
}

void dropFirstRow(const QString& table)
{
    auto& t = firstRows().tables;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const auto& e) { return e.first == table; }), t.end());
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
    FirstRows& rows = firstRows();
    if (rows.depth > 0) {
        db::Recordset* kept = nullptr;
        for (const auto& e : rows.tables)
            if (e.first == table) kept = e.second.get();
        if (!kept) {
            auto rs = std::make_unique<db::Recordset>();
            OpenRsObj(*rs, selectAll(table) + QStringLiteral(" limit 1"), true, QString(), true, false);
            // A table that cannot be opened (its box shown) is asked
            // again at every read, as without the scope.
            if (!rs->isOpen()) return Value();
            kept = rs.get();
            rows.tables.emplace_back(table, std::move(rs));
        }
        gFlags.DbError = false;  // as a successful open leaves it
        try {
            return kept->value(column);
        } catch (const RosError&) {
            return Value();
        }
    }
    db::Recordset& rs = RsSettings();
    OpenRsObj(rs, selectAll(table) + QStringLiteral(" limit 1"), true, QString(), true, false);
    try {
        Value v = rs.value(column);
        rs.close();
        return v;
    } catch (const RosError&) {
        if (ignoreError) rs.close();
        return Value();
    }
}

void PutDt(const QString& table, const QString& column, const Value& value)
{
    dropFirstRow(table);
    db::Recordset& rs = RsSettings();
    // A file that cannot be read or written is the caller's error, not the
    // closed recordset it leaves.
    if (OpenRsObj(rs, selectAll(table) + QStringLiteral(" limit 1"), false, QString(), false, false) != 0 &&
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
