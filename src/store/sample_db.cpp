#include "store/sample_db.h"

#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/durable_files.h"
#include "store/database_month.h"
#include "store/defaults.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace ros::schema {

void BadSampleSource(const QString& what) { throw RosError(err::InvalidProcedureCall, what); }

QJsonObject ReadSampleJson(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) BadSampleSource(QStringLiteral("読めません: ") + file);
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &e);
    if (e.error != QJsonParseError::NoError || !d.isObject())
        BadSampleSource(QStringLiteral("%1: %2 (位置 %3)").arg(file, e.errorString()).arg(e.offset));
    return d.object();
}

using db::quoteIdent;

namespace {

// A JSON value as a database value: whole numbers as integers, a list of
// shift numbers {"shifts": [..]} as the shift-set mask (bit n-1 for shift n).
Value toValue(const QJsonValue& j)
{
    switch (j.type()) {
    case QJsonValue::Null: return Value::null();
    case QJsonValue::Bool: return Value(j.toBool());
    case QJsonValue::Double: {
        const double d = j.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d))) return Value(static_cast<qint64>(d));
        return Value(d);
    }
    case QJsonValue::String: return Value(j.toString());
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        if (o.contains(QLatin1String("shifts"))) {
            quint32 mask = 0;
            for (const auto& s : o.value(QLatin1String("shifts")).toArray()) {
                const int n = s.toInt();
                if (n < 1 || n > 32) BadSampleSource(QStringLiteral("勤務番号は 1〜32: %1").arg(n));
                mask |= 1u << (n - 1);
            }
            return Value(static_cast<qint64>(static_cast<qint32>(mask)));
        }
        break;
    }
    default: break;
    }
    BadSampleSource(QStringLiteral("値として読めません: ") + QString::fromUtf8(QJsonDocument(QJsonArray{j}).toJson(QJsonDocument::Compact)));
}

// The column that identifies a row of the table, empty when none.
QString keyColumn(const QString& table)
{
    if (table.compare(QStringLiteral("T_休平日要人数"), Qt::CaseInsensitive) == 0) return QStringLiteral("勤務種別");
    const TableDef* t = findTable(table);
    return t ? t->primaryKey : QString();
}

void writeRow(db::Connection& cn, const QString& table, const QJsonObject& row)
{
    const QString key = keyColumn(table);
    db::Recordset rs;
    bool update = false;
    if (!key.isEmpty() && row.contains(key)) {
        rs.open(cn, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1").arg(quoteIdent(table), quoteIdent(key)),
                {toValue(row.value(key))}, db::LockType::Optimistic);
        update = !rs.eof();
    }
    if (!update) {
        rs.open(cn, QStringLiteral("SELECT * FROM %1 WHERE 0").arg(quoteIdent(table)), {}, db::LockType::Optimistic);
        rs.addNew();
    }
    for (auto it = row.begin(); it != row.end(); ++it) rs.setValue(it.key(), toValue(it.value()));
    rs.update();
}

void writeRows(db::Connection& cn, const QString& table, const QJsonArray& rows)
{
    if (!TableExists(cn, table)) BadSampleSource(QStringLiteral("テーブル %1 はありません").arg(table));
    for (const auto& r : rows) {
        const QJsonObject row = r.toObject();
        // "日付": {"from": a, "to": b} stands for one row per day a..b;
        // "ID": [..] and "日付": [..] for one row per listed value (every
        // pair when both are lists).
        const QJsonValue days = row.value(QStringLiteral("日付"));
        const QJsonValue ids = row.value(QStringLiteral("ID"));
        std::vector<QJsonValue> dayList, idList;
        if (days.isObject() && days.toObject().contains(QLatin1String("from"))) {
            const int from = days.toObject().value(QLatin1String("from")).toInt();
            const int to = days.toObject().value(QLatin1String("to")).toInt();
            for (int d = from; d <= to; ++d) dayList.emplace_back(d);
        } else if (days.isArray()) {
            for (const auto& d : days.toArray()) dayList.push_back(d);
        }
        if (ids.isArray())
            for (const auto& i : ids.toArray()) idList.push_back(i);
        // A column given once keeps its value: one pass with it as it is.
        if (dayList.empty()) dayList.push_back(QJsonValue(QJsonValue::Undefined));
        if (idList.empty()) idList.push_back(QJsonValue(QJsonValue::Undefined));
        for (const QJsonValue& id : idList)
            for (const QJsonValue& d : dayList) {
                QJsonObject one = row;
                if (!id.isUndefined()) one.insert(QStringLiteral("ID"), id);
                if (!d.isUndefined()) one.insert(QStringLiteral("日付"), d);
                writeRow(cn, table, one);
            }
    }
}

int intSetting(const db::Connection& cn, const char* table, const char* column, int fallback)
{
    bool ok = false;
    const Value v = getSetting(cn, QString::fromUtf8(table), QString::fromUtf8(column));
    const qint64 i = v.toInt64(&ok);
    return (v.isNull() || v.isEmpty() || !ok) ? fallback : static_cast<int>(i);
}

QDate periodStart(const db::Connection& cn)
{
    const int y = intSetting(cn, "T_PrimeData", "作成年", 0);
    const int m = intSetting(cn, "T_PrimeData", "作成月", 0);
    const int d = intSetting(cn, "T_PrimeData", "作成開始日", 1);
    const QDate first(y, m, 1);
    if (!first.isValid()) BadSampleSource(QStringLiteral("T_PrimeData の作成年・作成月がありません"));
    return first.addDays(d - 1);
}

}  // namespace

void applySource(db::Connection& cn, const QJsonObject& source)
{
    Savepoint sp(cn, QStringLiteral("ros_source"));
    const QJsonObject settings = source.value(QStringLiteral("settings")).toObject();
    for (auto t = settings.begin(); t != settings.end(); ++t) {
        const QJsonObject cols = t.value().toObject();
        for (auto c = cols.begin(); c != cols.end(); ++c) putSetting(cn, t.key(), c.key(), toValue(c.value()));
    }
    const QJsonObject rows = source.value(QStringLiteral("rows")).toObject();
    // in the order of the schema, so that a table is written after those it names
    for (const auto& t : tables())
        for (auto r = rows.begin(); r != rows.end(); ++r)
            if (r.key().compare(t.name, Qt::CaseInsensitive) == 0) writeRows(cn, t.name, r.value().toArray());
    for (auto r = rows.begin(); r != rows.end(); ++r)
        if (!findTable(r.key())) BadSampleSource(QStringLiteral("テーブル %1 はありません").arg(r.key()));
    sp.release();
}

void buildHolidayList(db::Connection& cn)
{
    const QDate start = periodStart(cn);
    const int n = qBound(1, intSetting(cn, "T_PrimeData", "月日数", 31), 31);
    const QString fixed = getSetting(cn, QStringLiteral("T_休日"), QStringLiteral("固定休")).toText();
    const bool noNational = getSetting(cn, QStringLiteral("T_休日"), QStringLiteral("NoNationalHoliday")).toBool();
    Savepoint sp(cn, QStringLiteral("ros_holidays"));
    cn.execute(QStringLiteral("DELETE FROM \"T_休日リスト\""));
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_休日リスト\""), {}, db::LockType::Optimistic);
    for (int i = 1; i <= n; ++i) {
        const QDate d = start.addDays(i - 1);
        const int w = d.dayOfWeek() % 7 + 1;  // 1 = Sunday
        rs.addNew();
        rs.setValue(QStringLiteral("日"), i);
        rs.setValue(QStringLiteral("d"), Value(d));
        rs.setValue(QStringLiteral("w"), w);
        int kind = 0;
        rs.setValue(QStringLiteral("固定休"), 0);
        if (fixed.mid(w - 1, 1) == QLatin1String("1")) {
            rs.setValue(QStringLiteral("固定休"), 1);
            kind = 2;
        }
        if (!noNational) {
            const Value name = cn.scalar(QStringLiteral("SELECT \"祝日名\" FROM \"T_祝日表\" WHERE date(\"日付\") = date(?1)"),
                                         {Value(d)});
            if (!name.isEmpty()) {
                rs.setValue(QStringLiteral("祝日"), Value(d));
                rs.setValue(QStringLiteral("祝日名"), name);
                kind = 1;
            }
        }
        rs.setValue(QStringLiteral("休日"), kind);
        rs.update();
    }
    sp.release();
}

void buildRequirements(db::Connection& cn)
{
    const int mode = intSetting(cn, "T_休日", "指定区分", 1);
    static const char* const weekdayCols[] = {"日", "月", "火", "水", "木", "金", "土"};
    struct Day { int no, w, kind; };
    std::vector<Day> days;
    {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT \"日\", \"w\", \"休日\" FROM \"T_休日リスト\" ORDER BY \"日\""));
        for (; !rs.eof(); rs.moveNext())
            days.push_back({static_cast<int>(rs.value(0).toInt64()), static_cast<int>(rs.value(1).toInt64()),
                            static_cast<int>(rs.value(2).toInt64())});
    }
    Savepoint sp(cn, QStringLiteral("ros_requirements"));
    cn.execute(QStringLiteral("DELETE FROM \"T_Work_要員\""));
    db::Recordset req;
    req.open(cn, QStringLiteral("SELECT h.* FROM \"T_休平日要人数\" h INNER JOIN \"T_勤務種別表\" k ON k.\"No\" = h.\"勤務種別\""
                                " ORDER BY h.\"勤務種別\""));
    for (; !req.eof(); req.moveNext()) {
        const Value shift = req.value(QStringLiteral("勤務種別"));
        for (const Day& d : days) {
            QString col;
            if (mode == 2) col = d.kind != 0 ? QStringLiteral("休日") : QString::fromUtf8(weekdayCols[d.w - 1]);
            else col = d.kind != 0 ? QStringLiteral("休日人数") : QStringLiteral("平日人数");
            const qint64 n = req.value(col).toInt64();
            if (n <= 0) continue;
            cn.execute(QStringLiteral("INSERT INTO \"T_Work_要員\" (\"No\", \"日\", \"人数\") VALUES (?1, ?2, ?3)"),
                       {shift, d.no, n});
        }
    }
    sp.release();
}

void storePeriods(db::Connection& cn, const QJsonObject& sample, const QString& sourcesDir,
                  const QStringList& snapshotTables)
{
    const QJsonArray periods = sample.value(QStringLiteral("storedPeriods")).toArray();
    if (periods.isEmpty()) return;
    const bool byDayKinds = sample.value(QStringLiteral("requirements")).toString() == QLatin1String("fromDayKinds");
    const QString prime = QStringLiteral("T_PrimeData");
    const Value ownYear = getSetting(cn, prime, QStringLiteral("作成年"));
    const Value ownMonth = getSetting(cn, prime, QStringLiteral("作成月"));
    const Value ownDays = getSetting(cn, prime, QStringLiteral("月日数"));
    for (const auto& item : periods) {
        const QJsonObject p = item.toObject();
        const int year = p.value(QStringLiteral("year")).toInt();
        const int month = p.value(QStringLiteral("month")).toInt();
        const QString roster = p.value(QStringLiteral("roster")).toString();
        if (year < 1900 || month < 1 || month > 12 || roster.isEmpty() || roster.contains(QLatin1String("..")) ||
            QDir::isAbsolutePath(roster))
            BadSampleSource(QStringLiteral("storedPeriods: 年・月と roster（素材フォルダ内のファイル名）を指定してください"));
        const QDate first(year, month, 1);
        // The month before is the sample's own, which no planner has held,
        // or a stored month whose copy is taken below.
        ChangeDatabaseMonth(cn, LeftMonth::NoCopy, [&] {
            putSetting(cn, prime, QStringLiteral("作成年"), year);
            putSetting(cn, prime, QStringLiteral("作成月"), month);
            putSetting(cn, prime, QStringLiteral("月日数"), first.daysInMonth());
        });
        buildHolidayList(cn);
        if (byDayKinds) buildRequirements(cn);

        QFile f(QDir(sourcesDir).filePath(roster));
        if (!f.open(QIODevice::ReadOnly)) BadSampleSource(QStringLiteral("読めません: ") + f.fileName());
        Savepoint sp(cn, QStringLiteral("ros_stored_period"));
        int lineNo = 0;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            ++lineNo;
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty()) continue;
            const QStringList parts = line.split(QLatin1Char(','));
            bool okId = false, okDay = false, okShift = true;
            const qint64 id = parts.value(0).toLongLong(&okId);
            const int day = parts.value(1).toInt(&okDay);
            const int shift = parts.value(2).isEmpty() ? 0 : parts.value(2).toInt(&okShift);
            if (parts.size() != 3 || !okId || !okDay || !okShift || day < 1 || day > first.daysInMonth())
                BadSampleSource(QStringLiteral("%1 の %2 行目: ID,日,勤務No ではありません").arg(roster).arg(lineNo));
            const Value kind = cn.scalar(QStringLiteral("SELECT \"休日\" FROM \"T_休日リスト\" WHERE \"日\" = ?1"), {day});
            cn.execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                                      "VALUES (?1, ?2, ?3, ?4, 0)"),
                       {id, Value(first.addDays(day - 1)), shift, kind.isEmpty() || kind.isNull() ? Value(0) : kind});
        }
        // The month's conditions, as the save of a period takes them.
        const QString prefix = QStringLiteral("%1%2_").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
        for (const QString& entry : snapshotTables) {
            const QString table = entry.section(QLatin1Char(','), 0, 0).trimmed();
            if (!findTable(table)) BadSampleSource(QStringLiteral("テーブル %1 はありません").arg(table));
            if (CopyTable(cn, table, prefix + table) != 0) BadSampleSource(QStringLiteral("%1 を保存できません").arg(prefix + table));
        }
        sp.release();
    }
    ChangeDatabaseMonth(cn, LeftMonth::NoCopy, [&] {
        putSetting(cn, prime, QStringLiteral("作成年"), ownYear);
        putSetting(cn, prime, QStringLiteral("作成月"), ownMonth);
        putSetting(cn, prime, QStringLiteral("月日数"), ownDays);
    });
    buildHolidayList(cn);
    if (byDayKinds) buildRequirements(cn);
}

bool buildWorkplaceFile(const QString& target, const QString& password, const QJsonObject& delivered,
                        const QJsonObject* sample, const QDate& emptyPeriod, const QString& sourcesDir,
                        const QStringList& snapshotTables)
{
    if (QFileInfo::exists(target)) return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString part = target + QStringLiteral(".part");
    durable::Remove(part);
    durable::Remove(part + QStringLiteral("-journal"));
    {
        db::Connection cn;
        const db::OpenResult r = cn.open(part, password, db::OpenMode::CreateIfMissing);
        if (!r.ok()) throw RosError(err::Database, QStringLiteral("%1: %2").arg(part, r.message));
        try {
            createWorkplace(cn);
            factoryReset(cn);
            // The workplace's month, the empty one's or the sample's own (its
            // source writes it), in a file that no planner has held: there
            // is no month to leave.
            ChangeDatabaseMonth(cn, LeftMonth::NoCopy, [&] {
                if (!sample) {
                    const QDate first(emptyPeriod.year(), emptyPeriod.month(), 1);
                    putSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), first.year());
                    putSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), first.month());
                    putSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), 1);
                    putSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), 1);
                    putSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("月日数"), first.daysInMonth());
                }
                applySource(cn, delivered);
                if (sample) applySource(cn, *sample);
            });
            buildHolidayList(cn);
            if (sample && sample->value(QStringLiteral("requirements")).toString() == QLatin1String("fromDayKinds"))
                buildRequirements(cn);
            const UpgradeReport rep = upgradeDatabase(cn);
            if (!rep.ok()) throw RosError(err::Database, rep.problems.join(QLatin1Char('\n')));
            if (sample) storePeriods(cn, *sample, sourcesDir, snapshotTables);
        } catch (...) {
            cn.close();
            durable::Remove(part);
            throw;
        }
    }
    // Whole on the disk before it takes the name; the name lasts.
    durable::SyncFile(part);
    if (QFile::rename(part, target)) {
        durable::SyncFolderOf(target);
    } else {
        durable::Remove(part);
        if (QFileInfo::exists(target)) return false;  // made meanwhile by someone else: theirs stays
        throw RosError(err::PermissionDenied, QStringLiteral("%1 を置けません").arg(target));
    }
    return true;
}

QDateTime NewestSampleSource(const QString& sourcesDir)
{
    QDateTime newest;
    for (const QFileInfo& f :
         QDir(sourcesDir).entryInfoList({QStringLiteral("*.json"), QStringLiteral("*.csv")}, QDir::Files))
        if (!newest.isValid() || f.lastModified() > newest) newest = f.lastModified();
    return newest;
}

QStringList generateDatabases(const QString& sourcesDir, const QString& appDir, const QString& password,
                              const QDate& emptyPeriod, const QStringList& snapshotTables, bool remakeStale)
{
    QStringList out;
    const QDir src(sourcesDir);
    const QJsonObject delivered = ReadSampleJson(src.filePath(QStringLiteral("delivered.json")));
    const QDateTime newest = remakeStale ? NewestSampleSource(sourcesDir) : QDateTime();
    auto one = [&](const QString& rel, const QJsonObject* sample) {
        const QString target = QDir(appDir).filePath(rel);
        const QFileInfo existing(target);
        const bool stale = remakeStale && existing.exists() && existing.lastModified() < newest;
        if (stale && !durable::Remove(target)) BadSampleSource(QStringLiteral("古い職場ファイルを削除できません: ") + target);
        const bool made = buildWorkplaceFile(target, password, delivered, sample, emptyPeriod, sourcesDir, snapshotTables);
        out << (made ? (stale ? QStringLiteral("更新: ") : QStringLiteral("作成: ")) : QStringLiteral("既存のため変更なし: ")) + rel;
    };
    one(QStringLiteral("Shift/App_Data/shift_db.mde"), nullptr);
    const QStringList files = src.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const auto& f : files) {
        if (f == QLatin1String("delivered.json")) continue;
        const QJsonObject sample = ReadSampleJson(src.filePath(f));
        const QString rel = sample.value(QStringLiteral("file")).toString();
        if (rel.isEmpty() || rel.contains(QLatin1String("..")) || QDir::isAbsolutePath(rel))
            BadSampleSource(QStringLiteral("%1: \"file\" はプログラムフォルダ内の相対パスで指定してください").arg(f));
        one(rel, &sample);
    }
    return out;
}

}  // namespace ros::schema
