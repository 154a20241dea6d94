#include "store/holiday_list.h"
#include "platform/os/value_date.h"

#include "platform/os/value_utils.h"
#include "platform/db/db_error.h"
#include "platform/db/db_value.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/schema_ops.h"
#include "store/settings.h"

namespace ros {

namespace {

const QString kList = QStringLiteral("T_休日リスト");

bool isFixedRest(const std::array<QString, 8>& fixed, int weekday)
{
    return weekday >= 1 && weekday <= 7 && fixed[static_cast<size_t>(weekday)] == QLatin1String("1");
}

}  // namespace

QMap<QDate, QString> NationalHolidays(const QDate& from, const QDate& to)
{
    QMap<QDate, QString> out;
    db::Recordset rs;
    if (OpenRsObj(rs, QStringLiteral("SELECT \"日付\", \"祝日名\" FROM \"T_祝日表\" WHERE date(\"日付\") >= ?1 AND date(\"日付\") <= ?2"),
                  {Value(from), Value(to)}, true) != 0)
        throw LastDbError();
    for (; !rs.eof(); rs.moveNext()) {
        const QDate d = ValueDate(rs.value(0));
        if (d.isValid() && !out.contains(d)) out.insert(d, NullToSpc(rs.value(1)));
    }
    return out;
}

std::array<QString, 8> GetFixedHolidayArray()
{
    std::array<QString, 8> out;
    db::Recordset rs;
    if (OpenRsObj(rs, QStringLiteral("SELECT \"固定休\" FROM \"T_休日\""), true) != 0) return out;
    if (!rs.eof()) {
        const QString s = NullToSpc(rs.value(0));
        for (int i = 1; i <= 7 && i <= s.size(); ++i) out[static_cast<size_t>(i)] = s.mid(i - 1, 1);
    }
    return out;
}

void BuildHolidayList(qint32 year, qint32 month, qint32 startDay)
{
    if (year < 100 || year > 9999) throw RosError(err::InvalidProcedureCall, QStringLiteral("期間が不正です。"));
    const qint64 months = static_cast<qint64>(year) * 12 + (month - 1);
    const QDate first = QDate(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1, 1).addDays(startDay - 1);
    const auto fixed = GetFixedHolidayArray();
    // A holiday listed twice is still a holiday.
    const QMap<QDate, QString> holidays = NationalHolidays(first, first.addDays(30));

    db::Connection& cn = OpenedCn();
    const std::vector<db::ColumnInfo> cols = cn.columns(kList);
    if (cols.empty()) throw RosError(db::dberr::UnknownTable, QStringLiteral("テーブル '%1' が見つかりません。").arg(kList));
    const int n = static_cast<int>(std::min<size_t>(cols.size(), 8));
    QStringList names, marks;
    for (int c = 0; c < n; ++c) {
        names << db::quoteIdent(cols[static_cast<size_t>(c)].name);
        marks << QStringLiteral("?%1").arg(c + 1);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(db::quoteIdent(kList), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    db::Transaction tx(cn);
    cn.execute(QStringLiteral("DELETE FROM %1").arg(db::quoteIdent(kList)));
    for (int i = 1; i <= 31; ++i) {
        const QDate d = first.addDays(i - 1);
        const int w = WeekdayOf(d);
        const bool national = holidays.contains(d);
        const QString rest = fixed[static_cast<size_t>(w)];
        const int dayClass = national ? 1 : (rest == QLatin1String("1") ? 2 : 0);
        db::Params p{Value(i), Value(d), Value(w), national ? Value(d) : Value::null(),
                     rest.isEmpty() ? Value::null() : Value(rest.toInt()), Value(dayClass)};
        p.resize(static_cast<size_t>(n), Value::null());
        cn.execute(insert, p);
    }
    tx.commit();
}

void 休日リスト作成(Array2<qint32>& holidayList, qint32 year, qint32 month)
{
    const auto fixed = GetFixedHolidayArray();
    db::Connection& cn = OpenedCn();
    // Remade whole or not at all: a program cut off between the drop and
    // the copy would leave the database without its list. The list this
    // build made before takes the new rows in place (no table dropped and
    // made again at every refresh).
    schema::Savepoint whole(cn, QStringLiteral("holiday_list"));
    if (schema::CopyTableAdding(cn, QStringLiteral("Q_休日_exl"), kList, {QStringLiteral("\"祝日名\" text(20)")}) != 0)
        throw RosError(err::Database, schema::lastSchemaError());

    const bool noNational = GetDt(QStringLiteral("T_休日"), QStringLiteral("NoNationalHoliday")).toBool();
    {
        db::Recordset rs;
        if (OpenRsObj(rs, QStringLiteral("SELECT rowid, \"d\", \"w\" FROM %1").arg(db::quoteIdent(kList)), true) != 0)
            throw LastDbError();
        QDate from, to;
        struct Row {
            qint64 rowid;
            QDate d;
            int w;
        };
        std::vector<Row> rows;
        for (; !rs.eof(); rs.moveNext()) {
            Row r{cellInt(rs.value(0)), ValueDate(rs.value(1)), static_cast<int>(cellInt(rs.value(2)))};
            rows.push_back(r);
            if (r.d.isValid()) {
                if (!from.isValid() || r.d < from) from = r.d;
                if (!to.isValid() || r.d > to) to = r.d;
            }
        }
        rs.close();
        const QMap<QDate, QString> holidays = noNational || !from.isValid() ? QMap<QDate, QString>() : NationalHolidays(from, to);
        // Every day a working day, then the days off one by one.
        cn.execute(QStringLiteral("UPDATE %1 SET \"休日\" = 0").arg(db::quoteIdent(kList)));
        for (const Row& r : rows) {
            int dayClass = 0;
            QString sets = QStringLiteral("\"休日\" = ?1");
            db::Params p;
            p.reserve(4);
            p.emplace_back(0);
            if (isFixedRest(fixed, r.w)) {
                dayClass = 2;
                sets += QStringLiteral(", \"固定休\" = 1");
            }
            if (holidays.contains(r.d)) {
                dayClass = 1;
                sets += QStringLiteral(", \"祝日\" = ?3, \"祝日名\" = ?4");
            }
            if (dayClass == 0) continue;
            p[0] = Value(dayClass);
            p.emplace_back(r.rowid);
            if (dayClass == 1) {
                p.emplace_back(r.d);
                p.emplace_back(holidays.value(r.d).left(20));
            }
            cn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?2").arg(db::quoteIdent(kList), sets), p);
        }
    }
    whole.release();

    // The days -31..62 of 作成月 at index k + 40.
    holidayList.redim(kHolidayListRows, 2, 0);
    if (year < 100 || month < 1 || month > 12) return;
    const QDate first(year, month, 1);
    const auto fixedAgain = GetFixedHolidayArray();
    for (int k = -31; k <= 62; ++k) {
        const QDate d = first.addDays(k - 1);
        holidayList(k + 40, 0) = static_cast<qint32>(baseDate().daysTo(d));
        holidayList(k + 40, 1) = d.day();
        if (isFixedRest(fixedAgain, WeekdayOf(d))) holidayList(k + 40, 2) = 2;
    }
    if (noNational) return;
    const QDate from = first.addMonths(-1);
    const QDate to = first.addMonths(2).addDays(-1);
    const QMap<QDate, QString> holidays = NationalHolidays(from, to);
    for (auto it = holidays.cbegin(); it != holidays.cend(); ++it) {
        const int k = static_cast<int>(first.daysTo(it.key())) + 1;
        if (k >= -31 && k <= 62) holidayList(k + 40, 2) = 1;
    }
}

}  // namespace ros
