#include "model/roster_utils.h"

#include "common/state.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/shift_kinds.h"
#include "model/creation_conditions.h"
#include "model/prime_loader.h"
#include "platform/os/jdate.h"
#include "store/settings.h"

#include <algorithm>

namespace ros {

QString SetExcelName(const QString&) { return QStringLiteral("shift.xlsm"); }

qint32 FindNeighbourShift(int m, int d, bool after)
{
    const RosterModel& md = gModel;
    for (int k = 1;; ++k) {
        const int e = after ? d + k : d - k;
        if (e > md.Day_Cnt) return 0;
        qint32 v = 0;
        if (e >= 1) {
            v = md.Time_Table.get(m, e, 0);
        } else {
            if (1 - e > 10) return 0;
            v = md.Time_Table_Prev.get(m, 1 - e, 0);
        }
        if (v != 0) return v;
    }
}

int NearestSameShiftDistance(const Problem& p, const Roster& r, int m, qint32 s, int d)
{
    int back = 100;
    bool found = false;
    for (int i = d - 1; i >= 0; --i)
        if (r.Time_Table.get(m, i, 0) == s) {
            back = d - i;
            found = true;
            break;
        }
    if (!found && p.Sw_初期値使用) {
        for (int b = 2; b <= p.Time_Table_Prev.colUpper(); ++b)
            if (p.Time_Table_Prev.get(m, b, 0) == s) {
                back = d + b - 1;
                break;
            }
    }
    int fwd = 100;
    for (int j = d + 1; j <= p.Day_Cnt; ++j)
        if (r.Time_Table.get(m, j, 0) == s) {
            fwd = j - d;
            break;
        }
    return back <= fwd ? back : fwd;
}

int NearestSameShiftDistance(int m, qint32 s, int d)
{
    return NearestSameShiftDistance(LoadedProblem(), gModel, m, s, d);
}

int CountShiftOnDay(qint32 s, int d)
{
    const RosterModel& md = gModel;
    int n = 0;
    for (int m = 1; m <= md.Mem_Rows; ++m)
        if (md.Time_Table.get(m, d, 0) == s) ++n;
    return n;
}

QString FormatPeriodDate(const Problem& p, int d, const QString& format)
{
    const QDate dt = DateOfDay(p, d);
    return dt.isValid() ? jdate::format(dt, format) : QString();
}
QString FormatPeriodDate(int d, const QString& format) { return FormatPeriodDate(gModel, d, format); }

qint32 RemapFlagMask(qint32 mask, int byNumber) { return byNumber == 0 ? mask : MaskNumberToPosition(mask); }

bool IsFlagNoBase() { return cellInt(GetDt(QStringLiteral("T_設定値"), QStringLiteral("フラグNo基準"))) == 1; }

namespace {

// Every shift impossible, or a rest kind (a kind, number above 0) reserved.
bool unavailable(int m, int d, qint32 all)
{
    const RosterModel& md = gModel;
    if (md.Fuka_Table.get(m, d, 0) == all) return true;
    const qint32 r = md.Reserve_Table.get(m, d, 0);
    return r > 0 && ShiftPosOf(r) > 0 && IsRestShift(r);
}

void reloadAvailability()
{
    MonthLoad load;
    個人情報読込();
    個人禁止条件読込();
    個人予約条件読込(gModel.StartIdx);
    load.done();
}

}  // namespace

namespace {

// Unavailable days counted per member (raised to the planned days off) or
// per day; list(0) and the result the total.
qint32 countUnavailable(std::vector<qint32>& list, bool perMember)
{
    const RosterModel& md = gModel;
    const qint32 all = AllShiftsMask();
    const int outer = perMember ? md.Mem_Cnt : md.Day_Cnt;
    const int inner = perMember ? md.Day_Cnt : md.Mem_Cnt;
    list.assign(static_cast<size_t>(outer) + 2, 0);
    qint32 total = 0;
    for (int o = 1; o <= outer; ++o) {
        qint32 n = 0;
        for (int i = 1; i <= inner; ++i)
            if (perMember ? unavailable(o, i, all) : unavailable(i, o, all)) ++n;
        if (perMember) n = std::max(n, static_cast<qint32>(cellInt(md.Member_Table.get(o, mcol::予定休み))));
        list[static_cast<size_t>(o)] = n;
        total += n;
    }
    list[0] = total;
    return total;
}

}  // namespace

qint32 OffDaysPerMember(std::vector<qint32>& list) { return countUnavailable(list, true); }
qint32 UnavailablePerDay(std::vector<qint32>& list) { return countUnavailable(list, false); }

qint32 CountOffDaysPerMember(std::vector<qint32>& list)
{
    reloadAvailability();
    return OffDaysPerMember(list);
}

qint32 CountUnavailablePerDay(std::vector<qint32>& list)
{
    reloadAvailability();
    return UnavailablePerDay(list);
}

}  // namespace ros
