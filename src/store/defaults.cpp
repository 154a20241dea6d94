#include "store/defaults.h"

#include "common/state.h"
#include "platform/os/value_utils.h"
#include "platform/db/db_error.h"
#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "common/logs.h"
#include "store/schema.h"
#include "store/schema_ops.h"

namespace ros::schema {

using db::quoteIdent;

const std::vector<FactoryValue>& factoryValues()
{
    static const Value F(false);
    static const Value T(true);
    static const Value S = QString();
    static const std::vector<FactoryValue> v = {
        {"T_プログラム設定値", "乱数系列", 1},
        {"T_設定値", "過去参照スパン", 3},
        {"T_設定値", "作成時間上限", 30},
        {"T_設定値", "挑戦回数", 10},
        {"T_設定値", "経過表示", 1},
        {"T_設定値", "自動再挑戦", T},
        {"T_設定値", "自動最大化", F},
        {"T_設定値", "自動保護", T},
        {"T_設定値", "表示位置", "右下"},
        {"T_設定値", "ヘルプ表示", F},
        {"T_設定値", "透明度", 255},
        {"T_設定値", "不可勤務入力方法", "略称入力"},
        {"T_設定値", "作成例背景図", "sample.gif"},
        {"T_設定値", "進行状況表示", 0},
        {"T_設定値", "フラグNo基準", 0},
        {"T_設定値", "試行回数", 10},
        {"T_設定値", "EXCEL_ZOOM", 85},
        {"T_設定値", "時間集計", F},
        {"T_設定値", "バックグラウンド", F},
        {"T_設定値", "前回使用DB", S},
        {"T_設定値", "前回使用DB自動起動", F},
        {"T_設定値", "旧暦表示", F},
        {"T_設定値", "シート時間帯_並び順", "並び順"},
        {"T_設定値", "最新シフト自動読込", F},
        {"T_設定値", "FormatDay", "d"},
        {"T_設定値", "HTML_SheetData", 0},
        {"T_設定値", "列幅_グループメンバー", 10},
        {"T_設定値", "行列入替_グループメンバー", 0},
        {"T_設定値", "シフト表非初期化", F},
        {"T_設定値", "フォントサイズ", 9},
        {"T_設定値", "個別設定_Splitter", Value(), 120},
        {"T_設定値", "個別勤務分散区分", 1},
        {"T_設定値", "ベストシフト列幅", S},
        {"T_設定値", "名簿_全て表示", 0},
        {"T_設定値", "列幅_シフト", 270},
        {"T_PrimeData", "概要", "-- 概要を入力 --"},
        {"T_PrimeData", "説明", "-- 説明を 入力 --"},
        {"T_PrimeData", "不可予約_曜日固定", 1},
        {"T_基本設定", "初期値使用", F},
        {"T_基本設定", "過去累計使用", F},
        {"T_基本設定", "連続勤務日数上限", 7},
        {"T_基本設定", "連続休み日数上限", 7},
        {"T_基本設定", "勤務日数調整", F},
        {"T_基本設定", "割当勤務", F},
        {"T_基本設定", "休日対象外", F},
        {"T_基本設定", "基点曜日", 0},
        {"T_基本設定", "週間勤務日数上限", 0},
        {"T_基本設定", "休み記号", S},
        {"T_基本設定", "休み色", 15},
        {"T_基本設定", "曜日別条件使用_禁止", 0},
        {"T_基本設定", "曜日別条件使用_必須", 0},
        {"T_基本設定", "努力目標使用_禁止", 0},
        {"T_基本設定", "努力目標使用_必須", 0},
        {"T_基本設定", "予定休み日数区分", 0},
        {"T_基本設定", "UserScriptLang", S},
        {"T_基本設定", "UserScriptVB", S},
        {"T_基本設定", "UserScriptJS", S},
        {"T_基本設定", "UserScriptUse", 0},
        {"T_基本設定", "UserScriptWatch", S},
        {"T_基本設定", "要員設定タブNo", 1},
        {"T_基本設定", "作成日設定タブNo", 0},
        {"T_基本設定", "勤務種別タブNo", 0},
        {"T_基本設定", "動作設定タブNo", 0},
        {"T_基本設定", "確保優先", 0},
        {"T_基本設定", "ベストシフト", 0},
        {"T_基本設定", "優先項目", 0},
        {"T_基本設定", "Fazy_連続勤務日数", 0},
        {"T_基本設定", "不可_NUM_FLAG", 0},
        {"T_基本設定", "勤務時間調整", F},
        {"T_基本設定", "自動調整除外曜日", S},
        {"T_基本設定", "事業所コード", S},
        {"T_基本設定", "事業所名", S},
        {"T_基本設定", "CustomName_1", S},
        {"T_基本設定", "CustomQuery_1", S},
        {"T_基本設定", "CustomName_2", S},
        {"T_基本設定", "CustomQuery_2", S},
        {"T_基本設定", "CustomName_3", S},
        {"T_基本設定", "CustomQuery_3", S},
        {"T_基本設定", "確保条件緩和", 0},
        {"T_基本設定", "予約罫線色", 0},
        {"T_基本設定", "Excel_Highlight", F},
        {"T_基本設定", "Excel_FormulaBar", F},
        {"T_基本設定", "Excel_WorkbookTabs", F},
        {"T_基本設定", "Excel_StatusBar", F},
        {"T_基本設定", "Excel_FreezePanesShift", F},
        {"T_基本設定", "Excel_DisplayHeadings", F},
        {"T_基本設定", "荷重_総勤務日数", 10},
        {"T_基本設定", "荷重_各勤務日数", 10},
        {"T_基本設定", "荷重_休日出勤", 10},
        {"T_基本設定", "荷重_総勤務日数_今期", 10},
        {"T_基本設定", "荷重_各勤務日数_今期", 10},
        {"T_基本設定", "荷重_休日出勤_今期", 10},
        {"T_基本設定", "荷重_休日勤務", 10},
        {"T_基本設定", "荷重_休日勤務_今期", 10},
        {"T_基本設定", "荷重_休み曜日_今期", 10},
        {"T_基本設定", "荷重_単勤単休_今期", 10},
        {"T_基本設定", "荷重_単勤総数_今期", 1},
        {"T_基本設定", "荷重_単休総数_今期", 1},
        {"T_基本設定", "荷重_単勤分散_今期", 1},
        {"T_基本設定", "荷重_単休分散_今期", 1},
        {"T_基本設定", "荷重_優先勤務", 0},
        {"T_基本設定", "荷重_優先勤務倍率", 10},
        {"T_基本設定", "荷重_優先勤務倍率_今期", 10},
        {"T_基本設定", "荷重_設定展開", F},
        {"T_基本設定", "均等化試行回数", 20},
        {"T_基本設定", "フレックス試行回数", 2},
        {"T_基本設定", "日数調整試行回数", 2},
        {"T_基本設定", "勤務下限Grp試行回数", 5},
        {"T_基本設定", "優先割当試行回数", 2},
        {"T_基本設定", "最適化回数", 3},
        {"T_基本設定", "最適化休み回数", 0},
        {"T_基本設定", "最適化試行回数", "5,1,10,"},
        {"T_基本設定", "試行_設定展開", F},
        {"T_基本設定", "個人条件_勤務回数下限", S},
        {"T_基本設定", "個人条件_フレックス要員_0", S},
        {"T_基本設定", "個人条件_フレックス要員_1", S},
        {"T_基本設定", "個人条件_フレックス要員_2", S},
        {"T_基本設定", "個人条件_フレックス要員_優先", 1},
        {"T_プログラム設定値", "乱数CountUp", F},
    };
    return v;
}

void putSetting(db::Connection& cn, const QString& table, const QString& column, const Value& value)
{
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM %1").arg(quoteIdent(table)), {}, db::LockType::Optimistic);
    if (rs.eof()) db::throwNoCurrentRecord();
    rs.setValue(column, value);  // raises for a missing column or a value that does not fit
    rs.update();
}

Value getSetting(const db::Connection& cn, const QString& table, const QString& column)
{
    try {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM %1").arg(quoteIdent(table)));
        if (rs.eof() || !rs.hasField(column)) return Value();
        return rs.value(column);
    } catch (const RosError&) {
        return Value();
    }
}

void factoryReset(db::Connection& cn)
{
    // One transaction for speed; on a failing write the writes before it
    // are kept (released), as one write after another would keep them.
    Savepoint sp(cn, QStringLiteral("ros_reset"));
    try {
        for (const auto& f : factoryValues()) {
            const Value v = f.splitterPixels > 0 ? Value(f.splitterPixels * gApp.TwipsPerPixelY) : f.value;
            putSetting(cn, QString::fromUtf8(f.table), QString::fromUtf8(f.column), v);
        }
    } catch (...) {
        sp.release();
        throw;
    }
    sp.release();
}

bool ensureRowByKey(db::Connection& cn, const QString& table, const QString& keyColumn, const Value& key,
                    const QStringList& assignments)
{
    try {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM %1").arg(quoteIdent(table)), {}, db::LockType::Optimistic);
        const int k = rs.fieldIndex(keyColumn);
        if (k < 0) return false;
        for (; !rs.eof(); rs.moveNext()) {
            const Value v = rs.value(k);
            if (v.isNull() || v.isEmpty()) continue;
            bool a = false, b = false;
            const double x = v.toReal(&a), y = key.toReal(&b);
            if ((a && b) ? x == y : v.toText() == key.toText()) return false;
        }
        rs.addNew();
        rs.setValue(k, key);
        for (const auto& s : assignments) {
            const QStringList parts = s.split(QLatin1Char('='));
            const QString col = parts.value(0).trimmed();
            rs.setValue(col, Value(parts.value(1)));
        }
        rs.update();
        return true;
    } catch (const RosError& e) {
        LogOut(QStringLiteral("EnsureRowByKey %1: %2").arg(table, e.text()));
        return false;
    }
}

int getActionInterval(const db::Connection& cn, const QString& name)
{
    try {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM \"T_動作_間\""));
        int result = -1;
        for (; !rs.eof(); rs.moveNext())
            if (rs.value(QStringLiteral("間名")).toText() == name && !rs.value(QStringLiteral("間名")).isNull())
                result = NullToZero(rs.value(QStringLiteral("時間")));
        return result;
    } catch (const RosError&) {
        return -1;
    }
}

int ensureActionInterval(db::Connection& cn, const QString& name, qint32 ms, const QString& description)
{
    try {
        const qint64 n = cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_動作_間\" WHERE \"間名\" = ?1"), {name}).toInt64();
        if (n > 0) return 0;
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM \"T_動作_間\""), {}, db::LockType::Optimistic);
        rs.addNew();
        rs.setValue(QStringLiteral("間名"), name);
        rs.setValue(QStringLiteral("時間"), ms);
        rs.setValue(QStringLiteral("説明"), description);
        rs.update();
        return 0;
    } catch (const RosError& e) {
        LogOut(QStringLiteral("EnsureActionInterval %1: %2").arg(name, e.text()));
        return -1;
    }
}

void ensureKeyRows(db::Connection& cn, const QString& table, const QString& keyColumn, int n)
{
    const QString t = cn.tableName(table);
    const QString k = columnName(cn, table, keyColumn);
    if (t.isEmpty() || k.isEmpty()) throw RosError(db::dberr::ItemNotFound, QStringLiteral("%1.%2 がありません").arg(table, keyColumn));
    Savepoint tr(cn, QStringLiteral("ros_rows"));
    {
        // rows without a key: written to the log, then deleted
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL").arg(quoteIdent(t), quoteIdent(k)));
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) cells << rs.field(i).name + QLatin1Char('=') + rs.value(i).toText();
            LogOut(QStringLiteral("%1: キーが空の行を削除しました: %2").arg(t, cells.join(QStringLiteral(", "))));
        }
    }
    cn.execute(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL").arg(quoteIdent(t), quoteIdent(k)));
    // Every key from 1 to n that has no row gets one, in order, in one
    // statement (not one statement per key).
    cn.execute(QStringLiteral("WITH RECURSIVE keys(i) AS (SELECT 1 WHERE ?1 >= 1 UNION ALL SELECT i + 1 FROM keys WHERE i < ?1) "
                              "INSERT INTO %1 (%2) SELECT i FROM keys WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = keys.i) ORDER BY i")
                   .arg(quoteIdent(t), quoteIdent(k)),
               {n});
    tr.release();
}

void keyRowsFix(db::Connection& cn)
{
    const int n = static_cast<qint16>(NullToZero(getSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("最大種別数"))));
    ensureKeyRows(cn, QStringLiteral("T_休平日要人数"), QStringLiteral("勤務種別"), n);
    ensureKeyRows(cn, QStringLiteral("T_翌日不可勤務"), QStringLiteral("勤務No"), n);
}

void shiftColumnWidthFix(db::Connection& cn)
{
    const Value v = getSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト"));
    if (NullToZero(v) < 210) putSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト"), 270);
}

int ensurePaletteRows(db::Connection& cn)
{
    const qint64 rows = cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_ColorPalette\"")).toInt64();
    if (rows != 16) return 0;
    Savepoint tr(cn, QStringLiteral("ros_rows"));
    for (int no = 16; no <= 45; ++no)
        cn.execute(QStringLiteral("INSERT INTO \"T_ColorPalette\" (\"No\", \"補色\") VALUES (?1, ?2)"),
                   {no, paletteComplement(no)});
    tr.release();
    return 30;
}

void ensureFormatAndIntervalRows(db::Connection& cn)
{
    for (const auto& r : formatRows())
        ensureRowByKey(cn, QStringLiteral("T_書式_画面"), QStringLiteral("No"), r.no,
                       {QStringLiteral("名前=") + QString::fromUtf8(r.name), QStringLiteral("Width=%1").arg(r.width),
                        QStringLiteral("Height=%1").arg(r.height)});
    for (const auto& r : intervalRows())
        ensureActionInterval(cn, QString::fromUtf8(r.name), r.ms, QString::fromUtf8(r.description));
}

}  // namespace ros::schema
