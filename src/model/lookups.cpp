/*
 * Answers questions about the roster model, such as which row holds an ID, what is reserved in a
 * cell or which date a day index falls on. Where a look-up takes an explicit problem or roster, a
 * short form reads gModel, usually through the same body. Look-ups by ID bound their scan with
 * MemberRowsOf, and the day look-ups build on DateOfDay, which counts from GetPeriodStartDate. A
 * row out of range or an unset period gives a fallback such as -1, 0, an empty name or an invalid
 * date.
 */
#include "model/lookups.h"

#include "common/logs.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "platform/os/vb.h"
#include "store/settings.h"

#include <algorithm>

namespace ros {

namespace {
inline bool validRow(const Problem& p, int m) { return m >= 1 && m <= MemberRowsOf(p); }
}  // namespace

int MemberRowsOf(const Problem& p)
{
    const int rows = p.Member_Table.rowUpper();
    return p.Mem_Cnt < rows ? p.Mem_Cnt : rows;
}

int MemberIndexOfId(const Problem& p, qint32 id)
{
    // Turned away before the scan because cellIs takes an empty cell as equal to 0, so a blank row
    // would otherwise match ID 0.
    if (id <= 0) return -1;
    const int rows = MemberRowsOf(p);
    for (int i = 1; i <= rows; ++i)
        if (cellIs(p.Member_Table(i, mcol::ID), id)) return i;
    return -1;
}
int MemberIndexOfId(qint32 id) { return MemberIndexOfId(gModel, id); }

MemberRowsById::MemberRowsById(const Problem& p) : p_(&p)
{
    const int rows = MemberRowsOf(p);
    rows_.reserve(rows);
    for (int i = 1; i <= rows; ++i) {
        const Value& v = p.Member_Table(i, mcol::ID);
        // A text or real cell can still equal an ID under cellIs, which an integer key cannot
        // reproduce, so one such cell drops the map and operator() scans the table instead.
        if (v.kind() != Value::Kind::Int) {
            asked_ = true;
            rows_.clear();
            return;
        }
        // Keeps the first row of a duplicated ID, as the upward scan does.
        if (!rows_.contains(v.asInt())) rows_.insert(v.asInt(), i);
    }
}

int MemberRowsById::operator()(qint32 id) const
{
    if (asked_) return MemberIndexOfId(*p_, id);
    if (id <= 0) return -1;
    return rows_.value(id, -1);
}

qint32 MemberIdOf(const Problem& p, int m)
{
    if (m < 1 || m > MemberRowsOf(p)) return -1;
    return static_cast<qint32>(cellInt(p.Member_Table(m, mcol::ID)));
}
qint32 MemberIdOf(int m) { return MemberIdOf(gModel, m); }

QString MemberNameOf(const Problem& p, int m) { return validRow(p, m) ? cellText(p.Member_Table(m, mcol::氏名)) : QString(); }
QString MemberNameOf(int m) { return MemberNameOf(gModel, m); }

QString MemberNameOfId(qint32 id)
{
    const int m = MemberIndexOfId(id);
    return m > 0 ? MemberNameOf(m) : QString();
}

qint32 GroupNoOfId(qint32 id)
{
    const int m = MemberIndexOfId(id);
    return m > 0 ? static_cast<qint32>(cellInt(gModel.Member_Table(m, mcol::グループNo))) : 0;
}

qint32 GroupNoOfIndex(int m)
{
    // Bounded by the table, not by Mem_Cnt, so a row past the member count still gives its cell.
    if (!gModel.Member_Table.inRange(m, mcol::グループNo) || m < 0) return -1;
    return static_cast<qint32>(cellInt(gModel.Member_Table(m, mcol::グループNo)));
}

qint32 ReservedShift(const Roster& r, int m, int d, bool raw)
{
    const qint32 v = r.Reserve_Table.get(m, d, 0);
    return (v == shiftcode::Undecided && !raw) ? 0 : v;
}
qint32 ReservedShift(int m, int d, bool raw) { return ReservedShift(gModel, m, d, raw); }

int ReservedShiftWeight(int m, int d)
{
    const qint32 no = ReservedShift(m, d, false);
    if (no == 0) return -1;
    return vb::CInt(ShiftDayValue(no));
}

namespace {
float plannedDays(const Problem& md, qint32 retryNo, int m)
{
    if (m < 0 || static_cast<size_t>(m) >= md.Member_PlanDays.size()) return 0;
    float v = md.Member_PlanDays[static_cast<size_t>(m)];
    // With the setting at 3, the tolerance is added from RetryNo 2 on.
    if (retryNo >= md.settings.許容適用再試行回数 - 1 && static_cast<size_t>(m) < md.Member_Allow.size())
        v += md.Member_Allow[static_cast<size_t>(m)];
    return v;
}
}  // namespace

float PlannedDaysOf(const Problem& p, const RunContext& ctx, int m)
{
    const float v = plannedDays(p, ctx.RetryNo, m);
    const std::vector<float>* cap = ctx.dayCeiling;
    if (cap == nullptr || m < 0 || static_cast<size_t>(m) >= cap->size()) return v;
    // The ceiling applies after the tolerance: 20 planned plus 2 under a ceiling of 21 gives 21.
    return std::min(v, (*cap)[static_cast<size_t>(m)]);
}
// Takes no account of a run's dayCeiling, unlike the form with a context.
float PlannedDaysOf(int m) { return plannedDays(gModel, gRun.RetryNo, m); }

QDate DateOfDay(const Problem& p, int d)
{
    const QDate start = GetPeriodStartDate(p);
    return start.isValid() ? start.addDays(d - 1) : QDate();
}
QDate DateOfDay(int d) { return DateOfDay(gModel, d); }

void LogWarning(int day, const QString& text, bool truncate) { LogWarning(DateOfDay(day), text, truncate); }

int DayOfMonthOf(const Problem& p, int d)
{
    const QDate dt = DateOfDay(p, d);
    return dt.isValid() ? dt.day() : 0;
}
int DayOfMonthOf(int d) { return DayOfMonthOf(gModel, d); }

int WeekdayOfDay(const Problem& p, int d) { return WeekdayOf(DateOfDay(p, d)); }
int WeekdayOfDay(int d) { return WeekdayOfDay(gModel, d); }

int DayIndexOfDate(int dayOfMonth)
{
    int found = 0;
    // A day number can occur twice: a period from 30 January to 1 March of a common year has day 1
    // at indexes 3 and 31, and 31 is returned.
    for (int i = 1; i <= gModel.Day_Cnt; ++i)
        if (DayOfMonthOf(i) == dayOfMonth) found = i;
    return found;
}

bool IsAutoAdjustExcludedDay(int d)
{
    const QString& mask = gSettings.自動調整除外曜日;
    const int w = WeekdayOfDay(d);
    // Characters 1 to 7 of the mask stand for Sunday to Saturday; an eighth character of 1 leaves
    // out every day not flagged in Holiday_Flag.
    if (w >= 1 && w <= mask.size() && mask.at(w - 1) == QLatin1Char('1')) return true;
    if (mask.size() >= 8 && mask.at(7) == QLatin1Char('1')) {
        const size_t i = static_cast<size_t>(d);
        const bool holiday = d >= 0 && i < gModel.Holiday_Flag.size() && gModel.Holiday_Flag[i] != 0;
        return !holiday;
    }
    return false;
}

namespace {
QDate periodFirstDay()
{
    const RosterModel& m = gModel;
    // Built from year, month and start day alone, ignoring 基準開始日付, which GetPeriodStartDate
    // prefers.
    return QDate(m.作成年, 1, 1).addMonths(m.作成月 - 1).addDays(m.基準開始日 - 1);
}
}  // namespace

QDate PrevPeriodFirstDay() { return periodFirstDay().addMonths(-1); }
QDate PrevPeriodLastDay() { return periodFirstDay().addDays(-1); }

QDate GetPeriodStartDate() { return GetPeriodStartDate(gModel); }

QDate GetPeriodStartDate(const Problem& m)
{
    if (m.基準開始日付.isValid()) return m.基準開始日付;
    if (m.作成年 < 100 || m.作成月 < 1 || m.作成月 > 12) return QDate();
    return QDate(m.作成年, m.作成月, 1).addDays(m.基準開始日 - 1);
}

int FixedWeekdayOffset(const Value& flag)
{
    const double v = flag.isNull() || flag.isEmpty() ? 0 : vb::Val(flag.toText());
    // Tested after rounding, so a flag of 0.4 counts as off.
    if (vb::CInt(v) == 0) return 0;
    return WeekdayOf(GetPeriodStartDate());
}

int GetFixedWeekdayOffset()
{
    return FixedWeekdayOffset(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("不可予約_曜日固定")));
}

}  // namespace ros
