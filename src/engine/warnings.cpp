/*
 * Checks a roster for nine kinds of warning and builds the texts that show them. WarningSummary
 * runs the checks in a fixed order, treats a non-empty text or a non-zero scan result as a
 * warning, and returns one line per kind with the number of kinds hit. Two of those checks, the
 * staffing by shift and the required members by day, are written here; the others come from the
 * scans and the count and flex modules. Result lists go through replaceable hooks, held in one
 * file-wide pointer that falls back to built-in defaults.
 */
#include "engine/warnings.h"

#include "common/text_utils.h"
#include "common/not_built.h"
#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/scans.h"
#include "model/comb_rules.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rule_tables.h"
#include "platform/os/value_utils.h"
#include "platform/os/jdate.h"
#include "platform/os/vb.h"

#include <vector>

namespace ros {

namespace {

// Not owned. Null selects the defaults in resultLists, so whoever installs hooks must keep them
// alive until they are replaced or reset with null.
ResultListHooks* gLists = nullptr;

QString fullWidthDigits(int n)
{
    QString s = QString::number(n);
    // Only the digits move to the block at U+FF10, so 12 becomes "１２"; a minus sign would stay as
    // it is.
    for (QChar& ch : s)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ch = QChar(0xFF10 + (ch.unicode() - u'0'));
    return s;
}

// pos is the row in Type_Table, not the shift number; callers holding a shift number convert it
// through kindOf first.
QString kindText(const Problem& p, int pos, int col) { return cellText(p.Type_Table.get(pos, col)); }

}  // namespace

void ResultListHooks::ShowListResult(const QString&, const QStringList&) { NotBuiltOncePerRun(QStringLiteral("警告一覧")); }
void ResultListHooks::ShowExchangeList(const QString&, const QStringList&, bool)
{
    NotBuilt(QStringLiteral("入替可能判定リスト"));
}

ResultListHooks& resultLists()
{
    // Static, so the returned reference stays valid after the call when no hooks are installed.
    static ResultListHooks defaults;
    return gLists ? *gLists : defaults;
}
void setResultLists(ResultListHooks* h) { gLists = h; }

QString 要員確保状況(const Problem& p, const Roster& r)
{
    QString result;
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        QString lines;
        for (int t = 1; t <= p.Type_Cnt; ++t) {
            const qint32 s = static_cast<qint32>(cellInt(p.Type_Table.get(t, tcol::No)));
            // t is the table row and s the shift number found there. Require_Table is read by row
            // and Time_Table holds shift numbers, so the two must not be mixed up.
            if (isRest(p.rules, s)) continue;
            const int required = p.Require_Table.get(t, d, 0);
            int secured = 0;
            for (int m = 1; m <= p.Mem_Rows; ++m)
                if (r.Time_Table.get(m, d, 0) == s) ++secured;
            // A kind without a requirement always passes, as secured is at least 0. Each kind
            // stands alone: a surplus in one does not make up for a shortage in another. One
            // secured of two required prints as "( 1/2 )".
            if (secured >= required) continue;
            lines += QStringLiteral("   ") + BlanksInFrontB(QString::number(s), 2) + QLatin1Char(':') +
                     BlanksAfterB(kindText(p, t, tcol::略称), 4) + QLatin1Char('(') +
                     BlanksInFrontB(QString::number(secured), 2) + QLatin1Char('/') +
                     BlanksAfterB(QString::number(required), 2) + QLatin1Char(')') + kCrLf;
        }
        if (!lines.isEmpty())
            result += jdate::format(DateOfDay(p, d), QStringLiteral("mm/dd")) + QStringLiteral("   (確保/要求)") + kCrLf + lines;
    }
    return result;
}
QString DayStaffingReport(const Problem& p, const Roster& r)
{
    QString result;
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        QString detail;
        // A non-zero answer means the day is in order. Otherwise detail holds comma-separated
        // fields, used here as condition number, shift, required count, flag and secured count.
        // Each day gives at most one line.
        if (必須メンバー判定(p, r, d, detail) != 0) continue;
        const QStringList f = detail.split(QLatin1Char(','));
        // A field absent from a short detail reads as empty, so the numeric ones become 0 instead
        // of indexing past the list.
        auto field = [&](int i) { return i < f.size() ? f[i] : QString(); };
        const int n = vb::ValLong(field(0));
        const qint32 s = vb::ValLong(field(1));
        // Personal and group conditions share one numbering: up to 5 is a personal condition, and
        // from 6 on the group number is n - 5, so 7 is shown as group condition 2.
        const QString label = n <= 5 ? QStringLiteral("個人条件No=") + BlanksInFrontB(QString::number(n), 2)
                                     : QStringLiteral("Grp条件No =") + BlanksInFrontB(QString::number(n - 5), 2);
        const int pos = kindOf(p.rules, s).pos;
        // Shift 0 gets a blank name, and a number with no row in the kind table shows "-1", which
        // avoids a table read at an invalid position.
        const QString name = s == 0 ? QString() : pos <= 0 ? QStringLiteral("-1") : kindText(p, pos, tcol::勤務名);
        result += jdate::format(DateOfDay(p, d), QStringLiteral("yyyy/mm/dd")) + QLatin1Char(' ') + label +
                  QStringLiteral("：勤務=") + BlanksInFrontB(QString::number(s), 2) + QLatin1Char(' ') + BlanksAfterB(name, 8) +
                  QStringLiteral("：確保=") + BlanksAfterB(field(4).isEmpty() ? QStringLiteral("0") : field(4), 2) +
                  QStringLiteral(" 必要=") + BlanksAfterB(field(2), 2) +
                  (vb::Val(field(3)) == 1 ? QStringLiteral(" 非厳守:オン") : QString()) + kCrLf;
    }
    return result;
}

// Counts the days on which rows r1 and r2 both hold shift s, as if member a held x on day d. The
// roster is not changed, so a placement can be weighed before it is made; d = -1 counts the roster
// as it stands.
int 同一勤務日数(const Problem& p, const Roster& r, qint32 s, int r1, int r2, int d, int a, qint32 x)
{
    int n = 0;
    for (int i = 1; i <= p.Day_Cnt; ++i) {
        const qint32 c1 = r.Time_Table.get(r1, i, 0), c2 = r.Time_Table.get(r2, i, 0);
        if (d == -1 || i != d || (a != r1 && a != r2)) {
            // A day without the assumption, or an assumption about a third
            // member, counts from the roster.
            if (c1 == s && c2 == s) ++n;
            continue;
        }
        // On the assumed day a's real cell is ignored. With s = 3, a = r1 and x = 3, the day
        // counts when r2 holds 3, whatever r1 has there; with x = 5 it cannot count.
        if (x != s) continue;
        if ((a == r1 && c2 == s) || (a == r2 && c1 == s)) ++n;
    }
    return n;
}
QString WarningSummary(const Problem& p, Roster& r, RunContext& c, int& count, void (*progress)(int n))
{
    // Label n - 1 belongs to case n of the switch below, so a new check needs its label, its case
    // and the loop bound changed together.
    static const char* const labels[] = {"要員確保状況", "勤務回数下限", "回数下限_Grp", "連続勤務上限", "連続休み上限",
                                         "連続勤務禁止パターン", "連続勤務必須パターン", "メンバー組み合わせ必須",
                                         "フレックス割当"};
    const QString mark = QStringLiteral("▲");
    QString text;
    count = 0;
    for (int n = 1; n <= 9; ++n) {
        bool found = false;
        switch (n) {
        case 1: found = !要員確保状況(p, r).isEmpty(); break;
        case 2: found = !勤務回数下限不足(p, r).isEmpty(); break;
        case 3: found = !勤務回数下限Grp不足(p, r).isEmpty(); break;
        case 4: {
            std::vector<WorkRunEntry> list;
            found = ConsecutiveWorkScan(p, r, list) != 0;
            break;
        }
        case 5: {
            std::vector<OffRunEntry> list;
            found = ConsecutiveOffScan(p, r, list) != 0;
            break;
        }
        case 6: {
            // Both limits are written back by the scan, so they have to be variables set anew for
            // each run; to = -1 asks for the whole period.
            int to = -1, from = -1;
            found = !RuleViolationScan(p, r, c, to, from).isEmpty();
            break;
        }
        case 7: found = !HissuPatternScan(p, r, c).isEmpty(); break;
        case 8: found = !DayStaffingReport(p, r).isEmpty(); break;
        case 9: found = !フレックス割当チェック(p, r).isEmpty(); break;
        default: break;
        }
        // count is the number of warning kinds, not of single findings: ten understaffed days
        // still add one.
        if (found) ++count;
        // An unmarked line still begins with the TAB, so the label is in the second field either
        // way.
        text += (found ? mark : QString()) + QLatin1Char('\t') + QString::fromUtf8(labels[n - 1]) + kCrLf;
        if (progress) progress(n);
    }
    return text;
}

// Takes the count that WarningSummary gives out; 3 yields "３ 個の警告発生！" followed by the hint line.
QString WarningDescription(int count)
{
    if (count == 0) return QStringLiteral("警告は発生していません。");
    return fullWidthDigits(count) + QStringLiteral(" 個の警告発生！") + kCrLf + QStringLiteral("　　▲の項目クリックで詳細を表示");
}

}  // namespace ros
