#include "store/small_queries.h"

#include "common/state.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/os/jdate.h"
#include "platform/os/vb.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"

namespace ros {

void フラグNo基準設定(const Array2<Value>& typeTable)
{
    const QString table = QStringLiteral("T_設定値");
    const QString column = QStringLiteral("フラグNo基準");
    if (ValuesEqual(GetDt(table, column), Value(1))) return;
    bool regular = true;
    const Array2<Value>& t = typeTable;
    for (int i = 1; i <= t.rowUpper(); ++i)
        if (!cellIs(t(i, 0), i)) regular = false;
    const qint32 impossible = NullToZero(GetRecordCount(QStringLiteral("T_Work_不可")));
    const qint32 reserved = NullToZero(GetRecordCount(QStringLiteral("T_Work_予約")));
    if (!regular && (impossible > 0 || reserved > 0)) return;
    PutDt(table, column, Value(1));
}

qint64 不可日付範囲件数(const QDate& periodStart, int dayCnt)
{
    const qint32 fixed = NullToZero(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("不可予約_曜日固定")));
    const qint32 startWeekday = NullToZero(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_不可")));
    const int w = WeekdayOf(periodStart);
    int low = 1;
    int high = dayCnt;
    if (fixed != 0 && startWeekday > 0) {
        low = w;
        high = w + dayCnt - 1;
    }
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"T_Work_不可\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2");
    if (OpenRs(sql, {Value(low), Value(high)}) != 0) throw LastDbError();
    const qint64 n = cellInt(Rs().value(0));
    CloseRs();
    return n;
}

qint64 翌日不可勤務件数(int)
{
    if (OpenRs(QStringLiteral("SELECT COUNT(*) FROM \"T_翌日不可勤務\""), true) != 0) throw LastDbError();
    const qint64 n = cellInt(Rs().value(0));
    CloseRs();
    return n;
}

QStringList MemberComboItems(const QString& firstItem)
{
    QStringList items;
    if (!firstItem.isEmpty()) items << firstItem;
    if (OpenRsObj(RsSettings(), QStringLiteral("SELECT \"ID\", \"氏名\" FROM \"Q_全名簿\" WHERE \"除外\" = 0"), true) != 0)
        return items;
    db::Recordset& rs = RsSettings();
    QStringList seen;
    for (; !rs.eof(); rs.moveNext()) {
        const QString item = NullToSpc(rs.value(0)) + QLatin1Char(' ') + NullToSpc(rs.value(1));
        if (seen.contains(item)) continue;
        seen << item;
        items << item;
    }
    CloseRsObj(rs);
    return items;
}

QString CompactDb(const QString& file)
{
    try {
        CloseAllCn();
        db::Connection cn;
        const db::OpenResult r = cn.open(file, gPaths.Db_Password, db::OpenMode::ReadWrite);
        if (!r.ok()) throw OpenError(r);
        cn.execute(QStringLiteral("VACUUM"));
        cn.close();
        return QString();
    } catch (const RosError& e) {
        return e.text();
    }
}

}  // namespace ros
