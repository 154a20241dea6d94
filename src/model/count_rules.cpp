/*
 * Reads the minimum-count and flexible-staff setting texts, counts a member's shifts, and decides
 * whether an exchange breaks a flexible-staff or priority rule. Minimum-count lines go through one
 * parser, which marks unreadable fields instead of stopping. MinimumCountFaults turns those marks
 * into text, while 勤務回数下限取得 throws on them. The exchange checks read the compiled rule tables and
 * expect the roster to hold the shifts as they are after the swap.
 */
#include "model/count_rules.h"

#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/os/error.h"
#include "platform/os/message_text.h"
#include "platform/os/vb.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace ros {

namespace {

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // One trailing carriage return is dropped, so texts with CRLF and LF endings split alike and a
    // blank CRLF line is truly empty.
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

// A field read as a whole number, as the runtime's CInt reads a text: a
// finite number, blanks around it allowed.
bool wholeNumber(const QString& field, int& out)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    // Text such as "inf" can convert successfully, so finiteness is tested before the value goes
    // to CInt. On failure, out keeps its old value.
    if (!ok || !std::isfinite(v)) return false;
    out = vb::CInt(v);
    return true;
}

[[noreturn]] void typeMismatch() { throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。")); }

// ShiftNoOfAbbr on the problem's kinds and rest symbol.
qint32 abbrNo(const Problem& p, const QString& abbr)
{
    // The empty text and the rest symbol are settled before the table is searched, so a kind with
    // the same abbreviation is not reached.
    if (abbr.isEmpty() || abbr == p.settings.休み記号) return 0;
    if (abbr == QLatin1String("??")) return 200;
    if (abbr == QLatin1String("*")) return 999;
    // The first matching row wins if an abbreviation occurs twice. An unknown one gives -1.
    for (int i = 1; i <= p.Type_Table.rowUpper(); ++i)
        if (cellText(p.Type_Table(i, tcol::略称)) == abbr) return static_cast<qint32>(cellInt(p.Type_Table(i, tcol::No)));
    return -1;
}

// The table position of a shift number in the problem (ShiftPosOf).
inline int kindPos(const Problem& p, qint32 s) { return s == 0 ? 0 : kindOf(p.rules, s).pos; }

}  // namespace

bool ReadMinimumGroup(const QString& field, qint32& group)
{
    // The star is tested before the number conversion, which would reject it. A field that fails
    // both leaves group unchanged.
    if (field.trimmed() == QLatin1String("*")) {
        group = kEveryGroup;
        return true;
    }
    int n = 0;
    if (!wholeNumber(field, n)) return false;
    group = n;
    return true;
}

bool ReadMinimumCount(const QString& field, int& count) { return wholeNumber(field, count); }

std::vector<MinimumCountLine> ReadMinimumCountLines(const QString& text)
{
    std::vector<MinimumCountLine> out;
    int row = 0;
    for (const QString& l : splitLines(text)) {
        // An empty line ends the list, so lines after a gap are not read.
        if (l.isEmpty()) break;
        const QStringList f = l.split(QLatin1Char('\t'));
        MinimumCountLine line;
        line.row = ++row;
        line.abbr = f.value(0);
        if (line.abbr.isEmpty()) break;
        line.groupText = f.value(1);
        line.countText = f.value(2);
        // A line with a bad field is still added, with its flag false, so that the caller can
        // report or refuse it. "A", "*" and "2" separated by tabs give the every-member group and
        // a count of 2.
        line.groupOk = ReadMinimumGroup(line.groupText, line.group);
        line.countOk = ReadMinimumCount(line.countText, line.count);
        out.push_back(line);
    }
    return out;
}

QString MinimumCountFaults(const QString& text)
{
    QString out;
    const auto shown = [](const QString& field) {
        return field.isEmpty() ? QStringLiteral("（空欄）") : QStringLiteral("「") + QuotedValue(field) + QStringLiteral("」");
    };
    for (const MinimumCountLine& line : ReadMinimumCountLines(text)) {
        // Lines with both fields readable add nothing, so an empty result means there is no fault.
        // A line with two faults names both, joined by a comma.
        if (line.groupOk && line.countOk) continue;
        out += QStringLiteral("　") + QString::number(line.row) + QStringLiteral(" 行目（") + QuotedValue(line.abbr) + QStringLiteral("）：");
        if (!line.groupOk) out += QStringLiteral("Grp番号 ") + shown(line.groupText) + QStringLiteral(" は番号でも「*」でもありません");
        if (!line.groupOk && !line.countOk) out += QStringLiteral("、");
        if (!line.countOk) out += QStringLiteral("下限回数 ") + shown(line.countText) + QStringLiteral(" は数字ではありません");
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString MinimumCountRefusalText(const QString& faults)
{
    if (faults.isEmpty()) return QString();
    return QStringLiteral("「勤務回数下限設定」に読めない値があるため、シフト表を作成できません。\r\n\r\n") + faults +
           QStringLiteral("\r\n要員設定の「個別条件設定」タブで直して下さい（Grp番号は番号か「*」（全員））。");
}

bool 回数上限超過判定(const Problem& p, const Roster& r, int m, qint32 s, int x)
{
    const qint32 upper = kindOf(p.rules, s).upper;
    if (upper <= 0) return false;
    // Reaching the limit is already too much, because day x is left out and would come on top.
    // With an upper count of 8, eight other days answer true and seven answer false.
    return メンバー勤務回数_除外日(p, r, m, s, x) >= upper;
}
bool 回数上限超過判定(int m, qint32 s, int x) { return 回数上限超過判定(CurrentProblem(), CurrentRoster(), m, s, x); }

int メンバー勤務回数_除外日(const Problem& p, const Roster& r, int m, qint32 s, int x)
{
    if (m < 0 || m > r.Time_Table.rowUpper()) return 0;
    const qint32* row = r.Time_Table.row(m);
    // The smaller of the period length and the grid width bounds the raw row access below.
    const int last = p.Day_Cnt < r.Time_Table.colUpper() ? p.Day_Cnt : r.Time_Table.colUpper();
    int n = 0;
    // Days start at 1, so an x of -1 excludes none. An s of 0 counts the cells that hold 0.
    for (int i = 1; i <= last; ++i)
        if (i != x && row[i] == s) ++n;
    return n;
}
// gModel is passed twice because it serves as both the problem and the roster.
int メンバー勤務回数_除外日(int m, qint32 s, int x) { return メンバー勤務回数_除外日(gModel, gModel, m, s, x); }

int メンバー勤務回数(const Problem& p, const Roster& r, int m, qint32 s) { return メンバー勤務回数_除外日(p, r, m, s, -1); }
int メンバー勤務回数(int m, qint32 s) { return メンバー勤務回数_除外日(m, s, -1); }

int 勤務回数下限取得(const Problem& p, qint32 s, qint32 id)
{
    const int pos = kindPos(p, s);
    int result = static_cast<int>(cellInt(p.Type_Table.get(pos, tcol::回数下限)));
    for (const MinimumCountLine& line : ReadMinimumCountLines(p.settings.個人条件_勤務回数下限)) {
        // Any unreadable line throws, even one for another shift or group, so the result never
        // rests on a partly understood setting.
        if (!line.groupOk || !line.countOk) typeMismatch();
        // Each line applies to its own group (and sub-groups) only; 「*」
        // to every active member.
        NumberCollection members;
        GetGroupMembers(p, line.group, members);
        // A match replaces the value and does not take the larger one. If the kind says 2 and
        // matching lines say 4 and then 3, the result is 3.
        if (abbrNo(p, line.abbr) == s && members.hasKey(id)) result = line.count;
    }
    return result;
}
int 勤務回数下限取得(qint32 s, qint32 id) { return 勤務回数下限取得(LoadedProblem(), s, id); }

int フレックス条件表作成(FlexTable& t, int k)
{
    if (k == -1) {
        int n = 0;
        // A text counts when Val finds a number other than 0 at its start, so an empty one does
        // not.
        for (const QString& text : gSettings.個人条件_フレックス要員)
            if (vb::Val(text) != 0) ++n;
        return n;
    }
    // The table is resized before k is checked, so an invalid k still yields a table of the full
    // size.
    t.redim(7, 31);
    if (k < 0 || k > 2) return 7;
    const QStringList lines = splitLines(gSettings.個人条件_フレックス要員[static_cast<size_t>(k)]);
    // Lines past index 7 and fields past index 31 are dropped, which keeps the writes inside the
    // table.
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
        // Day columns count from 0, so day 1 is read from column 0.
        const QString v = t.get(a, d - 1);
        // The test for empty text is needed because Val gives 0 for it, which would match an empty
        // cell.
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
            // set[i] keeps an empty attribute line from matching a cell of 0 through its default
            // value.
            for (size_t i = 1; i <= 5; ++i)
                if (f.set[i] && f.value[i] == static_cast<double>(cell)) return true;
            return false;
        };
        auto in = [&](int m) { return m >= 0 && static_cast<size_t>(m) < f.in.size() && f.in[static_cast<size_t>(m)]; };
        const bool inA = in(a), onA = on(cellA), inB = in(b), onB = on(cellB);
        // The exchange is refused when the group member ends up off the listed shifts and the
        // outsider on them, in either direction. If both or neither belong to the group, it cannot
        // break the condition.
        if ((inA && !onA && !inB && onB) || (!inA && onA && inB && !onB)) return true;
    }
    return false;
}

bool 優先割当違反判定(const Problem& p, const Roster& r, int d, int a, int b)
{
    const RuleTables& k = p.rules;
    auto inGroupOf = [&](qint32 shift, int m) {
        const size_t pos = static_cast<size_t>(kindPos(p, shift));
        // This index has no bounds test of its own. The conditions below call hasGroup first, and
        // its range check on the position must stay ahead of this call.
        const auto& in = k.priorityIn[pos];
        return m >= 0 && static_cast<size_t>(m) < in.size() && in[static_cast<size_t>(m)];
    };
    auto hasGroup = [&](qint32 shift) {
        const size_t pos = static_cast<size_t>(kindPos(p, shift));
        return pos < k.hasPriority.size() && k.hasPriority[pos];
    };
    const qint32 nA = r.Time_Table.get(a, d, 0);
    const qint32 nB = r.Time_Table.get(b, d, 0);
    // After the swap, b holds nB, which a gave up. If a belongs to that kind's priority group and
    // b does not, the shift has left the group. The next line tests the same for nA.
    if (hasGroup(nB) && inGroupOf(nB, a) && !inGroupOf(nB, b)) return true;
    if (hasGroup(nA) && inGroupOf(nA, b) && !inGroupOf(nA, a)) return true;
    return false;
}

// --- on the loaded model

bool フレックス違反判定(int d, int a, int b) { return フレックス違反判定(CurrentProblem(), CurrentRoster(), d, a, b); }

// The order of a and b does not matter, since both directions are tested.
bool 優先割当違反判定(int d, int a, int b) { return 優先割当違反判定(CurrentProblem(), CurrentRoster(), d, a, b); }

}  // namespace ros
