#include "store/database_month.h"

#include "common/logs.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/value_utils.h"
#include "store/connections.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/settings.h"

#include <QRegularExpression>

#include <iterator>

namespace ros {

using schema::CopyTable;
using schema::DropTable;
using schema::lastSchemaError;
using schema::Savepoint;

namespace {

// T_Work, which the older list named, is not a table of the workplace
// schema; it is left out so that a snapshot never stops at it.
const char* const kSnapshotList[] = {
    "T_PrimeData,no",
    "T_Work_不可,ID",
    "T_Work_予約,ID",
    "T_HissuPattern,No",
    "T_KinsiPattern,No",
    "T_DayBefore_Table,No",
    "T_Work_組み合せ条件,No",
    "T_Work_組み合せ条件_Sub,No",
    "T_Work_組み合せ条件_Group,No",
    "T_Work_要員,No",
    "T_Work_予定休み数,Id",
    "T_グループ,グループNo",
    "T_基本設定,no",
    "T_休平日要人数",
    "T_勤務種別表,No",
    "T_設定値,no",
    "T_名簿,ID",
    "T_曜日別条件,No",
};

// The tables whose key the upgrade at start removes: they are restored
// without one. Every other table of the list gets its key back.
bool isKeylessTable(const QString& table)
{
    for (const char* t : schema::kKeylessWorkTables)
        if (table == QString::fromUtf8(t)) return true;
    return false;
}

bool validPrefix(const QString& prefix)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{6}_)?$"));
    return re.match(prefix).hasMatch();
}

// The table part of an entry, only when it is one of the fixed list.
QString entryTable(const QString& entry)
{
    const QString table = entry.section(u',', 0, 0).trimmed();
    for (const char* e : kSnapshotList)
        if (QString::fromUtf8(e).section(u',', 0, 0) == table) return table;
    return QString();
}

QString entryKey(const QString& entry) { return entry.section(u',', 1, 1).trimmed(); }

void setFailure(QString* failure, const QString& text)
{
    if (failure) *failure = text;
}

db::Connection* openCn(QString* failure)
{
    if (OpenCn()) {
        setFailure(failure, OpenError(LastOpenResult()).text());
        return nullptr;
    }
    return &Cn();
}

// The walk shared by copy, restore and drop: every entry inside one
// savepoint; the first failure rolls the whole list back.
template <typename Step>
int walkList(db::Connection& cn, const QStringList& list, const QString& savepoint, QString* failure, Step step)
{
    try {
        Savepoint sp(cn, savepoint);
        for (const QString& entry : list) {
            const QString table = entryTable(entry);
            if (table.isEmpty()) {
                setFailure(failure, QStringLiteral("スナップショットの表ではありません: ") + entry);
                return -1;
            }
            if (step(cn, table, entryKey(entry)) != 0) {
                const QString why = lastSchemaError();
                setFailure(failure, why.isEmpty() ? table : why);
                return -1;  // the savepoint rolls back
            }
        }
        sp.release();
    } catch (const RosError& e) {
        setFailure(failure, e.text());
        return -1;
    }
    return 0;
}

template <typename Step>
int walkList(const QStringList& list, const QString& savepoint, QString* failure, Step step)
{
    db::Connection* cn = openCn(failure);
    if (!cn) return -1;
    return walkList(*cn, list, savepoint, failure, step);
}

// The long texts of the listed settings tables after their other columns
// (schema::KeepLongTextsLast); one that cannot be moved is logged and
// stays as it is, still whole.
void keepLongTextsLast(db::Connection& cn, const QStringList& list)
{
    for (const QString& entry : list) {
        const schema::TableDef* t = schema::findTable(entryTable(entry));
        if (t && t->singleRow && schema::KeepLongTextsLast(cn, t->name) != 0)
            LogOut(QStringLiteral("長いテキストの列の移動: ") + schema::lastSchemaError());
    }
}

bool refusedPrefixes(const QString& sourcePrefix, const QString& targetPrefix, QString* failure)
{
    if (validPrefix(sourcePrefix) && validPrefix(targetPrefix) && sourcePrefix != targetPrefix) return false;
    setFailure(failure, QStringLiteral("スナップショットの名前が正しくありません。"));
    return true;
}

// A copy already there as CopyTable makes it (the source's columns and
// declared types, in order, with no key, default or NOT NULL) gets the
// source's rows in place of its own, with no table dropped and made
// again; any other is made whole by CopyTable. 0, or -1 (the reason in
// lastSchemaError) or a raised error, the caller's savepoint rolling back.
int copyTable(db::Connection& cn, const QString& source, const QString& target)
{
    // Each table's columns as the engine lists them (none for a table that
    // is not there); the target's with whatever CopyTable would not make.
    const auto columns = [&](const QString& table, QStringList* quoted) {
        QStringList out;
        db::Recordset rs;
        rs.open(cn, QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdent(table)));
        for (int r = 0; r < rs.rows(); ++r) {
            // cid, name, type, notnull, dflt_value, pk
            const bool plain = !quoted || (rs.cell(r, 3).toInt64() == 0 && rs.cell(r, 4).isNull() && rs.cell(r, 5).toInt64() == 0);
            out << rs.cell(r, 1).toText() + u'\n' + rs.cell(r, 2).toText() + (plain ? QString() : QStringLiteral("\n*"));
            if (quoted) *quoted << db::quoteIdent(rs.cell(r, 1).toText());
        }
        return out;
    };
    QStringList names;
    const QStringList from = columns(source, nullptr);
    const QStringList to = columns(target, &names);
    if (from.isEmpty() || from != to) return CopyTable(cn, source, target);
    cn.execute(QStringLiteral("DELETE FROM %1").arg(db::quoteIdent(target)));
    cn.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                   .arg(db::quoteIdent(target), names.join(QStringLiteral(", ")), db::quoteIdent(source)));
    return 0;
}

int copyTables(db::Connection& cn, const QStringList& list, const QString& sourcePrefix, const QString& targetPrefix,
               QString* failure)
{
    if (refusedPrefixes(sourcePrefix, targetPrefix, failure)) return -1;
    return walkList(cn, list, QStringLiteral("ros_snapshot"), failure,
                    [&](db::Connection& c, const QString& table, const QString&) {
                        return copyTable(c, sourcePrefix + table, targetPrefix + table);
                    });
}

int restoreTables(db::Connection& cn, const QStringList& list, const QString& sourcePrefix, const QString& targetPrefix,
                  QString* failure)
{
    if (refusedPrefixes(sourcePrefix, targetPrefix, failure)) return -1;
    std::unique_ptr<schema::TableCopier> copier;
    const int r = walkList(cn, list, QStringLiteral("ros_restore"), failure,
                           [&](db::Connection& c, const QString& table, const QString& key) {
                               // The catalogue read once for the list, inside its
                               // savepoint.
                               if (!copier) copier = std::make_unique<schema::TableCopier>(c);
                               // Rows that repeat a key value, or a failure of the
                               // key, leave the table without it, every row kept.
                               if (key.isEmpty() || isKeylessTable(table))
                                   return copier->copy(sourcePrefix + table, targetPrefix + table);
                               return copier->copyWithKey(sourcePrefix + table, targetPrefix + table, key) < 0 ? -1 : 0;
                           });
    // A copy kept by an earlier release comes with its columns in their
    // old order: the live settings rows get their long texts last again.
    if (r == 0 && targetPrefix.isEmpty()) keepLongTextsLast(cn, list);
    return r;
}

constexpr qsizetype kListSize = static_cast<qsizetype>(std::size(kSnapshotList));

// The tables of the snapshot list, bare.
QStringList listTables()
{
    QStringList out;
    for (const char* e : kSnapshotList) out << QString::fromUtf8(e).section(u',', 0, 0);
    return out;
}

// The tables of the list that the copy under `prefix` lacks; all of them
// when the month has no copy (asked of the schema in memory).
QStringList missingCopyTables(db::Connection& cn, const QString& prefix)
{
    QStringList missing;
    for (const QString& table : listTables())
        if (!cn.hasTableColumn(prefix + table)) missing << table;
    return missing;
}

// The columns the program writes of itself, not the planner's conditions:
// where and what it runs on (T_PrimeData, at a start), which tab, width or
// place a window was left at, the database last used.
bool programColumn(const QString& table, const QString& name)
{
    if (table == QStringLiteral("T_PrimeData")) {
        for (const char* c : {"CurDate", "AppPath", "MyVer", "WinVer", "Win64", "ExcelVer"})
            if (name.compare(QString::fromUtf8(c), Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    for (const char* part : {"タブNo", "Splitter", "列幅", "_MyMsgBox", "集計表幅高", "集計表Tab", "表示位置", "前回使用DB"})
        if (name.contains(QString::fromUtf8(part))) return true;
    return false;
}

// The digest of the live condition tables, as text: the same while
// nothing of the conditions was committed.
QString conditionsDigest(db::Connection& cn)
{
    quint64 h = 0;
    for (const QString& table : listTables()) {
        quint64 d = 0x9e3779b97f4a7c15ULL;
        if (cn.hasTable(table)) {
            QStringList columns;
            for (const db::ColumnInfo& c : cn.columns(table))
                if (!programColumn(table, c.name)) columns << db::quoteIdent(c.name);
            if (!columns.isEmpty())
                d = cn.rowsDigest(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), db::quoteIdent(table)));
        }
        h = (h ^ d) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    }
    return QString::number(h, 16);
}

const QString kProgramTable = QStringLiteral("T_プログラム設定値");

// Whether T_プログラム設定値 has the columns that note a carried month (the
// upgrade at start adds them; without them nothing is noted, and every
// month left keeps its copy, as before).
bool carriedColumns(db::Connection& cn)
{
    for (const char* name : {"引継条件年", "引継条件月", "引継条件指紋"})
        if (!cn.hasTableColumn(kProgramTable, QString::fromUtf8(name))) return false;
    return true;
}

// Note the month entered with the carried conditions and their digest
// (an empty digest: none entered so) in the settings row.
void noteCarried(db::Connection& cn, int year, int month, const QString& digest)
{
    if (!carriedColumns(cn)) return;
    const db::Params values = digest.isEmpty() ? db::Params{Value(), Value(), Value()}
                                               : db::Params{Value(year), Value(month), Value(digest)};
    cn.execute(QStringLiteral("UPDATE \"T_プログラム設定値\" SET \"引継条件年\" = ?1, \"引継条件月\" = ?2, \"引継条件指紋\" = ?3"),
               values);
}

// The digest noted for `held` when it was entered with the carried
// conditions; empty when it was not.
QString carriedDigest(db::Connection& cn, const DatabasePeriod& held)
{
    if (!carriedColumns(cn)) return QString();
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"引継条件年\", \"引継条件月\", \"引継条件指紋\" FROM \"T_プログラム設定値\" LIMIT 1"));
    if (rs.eof() || cellInt(rs.value(0)) != held.year || cellInt(rs.value(1)) != held.month) return QString();
    return rs.value(2).toText();
}

// Whether the period of `held` has rows in T_勤務表.
bool rosterStored(db::Connection& cn, const DatabasePeriod& held)
{
    if (!cn.hasTable(QStringLiteral("T_勤務表"))) return false;
    const int day = held.startDay > 0 ? static_cast<int>(held.startDay) : 1;
    const QDate first = QDate(static_cast<int>(held.year), static_cast<int>(held.month), 1).addDays(day - 1);
    const QDate last = first.addMonths(1).addDays(-1);
    return !cn.scalar(QStringLiteral("SELECT 1 FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2 LIMIT 1"),
                      {Value(first), Value(last)})
                .isEmpty();
}

// The month T_PrimeData holds on cn; a read that fails raises.
DatabasePeriod readPeriodOn(db::Connection& cn)
{
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"作成年\", \"作成月\", \"基準開始日\" FROM \"T_PrimeData\" LIMIT 1"));
    DatabasePeriod p;
    if (rs.eof()) return p;
    p.year = cellInt(rs.value(0));
    p.month = cellInt(rs.value(1));
    p.startDay = cellInt(rs.value(2));
    return p;
}

}  // namespace

QStringList GetSnapshotTables()
{
    QStringList l;
    for (const char* e : kSnapshotList) l << QString::fromUtf8(e);
    return l;
}

QString SnapshotPrefix(int year, int month) { return schema::snapshotName(year, month, QString()); }

int CopySnapshotTables(const QStringList& list, const QString& sourcePrefix, const QString& targetPrefix,
                       QString* failure)
{
    db::Connection* cn = openCn(failure);
    if (!cn) return -1;
    return copyTables(*cn, list, sourcePrefix, targetPrefix, failure);
}

int RestoreSnapshotTables(const QStringList& list, const QString& sourcePrefix, const QString& targetPrefix,
                          QString* failure)
{
    db::Connection* cn = openCn(failure);
    if (!cn) return -1;
    return restoreTables(*cn, list, sourcePrefix, targetPrefix, failure);
}

int DropSnapshotTables(const QStringList& list, const QString& prefix, QString* failure)
{
    if (prefix.isEmpty() || !validPrefix(prefix)) {
        setFailure(failure, QStringLiteral("スナップショットの名前が正しくありません。"));
        return -1;
    }
    return walkList(list, QStringLiteral("ros_snapdrop"), failure,
                    [&](db::Connection& cn, const QString& table, const QString&) {
                        return DropTable(cn, prefix + table);
                    });
}

QString DatabasePeriod::prefix() const { return SnapshotPrefix(static_cast<int>(year), static_cast<int>(month)); }

DatabasePeriod ReadDatabasePeriod()
{
    const QString prime = QStringLiteral("T_PrimeData");
    SettingsReadScope oneRead;
    DatabasePeriod p;
    p.year = cellInt(GetDt(prime, QStringLiteral("作成年")));
    p.month = cellInt(GetDt(prime, QStringLiteral("作成月")));
    p.startDay = cellInt(GetDt(prime, QStringLiteral("基準開始日")));
    return p;
}

bool MonthHoldsItsOwn(db::Connection& cn, const DatabasePeriod& held)
{
    if (!held.held()) return false;
    const QString noted = carriedDigest(cn, held);
    if (noted.isEmpty()) return true;
    if (missingCopyTables(cn, held.prefix()).size() < kListSize) return true;
    if (rosterStored(cn, held)) return true;
    return conditionsDigest(cn) != noted;
}

int KeepLiveConditions(const DatabasePeriod& held, QString* failure)
{
    if (!held.held()) return 0;
    db::Connection* cn = openCn(failure);
    if (!cn) return -1;
    try {
        if (!MonthHoldsItsOwn(*cn, held)) return 0;
    } catch (const RosError& e) {
        setFailure(failure, e.text());
        return -1;
    }
    return copyTables(*cn, GetSnapshotTables(), QString(), held.prefix(), failure);
}

int ChangeDatabaseMonth(db::Connection& cn, LeftMonth left, const std::function<void()>& enter, QString* failure)
{
    Savepoint sp(cn, QStringLiteral("ros_month"));
    if (left == LeftMonth::KeepCopy) {
        const DatabasePeriod held = readPeriodOn(cn);
        const int faults = db::fileFaultCount();
        if (MonthHoldsItsOwn(cn, held) && copyTables(cn, GetSnapshotTables(), QString(), held.prefix(), failure) != 0) {
            // A fault of the file is told as what it is, by the caller's step.
            if (db::fileFaultCount() != faults) throw db::lastFileFault();
            return -1;
        }
    }
    if (enter) enter();
    sp.release();
    return 0;
}

QString DamagedCopyText(int year, int month, const QString& damaged)
{
    return QStringLiteral("%1年%2月の条件データ（名簿・要員設定表・予約／不可表など）は保存されていますが、"
                          "そのまま戻せないため使いません。\r\n%3\r\n\r\n"
                          "現在の条件データを使います。この月を離れるときは、現在の条件データがこの月の条件データとして保存されます。")
        .arg(year)
        .arg(month)
        .arg(damaged);
}

QString DamagedCopyTitle() { return QStringLiteral("条件データを戻せません"); }

int EnterDatabaseMonth(db::Connection& cn, int year, int month, const std::function<void()>& carry, MonthEntry* entry,
                       QString* failure)
{
    MonthEntry found;
    if (entry) *entry = found;
    {
        // The month held already is not left: nothing kept, nothing
        // restored; only the door's period written.
        const DatabasePeriod held = readPeriodOn(cn);
        if (held.held() && held.year == year && held.month == month) {
            Savepoint sp(cn, QStringLiteral("ros_month"));
            if (carry) carry();
            sp.release();
            return 0;
        }
    }
    const auto enter = [&] {
        const QString copy = SnapshotPrefix(year, month);
        const QStringList missing = missingCopyTables(cn, copy);
        if (missing.isEmpty()) {
            const int faults = db::fileFaultCount();
            QString why;
            if (restoreTables(cn, GetSnapshotTables(), copy, QString(), &why) == 0) {
                // The copy's period is the month's own; its day count
                // follows the calendar.
                cn.execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = ?1, \"作成月\" = ?2, \"月日数\" = ?3"),
                           {Value(year), Value(month), Value(QDate(year, month, 1).daysInMonth())});
                found.conditions = MonthEntry::Conditions::Own;
                return;
            }
            // A copy the file would not give is a fault of the file, told as
            // what it is.
            if (db::fileFaultCount() != faults) throw db::lastFileFault();
            found.damaged = why;
        } else if (missing.size() < kListSize) {
            found.damaged = QStringLiteral("保存されている表のうち %1 がありません。").arg(missing.join(QStringLiteral("、")));
        }
        found.conditions = MonthEntry::Conditions::Carried;
        if (carry) carry();
        // Noted only for a month with no copy: a damaged one is kept over
        // when the month is left, whatever is done there.
        noteCarried(cn, year, month, found.damaged.isEmpty() ? conditionsDigest(cn) : QString());
    };
    const int r = ChangeDatabaseMonth(cn, LeftMonth::KeepCopy, enter, failure);
    if (entry) *entry = r == 0 ? found : MonthEntry();
    return r;
}

}  // namespace ros
