#include "engine/flex_staff.h"

#include "common/text_utils.h"
#include "model/count_rules.h"
#include "model/day_counting.h"
#include "engine/creation.h"
#include "engine/pass_support.h"
#include "engine/random_swap.h"
#include "engine/run_host.h"
#include "model/assignment_check.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/os/value_utils.h"
#include "platform/os/jdate.h"
#include "platform/os/vb.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ros {

namespace {

// A cell read as a whole number; text that is not a number reads as 0.
inline qint32 whole(const QString& v) { return static_cast<qint32>(vb::CInt(vb::Val(v))); }

// Condition k (0..2) of the problem's settings: (attribute 0..7, day index
// 0..31), missing cells empty. A shift of attribute lines 1..5 that is no
// kind of the problem (its kind deleted since the condition was saved) is
// left out: the repair never places a number the workplace has no kind for.
void flexTable(const Problem& p, int k, FlexTable& t)
{
    t.redim(7, 31);
    for (int i = 0; i <= 7; ++i)
        for (int j = 0; j <= 31; ++j) t(i, j).clear();
    QStringList lines = p.settings.個人条件_フレックス要員[static_cast<size_t>(k)].split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && i <= 7; ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size() && j <= 31; ++j) {
            const bool shift = i >= 1 && i <= 5;
            if (shift && whole(fields[j]) > 0 && kindOf(p.rules, whole(fields[j])).pos <= 0) continue;
            t(i, j) = fields[j];
        }
    }
}

int conditionsSet(const Problem& p)
{
    int n = 0;
    for (const QString& text : p.settings.個人条件_フレックス要員)
        if (vb::Val(text) != 0) ++n;
    return n;
}

FlexList dayList(const FlexTable& t, int d)
{
    FlexList list{};
    for (int a = 1; a <= 5; ++a) list[static_cast<size_t>(a)] = whole(t.get(a, d - 1));
    return list;
}

bool inGroup(const Problem& p, int m, const QString& g)
{
    return g.isEmpty() || IsMemberInGroup(p, MemberIdOf(p, m), vb::ValLong(g));
}

// The unreserved filled cells of day d counted into (c = 1) or out of
// (c = -1) their members' tallies.
void tallyUnreservedCells(const Problem& p, Roster& r, int d, int c)
{
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        const qint32 s = r.Time_Table.get(m, d, 0);
        if (s > 0 && r.Reserve_Table.get(m, d, 0) == 0) メンバー集計設定(p, r, m, s, d, c);
    }
}

}  // namespace

int フレックス確保人数(const Problem& p, const Roster& r, int d, const QString& g, const FlexList& list, int entries)
{
    int n = 0;
    for (int i = 1; i <= entries && i <= 5; ++i) {
        const qint32 s = list[static_cast<size_t>(i)];
        if (s > 0) n += CountOnShift(p, r, d, g, s);
    }
    return n;
}

int フレックス勤務状態(const Roster& r, int m, int d, const FlexList& list)
{
    const qint32 cell = r.Time_Table.get(m, d, 0);
    if (cell == 0) return 0;
    for (int i = 1; i <= 5; ++i)
        if (list[static_cast<size_t>(i)] == cell) return 1;
    return -1;
}

QString フレックス割当チェック(const Problem& p, const Roster& r)
{
    static const char* const letters[] = {"A", "B", "C"};
    QString result;
    FlexTable t;
    for (int k = 0; k < 3; ++k) {
        flexTable(p, k, t);
        QString lines;
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            FlexList list{};
            int sum = 0;
            for (int a = 1; a <= 4; ++a) {
                list[static_cast<size_t>(a)] = whole(t.get(a, d - 1));
                sum += list[static_cast<size_t>(a)];
            }
            if (sum <= 0) continue;
            const QString g = t.get(6, d - 1);
            const int required = whole(t.get(0, d - 1));
            const int shortfall = フレックス確保人数(p, r, d, g, list, 4) - required;
            if (shortfall >= 0) continue;
            QString shifts;
            for (int a = 1; a <= 3; ++a)
                if (whole(t.get(a, d - 1)) > 0) shifts += t.get(a, d - 1) + QLatin1Char(',');
            shifts.chop(1);
            lines += BlanksInFrontB(jdate::format(DateOfDay(p, d), QStringLiteral("dd(aaa)")), 6) + QLatin1Char(':') +
                     BlanksInFrontB(t.get(0, d - 1), 4) + BlanksInFrontB(QString::number(shortfall), 5) + QLatin1Char(' ') +
                     BlanksInFrontB(g, 7) + QStringLiteral("  ") + shifts + kCrLf;
        }
        if (lines.isEmpty()) continue;
        const QString mark = p.flexPriority ? QStringLiteral("優先:オン") : QString();
        result += kCrLf + QStringLiteral("条件 ") + QLatin1String(letters[k]) + QStringLiteral("   ") + mark + kCrLf +
                  QStringLiteral("--------------------------------") + kCrLf + lines;
    }
    return result;
}

int フレックス要員調整処理(const Problem& p, Roster& r, RunContext& c, int d, bool noTally, void (*placed)(int m, int d),
                   bool beforeFill)
{
    if (conditionsSet(p) == 0 || d < 1 || d > p.Day_Cnt) return 0;
    // Before the fill, the day's required follow-ups stand before anybody
    // is placed on it (the fill lays them first as well).
    if (beforeFill) LayFollowUpsOfDay(p, r, c, d);
    int total = 0;
    FlexTable t;
    std::vector<qint16>& order = c.creation.flexOrder;
    if (static_cast<int>(order.size()) < p.Mem_Cnt + 1) order.resize(static_cast<size_t>(p.Mem_Cnt) + 1);
    for (int i = 0; i <= p.Mem_Cnt; ++i) order[static_cast<size_t>(i)] = static_cast<qint16>(i);
    if (beforeFill) RandomPermutation16(c, order, p.Mem_Cnt);
    const auto belowRequirement = [&](qint32 s) {
        const int pos = kindOf(p.rules, s).pos;
        return pos > 0 && CountOnShift(p, r, d, QString(), s) < p.Require_Table.get(pos, d, 0);
    };
    for (int k = 0; k < 3; ++k) {
        flexTable(p, k, t);
        const int n = whole(t.get(0, d - 1));
        const FlexList list = dayList(t, d);
        int sum = 0;
        for (int a = 1; a <= 5; ++a) sum += list[static_cast<size_t>(a)];
        if (sum <= 0) continue;
        const QString g = t.get(6, d - 1);
        int secured = フレックス確保人数(p, r, d, g, list);
        for (int attempt = 1; attempt <= 2 && !c.StopFlag; ++attempt) {
            secured = フレックス確保人数(p, r, d, g, list);
            if (secured >= n) break;
            for (int i = 1; i <= p.Mem_Cnt && !c.StopFlag && secured < n; ++i) {
                const int m = order[static_cast<size_t>(i)];
                if (フレックス勤務状態(r, m, d, list) != 0 || !inGroup(p, m, g)) continue;
                bool wanted = false;  // some listed kind still below the requirement
                if (beforeFill)
                    for (int a = 1; a <= 5 && !wanted; ++a)
                        wanted = list[static_cast<size_t>(a)] > 0 && belowRequirement(list[static_cast<size_t>(a)]);
                for (int a = 1; a <= 5; ++a) {
                    YieldToEvents(c);
                    if (c.StopFlag) break;
                    const qint32 s = list[static_cast<size_t>(a)];
                    if (s <= 0) continue;
                    if (wanted && !belowRequirement(s)) continue;
                    if (PlannedDaysOf(p, c, m) - static_cast<float>(CountWorkDays(p, r, m)) <= 0) continue;
                    if (!勤務可能判定(p, r, c, m, s, d).isEmpty()) continue;
                    // The check counts an empty follow-up day of a required
                    // chain as one the fill will fill; on a finished roster
                    // nothing does, so the follow-ups must be in place.
                    if (!beforeFill && isWork(p.rules, s) && !連続必須後続判定(p, r, c, s, m, d, false).isEmpty())
                        continue;
                    // Before the fill, a chain start gets its follow-ups at
                    // once, as the fill's own starts do (reserved and
                    // counted with them), so that the next member and the
                    // fill are judged with the chain in place.
                    if (beforeFill && 連続必須パターン試行(p, r, c, s, m, d) > 0) {
                        連続必須パターン割当(p, r, c, s, m, d);
                        if (r.Time_Table.get(m, d, 0) != s) continue;
                        if (placed) placed(m, d);
                        ++secured;
                        break;
                    }
                    r.Time_Table(m, d) = s;
                    if (!noTally) メンバー集計設定(p, r, m, s, d, 1);
                    if (placed) placed(m, d);
                    ++secured;
                    break;
                }
            }
            if (secured < n && !c.StopFlag) {
                // The exchanges keep the tallies by moving them with the
                // cells: untallied cells placed here are counted for the
                // while and taken out again from whoever then holds them.
                if (noTally) tallyUnreservedCells(p, r, d, 1);
                RandomSwapPass(p, r, c, std::min(p.Day_Cnt, d + 2), p.StartIdx, false);
                if (!g.isEmpty())
                    ExchangeOutGroup(p, r, c, vb::ValLong(g), p.StartIdx, d);
                if (noTally) tallyUnreservedCells(p, r, d, -1);
                secured = フレックス確保人数(p, r, d, g, list);
            }
        }
        if (secured < n) total += secured - n;
    }
    return total;
}

// --- the driver

namespace {

// The context's own work-day switch off for the repair and back on every
// exit.
class DaysAdjustOff {
public:
    explicit DaysAdjustOff(RunContext& c) : c_(c), saved_(c.daysAdjustOff) { c.daysAdjustOff = true; }
    ~DaysAdjustOff() { c_.daysAdjustOff = saved_; }
    DaysAdjustOff(const DaysAdjustOff&) = delete;
    DaysAdjustOff& operator=(const DaysAdjustOff&) = delete;

private:
    RunContext& c_;
    bool saved_;
};

}  // namespace

QString フレックス要員調整(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (conditionsSet(p) == 0 || フレックス割当チェック(p, r).isEmpty()) return QString();
    const int tries = p.flexTries;
    {
        DaysAdjustOff dayCounts(c);
        int total = 0;
        bool stopped = false;
        for (int t = 1; t <= tries && !stopped; ++t) {
            YieldToEvents(c);
            total = 0;
            const int days = p.Day_Cnt;
            for (int d = 1; d <= days; ++d) {
                if (c.StopFlag) {
                    stopped = true;
                    break;
                }
                total += std::abs(フレックス要員調整処理(p, r, c, d, false));
                if (t == 1)
                    host.notice(QStringLiteral("フレックス要員調整中 ") + BlanksInFrontB(QString::number(d), 2) +
                                QStringLiteral("/") + QString::number(days));
                else
                    host.notice(QStringLiteral("フレックス要員調整中 ") + QString::number(t) + QStringLiteral("/") +
                                QString::number(tries) + QStringLiteral(" ") + QString::number(total));
            }
            if (stopped) break;
            YieldToEvents(c);
            if (total == 0) break;
            ShakeAndLevel(p, r, c, host);
            YieldToEvents(c);
        }
        host.showRoster(p, r, 1, p.Day_Cnt);
        if (tries <= 0)
            host.notice(QStringLiteral("フレックス試行回数が0のため、調整していません"), 0, 0, 2000);
        else if (!stopped)
            host.notice(total == 0 ? QStringLiteral("調整成功 (^o^)")
                                   : QStringLiteral("調整失敗 (i。i)・・ ") + QString::number(total),
                        0, 0, 2000);
    }
    host.notice(QString());
    return フレックス割当チェック(p, r);
}

}  // namespace ros
