// The table tabs of the operation-settings window: days off and minimum
// staff, the national-holiday table with its import, the stored shifts,
// and the customisation tab; the help links of all seven tabs.
#include "editors/settings/operation_settings.h"

#include "common/change_keys.h"
#include "common/colour_codes.h"
#include "common/files.h"
#include "common/logs.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/workbook_bridge.h"
#include "platform/db/db_value.h"
#include "platform/os/clock.h"
#include "platform/os/encoding.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/message_text.h"
#include "platform/os/small_file.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/holiday_list.h"
#include "store/recordset_access.h"
#include "store/schema_ops.h"
#include "store/settings.h"

#include <QFile>
#include <QRegularExpression>

namespace ros {

namespace {

using operation_settings::kBase;
using operation_settings::kFormat;
using operation_settings::showError;
// The SQL texts further down spell table names out again as literals, so renaming a table means
// changing both the constant and those texts.
const QString kHoliday = QStringLiteral("T_休日");
const QString kNeed = QStringLiteral("T_休平日要人数");
const QString kNational = QStringLiteral("T_祝日表");

QString ymd(const QDate& d) { return jdate::format(d, QStringLiteral("yyyy/MM/dd")); }

// The names serve three purposes at once: columns in the SELECT, captions of the grid and, by
// their position, the target of an edit. Position i here is grid column i + 3, so the order may
// change freely but a name has to be a real column of T_休平日要人数.
QStringList needColumns(int layout)
{
    switch (layout) {
    case 2:
        return {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("休日")};
    case 3:
        return {QStringLiteral("先勝"), QStringLiteral("友引"), QStringLiteral("先負"), QStringLiteral("大安"),
                QStringLiteral("仏滅"), QStringLiteral("赤口"), QStringLiteral("六曜休日")};
    // Layout 1 lands here, together with any number that has no layout of its own.
    default:
        return {QStringLiteral("平日人数"), QStringLiteral("休日人数")};
    }
}

}  // namespace

// ---- minimum staff ------------------------------------------------------------

StaffNeedGrid LoadStaffNeed(int layout)
{
    StaffNeedGrid g;
    // A layout outside 1..3 becomes 1, and the grid carries the corrected number: 0 or 7 both give
    // layout 1.
    g.layout = layout < 1 || layout > 3 ? 1 : layout;
    g.countColumns = needColumns(g.layout);
    g.headers = QStringList{QStringLiteral("No"), QStringLiteral("勤務名"), QStringLiteral("略称")};
    // The table has a rest-day column for layout 2 (休日) and another for layout 3 (六曜休日). Both are
    // captioned 休日, while countColumns keeps the real name for the UPDATE.
    for (const QString& c : g.countColumns) g.headers << (c == QStringLiteral("六曜休日") ? QStringLiteral("休日") : c);
    // One row per kind: where a kind has several rows, the last one stored.
    QString sql = QStringLiteral("SELECT k.\"No\", k.\"勤務名\", k.\"略称\"");
    for (const QString& c : g.countColumns) sql += QStringLiteral(", h.%1").arg(db::quoteIdent(c));
    // The row id comes last, after a number of count columns that depends on the layout. COALESCE
    // turns the missing row of a kind without counts into 0, which StoreStaffNeed reads as
    // "insert". The LEFT JOIN keeps such kinds in the grid with empty counts.
    sql += QStringLiteral(", COALESCE(h.rowid, 0)"
                          " FROM \"T_勤務種別表\" k LEFT JOIN \"T_休平日要人数\" h"
                          " ON h.rowid = (SELECT MAX(x.rowid) FROM \"T_休平日要人数\" x WHERE x.\"勤務種別\" = k.\"No\")"
                          " ORDER BY COALESCE(k.\"並び順\", k.\"No\"), k.\"No\"");
    db::Recordset rs;
    rs.open(Cn(), sql);
    // Index of the row id. The cells take the columns before it, so a cell's index equals its
    // header's: with layout 1 the query has 6 columns, last is 5, and the cells are 0..4.
    const int last = rs.fieldCount() - 1;
    for (int r = 0; r < rs.rows(); ++r) {
        g.kinds.push_back(static_cast<qint32>(rs.cell(r, 0).toInt64()));
        g.rowIds.push_back(rs.cell(r, last).toInt64());
        std::vector<Value> row;
        for (int c = 0; c < last; ++c) row.push_back(rs.cell(r, c));
        g.cells.push_back(std::move(row));
    }
    return g;
}

// Checks the text, writes the one count in its own transaction, and only then updates the grid in
// memory. On failure the grid therefore still holds what the database holds, and the caller can
// show the old count again.
bool StoreStaffNeed(StaffNeedGrid& grid, int row, int col, const QString& text)
{
    // Columns 0..2 are number, name and abbreviation of the kind and cannot be edited here. A
    // position outside the grid is refused without a message.
    if (row < 0 || row >= static_cast<int>(grid.kinds.size()) || col < 3 || col >= 3 + grid.countColumns.size())
        return false;
    const QString t = text.trimmed();
    Value v = Value::null();
    if (!t.isEmpty()) {
        bool ok = true;
        // Compares with the ASCII digits, so signs, decimal points and full-width digits are
        // refused. With at most four characters the value cannot pass 9999; "0012" is taken as 12.
        for (QChar c : t) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!ok || t.size() > 4) {
            MsgBox(QStringLiteral("人数は0から9999までの整数で入力して下さい。\n\n「%1」").arg(QuotedValue(text)), btn::OkOnly | btn::Exclamation,
                   TiTle());
            return false;
        }
        v = t.toInt();
    }
    const QString column = db::quoteIdent(grid.countColumns.at(col - 3));
    const qint32 kind = grid.kinds[static_cast<size_t>(row)];
    // A reference into the grid's own list, so that the id of a newly inserted row is remembered
    // and the next count typed for this kind updates that row.
    qint64& rowId = grid.rowIds[static_cast<size_t>(row)];
    try {
        db::Connection& cn = Cn();
        db::Transaction tx(cn);
        if (rowId > 0) cn.execute(QStringLiteral("UPDATE \"T_休平日要人数\" SET %1 = ?1 WHERE rowid = ?2").arg(column), {v, Value(rowId)});
        // An UPDATE that meets no row means the row has gone since the grid was loaded. The count
        // is then inserted as a new row instead of being lost.
        qint64 written = rowId > 0 ? cn.changes() : 0;
        if (written == 0) {
            // The placeholders are numbered, so ?1 is the count here as in the UPDATE, although
            // the kind stands first in the column list.
            cn.execute(QStringLiteral("INSERT INTO \"T_休平日要人数\" (\"勤務種別\", %1) VALUES (?2, ?1)").arg(column), {v, kind});
            written = cn.lastInsertRowid();
        } else {
            written = rowId;
        }
        tx.commit();
        // Set after the commit: were it set earlier, a failed commit would leave the grid pointing
        // at a row that was never stored.
        rowId = written;
    } catch (const RosError& e) {
        showError(e);
        return false;
    }
    grid.cells[static_cast<size_t>(row)][static_cast<size_t>(col)] = v;
    return true;
}

// ---- holiday file -----------------------------------------------------------

QDate ParseHolidayDate(const QString& text, int currentYear)
{
    QString t = text.trimmed();
    // A time part after a blank is dropped.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0) t = t.left(blank);
    // The \2 demands the same separator twice: 2024/1/5 and 2024-01-05 match, 2024/1-5 does not.
    static const QRegularExpression ymdRe(QStringLiteral("^(\\d{4})([/-])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression mdRe(QStringLiteral("^(\\d{1,2})([/-])(\\d{1,2})$"));
    QRegularExpressionMatch m = ymdRe.match(t);
    // A date that fits the pattern but not the calendar, such as 2024/2/30, comes out as an
    // invalid QDate, which the caller treats like unreadable text.
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    m = mdRe.match(t);
    // The calendar check uses the current year, so 2/29 is valid only when that is a leap year.
    if (m.hasMatch()) return QDate(currentYear, m.captured(1).toInt(), m.captured(3).toInt());
    return QDate();
}

// Sorts the lines into three groups: holidays, refused lines, and lines passed over. The range is
// gathered on the way as the smallest and largest date, so the file need not be in date order.
HolidayFile ParseHolidayFile(const QByteArray& bytes, int currentYear)
{
    HolidayFile f;
    QString text = enc::decodeGuess(bytes, false);
    // A mark left in place would stand before the first date and make that line invalid.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CR LF has to come first among the alternatives, so that it counts as one line end and not as
    // two.
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(eol);
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString name = fields.size() > 1 ? fields.at(1) : QString();
        // A line without a second field, or with an empty one, is passed over and not reported, so
        // remarks without a TAB may stand in the file. A line with a name has to have a readable
        // date: a heading line with two fields ends up in invalid. Fields after the second are
        // ignored.
        if (name.isEmpty()) continue;
        const QDate d = ParseHolidayDate(fields.at(0), currentYear);
        if (!d.isValid() || name.size() > 255 || name.contains(QChar(0))) {
            f.invalid << line;
            continue;
        }
        f.holidays.push_back({d, name});
        if (!f.first.isValid() || d < f.first) f.first = d;
        if (!f.last.isValid() || d > f.last) f.last = d;
    }
    return f;
}

// The delete covers the whole span between the first and last date, not just the dates in the
// file. With a file holding 2025/1/1 and 2025/5/5, a stored row of 2025/2/11 goes as well. Rows
// outside the span stay.
void ReplaceHolidays(const HolidayFile& file)
{
    // Without holidays first and last are invalid dates and there is no range to delete.
    if (file.holidays.empty()) return;
    db::Connection& cn = OpenedCn();
    db::Transaction tx(cn);
    cn.execute(QStringLiteral("DELETE FROM \"T_祝日表\" WHERE date(\"日付\") >= date(?1) AND date(\"日付\") <= date(?2)"),
               {Value(file.first), Value(file.last)});
    for (const HolidayLine& h : file.holidays)
        cn.execute(QStringLiteral("INSERT INTO \"T_祝日表\" (\"日付\", \"祝日名\") VALUES (?1, ?2)"), {Value(h.date), Value(h.name)});
    tx.commit();
}

// ---- stored shifts ------------------------------------------------------------

bool BuildAllDataFilter(const QDate& from, const QDate& to, const QString& chooserText, AllDataFilter& out)
{
    out = AllDataFilter{};
    out.from = from;
    out.to = to;
    out.where = QStringLiteral("date(\"日付\") >= date(?1) AND date(\"日付\") <= date(?2)");
    out.params = {Value(from), Value(to)};
    // An item of the chooser such as "   123 * 山田" splits into "123", "*" and "山田", which gives ID
    // 123. The item "*" is a single word and leaves the date range as the only condition.
    const QStringList words = chooserText.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() >= 2) {
        bool ok = false;
        const qint64 id = words.first().toLongLong(&ok);
        // The number is read in 64 bits and then held against the 32-bit range, so that a too
        // large one is refused instead of being cut to some other member's ID.
        if (!ok || id < INT_MIN || id > INT_MAX) {
            MsgBox(QStringLiteral("氏名の先頭はIDの数字として下さい。\n\n「%1」").arg(QuotedValue(chooserText)), btn::OkOnly | btn::Exclamation,
                   TiTle());
            return false;
        }
        out.byId = true;
        out.id = static_cast<qint32>(id);
        out.where += QStringLiteral(" AND \"ID\" = ?3");
        // Has to be the third parameter, after the two dates, to match ?3.
        out.params.emplace_back(out.id);
    }
    return true;
}

// BuildAllDataFilter takes these items apart again at the blanks, so the ID has to stay the first
// word of an item.
QStringList AllDataNameItems(bool onlyTargets)
{
    QStringList items{QStringLiteral("*")};
    db::Recordset rs;
    QString sql = QStringLiteral("SELECT \"ID\", \"除外\", \"氏名\" FROM \"T_名簿\"");
    if (onlyTargets) sql += QStringLiteral(" WHERE COALESCE(\"除外\", 0) = 0");
    sql += QStringLiteral(" ORDER BY rowid");
    // When the roster cannot be opened the list is just "*", which still lets the data of the
    // whole range be shown.
    if (OpenRsObj(rs, sql, true) != 0) return items;
    for (int r = 0; r < rs.rows(); ++r) {
        const bool excluded = rs.cell(r, 1).toBool();
        items << QStringLiteral("%1").arg(NullToSpc(rs.cell(r, 0)), 6) + (excluded ? QStringLiteral("   ") : QStringLiteral(" * ")) +
                     NullToSpc(rs.cell(r, 2));
    }
    return items;
}

// ---- help links -------------------------------------------------------------

const std::vector<HelpLink>& HelpLinks()
{
    // Built on the first call and kept for the program's life, so the reference stays good. The
    // fields are tab, label, caption, the text beside the link, and the help page with its anchor;
    // several links may share one anchor.
    static const std::vector<HelpLink> links = {
        {1, "Label1", "基準作成開始日", "基準作成開始日", "joken_settei/kaisi_bi.htm#kijun_bi"},
        {2, "Label54", "?", "初期値使用", "settei/index.html#dousa_syokichi_siyo"},
        {2, "Label55", "?", "累計使用", "settei/index.html#dousa_ruikei_siyo"},
        {2, "Label51", "?", "勤務日数自動調整", "settei/index.html#dousa_jido_chosei_nissu"},
        {2, "Label52", "?", "勤務時間自動調整", "settei/index.html#dousa_jido_chosei_nissu"},
        {2, "Label72", "?", "自動調整 詳細", "settei/index.html#dousa_jido_chosei_nissu"},
        {2, "Label56", "?", "連続勤務日数上限", "settei/index.html#dousa_jogen_renzoku_nissu"},
        {2, "Label57", "?", "連続休み日数上限", "settei/index.html#dousa_jogen_renzoku_yasumi"},
        {2, "Label58", "?", "1日超過許可", "settei/index.html#day_over"},
        {2, "Label59", "?", "勤務集中化", "settei/index.html#dousa_kinmu_syuchu"},
        {2, "Label60", "?", "週間勤務日数上限", "settei/index.html#dousa_jogen_week"},
        {2, "Label61", "?", "休み記号", "settei/index.html#dousa_yasumi_color"},
        {2, "Label71", "?", "最適化荷重 ＋", "settei/index.html#optimize-level"},
        {3, "hlp過去参照スパン", "?", "過去参照スパン", "settei/index.html#dousa_kako_sansyo"},
        {3, "Label17", "過去参照スパン", "過去参照スパン", "settei/index.html#dousa_kako_sansyo"},
        {3, "hlp経過表示", "?", "経過表示", "settei/index.html#dousa_keika_hyouji"},
        {3, "Label15", "?", "バックグラウンド動作", "settei/index.html#dousa_background"},
        {3, "lblシフト表非初期化", "?", "シフト表非初期化", "settei/index.html#shift_no_clear"},
        {3, "hlpFormatDay", "？", "日にち書式", "settei/index.html#FormatDay"},
        {3, "Label2", "?", "HTML形式データ", "joken_settei/kaisi_bi.htm#kaisi_bi"},
        {3, "Label46", "?", "不可勤務の入力方法", "settei/index.html#dousa_houhou_fukakinmu"},
        {3, "Label47", "?", "不可/予約勤務のデータ", "settei/index.html#dousa_day_fix"},
        {3, "Label48", "?", "作成例背景図", "settei/index.html#dousa_houhou_background"},
        {3, "Label49", "?", "最新シフト自動読込", "settei/index.html#auto-load"},
        {3, "Label42", "?", "試行回数", "settei/index.html#dousa_try_count"},
        {3, "Label43", "?", "自動再挑戦", "settei/index.html#dousa_auto_retry"},
        {3, "Label50", "?", "表示位置", "settei/index.html#dousa_disp_pos"},
        {3, "Label44", "?", "時間集計", "settei/index.html#dousa_sheet_jikan_syukei"},
        {3, "Label41", "?", "シート倍率", "settei/index.html#dousa_sheet_magnify"},
        {3, "Label45", "?", "旧暦表示", "settei/index.html#dousa_kyureki"},
        {4, "Label53", "?", "固定休", "settei/index.html#holiday"},
        {4, "Label63", "?", "休平日指定", "settei/index.html#dousa_youin1"},
        {4, "Label64", "?", "曜日別指定", "settei/index.html#dousa_youin2"},
        {4, "Label65", "?", "六曜別指定", "settei/index.html#dousa_rokuyo"},
        {4, "Label66", "?", "休日指定", "settei/index.html#kyujitu-sitei"},
        {5, "Label62", "?", "年", "settei/index.html#dousa_national-holidays"},
        {5, "Label73", "?", "祝日表アップデート", "settei/index.html#update-national-hoplidays"},
        {6, "Label67", "?", "全勤務データ", "settei/index.html#dousa_alldata"},
        {7, "Label68", "?", "カスタマイズ", "customize/custom_query.htm"},
    };
    return links;
}

// ---- tab 4 ----------------------------------------------------------------------

void OperationSettings::LoadTabHoliday()
{
    db::Connection& cn = Cn();
    // The columns are added before anything is read: GetDt below and the SELECT of LoadStaffNeed
    // name them, and a database without them would fail there.
    schema::AddField(cn, kHoliday, QStringLiteral("指定区分 int"));
    for (const char* c : {"日 int", "月 int", "火 int", "水 int", "木 int", "金 int", "土 int", "休日  int", "先勝 int", "友引 int",
                          "先負 int", "仏滅 int", "大安 int", "赤口 int", "六曜休日  int"})
        schema::AddField(cn, kNeed, QString::fromUtf8(c));
    const Value stored = GetDt(kHoliday, QStringLiteral("指定区分"));
    const qint64 n = stored.isNull() || stored.isEmpty() ? 1 : stored.toInt64();
    layout = n >= 1 && n <= 3 ? static_cast<int>(n) : 1;  // anything else has no option: the first layout
    weekdayConcentration = GetDt(kHoliday, QStringLiteral("平日勤務集中")).toBool();
    holidayColumn = GetDt(kHoliday, QStringLiteral("要員曜日指定休日指定")).toBool();
    noNationalHoliday = GetDt(kHoliday, QStringLiteral("NoNationalHoliday")).toBool();
    const QString fixed = NullToSpc(GetDt(kHoliday, QStringLiteral("固定休")));
    // Character i belongs to day i. A text shorter than seven leaves the remaining days off:
    // "1000001" sets days 0 and 6, "1" only day 0.
    for (int i = 0; i < 7; ++i) fixedDays[static_cast<size_t>(i)] = i < fixed.size() && fixed.at(i) == QLatin1Char('1');
    staffNeed = LoadStaffNeed(layout);
}

// Reads the grid anew for the other columns. Counts typed before are not lost by this, since
// StoreStaffNeed writes each one as it is typed.
void OperationSettings::setLayout(int n)
{
    if (n < 1 || n > 3) return;
    layout = n;
    staffNeed = LoadStaffNeed(n);
    if (!loading) markChanged(4);
}

void OperationSettings::holidayEdit()
{
    if (!loading) markChanged(4);
}

bool OperationSettings::staffNeedEdit(int r, int c, const QString& text)
{
    if (!StoreStaffNeed(staffNeed, r, c, text)) return false;
    // Marked even though the count is already stored: the mark is what makes SaveTabHoliday
    // rebuild the holiday list and what anyChanged() reports.
    markChanged(4);
    return true;
}

// Writes the switches and the layout of T_休日. The staff counts are not part of it, as they were
// stored cell by cell. The row is written whether or not the tab was changed; only the rebuild
// depends on the mark.
void OperationSettings::SaveTabHoliday()
{
    QString fixed;
    // The reverse of the loop in LoadTabHoliday: seven characters, "1" for a fixed day off, in the
    // order of fixedDays.
    for (bool b : fixedDays) fixed += b ? QLatin1Char('1') : QLatin1Char('0');
    db::Connection& cn = Cn();
    {
        db::Transaction tx(cn);
        cn.execute(QStringLiteral("UPDATE \"T_休日\" SET \"平日勤務集中\" = ?1, \"固定休\" = ?2, \"NoNationalHoliday\" = ?3,"
                                  " \"指定区分\" = ?4, \"要員曜日指定休日指定\" = ?5"
                                  " WHERE rowid = (SELECT MIN(rowid) FROM \"T_休日\")"),
                   {Value(weekdayConcentration), Value(fixed), Value(noNationalHoliday), Value(layout), Value(holidayColumn)});
        // An UPDATE that meets no row is no database error by itself. Without this check the
        // settings would vanish silently; the throw leaves the block before the commit.
        if (cn.changes() == 0) throw RosError(err::Database, QStringLiteral("T_休日 に行がありません。"));
        tx.commit();
    }
    // Outside the transaction's block, so the rebuild starts from the committed settings.
    if (changed[4]) rebuildHolidayListAfterSave();
}

// ---- tab 5 ----------------------------------------------------------------------

void OperationSettings::LoadTabHolidayList()
{
    holidayYears = QStringList{QStringLiteral("*")} + YearItems();
    holidayYear = NullToSpc(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年")));
    LoadHolidayGrid();
}

// Closes the grid, then builds the query from the year and the sort state. When it returns false
// the recordset stays closed, which deleteHoliday checks for.
bool OperationSettings::LoadHolidayGrid()
{
    holidayRs.close();
    QString sql = QStringLiteral("SELECT * FROM \"T_祝日表\"");
    db::Params p;
    if (holidayYear.trimmed() != QStringLiteral("*")) {
        bool ok = false;
        const int y = holidayYear.trimmed().toInt(&ok);
        // Keeps the year within what four digits can write before the first and last day of it are
        // formed.
        if (!ok || y < 1 || y > 9999) {
            MsgBox(QStringLiteral("年は「*」か西暦の数字で入力して下さい。\n\n「%1」").arg(QuotedValue(holidayYear)), btn::OkOnly | btn::Exclamation,
                   TiTle());
            return false;
        }
        sql += QStringLiteral(" WHERE date(\"日付\") >= date(?1) AND date(\"日付\") <= date(?2)");
        p = {Value(QDate(y, 1, 1)), Value(QDate(y, 12, 31))};
    }
    // Sorts by column position in the table: the clicked column leads and the other one breaks
    // ties in its own direction. With sortKey 1, descending, and column 0 ascending the text is
    // "ORDER BY 2 DESC, 1 ASC". Without a click there is no ORDER BY.
    if (sortKey >= 0) {
        auto dir = [&](int i) { return sortDescending[static_cast<size_t>(i)] ? QStringLiteral("DESC") : QStringLiteral("ASC"); };
        sql += QStringLiteral(" ORDER BY %1 %2").arg(sortKey + 1).arg(dir(sortKey));
        for (int j = 0; j < 2; ++j)
            if (j != sortKey) sql += QStringLiteral(", %1 %2").arg(j + 1).arg(dir(j));
    }
    try {
        holidayRs.open(Cn(), sql, p, db::LockType::Optimistic);
    } catch (const RosError& e) {
        showError(e, operation_settings::Failed::Read);
        return false;
    }
    return true;
}

void OperationSettings::sortHolidays(int index)
{
    if (index < 0 || index > 1) return;
    // The direction is turned before loading, so with the flags at their initial false the first
    // click on a label sorts descending. The other column keeps its direction.
    sortDescending[static_cast<size_t>(index)] = !sortDescending[static_cast<size_t>(index)];
    sortKey = index;
    LoadHolidayGrid();
}

bool OperationSettings::deleteHoliday(int r)
{
    // An index is refused when the grid is closed, when it is out of range, or when its row was
    // deleted before, so a repeated Delete key does not ask twice for one row.
    if (!holidayRs.isOpen() || r < 0 || r >= holidayRs.rows() || holidayRs.rowDeleted(r)) return false;
    if (MsgBox(QStringLiteral("選択レコードを削除します。よろしいですか？"), btn::OkCancel | btn::DefaultButton2,
               QStringLiteral("削除確認")) != answer::Ok)
        return false;
    try {
        holidayRs.setPosition(r);
        holidayRs.deleteCurrent();
    } catch (const RosError& e) {
        showError(e);
        return false;
    }
    markChanged(5);
    return true;
}

void OperationSettings::holidayEdited() { markChanged(5); }

bool OperationSettings::importHolidays()
{
    QString dir = GetDownloadsFolder();
    // The documents folder stands in when no downloads folder is found.
    if (dir.isEmpty()) dir = GetCsidlFolder(csidl::Personal);
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.title = QStringLiteral("ファイル選択");
    r.initialDir = dir;
    r.filter = QStringLiteral("全てのファイル(*.*) (*);;テキスト ファイル(*.txt) (*.txt)");
    r.filterIndex = 2;
    const QString path = ui().fileDialog(r);
    if (path.isEmpty()) return false;
    return importHolidayFile(path);
}

// The checks run before anything is touched: readable file, no refused line, at least one holiday,
// then the question with the range. A single refused line stops the whole import, so a file is
// taken completely or not at all.
bool OperationSettings::importHolidayFile(const QString& path)
{
    const SmallFile f = ReadSmallFile(path);
    if (!f.ok()) {
        const QString why = f.status == SmallFileStatus::Missing ? QStringLiteral("ファイルが見つかりません。") : f.why + QStringLiteral("。");
        // The reason and the path go in with one arg() call, which fills both places in one pass;
        // a percent sign with a digit in the reason is then not mistaken for the place of the
        // path.
        MsgBox(QStringLiteral("%1 %2\n\n%3").arg(err::FileNotFound).arg(why, path), btn::OkOnly | btn::Critical, TiTle());
        return false;
    }
    const HolidayFile file = ParseHolidayFile(f.bytes, clock().now().date().year());
    if (!file.invalid.isEmpty()) {
        MsgBox(QStringLiteral("不正データ\n\n") + file.invalid.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), btn::OkOnly,
               QStringLiteral("エラー発生"));
        return false;
    }
    if (file.holidays.empty()) {
        MsgBox(QStringLiteral("祝日のデータがありません。\n\n各行に「日付」TAB「祝日名」の形式で記述して下さい。"), btn::OkOnly | btn::Exclamation,
               QStringLiteral("祝日表更新"));
        return false;
    }
    if (MsgBox(QStringLiteral("最小日:%1\r\n最大日:%2\r\n\r\n更新しますか？").arg(ymd(file.first), ymd(file.last)), btn::OkCancel,
               QStringLiteral("祝日表更新")) != answer::Ok)
        return false;
    // The grid is closed while its table is replaced, and LoadHolidayGrid opens it again whether
    // the replacement succeeds or fails.
    holidayRs.close();
    try {
        ReplaceHolidays(file);
    } catch (const RosError& e) {
        showError(e);
        LoadHolidayGrid();
        return false;
    }
    // Marked as soon as the rows are stored, so the rebuild on leaving the tab still happens if
    // showing the grid again fails.
    markChanged(5);
    LoadHolidayGrid();
    MsgBox(QStringLiteral("更新完了！"), btn::OkOnly, TiTle());
    return true;
}

void OperationSettings::SaveTabHolidayList()
{
    holidayRs.close();
    if (changed[5]) rebuildHolidayListAfterSave();
}

// ---- tab 6 ----------------------------------------------------------------------

void OperationSettings::LoadTabAllData()
{
    const int y = static_cast<int>(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年")).toInt64());
    const int m = static_cast<int>(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月")).toInt64());
    // A starting day below 1 counts as 1; otherwise the range would begin in the month before.
    const int d = std::max<int>(1, static_cast<int>(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日")).toInt64()));
    const QDate month = QDate(y, 1, 1).addMonths(m - 1);
    // With year 2024, month 4 and starting day 16, month is 2024/4/1, the range starts 15 days
    // later on 4/16 and ends 14 days after 5/1, on 5/15. With starting day 1 it is 4/1 to 4/30.
    allFrom = month.addDays(d - 1);
    allTo = month.addMonths(1).addDays(d - 2);
    nameItems = AllDataNameItems(onlyTargets);
    nameText = QStringLiteral("*");
    QueryAllData();
}

bool OperationSettings::QueryAllData()
{
    // Closed and counted as 0 first, so a refused filter or a failed read does not leave the rows
    // of the former query on show.
    allRs.close();
    allCount = 0;
    AllDataFilter f;
    if (!BuildAllDataFilter(allFrom, allTo, nameText, f)) return false;
    try {
        allRs.open(Cn(), QStringLiteral("SELECT * FROM \"T_勤務表\" WHERE ") + f.where + QStringLiteral(" ORDER BY date(\"日付\"), \"ID\""),
                   f.params, db::LockType::Optimistic);
    } catch (const RosError& e) {
        showError(e, operation_settings::Failed::Read);
        return false;
    }
    allCount = allRs.recordCount();
    return true;
}

void OperationSettings::setOnlyTargets(bool on)
{
    onlyTargets = on;
    nameItems = AllDataNameItems(on);
    // Back to everyone, since the person chosen before may be missing from the new list. This
    // changes only what is shown, so the tab is not marked.
    nameText = QStringLiteral("*");
    QueryAllData();
}

bool OperationSettings::deleteAllDataRow(int r)
{
    if (!allRs.isOpen() || r < 0 || r >= allRs.rows() || allRs.rowDeleted(r)) return false;
    if (MsgBox(QStringLiteral("選択レコードを削除します。宜しいですか？"), btn::OkCancel | btn::DefaultButton2,
               QStringLiteral("削除確認")) != answer::Ok)
        return false;
    try {
        allRs.setPosition(r);
        allRs.deleteCurrent();
    } catch (const RosError& e) {
        showError(e);
        return false;
    }
    allCount = allRs.recordCount();
    allDataEdited();
    return true;
}

// Shared by editing a value, deleting a row and deleting the range. Besides the mark it adds the
// change key that tells the editor frame's after-step about the past data.
void OperationSettings::allDataEdited()
{
    // The previous-period blocks read these rows.
    markChanged(6);
    ChangeFlagAdd(QStringLiteral("過去データ"));
}

bool OperationSettings::deleteAllData()
{
    AllDataFilter f;
    // Built from the same fields as the grid's query, so both meet the same rows as long as the
    // range and the chooser have not changed since that query.
    if (!BuildAllDataFilter(allFrom, allTo, nameText, f)) return false;
    if (MsgBox(QStringLiteral("表示中のデータを削除します。よろしいですか？"), btn::OkCancel | btn::DefaultButton2,
               QStringLiteral("削除確認")) != answer::Ok)
        return false;
    if (MsgBox(QStringLiteral("本当に削除して宜しいですか？"), btn::OkCancel | btn::DefaultButton2, QStringLiteral("再確認")) != answer::Ok)
        return false;
    // The grid's recordset is closed before its rows are deleted, and QueryAllData reopens it
    // after success and after failure.
    allRs.close();
    try {
        db::Transaction tx(Cn());
        Cn().execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE ") + f.where, f.params);
        tx.commit();
    } catch (const RosError& e) {
        showError(e);
        QueryAllData();
        return false;
    }
    allDataEdited();
    QueryAllData();
    MsgBox(QStringLiteral("シフト表は、再度、[シフト表読込]で更新されます。"), btn::OkOnly, QStringLiteral("表示中のシフトについて"));
    return true;
}

void OperationSettings::SaveTabAllData() { allRs.close(); }

// ---- tab 7 ----------------------------------------------------------------------

void OperationSettings::LoadTabCustomize()
{
    openRow(kBase);
    fontSizeText = QString::number(static_cast<qint64>(std::floor(GetDt(kFormat, QStringLiteral("フォントサイズ")).toReal())));
    // The width is stored in twips and shown in pixels; setColumnWidth multiplies again. At 15
    // twips per pixel a stored 300 shows as 20. The max() guards against dividing by zero.
    const double width = GetDt(kFormat, QStringLiteral("列幅_シフト")).toReal() / std::max(1, gApp.TwipsPerPixelX);
    columnWidthText = QString::number(width);
    fontCode = NullToZero(row.value(QStringLiteral("Excel_Highlight_Font")));
    interiorCode = NullToZero(row.value(QStringLiteral("Excel_Highlight_Interior")));
    formula = NullToSpc(row.value(QStringLiteral("Excel_Highlight_Formula1")));
    highlight = row.value(QStringLiteral("Excel_Highlight")).toBool();
    lunar = GetDt(kFormat, QStringLiteral("旧暦表示")).toBool();
    waitRs.close();
    waitRs.open(Cn(), QStringLiteral("SELECT * FROM \"T_動作_間\""), {}, db::LockType::Optimistic);
}

// Switches 0..4 go into the bound row and are stored with it. Switches 5 and 6 are only held in
// members until SaveTabCustomize writes them. While loading is set, the members still follow but
// nothing is put in the row or flagged.
void OperationSettings::excelSwitch(int index, bool on)
{
    if (index == 5)
        highlight = on;
    else if (index == 6)
        lunar = on;
    else if (index >= 0 && index <= 4) {
        static const char* const cols[] = {"Excel_FormulaBar", "Excel_WorkbookTabs", "Excel_StatusBar", "Excel_FreezePanesShift",
                                           "Excel_DisplayHeadings"};
        // A value the row refuses leaves before DataChanged is set, so a refused switch does not
        // count as a change.
        if (!loading && !setBound(QString::fromUtf8(cols[index]), on)) return;
    }
    if (!loading) gFlags.DataChanged = 1;
}

void OperationSettings::setFontSize(const QString& text)
{
    // While code fills the control this returns, or merely showing the tab would write the value
    // back and flag a change. The same holds for setColumnWidth and customText.
    if (loading) return;
    PutDt(kFormat, QStringLiteral("フォントサイズ"), vb::CInt(vb::Val(text)));
    fontSizeText = text;
    gFlags.DataChanged = 1;
}

void OperationSettings::setColumnWidth(const QString& text)
{
    if (loading) return;
    PutDt(kFormat, QStringLiteral("列幅_シフト"), vb::CInt(vb::Val(text)) * gApp.TwipsPerPixelX);
    columnWidthText = text;
    gFlags.DataChanged = 1;
}

void OperationSettings::customText(const QString& column, const QString& text)
{
    if (loading) return;
    if (setBound(column, text)) markChanged(7);
}

// The highlight is a setting like any other: read (its length and its
// formula) and stored before the sheet shows it, so what the store
// refuses is on the sheet nowhere and the store and the sheet agree.
bool OperationSettings::applyHighlight()
{
    const QString sheet = QStringLiteral("人員配置表");
    const QString range = QStringLiteral("行列ハイライト条件付き書式範囲");
    const QString title = QStringLiteral("条件付き書式記述エラー");
    if (!RangeExists(sheet, range)) {
        MsgBox(QStringLiteral("シート「%1」に範囲「%2」がありません。\n\n行列ハイライトの書式は設定できません。").arg(sheet, range),
               btn::OkOnly | btn::Exclamation, title);
        return false;
    }
    const QString cInterior = QStringLiteral("Excel_Highlight_Interior");
    const QString cFont = QStringLiteral("Excel_Highlight_Font");
    const QString cFormula = QStringLiteral("Excel_Highlight_Formula1");
    // The tab's bound row, so that its save does not write the old values
    // back over these; a row of its own where the tab holds another table.
    BoundRow own;
    // When the tab's row is not open on T_基本設定, a local row is opened for the length of this call.
    if (!(row.isOpen() && row.table() == kBase)) own.open(kBase);
    BoundRow& r = own.isOpen() ? own : row;
    // Kept before anything is set. Each refusal below puts these back, so a later save of the tab
    // writes the old values and not the refused ones. The members formula, fontCode and
    // interiorCode are left alone, so what the user typed remains.
    const Value before[] = {r.value(cInterior), r.value(cFont), r.value(cFormula)};
    const auto putBack = [&] {
        r.set(cInterior, before[0]);
        r.set(cFont, before[1]);
        r.set(cFormula, before[2]);
    };
    const auto refuse = [&](const QString& why) {
        MsgBox(why + QStringLiteral("\n\n行列ハイライトの書式は変わっていません。"), btn::OkOnly | btn::SystemModal, title);
        return false;
    };
    try {
        // The column refuses a formula longer than it holds.
        r.set(cFormula, formula);
        r.set(cFont, fontCode);
        r.set(cInterior, interiorCode);
    } catch (const RosError& e) {
        putBack();
        return refuse(e.description());
    }
    // The formula is tested against the sheet's range before the row is written, so an unreadable
    // one never reaches the database.
    const QString unreadable = FormatConditionFormulaError(sheet, range, formula);
    if (!unreadable.isEmpty()) {
        putBack();
        return refuse(unreadable);
    }
    try {
        r.write();
    } catch (const RosError& e) {
        putBack();
        showError(e);
        return false;
    }
    Value result;
    {
        UnprotectScope unprotect;
        QString macro = QStringLiteral("!行列ハイライト条件付き書式");
        // The store holds colour codes while the macro takes RGB values, hence the conversion. An
        // empty result means the sheet took the format; any text is the reason it did not.
        result = RunMacroArgs(macro, {Value(formula), Value(ColorCodeToRgb(fontCode)), Value(ColorCodeToRgb(interiorCode))});
    }
    if (!result.toText().isEmpty()) {
        // The sheet kept the highlight it had: so does the store.
        putBack();
        try {
            r.write();
        } catch (const RosError& e) {
            // Only logged, because the box that follows already tells the user why the highlight
            // was refused.
            LogOut(QStringLiteral("行列ハイライト ") + e.text());
        }
        return refuse(result.toText());
    }
    markChanged(7);
    return true;
}

// The custom query is read from the stored settings, so the bound row is written first. If that
// fails, nothing is run.
void OperationSettings::runQuery(int index)
{
    try {
        row.write();  // what was just typed is what runs
    } catch (const RosError& e) {
        showError(e);
        return;
    }
    RunCustomQueryHook(index);
}

// Control characters such as Backspace get false as well, so a caller has to let those through
// before asking.
bool OperationSettings::WaitTimeKeyAllowed(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The bound row is written first, then the two switches kept outside it. Row and grid are closed
// last: should a store throw, they are still open and the tab can go on being used.
void OperationSettings::SaveTabCustomize()
{
    writeRow();
    PutDt(kBase, QStringLiteral("Excel_Highlight"), highlight);
    PutDt(kFormat, QStringLiteral("旧暦表示"), lunar);
    row.close();
    waitRs.close();
}

}  // namespace ros
