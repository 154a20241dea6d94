#include "common/change_keys.h"

#include "common/state.h"

#include <algorithm>
#include <utility>

namespace ros {

namespace {
QStringList& items()
{
    static QStringList list;
    return list;
}

// What a refresh that did not finish left to apply.
struct Unapplied {
    bool kept = false;
    QStringList keys;
    qint32 dataChanged = 0, subDataChanged = 0, periodChanged = 0;
};
Unapplied& unapplied()
{
    static Unapplied u;
    return u;
}

// A flag that stands for a change: either of two set is kept set.
void keepFlag(qint32& kept, qint32 flag)
{
    if (flag != 0) kept = flag;
}
}  // namespace

void ChangeFlagsClear()
{
    items().clear();
    gFlags.PeriodChanged = 0;
}

void ChangeFlagAdd(const QString& key)
{
    if (!items().contains(key)) items().append(key);
}

QString ChangeFlagsGet(const QStringList& keys)
{
    QStringList found;
    for (const QString& k : keys)
        if (items().contains(k)) found.append(k);
    return found.join(QLatin1Char(','));
}

const QStringList& ChangedItems() { return items(); }

void KeepUnappliedChanges()
{
    Unapplied& u = unapplied();
    u.kept = true;
    for (const QString& k : items())
        if (!u.keys.contains(k)) u.keys.append(k);
    keepFlag(u.dataChanged, gFlags.DataChanged);
    keepFlag(u.subDataChanged, gFlags.SubDataChanged);
    u.periodChanged = std::max(u.periodChanged, gFlags.PeriodChanged);
}

bool ChangesUnapplied() { return unapplied().kept; }

void TakeUnappliedChanges()
{
    const Unapplied& u = unapplied();
    if (!u.kept) return;
    for (const QString& k : u.keys) ChangeFlagAdd(k);
    keepFlag(gFlags.DataChanged, u.dataChanged);
    keepFlag(gFlags.SubDataChanged, u.subDataChanged);
    gFlags.PeriodChanged = std::max(gFlags.PeriodChanged, u.periodChanged);
    // A refresh runs only on a change flag: kept keys alone still ask for one.
    if (gFlags.DataChanged == 0 && gFlags.SubDataChanged == 0) gFlags.DataChanged = 1;
}

void ChangesApplied() { unapplied() = Unapplied(); }

struct UnappliedChangesAside::Kept {
    Unapplied changes;
};

UnappliedChangesAside::UnappliedChangesAside() : kept_(new Kept{std::exchange(unapplied(), Unapplied())}) {}

UnappliedChangesAside::~UnappliedChangesAside()
{
    if (!done_) unapplied() = std::move(kept_->changes);
}

}  // namespace ros
