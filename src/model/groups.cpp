#include "model/groups.h"

#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"

#include <algorithm>

namespace ros {

bool NumberCollection::add(qint32 n)
{
    if (hasKey(n)) return false;
    items_.push_back(n);
    return true;
}

bool NumberCollection::hasKey(qint32 n) const { return std::find(items_.begin(), items_.end(), n) != items_.end(); }

namespace {

inline int groupRows(const Problem& p) { return p.Group_Table.rowUpper(); }
inline int groupRows() { return groupRows(gModel); }
inline const Value& groupCell(const Problem& p, int row, int col)
{
    static const Value empty;
    return p.Group_Table.inRange(row, col) ? p.Group_Table(row, col) : empty;
}
inline const Value& groupCell(int row, int col) { return groupCell(gModel, row, col); }

// Whether the comma list holds g as one of its entries.
bool listHas(const QString& list, qint32 g)
{
    if (list.isEmpty()) return false;
    for (qint32 n : GroupNumbersOfList(list))
        if (n == g) return true;
    return false;
}

// Whether member row i belongs to a group whose closure is `groups` and
// whose own number is g.
bool memberQualifies(const Problem& p, int i, qint32 g, const NumberCollection& groups)
{
    const qint64 main = cellInt(p.Member_Table(i, mcol::グループNo));
    if (main > 0 && groups.hasKey(static_cast<qint32>(main))) return true;
    return listHas(cellText(p.Member_Table(i, mcol::補助GrpNo)), g);
}

}  // namespace

std::vector<qint32> GroupNumbersOfList(const QString& list)
{
    // Each entry is read as its leading whole number, blanks skipped (as
    // Val reads it); blank entries are left out.
    std::vector<qint32> out;
    const int n = static_cast<int>(list.size());
    int i = 0;
    while (i <= n) {
        int end = static_cast<int>(list.indexOf(QLatin1Char(','), i));
        if (end < 0) end = n;
        qint64 v = 0;
        bool any = false, digits = false, negative = false, done = false;
        for (int k = i; k < end && !done; ++k) {
            const QChar c = list.at(k);
            if (c.isSpace()) continue;
            any = true;
            if (!digits && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
                negative = c == QLatin1Char('-');
            } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                digits = true;
                if (v < 1000000000000LL) v = v * 10 + (c.unicode() - '0');
            } else {
                done = true;
            }
        }
        if (any) out.push_back(static_cast<qint32>(negative ? -v : v));
        i = end + 1;
    }
    return out;
}

qint32 GroupNoOfName(const QString& name)
{
    if (name.isEmpty()) return 0;
    if (name == QLatin1String("*")) return 999;
    const RosterModel& m = gModel;
    for (int i = 1; i <= groupRows(); ++i)
        if (cellText(m.Group_Table(i, m.grpColName)) == name) return static_cast<qint32>(cellInt(groupCell(i, m.grpColNo)));
    return -1;
}

QString GroupNameOf(qint32 no)
{
    if (no < 0) return QString();
    if (no == 999) return QStringLiteral("*");
    const RosterModel& m = gModel;
    for (int i = 1; i <= groupRows(); ++i)
        if (cellIs(groupCell(i, m.grpColNo), no)) return cellText(groupCell(i, m.grpColName));
    return QStringLiteral("Err");
}

int GroupPosOfName(const QString& name)
{
    if (name.isEmpty()) return 0;
    for (int i = 1; i <= groupRows(); ++i)
        if (cellText(groupCell(i, gModel.grpColName)) == name) return i;
    return -1;
}

int GroupColorCode(qint32 no)
{
    if (no == -1) return 15;
    const RosterModel& m = gModel;
    for (int i = 1; i <= groupRows(); ++i) {
        if (!cellIs(groupCell(i, m.grpColNo), no)) continue;
        const Value& c = groupCell(i, m.grpColColour);
        if (c.isEmpty() || c.isNull() || (c.isText() && c.asText().isEmpty())) return 15;
        return static_cast<int>(cellInt(c));
    }
    return 0;
}

QString SubGroupListOf(const Problem& p, qint32 no)
{
    QString found;
    for (int i = 1; i <= groupRows(p); ++i)
        if (cellIs(groupCell(p, i, p.grpColNo), no)) found = cellText(groupCell(p, i, p.grpColSub));
    return found;
}
QString SubGroupListOf(qint32 no) { return SubGroupListOf(gModel, no); }

int CollectSubGroups(const Problem& p, qint32 g, NumberCollection& groups)
{
    if (groups.add(g)) {
        for (qint32 sub : GroupNumbersOfList(SubGroupListOf(p, g))) CollectSubGroups(p, sub, groups);
    }
    return groups.count();
}
int CollectSubGroups(qint32 g, NumberCollection& groups) { return CollectSubGroups(gModel, g, groups); }

int GetGroupMembers(const Problem& p, qint32 g, NumberCollection& members)
{
    if (g <= 0) return members.count();
    if (g == kEveryGroup) {
        // "*": every active member, with or without a group.
        for (int i = 1; i <= MemberRowsOf(p); ++i) members.add(static_cast<qint32>(cellInt(p.Member_Table(i, mcol::ID))));
        return members.count();
    }
    NumberCollection groups;
    CollectSubGroups(p, g, groups);
    // The order is that of the groups, then of the member rows.
    for (qint32 h : groups.items()) {
        for (int i = 1; i <= MemberRowsOf(p); ++i) {
            const qint64 main = cellInt(p.Member_Table(i, mcol::グループNo));
            const bool in = (main > 0 && main == h) || listHas(cellText(p.Member_Table(i, mcol::補助GrpNo)), g);
            if (in) members.add(static_cast<qint32>(cellInt(p.Member_Table(i, mcol::ID))));
        }
    }
    return members.count();
}
int GetGroupMembers(qint32 g, NumberCollection& members) { return GetGroupMembers(gModel, g, members); }

bool IsMemberInGroup(const Problem& p, qint32 id, qint32 g)
{
    if (g <= 0) return false;
    // IDs are unique: find the member first, then test its groups.
    for (int i = 1; i <= MemberRowsOf(p); ++i) {
        if (!cellIs(p.Member_Table(i, mcol::ID), id)) continue;
        if (g == kEveryGroup) return true;
        const qint64 main = cellInt(p.Member_Table(i, mcol::グループNo));
        if (main == g) return true;
        NumberCollection groups;
        CollectSubGroups(p, g, groups);
        if (memberQualifies(p, i, g, groups)) return true;
    }
    return false;
}
bool IsMemberInGroup(qint32 id, qint32 g) { return IsMemberInGroup(gModel, id, g); }

bool IsRowInGroup(const Problem& p, int i, qint32 g, NumberCollection& subGroups)
{
    if (g <= 0 || i < 1 || i > MemberRowsOf(p)) return false;
    if (g == kEveryGroup) return true;
    if (cellInt(p.Member_Table(i, mcol::グループNo)) == g) return true;
    if (subGroups.count() == 0) CollectSubGroups(p, g, subGroups);
    return memberQualifies(p, i, g, subGroups);
}

int HolidayShiftDays(int m, int d, qint32 s)
{
    const RosterModel& md = gModel;
    int count = 0;
    for (int i = 1; i <= md.Day_Cnt; ++i) {
        if (static_cast<size_t>(i) >= md.Holiday_Flag.size() || md.Holiday_Flag[static_cast<size_t>(i)] == 0) continue;
        if (i == d) {
            if (!IsRestShift(s)) ++count;
        } else {
            const qint32 cur = md.Time_Table.get(m, i, 0);
            if (s > 0 && cur == s && !IsRestShift(cur)) ++count;
        }
    }
    return count;
}

int HolidayWorkDays(int m)
{
    const RosterModel& md = gModel;
    int count = 0;
    for (int i = 1; i <= md.Day_Cnt; ++i) {
        if (static_cast<size_t>(i) >= md.Holiday_Flag.size() || md.Holiday_Flag[static_cast<size_t>(i)] == 0) continue;
        if (!IsRestShift(md.Time_Table.get(m, i, 0))) ++count;
    }
    return count;
}

namespace {
QString rankedMembers(bool most)
{
    int best = most ? 0 : 99;
    QString list;
    for (int i = 1; i <= gModel.Mem_Rows; ++i) {
        const int v = HolidayWorkDays(i);
        if (v == best) {
            list += QString::number(i) + QLatin1Char(',');
        } else if (most ? v > best : v < best) {
            best = v;
            list = QString::number(i) + QLatin1Char(',');
        }
    }
    return list;
}
}  // namespace

QString MostHolidayShiftMembers() { return rankedMembers(true); }
QString LeastHolidayShiftMembers() { return rankedMembers(false); }

}  // namespace ros
