#include "store/unreadable_rows.h"

#include "common/logs.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/value_date.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/schema.h"

#include <QDir>

#include <map>
#include <utility>

namespace ros {

namespace {

enum class Kind { Number, Date };

struct Checked {
    QString column;
    Kind kind;
};

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

QString monthText(int year, int month) { return QStringLiteral("%1年%2月").arg(year).arg(month); }

bool readable(const Value& v, Kind kind)
{
    if (v.isNull() || v.isEmpty()) return true;
    bool ok = false;
    if (kind == Kind::Number)
        v.toReal(&ok);
    else
        ValueDate(v, &ok);
    return ok;
}

// The columns of the table's definition that the loaders read as numbers
// or dates and that the stored table has.
std::vector<Checked> checkedColumns(const db::Connection& cn, const QString& table, const schema::TableDef& def)
{
    std::vector<Checked> out;
    const std::vector<db::ColumnInfo> present = cn.columns(table);
    for (const schema::ColumnDef& c : def.columns) {
        const QString type = c.type.trimmed().toLower();
        Kind kind;
        if (type == QLatin1String("int") || type == QLatin1String("double") || type == QLatin1String("real"))
            kind = Kind::Number;
        else if (type == QLatin1String("date"))
            kind = Kind::Date;
        else
            continue;
        for (const db::ColumnInfo& p : present)
            if (p.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                out.push_back({p.name, kind});
                break;
            }
    }
    return out;
}

}  // namespace

std::vector<UnreadableRows> FindUnreadableRows(const db::Connection& cn, int currentYear, int currentMonth)
{
    std::vector<UnreadableRows> found;
    QStringList tables = cn.tables();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        const bool snapshot = schema::isSnapshotName(table);
        const QString base = snapshot ? table.mid(7) : table;
        const schema::TableDef* def = schema::findTable(base);
        if (!def) continue;
        const std::vector<Checked> columns = checkedColumns(cn, table, *def);
        if (columns.empty()) continue;

        // Only rows the storage itself marks as suspect are read: a text or
        // blob where a number belongs, a date column no date reads.
        QStringList select, where;
        int dateColumn = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString c = quoted(columns[i].column);
            select << c;
            if (columns[i].kind == Kind::Number) {
                where << QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(c);
            } else {
                where << QStringLiteral("(typeof(%1) = 'blob' OR (typeof(%1) = 'text' AND date(%1) IS NULL))").arg(c);
                if (columns[i].column.compare(QStringLiteral("日付"), Qt::CaseInsensitive) == 0) dateColumn = int(i);
            }
        }
        QString fixedMonth;
        if (snapshot)
            fixedMonth = monthText(table.left(4).toInt(), table.mid(4, 2).toInt());
        else if (dateColumn < 0 && base.startsWith(QStringLiteral("T_Work"), Qt::CaseInsensitive) && currentYear > 0)
            fixedMonth = monthText(currentYear, currentMonth);

        db::Recordset rs;
        rs.open(cn,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(select.join(QStringLiteral(", ")), quoted(table),
                                                                  where.join(QStringLiteral(" OR "))),
                {}, db::LockType::ReadOnly, db::CursorType::ForwardOnly);
        // Month → (rows, which columns), in month order.
        std::map<QString, std::pair<qint64, std::vector<bool>>> byMonth;
        for (; !rs.eof(); rs.moveNext()) {
            std::vector<bool> bad(columns.size(), false);
            bool any = false;
            for (size_t i = 0; i < columns.size(); ++i)
                if (!readable(rs.value(int(i)), columns[i].kind)) bad[i] = any = true;
            if (!any) continue;
            QString month = fixedMonth;
            if (!snapshot && dateColumn >= 0) {
                bool ok = false;
                const QDate d = ValueDate(rs.value(dateColumn), &ok);
                month = ok && d.isValid() ? monthText(d.year(), d.month()) : QStringLiteral("日付不明");
            }
            auto& entry = byMonth[month];
            if (entry.second.empty()) entry.second.assign(columns.size(), false);
            ++entry.first;
            for (size_t i = 0; i < columns.size(); ++i)
                if (bad[i]) entry.second[i] = true;
        }
        for (const auto& [month, entry] : byMonth) {
            UnreadableRows u;
            u.table = table;
            u.month = month;
            u.rows = entry.first;
            for (size_t i = 0; i < columns.size(); ++i)
                if (entry.second[i]) u.columns << columns[i].column;
            found.push_back(u);
        }
    }
    return found;
}

QString UnreadableRowsText(const std::vector<UnreadableRows>& found, const QString& file)
{
    if (found.empty()) return QString();
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("データベースに読み取れないデータがあります。") + crLf + crLf;
    // A long list stays readable: the first lines and how many more.
    constexpr size_t kShown = 20;
    for (size_t i = 0; i < found.size() && i < kShown; ++i) {
        const UnreadableRows& u = found[i];
        text += QStringLiteral("・") + u.table;
        if (!u.month.isEmpty()) text += QStringLiteral("　") + u.month;
        text += QStringLiteral("　%1件（%2）").arg(u.rows).arg(u.columns.join(QStringLiteral("、"))) + crLf;
    }
    if (found.size() > kShown) text += QStringLiteral("・ほか %1 か所（log フォルダの log.txt）").arg(found.size() - kShown) + crLf;
    text += crLf + QStringLiteral("読み取れない値は 0 または空として扱われ、日付の読み取れない行は使われません。") + crLf +
            QStringLiteral("データは削除していません。元の値に直して下さい。") + crLf + crLf + QDir::toNativeSeparators(file);
    return text;
}

bool ReportUnreadableRows(int currentYear, int currentMonth)
{
    const QString file = CurrentDbFile();
    std::vector<UnreadableRows> found;
    try {
        found = FindUnreadableRows(OpenedCn(), currentYear, currentMonth);
    } catch (const RosError& e) {
        LogOut(QStringLiteral("読み取れないデータの確認に失敗しました: ") + e.text());
        return false;
    }
    if (found.empty()) return false;
    for (const UnreadableRows& u : found)
        LogOut(QStringLiteral("読み取れないデータ: %1 %2 %3件 (%4) %5")
                   .arg(u.table, u.month)
                   .arg(u.rows)
                   .arg(u.columns.join(QStringLiteral(", ")), file));
    MsgBox(UnreadableRowsText(found, file), btn::OkOnly | btn::Exclamation, QStringLiteral("読み取れないデータ"));
    return true;
}

}  // namespace ros
