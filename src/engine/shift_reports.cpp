// The report texts of the shift reports and the exchange list's lines; the
// menu commands that ask for them and show them, and the member-pair counts
// of the loaded model, are in sheet_runs/loaded_reports.cpp.
#include "engine/shift_reports.h"

#include "engine/report_text.h"
#include "engine/swap_check.h"
#include "engine/warnings.h"
#include "model/assignment_check.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "platform/os/jdate.h"
#include "platform/os/value_utils.h"

#include <algorithm>
#include <cmath>

namespace ros {

using report_text::idText;
using report_text::rightOf;

namespace {

// One character per weekday, Sunday first, so weekday w in 1..7 sits at index w - 1.
const QString kWeekdays = QStringLiteral("日月火水木金土");

}  // namespace

QString HalfWidthAnswer(const QString& answer)
{
    // NFKC turns full-width digits and letters into ASCII, so a typed "１２" reads as "12".
    // Half-width katakana goes the other way and becomes full-width.
    return answer.normalized(QString::NormalizationForm_KC).trimmed();
}

QString WeeklyWorkSurveyText(const Problem& p, const Roster& r, qint32 k, int b, int ng)
{
    // A weekday outside 1..7 falls back to Sunday, which also keeps the index b - 1 below inside
    // kWeekdays.
    if (b < 1 || b > 7) b = 1;
    QString text = QStringLiteral("勤務 ") + QString::number(k) + QLatin1Char(':') +
                   (k == 0 ? QStringLiteral("全勤務") : ShiftAbbr(p, k)) + QStringLiteral("  基点曜日 ") + QString::number(b) +
                   QLatin1Char(':') + kWeekdays.mid(b - 1, 1) + QStringLiteral("　NG長:") + QString::number(ng) +
                   QStringLiteral("日「'」記号付加") + kCrLf + kCrLf;
    // Both heading lines start with five blanks to match the five-character member label of the
    // rows. Each day then takes three columns; a weekday is one blank plus a full-width character,
    // which fills two. The dashed rule follows from this: 28 days give 28 * 3 + 5 = 89.
    QString days = QStringLiteral("     "), weekdays = QStringLiteral("     ");
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        days += rightOf(QStringLiteral("   ") + QString::number(DayOfMonthOf(p, d)), 3);
        weekdays += QLatin1Char(' ') + kWeekdays.mid(WeekdayOfDay(p, d) - 1, 1);
    }
    text += days + kCrLf + weekdays + kCrLf + QString(p.Day_Cnt * 3 + 5, QLatin1Char('-')) + kCrLf;
    for (int m = 1; m <= p.Mem_Rows; ++m) {
        text += rightOf(QStringLiteral("    ") + idText(p, m), 5);
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            // The mark is joined to the number before padding, so a marked count keeps the
            // three-column grid. With ng 5 a count of 5 is already marked and 4 is not; the test
            // ng > 0 keeps ng 0 from marking every cell.
            const int c = WeeklyCount(p, r, m, d, b, k, -1);
            text += BlanksInFrontB((ng > 0 && c >= ng ? QStringLiteral("'") : QString()) + QString::number(c), 3);
        }
        text += kCrLf;
    }
    return text;
}

// Asks 勤務可能判定 about every listed kind on every day of the period. Row m is used as given, without
// a range check, so the caller must pass a valid member row.
QString 勤務日数調整可否一覧Text(const Problem& p, Roster& r, RunContext& c, int m, const std::vector<qint32>& kinds, bool all)
{
    QString text = QString::number(m) + QLatin1Char(':') + idText(p, m) + QLatin1Char(' ') + MemberNameOf(p, m) + kCrLf +
                   QString(47, QLatin1Char('-')) + kCrLf;
    for (int t = 1; t <= p.Day_Cnt; ++t) {
        QString lines;
        // Element 0 of kinds is never read; the shift numbers start at index 1, and a list with
        // fewer than two elements yields only the heading.
        for (size_t i = 1; i < kinds.size(); ++i) {
            const qint32 s = kinds[i];
            // An empty answer means the shift can be assigned (〇); any other text is the reason
            // printed after ×. Reasons that open with "(" are dropped unless all is set.
            const QString why = 勤務可能判定(p, r, c, m, s, t);
            if (why.startsWith(QLatin1Char('(')) && !all) continue;
            lines += QLatin1Char('\t') + BlanksInFrontB(QString::number(s), 2) + QLatin1Char(':') + BlanksAfterB(ShiftAbbr(p, s), 6) +
                     QLatin1Char(' ') + (why.isEmpty() ? QStringLiteral("〇 ") : QStringLiteral("× ") + why) + kCrLf;
        }
        // The date is written only once the day has a line, so days whose kinds were all filtered
        // out leave no bare heading.
        if (!lines.isEmpty()) text += jdate::format(DateOfDay(p, t), QStringLiteral("mm/dd(aaa)")) + kCrLf + lines;
    }
    return text;
}

// Tries each exchange on the roster itself: exchange, check, exchange back. TrySwap would not do
// here, because it leaves an accepted exchange standing.
QStringList ExchangeListLines(const Problem& p, Roster& r, RunContext& c, int m, bool restOnly, bool refused)
{
    QStringList out;
    if (m < 1 || m > p.Mem_Rows) return out;
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        for (int i = 1; i <= p.Mem_Rows; ++i) {
            if (i == m) continue;
            const qint32 sM = r.Time_Table(m, d), sI = r.Time_Table(i, d);
            // Equal cells are passed over, since exchanging them would change nothing.
            if (sM == sI) continue;
            // The product is positive when both numbers have the same sign: 3 and 5 give 15 and
            // are skipped, while 0 and 5 or -1 and 5 stay. It is taken in 64 bits so that it
            // cannot overflow.
            if (restOnly && static_cast<qint64>(sM) * sI > 0) continue;
            // The gap compares how far each member is from the planned days, and is taken before
            // the exchange. Two days short against one day over gives |2 - (-1)| = 3.
            const float gapM = PlannedDaysOf(p, c, m) - static_cast<float>(CountWorkDays(p, r, m));
            const float gapI = PlannedDaysOf(p, c, i) - static_cast<float>(CountWorkDays(p, r, i));
            const double gap = std::fabs(static_cast<double>(gapM - gapI));
            // The check judges the roster after the exchange, so the cells are exchanged first.
            // The second call undoes it and must stay ahead of the continue below, or a refused
            // pair would remain exchanged.
            ExchangeCells(p, r, m, i, d);
            qint32 reason = 0;
            const bool allowed = 入替可否判定(p, r, c, SwapMode::DayCounts, d, m, i, reason) == 0;
            ExchangeCells(p, r, m, i, d);
            if (!allowed && !refused) continue;
            QString block;
            if (allowed) {
                block = QString(50, QLatin1Char(' '));
            } else {
                qint32 code = 0, second = 0, first = 0;
                const QString name = 理由コード名称(p, reason, code, second, first);
                // The rows are taken from the reason code itself, because 理由コード名称 hands back
                // member IDs. 3002010 splits into second row 3, first row 2 and rule 10. As m was
                // passed as the first side, firstRow is m or 0 and secondRow is i or 0.
                const int secondRow = reason / 1000000, firstRow = (reason / 1000) % 1000;
                block = BlanksAfterB(BlanksInFrontB(secondRow == 0 ? QString() : QString::number(secondRow), 2) +
                                         QLatin1Char(',') +
                                         BlanksAfterB(firstRow == 0 ? QString() : QString::number(firstRow), 2) +
                                         QLatin1Char(' ') + BlanksInFrontB(QString::number(code), 3) + QLatin1Char(':') + name,
                                     50);
            }
            // Nine fields, with the eighth left empty. The first is the day of the month for
            // display, the last the day index within the period; the two differ when the period
            // does not begin on the 1st. Shifts are those from before the exchange.
            const QStringList fields{BlanksInFrontB(QString::number(p.rules.dayOfMonth[static_cast<size_t>(d)]), 3) +
                                         QStringLiteral("日"),
                                     QString::number(sM) + QLatin1Char(':') + ShiftAbbr(p, sM),
                                     allowed ? QStringLiteral("<==>") : QStringLiteral("<…>"),
                                     BlanksInFrontB(QString::number(i), 3) + QLatin1Char(':') + QString::number(MemberIdOf(p, i)),
                                     QString::number(sI) + QLatin1Char(':') + ShiftAbbr(p, sI),
                                     NonZeroOrEmpty(Value(gap)),
                                     block,
                                     QString(),
                                     QString::number(d)};
            out << fields.join(QLatin1Char('\t'));
        }
    }
    return out;
}

}  // namespace ros
