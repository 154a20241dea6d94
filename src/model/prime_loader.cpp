/*
 * Fills the in-memory settings and month model from the database: display and creation settings,
 * the period, shift kinds, members, groups and palette. ReadPrimeData runs the numbered steps of
 * readPrimeSteps in order inside one MonthLoad, so a load that ends by an exception is put back.
 * Later steps use what earlier ones set, as the member step needs the day count. A table that
 * cannot be opened sets gFlags.DbError, which stopped() turns into an early return, while a value
 * that cannot be converted throws. Numbers out of range are clamped and gathered in one
 * OutOfRange, which tells them after the steps end. The counting and text functions beside the
 * loaders judge rows by the same tests as the loaders do.
 */
#include "model/prime_loader.h"

#include "common/main_window_services.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/rule_tables.h"
#include "platform/os/value_utils.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/small_queries.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <numeric>
#include <vector>

namespace ros {

namespace {

// Raised by conversionError for a Null alone; other values that cannot be converted raise
// err::TypeMismatch.
constexpr long kInvalidUseOfNull = 94;

const QString k設定値 = QStringLiteral("T_設定値");
const QString k基本設定 = QStringLiteral("T_基本設定");
const QString kPrimeData = QStringLiteral("T_PrimeData");
const QString kプログラム設定値 = QStringLiteral("T_プログラム設定値");
const QString k休日 = QStringLiteral("T_休日");

// It never returns, which lets callers test "if (!ok)" and then use the converted value with no
// else branch.
[[noreturn]] void conversionError(const Value& v, const QString& column)
{
    if (v.isNull()) throw RosError(kInvalidUseOfNull, QStringLiteral("Null の使い方が不正です。(%1)").arg(column));
    throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。(%1)").arg(column));
}

// An empty field (a column no default has filled yet) reads as 0 or off,
// with a line in the log; a value that is no number is an error.
bool emptySetting(const Value& v, const QString& column)
{
    // Empty is taken as 0 or off silently; only a Null goes on to be logged below. Both return
    // true, so callers skip the conversion.
    if (v.isEmpty()) return true;
    if (!v.isNull()) return false;
    LogOut(QStringLiteral("設定値読込: %1 が空です。0 として読みました").arg(column));
    return true;
}

// A result of 0 may mean a stored 0, a Null or an Empty. A caller that must tell them apart has to
// look at the Value itself, as the 休み記号 step does.
double settingNumber(const Value& v, const QString& column)
{
    if (emptySetting(v, column)) return 0;
    bool ok = false;
    const double d = v.toReal(&ok);
    if (!ok) conversionError(v, column);
    return d;
}

// The ranges of the stored whole numbers: what the variable holds.
struct Range {
    double lo, hi;
};
// A double holds both of these bounds exactly, so the comparisons in fit() and SettingWhole are
// exact at the edges.
constexpr Range k32{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
constexpr Range k16{-32768, 32767};
constexpr Range kByte{0, 255};
// Keeps the later cast to float defined: narrowing a double beyond the float range has no defined
// result in C++.
constexpr Range kSingle{-FLT_MAX, FLT_MAX};

// A stored setting outside its range is read as the nearest value inside
// it, so that one bad value never stops the program; the value stays in
// the database until a later save writes the one in use. Each such setting
// is logged and shown once per process and database (the loader runs again
// and again with the same stored value).
class OutOfRange {
public:
    // v rounded as the conversion rounds, brought into r.
    double fit(const QString& table, const QString& column, const Value& raw, double v, Range r)
    {
        // With kByte, 255 passes unchanged, 300 becomes 255 and -5 becomes 0.
        if (v >= r.lo && v <= r.hi) return v;
        const double used = v < r.lo ? r.lo : r.hi;
        // Only noted here, not shown: a box for each value would interrupt the load halfway
        // through its steps. report() tells them together.
        notes_.push_back({table, column, raw.toText(), used, r});
        return used;
    }
    // The log lines and one box for what has not been told yet.
    void report()
    {
        // Static, so it outlives the OutOfRange object, which is new for each ReadPrimeData.
        static QSet<QString> told;
        const QString file = QDir(gPaths.DbPath).filePath(gPaths.DbName);
        QStringList lines;
        for (const Note& n : notes_) {
            // The stored text is part of the key, so a column told for 300 is told again once it
            // holds 400.
            const QString key = file + u'|' + n.table + u'|' + n.column + u'|' + n.stored;
            if (told.contains(key)) continue;
            told.insert(key);
            const QString line = QStringLiteral("%1 = %2 は範囲（%3～%4）の外です。%5 を使用します。")
                                     .arg(n.column, n.stored, number(n.range.lo), number(n.range.hi), number(n.used));
            const QString log = QStringLiteral("設定値読込: ") + n.table + u'.' + line;
            LogOut(log);
            // log.txt starts anew with its header late in the start-up: the
            // boot log keeps the line of a start.
            if (gApp.ProcStatus == QStringLiteral("Booting")) LogBoot(log);
            lines << line;
        }
        // Emptied before the early return and the box, so a second report() on the same object
        // finds nothing to repeat.
        notes_.clear();
        if (lines.isEmpty()) return;
        MsgBox(QStringLiteral("設定値が範囲外のため、範囲内の値で読み込みました。\r\n\r\n") + lines.join(QStringLiteral("\r\n")) +
                   QStringLiteral("\r\n\r\n設定を保存すると、使用中の値がデータベースに書き込まれます。"),
               btn::OkOnly | btn::Exclamation, QStringLiteral("設定値の範囲"));
    }

private:
    struct Note {
        QString table, column, stored;
        double used;
        Range range;
    };
    // Ten significant digits are just enough to print 2147483647 in full; a lower precision would
    // switch it to exponent form.
    static QString number(double d) { return QString::number(d, 'g', 10); }
    std::vector<Note> notes_;
};

// Points at a local of ReadPrimeData while the steps run. It must go back to null on every way
// out, or it would be left pointing at a destroyed object.
OutOfRange* g_outOfRange = nullptr;

// The result is inside r with or without a collector; without one the value is clamped and nothing
// is noted.
double fitted(const QString& table, const QString& column, const Value& raw, double v, Range r)
{
    return g_outOfRange ? g_outOfRange->fit(table, column, raw, v, r) : std::clamp(v, r.lo, r.hi);
}

// Whole numbers of the settings, brought into the range of their variable;
// a column read as Empty (missing) is 0.
qint32 whole(const QString& table, const QString& column, Range r = k32)
{
    const Value v = GetDt(table, column);
    // The value goes through 64 bits first, so that 3000000000 survives to be compared with the
    // range and ends as 2147483647. For the cast on the next line to stay defined, r must lie
    // within k32; kSingle does not fit here.
    const double d = static_cast<double>(vb::CLng64(settingNumber(v, column)));
    return static_cast<qint32>(fitted(table, column, v, d, r));
}
bool sw(const QString& table, const QString& column) { return SettingSwitch(GetDt(table, column), column); }
QString text(const QString& table, const QString& column) { return NullToSpc(GetDt(table, column)); }

// A switch that is off leaves no line, so in the condition log the absence of a key means off.
inline void analyzeOn(bool on, const QString& key)
{
    if (on) LogAnalyzeText(key, QStringLiteral("True"));
}

// The load stops after a step whose table could not be opened.
bool stopped()
{
    // The caller returns normally instead of throwing, and the settings not yet reached keep their
    // earlier values. ReadPrimeData still goes on to load.done(), which raises a fault of the file
    // if one was met.
    if (!gFlags.DbError) return false;
    gFlags.StopFlag = true;
    return true;
}

// Columns of the kind query, in the order of Type_Table.
const char* const kKindColumns[] = {
    "No", "勤務名", "略称", "区分", "開始時刻", "終了時刻", "勤務時間", "間隔", "回数上限", "色", "メモ", "並び順", "休憩開始",
    "休憩終了", "最適化加重", "休憩2開始", "休憩2終了", "休憩3開始", "休憩3終了", "休憩4開始", "休憩4終了", "休憩5開始",
    "休憩5終了", "緩和対象外", "回数下限", "優先GRP",
};

// Naming the columns fixes their positions in the result, so that the tcol constants can index it
// whatever the column order of the table itself. A column added to Type_Table has to be added to
// kKindColumns at the same position.
QString kindQuery()
{
    QStringList cols;
    for (const char* c : kKindColumns) cols << QStringLiteral("\"%1\"").arg(QString::fromUtf8(c));
    return QStringLiteral("SELECT %1 FROM \"T_勤務種別表\" ORDER BY \"並び順\" ASC").arg(cols.join(QStringLiteral(", ")));
}

// Field positions of a table read whole, by name; fallback when missing.
int fieldPos(const std::vector<db::ColumnInfo>& cols, const char* name, int fallback)
{
    const QString n = QString::fromUtf8(name);
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(n, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    // Also the answer for an empty column list.
    return fallback;
}

// These two tables are read whole, in their own column order, unlike the shift kinds. Their
// readers therefore need the positions found here by name.
void readGroupsAndPalette()
{
    RosterModel& m = gModel;
    // The read can return a negative count when it fails, as readShiftKinds also allows for; the
    // group count must not go below 0.
    m.Grp_Cnt = std::max(0, ReadTableToArray(m.Group_Table, QStringLiteral("T_グループ")));
    if (gFlags.DbError) return;
    ReadTableToArray(m.ColorPalette_Table, QStringLiteral("T_ColorPalette"));
    // Without an open connection the positions of the previous load stay as they are.
    if (Cn().isOpen()) {
        const auto g = Cn().columns(QStringLiteral("T_グループ"));
        m.grpColNo = fieldPos(g, "グループNo", 0);
        m.grpColName = fieldPos(g, "グループ名", 1);
        m.grpColColour = fieldPos(g, "色", 2);
        m.grpColSub = fieldPos(g, "包含Grp", 4);
        const auto p = Cn().columns(QStringLiteral("T_ColorPalette"));
        m.palColNo = fieldPos(p, "No", 0);
        m.palColComplement = fieldPos(p, "補色", 1);
    }
}

}  // namespace

// The counterpart of whole() for a value already in hand: it clamps to the same 32-bit range, but
// logs at once on each call, shows no box and does not use the collector of the running load.
qint32 SettingWhole(const Value& v, const QString& column)
{
    const double d = static_cast<double>(vb::CLng64(settingNumber(v, column)));
    if (d >= k32.lo && d <= k32.hi) return static_cast<qint32>(d);
    // Beyond a whole number's reach: the nearest one, never a wrapped value.
    const double used = d < k32.lo ? k32.lo : k32.hi;
    LogOut(QStringLiteral("設定値読込: %1 = %2 は範囲（%3～%4）の外です。%5 を使用します。")
               .arg(column, v.toText(), QString::number(k32.lo, 'g', 10), QString::number(k32.hi, 'g', 10),
                    QString::number(used, 'g', 10)));
    return static_cast<qint32>(used);
}

// Null and Empty read as off. A value that has no reading as a switch raises an error instead of
// counting as off.
bool SettingSwitch(const Value& v, const QString& column)
{
    if (emptySetting(v, column)) return false;
    bool ok = false;
    const bool b = v.toBool(&ok);
    if (!ok) conversionError(v, column);
    return b;
}

float SettingSingle(const Value& v, const QString& column) { return static_cast<float>(settingNumber(v, column)); }

// Sorts the rows from 1 up by 並び順 and then by No, and leaves row 0 in place. It works on row
// numbers and copies whole rows at the end, so the cells of a kind stay together.
void OrderShiftKinds(Array2<Value>& t)
{
    const int n = t.rowUpper();
    if (n < 2) return;
    std::vector<int> rows(static_cast<size_t>(n));
    std::iota(rows.begin(), rows.end(), 1);
    std::vector<double> key(static_cast<size_t>(n) + 1);
    // 並び順 2 with No 5 gives 205, ahead of 並び順 3 with No 1, which gives 301. From No 100 up the two
    // parts overlap: 並び順 1 with No 101 and 並び順 2 with No 1 both give 201 and count as equal.
    for (int i = 1; i <= n; ++i) key[static_cast<size_t>(i)] = cellNumber(t(i, tcol::並び順)) * 100 + cellNumber(t(i, tcol::No));
    // A stable sort by descending key, taken from its end: ascending, with
    // rows of equal keys in the reverse of their read order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key[static_cast<size_t>(a)] > key[static_cast<size_t>(b)]; });
    // With keys 201, 105, 201 in rows 1, 2, 3 the sort gives rows 1, 3, 2 and the reversal 2, 3,
    // 1: ascending, and of the two equal rows the later one comes first.
    std::reverse(rows.begin(), rows.end());
    Array2<Value> out(t.rowUpper(), t.colUpper());
    for (int c = 0; c <= t.colUpper(); ++c) out(0, c) = t(0, c);
    for (int i = 1; i <= n; ++i)
        for (int c = 0; c <= t.colUpper(); ++c) out(i, c) = t(rows[static_cast<size_t>(i - 1)], c);
    t = std::move(out);
}

namespace {

// Builds the new table in locals and moves it into the model only at the end, so an early return
// or an exception leaves Type_Table and Type_Cnt matching each other.
int readShiftKinds()
{
    Array2<Value> tmp;
    const int read = ReadTableToArray(tmp, kindQuery());
    // A failed open has shown its box and set DbError; the kinds of the
    // previous load stay.
    if (read < 0 || (read == 0 && tmp.empty())) return gModel.Type_Cnt;
    // Rows without a shift number, and rows beyond the 31 kinds a mask can
    // hold, are left out with a line in the log.
    Array2<Value> kinds(std::min(std::max(read, 0), lim::ShiftKinds), lim::TypeCols);
    int n = 0;
    for (int r = 1; r <= read; ++r) {
        const Value& no = tmp(r, tcol::No);
        bool ok = false;
        const double d = no.toReal(&ok);
        // The bounds are tested before the cast, because casting a double too large for qint32 is
        // undefined. The last comparison rejects fractions: 2.5 casts to 2, which differs from
        // 2.5.
        if (!ok || d <= 0 || d > 2147483647.0 || d != static_cast<double>(static_cast<qint32>(d))) {
            LogOut(QStringLiteral("勤務種別読込: 勤務No が空または不正な行を読み飛ばしました (%1)").arg(no.toText()));
            continue;
        }
        // Tested only after the row proved valid, so skipped rows do not use up places. The query
        // sorts by 並び順, so the rows dropped are the last in that order.
        if (n >= lim::ShiftKinds) {
            LogOut(QStringLiteral("勤務種別読込: 勤務種別が %1 種を超えています。No=%2 以降を読み飛ばしました")
                       .arg(lim::ShiftKinds)
                       .arg(no.toText()));
            break;
        }
        ++n;
        for (int c = 0; c <= lim::TypeCols && c <= tmp.colUpper(); ++c) kinds(n, c) = tmp(r, c);
    }
    // Must come before the sort: the rows left over from skipped ones would otherwise be ordered
    // among the kinds and copied into the table.
    if (n < kinds.rowUpper()) kinds.resizeRows(n);
    OrderShiftKinds(kinds);
    // Cell (0, 0) carries the number of kinds and has to agree with Type_Cnt.
    kinds(0, 0) = Value(n);
    gModel.Type_Table = std::move(kinds);
    gModel.Type_Cnt = n;
    return n;
}

}  // namespace

// Called on its own this is the outermost load and keeps the month; called from ReadPrimeData it
// is nested and leaves the put-back to that one. The roster sheet is not rewritten, hence
// Workbook::Left.
int 勤務種別読込() { return AsMonthLoad(MonthLoad::Workbook::Left, readShiftKinds); }

namespace {
int gActiveAtLoad = 0;  // what ActiveMembersAtLoad answers
// A member's ID as the loader takes it: a whole number 1..2147483647.
bool validMemberId(const Value& id, qint64& idNo)
{
    // idNo is written even when the ID is refused, so callers may use it only after a true result.
    bool ok = false;
    idNo = id.toInt64(&ok);
    return ok && idNo > 0 && idNo <= 2147483647;
}
}  // namespace

namespace {

// Needs Day_Cnt of the period already set, because days off and working days are derived from each
// other through it. Rows and arrays count from 1, and the return value equals Mem_Rows.
int readMemberInfo()
{
    InvalidateRuleTables();  // the rule checks rebuild their tables from what follows
    RosterModel& m = gModel;
    m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
    // One element more than the number of rows, since element 0 is not used for a member.
    m.Member_PlanDays.assign(lim::MemberRows + 1, 0.0f);
    m.Member_Allow.assign(lim::MemberRows + 1, 0.0f);
    gSettings.予定休み日数区分 = NullToZero(GetDt(k基本設定, QStringLiteral("予定休み日数区分")));

    // The left joins keep members who have no planned days off or no group. A Null 除外 counts as
    // not excluded, and a Null 並び順 is replaced by 9999999 to sort behind ordinary values, with the
    // ID deciding ties.
    const QString sql = QStringLiteral(
        "SELECT T_名簿.除外, T_名簿.ID, T_名簿.氏名, T_グループ.グループNo, T_グループ.グループ名, "
        "T_Work_予定休み数.予定休み数, T_Work_予定休み数.許容日数, T_名簿.予定総勤務時間, T_名簿.補助GrpNo "
        "FROM (T_名簿 LEFT JOIN T_Work_予定休み数 ON T_名簿.ID = T_Work_予定休み数.Id) "
        "LEFT JOIN T_グループ ON T_名簿.グループNo = T_グループ.グループNo "
        "WHERE COALESCE(T_名簿.除外, 0) = 0 ORDER BY COALESCE(T_名簿.並び順, 9999999), T_名簿.ID");
    int i = 0;
    try {
        // Cleared before the query, so a load that fails or finds nothing does not leave the count
        // of an earlier one.
        gActiveAtLoad = 0;
        if (OpenRs(sql, true) != 0) {
            m.Mem_Rows = 0;
            return 0;
        }
        db::Recordset& rs = Rs();
        int active = 0;
        qint64 firstLeft = 0;
        for (; !rs.eof(); rs.moveNext()) {
            const Value id = rs.value(QStringLiteral("ID"));
            qint64 idNo = 0;
            if (!validMemberId(id, idNo)) {
                LogOut(QStringLiteral("個人情報読込: ID が空または不正な行を読み飛ばしました (%1)").arg(id.toText()));
                continue;
            }
            // Rows beyond the limit are still counted but not stored: the total goes into the
            // message, and the first ID left out into the log line.
            if (++active > lim::Members) {
                if (firstLeft == 0) firstLeft = idNo;
                continue;
            }
            ++i;
            m.Member_Table(i, mcol::ID) = Value(static_cast<qint64>(idNo));
            m.Member_Table(i, mcol::氏名) = rs.value(QStringLiteral("氏名"));
            m.Member_Table(i, mcol::グループ名) = Value(NullToSpc(rs.value(QStringLiteral("グループ名"))));
            const float off = static_cast<float>(cellNumber(rs.value(QStringLiteral("予定休み数"))));
            // With 予定休み日数区分 at 1 the stored number is subtracted from the month: 22 in a month of
            // 31 days gives 9 days off. Otherwise 9 is stored as such. Both ways Member_PlanDays
            // below becomes 31 - 9 = 22.
            const float dayOff = gSettings.予定休み日数区分 == 1 ? static_cast<float>(m.Day_Cnt) - off : off;
            m.Member_Table(i, mcol::予定休み) = Value(dayOff);
            m.Member_Allow[static_cast<size_t>(i)] =
                static_cast<float>(vb::Val(NullToSpc(rs.value(QStringLiteral("許容日数")))));
            const Value g = rs.value(QStringLiteral("グループNo"));
            // A member with no group, or with a negative group number, is marked -1.
            m.Member_Table(i, mcol::グループNo) = (g.isNull() || g.isEmpty() || cellNumber(g) < 0) ? Value(-1) : Value(cellInt(g));
            m.Member_PlanDays[static_cast<size_t>(i)] = static_cast<float>(m.Day_Cnt) - dayOff;
            m.Member_Table(i, mcol::予定総勤務時間) = Value(cellNumber(rs.value(QStringLiteral("予定総勤務時間"))));
            const Value aux = rs.value(QStringLiteral("補助GrpNo"));
            // Empty text is turned into Null, so that no auxiliary group has one form in the
            // table.
            m.Member_Table(i, mcol::補助GrpNo) = (aux.isText() && aux.asText().isEmpty()) ? Value::null() : aux;
        }
        CloseRs();
        gActiveAtLoad = active;
        if (active > lim::Members)
            LogOut(QStringLiteral("個人情報読込: ") + MemberLimitText(active) +
                   QStringLiteral(" ID=%1 以降は読み込んでいません").arg(firstLeft));
    } catch (const RosError& e) {
        // The recordset is the shared one, so it is closed on the error path too, before a box can
        // appear.
        CloseRs();
        // A fault of the file is the load's to tell.
        if (!HoldFileFault(e)) MsgBox(e.text() + QStringLiteral("\r\n\r\n") + sql, btn::Critical, QStringLiteral("個人情報読込"));
        // The error does not travel on from here. A held fault of the file is raised later by
        // done() of the surrounding load; another error has had its box, and the load goes on with
        // no members.
        m.Mem_Rows = 0;
        return 0;
    }
    m.Mem_Rows = i;
    return i;
}

}  // namespace

int 個人情報読込() { return AsMonthLoad(MonthLoad::Workbook::Left, readMemberInfo); }

// May be larger than Mem_Rows, which stops at lim::Members; the difference is the number of
// members left out.
int ActiveMembersAtLoad() { return gActiveAtLoad; }

// Asks the database as it is now, through a recordset of its own instead of the shared one. It
// uses the loader's ID test, so both agree on who counts.
int ActiveMemberCount(db::Connection& cn)
{
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0"));
    int n = 0;
    for (; !rs.eof(); rs.moveNext()) {
        qint64 id = 0;
        if (validMemberId(rs.value(0), id)) ++n;
    }
    return n;
}

// The first arg() fills both places of %1 with the limit, the second fills %2 with the actual
// count.
QString MemberLimitText(int active)
{
    return QStringLiteral("シフト対象のメンバーは %1 人までです（シフト対象: %2 人）。名簿で除外を設定して %1 人以内にして下さい。")
        .arg(lim::Members)
        .arg(active);
}

// An empty result means there is nothing to refuse; exactly lim::Members active members are still
// accepted. It counts afresh, so changes made since the last load are seen.
QString MemberLimitRefusal()
{
    const int active = ActiveMemberCount(OpenedCn());
    return active > lim::Members ? MemberLimitText(active) : QString();
}

// Does not stop at lim::ShiftKinds, so the result can exceed the Type_Cnt that a load of the same
// table gives.
int ShiftKindCount(db::Connection& cn)
{
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"No\" FROM \"T_勤務種別表\""));
    int n = 0;
    for (; !rs.eof(); rs.moveNext()) {
        // a whole number 1..2147483647, as the kinds' loader takes it
        bool ok = false;
        const double d = rs.value(0).toReal(&ok);
        if (ok && d > 0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<qint32>(d))) ++n;
    }
    return n;
}

// Returns an empty string when both counts are above 0. Otherwise it names only what is missing: 0
// kinds with 12 members asks for the shift kinds alone, though both counts appear at the end.
QString NothingToCreateText(int kinds, int members)
{
    if (kinds > 0 && members > 0) return QString();
    QString what;
    QString where;
    if (kinds <= 0 && members <= 0) {
        what = QStringLiteral("勤務種別とシフト対象のメンバー");
        where = QStringLiteral("[データ]メニューの[勤務種別]と[名簿設定]");
    } else if (kinds <= 0) {
        what = QStringLiteral("勤務種別");
        where = QStringLiteral("[データ]メニューの[勤務種別]");
    } else {
        what = QStringLiteral("シフト対象のメンバー");
        where = QStringLiteral("[データ]メニューの[名簿設定]");
    }
    return what + QStringLiteral("が登録されていないため、シフト表を作成できません。\r\n\r\n") + where +
           QStringLiteral("で登録して下さい（勤務種別: %1 種、シフト対象: %2 人）。").arg(kinds).arg(members);
}

QString NothingToCreateRefusal()
{
    db::Connection& cn = OpenedCn();
    return NothingToCreateText(ShiftKindCount(cn), ActiveMemberCount(cn));
}

namespace {
void readPrimeSteps();
}

// The MonthLoad is declared first and so destroyed last, after the settings read scope has ended.
// done() runs only when the steps came back without an exception; otherwise the destructor of the
// load puts the month back, or marks the failure if nested.
void ReadPrimeData()
{
    MonthLoad load;
    // Settings outside their ranges are told once the load ends, also when
    // it ends with an error.
    OutOfRange outOfRange;
    g_outOfRange = &outOfRange;
    // Each settings table's row read once for the whole load.
    SettingsReadScope oneRead;
    try {
        readPrimeSteps();
    } catch (...) {
        // The collector is detached before report(), here and on the normal path, so nothing can
        // be noted into it while its box is open. The rethrow leaves the load without done().
        g_outOfRange = nullptr;
        outOfRange.report();
        throw;
    }
    g_outOfRange = nullptr;
    outOfRange.report();
    load.done();
}

namespace {

// Returns early after a step that set DbError. The order matters: the day count before the
// members, the shift kinds before the flag numbers are set from them.
void readPrimeSteps()
{
    InvalidateRuleTables();  // the rule checks rebuild their tables from what follows
    RosterSettings& s = gSettings;
    RosterModel& m = gModel;

    // 1
    s.透明度 = whole(k設定値, QStringLiteral("透明度"), kByte);
    s.EXCEL_ZOOM = whole(k設定値, QStringLiteral("EXCEL_ZOOM"), k16);
    s.Sw_時間集計 = sw(k設定値, QStringLiteral("時間集計"));
    if (stopped()) return;
    // 2
    gRun.乱数系列 = whole(kプログラム設定値, QStringLiteral("乱数系列"));
    s.乱数CountUp = sw(kプログラム設定値, QStringLiteral("乱数CountUp"));
    // This menu mark and the random series are among the things the outermost MonthLoad restores
    // when the load fails.
    mainWindow().SetMenuChecked(QStringLiteral("mnuDebugRndChange"), s.乱数CountUp);
    if (stopped()) return;
    // 3: the condition log starts anew
    {
        const Value v = GetDt(k設定値, QStringLiteral("作成時間上限"));
        s.作成時間上限 = static_cast<float>(fitted(k設定値, QStringLiteral("作成時間上限"), v, settingNumber(v, QStringLiteral("作成時間上限")), kSingle));
    }
    LogAnalyzeText(QStringLiteral("作成時間上限"), Value(s.作成時間上限).toText() + QStringLiteral(" 分"), true);
    if (stopped()) return;
    // 4
    s.Sw_自動再挑戦 = sw(k設定値, QStringLiteral("自動再挑戦"));
    analyzeOn(s.Sw_自動再挑戦, QStringLiteral("自動再挑戦"));
    s.試行回数 = whole(k設定値, QStringLiteral("試行回数"));
    LogAnalyzeText(QStringLiteral("試行回数"), QString::number(s.試行回数));
    gFlags.Sw_バックグラウンド = sw(k設定値, QStringLiteral("バックグラウンド"));
    if (stopped()) return;
    // 5
    {
        const Value raw = GetDt(k設定値, QStringLiteral("許容適用再試行回数"));
        // Goes through text and Val instead of settingNumber, so a Null or a text that is no
        // number raises no conversion error here.
        const double d = static_cast<double>(vb::CLng64(vb::Val(NullToSpc(raw))));
        const qint32 v = static_cast<qint32>(fitted(k設定値, QStringLiteral("許容適用再試行回数"), raw, d, k32));
        // Only 0 is replaced, so an unset value means 3 retries; a negative one passes through
        // unchanged.
        s.許容適用再試行回数 = v == 0 ? 3 : v;
        LogAnalyzeText(QStringLiteral("許容適用再試行回数"), QString::number(s.許容適用再試行回数));
    }
    if (stopped()) return;
    // 6..8
    s.経過表示 = whole(k設定値, QStringLiteral("経過表示"));
    LogAnalyzeText(QStringLiteral("経過表示"), QString::number(s.経過表示));
    if (stopped()) return;
    s.過去参照スパン = whole(k設定値, QStringLiteral("過去参照スパン"));
    LogAnalyzeText(QStringLiteral("過去参照スパン"), QString::number(s.過去参照スパン) + QStringLiteral(" ヶ月"));
    if (stopped()) return;
    gApp.進行状況表示 = whole(k設定値, QStringLiteral("進行状況表示"));
    LogAnalyzeText(QStringLiteral("進行状況表示"), QString::number(gApp.進行状況表示));
    if (stopped()) return;
    // 9
    s.作成例背景図 = text(k設定値, QStringLiteral("作成例背景図"));
    if (stopped()) return;
    // 10..16
    gFlags.Sw_初期値使用 = sw(k基本設定, QStringLiteral("初期値使用"));
    analyzeOn(gFlags.Sw_初期値使用, QStringLiteral("初期値使用"));
    if (stopped()) return;
    s.Sw_過去累計使用 = sw(k基本設定, QStringLiteral("過去累計使用"));
    analyzeOn(s.Sw_過去累計使用, QStringLiteral("過去累計使用"));
    if (stopped()) return;
    s.Sw_勤務集中 = sw(k基本設定, QStringLiteral("勤務集中"));
    analyzeOn(s.Sw_勤務集中, QStringLiteral("勤務集中"));
    if (stopped()) return;
    s.確保優先 = whole(k基本設定, QStringLiteral("確保優先"), k16);
    LogAnalyzeText(QStringLiteral("確保優先"), QString::number(s.確保優先));
    if (stopped()) return;
    s.Sw_勤務日数調整 = sw(k基本設定, QStringLiteral("勤務日数調整"));
    analyzeOn(s.Sw_勤務日数調整, QStringLiteral("勤務日数調整"));
    s.Sw_勤務時間調整 = sw(k基本設定, QStringLiteral("勤務時間調整"));
    s.自動調整除外曜日 = text(k基本設定, QStringLiteral("自動調整除外曜日"));
    if (stopped()) return;
    s.Sw_休日対象外 = sw(k基本設定, QStringLiteral("休日対象外"));
    analyzeOn(s.Sw_休日対象外, QStringLiteral("（休日対象外）"));
    if (stopped()) return;
    {
        const Value rest = GetDt(k基本設定, QStringLiteral("休み記号"));
        // Unlike the numeric settings, which read a Null as 0, a Null here ends the load with an
        // error.
        if (rest.isNull()) conversionError(rest, QStringLiteral("休み記号"));
        s.休み記号 = rest.toText();
    }
    s.休み色 = whole(k基本設定, QStringLiteral("休み色"));
    if (stopped()) return;
    // 17
    s.基点曜日 = whole(k基本設定, QStringLiteral("基点曜日"), k16);
    s.週間勤務日数上限 = whole(k基本設定, QStringLiteral("週間勤務日数上限"), k16);
    if (s.週間勤務日数上限 > 0) {
        LogAnalyzeText(QStringLiteral("週間勤務日数上限"), QString::number(s.週間勤務日数上限));
        // 0 stands for Sunday: 2000-01-02 was a Sunday.
        const QDate sunday(2000, 1, 2);
        // The double modulo brings negative values into 0 to 6 as well: 8 gives 1, Monday, and -1
        // gives 6, Saturday. A plain % would leave -1 negative.
        LogAnalyzeText(QStringLiteral("基点曜日"), jdate::format(sunday.addDays(((s.基点曜日 % 7) + 7) % 7), QStringLiteral("aaaa")));
    }
    if (stopped()) return;
    // 18
    s.Sw_平日勤務集中 = sw(k休日, QStringLiteral("平日勤務集中"));
    analyzeOn(s.Sw_平日勤務集中, QStringLiteral("平日勤務集中"));
    if (stopped()) return;
    // 19
    {
        const qint32 days = whole(kPrimeData, QStringLiteral("月日数"), k16);
        // Day_Cnt is held between 0 and lim::Days, while the log line below shows the number
        // before this clamp.
        m.Day_Cnt = std::clamp(days, 0, lim::Days);
        LogAnalyzeText(QStringLiteral("月日数"), QString::number(days) + QStringLiteral(" 日"));
    }
    if (stopped()) return;
    // 20: the period
    {
        const qint32 year = whole(kPrimeData, QStringLiteral("作成年"));
        const qint32 month = whole(kPrimeData, QStringLiteral("作成月"));
        const qint32 creationStart = whole(kPrimeData, QStringLiteral("作成開始日"));
        const qint32 start = whole(kPrimeData, QStringLiteral("基準開始日"));
        m.作成期間 = text(kPrimeData, QStringLiteral("作成期間"));
        // Checked before SetPeriod, so a failed read never sets a period from a mix of read and
        // missing values.
        if (stopped()) return;
        // The base start day goes in before the creation start day, the reverse of the order they
        // are read in above.
        SetPeriod(year, month, start, creationStart);
        LogAnalyzeText(QStringLiteral("基準開始日付"), jdate::format(m.基準開始日付, QStringLiteral("yyyy/mm/dd")));
        LogAnalyzeText(QStringLiteral("作成開始日付"), jdate::format(m.作成開始日付, QStringLiteral("yyyy/mm/dd")));
        if (m.作成期間.isEmpty()) {
            m.作成期間 = QStringLiteral("１ヶ月");
            // The default is also written to the database, so this load is not purely a read: an
            // empty 作成期間 is filled in on the first run.
            PutDt(kPrimeData, QStringLiteral("作成期間"), Value(m.作成期間));
        }
    }
    // 21
    const int kinds = 勤務種別読込();
    LogAnalyzeText(QStringLiteral("勤務種別"), QString::number(kinds) + QStringLiteral(" 種"));
    if (stopped()) return;
    // 22
    const int members = 個人情報読込();
    // Mem_Rows was set to the same number inside the member load; both are 0 when that load failed
    // with a box.
    m.Mem_Cnt = members;
    LogAnalyzeText(QStringLiteral("メンバー数"), QString::number(members) + QStringLiteral(" 人"));
    // Compares the count of active members, not the number loaded, which never exceeds the limit.
    if (gActiveAtLoad > lim::Members) LogAnalyzeText(QStringLiteral("メンバー数上限"), MemberLimitText(gActiveAtLoad));
    if (stopped()) return;
    // 23
    readGroupsAndPalette();
    if (stopped()) return;
    // 24
    フラグNo基準設定(gModel.Type_Table);
    s.フラグNo基準 = NullToZero(GetDt(k設定値, QStringLiteral("フラグNo基準")));
    s.不可_NUM_FLAG = whole(k基本設定, QStringLiteral("不可_NUM_FLAG"), k16);
    if (stopped()) return;
    // 25
    s.ベストシフト = whole(k基本設定, QStringLiteral("ベストシフト"));
    // 0 is not logged, as with the switches that are off.
    if (s.ベストシフト != 0) LogAnalyzeText(QStringLiteral("（ベストシフト）"), QString::number(s.ベストシフト));
    s.優先項目 = whole(k基本設定, QStringLiteral("優先項目"));
    if (stopped()) return;
    // 26
    s.最小勤務時間 = whole(k設定値, QStringLiteral("最小勤務時間"), k16);
    // The unit is a step of the working-hours list: never 0 or less.
    if (s.最小勤務時間 <= 0) s.最小勤務時間 = 15;
    // The result is not needed at the end; the call still matters because it sets StopFlag when
    // the last reads failed.
    stopped();
}

}  // namespace

}  // namespace ros
