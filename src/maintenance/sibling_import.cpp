#include "maintenance/sibling_import.h"

#include "common/text_utils.h"
#include "common/colour_codes.h"
#include "common/common_dialogs.h"
#include "common/files.h"
#include "common/logs.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/state.h"
#include "maintenance/backup.h"
#include "maintenance/save_question.h"
#include "maintenance/table_maintenance.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/access_reader.h"
#include "platform/db/connection.h"
#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/database_month.h"
#include "store/db_release.h"
#include "store/small_queries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

QString& failure()
{
    static QString f;
    return f;
}
// Whether the last failure is data the source does not hold (a table, a
// column, a row or a value), rather than a value that does not fit, a
// source that cannot be read or a disk that fails.
bool& dataMissing()
{
    static bool m = false;
    return m;
}
void clearFailure()
{
    failure().clear();
    dataMissing() = false;
}

// A failure inside a step: what the import log and the box tell.
struct StepError {
    QString text;
    bool missing = false;
};

QString stepPlace(int step, const QString& table, int row, const QString& column)
{
    QString t = QStringLiteral("手順 %1: %2").arg(step).arg(table);
    if (row > 0) t += QStringLiteral(" %1 行目").arg(row);
    if (!column.isEmpty()) t += QStringLiteral(" 列 %1").arg(column);
    return t + QStringLiteral(": ");
}

[[noreturn]] void fail(int step, const QString& table, int row, const QString& column, const QString& why)
{
    throw StepError{stepPlace(step, table, row, column) + why};
}
// The source does not hold what the step needs.
[[noreturn]] void failMissing(int step, const QString& table, int row, const QString& column, const QString& why)
{
    throw StepError{stepPlace(step, table, row, column) + why, true};
}

// A required table of the source is missing: the step writes nothing.
int missingTable(int step, const QString& table)
{
    failure() = QStringLiteral("手順 %1: カレンドラのファイルに表 %2 がありません。").arg(step).arg(table);
    dataMissing() = true;
    LogOut(QStringLiteral("カレンドラからのインポート: ") + failure());
    return 1;
}

// The source's table list, read once per source file and import.
struct SourceTables {
    QString path;
    QStringList names;
};
SourceTables& sourceTables()
{
    static SourceTables s;
    return s;
}

// The source's spelling of a table, "" when it has none (names compared
// without regard to case).
QString sourceTable(const QString& source, const QString& table)
{
    SourceTables& s = sourceTables();
    if (s.path != source) {
        s.names.clear();
        QString error;
        if (!db::AccessReader().tables(source, s.names, &error)) s.names.clear();
        s.path = source;
    }
    for (const QString& n : s.names)
        if (n.compare(table, Qt::CaseInsensitive) == 0) return n;
    return QString();
}

std::vector<std::vector<Value>> readOrFail(int step, const QString& source, const QString& table)
{
    const QString name = sourceTable(source, table);
    if (name.isEmpty()) failMissing(step, table, 0, QString(), QStringLiteral("カレンドラのファイルにこの表がありません。"));
    std::vector<std::vector<Value>> rows;
    QString error;
    if (ReadSourceTable(source, name, rows, &error) < 0) fail(step, table, 0, QString(), error);
    return rows;
}

const db::ColumnInfo& targetColumn(int step, const std::vector<db::ColumnInfo>& cols, const QString& table, const QString& name)
{
    for (const db::ColumnInfo& c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c;
    fail(step, table, 0, name, QStringLiteral("取り込み先の列がありません。"));
}

// Conversions of the mapping.
enum class Conv { Plain, Colour, Mask, One };

struct ColumnMap {
    const char* target;
    int position;  // in the source row; -1 for a constant
    Conv conv;
};

struct TableMap {
    int step;
    const char* source;
    const char* target;
    std::vector<ColumnMap> columns;
};

// The mapping of the row-adding steps: target column <- source position.
const std::vector<TableMap>& mappings()
{
    using C = Conv;
    static const std::vector<TableMap> m = {
        {3, "T_グループ", "T_グループ", {{"グループNo", 0, C::Plain}, {"グループ名", 1, C::Plain}, {"色", 2, C::Colour}}},
        {4, "T_名簿", "T_名簿", {{"ID", 0, C::Plain}, {"氏名", 1, C::Plain}, {"フリガナ", 2, C::Plain}, {"グループNo", 9, C::Plain}}},
        {5, "T_Work_予定休み数", "T_Work_予定休み数", {{"Id", 0, C::Plain}, {"予定休み数", 1, C::Plain}}},
        {6, "T_勤務種別", "T_勤務種別表",
         {{"No", 0, C::Plain},        {"勤務名", 1, C::Plain},     {"略称", 2, C::Plain},       {"区分", -1, C::One},
          {"勤務時間", 3, C::Plain},  {"開始時刻", 4, C::Plain},   {"終了時刻", 5, C::Plain},   {"間隔", 6, C::Plain},
          {"色", 7, C::Colour},       {"回数上限", 8, C::Plain},   {"休憩開始", 9, C::Plain},   {"休憩終了", 10, C::Plain},
          {"休憩2開始", 11, C::Plain}, {"休憩2終了", 12, C::Plain}, {"休憩3開始", 13, C::Plain}, {"休憩3終了", 14, C::Plain}}},
        {7, "T_DayBefore_Table", "T_DayBefore_Table", {{"No", 0, C::Plain}, {"値", 1, C::Plain}}},
        {8, "T_KinsiPattern", "T_KinsiPattern",
         {{"No", 0, C::Plain}, {"cnt", 1, C::Plain}, {"d1", 2, C::Mask}, {"d2", 3, C::Mask}, {"d3", 4, C::Mask},
          {"d4", 5, C::Mask}, {"d5", 6, C::Mask}}},
        {8, "T_HissuPattern", "T_HissuPattern", {{"No", 0, C::Plain}, {"d1", 1, C::Mask}, {"d2", 2, C::Mask}}},
        {9, "T_勤務表", "T_勤務表", {{"ID", 1, C::Plain}, {"日付", 2, C::Plain}, {"勤務No", 3, C::Plain}, {"休平日", 4, C::Plain}}},
        {11, "T_Work_要員", "T_Work_要員", {{"No", 0, C::Plain}, {"日", 1, C::Plain}, {"人数", 2, C::Plain}}},
        {12, "T_Work_組み合せ条件", "T_Work_組み合せ条件", {{"No", 0, C::Plain}, {"勤務", 1, C::Plain}, {"人数", 2, C::Plain}}},
        {12, "T_Work_組み合せ条件_Sub", "T_Work_組み合せ条件_Sub", {{"No", 0, C::Plain}, {"Id", 1, C::Plain}}},
        {12, "T_Work_組み合せ条件_Group", "T_Work_組み合せ条件_Group",
         {{"No", 0, C::Plain}, {"勤務", 1, C::Plain}, {"人数", 2, C::Plain}, {"グループ", 3, C::Plain}, {"努力", 4, C::Plain}}},
        {13, "T_Work_不可", "T_Work_不可", {{"ID", 0, C::Plain}, {"日付", 1, C::Plain}, {"勤務", 2, C::Plain}}},
        {14, "T_Work_予約", "T_Work_予約", {{"ID", 0, C::Plain}, {"日付", 1, C::Plain}, {"勤務", 2, C::Plain}}},
    };
    return m;
}

// A cell read as a number, taken to the nearest whole number; an empty or
// non-numeric cell counts as 0.
qint64 wholeOrZero(const Value& v)
{
    bool ok = false;
    const double d = v.toReal(&ok);
    return ok && std::isfinite(d) ? std::llround(d) : 0;
}

Value converted(const Value& v, Conv c, bool& ok)
{
    ok = true;
    switch (c) {
    case Conv::Plain: return v;
    case Conv::One: return Value(1);
    case Conv::Colour: return Value(ExcelColorIndexToCode(static_cast<int>(std::clamp<qint64>(wholeOrZero(v), -1, 1000))));
    case Conv::Mask: {
        if (v.isNull() || v.isEmpty()) return Value::null();
        const double d = v.toReal(&ok);
        if (!ok || !std::isfinite(d) || d != std::floor(d) || d > 31) {
            ok = false;
            return Value();
        }
        // Shift v has bit v-1; 0 or less is the empty mask.
        return d < 1 ? Value(0) : Value(static_cast<qint64>(1) << (static_cast<int>(d) - 1));
    }
    }
    return v;
}

void addRows(db::Connection& cn, const TableMap& m, const std::vector<std::vector<Value>>& rows)
{
    const QString table = QString::fromUtf8(m.target);
    const std::vector<db::ColumnInfo> cols = cn.columns(table);
    if (cols.empty()) fail(m.step, table, 0, QString(), QStringLiteral("取り込み先の表がありません。"));
    QStringList names, marks;
    std::vector<const db::ColumnInfo*> infos;
    for (const ColumnMap& c : m.columns) {
        const db::ColumnInfo& info = targetColumn(m.step, cols, table, QString::fromUtf8(c.target));
        infos.push_back(&info);
        names << db::quoteIdent(info.name);
        marks << QStringLiteral("?") + QString::number(marks.size() + 1);
    }
    const QString sql = QStringLiteral("INSERT INTO ") + db::quoteIdent(table) + QStringLiteral(" (") +
                        names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    for (size_t r = 0; r < rows.size(); ++r) {
        db::Params params;
        for (size_t k = 0; k < m.columns.size(); ++k) {
            const ColumnMap& c = m.columns[k];
            const QString column = infos[k]->name;
            if (c.position >= 0 && static_cast<size_t>(c.position) >= rows[r].size())
                failMissing(m.step, QString::fromUtf8(m.source), static_cast<int>(r) + 1, column,
                            QStringLiteral("カレンドラの表の列が足りません（位置 %1）。").arg(c.position));
            bool ok = true;
            const Value v = converted(c.position >= 0 ? rows[r][static_cast<size_t>(c.position)] : Value(), c.conv, ok);
            if (!ok)
                fail(m.step, QString::fromUtf8(m.source), static_cast<int>(r) + 1, column,
                     QStringLiteral("勤務番号 %1 はマスクにできません。").arg(rows[r][static_cast<size_t>(c.position)].toText()));
            try {
                params.push_back(db::normalise(v, infos[k]->type, infos[k]->maxLength, column));
            } catch (const RosError& e) {
                fail(m.step, QString::fromUtf8(m.source), static_cast<int>(r) + 1, column, e.text());
            }
        }
        try {
            cn.execute(sql, params);
        } catch (const RosError& e) {
            fail(m.step, table, static_cast<int>(r) + 1, QString(), e.text());
        }
    }
}

// A step in one transaction: 0, or 1 with the reason kept and logged.
template <class F>
int runStep(int step, F&& work)
{
    clearFailure();
    try {
        db::Connection& cn = OpenedCn();
        db::Transaction tx(cn);
        work(cn);
        tx.commit();
        return 0;
    } catch (const StepError& e) {
        failure() = e.text;
        dataMissing() = e.missing;
    } catch (const RosError& e) {
        failure() = QStringLiteral("手順 %1: %2").arg(step).arg(e.text());
    }
    LogOut(QStringLiteral("カレンドラからのインポート: ") + failure());
    return 1;
}

int rowStep(int step, const QString& source)
{
    std::vector<const TableMap*> maps;
    for (const TableMap& m : mappings())
        if (m.step == step) maps.push_back(&m);
    // The first table of the step is required; missing, the step writes nothing.
    if (sourceTable(source, QString::fromUtf8(maps.front()->source)).isEmpty()) return missingTable(step, QString::fromUtf8(maps.front()->source));
    return runStep(step, [&](db::Connection& cn) {
        for (const TableMap* m : maps) addRows(cn, *m, readOrFail(step, source, QString::fromUtf8(m->source)));
    });
}

// Step 2: settings by column name, first row to first row.
enum class Kind { Bool, Text, TextOrEmpty, Int16, RestColour, Colour };

struct SettingColumn {
    const char* name;
    Kind kind;
};

Value settingValue(int step, const QString& table, const db::AccessTable& src, const SettingColumn& c)
{
    const QString name = QString::fromUtf8(c.name);
    int pos = -1;
    for (size_t i = 0; i < src.columns.size(); ++i)
        if (src.columns[i].name.compare(name, Qt::CaseInsensitive) == 0) pos = static_cast<int>(i);
    if (pos < 0) failMissing(step, table, 1, name, QStringLiteral("カレンドラの表にこの列がありません。"));
    const Value& v = src.rows.front()[static_cast<size_t>(pos)];
    const bool null = v.isNull() || v.isEmpty();
    bool ok = true;
    switch (c.kind) {
    case Kind::TextOrEmpty:
        if (null) return Value(QString());
        return Value(v.toText());
    case Kind::RestColour:
        if (null) return Value(15);
        return Value(ExcelColorIndexToCode(static_cast<int>(std::clamp<qint64>(wholeOrZero(v), -1, 1000))));
    case Kind::Colour: return Value(ExcelColorIndexToCode(static_cast<int>(std::clamp<qint64>(wholeOrZero(v), -1, 1000))));
    default: break;
    }
    if (null) failMissing(step, table, 1, name, QStringLiteral("値がありません（Null）。"));
    switch (c.kind) {
    case Kind::Bool: {
        const bool b = v.toBool(&ok);
        if (!ok) break;
        return Value(b);
    }
    case Kind::Text: return Value(v.toText());
    case Kind::Int16: {
        const double d = v.toReal(&ok);
        if (!ok || !std::isfinite(d)) break;
        const qint64 n = std::llround(d);
        if (n < -32768 || n > 32767) fail(step, table, 1, name, QStringLiteral("%1 は整数の範囲外です。").arg(v.toText()));
        return Value(n);
    }
    default: break;
    }
    fail(step, table, 1, name, QStringLiteral("%1 は読み取れません。").arg(v.toText()));
}

void writeFirstRow(int step, db::Connection& cn, const QString& table, const QStringList& names, const db::Params& values)
{
    const std::vector<db::ColumnInfo> cols = cn.columns(table);
    if (cn.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdent(table)).toInt64() == 0)
        fail(step, table, 0, QString(), QStringLiteral("取り込み先の設定行がありません。"));
    QStringList sets;
    db::Params params;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const db::ColumnInfo& info = targetColumn(step, cols, table, names[i]);
        sets << db::quoteIdent(info.name) + QStringLiteral(" = ?") + QString::number(params.size() + 1);
        try {
            params.push_back(db::normalise(values[static_cast<size_t>(i)], info.type, info.maxLength, info.name));
        } catch (const RosError& e) {
            fail(step, table, 1, info.name, e.text());
        }
    }
    cn.execute(QStringLiteral("UPDATE ") + db::quoteIdent(table) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE rowid = (SELECT rowid FROM ") + db::quoteIdent(table) + QStringLiteral(" LIMIT 1)"),
               params);
}

void copySettings(int step, db::Connection& cn, const db::AccessTable& src, const QString& target,
                  std::initializer_list<SettingColumn> columns, const QStringList& extraNames = {},
                  const db::Params& extraValues = {})
{
    QStringList names = extraNames;
    db::Params values = extraValues;
    for (const SettingColumn& c : columns) {
        names << QString::fromUtf8(c.name);
        values.push_back(settingValue(step, src.name, src, c));
    }
    writeFirstRow(step, cn, target, names, values);
}

}  // namespace

int ReadSourceTable(const QString& source, const QString& table, std::vector<std::vector<Value>>& rows, QString* error)
{
    rows.clear();
    db::AccessTable t;
    if (!db::AccessReader().table(source, table, t, error)) return -1;
    rows = std::move(t.rows);
    return static_cast<int>(rows.size());
}

QString lastImportFailure() { return failure(); }

int Import設定値(const QString& source)
{
    clearFailure();
    const QString basic = sourceTable(source, QStringLiteral("T_基本設定"));
    if (basic.isEmpty()) return missingTable(2, QStringLiteral("T_基本設定"));
    db::AccessTable b;
    QString error;
    if (!db::AccessReader().table(source, basic, b, &error)) {
        failure() = QStringLiteral("手順 2: ") + error;
        LogOut(QStringLiteral("カレンドラからのインポート: ") + failure());
        return -1;
    }
    if (b.rows.empty()) {
        failure() = QStringLiteral("手順 2: カレンドラの T_基本設定 に行がありません。");
        dataMissing() = true;
        LogOut(QStringLiteral("カレンドラからのインポート: ") + failure());
        return -2;
    }
    // The first row of a further settings table of the source.
    const auto settingsTable = [&](const QString& table) {
        const QString name = sourceTable(source, table);
        if (name.isEmpty()) failMissing(2, table, 0, QString(), QStringLiteral("カレンドラのファイルにこの表がありません。"));
        db::AccessTable t;
        QString why;
        if (!db::AccessReader().table(source, name, t, &why)) fail(2, table, 0, QString(), why);
        if (t.rows.empty()) failMissing(2, table, 0, QString(), QStringLiteral("行がありません。"));
        return t;
    };
    using K = Kind;
    return runStep(2, [&](db::Connection& cn) {
        copySettings(2, cn, b, QStringLiteral("T_休日"), {{"平日勤務集中", K::Bool}, {"固定休", K::Text}});
        copySettings(2, cn, b, QStringLiteral("T_基本設定"),
                     {{"連続勤務日数上限", K::Int16}, {"連続休み日数上限", K::Int16}, {"勤務日数調整", K::Bool},
                      {"勤務時間調整", K::Bool}, {"割当勤務", K::Bool}, {"勤務リスト", K::Text}, {"休み記号", K::TextOrEmpty},
                      {"休み色", K::RestColour}, {"基点曜日", K::Int16}, {"週間勤務日数上限", K::Int16},
                      {"Excel_Highlight", K::Bool}, {"初期値使用", K::Bool}, {"過去累計使用", K::Bool},
                      {"予約罫線色", K::Colour}});
        copySettings(2, cn, settingsTable(QStringLiteral("T_設定値")), QStringLiteral("T_設定値"),
                     {{"自動最大化", K::Bool}, {"自動再挑戦", K::Bool}, {"過去参照スパン", K::Int16}, {"経過表示", K::Int16},
                      {"進行状況表示", K::Int16}});
        // The imported month follows the reset's: nothing of the month the
        // workplace was on stays in the imported database.
        const db::AccessTable prime = settingsTable(QStringLiteral("T_PrimeData"));
        ChangeDatabaseMonth(cn, LeftMonth::NoCopy, [&] {
            copySettings(2, cn, prime, QStringLiteral("T_PrimeData"),
                         {{"概要", K::Text}, {"説明", K::Text}, {"作成年", K::Int16}, {"作成月", K::Int16}, {"基準開始日", K::Int16},
                          {"作成開始日", K::Int16}},
                         {QStringLiteral("不可予約_曜日固定")}, {Value(0)});
        });
    });
}

int Importグループ(const QString& source) { return rowStep(3, source); }
int Import名簿(const QString& source) { return rowStep(4, source); }
int Import予定休み数(const QString& source) { return rowStep(5, source); }
int Import勤務種別(const QString& source) { return rowStep(6, source); }
int ImportDayBeforeTable(const QString& source) { return rowStep(7, source); }
int ImportPatterns(const QString& source) { return rowStep(8, source); }
int Import勤務表(const QString& source) { return rowStep(9, source); }
int Import要員(const QString& source) { return rowStep(11, source); }
int Import組み合せ条件(const QString& source) { return rowStep(12, source); }
int Import不可(const QString& source) { return rowStep(13, source); }
int Import予約(const QString& source) { return rowStep(14, source); }

int Import休平日要人数(const QString& source)
{
    const QString table = QStringLiteral("T_休平日要人数");
    if (sourceTable(source, table).isEmpty()) return missingTable(10, table);
    return runStep(10, [&](db::Connection& cn) {
        const auto rows = readOrFail(10, source, table);
        std::vector<qint64> targets;
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT rowid FROM \"T_休平日要人数\" ORDER BY \"勤務種別\""));
        for (int r = 0; r < rs.rows(); ++r) targets.push_back(rs.cell(r, 0).toInt64());
        rs.close();
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r >= targets.size())
                fail(10, table, static_cast<int>(r) + 1, QString(), QStringLiteral("取り込み先の行が足りません（%1 行）。").arg(targets.size()));
            if (rows[r].size() < 3) failMissing(10, table, static_cast<int>(r) + 1, QString(), QStringLiteral("カレンドラの表の列が足りません。"));
            Value weekday, holiday;
            try {
                weekday = db::normalise(rows[r][1], db::FieldType::Integer, 0, QStringLiteral("平日人数"));
                holiday = db::normalise(rows[r][2], db::FieldType::Integer, 0, QStringLiteral("休日人数"));
            } catch (const RosError& e) {
                fail(10, table, static_cast<int>(r) + 1, QString(), e.text());
            }
            const qint64 rowid = targets[r];
            cn.execute(QStringLiteral("UPDATE \"T_休平日要人数\" SET \"平日人数\" = ?1, \"休日人数\" = ?2 WHERE rowid = ?3"),
                       {weekday, holiday, Value(rowid)});
        }
    });
}

QString SiblingSourceIn(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(QStringLiteral("集計.mdb"), Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return QString();
}

namespace {

void removeWithJournal(const QString& file)
{
    durable::Remove(file);
    durable::Remove(file + QStringLiteral("-journal"));
}

// The working copy of the database: the engine's online backup on a keyed
// connection (a hot journal rolled back, nothing torn), checked. False
// with the reason, and no copy left, when it cannot be made.
bool makeWorkingCopy(const QString& database, const QString& work, QString* why)
{
    CloseAllCn();
    removeWithJournal(work);
    {
        db::Connection cn;
        const db::OpenResult r = cn.open(database, gPaths.Db_Password);
        if (!r.ok()) {
            *why = OpenError(r).text();
            return false;
        }
        try {
            cn.backupTo(work, gPaths.Db_Password);
        } catch (const RosError& e) {
            *why = e.text();
            removeWithJournal(work);
            return false;
        }
    }
    // The copy replaces the database: it is open to whom the database was,
    // as a restored backup is (and a database readable by all loses the
    // access of other users). Where the mode cannot be given, the engine
    // made the file within the creation mask: no wider than any new file.
    TakeModeOf(database, work);
    const db::OpenResult r = CnOpenCheck(work, gPaths.Db_Password);
    if (!r.ok()) {
        *why = OpenError(r).text();
        removeWithJournal(work);
        return false;
    }
    return true;
}

// While it lives, the current database of every connection is the working
// copy beside the database (the program's connections reopen on it, never
// on the database itself).
class WorkingCopyInUse {
public:
    explicit WorkingCopyInUse(const QString& work) : name_(gPaths.DbName)
    {
        CloseAllCn();
        gPaths.DbName = QFileInfo(work).fileName();
    }
    ~WorkingCopyInUse()
    {
        CloseAllCn();
        gPaths.DbName = name_;
    }
    WorkingCopyInUse(const WorkingCopyInUse&) = delete;
    WorkingCopyInUse& operator=(const WorkingCopyInUse&) = delete;

private:
    QString name_;
};

// Put the finished working copy in place of the database in one rename;
// the database is kept under a second name (previous) until the import has
// finished. At any moment the database's name holds either the whole old
// or the whole new database.
bool putInPlace(const QString& work, const QString& database, const QString& previous, QString* why, bool* swapped)
{
    *swapped = false;
    CloseAllCn();
    removeWithJournal(previous);
    // The working copy whole on the disk before it takes the name.
    if (!durable::SyncFile(work)) {
        *why = QStringLiteral("取り込んだデータベースを書き込めません: ") + LastDurableFailureText();
        return false;
    }
    // A second name for the old file (a link, or a whole copy).
    QString reason;
    if (!durable::KeepSecondName(database, previous, &reason)) {
        *why = QStringLiteral("元のデータベースを保持できません: ") + QDir::toNativeSeparators(previous) + u' ' + reason;
        return false;
    }
    // The new file takes the database's lock before it takes its name.
    bool renamed = false;
    if (!ReplaceLockedDb(work, database, &reason, &renamed)) {
        *why = QStringLiteral("取り込んだデータベースを置けません: ") + reason;
        // Not put in place: the second name goes. Put in place but not
        // lasting (the folder's sync failed): the caller puts it back.
        if (!renamed) durable::Remove(previous);
        *swapped = renamed;
        return false;
    }
    *swapped = true;
    durable::Remove(work + QStringLiteral("-journal"));
    return true;
}

// Put the database kept under previous back in place, its lock taken
// before; the imported database's journal never meets it.
bool putBack(const QString& previous, const QString& database)
{
    CloseAllCn();
    return durable::Remove(database + QStringLiteral("-journal")) && ReplaceLockedDb(previous, database);
}

// The import has finished: its completion on the disk first (the mark,
// synced), then the database held back loses its name, then the mark goes.
// Cut off before the mark is there, the next start puts the old database
// back; after it, the next start removes what is left. Returns what failed
// ("" when nothing did); the import stays done either way.
QString recordFinishedImport(const QString& database, const QString& previous)
{
    QStringList failed;
    const QString done = ImportDoneFile(database);
    const bool recorded = durable::WriteFile(done, QByteArrayLiteral("finished\n"));
    if (!recorded) failed << LastDurableFailureText();
    const bool removed = durable::Remove(previous);
    if (!removed) failed << LastDurableFailureText();
    if (removed && !durable::Remove(done)) failed << LastDurableFailureText();
    if (failed.isEmpty()) return QString();
    QString text = failed.join(kCrLf);
    // Neither the mark nor the removal may last: a power cut could bring
    // the old database back at the next start.
    if (!recorded && !removed)
        text += kCrLf + kCrLf + QStringLiteral("停電などで書き込みが失われると、次回の起動時にインポート前のデータベースに戻るおそれがあります。");
    return text;
}

// Step 1: the reset of the working copy. Its failure is the import's to
// tell, with the cause (a full disk, the file), never a reset's own box:
// the planner asked for an import.
int resetStep(const QString&)
{
    clearFailure();
    QString why;
    const int code = 全て初期化(true, {}, &why);
    if (code != 0) {
        failure() = QStringLiteral("手順 1: ") + why;
        LogOut(QStringLiteral("カレンドラからのインポート: ") + failure());
    }
    return code;
}

// The source file may be a symbolic link only to a file in its own folder.
bool sourceInsideFolder(const QString& source)
{
    const QFileInfo fi(source);
    if (!fi.isSymLink()) return true;
    const QString target = fi.canonicalFilePath();
    return !target.isEmpty() && QFileInfo(target).absolutePath() == QFileInfo(fi.absolutePath()).canonicalFilePath();
}

}  // namespace

bool ImportData()
{
    // The import replaces the whole database and empties the sheet: an
    // unsaved roster is stored first (はい) or given up.
    if (!SaveQuestionBeforeReplacing()) return false;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString preferred = QDir(docs).filePath(QStringLiteral("カレンドラ/シフト表作成"));
    const QString start = QDir(preferred).exists() ? preferred : docs;
    QString source;
    for (;;) {
        const QString folder =
            BrowseForFolder(QStringLiteral("インポートするシフト表を作成したフォルダを選択して下さい。"), start, bif::NoNewFolderButton);
        if (folder.isEmpty()) return false;
        source = SiblingSourceIn(folder);
        if (!source.isEmpty()) break;
        if (MsgBox(QStringLiteral("「集計.mdb」ファイルがありません！") + kCrLf + kCrLf + QStringLiteral("おそらく、選択したフォルダが違います！") +
                       kCrLf + kCrLf + QStringLiteral("シフト表を作成したフォルダを、再度、選択して下さい。"),
                   btn::OkCancel | btn::Exclamation, QStringLiteral("フォルダ相違")) != answer::Ok)
            return false;
    }
    if (!sourceInsideFolder(source)) {
        MsgBox(QStringLiteral("「集計.mdb」は選択したフォルダの外のファイルを指すリンクです。インポートは行いません。") + kCrLf + kCrLf +
                   QStringLiteral("ファイル: ") + QDir::toNativeSeparators(source),
               btn::OkOnly | btn::Critical, QStringLiteral("インポート不可"));
        return false;
    }
    // The file must be readable before anything starts.
    sourceTables() = SourceTables{};
    {
        QStringList names;
        QString error;
        if (!db::AccessReader().tables(source, names, &error)) {
            MsgBox(QStringLiteral("「集計.mdb」を読み取れません。インポートは行いません。") + kCrLf + kCrLf + error, btn::OkOnly | btn::Critical,
                   QStringLiteral("インポート不可"));
            return false;
        }
        sourceTables() = SourceTables{source, names};
    }
    const QString database = CurrentDbFile();
    // A safety copy of an earlier release's import may be the only whole
    // copy of the data: the user decides what becomes of it.
    const QString safety = database + QStringLiteral("_tmp");
    if (QFileInfo::exists(safety)) {
        MsgBox(QStringLiteral("前回のインポートの退避ファイルが残っています。内容を確かめてから移動または削除して下さい。") + kCrLf + kCrLf +
                   QStringLiteral("ファイル: ") + QDir::toNativeSeparators(safety),
               btn::OkOnly | btn::Exclamation, QStringLiteral("インポート不可"));
        return false;
    }
    if (MsgBox(QStringLiteral("カレンドラからデータをインポートします。") + kCrLf + QStringLiteral("（現在のデータは消去）") + kCrLf + kCrLf +
                   QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::DefaultButton2 | btn::Question, TiTle()) != answer::Ok)
        return false;
    // From here to its last box the import is a run: nothing starts or is
    // edited inside it.
    const RunHold run(QStringLiteral("カレンドラからインポート"));
    CloseAllCn();
    RemoveInterruptedLeftovers(database);
    // A database held back by an earlier import that could not be put back
    // may be the only copy of the data before it: never replaced. A mark of
    // an earlier finished import still there would make the next start
    // take this import, cut off, for a finished one.
    if (QFileInfo::exists(ImportDoneFile(database))) {
        MsgBox(QStringLiteral("前回のインポートの完了の記録を削除できません。ファイルとフォルダをお確かめ下さい。") + kCrLf + kCrLf +
                   QStringLiteral("ファイル: ") + QDir::toNativeSeparators(ImportDoneFile(database)),
               btn::OkOnly | btn::Exclamation, QStringLiteral("インポート不可"));
        return false;
    }
    if (QFileInfo::exists(ImportPreviousFile(database))) {
        MsgBox(QStringLiteral("前回のインポートの前のデータベースが残っています。内容を確かめてから移動または削除して下さい。") + kCrLf + kCrLf +
                   QStringLiteral("ファイル: ") + QDir::toNativeSeparators(ImportPreviousFile(database)),
               btn::OkOnly | btn::Exclamation, QStringLiteral("インポート不可"));
        return false;
    }
    // Every step writes into a working copy; the database itself changes
    // only by the one rename that puts the finished copy in its place.
    const QString work = ImportWorkingFile(database);
    const QString previous = ImportPreviousFile(database);
    {
        QString why;
        if (!makeWorkingCopy(database, work, &why)) {
            LogOut(QStringLiteral("カレンドラからのインポート: 作業用コピー: ") + why);
            MsgBox(QStringLiteral("データベースの退避コピーを作成できないため、インポートを中止します。") + kCrLf + kCrLf + QStringLiteral("ファイル: ") +
                       QDir::toNativeSeparators(work) + kCrLf + why,
                   btn::OkOnly | btn::Critical, QStringLiteral("インポート不可"));
            return false;
        }
    }

    // The working copy goes on every way out (once in place it has no
    // name of its own left).
    struct RemoveWork {
        QString path;
        ~RemoveWork() { removeWithJournal(path); }
    } removeWork{work};
    DisplayRestore restore;  // on every way out
    struct Step {
        const char* notice;
        int (*run)(const QString&);
    };
    static const Step steps[] = {
        {"初期化中・・・・", resetStep},
        {"各種設定値読込中・・・・", Import設定値},
        {"グループ読込中・・・・", Importグループ},
        {"名簿読込中・・・・", Import名簿},
        {"予定休み数読込中・・・・", Import予定休み数},
        {"勤務種別読込中・・・・", Import勤務種別},
        {"連続不可勤務読込中・・・・", ImportDayBeforeTable},
        {"連続パターン読込中・・・・", ImportPatterns},
        {"勤務表読込中・・・・", Import勤務表},
        {"必要最少人数読込中・・・・", Import休平日要人数},
        {"要員設定読込中・・・・", Import要員},
        {"組み合わせ禁止必須読込中・・・・", Import組み合せ条件},
        {"不可勤務読込中・・・・", Import不可},
        {"予約勤務読込中・・・・", Import予約},
    };
    int code = 0;
    clearFailure();
    {
        WorkingCopyInUse inUse(work);
        for (const Step& s : steps) {
            DspSplashMsg(QString::fromUtf8(s.notice));
            try {
                code = s.run(source);
            } catch (const RosError& e) {
                clearFailure();
                failure() = e.text();
                code = 1;
            }
            if (code != 0) break;
        }
    }
    bool swapped = false;
    if (code == 0) {
        DspSplashMsg(QStringLiteral("情報更新中・・・・"));
        QString why;
        const db::OpenResult r = CnOpenCheck(work, gPaths.Db_Password);
        if (!r.ok()) why = OpenError(r).text();
        const bool inPlace = r.ok() && putInPlace(work, database, previous, &why, &swapped);
        if (!inPlace) {
            failure() = QStringLiteral("手順 15: ") + why;
            LogOut(QStringLiteral("カレンドラからのインポート: ") + failure());
            code = 1;
        }
    }
    if (code == 0) {
        try {
            // The imported masks are read by the kinds' numbers, as the next
            // start will read them.
            勤務種別読込();
            フラグNo基準設定(gModel.Type_Table);
            強制情報更新(true);
        } catch (const RosError& e) {
            failure() = QStringLiteral("手順 15: ") + e.text();
            code = 1;
        }
    }
    if (code == 0) {
        const QString unsure = recordFinishedImport(database, previous);
        if (!unsure.isEmpty()) LogOut(QStringLiteral("カレンドラからのインポート: 完了の書き込みを確定できません: ") + unsure);
        Cal(true, true, true);
        DspSplashMsg(QString());
        MsgBox(QStringLiteral("データのインポートを完了しました！"), btn::OkOnly | btn::Information, QStringLiteral("インポート完了"));
        if (!unsure.isEmpty())
            MsgBox(QStringLiteral("データのインポートは完了しましたが、その記録をディスクに確定できませんでした。") + kCrLf + kCrLf + unsure,
                   btn::OkOnly | btn::Exclamation, QStringLiteral("インポート完了"));
        mainWindow().InitMenu();
        CloseAllCn();
        return true;
    }

    // The database as it was, before any box: a cut-off while they show
    // leaves nothing to put back.
    CloseAllCn();
    removeWithJournal(work);
    const bool putBackFailed = swapped && !putBack(previous, database);
    if (putBackFailed)
        LogOut(QStringLiteral("カレンドラからのインポート: 元のデータベースを戻せません: ") + QDir::toNativeSeparators(previous));

    // The box names the cause: data the source does not hold, or what else
    // stopped the import (a source that cannot be read, a value that does
    // not fit, a disk that fails).
    const QString cause = failure().isEmpty() ? QString() : kCrLf + kCrLf + failure();
    if (dataMissing())
        MsgBox(QStringLiteral("必要な情報が保存されていません。") + kCrLf + kCrLf + QStringLiteral("カレンドラ Ver6.80 以降で") + kCrLf +
                   QStringLiteral("勤務データを保存しておく必要があります。") + cause,
               btn::OkOnly | btn::Exclamation, QStringLiteral("データ不足 rc=%1").arg(code));
    else
        MsgBox(QStringLiteral("データを取り込めませんでした。") + cause, btn::OkOnly | btn::Exclamation,
               QStringLiteral("インポートエラー rc=%1").arg(code));
    DspSplashMsg(QString());
    MsgBox(QStringLiteral("データのインポートに失敗しました！"), btn::OkOnly | btn::Critical, QStringLiteral("インポート失敗"));
    MsgBox(QStringLiteral("元のデータベースを復元します。"), btn::OkOnly | btn::Information, TiTle());
    DspSplashMsg(QStringLiteral("データベースを復元中・・・・"));
    if (putBackFailed) {
        DspSplashMsg(QString());
        MsgBox(QStringLiteral("元のデータベースを復元できませんでした。退避ファイルを残します。") + kCrLf + kCrLf + QStringLiteral("ファイル: ") +
                   QDir::toNativeSeparators(previous),
               btn::OkOnly | btn::Critical, QStringLiteral("復元失敗"));
        return false;
    }
    try {
        強制情報更新(true);
    } catch (const RosError& e) {
        LogOut(QStringLiteral("カレンドラからのインポート: 復元後の更新: ") + e.text());
    }
    DspSplashMsg(QString());
    MsgBox(QStringLiteral("復元完了！"), btn::OkOnly | btn::Information, TiTle());
    CloseAllCn();
    durable::Remove(previous);
    return false;
}

}  // namespace ros
