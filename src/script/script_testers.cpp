/*
 * Builds and reads the texts the two tester windows work with, without touching a widget. Picker
 * entries come from the model and carry their number before a colon, so EntryNumber can turn a
 * choice back into a number and FollowRosterCell can find a roster cell's entries by searching for
 * the same text. The feasibility report is a heading followed by member lines whose answers come
 * from the assignment check. Model and settings are read at call time, so they have to be loaded
 * first.
 */
#include "script/script_testers.h"

#include "common/text_utils.h"
#include "common/regexp.h"
#include "model/assignment_check.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"

namespace ros {

namespace {

// The single format for numbered entries. FollowRosterCell looks entries up by exact match, so the
// list builders and the search must both go through here.
QString entryOf(qint32 number, const QString& text) { return QString::number(number) + QStringLiteral(":\t") + text; }

// A whole number from a cell value; nothing for Empty, text and fractions.
std::optional<int> wholeNumber(const Value& v)
{
    if (!v.isNumeric()) return std::nullopt;
    const double x = v.toReal();
    // 3.5 truncates to 3, differs from itself and gives nothing. The limits of one thousand
    // million either way keep the last cast inside int.
    if (x != static_cast<double>(static_cast<qint64>(x)) || x < -1e9 || x > 1e9) return std::nullopt;
    return static_cast<int>(x);
}

}  // namespace

QStringList TesterMemberEntries(const QString& first)
{
    QStringList l{first};
    for (int m = 1; m <= gModel.Mem_Rows; ++m) l << entryOf(MemberIdOf(m), MemberNameOf(m));
    return l;
}

QStringList TesterDayEntries()
{
    QStringList l;
    for (int d = 1; d <= gModel.Day_Cnt; ++d) l << QString::number(DayOfMonthOf(d));
    return l;
}

QStringList TesterShiftEntries()
{
    QStringList l{entryOf(0, gSettings.休み記号)};
    for (int k = 1; k <= gModel.Type_Cnt; ++k) l << entryOf(ShiftNoAt(k), ShiftAbbr(ShiftNoAt(k)));
    return l;
}

qint32 EntryNumber(const QString& entry)
{
    const qsizetype colon = entry.indexOf(u':');
    bool ok = false;
    // "12:\tname" gives 12. An entry without a colon is converted whole, so the day entry "15"
    // gives 15, while "*" fails to convert and gives 0.
    const qint32 n = (colon < 0 ? entry : entry.left(colon)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

std::optional<FollowedCell> FollowRosterCell(const Value& row, const Value& col, const QString& cellText,
                                             const QStringList& memberEntries, const QStringList& shiftEntries)
{
    const std::optional<int> r = wholeNumber(row), c = wholeNumber(col);
    if (!r || !c || *r < 1 || *r > gModel.Mem_Rows || *c < 1 || *c > gModel.Day_Cnt) return std::nullopt;
    FollowedCell f;
    f.cellText = cellText;
    // indexOf gives -1 for a missing entry; qMax turns that into 0, the first entry.
    f.memberEntry = static_cast<int>(qMax<qsizetype>(0, memberEntries.indexOf(entryOf(MemberIdOf(*r), MemberNameOf(*r)))));
    f.dayEntry = *c - 1;
    const qint32 no = ShiftNoOfAbbr(cellText);
    // A text that is no shift's abbreviation has number 0 and is searched for as the rest entry,
    // not under its own text.
    const QString want = no != 0 ? entryOf(no, cellText) : entryOf(0, gSettings.休み記号);
    f.shiftEntry = static_cast<int>(qMax<qsizetype>(0, shiftEntries.indexOf(want)));
    return f;
}

TypedCall ParseTypedCall(const QString& input)
{
    const QString text = input.trimmed();
    TypedCall t;
    // "翌日勤務(1)" splits into the name "翌日勤務" and, below, the argument text "1".
    t.name = RegExpFirst(text, QStringLiteral("^(.+)?\\("));
    if (t.name.isEmpty()) return t;
    t.ok = true;
    t.args = RegExpFirst(text, QStringLiteral("\\((.+)?\\)$"));
    return t;
}

QString 全角幅調整(const QString& name, int width)
{
    // A full-width character takes two columns: a name of 4 characters in a width of 16 gets 16 -
    // 8 = 8 blanks.
    const qsizetype n = width - 2 * name.size();
    return n > 0 ? QString(n, u' ') : QString();
}

QString FeasibilityLine(qint32 id, const QString& name, int width, const QString& answer)
{
    return (QStringLiteral("    ") + QString::number(id)).right(4) + u':' + name + 全角幅調整(name, width) +
           QStringLiteral(" - ") + answer;
}

QString FeasibilityHeading(const QString& dayText, qint32 shift)
{
    QString h = dayText + QStringLiteral("日 ");
    if (shift == 0)
        h += u'(' + gSettings.休み記号 + u')';
    else
        h += u'(' + ShiftAbbr(shift) + QStringLiteral("):") + ShiftNameOf(shift);
    h += QStringLiteral(" の勤務可否判定");
    return h + kCrLf + QString(47, u'-') + kCrLf + QStringLiteral("　- (x:y):割り当て済み") + kCrLf +
           QStringLiteral("　") + QString(45, u'-') + kCrLf;
}

QString FeasibilityAnswer(int m, qint32 shift, int day, const QString& allowText)
{
    const QString a = 勤務可能判定(m, shift, day, 0, 0);
    return a.isEmpty() ? allowText : a;
}

QString FeasibilityReport(const QString& dayText, qint32 shift, int day, int m)
{
    QString out = FeasibilityHeading(dayText, shift);
    // A single line ends without a line break; in the list for everybody each line ends with one.
    if (m >= 1)
        return out + FeasibilityLine(MemberIdOf(m), MemberNameOf(m), 16,
                                     FeasibilityAnswer(m, shift, day, QStringLiteral("割り当て可")));
    for (int k = 1; k <= gModel.Mem_Cnt; ++k)
        out += FeasibilityLine(MemberIdOf(k), MemberNameOf(k), 24, FeasibilityAnswer(k, shift, day, QStringLiteral("割当可"))) +
               kCrLf;
    return out;
}

}  // namespace ros
