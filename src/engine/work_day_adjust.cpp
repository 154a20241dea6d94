#include "engine/work_day_adjust.h"

#include "common/notices.h"
#include "common/random_series.h"
#include "common/state.h"
#include "common/workbook_display.h"
#include "engine/day_counting.h"
#include "engine/pass_support.h"
#include "engine/swap_check.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/roster_transfer.h"
#include "model/rule_tables.h"
#include "model/tallies.h"
#include "model/value_utils.h"
#include "platform/os/vb.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

inline float at(const std::vector<float>& v, int i)
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0f;
}

inline bool isHoliday(const RosterModel& md, int d)
{
    return d >= 0 && static_cast<size_t>(d) < md.Holiday_Flag.size() && md.Holiday_Flag[static_cast<size_t>(d)] != 0;
}

void buildDays(CandidateDays& out)
{
    const RuleTables& r = rules();
    const RosterModel& md = gModel;
    const int first = std::max(1, md.StartIdx);
    int n = md.Day_Cnt - first + 1;
    n = std::clamp(n, 0, 31);
    out.n = n;
    for (int i = 1; i <= n; ++i) out.day[static_cast<size_t>(i)] = first + i - 1;
    for (int k = 0; k < 3 * n; ++k) {
        const int x = static_cast<int>(std::floor(static_cast<double>(n) * MyRnd(gRun.乱数系列))) + 1;
        const int y = static_cast<int>(std::floor(static_cast<double>(n) * MyRnd(gRun.乱数系列))) + 1;
        std::swap(out.day[static_cast<size_t>(x)], out.day[static_cast<size_t>(y)]);
    }
    for (int i = 1; i <= n; ++i) {
        const int d = out.day[static_cast<size_t>(i)];
        int working = 0;
        for (int m = 1; m <= md.Mem_Cnt; ++m)
            if (isWork(r, md.Time_Table.get(m, d, 0))) ++working;
        out.surplus[static_cast<size_t>(i)] = working - md.Require_Table.get(0, d, 0);
    }
    // Stable: neighbours change places only when strictly out of order.
    for (int i = 2; i <= n; ++i)
        for (int j = i; j > 1 && out.surplus[static_cast<size_t>(j)] < out.surplus[static_cast<size_t>(j - 1)]; --j) {
            std::swap(out.surplus[static_cast<size_t>(j)], out.surplus[static_cast<size_t>(j - 1)]);
            std::swap(out.day[static_cast<size_t>(j)], out.day[static_cast<size_t>(j - 1)]);
        }
}

// The placement tests a..e for member i, shift s, day d.
bool mayPlace(int i, qint32 s, int d, bool avoidSingles, bool firstPass, QString& why)
{
    RosterModel& md = gModel;
    const RosterSettings& st = gSettings;
    if (md.Time_Table.get(i, d, -1) != 0) return false;
    {
        md.Time_Table(i, d) = s;
        const bool refused = (isHoliday(md, d) && (st.Sw_休日対象外 || st.Sw_平日勤務集中)) ||
                             週間勤務日数判定(i, d) == -1 || IsAutoAdjustExcludedDay(d);
        md.Time_Table(i, d) = 0;
        if (refused) return false;
    }
    if (不可理由(s, d, i, md.Day_Cnt, why) != 0) return false;
    if (avoidSingles && isWork(rules(), s) && SingleDayRisk(i, d)) return false;
    if (firstPass && st.連続休み日数上限 != 0 && RestRunLength(i, d) <= st.連続休み日数上限) return false;
    return true;
}

int adjust(bool avoidSingles, const std::vector<qint32>* given, PassProgress* progress)
{
    RosterModel& md = gModel;
    if (!gSettings.Sw_勤務日数調整 || gFlags.StopFlag) return 0;
    const QString caption = QStringLiteral("勤務日数調整中・・");
    if (progress) {
        progress->message(caption);
        progress->range(0, std::max(1, md.Mem_Cnt));
    }
    YieldToEvents();
    const bool notices = gSettings.経過表示 >= 1;
    if (notices) DspSplashMsg(QStringLiteral("勤務日数調整中"));
    const std::vector<qint32> kinds = given ? *given : 割当勤務リスト作成();
    if (kinds.size() <= 1) return 0;

    QString why;
    const QString total = QStringLiteral("/") + QString::number(md.Mem_Cnt);
    bool stopped = false;
    for (int pass = 1; pass <= 2 && !stopped; ++pass) {
        for (int i = 1; i <= md.Mem_Cnt && !stopped; ++i) {
            const QString head = pass == 1 ? caption : QStringLiteral("勤務日数・・残調整中・・");
            if (pass == 1 && progress) progress->value(i);
            if (notices) DspSplashMsg(head + PadLeftB(QString::number(i), 2) + total);
            if (pass == 2 && progress) progress->value(i);
            for (size_t e = 1; e < kinds.size(); ++e) {
                const qint32 s = kinds[e];
                // Each day is tried once for this member and kind; the order
                // is rebuilt after every placement, and a day refused stays
                // refused (so a new shuffle cannot hide a day never tried).
                quint64 refused = 0;
                CandidateDays days;
                buildDays(days);
                int k = 1;
                while (RemainingWorkDays(i) > 0) {
                    while (k <= days.n && (refused >> days.day[static_cast<size_t>(k)] & 1u) != 0) ++k;
                    if (k > days.n) break;
                    const int d = days.day[static_cast<size_t>(k)];
                    if (mayPlace(i, s, d, avoidSingles, pass == 1, why)) {
                        md.Time_Table(i, d) = s;
                        メンバー集計設定(i, s, d, 1);
                        buildDays(days);
                        k = 1;
                    } else {
                        refused |= quint64(1) << d;
                    }
                    // The placed day is no candidate any more either.
                    refused |= quint64(md.Time_Table.get(i, d, 0) != 0) << d;
                }
                YieldToEvents();
                if (gFlags.StopFlag) {
                    stopped = true;
                    break;
                }
            }
        }
    }
    if (notices) DspSplashMsg(QString());
    QString text;
    return static_cast<int>(WorkDayDeviationReport(text));
}

}  // namespace

float RemainingWorkDays(int m)
{
    const RosterModel& md = gModel;
    const float planned = at(md.Member_PlanDays, m);
    if (planned == static_cast<float>(md.Day_Cnt)) return 0;
    return planned - at(md.Member_DaySum, m);
}

int CandidateDayList(Array2<qint32>& table)
{
    CandidateDays days;
    buildDays(days);
    if (table.rowUpper() < days.n || table.colUpper() < 2) table.redim(std::max(days.n, 1), 2);
    for (int i = 1; i <= days.n; ++i) {
        table(i, 1) = days.day[static_cast<size_t>(i)];
        table(i, 2) = days.surplus[static_cast<size_t>(i)];
    }
    return days.n;
}

int CandidateDayAt(int k)
{
    CandidateDays days;
    buildDays(days);
    if (k < 1 || k > days.n) return -1;
    return days.day[static_cast<size_t>(k)];
}

bool SingleDayRisk(int m, int d)
{
    return WorkRunBefore(m, d) == 1 || WorkRunAfter(m, d) == 1 || RestRunLength(m, d) == 1;
}

int AdjustWorkDays(bool avoidSingles, const std::vector<qint32>& kinds, PassProgress* progress)
{
    return adjust(avoidSingles, &kinds, progress);
}

int AdjustWorkDays(bool avoidSingles)
{
    const int result = adjust(avoidSingles, nullptr, nullptr);
    if (gSettings.Sw_勤務日数調整) WriteRosterRange();
    return result;
}

void 勤務日数過不足一覧(Array2<qint32>& table)
{
    const RosterModel& md = gModel;
    const int n = md.Mem_Cnt;
    if (table.rowUpper() < n || table.colUpper() < 2) table.redim(std::max(n, 1), 2);
    for (int m = 1; m <= n; ++m) {
        table(m, 1) = m;
        table(m, 2) = vb::CInt(static_cast<double>(PlannedDaysOf(m) - at(md.Member_DaySum, m)));
    }
    // Descending, stable.
    for (int i = 2; i <= n; ++i)
        for (int j = i; j > 1 && table(j, 2) > table(j - 1, 2); --j) {
            std::swap(table(j, 1), table(j - 1, 1));
            std::swap(table(j, 2), table(j - 1, 2));
        }
}

bool 勤務日数平準化(bool restoreDisplay)
{
    RosterModel& md = gModel;
    Cal(false, false, false);
    bool result = false;
    const int n = md.Mem_Cnt;
    Array2<qint32> table(std::max(n, 1), 2);
    qint32 reason = 0;
    bool done = false;
    for (int k = 1; k <= n - 1 && !done; ++k) {
        for (int d = md.StartIdx; d <= md.Day_Cnt && !gFlags.StopFlag; ++d) {
            勤務日数過不足一覧(table);
            if (std::abs(table(1, 2) - table(n, 2)) <= 1) break;
            const int a = table(1, 1);
            const int j = n - k + 1;
            const int b = table(j, 1);
            if (table(1, 2) - table(j, 2) < 1) {
                done = true;
                break;
            }
            if (md.Time_Table.get(a, d, -1) == 0 && md.Time_Table.get(b, d, 0) != 0) {
                勤務入替(a, b, d);
                if (入替可否判定(QStringLiteral("勤務日数判定要"), d, a, b, reason) == -1) {
                    勤務入替(a, b, d);
                } else {
                    UpdateSwappedCells(a, b, d);
                    result = true;
                }
            }
        }
    }
    if (restoreDisplay) Cal(true, true, false);
    return result;
}

}  // namespace ros
