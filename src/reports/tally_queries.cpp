/*
 * Turns the choices made on a tally tab (dates, a member item, a shift) into SQL text with values
 * bound by position. The grid builders return a TallyQuery for the caller to open, and an empty
 * one means there is nothing to run. Crosstabs go a step further: RunCrosstab opens the statement
 * in the caller's recordset, gathers its rows and hands them to schema::pivot. No state is kept
 * here between calls.
 */
#include "reports/tally_queries.h"

#include "platform/os/value.h"

namespace ros {

namespace {

// ISO text, a form SQLite's date() reads, so both sides of the comparisons below are normalised
// alike.
Value dateText(const QDate& d) { return Value(d.toString(QStringLiteral("yyyy-MM-dd"))); }

QString quoteIdent(const QString& name)
{
    QString q = name;
    // A quote inside the name is doubled so that it can't end the identifier early: a"b becomes
    // "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QDate DateSerial(int year, int month, int day)
{
    // months carried into years first, then the day counted from the 1st
    int m0 = month - 1;
    // Integer division truncates towards zero, so negative offsets need their own rounding down:
    // month 0 gives m0 = -1, a carry of -(12 / 12) = -1 and m = 12, December of the year before.
    int y = year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    int m = m0 - (y - year) * 12 + 1;
    return QDate(y, m, 1).addDays(day - 1);
}

TallyRange TallyPeriod(int year, int month, int startDay)
{
    // A start day of 1 asks for day 0 of the next month, which is this month's last day: 2024, 2,
    // 1 gives 1 to 29 February.
    return {DateSerial(year, month, startDay), DateSerial(year, month + 1, startDay - 1)};
}

TallyQuery 日別要員Query(const QDate& day)
{
    return {QStringLiteral("select * from \"Q_日別要員\" where (date(\"日付\") = date(?1))"), {dateText(day)}};
}

QString コンボID取得(const QString& itemText)
{
    const QString t = itemText.trimmed();
    const qsizetype sp = t.indexOf(QLatin1Char(' '));
    QString first = sp < 0 ? t : t.left(sp);
    first.remove(QLatin1Char(' '));
    return first;
}

TallyQuery Query個人別(const QString& memberItem, const TallyRange& range)
{
    bool ok = false;
    const qint64 id = コンボID取得(memberItem).toLongLong(&ok);
    // An item that doesn't begin with a number, "*" included, ends here as an empty query.
    if (!ok || id < 1) return {};
    return {QStringLiteral("select \"日付\", \"勤務名\", \"略称\", \"区分\", \"開始時刻\", \"終了時刻\", \"勤務時間\""
                           " from \"Q_個人別\" where (\"Id\" = ?1 and date(\"日付\") >= date(?2) and date(\"日付\") <= date(?3))"
                           " order by \"日付\""),
            {Value(id), dateText(range.first), dateText(range.last)}};
}

TallyQuery WithOrder(TallyQuery q, const QStringList& fields, const QString& field, bool descending)
{
    if (q.isEmpty() || !fields.contains(field, Qt::CaseInsensitive)) return q;
    // the fixed order of Q_個人別's rows goes; the clicked field orders
    const qsizetype at = q.sql.lastIndexOf(QStringLiteral(" order by "));
    if (at > 0) q.sql.truncate(at);
    q.sql += QStringLiteral(" order by ") + quoteIdent(field) + (descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    return q;
}

TallyQuery Make全勤務データSQL(const TallyRange& range, const QString& memberItem)
{
    TallyQuery q;
    // %w counts from 0 for Sunday while substr counts from 1, hence the + 1: Wednesday is 3 and
    // takes the 4th character, 水. The inner joins drop a roster row whose member or shift kind is
    // missing; the left join keeps members without a group.
    q.sql = QStringLiteral(
        "SELECT r.rowid AS ros_rowid, r.\"日付\" AS \"日付\","
        " substr('日月火水木金土', CAST(strftime('%w', r.\"日付\") AS INTEGER) + 1, 1) AS \"曜日\","
        " CASE WHEN r.\"休平日\" > 0 THEN '休日' ELSE '' END AS \"休平日\","
        " m.\"ID\" AS \"Id\", m.\"氏名\" AS \"氏名\", m.\"グループNo\" AS \"グループNo\", g.\"グループ名\" AS \"グループ名\","
        " r.\"勤務No\" AS \"勤務No\", r.\"予約\" AS \"予約\", k.\"勤務名\" AS \"勤務名\", k.\"略称\" AS \"略称\","
        " k.\"区分\" AS \"区分\", k.\"開始時刻\" AS \"開始時刻\", k.\"終了時刻\" AS \"終了時刻\", k.\"勤務時間\" AS \"勤務時間\","
        " k.\"休憩開始\" AS \"休憩開始\", k.\"休憩終了\" AS \"休憩終了\", k.\"休憩2開始\" AS \"休憩2開始\","
        " k.\"休憩2終了\" AS \"休憩2終了\", k.\"休憩3開始\" AS \"休憩3開始\", k.\"休憩3終了\" AS \"休憩3終了\","
        " k.\"休憩4開始\" AS \"休憩4開始\", k.\"休憩4終了\" AS \"休憩4終了\", k.\"休憩5開始\" AS \"休憩5開始\","
        " k.\"休憩5終了\" AS \"休憩5終了\""
        " FROM \"T_勤務表\" r INNER JOIN \"T_名簿\" m ON r.\"ID\" = m.\"ID\""
        " INNER JOIN \"T_勤務種別表\" k ON r.\"勤務No\" = k.\"No\""
        " LEFT JOIN \"T_グループ\" g ON m.\"グループNo\" = g.\"グループNo\""
        " WHERE (date(r.\"日付\") >= date(?1) AND date(r.\"日付\") <= date(?2)");
    q.params = {dateText(range.first), dateText(range.last)};
    const QString id = コンボID取得(memberItem);
    if (id != QLatin1String("*")) {
        bool ok = false;
        const qint64 n = id.toLongLong(&ok);
        q.sql += QStringLiteral(" AND r.\"ID\" = ?3");
        q.params.emplace_back(ok ? n : qint64(-1));  // no member: no rows
    }
    // Closes the parenthesis opened after WHERE. A member with no 並び順 is sorted as 9999999, behind
    // the usual numbers.
    q.sql += QStringLiteral(") ORDER BY r.\"日付\", COALESCE(m.\"並び順\", 9999999), m.\"ID\"");
    return q;
}

schema::CrosstabQuery Make種別曜日クロス集計(const QString& choice, qint32 shiftNo)
{
    if (choice == QLatin1String("*") || choice == QLatin1String("-"))
        return schema::crosstabQuery(schema::Crosstab::種別曜日, choice);
    return schema::crosstabQuery(schema::Crosstab::種別曜日, QString::number(shiftNo));
}

schema::CrosstabResult RunCrosstab(const db::Connection& cn, db::Recordset& rs, const schema::CrosstabQuery& q,
                                   const TallyRange& range)
{
    // The range takes the first two positions and the query's own values follow, so the statement
    // must number its placeholders in that order.
    db::Params params{dateText(range.first), dateText(range.last)};
    params.insert(params.end(), q.params.begin(), q.params.end());
    rs.open(cn, q.sql, params, db::LockType::ReadOnly);
    std::vector<std::vector<Value>> rows;
    rows.reserve(static_cast<size_t>(rs.rows()));
    const int nf = rs.fieldCount();
    for (int r = 0; r < rs.rows(); ++r) {
        // rows() still counts deleted rows, so the reserve above is an upper bound.
        if (rs.rowDeleted(r)) continue;
        std::vector<Value> row(static_cast<size_t>(nf));
        for (int c = 0; c < nf; ++c) row[static_cast<size_t>(c)] = rs.cell(r, c);
        rows.push_back(std::move(row));
    }
    return schema::pivot(q.keyNames, rows, q.withTotal, q.totalName);
}

}  // namespace ros
