/*
 * Holds the database layout as data and derives SQL from it, without opening a database itself.
 * buildTables and buildViews describe the tables and views; tables() and views() build each list
 * once, on first use, and the find functions search them without regard to case. createTableSql
 * turns a table description into its CREATE TABLE statement, and the small type and name helpers
 * read such declarations back. For the crosstabs, crosstabQuery and dailyStaffingCrosstab give SQL
 * that returns the key columns, a heading and a value, and pivot folds such rows into one column
 * per heading.
 */
#include "store/schema.h"

#include "common/state.h"
#include "platform/db/db_value.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace ros::schema {

using db::quoteIdent;

namespace {

const Value F(false);
const Value T(true);
const Value E;  // added empty

// The optional third argument becomes atUpgrade, the value atUpgradeValue hands out; left out, it
// is empty. That differs from a given 0, F or empty text. The trailing 0 marks the column as no
// splitter.
ColumnDef C(const char* name, const char* type, Value v = Value()) { return {QString::fromUtf8(name), QString::fromUtf8(type), v, 0}; }
// The position is kept in pixels because the stored value depends on the screen; atUpgradeValue
// converts it when asked.
ColumnDef Splitter(const char* name, int pixels) { return {QString::fromUtf8(name), QStringLiteral("int"), Value(), pixels}; }

// key must name one of cols, since createTableSql puts it into the PRIMARY KEY clause unchecked;
// an empty key gives a table without one. single marks a settings table of one row and also moves
// its long texts to the end of the created table.
TableDef Tbl(const char* name, QList<ColumnDef> cols, const char* key = "", bool single = false)
{
    return {QString::fromUtf8(name), std::move(cols), QString::fromUtf8(key), single};
}

// Column names are used as plain text in the view SQL of buildViews, so a renamed column has to be
// renamed there as well. No foreign keys are declared: a deleted member or shift kind can leave
// rows behind in other tables, which is why the views join mostly with LEFT JOIN.
QList<TableDef> buildTables()
{
    QList<TableDef> t;

    // ---- 1. single-row settings tables --------------------------------
    t << Tbl("T_設定値", {
        C("進行状況表示", "int", 0),
        C("フラグNo基準", "int"),
        C("許容適用再試行回数", "int"),
        C("試行回数", "int", 3),
        C("EXCEL_ZOOM", "int", 85),
        C("時間集計", "YesNo", F),
        C("バックグラウンド", "YesNo", F),
        C("前回使用DB", "text(100)"),
        C("前回使用DB自動起動", "YesNo"),
        C("旧暦表示", "YesNo"),
        C("シート時間帯_並び順", "text(20)", "並び順"),
        C("最新シフト自動読込", "YesNo", F),
        C("幅_MyMsgBox", "int", 300),
        C("高_MyMsgBox", "int", 400),
        C("列幅_グループメンバー", "int", 10),
        C("列幅拡張率", "real", 1.6),
        C("行列入替_グループメンバー", "int", 0),
        C("UseOldHissuPattern", "int", 0),
        C("列幅_シフト", "int", 270),
        C("フォントサイズ", "int", 9),
        C("シフト表非初期化", "YesNo", F),
        Splitter("要員設定_Splitter", 400),
        Splitter("個別設定_Splitter", 120),
        C("最小勤務時間", "int", 15),
        C("集計表幅高", "text(15)", ""),
        C("集計表列幅", "LONGTEXT", ""),
        C("集計表Tab", "int", 1),
        C("個別勤務分散区分", "int", 1),
        C("ベストシフト列幅", "LONGTEXT", ""),
        C("名簿_全て表示", "int", 0),
        C("過去参照スパン", "int"),
        C("作成時間上限", "int"),
        C("挑戦回数", "int"),
        C("経過表示", "int"),
        C("自動再挑戦", "YesNo"),
        C("自動最大化", "YesNo"),
        C("自動保護", "YesNo"),
        C("表示位置", "text(255)"),
        C("ヘルプ表示", "YesNo"),
        C("透明度", "int"),
        C("不可勤務入力方法", "text(255)"),
        C("作成例背景図", "text(255)"),
        C("FormatDay", "text(255)"),
        C("HTML_SheetData", "int"),
        C("列幅_ID", "int"),
        C("列幅_氏名", "int"),
    }, "", true);

    t << Tbl("T_基本設定", {
        C("曜日別条件使用_禁止", "int"),
        C("曜日別条件使用_必須", "int"),
        C("割当勤務", "YesNo"),
        C("勤務リスト", "text(100)"),
        C("努力目標使用_禁止", "int"),
        C("努力目標使用_必須", "int"),
        C("予定休み日数区分", "int"),
        C("確保優先", "int", 2),
        C("ベストシフト", "int", 0),
        C("優先項目", "int", 0),
        C("UserScriptLang", "text(10)"),
        C("UserScriptVB", "LONGTEXT"),
        C("UserScriptJS", "LONGTEXT"),
        C("UserScriptUse", "int"),
        C("UserScriptWatch", "text(20)"),
        C("要員設定タブNo", "int"),
        C("作成日設定タブNo", "int"),
        C("勤務種別タブNo", "int"),
        C("動作設定タブNo", "int"),
        C("Fazy_連続勤務日数", "int", 0),
        C("不可_NUM_FLAG", "int", 0),
        C("勤務時間調整", "YesNo", F),
        C("自動調整除外曜日", "text(10)"),
        C("事業所コード", "text(50)"),
        C("事業所名", "text(100)"),
        C("CustomName_1", "text(100)"),
        C("CustomQuery_1", "LONGTEXT"),
        C("CustomName_2", "text(100)"),
        C("CustomQuery_2", "LONGTEXT"),
        C("CustomName_3", "text(100)"),
        C("CustomQuery_3", "LONGTEXT"),
        C("確保条件緩和", "int"),
        C("予約罫線色", "int"),
        C("連続必須休日スキップ", "YesNo"),
        C("Excel_FormulaBar", "YesNo", F),
        C("Excel_WorkbookTabs", "YesNo", F),
        C("Excel_StatusBar", "YesNo", T),
        C("Excel_DisplayHeadings", "YesNo", F),
        C("Excel_FreezePanesShift", "YesNo", F),
        C("Excel_Highlight", "YesNo", F),
        C("Excel_Highlight_Formula1", "text(100)",
          "=AND(行列ハイライト,OR(AND(ROW()=(行番号+9),COLUMN()<>(列番号+3)),AND(COLUMN()=(列番号+3),ROW()<>(行番号+9))))"),
        C("Excel_Highlight_Font", "int", 15),
        C("Excel_Highlight_Interior", "int", 0),
        C("荷重_総勤務日数_今期", "int", 20),
        C("荷重_総勤務日数", "int", 20),
        C("荷重_各勤務日数_今期", "int", 10),
        C("荷重_各勤務日数", "int", 10),
        C("荷重_休日出勤_今期", "int", 10),
        C("荷重_休日出勤", "int", 10),
        C("荷重_休日勤務_今期", "int", 10),
        C("荷重_休日勤務", "int", 10),
        C("荷重_優先勤務", "int", 0),
        C("荷重_優先勤務倍率_今期", "int", 10),
        C("荷重_優先勤務倍率", "int", 10),
        C("荷重_休み曜日_今期", "int", 10),
        C("荷重_単勤単休_今期", "int", 10),
        C("荷重_単勤総数_今期", "int", 1),
        C("荷重_単休総数_今期", "int", 1),
        C("荷重_単勤分散_今期", "int", 1),
        C("荷重_単休分散_今期", "int", 1),
        C("荷重_設定展開", "YesNo", F),
        C("均等化試行回数", "int", 20),
        C("フレックス試行回数", "int", 2),
        C("日数調整試行回数", "int", 2),
        C("勤務下限Grp試行回数", "int", 5),
        C("優先割当試行回数", "int", 2),
        C("最適化回数", "int", 3),
        C("最適化休み回数", "int", 0),
        C("最適化試行回数", "text(20)", "5,1,10,"),
        C("試行_設定展開", "YesNo", F),
        C("個人条件_勤務回数下限", "LONGTEXT"),
        C("個人条件_フレックス要員_0", "LONGTEXT"),
        C("個人条件_フレックス要員_1", "LONGTEXT"),
        C("個人条件_フレックス要員_2", "LONGTEXT"),
        C("個人条件_フレックス要員_優先", "int", 1),
        C("初期値使用", "YesNo"),
        C("過去累計使用", "YesNo"),
        C("連続勤務日数上限", "int"),
        C("連続休み日数上限", "int"),
        C("勤務日数調整", "YesNo"),
        C("休日対象外", "YesNo"),
        C("基点曜日", "int"),
        C("週間勤務日数上限", "int"),
        C("休み記号", "text(255)"),
        C("休み色", "int"),
        C("勤務集中", "int"),
        C("優先勤務略称", "text(255)"),
    }, "", true);

    // Q_休日_exl computes the days of the period from 作成年, 作成月, 作成開始日 and 月日数. With 2024, 2, 21 and
    // 29 it runs from 2024-02-21 to 2024-03-20. An empty or zero 月日数 counts as 31, and a larger
    // one is cut to 31. Without a positive year and a month from 1 to 12 the view has no rows.
    t << Tbl("T_PrimeData", {
        C("作成年", "int"),
        C("作成月", "int"),
        C("基準開始日", "int"),
        C("作成開始日", "int"),
        C("月日数", "int"),
        C("作成期間", "text(10)"),
        C("概要", "text(255)"),
        C("説明", "text(255)"),
        C("不可予約_曜日固定", "int"),
        C("条件開始曜日_予約", "int"),
        C("条件開始曜日_不可", "int"),
        C("最大種別数", "int", 100),
        C("CurDate", "date"),
        C("AppPath", "text(255)"),
        C("MyVer", "text(20)"),
        C("WinVer", "text(20)"),
        C("Win64", "YesNo"),
        C("ExcelVer", "text(20)"),
    }, "", true);

    t << Tbl("T_プログラム設定値", {
        C("乱数系列", "int"),
        C("乱数CountUp", "YesNo", F),
        C("初期画面", "text(255)"),
        // The month last entered with the conditions carried from the month
        // before (no copy of its own), and the digest of the condition
        // tables as it was entered: left with the same digest, it keeps no
        // copy.
        C("引継条件年", "int"),
        C("引継条件月", "int"),
        C("引継条件指紋", "text(20)"),
    }, "", true);

    t << Tbl("T_保守", {
        C("HTML_PATH", "text(255)"),
        C("HTML_ITEM", "text(20)"),
        C("文言_不可", "text(100)", "ただいま､使用不可｡"),
        C("文言_閲覧", "text(100)", "閲覧のみ可能です。"),
        C("文言_更新", "text(100)", "更新可能（ログイン者分のみ）です。"),
    }, "", true);

    // 指定区分 decides which columns of T_休平日要人数 buildRequirements uses, and 固定休 is one of the inputs
    // of buildHolidayList.
    t << Tbl("T_休日", {
        C("固定休", "text(7)"),
        C("NoNationalHoliday", "YesNo", F),
        C("要員曜日指定休日指定", "YesNo", F),
        C("指定区分", "int"),
        C("平日勤務集中", "int"),
    }, "", true);

    // ---- 2. master tables ---------------------------------------------
    t << Tbl("T_勤務種別表", {
        C("No", "int"),
        C("勤務名", "text(255)"),
        C("略称", "text(255)"),
        C("区分", "double"),
        C("開始時刻", "date"),
        C("終了時刻", "date"),
        C("勤務時間", "double"),
        C("間隔", "int"),
        C("回数上限", "int"),
        C("回数下限", "int"),
        C("優先GRP", "text(100)"),
        C("色", "int"),
        C("並び順", "int"),
        C("休憩開始", "date"),
        C("休憩終了", "date"),
        C("休憩2開始", "date"),
        C("休憩2終了", "date"),
        C("休憩3開始", "date"),
        C("休憩3終了", "date"),
        C("休憩4開始", "date"),
        C("休憩4終了", "date"),
        C("休憩5開始", "date"),
        C("休憩5終了", "date"),
        C("最適化加重", "int"),
        C("緩和対象外", "YesNo"),
        C("メモ", "text(255)"),
    }, "No");

    // An empty 除外 is read by Q_全名簿 and Q_Member_Scdl as 0, so such a member takes part in
    // planning. An empty 並び順 is allowed too and sorts the member after the numbered ones.
    t << Tbl("T_名簿", {
        C("ID", "int"),
        C("除外", "YesNo"),
        C("並び順", "int"),
        C("氏名", "text(255)"),
        C("フリガナ", "text(255)"),
        C("グループNo", "int"),
        C("補助GrpNo", "text(100)", ""),
        C("予定総勤務時間", "int"),
        C("メモ", "text(200)"),
    }, "ID");

    // Q_個人情報表 and Q_日別要員 look the name up by グループNo; as the key it is unique, so the join cannot
    // double a member's row.
    t << Tbl("T_グループ", {
        C("グループNo", "int"),
        C("グループ名", "text(255)"),
        C("色", "int"),
        C("包含Grp", "text(100)", ""),
        C("メモ", "text(100)"),
    }, "グループNo");

    t << Tbl("T_ColorPalette", {
        C("No", "int"),
        C("補色", "int"),
    }, "No");

    t << Tbl("T_動作_間", {
        C("間名", "text(255)"),
        C("時間", "int"),
        C("説明", "text(255)"),
    });

    t << Tbl("T_書式_画面", {
        C("No", "int"),
        C("名前", "text(255)"),
        C("Width", "int"),
        C("Height", "int"),
    }, "No");

    t << Tbl("T_TableList", {
        C("No", "int"),
        C("テーブル名", "text(255)"),
        C("説明", "text(255)"),
        C("初期化タイプ", "text(255)"),
        C("備考", "text(255)"),
    });

    // ---- 3. period condition tables ----------------------------------
    t << Tbl("T_Work_要員", {C("No", "int"), C("日", "int"), C("人数", "int")});
    // 日付 is a whole number here and in T_Work_予約, while T_勤務表 stores a date under the same name;
    // the two cannot be compared directly. Q_不可 and Q_予約 pass the number on unchanged.
    t << Tbl("T_Work_不可", {C("ID", "int"), C("日付", "int"), C("勤務", "int")});
    t << Tbl("T_Work_予約", {C("ID", "int"), C("日付", "int"), C("勤務", "int")});
    t << Tbl("T_Work_予定休み数", {C("Id", "int"), C("予定休み数", "double"), C("許容日数", "char(10)")}, "Id");
    t << Tbl("T_Work_組み合せ条件", {
        C("No", "int"), C("勤務", "int"), C("人数", "int"), C("条件No", "char(1)"), C("努力", "int")}, "No");
    // One condition can have several members, so No repeats here and the table has no key.
    t << Tbl("T_Work_組み合せ条件_Sub", {C("No", "int"), C("Id", "int")});
    t << Tbl("T_Work_組み合せ条件_Group", {
        C("No", "int"), C("勤務", "int"), C("人数", "int"), C("グループ", "int"), C("条件No", "char(1)"), C("努力", "int")},
        "No");

    // ---- 4. rule tables -----------------------------------------------
    t << Tbl("T_DayBefore_Table", {C("No", "int"), C("値", "int")});
    // As 勤務No is the key, everything for one shift has to fit into the single text Works.
    t << Tbl("T_翌日不可勤務", {C("勤務No", "int"), C("Works", "LONGTEXT")}, "勤務No");
    t << Tbl("T_KinsiPattern", {
        C("No", "int"), C("d1", "int"), C("d2", "int"), C("d3", "int"), C("d4", "int"), C("d5", "int"),
        C("d6", "int"), C("d7", "int"), C("d8", "int"), C("d9", "int"), C("cnt", "int"),
        C("Grp", "text(10)"), C("メモ", "text(100)")});
    t << Tbl("T_HissuPattern", {
        C("No", "int"), C("d1", "int"), C("d2", "int"), C("Grp", "text(10)"), C("メモ", "text(100)")});
    t << Tbl("T_曜日別条件", {
        C("No", "int"), C("日曜", "int"), C("月曜", "int"), C("火曜", "int"), C("水曜", "int"),
        C("木曜", "int"), C("金曜", "int"), C("土曜", "int")}, "No");
    // The table has no key, so nothing in the schema keeps a shift kind from having two rows.
    // Q_休平日要人数 and Q_曜日別要人数 would then show that kind twice.
    t << Tbl("T_休平日要人数", {
        C("勤務種別", "int"), C("平日人数", "int"), C("休日人数", "int"),
        C("日", "int"), C("月", "int"), C("火", "int"), C("水", "int"), C("木", "int"), C("金", "int"), C("土", "int"),
        C("休日", "int"),
        C("先勝", "int"), C("友引", "int"), C("先負", "int"), C("仏滅", "int"), C("大安", "int"), C("赤口", "int"),
        C("六曜休日", "int")});

    // ---- 5. calendar tables -------------------------------------------
    t << Tbl("T_祝日表", {C("日付", "date"), C("祝日名", "text(255)")});
    // Made from Q_休日_exl plus 祝日名 by the holiday-list build.
    t << Tbl("T_休日リスト", {
        C("日", "int"), C("d", "date"), C("w", "int"), C("祝日", "date"), C("固定休", "int"), C("休日", "int"),
        C("祝日名", "text(20)")});

    // ---- 6. stored rosters and history --------------------------------
    t << Tbl("T_勤務表", {
        C("ID", "int"), C("日付", "date"), C("勤務No", "int"), C("休平日", "int"), C("予約", "int")});
    t << Tbl("T_管理_更新履歴", {C("更新日時", "date"), C("更新テーブル", "text(255)")});
    return t;
}

// The SQL is SQLite's. Where a view sorts by 並び順, an empty value is replaced: by 9999999 for a
// member, who then comes last, and by the kind's own No for a shift kind. Some views also select
// ros_rowid, the rowid of the underlying row that holds the editable values.
QList<ViewDef> buildViews()
{
    QList<ViewDef> v;
    // cols gives the name and type of the result columns in the order of the SELECT list, so a
    // change to one needs the same change to the other. ros_rowid is selected but not listed in
    // cols.
    auto add = [&](const char* name, const char* sql, std::initializer_list<std::pair<const char*, const char*>> cols) {
        ViewDef d{QString::fromUtf8(name), QString::fromUtf8(sql), {}};
        for (const auto& c : cols) d.columns.append({QString::fromUtf8(c.first), QString::fromUtf8(c.second)});
        v << d;
    };

    // One member on one day of a stored roster, rest days (勤務No 0)
    // included; 順 is the member's display order, 曜日 1 (Sunday) to 7.
    add("Q_勤務表",
        "SELECT r.\"ID\" AS \"ID\", m.\"氏名\" AS \"氏名\", r.\"日付\" AS \"日付\", r.\"勤務No\" AS \"勤務No\","
        " CASE WHEN r.\"勤務No\" = 0 THEN COALESCE(k.\"略称\", '休') ELSE k.\"略称\" END AS \"略称\","
        " COALESCE(k.\"区分\", 0) AS \"区分\", COALESCE(k.\"勤務時間\", 0) AS \"勤務時間\","
        " r.\"休平日\" AS \"休平日\", COALESCE(m.\"並び順\", 9999999) AS \"順\","
        " CAST(strftime('%w', r.\"日付\") AS INTEGER) + 1 AS \"曜日\""
        " FROM \"T_勤務表\" r LEFT JOIN \"T_名簿\" m ON m.\"ID\" = r.\"ID\""
        " LEFT JOIN \"T_勤務種別表\" k ON k.\"No\" = r.\"勤務No\"",
        {{"ID", "int"}, {"氏名", "text(255)"}, {"日付", "date"}, {"勤務No", "int"}, {"略称", "text(255)"},
         {"区分", "double"}, {"勤務時間", "double"}, {"休平日", "int"}, {"順", "int"}, {"曜日", "int"}});

    // Unlike Q_勤務表, this view puts in no defaults: a row whose 勤務No has no shift kind, such as a
    // rest day without a kind 0, keeps empty names, times and 区分.
    add("Q_個人別",
        "SELECT r.\"ID\" AS \"Id\", r.\"日付\" AS \"日付\", r.\"勤務No\" AS \"勤務No\", k.\"勤務名\" AS \"勤務名\","
        " k.\"略称\" AS \"略称\", k.\"区分\" AS \"区分\", k.\"開始時刻\" AS \"開始時刻\", k.\"終了時刻\" AS \"終了時刻\","
        " k.\"勤務時間\" AS \"勤務時間\""
        " FROM \"T_勤務表\" r LEFT JOIN \"T_勤務種別表\" k ON k.\"No\" = r.\"勤務No\"",
        {{"Id", "int"}, {"日付", "date"}, {"勤務No", "int"}, {"勤務名", "text(255)"}, {"略称", "text(255)"},
         {"区分", "double"}, {"開始時刻", "date"}, {"終了時刻", "date"}, {"勤務時間", "double"}});

    // Who works on a day: one row per member and working day, in the order
    // of the shift kinds and then of the members.
    add("Q_日別要員",
        "SELECT r.\"日付\" AS \"日付\", r.\"勤務No\" AS \"勤務No\", k.\"略称\" AS \"略称\", k.\"勤務名\" AS \"勤務名\","
        " k.\"開始時刻\" AS \"開始時刻\", k.\"終了時刻\" AS \"終了時刻\", r.\"ID\" AS \"ID\", m.\"氏名\" AS \"氏名\","
        " g.\"グループ名\" AS \"グループ名\""
        " FROM \"T_勤務表\" r INNER JOIN \"T_勤務種別表\" k ON k.\"No\" = r.\"勤務No\""
        " LEFT JOIN \"T_名簿\" m ON m.\"ID\" = r.\"ID\""
        " LEFT JOIN \"T_グループ\" g ON g.\"グループNo\" = m.\"グループNo\""
        " WHERE r.\"勤務No\" > 0"
        " ORDER BY r.\"日付\", COALESCE(k.\"並び順\", k.\"No\"), r.\"勤務No\", COALESCE(m.\"並び順\", 9999999), r.\"ID\"",
        {{"日付", "date"}, {"勤務No", "int"}, {"略称", "text(255)"}, {"勤務名", "text(255)"}, {"開始時刻", "date"},
         {"終了時刻", "date"}, {"ID", "int"}, {"氏名", "text(255)"}, {"グループ名", "text(255)"}});

    // Excluded members are listed too, with an empty 除外 shown as 0; Q_Member_Scdl is the list
    // without them.
    add("Q_全名簿",
        "SELECT \"ID\" AS \"ID\", \"氏名\" AS \"氏名\", COALESCE(\"除外\", 0) AS \"除外\", \"並び順\" AS \"並び順\","
        " \"グループNo\" AS \"グループNo\""
        " FROM \"T_名簿\" ORDER BY COALESCE(\"並び順\", 9999999), \"ID\"",
        {{"ID", "int"}, {"氏名", "text(255)"}, {"除外", "YesNo"}, {"並び順", "int"}, {"グループNo", "int"}});

    add("Q_予約",
        "SELECT \"ID\" AS \"Id\", \"日付\" AS \"日付\", \"勤務\" AS \"勤務\" FROM \"T_Work_予約\"",
        {{"Id", "int"}, {"日付", "int"}, {"勤務", "int"}});

    add("Q_不可",
        "SELECT \"ID\" AS \"Id\", \"日付\" AS \"日付\", \"勤務\" AS \"勤務\" FROM \"T_Work_不可\"",
        {{"Id", "int"}, {"日付", "int"}, {"勤務", "int"}});

    // One row per day of the period being planned (at most 31), from the
    // first day 作成開始日 of 作成月; 祝日, 固定休 and 休日 are set by the
    // holiday-list build on the copy.
    add("Q_休日_exl",
        "WITH RECURSIVE p(s, n) AS ("
        " SELECT date(printf('%04d-%02d-01', \"作成年\", \"作成月\"),"
        "             '+' || (COALESCE(\"作成開始日\", 1) - 1) || ' days'),"
        "        MIN(31, MAX(1, COALESCE(NULLIF(\"月日数\", 0), 31)))"
        " FROM (SELECT * FROM \"T_PrimeData\" LIMIT 1)"
        " WHERE \"作成年\" > 0 AND \"作成月\" BETWEEN 1 AND 12),"
        " days(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM days WHERE i < 31)"
        " SELECT days.i AS \"日\", date(p.s, '+' || (days.i - 1) || ' days') AS \"d\","
        " CAST(strftime('%w', date(p.s, '+' || (days.i - 1) || ' days')) AS INTEGER) + 1 AS \"w\","
        " NULL AS \"祝日\", 0 AS \"固定休\", 0 AS \"休日\""
        " FROM p, days WHERE days.i <= p.n ORDER BY days.i",
        {{"日", "int"}, {"d", "date"}, {"w", "int"}, {"祝日", "date"}, {"固定休", "int"}, {"休日", "int"}});

    // Starting from the shift kinds lists a kind even before it has numbers. Its numbers and
    // ros_rowid are then empty, which tells a missing row from a row with empty numbers.
    add("Q_休平日要人数",
        "SELECT k.\"No\" AS \"No\", k.\"勤務名\" AS \"勤務名\", k.\"略称\" AS \"略称\","
        " h.\"平日人数\" AS \"平日人数\", h.\"休日人数\" AS \"休日人数\", h.rowid AS ros_rowid"
        " FROM \"T_勤務種別表\" k LEFT JOIN \"T_休平日要人数\" h ON h.\"勤務種別\" = k.\"No\""
        " ORDER BY COALESCE(k.\"並び順\", k.\"No\"), k.\"No\"",
        {{"No", "int"}, {"勤務名", "text(255)"}, {"略称", "text(255)"}, {"平日人数", "int"}, {"休日人数", "int"}});

    // ros_rowid is that of T_名簿, not of the joined group, so it identifies the member's row even
    // when グループNo matches no group.
    add("Q_個人情報表",
        "SELECT m.\"ID\" AS \"ID\", m.\"氏名\" AS \"氏名\", m.\"フリガナ\" AS \"フリガナ\", m.\"グループNo\" AS \"グループNo\","
        " g.\"グループ名\" AS \"グループ名\", m.\"補助GrpNo\" AS \"補助GrpNo\", m.\"除外\" AS \"除外\","
        " m.\"並び順\" AS \"並び順\", m.\"予定総勤務時間\" AS \"予定総勤務時間\", m.\"メモ\" AS \"メモ\","
        " m.rowid AS ros_rowid"
        " FROM \"T_名簿\" m LEFT JOIN \"T_グループ\" g ON g.\"グループNo\" = m.\"グループNo\"",
        {{"ID", "int"}, {"氏名", "text(255)"}, {"フリガナ", "text(255)"}, {"グループNo", "int"},
         {"グループ名", "text(255)"}, {"補助GrpNo", "text(100)"}, {"除外", "YesNo"}, {"並び順", "int"},
         {"予定総勤務時間", "int"}, {"メモ", "text(200)"}});

    // The same join as in Q_休平日要人数 with the weekday columns; both views show the same rows of
    // T_休平日要人数, so their ros_rowid values agree.
    add("Q_曜日別要人数",
        "SELECT k.\"No\" AS \"No\", k.\"勤務名\" AS \"勤務名\", k.\"略称\" AS \"略称\","
        " h.\"日\" AS \"日\", h.\"月\" AS \"月\", h.\"火\" AS \"火\", h.\"水\" AS \"水\", h.\"木\" AS \"木\","
        " h.\"金\" AS \"金\", h.\"土\" AS \"土\", h.\"休日\" AS \"休日\", h.rowid AS ros_rowid"
        " FROM \"T_勤務種別表\" k LEFT JOIN \"T_休平日要人数\" h ON h.\"勤務種別\" = k.\"No\""
        " ORDER BY COALESCE(k.\"並び順\", k.\"No\"), k.\"No\"",
        {{"No", "int"}, {"勤務名", "text(255)"}, {"略称", "text(255)"}, {"日", "int"}, {"月", "int"}, {"火", "int"},
         {"水", "int"}, {"木", "int"}, {"金", "int"}, {"土", "int"}, {"休日", "int"}});

    // Members taking part in planning with their main group.
    add("Q_Member_Scdl",
        "SELECT \"ID\" AS \"ID\", \"グループNo\" AS \"グループNo\" FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0"
        " ORDER BY COALESCE(\"並び順\", 9999999), \"ID\"",
        {{"ID", "int"}, {"グループNo", "int"}});
    return v;
}

}  // namespace

// The result points into columns and is valid as long as that list is neither changed nor
// destroyed; null means there is no such column. Case is ignored, as SQLite does for ASCII names.
const ColumnDef* TableDef::column(const QString& n) const
{
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The list is built on the first call and lives until the program ends, so pointers from findTable
// can be kept. Later calls give the same list.
const QList<TableDef>& tables()
{
    static const QList<TableDef> t = buildTables();
    return t;
}

// Returns null for an unknown name. Snapshot names such as 202403_T_名簿 are not in the list, so
// they are not found here.
const TableDef* findTable(const QString& name)
{
    for (const auto& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

const QList<ViewDef>& views()
{
    static const QList<ViewDef> v = buildViews();
    return v;
}

// Searches the views alone; a table name gives null, as an unknown name does.
const ViewDef* findView(const QString& name)
{
    for (const auto& v : views())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// A splitter position is stored in twips: at 15 twips per pixel, 400 pixels become 6000.
// gApp.TwipsPerPixelY must therefore be set before this is called for a splitter column.
Value atUpgradeValue(const ColumnDef& c)
{
    if (c.splitterPixels > 0) return Value(c.splitterPixels * gApp.TwipsPerPixelY);
    return c.atUpgrade;
}

// Only the name is quoted. The type goes into the SQL as it stands, so it must come from a table
// definition or another checked declaration.
QString columnDdl(const QString& name, const QString& type)
{
    return quoteIdent(name) + QLatin1Char(' ') + type;
}

// The created order can differ from that of buildTables: in T_設定値 the LONGTEXT columns 集計表列幅 and
// ベストシフト列幅 end up behind 列幅_氏名. Statements on such tables have to name their columns and not count
// on positions. NOT NULL is written out because SQLite otherwise accepts NULL in a primary key
// that is not declared INTEGER.
QString createTableSql(const TableDef& t)
{
    QStringList parts, longTexts;
    for (const auto& c : t.columns) {
        QString d = columnDdl(c.name, c.type);
        // a key is never empty, as in the program's original engine
        if (c.name.compare(t.primaryKey, Qt::CaseInsensitive) == 0) d += QStringLiteral(" NOT NULL");
        // The long texts of a settings row after its other columns: a read
        // of another setting never passes through their pages.
        (t.singleRow && db::isLongTextType(c.type) ? longTexts : parts) << d;
    }
    // The long texts must be added before the key clause, as SQL wants table constraints after the
    // last column.
    parts << longTexts;
    if (!t.primaryKey.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(quoteIdent(t.primaryKey));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(t.name), parts.join(QStringLiteral(", ")));
}

// Splits a column declaration such as [列 1] text(20) into the name 列 1 and the type text(20). The
// outputs are meaningful only when the result is true; either pointer may be null if that part is
// not wanted.
bool parseColumnDef(const QString& def, QString* name, QString* type)
{
    // The name is tried as a double-quoted text, then in square brackets, then as a run of
    // characters without blanks. The rest, without blanks at its ends, is the type, so x int NOT
    // NULL gives the type "int NOT NULL".
    static const QRegularExpression re(QStringLiteral("^\\s*(\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|\\S+)\\s+(\\S.*?)\\s*$"));
    const auto m = re.match(def);
    if (!m.hasMatch()) return false;
    QString n = m.captured(1);
    // Inside quotes a doubled quote stands for one: "a""b" becomes a"b.
    if (n.startsWith(QLatin1Char('"'))) n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else if (n.startsWith(QLatin1Char('['))) n = n.mid(1, n.size() - 2);
    if (name) *name = n;
    if (type) *type = m.captured(2);
    return !n.isEmpty() && !m.captured(2).isEmpty();
}

// Makes spelling differences vanish before a comparison: "Text( 20 )" and "text(20)" both become
// "text(20)". Only the blank itself is removed, not tabs.
static QString normType(const QString& t)
{
    QString s = t.toLower();
    s.remove(QLatin1Char(' '));
    return s;
}

// Compares the spelling, not the meaning: int and INTEGER are different types here, and so are
// text(20) and text(50).
bool sameType(const QString& a, const QString& b) { return normType(a) == normType(b); }

// Gives 100 for text(100) and 10 for char(10). A type without a length, such as LONGTEXT or int,
// gives 0, so 0 must be read as "no length declared" and not as a limit.
int textLength(const QString& type)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(?:text|char|varchar)\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool isYesNo(const QString& type) { return normType(type) == QLatin1String("yesno"); }

// Year 2024, month 3 and T_名簿 give 202403_T_名簿. The zero padding keeps the six digits
// isSnapshotName looks for, which holds for years up to 9999. The table name is filled in last so
// that a percent sign in it is not taken for a placeholder.
QString snapshotName(int year, int month, const QString& table)
{
    return QStringLiteral("%1%2_%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(table);
}

// Tests the beginning of the name only: six digits, then _T_. The month is not checked for its
// range, and a table whose name does not start with T_ would give a snapshot that is not
// recognised.
bool isSnapshotName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{6}_T_"), QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// The values follow the column order of T_書式_画面: No, 名前, Width, Height.
const std::vector<FormatRow>& formatRows()
{
    static const std::vector<FormatRow> r = {
        {1, "メンバー設定", 12435, 9885}, {2, "予約設定", 15285, 9735}, {3, "不可設定", 15480, 11190},
        {4, "要員設定", 15480, 11220},   {5, "動作設定", 11000, 10000}, {6, "種別設定", 11000, 10000},
    };
    return r;
}

// Each row gives the name, time and description for T_動作_間. The retry row takes its name from
// kRetryIntervalName, so code using that constant finds it even if the wording changes.
const std::vector<IntervalRow>& intervalRows()
{
    static const std::vector<IntervalRow> r = {
        {"連続勤務日数超過", 10000, "連続勤務日数超過発生時のメッセージ表示時間(ms)"},
        {"連続休み日数超過", 10000, "連続休み日数超過発生時のメッセージ表示時間(ms)"},
        {"休みが多過ぎる", 4000, "休みが多過ぎる人が出ました"},
        {kRetryIntervalName, 4000, "再挑戦までの待機時間"},
    };
    return r;
}

// The numbers run from 1 without gaps in list order. The row numbered 16 has to stay last because
// tableListRow16 takes the last one; a new row at the end would change what that function returns.
const std::vector<TableListRow>& tableListRows()
{
    static const std::vector<TableListRow> r = {
        {1, "T_名簿", "メンバー名簿", "レコード削除", ""},
        {2, "T_グループ", "グループ", "レコード削除", ""},
        {3, "T_勤務種別表", "勤務種別", "レコード削除", ""},
        {4, "T_勤務表", "保存済みの勤務表", "レコード削除", ""},
        {5, "T_Work_要員", "日別要員数", "レコード削除", ""},
        {6, "T_Work_不可", "不可勤務", "レコード削除", ""},
        {7, "T_Work_予約", "予約勤務", "レコード削除", ""},
        {8, "T_Work_予定休み数", "月間休み日数", "レコード削除", ""},
        {9, "T_Work_組み合せ条件", "組み合せ条件", "レコード削除", ""},
        {10, "T_Work_組み合せ条件_Sub", "組み合せ条件のメンバー", "レコード削除", ""},
        {11, "T_Work_組み合せ条件_Group", "グループ組み合せ条件", "レコード削除", ""},
        {12, "T_KinsiPattern", "連続勤務禁止パターン", "レコード削除", ""},
        {13, "T_HissuPattern", "連続勤務必須パターン", "レコード削除", ""},
        {14, "T_DayBefore_Table", "翌日禁止勤務", "レコード削除", ""},
        {15, "T_休平日要人数", "休平日別の最少要員数", "クリア", ""},
        {16, "T_曜日別条件", "休平日、曜日毎の条件表", "クリア", ""},
    };
    return r;
}

const TableListRow& tableListRow16() { return tableListRows().back(); }

// Gives the palette code of a text colour readable on the background code: 15 or 0. Code 5 gives
// 15 and code 6 gives 0. Negative codes and codes the switch does not list give 0.
int paletteComplement(int code)
{
    // Codes 0..15: the classic sixteen colours; white text on the dark ones.
    static const int low[16] = {15, 15, 15, 15, 15, 15, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0};
    if (code >= 0 && code < 16) return low[code];
    switch (code) {
    case 16: case 17: case 20: case 22: case 24: case 28: case 29: case 30: case 31: case 40:
        return 15;
    default:
        return (code >= 16 && code <= 45) ? 0 : 0;
    }
}

// ---- crosstabs ---------------------------------------------------------

CrosstabResult pivot(const QStringList& keyNames, const std::vector<std::vector<Value>>& rows,
                     bool withTotal, const QString& totalName)
{
    // An input row holds nk key values, then the heading, then the cell value. With the keys ID
    // and 氏名, nk is 2, the heading is r[2] and the value r[3]. The headings are collected in a
    // first pass because the width of the result rows must be known before one is made.
    const int nk = static_cast<int>(keyNames.size());
    QStringList headings;
    QMap<QString, int> headingSet;
    for (const auto& r : rows) {
        // Rows too short to hold a heading and a value are left out, here and in the second pass
        // alike.
        if (static_cast<int>(r.size()) < nk + 2) continue;
        const QString h = r[nk].toText();
        if (!headingSet.contains(h)) headingSet.insert(h, 0);
    }
    // ascending order of the heading text, as the database orders crosstab
    // columns (QMap keeps its keys sorted)
    headings = headingSet.keys();
    // Positions can be given only now, since a heading found late may sort before the earlier
    // ones. From here on the map leads from a heading to its column offset.
    for (int i = 0; i < headings.size(); ++i) headingSet[headings[i]] = i;

    CrosstabResult out;
    out.columns = keyNames;
    if (withTotal) out.columns << totalName;
    out.columns << headings;
    // With two keys and a total, the columns 0 and 1 are keys, 2 is the total and the headings
    // start at 3; without a total they start at 2.
    const int first = nk + (withTotal ? 1 : 0);

    QMap<QString, int> rowOf;
    for (const auto& r : rows) {
        // This must be the same test as in the first pass. A row let through only here could have
        // a heading missing from the map, whose lookup gives 0, and its value would land in the
        // first heading column.
        if (static_cast<int>(r.size()) < nk + 2) continue;
        QString key;
        // The separator after each part keeps different keys apart: without it, "1" with "23" and
        // "12" with "3" would give the same text.
        for (int i = 0; i < nk; ++i) key += r[i].debugText() + QChar(0x1f);
        auto it = rowOf.find(key);
        if (it == rowOf.end()) {
            // Cells start as null, so a heading without a value for this key stays empty and does
            // not turn into 0. Result rows keep the order in which their keys first appear, so the
            // ORDER BY of the query decides it.
            std::vector<Value> nr(out.columns.size(), Value::null());
            for (int i = 0; i < nk; ++i) nr[i] = r[i];
            if (withTotal) nr[nk] = Value(0);
            out.rows.push_back(std::move(nr));
            it = rowOf.insert(key, static_cast<int>(out.rows.size()) - 1);
        }
        // The reference is taken after the push_back above, which may move the rows in memory.
        auto& target = out.rows[*it];
        const Value& v = r[nk + 1];
        // The input should have one row per key and heading, as the GROUP BY of the queries gives.
        // A second one would replace the cell while its value was still added to the total.
        target[first + headingSet.value(r[nk].toText())] = v;
        if (withTotal && !v.isNull()) {
            const Value& t = target[nk];
            // The total starts as the integer 0 and becomes real with the first real value: 2 and
            // then 0.5 give 2.5. Whole numbers alone are added as 64-bit integers. Null values are
            // skipped, so a row with nothing else keeps the total 0.
            if (v.kind() == Value::Kind::Real || t.kind() == Value::Kind::Real)
                target[nk] = Value(t.toReal() + v.toReal());
            else
                target[nk] = Value(t.toInt64() + v.toInt64());
        }
    }
    return out;
}

namespace {

// Shift heading of a row of Q_勤務表: "0: 休み" for a rest, a blank before
// one-digit numbers so that they sort before two-digit ones.
QString shiftHeading(const char* rest)
{
    // COALESCE is needed because joining text with NULL gives NULL in SQL. A shift 3 whose kind
    // was deleted thus still has the heading " 3:" and not an empty one.
    return QStringLiteral("CASE WHEN \"勤務No\" = 0 THEN '%1'"
                          " WHEN \"勤務No\" < 10 THEN ' ' || \"勤務No\" || ':' || COALESCE(\"略称\", '')"
                          " ELSE \"勤務No\" || ':' || COALESCE(\"略称\", '') END")
        .arg(QString::fromUtf8(rest));
}

// Both ends belong to the range. date() cuts off a time of day, so a row of the last day counts
// whatever its time. As the text already opens the WHERE clause, further conditions are added with
// AND.
const char* kRange = " WHERE date(\"日付\") >= date(?1) AND date(\"日付\") <= date(?2)";

}  // namespace

// The SQL selects the columns in the order pivot expects: ID, 氏名, heading, value. params holds at
// most the value for ?3; the first and last day, ?1 and ?2, have to be supplied by whoever runs
// the query. shiftChoice matters for 種別曜日 alone.
CrosstabQuery crosstabQuery(Crosstab kind, const QString& shiftChoice)
{
    CrosstabQuery q;
    q.keyNames = {QStringLiteral("ID"), QStringLiteral("氏名")};
    const QString range = QString::fromUtf8(kRange);
    // Sums up one value per member and shift. Only the aggregate, the rest heading and the row
    // order differ between the three crosstabs using it.
    auto byShift = [&](const QString& agg, const char* rest, const QString& order) {
        const QString h = shiftHeading(rest);
        return QStringLiteral("SELECT \"ID\", \"氏名\", %1 AS heading, %2 AS value FROM \"Q_勤務表\"%3"
                              " GROUP BY \"順\", \"ID\", \"氏名\", heading ORDER BY %4")
            .arg(h, agg, range, order);
    };
    switch (kind) {
    case Crosstab::勤務日数:
        // 区分 acts as the weight of a day: three days of a kind with 区分 0.5 add 1.5. The rest
        // heading has no leading blank, so it sorts after the shifts 1 to 9 and before those from
        // 10 on.
        q.sql = byShift(QStringLiteral("SUM(\"区分\")"), "0: 休み", QStringLiteral("\"ID\" DESC"));
        q.withTotal = true;
        break;
    case Crosstab::勤務時間:
        // A shift without a 勤務時間 counts as 0 here, because Q_勤務表 has already replaced the empty
        // value.
        q.sql = byShift(QStringLiteral("SUM(\"勤務時間\")"), "0: 休み", QStringLiteral("\"ID\""));
        q.withTotal = true;
        break;
    case Crosstab::種別日数:
        // Counts days regardless of 区分. Rest days are counted as well and are part of the total.
        // The leading blank in this rest heading places it before " 1:", so the rest column comes
        // first among the shifts.
        q.sql = byShift(QStringLiteral("COUNT(\"勤務No\")"), " 0 : 休み", QStringLiteral("\"ID\""));
        q.withTotal = true;
        break;
    case Crosstab::種別曜日: {
        QString cond;
        // "*" takes the working days together and "-" the rest days; other text is read as one
        // shift number.
        if (shiftChoice == QLatin1String("*")) cond = QStringLiteral(" AND \"勤務No\" > 0");
        else if (shiftChoice == QLatin1String("-")) cond = QStringLiteral(" AND \"勤務No\" = 0");
        else {
            cond = QStringLiteral(" AND \"勤務No\" = ?3");
            // toInt gives 0 for text that is no whole number, which selects the rest days just as
            // "-" does.
            q.params.emplace_back(static_cast<qint64>(shiftChoice.trimmed().toInt()));
        }
        // 曜日 runs from 1 to 7 and substr counts from 1, so 1 gives "1:日" and 7 gives "7:土". The
        // number in front makes the headings sort in week order, which the characters alone would
        // not do.
        q.sql = QStringLiteral("SELECT \"ID\", \"氏名\", \"曜日\" || ':' || substr('日月火水木金土', \"曜日\", 1) AS heading,"
                               " COUNT(\"勤務No\") AS value FROM \"Q_勤務表\"%1%2 GROUP BY \"ID\", \"氏名\", heading"
                               " ORDER BY \"ID\"")
                    .arg(range, cond);
        break;
    }
    case Crosstab::休日勤務:
        // The only condition besides the period is 休平日 above 0, so rest days on such dates are
        // counted too, under a heading that starts with "0:".
        q.sql = QStringLiteral("SELECT \"ID\", \"氏名\", \"勤務No\" || ':' || COALESCE(\"略称\", '') AS heading,"
                               " COUNT(\"日付\") AS value FROM \"Q_勤務表\"%1 AND \"休平日\" > 0"
                               " GROUP BY \"ID\", \"氏名\", heading ORDER BY \"ID\"")
                    .arg(range);
        break;
    case Crosstab::休み曜日:
        // Uses the weekday headings of 種別曜日 but counts rest days only, whatever shiftChoice says.
        q.sql = QStringLiteral("SELECT \"ID\", \"氏名\", \"曜日\" || ':' || substr('日月火水木金土', \"曜日\", 1) AS heading,"
                               " COUNT(\"勤務No\") AS value FROM \"Q_勤務表\"%1 AND \"勤務No\" = 0"
                               " GROUP BY \"ID\", \"氏名\", heading ORDER BY \"ID\"")
                    .arg(range);
        break;
    }
    // The name is set for every kind, but pivot uses it only when called with a total.
    q.totalName = QStringLiteral("合計");
    return q;
}

// Here the date is the only key, so pivot gives one row per day and one column per shift. With
// three members on one shift and two on another, the total of that day is 5. A day on which nobody
// works has no row.
CrosstabQuery dailyStaffingCrosstab()
{
    CrosstabQuery q;
    q.keyNames = {QStringLiteral("日付")};
    // The condition on 勤務No leaves out rest days, so the rest heading passed to shiftHeading does
    // not appear in the result.
    q.sql = QStringLiteral("SELECT \"日付\", %1 AS heading, COUNT(\"ID\") AS value FROM \"Q_勤務表\"%2 AND \"勤務No\" > 0"
                           " GROUP BY \"日付\", heading ORDER BY \"日付\"")
                .arg(shiftHeading("0: 休み"), QString::fromUtf8(kRange));
    q.withTotal = true;
    q.totalName = QStringLiteral("合計");
    return q;
}

}  // namespace ros::schema
