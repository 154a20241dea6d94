/*
 * Loads the stored settings and condition tables into gSettings and gModel. The full run goes from
 * basic data, sequence limits and weights to the member-dependent tables, then the rule tables,
 * and touches the reservation sheet last. The separate loaders share one pattern: size the target
 * table with zeros, read the rows, log a count, and call done() on their MonthLoad only if nothing
 * threw. Two smaller helpers stand beside them: one lists the shifts that may be assigned, the
 * other resets the creation priority.
 */
#include "model/creation_conditions.h"

#include "common/main_window_services.h"
#include "common/state.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/month_load.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/sequence_rules.h"
#include "model/sheet_hooks.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "store/connections.h"
#include "store/defaults.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "model/stored_rosters.h"

namespace ros {

namespace {

const QString kBasic = QStringLiteral("T_基本設定");

qint32 wholeSetting(const QString& table, const QString& column)
{
    return SettingWhole(GetDt(table, column), column);
}

// The number in a field (Null and empty as 0).
qint64 fieldNumber(const db::Recordset& rs, const QString& name) { return cellInt(rs.value(name)); }

// Open a recordset of the loader; a failed open has shown its box and the
// read that follows fails, as the loaders' callers expect.
void openRead(db::Recordset& rs, const QString& sql)
{
    if (OpenRsObj(rs, sql, true) != 0) throw LastDbError();
}

// Entry i is read into gSettings.荷重[i], so this order must stay the same as the weight enum in the
// header. The reading loop has its count of 17 written out, so a new column means changing the
// array, the enum and the loop together.
const char* const kWeightColumns[] = {
    "荷重_総勤務日数", "荷重_各勤務日数", "荷重_休日出勤", "荷重_休日勤務", "荷重_総勤務日数_今期",
    "荷重_各勤務日数_今期", "荷重_休日出勤_今期", "荷重_休日勤務_今期", "荷重_休み曜日_今期", "荷重_単勤単休_今期",
    "荷重_単勤総数_今期", "荷重_単勤分散_今期", "荷重_単休総数_今期", "荷重_単休分散_今期", "荷重_優先勤務",
    "荷重_優先勤務倍率", "荷重_優先勤務倍率_今期"};

}  // namespace

// One string for the whole process, empty until a load has finished. It is returned by reference
// because the loader writes its mark through it.
QString& BasicInfoState()
{
    static QString s;
    return s;
}

namespace {

qint16 readCreationConditions(bool noReservations)
{
    RosterModel& m = gModel;
    LoaderSpeedScope speed;
    ReadPrimeData();
    // Only try number 1 activates the sheet; later tries load without touching it.
    if (gRun.BestTryNo == 1) ActivateRosterSheetForLoad();
    連続条件読込();
    {
        SettingsReadScope oneRead;  // the weights from one read of the row
        for (int i = 0; i < 17; ++i)
            gSettings.荷重[static_cast<size_t>(i)] = wholeSetting(kBasic, QString::fromUtf8(kWeightColumns[i]));
    }

    // Slots 0..36, with slot 0 unused so that p is the table position itself. Positions above
    // Type_Cnt keep weight 0.
    m.Type_Weight.assign(37, 0.0f);
    for (int p = 1; p <= m.Type_Cnt && p <= 36; ++p) {
        const float w = static_cast<float>(cellNumber(m.Type_Table.get(p, tcol::最適化加重)));
        // A weight never goes below 1: a stored 0.5 or an empty cell becomes 1, while 2.5 stays
        // 2.5.
        m.Type_Weight[static_cast<size_t>(p)] = w > 1 ? w : 1.0f;
    }

    // Turns a day of the month into a day index of the period. With 基準開始日 16, a start on the 20th
    // gives 20 - 16 + 1 = 5.
    int start = m.作成開始日 - m.基準開始日 + 1;
    // The start day lies after the turn of the month. With Day_Cnt 31 and 基準開始日 16, a start on the
    // 5th first gives -10, then 31 - 16 + 5 + 1 = 21: sixteen days up to the 31st, then five more.
    if (start <= 0) start = m.Day_Cnt - m.基準開始日 + m.作成開始日 + 1;
    m.StartIdx = start;

    // By this point the weights, StartIdx and the sequence tables are already the new ones.
    // BasicInfoState keeps its former text, because the mark is set only at the very end.
    if (個人情報読込() == 0) return -1;
    個人禁止条件読込();
    要員設定読込();
    if (!noReservations) 個人予約条件読込(m.StartIdx);
    前期末日設定();

    // The per-member rule texts, kept in memory for the checks.
    {
        SettingsReadScope oneRead;
        gSettings.個人条件_勤務回数下限 = NullToSpc(GetDt(kBasic, QStringLiteral("個人条件_勤務回数下限")));
        for (int k = 0; k < 3; ++k)
            gSettings.個人条件_フレックス要員[static_cast<size_t>(k)] =
                NullToSpc(GetDt(kBasic, QStringLiteral("個人条件_フレックス要員_%1").arg(k)));
    }

    // 連続条件読込 has already built these once, but the weights, members, impossible shifts and
    // requirements were loaded after that, so they are built again here.
    PrepareRuleTables();
    // The sheet is written once everything is read: a read that fails
    // leaves it as it was.
    if (!noReservations) WriteReservedThroughSheet(m.StartIdx);
    NoticeJudgeScriptMissing();
    BasicInfoState() = QStringLiteral("基本情報読込済");
    return static_cast<qint16>(m.StartIdx);
}

}  // namespace

qint16 作成条件読込(bool noReservations)
{
    return AsMonthLoad(MonthLoad::Workbook::Left, [noReservations] { return readCreationConditions(noReservations); });
}

void 連続条件読込()
{
    MonthLoad load;
    RosterModel& m = gModel;
    // Index 0..32 is the No of the stored row; numbers without a row keep 0, which means no
    // restriction is set for them.
    m.DayBefore_Table.assign(33, Value(0));
    const Value keyRows = GetRecordCount(QStringLiteral("T_翌日不可勤務"));
    // Only a real count of zero calls the fix. An empty result is not a count and is passed over.
    if (!keyRows.isEmpty() && cellInt(keyRows) == 0) schema::keyRowsFix(Cn());

    db::Recordset rs;
    openRead(rs, QStringLiteral("select * from \"T_DayBefore_Table\""));
    int used = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 v = fieldNumber(rs, QStringLiteral("値"));
        const qint64 no = fieldNumber(rs, QStringLiteral("No"));
        // Checked before the write because the vector is indexed directly: No 32 is the last one
        // accepted, 33 raises the error.
        if (no < 0 || no > 32) throw RosError(err::SubscriptOutOfRange, QStringLiteral("インデックスが有効範囲にありません。"));
        m.DayBefore_Table[static_cast<size_t>(no)] = Value(v);
        if (v != 0) ++used;
    }
    rs.close();
    if (used > 0) LogAnalyzeText(QStringLiteral("連続不可勤務"), QString::number(used) + QStringLiteral(" 種の設定有"));

    {
        SettingsReadScope oneRead;  // the three limits from one read of the row
        gSettings.連続勤務日数上限 = wholeSetting(kBasic, QStringLiteral("連続勤務日数上限"));
        LogAnalyzeText(QStringLiteral("連続勤務上限"), QString::number(gSettings.連続勤務日数上限) + QStringLiteral(" 日"));
        gSettings.Fazy_連続勤務日数 = wholeSetting(kBasic, QStringLiteral("Fazy_連続勤務日数"));
        LogAnalyzeText(QStringLiteral("　一日超過許可"),
                       gSettings.Fazy_連続勤務日数 != 0 ? QStringLiteral("True") : QStringLiteral("False"));
        gSettings.連続休み日数上限 = wholeSetting(kBasic, QStringLiteral("連続休み日数上限"));
        LogAnalyzeText(QStringLiteral("連続休み上限"), QString::number(gSettings.連続休み日数上限) + QStringLiteral(" 日"));
    }

    // Forbidden sequences, in the layout of the rule table whatever the
    // order of the stored columns: 0 No, 1 cnt, 2..10 d1..d9, 11 Grp, 12 メモ.
    Array2<Value> kinsi;
    ReadTableToArray(kinsi, QStringLiteral("SELECT \"No\", \"cnt\", \"d1\", \"d2\", \"d3\", \"d4\", \"d5\", \"d6\", \"d7\", "
                                           "\"d8\", \"d9\", \"Grp\", \"メモ\" FROM \"T_KinsiPattern\" ORDER BY \"No\""));
    // Cell (0, 0) of the array read holds the number of rows; the rows themselves start at 1.
    const int kinsiRows = kinsi.empty() ? 0 : static_cast<int>(cellInt(kinsi(0, 0)));
    m.Kinsi_Table.redim(kinsiRows, 20);
    for (int e = 1; e <= kinsiRows; ++e)
        for (int c = 0; c <= kinsi.colUpper() && c <= 20; ++c) m.Kinsi_Table(e, c) = kinsi(e, c);
    m.Kinsi_Cnt = kinsiRows;
    const qint32 all = AllShiftsMask();
    int inUse = 0;
    for (int e = 1; e <= kinsiRows; ++e) {
        // No moves to column 20 because column 0 is overwritten below with the row's count of
        // non-zero entries. Code that needs the stored number must take it from column 20.
        m.Kinsi_Table(e, 20) = m.Kinsi_Table(e, 0);
        int n = 0;
        for (int i = 1; i <= 7; ++i) {
            Value& v = m.Kinsi_Table(e, i);
            if (cellInt(v) == 0) continue;
            // The stored 999 is swapped for the mask of all shifts, so that later code meets an
            // ordinary mask and needs no special case.
            if (cellInt(v) == 999) v = Value(all);
            ++n;
        }
        m.Kinsi_Table(e, 0) = Value(n);
        if (n > 0) ++inUse;
    }
    if (inUse > 0) LogAnalyzeText(QStringLiteral("連続勤務禁止パターン"), QString::number(inUse) + QStringLiteral(" 種"));

    Array2<Value> hissu;
    ReadTableToArray(hissu, QStringLiteral("SELECT \"No\", \"d1\", \"d2\", \"Grp\", \"メモ\" FROM \"T_HissuPattern\" ORDER BY \"No\""));
    const int hissuRows = hissu.empty() ? 0 : static_cast<int>(cellInt(hissu(0, 0)));
    m.Hissu_Table.redim(hissuRows, 4);
    int pairs = 0;
    for (int e = 1; e <= hissuRows; ++e) {
        for (int c = 0; c <= 4 && c <= hissu.colUpper(); ++c) m.Hissu_Table(e, c) = hissu(e, c);
        // Only rows with at least one shift filled in count for the log line. Hissu_Cnt below
        // includes the blank rows, so the two numbers can differ.
        if (cellInt(hissu(e, 1)) != 0 || cellInt(hissu(e, 2)) != 0) ++pairs;
    }
    if (!m.Hissu_Table.empty()) m.Hissu_Table(0, 0) = Value(hissuRows);
    m.Hissu_Cnt = hissuRows;
    if (pairs > 0) LogAnalyzeText(QStringLiteral("連続勤務必須パターン"), QString::number(pairs) + QStringLiteral(" 種"));

    // Built here as well, so that new sequences reach the checks when this loader is called alone.
    PrepareRuleTables();
    ReportInvalidSequenceMasks();
    load.done();
}

namespace {

// The rows of a per-member, per-day condition table (Id, 日付, 勤務) whose
// member is loaded and whose day, less back, lies in 1..Day_Cnt; returns
// the number of rows read.
template <class Fn>
qint64 readMemberDayRows(const QString& table, int back, Fn fn)
{
    db::Recordset rs;
    openRead(rs, QStringLiteral("select * from \"%1\"").arg(table));
    qint64 rows = 0;
    const MemberRowsById rowOf(gModel);
    for (; !rs.eof(); rs.moveNext()) {
        // Counted before the filter, so the logged number covers stored rows of members who are
        // not loaded and of days outside the period.
        ++rows;
        const int mem = rowOf(static_cast<qint32>(fieldNumber(rs, QStringLiteral("Id"))));
        // With back 3, a stored day 4 becomes day 1, and stored days 1 to 3 fall out at the range
        // test below.
        const qint64 d = fieldNumber(rs, QStringLiteral("日付")) - back;
        if (mem < 1 || d < 1 || d > gModel.Day_Cnt) continue;
        fn(mem, static_cast<int>(d), static_cast<qint32>(fieldNumber(rs, QStringLiteral("勤務"))));
    }
    return rows;
}

}  // namespace

void 個人禁止条件読込()
{
    MonthLoad load;
    RosterModel& m = gModel;
    const int byNumber = IsFlagNoBase() ? 1 : 0;
    m.Fuka_Table.redim(m.Mem_Rows + 1, m.Day_Cnt + 1, 0);
    // Stored by weekday: days count from the Sunday of the first week.
    int back = 0;
    // Both settings must be on for the shift by weekday. For a period starting on a Wednesday,
    // WeekdayOf gives 4 and back becomes 3, so the stored Wednesday (4) lands on day 1.
    if (cellInt(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("不可予約_曜日固定"))) != 0 &&
        cellInt(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_不可"))) > 0)
        back = WeekdayOf(GetPeriodStartDate()) - 1;
    // A second row for the same member and day replaces the first; the masks are not merged.
    const qint64 rows = readMemberDayRows(QStringLiteral("T_Work_不可"), back, [&](int mem, int d, qint32 mask) {
        m.Fuka_Table(mem, d) = RemapFlagMask(mask, byNumber);
    });
    if (rows > 0) LogAnalyzeText(QStringLiteral("個人禁止条件"), QString::number(rows) + QStringLiteral(" 個"));
    load.done();
}

void 個人予約条件読込(int startDay)
{
    MonthLoad load;
    RosterModel& m = gModel;
    m.Reserve_Table.redim(m.Mem_Rows + 1, m.Day_Cnt + 1, 0);
    const int w = FixedWeekdayOffset(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("不可予約_曜日固定")));
    const qint64 rows = readMemberDayRows(QStringLiteral("T_Work_予約"), w > 0 ? w - 1 : 0, [&](int mem, int d, qint32 s) {
        // Every reservation in range is recorded here, also those before startDay. The roster cell
        // is set only for a positive shift from startDay on, and the tally is raised only when
        // set() returns true, so that cells and tallies stay in step.
        m.Reserve_Table(mem, d) = s;
        // A stored cell keeps its kind while a refresh shows the month as
        // stored (StoredCellsFirst).
        if (s > 0 && d >= startDay && !StoredCellsFirst::holds(mem, d) && m.Time_Table.set(mem, d, s))
            メンバー集計設定(mem, s, d, 1);
    });
    if (rows > 0) LogAnalyzeText(QStringLiteral("個人予約条件"), QString::number(rows) + QStringLiteral(" 個"));
    // Taken after the last row, so both tables start out with the same reservations.
    m.Reserve_Flag = m.Reserve_Table;
    load.done();
}

void 前期末日設定()
{
    RosterModel& m = gModel;
    // Index 1 of Time_Table_Prev is the day nearest to the period, so it goes into column 0,
    // directly before day 1.
    for (int i = 1; i <= m.Mem_Cnt; ++i) m.Time_Table.set(i, 0, m.Time_Table_Prev.get(i, 1, 0));
}

void 前期データ読込()
{
    MonthLoad load;
    RosterModel& m = gModel;
    // Cleared first, so that no shift of another month stays behind in cells the read does not
    // fill.
    ClearPrevPeriodArray();
    ReadPreviousShifts(m.Time_Table_Prev, m.作成年, m.作成月, m.基準開始日);
    load.done();
}

std::vector<qint32> 割当勤務リスト作成()
{
    std::vector<qint32> list{0};
    std::vector<qint32> chosen;
    const Value use = GetDt(kBasic, QStringLiteral("割当勤務"));
    if (!use.isEmpty() && !use.isNull() && cellNumber(use) != 0) {
        const QString t = NullToSpc(GetDt(kBasic, QStringLiteral("勤務リスト")));
        // Two stored forms: with a comma the text is a list of shift numbers ("3,5,8"); without
        // one it is a row of flags by table position, so "0110" selects the shifts at positions 2
        // and 3.
        if (t.contains(QLatin1Char(','))) {
            for (const QString& part : t.split(QLatin1Char(',')))
                chosen.push_back(vb::CInt(vb::Val(part)));
        } else {
            for (int i = 0; i < t.size(); ++i)
                if (t.at(i) == QLatin1Char('1')) chosen.push_back(ShiftNoAt(i + 1));
        }
    } else {
        for (int p = 1; p <= gModel.Type_Cnt; ++p) chosen.push_back(ShiftNoAt(p));
    }
    // The filter applies to all sources alike: numbers no longer in the shift table and rest kinds
    // are dropped. Duplicates stay, and if nothing is left the list is just {0}.
    for (qint32 n : chosen)
        if (ShiftPosOf(n) > 0 && !IsRestShift(n)) list.push_back(n);
    return list;
}

void 確保優先初期化()
{
    MainWindowServices& mw = mainWindow();
    mw.SetMenuChecked(QStringLiteral("mnuBackGround"), false);
    mw.SetMenuChecked(QStringLiteral("mnuBestShift"), false);
    mw.SetMenuChecked(QStringLiteral("mnuNoRandomize"), false);
    // the creation priority: mark, process-wide mode, setting (quietly)
    mw.SetCreationPriorityMark(2);
    gSettings.確保優先 = 2;
    // The stored value is changed together with the mark and gSettings; if one of the three were
    // left out, they would disagree about the priority in force.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先"), 2);
}

}  // namespace ros
