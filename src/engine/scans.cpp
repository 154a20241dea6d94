/*
 * Searches a roster for overlong work and rest runs, rule violations and unmet next-day patterns.
 * The two run scans only read the roster and fill a list they first empty. The other two return
 * text lines, ordered by day and then member, and ask 勤務可能判定 about a cell they have emptied for
 * the moment. They therefore need a writable roster, and put the cell back before moving on.
 */
#include "engine/scans.h"

#include "common/text_utils.h"
#include "model/assignment_check.h"
#include "model/creation_conditions.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/os/jdate.h"

namespace ros {

namespace {

const QString kDateFormat = QStringLiteral("yyyy/mm/dd");
const QChar kWideSpace(0x3000);

QString abbrOf(const Problem& p, qint32 n)
{
    // A shift without a position in the type table gets its abbreviation from ShiftAbbr instead.
    const int pos = kindOf(p.rules, n).pos;
    return pos > 0 ? cellText(p.Type_Table.get(pos, tcol::略称)) : ShiftAbbr(p, n);
}

// "yyyy/mm/dd　 m: ID    　name          " of member m on day d.
QString lineHead(const Problem& p, int m, int d)
{
    return jdate::format(DateOfDay(p, d), kDateFormat) + kWideSpace + PadLeftB(QString::number(m), 2) +
           QStringLiteral(": ") + PadRightB(QString::number(MemberIdOf(p, m)), 6) + kWideSpace +
           PadRightB(MemberNameOf(p, m), 14);
}

}  // namespace

// Counts days in j from start day a. With a limit of 5, work on days 3 to 8 gives {m, 6, 3}; a run
// of exactly 5 is not listed. A run whose days are all reserved is left out, since one unreserved
// day is required.
int ConsecutiveWorkScan(const Problem& p, const Roster& r, std::vector<WorkRunEntry>& list)
{
    const int limit = p.settings.連続勤務日数上限;
    list.clear();
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        int j = 0, a = 0;
        bool unreserved = false;
        for (int k = 1; k <= p.Day_Cnt; ++k) {
            if (isWork(p.rules, r.Time_Table.get(m, k, 0))) {
                if (a == 0) a = k;
                ++j;
                if (r.Reserve_Table.get(m, k, 0) == 0) unreserved = true;
            } else {
                if (j > limit && unreserved) list.push_back({m, j, a});
                j = 0;
                a = 0;
                unreserved = false;
            }
        }
        // A run that reaches the last day meets no closing day in the loop, so it is tested here.
        if (a != 0 && j > limit && unreserved) list.push_back({m, j, a});
    }
    return static_cast<int>(list.size());
}

int ConsecutiveOffScan(const Problem& p, const Roster& r, std::vector<OffRunEntry>& list)
{
    const int limit = p.settings.連続休み日数上限;
    list.clear();
    auto append = [&](int m, int j, int a) {
        list.push_back({QString::number(m) + QLatin1Char(':') + QString::number(MemberIdOf(p, m)) + kWideSpace +
                             MemberNameOf(p, m),
                         j, a, m});
    };
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        int j = 0, a = 0;
        for (int k = 1; k <= p.Day_Cnt; ++k) {
            const qint32 c = r.Time_Table.get(m, k, 0);
            if (isRest(p.rules, c)) {
                // A rest run opens on a cell of 0; other rest shifts extend it but cannot start
                // it. A non-zero rest shift on day 1 followed by zeros on days 2 and 3 gives
                // length 2 from day 2.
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

QString RuleViolationScan(const Problem& p, Roster& r, RunContext& c, int& toDay, int& fromDay)
{
    // The whole period runs through its last day.
    int last = toDay - 1;
    if (toDay == -1) {
        toDay = p.Day_Cnt;
        last = p.Day_Cnt;
    }
    fromDay = std::max(1, fromDay);
    last = std::min(last, p.Day_Cnt);
    QString text;
    for (int d = fromDay; d <= last; ++d) {
        for (int m = 1; m <= p.Mem_Rows; ++m) {
            const qint32 s = r.Time_Table.get(m, d, 0);
            // Emptied so that the shift is judged as a new assignment, not against itself.
            r.Time_Table.set(m, d, 0);
            const QString why = 勤務可能判定(p, r, c, m, s, d, 0, 1);
            r.Time_Table.set(m, d, s);
            // An empty answer means no objection. Answers containing either of these two phrases
            // are dropped whole.
            if (!why.isEmpty() && !why.contains(QStringLiteral("連続必須")) && !why.contains(QStringLiteral("予約済")))
                text += lineHead(p, m, d) + QStringLiteral(": ") + why + kCrLf;
        }
    }
    return text;
}

QString HissuPatternScan(const Problem& p, Roster& r, RunContext& c, bool evenWhereForbidden)
{
    const RuleTables& rt = p.rules;
    QString text;
    // Day 0 joins in when initial values are used, so a pattern begun before the period is checked
    // on day 1. The loop ends one day early because it looks at day i + 1.
    const int first = p.Sw_初期値使用 ? 0 : 1;
    for (int i = first; i <= p.Day_Cnt - 1; ++i) {
        for (int m = 1; m <= p.Mem_Rows; ++m) {
            const qint32 b = r.Time_Table.get(m, i, 0);
            if (b <= 0) continue;
            for (int k = 1; k <= p.Hissu_Cnt && static_cast<size_t>(k) < rt.hissu.size(); ++k) {
                const CompiledHissu& h = rt.hissu[static_cast<size_t>(k)];
                // A pattern whose group holds the member does not apply to it.
                if (static_cast<size_t>(m) < h.exempt.size() && h.exempt[static_cast<size_t>(m)]) continue;
                if (ShiftNoOfBit(h.d1) != b) continue;
                const qint32 second = ShiftNoOfBit(h.d2);
                const qint32 next = r.Time_Table.get(m, i + 1, 0);
                if (next == second) continue;
                // The required shift is tried in the emptied next-day cell to learn what stands
                // against it; that reason ends the line. One member and day can yield several
                // lines, one per unmet pattern.
                r.Time_Table.set(m, i + 1, 0);
                const QString why = 勤務可能判定(p, r, c, m, second, i + 1, 0, 1);
                r.Time_Table.set(m, i + 1, next);
                // Unless evenWhereForbidden is set, a follow-up ruled out by a forbidden pattern
                // is not reported.
                if (evenWhereForbidden || !why.contains(QStringLiteral("禁止パターン")))
                    text += lineHead(p, m, i + 1) + QStringLiteral(":「") + abbrOf(p, b) + QStringLiteral("」の翌日「") +
                            abbrOf(p, second) + QStringLiteral("」なし - ") + why + kCrLf;
            }
        }
    }
    return text;
}

}  // namespace ros
