#include "store/upgrade.h"

#include "common/main_window_services.h"
#include "common/state.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/db/db_value.h"
#include "platform/os/error.h"
#include "store/defaults.h"
#include "common/logs.h"
#include "store/schema.h"
#include "store/schema_ops.h"

#include <QMap>
#include <QSet>

#include <utility>

namespace ros::schema {

using db::quoteIdent;

UpgradeReport upgradeInOneTransaction(db::Connection& cn);

namespace {

class Upgrader {
public:
    explicit Upgrader(db::Connection& cn) : cn_(cn), faults_(db::fileFaultCount()) {}

    void problem(const QString& s)
    {
        // A full disk, a damaged or read-only file: no later step can do
        // better, and the cause is what the user must see.
        if (db::fileFaultCount() > faults_) throw db::lastFileFault();
        report_.problems << s;
        LogOut(QStringLiteral("スキーマ更新: ") + s);
    }
    void check(int rc)
    {
        if (rc < 0) problem(lastSchemaError());
    }

    // Add columns of the schema table by name, each with its declared type
    // and, where it has one, its first value.
    void add(const char* table, std::initializer_list<const char*> columns)
    {
        const TableDef* t = findTable(QString::fromUtf8(table));
        // The table's columns read once: a column it has needs nothing (the
        // upgrade runs at every load of a month, nearly always with none to
        // add). A read that fails leaves each column to AddField, as before.
        QStringList present;
        try {
            for (const db::ColumnInfo& info : cn_.columns(QString::fromUtf8(table))) present << info.name;
        } catch (const RosError&) {
            present.clear();
        }
        for (const char* c : columns) {
            const ColumnDef* d = t ? t->column(QString::fromUtf8(c)) : nullptr;
            if (!d) {
                problem(QStringLiteral("定義のない列 %1.%2").arg(QString::fromUtf8(table), QString::fromUtf8(c)));
                continue;
            }
            if (present.contains(d->name, Qt::CaseInsensitive)) continue;
            addColumn(*t, *d);
        }
    }
    int addColumn(const TableDef& t, const ColumnDef& d)
    {
        const Value v = atUpgradeValue(d);
        const int rc = AddField(cn_, t.name, columnDdl(d.name, d.type), v.isEmpty() ? QString() : d.name, v);
        check(rc);
        return rc;
    }

    // A table of the schema that the database lacks is made whole; a
    // settings table without its row gets one.
    void ensureTables()
    {
        // The catalogue's names read once (the engine compares names with
        // ASCII letters in any case); when it cannot be read, each table is
        // asked for.
        QSet<QString> held;
        bool listed = true;
        try {
            for (const QStringList& names : {cn_.tables(), cn_.views()})
                for (const QString& n : names) held.insert(NameKey(n));
        } catch (const RosError&) {
            listed = false;
        }
        for (const auto& t : tables()) {
            if (listed ? !held.contains(NameKey(t.name)) : !TableExists(cn_, t.name)) {
                if (CreateTable(cn_, t.name) < 0) {
                    check(-1);
                    continue;
                }
                LogOut(QStringLiteral("スキーマ更新: テーブル %1 を作成しました").arg(t.name));
            }
            if (t.singleRow) ensureSettingsRow(t);
        }
    }
    void ensureSettingsRow(const TableDef& t)
    {
        try {
            if (cn_.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdent(t.name))).toInt64() > 0) return;
            db::Recordset rs;
            rs.open(cn_, QStringLiteral("SELECT * FROM %1").arg(quoteIdent(t.name)), {}, db::LockType::Optimistic);
            rs.addNew();
            for (const auto& c : t.columns) {
                const Value v = atUpgradeValue(c);
                if (!v.isEmpty() && rs.hasField(c.name)) rs.setValue(c.name, v);
            }
            rs.update();
        } catch (const RosError& e) {
            problem(QStringLiteral("%1 の設定行を作れません: %2").arg(t.name, e.text()));
        }
    }
    // Columns of the schema that the steps do not name and the database
    // still lacks (a foreign or damaged database).
    void addRemainingColumns()
    {
        for (const auto& t : tables()) {
            // One read of the catalogue per table, not one per column: no
            // columns, no table. A read that fails leaves each column to
            // AddField (which asks the catalogue itself) on a table there.
            std::vector<db::ColumnInfo> columns;
            bool read = true;
            try {
                columns = cn_.columns(t.name);
            } catch (const RosError&) {
                read = false;
            }
            if (read ? columns.empty() : !TableExists(cn_, t.name)) continue;
            QSet<QString> present;
            for (const auto& c : columns) present.insert(c.name.toCaseFolded());
            for (const auto& c : t.columns)
                if (!present.contains(c.name.toCaseFolded())) addColumn(t, c);
        }
    }

    void weekdayConditionRows()
    {
        try {
            for (int no = 1; no <= 8; ++no)
                cn_.execute(QStringLiteral("INSERT INTO \"T_曜日別条件\" (\"No\") SELECT ?1"
                                           " WHERE NOT EXISTS (SELECT 1 FROM \"T_曜日別条件\" WHERE \"No\" = ?1)"),
                            {no});
        } catch (const RosError& e) {
            problem(QStringLiteral("T_曜日別条件 の行: ") + e.text());
        }
    }
    void tableListRow16()
    {
        try {
            const auto& r = schema::tableListRow16();
            if (cn_.scalar(QStringLiteral("SELECT count(*) FROM \"T_TableList\" WHERE \"No\" = ?1"), {r.no}).toInt64() > 0)
                return;
            cn_.execute(QStringLiteral("INSERT INTO \"T_TableList\" (\"No\", \"テーブル名\", \"説明\", \"初期化タイプ\")"
                                       " VALUES (?1, ?2, ?3, ?4)"),
                        {r.no, r.table, r.description, r.initType});
        } catch (const RosError& e) {
            problem(QStringLiteral("T_TableList の行 16: ") + e.text());
        }
    }

    UpgradeReport run()
    {
        ensureTables();
        EnsureViews(cn_);

        // 2 .. 12: the columns of earlier releases
        add("T_Work_予定休み数", {"許容日数"});
        add("T_勤務種別表", {"並び順"});
        add("T_設定値", {"進行状況表示"});
        add("T_勤務種別表", {"回数上限", "休憩開始", "休憩終了", "最適化加重", "休憩2開始", "休憩2終了", "休憩3開始",
                             "休憩3終了", "休憩4開始", "休憩4終了", "休憩5開始", "休憩5終了", "緩和対象外", "回数下限",
                             "優先GRP"});
        add("T_設定値", {"フラグNo基準", "許容適用再試行回数", "試行回数", "EXCEL_ZOOM", "時間集計", "バックグラウンド",
                         "前回使用DB", "前回使用DB自動起動", "旧暦表示", "シート時間帯_並び順", "最新シフト自動読込",
                         "幅_MyMsgBox", "高_MyMsgBox", "列幅_グループメンバー", "列幅拡張率", "行列入替_グループメンバー",
                         "UseOldHissuPattern", "列幅_シフト", "フォントサイズ", "シフト表非初期化", "要員設定_Splitter",
                         "個別設定_Splitter", "最小勤務時間", "集計表幅高", "集計表列幅", "集計表Tab", "個別勤務分散区分",
                         "ベストシフト列幅", "名簿_全て表示"});
        add("T_Work_組み合せ条件", {"条件No", "努力"});
        add("T_Work_組み合せ条件_Group", {"条件No", "努力"});
        add("T_PrimeData", {"不可予約_曜日固定", "条件開始曜日_予約", "条件開始曜日_不可", "作成期間", "最大種別数",
                            "CurDate", "AppPath", "MyVer", "WinVer", "Win64", "ExcelVer"});
        add("T_基本設定", {"曜日別条件使用_禁止", "曜日別条件使用_必須", "割当勤務", "勤務リスト", "努力目標使用_禁止",
                           "努力目標使用_必須", "予定休み日数区分", "確保優先", "ベストシフト", "優先項目",
                           "UserScriptLang", "UserScriptVB", "UserScriptJS", "UserScriptUse", "UserScriptWatch",
                           "要員設定タブNo", "作成日設定タブNo", "勤務種別タブNo", "動作設定タブNo", "Fazy_連続勤務日数",
                           "不可_NUM_FLAG", "勤務時間調整", "自動調整除外曜日", "事業所コード", "事業所名",
                           "CustomName_1", "CustomQuery_1", "CustomName_2", "CustomQuery_2", "CustomName_3",
                           "CustomQuery_3", "確保条件緩和", "予約罫線色", "連続必須休日スキップ", "Excel_FormulaBar",
                           "Excel_WorkbookTabs", "Excel_StatusBar", "Excel_DisplayHeadings", "Excel_FreezePanesShift",
                           "Excel_Highlight", "Excel_Highlight_Formula1", "Excel_Highlight_Font",
                           "Excel_Highlight_Interior", "荷重_総勤務日数_今期", "荷重_総勤務日数", "荷重_各勤務日数_今期",
                           "荷重_各勤務日数", "荷重_休日出勤_今期", "荷重_休日出勤", "荷重_休日勤務_今期", "荷重_休日勤務",
                           "荷重_優先勤務", "荷重_優先勤務倍率_今期", "荷重_優先勤務倍率", "荷重_休み曜日_今期",
                           "荷重_単勤単休_今期", "荷重_単勤総数_今期", "荷重_単休総数_今期", "荷重_単勤分散_今期",
                           "荷重_単休分散_今期", "荷重_設定展開", "均等化試行回数", "フレックス試行回数",
                           "日数調整試行回数", "勤務下限Grp試行回数", "優先割当試行回数", "最適化回数", "最適化休み回数",
                           "最適化試行回数", "試行_設定展開", "個人条件_勤務回数下限", "個人条件_フレックス要員_0",
                           "個人条件_フレックス要員_1", "個人条件_フレックス要員_2", "個人条件_フレックス要員_優先"});
        add("T_名簿", {"予定総勤務時間", "補助GrpNo"});
        add("T_保守", {"文言_不可", "文言_閲覧", "文言_更新", "HTML_PATH", "HTML_ITEM"});
        // the three notices are written at every start
        for (const char* c : {"文言_不可", "文言_閲覧", "文言_更新"}) {
            const ColumnDef* d = findTable(QStringLiteral("T_保守"))->column(QString::fromUtf8(c));
            try {
                putSetting(cn_, QStringLiteral("T_保守"), d->name, d->atUpgrade);
            } catch (const RosError& e) {
                problem(QStringLiteral("T_保守.%1: %2").arg(d->name, e.text()));
            }
        }
        add("T_KinsiPattern", {"d6", "d7", "d8", "d9", "Grp", "メモ"});
        add("T_HissuPattern", {"Grp", "メモ"});
        add("T_休平日要人数", {"休日"});
        add("T_勤務表", {"予約"});
        add("T_休日", {"要員曜日指定休日指定", "NoNationalHoliday"});
        add("T_グループ", {"包含Grp"});
        add("T_プログラム設定値", {"乱数CountUp"});
        addRemainingColumns();

        // 13, 14: the two newer rule tables, with their keys
        check(CreateTable(cn_, QStringLiteral("T_曜日別条件")));
        add("T_曜日別条件", {"No", "日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"});
        check(AddPrimaryKey(cn_, QStringLiteral("T_曜日別条件"), QStringLiteral("No")));
        check(CreateTable(cn_, QStringLiteral("T_翌日不可勤務")));
        add("T_翌日不可勤務", {"勤務No", "Works"});
        check(AddPrimaryKey(cn_, QStringLiteral("T_翌日不可勤務"), QStringLiteral("勤務No")));

        // 15
        ensureFormatAndIntervalRows(cn_);

        // 16, 17: keys set and removed
        check(AddPrimaryKey(cn_, QStringLiteral("T_勤務種別表"), QStringLiteral("No")));
        check(AddPrimaryKey(cn_, QStringLiteral("T_名簿"), QStringLiteral("Id")));
        check(AddPrimaryKey(cn_, QStringLiteral("T_グループ"), QStringLiteral("グループNo")));
        // The period's rule tables and planned days off: keyed also when a
        // stored period restored by an earlier release left them without
        // their keys. Rows that repeat a number keep the table as it is,
        // every row kept (the log says which numbers), until the editor's
        // save has written one row per number.
        for (const auto& [table, column] : {std::pair{"T_Work_予定休み数", "Id"}, std::pair{"T_Work_組み合せ条件", "No"},
                                            std::pair{"T_Work_組み合せ条件_Group", "No"}})
            check(AddPrimaryKeyUnlessRepeated(cn_, QString::fromUtf8(table), QString::fromUtf8(column)));
        for (const char* t : kKeylessWorkTables) check(DropPrimaryKey(cn_, QString::fromUtf8(t)));

        // 18: widened memo columns
        check(AlterColumn(cn_, QStringLiteral("T_グループ"), QStringLiteral("メモ"), QStringLiteral("text(100)")));
        check(AlterColumn(cn_, QStringLiteral("T_名簿"), QStringLiteral("メモ"), QStringLiteral("text(200)")));

        // 19 .. 22: rows
        weekdayConditionRows();
        tableListRow16();
        try {
            ensurePaletteRows(cn_);
        } catch (const RosError& e) {
            problem(QStringLiteral("T_ColorPalette: ") + e.text());
        }
        try {
            keyRowsFix(cn_);
        } catch (const RosError& e) {
            problem(QStringLiteral("キー行の補正: ") + e.text());
        }
        try {
            shiftColumnWidthFix(cn_);
        } catch (const RosError& e) {
            problem(QStringLiteral("列幅_シフト: ") + e.text());
        }
        // The long texts of the settings rows after their other columns
        // (the columns added above come last): a stored script of
        // megabytes is never read through for another setting.
        for (const auto& t : tables())
            if (t.singleRow) check(KeepLongTextsLast(cn_, t.name));
        return report_;
    }

private:
    db::Connection& cn_;
    int faults_;
    UpgradeReport report_;
};

}  // namespace

namespace {

// The schema objects of the database: "type name" -> their SQL.
QMap<QString, QString> catalogue(db::Connection& cn)
{
    QMap<QString, QString> out;
    try {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT type, name, ifnull(sql, '') FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"));
        for (int r = 0; r < rs.rows(); ++r) out.insert(rs.cell(r, 0).toText() + u' ' + rs.cell(r, 1).toText(), rs.cell(r, 2).toText());
    } catch (const RosError&) {
        out.clear();
    }
    return out;
}

QString objectKind(const QString& type)
{
    if (type == u"table") return QStringLiteral("テーブル");
    if (type == u"view") return QStringLiteral("クエリ");
    if (type == u"index") return QStringLiteral("インデックス");
    return type;
}

// What the upgrade made or rebuilt, from the catalogue before and after.
QStringList schemaChanges(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QString type = it.key().section(u' ', 0, 0);
        const QString name = it.key().section(u' ', 1);
        const auto was = before.constFind(it.key());
        if (was == before.cend()) out << objectKind(type) + u' ' + name + QStringLiteral(" を作成");
        else if (was.value() != it.value()) out << objectKind(type) + u' ' + name + QStringLiteral(" を変更");
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            out << objectKind(it.key().section(u' ', 0, 0)) + u' ' + it.key().section(u' ', 1) + QStringLiteral(" を削除");
    return out;
}

}  // namespace

UpgradeReport upgradeDatabase(db::Connection& cn)
{
    const QMap<QString, QString> before = catalogue(cn);
    UpgradeReport r = upgradeInOneTransaction(cn);
    r.changed = schemaChanges(before, catalogue(cn));
    return r;
}

UpgradeReport upgradeInOneTransaction(db::Connection& cn)
{
    // One transaction for the whole run (each step has its own savepoint
    // inside it): one write to the disk, and a run cut short by a crash
    // leaves the database as it was.
    Savepoint all(cn, QStringLiteral("ros_upgrade"));
    UpgradeReport r = Upgrader(cn).run();
    all.release();
    return r;
}

void createWorkplace(db::Connection& cn)
{
    {
        Savepoint tr(cn, QStringLiteral("ros_create"));
        for (const auto& t : tables()) cn.execute(createTableSql(t));
        if (EnsureViews(cn) != static_cast<int>(views().size())) throw RosError(err::Database, lastSchemaError());
        for (int no = 0; no < 16; ++no)
            cn.execute(QStringLiteral("INSERT INTO \"T_ColorPalette\" (\"No\", \"補色\") VALUES (?1, ?2)"),
                       {no, paletteComplement(no)});
        for (const auto& r : tableListRows())
            cn.execute(QStringLiteral("INSERT INTO \"T_TableList\" (\"No\", \"テーブル名\", \"説明\", \"初期化タイプ\", \"備考\")"
                                      " VALUES (?1, ?2, ?3, ?4, ?5)"),
                       {r.no, r.table, r.description, r.initType, r.note});
        tr.release();
    }
    // the settings rows, the palette rows 16 to 45 and every other row a
    // workplace holds come from the upgrade itself
    const UpgradeReport r = upgradeDatabase(cn);
    if (!r.ok()) throw RosError(err::Database, r.problems.join(QLatin1Char('\n')));
}

}  // namespace ros::schema

// ---- on the database in use -----------------------------------------------

namespace ros {

namespace {

// The current database, opened when needed; nullptr when it cannot be.
db::Connection* current()
{
    if (OpenCn()) return nullptr;
    return &Cn();
}

}  // namespace

QString UpgradeProblemText(const schema::UpgradeReport& r)
{
    // The steps that succeeded are committed: the box says what changed
    // and what did not.
    QString text = QStringLiteral("データベースの更新で、次のことができませんでした（この部分は更新されていません）。\n\n") +
                   r.problems.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    if (r.changed.isEmpty()) {
        text += QStringLiteral("ほかに更新したものはありません（表とクエリはこれまでのままです）。");
    } else {
        text += QStringLiteral("次の更新は行われ、保存されています。\n\n") + r.changed.join(QLatin1Char('\n'));
    }
    return text;
}

int AddTableField(QString* told)
{
    if (told) told->clear();
    const auto tell = [told](const QString& text, int buttons, const QString& title) {
        if (told) *told = text;
        else MsgBox(text, buttons, title);
    };
    if (OpenCn()) {
        const RosError e = OpenError(LastOpenResult());
        // A file the disk fails to read is no missing database: raised, so
        // that the load that opened it puts itself back and its command
        // tells the fault once.
        const db::FileFault fault = FileFaultOf(e);
        if (fault != db::FileFault::None && fault != db::FileFault::CannotOpen && fault != db::FileFault::Damaged) {
            HoldFileFault(e);
            throw e;
        }
        tell(QStringLiteral("データベースのオープンに失敗しました！\nデータベース ") + CurrentDbFile() +
                 QStringLiteral(" の有無をお確かめ下さい！"),
             btn::OkOnly, QString());
        return -1;
    }
    const schema::UpgradeReport r = schema::upgradeDatabase(Cn());
    CloseAllCn();
    if (!r.ok()) tell(UpgradeProblemText(r), btn::OkOnly | btn::Exclamation, TiTle());
    return 0;
}

int CreateTable(const QString& definition)
{
    db::Connection* cn = current();
    return cn ? schema::CreateTable(*cn, definition) : -1;
}

int AddField(const QString& table, const QString& definition, const QString& columnName, const Value& value)
{
    db::Connection* cn = current();
    return cn ? schema::AddField(*cn, table, definition, columnName, value) : -1;
}

int AddPrimaryKey(const QString& table, const QString& column)
{
    db::Connection* cn = current();
    return cn ? schema::AddPrimaryKey(*cn, table, column) : -1;
}

int DropPrimaryKey(const QString& table)
{
    db::Connection* cn = current();
    return cn ? schema::DropPrimaryKey(*cn, table) : -1;
}

int RebuildViaTemp(const QString& table)
{
    db::Connection* cn = current();
    return cn ? schema::RebuildViaTemp(*cn, table) : -1;
}

bool TableExists(const QString& table, const QString& dbFile)
{
    if (dbFile.isEmpty()) {
        db::Connection* cn = current();
        return cn && schema::TableExists(*cn, table);
    }
    db::Connection other;
    if (!other.open(dbFile, gPaths.Db_Password, db::OpenMode::ReadOnly).ok()) return false;
    return schema::TableExists(other, table);
}

int CopyTable(const QString& source, const QString& target)
{
    db::Connection* cn = current();
    return cn ? schema::CopyTable(*cn, source, target) : -1;
}

int DropTable(const QString& table)
{
    db::Connection* cn = current();
    return cn ? schema::DropTable(*cn, table) : -1;
}

bool FieldExists(const QString& table, const QString& column)
{
    db::Connection* cn = current();
    return cn && schema::FieldExists(*cn, table, column);
}

int AlterColumn(const QString& table, const QString& column, const QString& type)
{
    db::Connection* cn = current();
    return cn ? schema::AlterColumn(*cn, table, column, type) : -1;
}

void 設定値初期化()
{
    OpenedCn();
    schema::factoryReset(Cn());
}

bool EnsureRowByKey(const QString& table, const QString& keyColumn, const Value& key, const QStringList& assignments)
{
    db::Connection* cn = current();
    return cn && schema::ensureRowByKey(*cn, table, keyColumn, key, assignments);
}

int GetActionInterval(const QString& name)
{
    db::Connection* cn = current();
    return cn ? schema::getActionInterval(*cn, name) : -1;
}

int EnsureActionInterval(const QString& name, qint32 ms, const QString& description)
{
    db::Connection* cn = current();
    return cn ? schema::ensureActionInterval(*cn, name, ms, description) : -1;
}

void EnsureKeyRows(const QString& table, const QString& keyColumn, int n)
{
    OpenedCn();
    schema::ensureKeyRows(Cn(), table, keyColumn, n);
}

void 勤務種別キー行補正()
{
    OpenedCn();
    schema::keyRowsFix(Cn());
}

void 列幅_シフト補正()
{
    OpenedCn();
    schema::shiftColumnWidthFix(Cn());
}

}  // namespace ros
