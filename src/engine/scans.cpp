#include "engine/scans.h"

#include "common/state.h"
#include "model/assignment_check.h"
#include "model/creation_conditions.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prev_period.h"
#include "model/roster_transfer.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "model/value_utils.h"

namespace ros {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDateFormat = QStringLiteral("yyyy/mm/dd");
const QChar kWideSpace(0x3000);

// "yyyy/mm/dd　 m: ID    　name          : " of member m on day d.
QString lineHead(int m, int d)
{
    return FormatPeriodDate(d, kDateFormat) + kWideSpace + PadLeftB(QString::number(m), 2) + QStringLiteral(": ") +
           PadRightB(QString::number(MemberIdOf(m)), 6) + kWideSpace + PadRightB(MemberNameOf(m), 14);
}

int workScan(std::vector<WorkRunEntry>& list)
{
    const RuleTables& r = rules();
    const RosterModel& md = gModel;
    const int limit = gSettings.連続勤務日数上限;
    list.clear();
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        int j = 0, a = 0;
        bool unreserved = false;
        for (int k = 1; k <= md.Day_Cnt; ++k) {
            if (isWork(r, md.Time_Table.get(m, k, 0))) {
                if (a == 0) a = k;
                ++j;
                if (md.Reserve_Table.get(m, k, 0) == 0) unreserved = true;
            } else {
                if (j > limit && unreserved) list.push_back({m, j, a});
                j = 0;
                a = 0;
                unreserved = false;
            }
        }
        if (a != 0 && j > limit && unreserved) list.push_back({m, j, a});
    }
    return static_cast<int>(list.size());
}

// Conditions and roster afresh (no settings): the reload before a scan.
void reloadConditions()
{
    作業配列初期化();
    連続条件読込();
    過去結果読込(false);
    作成条件読込(true);
    int from = -1, to = -1;
    ReadTimeTable(from, to);
}

}  // namespace

int ConsecutiveWorkScan(std::vector<WorkRunEntry>& list, bool noReload)
{
    if (!noReload) {
        連続条件読込();
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to);
        過去結果読込(false);
    }
    return workScan(list);
}

int ConsecutiveOffScan(std::vector<OffRunEntry>& list)
{
    const RuleTables& r = rules();
    const RosterModel& md = gModel;
    const int limit = gSettings.連続休み日数上限;
    list.clear();
    auto append = [&](int m, int j, int a) {
        list.push_back({QString::number(m) + QLatin1Char(':') + QString::number(MemberIdOf(m)) + kWideSpace +
                            MemberNameOf(m),
                        j, a, m});
    };
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        int j = 0, a = 0;
        for (int k = 1; k <= md.Day_Cnt; ++k) {
            const qint32 c = md.Time_Table.get(m, k, 0);
            if (isRest(r, c)) {
                if (c == 0 || j > 0) {
                    if (a == 0) a = k;
                    ++j;
                }
            } else {
                if (j > limit) append(m, j, a);
                j = 0;
                a = 0;
            }
        }
        if (a != 0 && j > limit) append(m, j, a);
    }
    return static_cast<int>(list.size());
}

QString RuleViolationScan(int& toDay, int& fromDay)
{
    RosterModel& md = gModel;
    const Array2<qint32> before = md.Time_Table;
    // The whole period runs through its last day.
    int last = toDay - 1;
    if (toDay == -1) {
        toDay = md.Day_Cnt;
        last = md.Day_Cnt;
    }
    fromDay = std::max(1, fromDay);
    last = std::min(last, md.Day_Cnt);
    QString text;
    for (int d = fromDay; d <= last; ++d) {
        for (int m = 1; m <= md.Mem_Rows; ++m) {
            const qint32 s = md.Time_Table.get(m, d, 0);
            md.Time_Table.set(m, d, 0);
            const QString why = 勤務可能判定(m, s, d, 0, 1);
            if (!why.isEmpty() && !why.contains(QStringLiteral("連続必須")) && !why.contains(QStringLiteral("予約済")))
                text += lineHead(m, d) + QStringLiteral(": ") + why + kCrLf;
            md.Time_Table.set(m, d, s);
        }
    }
    md.Time_Table = before;
    return text;
}

QString HissuPatternScan(bool noReload)
{
    if (!noReload) reloadConditions();
    RosterModel& md = gModel;
    const RuleTables& r = rules();
    QString text;
    const int first = gFlags.Sw_初期値使用 ? 0 : 1;
    for (int i = first; i <= md.Day_Cnt - 1; ++i) {
        for (int m = 1; m <= md.Mem_Rows; ++m) {
            const qint32 b = md.Time_Table.get(m, i, 0);
            if (b <= 0) continue;
            for (int p = 1; p <= md.Hissu_Cnt && static_cast<size_t>(p) < r.hissu.size(); ++p) {
                const CompiledHissu& h = r.hissu[static_cast<size_t>(p)];
                // A pattern whose group holds the member does not apply to it.
                if (static_cast<size_t>(m) < h.exempt.size() && h.exempt[static_cast<size_t>(m)]) continue;
                if (ShiftNoOfBit(h.d1) != b) continue;
                const qint32 second = ShiftNoOfBit(h.d2);
                const qint32 next = md.Time_Table.get(m, i + 1, 0);
                if (next == second) continue;
                md.Time_Table.set(m, i + 1, 0);
                const QString why = 勤務可能判定(m, second, i + 1, 0, 1);
                if (!why.contains(QStringLiteral("禁止パターン")))
                    text += lineHead(m, i + 1) + QStringLiteral(":「") + ShiftAbbr(b) + QStringLiteral("」の翌日「") +
                            ShiftAbbr(second) + QStringLiteral("」なし - ") + why + kCrLf;
                md.Time_Table.set(m, i + 1, next);
            }
        }
    }
    return text;
}

}  // namespace ros
