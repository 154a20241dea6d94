#include "engine/count_minimum.h"

#include "engine/problem_facts.h"
#include "common/text_utils.h"
#include "model/count_rules.h"
#include "engine/pass_support.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/swap_check.h"
#include "model/count_limits.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <vector>

namespace ros {

namespace {

const QString kRule = QStringLiteral("------------------------------------------------");

inline qint32 kindNoAt(const Problem& p, int pos) { return static_cast<qint32>(cellInt(p.Type_Table.get(pos, tcol::No))); }

// "　 回数:a 不足:a-c　　 m　ID:name"
QString memberLine(const Problem& p, int m, int a, int c)
{
    return QStringLiteral("　 回数:") + QString::number(a) + QStringLiteral(" 不足:") + QString::number(a - c) +
           QStringLiteral("　　") + (QStringLiteral(" ") + QString::number(m)).right(2) + QStringLiteral("　") +
           QString::number(MemberIdOf(p, m)) + QStringLiteral(":") + MemberNameOf(p, m) + kCrLf;
}

struct MinimumLine {
    qint32 s = 0;
    qint32 g = 0;
    int c = 0;
};

// The lines of 個人条件_勤務回数下限 up to the list's end. A line whose
// abbreviation names no kind is left out (it names no shift); a group or
// count that is no number raises RosError 13 (a creation run checks the
// lines before it starts).
std::vector<MinimumLine> minimumLines(const Problem& p)
{
    std::vector<MinimumLine> out;
    for (const MinimumCountLine& line : ReadMinimumCountLines(p.settings.個人条件_勤務回数下限)) {
        if (!line.groupOk || !line.countOk) throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。"));
        MinimumLine m;
        m.g = line.group;
        m.c = line.count;
        m.s = -1;  // the problem's own kinds
        for (int i = 1; i <= p.Type_Table.rowUpper() && m.s < 0; ++i)
            if (cellText(p.Type_Table(i, tcol::略称)) == line.abbr) m.s = static_cast<qint32>(cellInt(p.Type_Table(i, tcol::No)));
        if (m.s > 0 && kindOf(p.rules, m.s).pos > 0) out.push_back(m);
    }
    return out;
}

// The exchange protocol of the minimum repairs. The priority group is the
// check's last rule: an exchange that only it refuses passed every other
// rule, and it stands here, since a member short of a minimum could
// otherwise never give a priority shift away for the short one (a leader
// holding only the leaders' 日勤 besides fixed sequences would stay short
// for good). The minimum then keeps it: rule 140 refuses to take the shift
// back below it.
bool minimumExchange(const Problem& p, Roster& r, RunContext& c, int d, int a, int b, SwapKept kept)
{
    if (a == b) return false;
    qint32 reason = 0;
    if (!TrySwap(p, r, c, SwapMode::DayCounts, d, a, b, reason)) {
        if (reason % 1000 != swaprule::優先割り当て) return false;
        ExchangeCells(p, r, a, b, d);
    }
    ++c.exchanges;
    if (kept) kept(a, b, d);
    return true;
}

bool stopRequested(RunContext& c)
{
    YieldToEvents(c);
    return c.StopFlag;
}

}  // namespace

int 勤務回数下限値(const Problem& p, qint32 s)
{
    const int pos = s == 0 ? 0 : kindOf(p.rules, s).pos;
    if (pos <= 0) return 0;
    return static_cast<int>(cellInt(p.Type_Table.get(pos, tcol::回数下限)));
}

int 勤務回数集計(const Problem& p, const Roster& r, int m, qint32 s) { return メンバー勤務回数(p, r, m, s); }

namespace {

// The member furthest below the kind's minimum, the first row on ties;
// rows marked in passedOver (when given) are left out. 0 when none.
int mostShortMember(const Problem& p, const Roster& r, qint32 s, const std::vector<char>* passedOver)
{
    const int c = 勤務回数下限値(p, s);
    int best = 0, worst = 0;
    for (int m = 1; m <= p.Mem_Cnt; ++m) {
        if (passedOver && (*passedOver)[static_cast<size_t>(m)]) continue;
        const int gap = 勤務回数集計(p, r, m, s) - c;
        if (gap < worst) {
            worst = gap;
            best = m;
        }
    }
    return best;
}

}  // namespace

int 最大不足メンバー(const Problem& p, const Roster& r, qint32 s) { return mostShortMember(p, r, s, nullptr); }

QString 勤務回数下限不足(const Problem& p, const Roster& r)
{
    QString text;
    for (int pos = 1; pos <= p.Type_Cnt; ++pos) {
        const qint32 s = kindNoAt(p, pos);
        const int c = 勤務回数下限値(p, s);
        if (c <= 0) continue;
        QString lines;
        for (int m = 1; m <= p.Mem_Cnt; ++m) {
            const int a = 勤務回数集計(p, r, m, s);
            if (a < c) lines += memberLine(p, m, a, c);
        }
        if (!lines.isEmpty())
            text += QStringLiteral("勤務:") + QString::number(s) + QStringLiteral(" ") + KindNameOf(p, s) + kCrLf + lines + kCrLf;
    }
    return text;
}

QString 勤務回数下限Grp不足明細(const Problem& p, const Roster& r, qint32 id, qint32 s, int c)
{
    if (c <= 0) return QString();
    const int m = MemberIndexOfId(p, id);
    if (m < 1 || m > p.Mem_Cnt) return QString();
    const int a = 勤務回数集計(p, r, m, s);
    if (a >= c) return QString();
    return QStringLiteral("勤務:") + QString::number(s) + QStringLiteral(" ") + KindNameOf(p, s) + QStringLiteral("　回数下限：") +
           QString::number(c) + kCrLf + memberLine(p, m, a, c) + kRule + kCrLf;
}

QString 勤務回数下限Grp不足(const Problem& p, const Roster& r)
{
    QString text;
    for (const MinimumLine& line : minimumLines(p)) {
        // Each line measures the members of its own group only, as the
        // per-member minimum reads it.
        NumberCollection members;
        GetGroupMembers(p, line.g, members);
        for (qint32 id : members.items()) {
            const QString t = 勤務回数下限Grp不足明細(p, r, id, line.s, line.c);
            if (!t.isEmpty()) text += t + kCrLf;
        }
    }
    return text;
}

bool 勤務回数下限調整処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept)
{
    // Members for whom a whole scan found no exchange, per kind: the roster
    // did not change for them, so a further scan would end the same way.
    // The next most short member is served instead of giving the kind up
    // while others could still be helped.
    // A stop request (polled once per scanned day, as the group repair
    // polls) ends the pass with the exchanges made so far kept.
    std::vector<char> passedOver(static_cast<size_t>(p.Mem_Cnt) + 1, 0);
    for (int pos = 1; pos <= p.Type_Cnt && !c.StopFlag; ++pos) {
        const qint32 s = kindNoAt(p, pos);
        const int floor = 勤務回数下限値(p, s);
        if (floor <= 0) continue;
        std::fill(passedOver.begin(), passedOver.end(), 0);
        for (int cycle = 1; cycle <= p.Mem_Cnt && !c.StopFlag; ++cycle) {
            const int d = mostShortMember(p, r, s, &passedOver);
            if (d == 0) break;
            bool stood = false;
            for (int day = 1; day <= p.Day_Cnt && !stood; ++day) {
                if (stopRequested(c)) break;
                const qint32 own = r.Time_Table(d, day);
                // The short member takes the shift only in place of another
                // work shift: a day off never becomes the shift.
                if (own == s || own == 0 || !isWork(p.rules, own)) continue;
                for (int k = 1; k <= p.Mem_Cnt; ++k) {
                    if (k == d || r.Time_Table(k, day) != s) continue;
                    if (メンバー勤務回数(p, r, k, s) <= floor) continue;
                    if (minimumExchange(p, r, c, day, d, k, kept)) {
                        stood = true;
                        break;
                    }
                }
            }
            if (!stood && !c.StopFlag) passedOver[static_cast<size_t>(d)] = 1;
        }
        if (c.StopFlag) break;
        if (最大不足メンバー(p, r, s) != 0) return true;
    }
    return false;
}

bool 勤務回数下限Grp調整処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept)
{
    bool found = false;
    std::vector<int> minimum(static_cast<size_t>(p.Mem_Cnt) + 1, 0);
    for (int pos = 1; pos <= p.Type_Cnt && !c.StopFlag; ++pos) {
        const qint32 s = kindNoAt(p, pos);
        for (int m = 1; m <= p.Mem_Cnt; ++m) minimum[static_cast<size_t>(m)] = 勤務回数下限取得(p, s, MemberIdOf(p, m));
        for (int m = 1; m <= p.Mem_Cnt && !c.StopFlag; ++m) {
            const int need = minimum[static_cast<size_t>(m)];
            if (メンバー勤務回数(p, r, m, s) >= need) continue;
            found = true;
            bool reached = false;
            for (int day = 1; day <= p.Day_Cnt && !reached && !c.StopFlag; ++day) {
                const qint32 own = r.Time_Table(m, day);
                if (own == s || own == 0 || !isWork(p.rules, own)) continue;
                for (int k = 1; k <= p.Mem_Cnt; ++k) {
                    if (stopRequested(c)) break;
                    if (k == m || r.Time_Table(k, day) != s) continue;
                    if (メンバー勤務回数(p, r, k, s) <= minimum[static_cast<size_t>(k)]) continue;
                    if (minimumExchange(p, r, c, day, m, k, kept)) {
                        reached = メンバー勤務回数(p, r, m, s) >= need;
                        break;
                    }
                }
            }
        }
    }
    return found;
}

// --- the drivers

void ShowMinimumRepairResult(RunHost& host, const QString& text)
{
    if (!text.isEmpty())
        host.ask(text, btn::OkOnly, QStringLiteral("異常終了"));
    else
        host.ask(QStringLiteral("調整完了！"), btn::OkOnly, QStringLiteral("正常終了"));
}

QString 勤務回数下限調整(const Problem& p, Roster& r, RunContext& c, RunHost& host, bool show)
{
    QString text = 勤務回数下限不足(p, r);
    if (!text.isEmpty()) {
        host.notice(QStringLiteral("勤務回数下限調整中・・・・"));
        host.setSpeedMode(true);
        勤務回数下限調整処理(p, r, c);
        // The whole period is past the loop's own last day (0): only its
        // start-of-loop steps run.
        optimiser(c).OptimizeLoop(p, r, c, host, 1, 0, false, 0);
        host.setSpeedMode(false);
        host.notice(QString());
        text = 勤務回数下限不足(p, r);
    }
    if (show) ShowMinimumRepairResult(host, text);
    return text;
}

QString 勤務回数下限Grp調整(const Problem& p, Roster& r, RunContext& c, RunHost& host, bool show)
{
    QString text = 勤務回数下限Grp不足(p, r);
    if (!text.isEmpty()) {
        const int tries = p.minimumGroupTries;
        for (int i = 1; i <= tries && !c.StopFlag; ++i) {
            host.notice(QStringLiteral("勤務回数下限_Grp 調整中・・・・") + QString::number(i) + QStringLiteral("/") +
                        QString::number(tries));
            勤務回数下限Grp調整処理(p, r, c);
            if (勤務回数下限Grp不足(p, r).isEmpty()) break;
            ShakeAndLevel(p, r, c, host);
        }
        host.showRoster(p, r, 1, p.Day_Cnt);
        host.notice(QString());
        text = 勤務回数下限Grp不足(p, r);
    }
    if (show) ShowMinimumRepairResult(host, text);
    return text;
}

}  // namespace ros
