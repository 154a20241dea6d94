/*
 * Judges a roster against count limits, flexible-staff conditions and priority groups without
 * changing it. The explicit forms take a problem and roster and hold the logic; the short forms
 * pass in the loaded model. Upper-count tests go through one day counter, while lower counts are
 * parsed from the setting text on each call. The two exchange tests expect the cells of a and b to
 * be swapped already, so each member's cell shows what the other held before.
 */
#include "engine/count_rules.h"

#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"

#include <QStringList>

#include <array>

namespace ros {

namespace {

// Accepts both LF and CRLF endings. Text ending in a line break yields a final empty entry, so
// callers must cope with empty lines.
QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

// A field read as a whole number, as the runtime's CInt reads a text:
// a number (blanks around it allowed), else a type mismatch.
int wholeNumber(const QString& field)
{
    // The whole field must parse: "3" and " 3 " pass, while an empty field or "3x" raises.
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok) throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。"));
    return vb::CInt(v);
}

inline qint32 groupOf(const QString& cellText) { return static_cast<qint32>(vb::Val(cellText)); }

// ShiftNoOfAbbr on the problem's kinds and rest symbol.
qint32 abbrNo(const Problem& p, const QString& abbr)
{
    // An empty abbreviation counts as rest, shift 0; -1 at the end means no kind matched, so it
    // equals no real shift number.
    if (abbr.isEmpty() || abbr == p.settings.休み記号) return 0;
    if (abbr == QLatin1String("??")) return 200;
    if (abbr == QLatin1String("*")) return 999;
    for (int i = 1; i <= p.Type_Table.rowUpper(); ++i)
        if (cellText(p.Type_Table(i, tcol::略称)) == abbr) return static_cast<qint32>(cellInt(p.Type_Table(i, tcol::No)));
    return -1;
}

// The table position of a shift number in the problem (ShiftPosOf).
inline int kindPos(const Problem& p, qint32 s) { return s == 0 ? 0 : kindOf(p.rules, s).pos; }

}  // namespace

bool 回数上限超過判定(const Problem& p, const Roster& r, int m, qint32 s, int x)
{
    const qint32 upper = kindOf(p.rules, s).upper;
    if (upper <= 0) return false;
    // Day x is left out because it is the day about to receive s. With an upper count of 5, five
    // other days already refuse it and four still allow it.
    return メンバー勤務回数_除外日(p, r, m, s, x) >= upper;
}
bool 回数上限超過判定(int m, qint32 s, int x) { return 回数上限超過判定(CurrentProblem(), CurrentRoster(), m, s, x); }

int メンバー勤務回数_除外日(const Problem& p, const Roster& r, int m, qint32 s, int x)
{
    // A row outside the roster counts as zero instead of reading past the table.
    if (m < 0 || m > r.Time_Table.rowUpper()) return 0;
    const qint32* row = r.Time_Table.row(m);
    const int last = p.Day_Cnt < r.Time_Table.colUpper() ? p.Day_Cnt : r.Time_Table.colUpper();
    int n = 0;
    for (int i = 1; i <= last; ++i)
        if (i != x && row[i] == s) ++n;
    return n;
}
int メンバー勤務回数_除外日(int m, qint32 s, int x) { return メンバー勤務回数_除外日(gModel, gModel, m, s, x); }

int メンバー勤務回数(const Problem& p, const Roster& r, int m, qint32 s) { return メンバー勤務回数_除外日(p, r, m, s, -1); }
int メンバー勤務回数(int m, qint32 s) { return メンバー勤務回数_除外日(m, s, -1); }

int 勤務回数下限取得(const Problem& p, qint32 s, qint32 id)
{
    const int pos = kindPos(p, s);
    int result = static_cast<int>(cellInt(p.Type_Table.get(pos, tcol::回数下限)));
    for (const QString& line : splitLines(p.settings.個人条件_勤務回数下限)) {
        if (line.isEmpty()) break;
        QStringList f = line.split(QLatin1Char('\t'));
        while (f.size() < 3) f << QString();
        // A blank line or blank abbreviation ends the whole list, so lines after it have no
        // effect.
        if (f[0].isEmpty()) break;
        // Each line applies to its own group (and sub-groups) only.
        NumberCollection members;
        // Both numbers are converted before the kind is compared, so a malformed or short line
        // raises even when it concerns another shift.
        GetGroupMembers(p, wholeNumber(f[1]), members);
        const int count = wholeNumber(f[2]);
        if (abbrNo(p, f[0]) == s && members.hasKey(id)) result = count;
    }
    return result;
}
int 勤務回数下限取得(qint32 s, qint32 id) { return 勤務回数下限取得(LoadedProblem(), s, id); }

int フレックス条件表作成(FlexTable& t, int k)
{
    if (k == -1) {
        int n = 0;
        for (const QString& text : gSettings.個人条件_フレックス要員)
            if (vb::Val(text) != 0) ++n;
        return n;
    }
    t.redim(7, 31);
    // An unknown condition number still returns 7, with no condition text loaded.
    if (k < 0 || k > 2) return 7;
    const QStringList lines = splitLines(gSettings.個人条件_フレックス要員[static_cast<size_t>(k)]);
    for (int i = 0; i < lines.size() && i <= 7; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size() && j <= 31; ++j) t(i, j) = fields[j];
    }
    return 7;
}

bool フレックス勤務一致判定(int m, int d, const FlexTable& t)
{
    const qint32 cell = gModel.Time_Table.get(m, d, 0);
    for (int a = 1; a <= 5; ++a) {
        const QString v = t.get(a, d - 1);
        // The empty test matters: Val of an empty text is 0 and would match an empty cell.
        if (!v.isEmpty() && vb::Val(v) == static_cast<double>(cell)) return true;
    }
    return false;
}

bool フレックス違反判定(const Problem& p, const Roster& r, int d, int a, int b)
{
    if (d < 1) return false;
    const qint32 cellA = r.Time_Table.get(a, d, 0);
    const qint32 cellB = r.Time_Table.get(b, d, 0);
    for (const auto& days : p.rules.flex) {
        if (static_cast<size_t>(d) >= days.size()) continue;
        const RuleTables::FlexDay& f = days[static_cast<size_t>(d)];
        if (!f.active) continue;
        auto on = [&](qint32 cell) {
            for (size_t i = 1; i <= 5; ++i)
                if (f.set[i] && f.value[i] == static_cast<double>(cell)) return true;
            return false;
        };
        auto in = [&](int m) { return m >= 0 && static_cast<size_t>(m) < f.in.size() && f.in[static_cast<size_t>(m)]; };
        const bool inA = in(a), onA = on(cellA), inB = in(b), onB = on(cellB);
        // Example: a is in the group and b is not. If a now holds a shift outside the day's set
        // and b one inside it, the exchange took the flexible shift from the group. The second
        // half is the mirror case; two members both inside or both outside never break the
        // condition.
        if ((inA && !onA && !inB && onB) || (!inA && onA && inB && !onB)) return true;
    }
    return false;
}

bool 優先割当違反判定(const Problem& p, const Roster& r, int d, int a, int b)
{
    const RuleTables& k = p.rules;
    // Indexes priorityIn without a bounds check, so hasGroup has to be asked first for the same
    // shift.
    auto inGroupOf = [&](qint32 shift, int m) {
        const size_t pos = static_cast<size_t>(kindPos(p, shift));
        const auto& in = k.priorityIn[pos];
        return m >= 0 && static_cast<size_t>(m) < in.size() && in[static_cast<size_t>(m)];
    };
    auto hasGroup = [&](qint32 shift) {
        const size_t pos = static_cast<size_t>(kindPos(p, shift));
        return pos < k.hasPriority.size() && k.hasPriority[pos];
    };
    const qint32 nA = r.Time_Table.get(a, d, 0);
    const qint32 nB = r.Time_Table.get(b, d, 0);
    // b now holds nB, which a gave up: the exchange breaks the priority when a belongs to that
    // kind's group and b does not. The next line tests nA the other way round.
    if (hasGroup(nB) && inGroupOf(nB, a) && !inGroupOf(nB, b)) return true;
    if (hasGroup(nA) && inGroupOf(nA, b) && !inGroupOf(nA, a)) return true;
    return false;
}

// --- on the loaded model

bool フレックス違反判定(int d, int a, int b) { return フレックス違反判定(CurrentProblem(), CurrentRoster(), d, a, b); }

bool 優先割当違反判定(int d, int a, int b) { return 優先割当違反判定(CurrentProblem(), CurrentRoster(), d, a, b); }

}  // namespace ros
