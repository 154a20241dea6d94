// Groups: look-ups in Group_Table, the closure of a group over the groups
// it includes (包含Grp, at any depth, cycles ending), the members of a group
// (main group in the closure, or the group itself among the member's
// auxiliary groups 補助GrpNo), and the holiday-shift counts of members.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

// An ordered collection of numbers (group numbers or member IDs), each held
// once, as a keyed collection holds its keys.
class NumberCollection {
public:
    // Add n unless already held; true when added.
    bool add(qint32 n);
    bool hasKey(qint32 n) const;
    int count() const { return static_cast<int>(items_.size()); }
    const std::vector<qint32>& items() const { return items_; }
    void clear() { items_.clear(); }

private:
    std::vector<qint32> items_;
};

struct Problem;

inline bool CollectionHasKey(qint32 key, const NumberCollection& c) { return c.hasKey(key); }

// "" -> 0, "*" -> 999, the first group with that name, else -1.
qint32 GroupNoOfName(const QString& name);
// negative -> "", 999 -> "*", the group's name, else "Err".
QString GroupNameOf(qint32 no);
// "" -> 0, the row of the first group with that name, else -1.
int GroupPosOfName(const QString& name);
// -1 -> 15; the group's colour code (15 when empty); no such group -> 0.
int GroupColorCode(qint32 no);
// The 包含Grp text of the last row with that number; "" when none.
QString SubGroupListOf(qint32 no);
// The numbers of a comma list of group numbers (blank entries skipped).
std::vector<qint32> GroupNumbersOfList(const QString& list);

// Add g and, recursively, the groups it includes; returns the count.
int CollectSubGroups(qint32 g, NumberCollection& groups);
// "*" in a rule: every group, so every active member.
constexpr qint32 kEveryGroup = 999;

// Add the IDs of g's members (rows 1..Mem_Cnt in order); returns the count.
// Only positive group numbers have members: a member without a group
// (-1) belongs to no group, so group 0 ("no group") has none; kEveryGroup
// has every active member.
int GetGroupMembers(qint32 g, NumberCollection& members);
bool IsMemberInGroup(qint32 id, qint32 g);
// The same three on an explicit problem (problem.h); the forms above read
// the loaded model.
QString SubGroupListOf(const Problem& p, qint32 no);
int CollectSubGroups(const Problem& p, qint32 g, NumberCollection& groups);
int GetGroupMembers(const Problem& p, qint32 g, NumberCollection& members);
bool IsMemberInGroup(const Problem& p, qint32 id, qint32 g);
// The same for member row i (IDs are unique); subGroups holds g and the
// groups it includes, collected by the first call that needs them (empty
// before), so that a loop over the rows collects them once.
bool IsRowInGroup(const Problem& p, int i, qint32 g, NumberCollection& subGroups);

// The member's holidays on shift s, s assumed on day d (see the model).
int HolidayShiftDays(int m, int d, qint32 s);
// The member's work days on holidays in the roster as it stands.
int HolidayWorkDays(int m);
// "3,7,12," lists of the member rows with the most / the fewest holiday
// work days (each row followed by a comma).
QString MostHolidayShiftMembers();
QString LeastHolidayShiftMembers();

}  // namespace ros
