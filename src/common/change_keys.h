// The change keys that the settings editors mark and the workbook refresh
// reads: which kinds of data changed since the editor frame started.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace ros {

// gFlags.PeriodChanged when another year or month was entered (1: the
// period moved within its month, or the creation length changed): the
// refresh shows that month's stored roster as stored.
constexpr qint32 kPeriodAnotherMonth = 2;

// Remove every key and clear PeriodChanged.
void ChangeFlagsClear();
// Add a key; a key already present stays once.
void ChangeFlagAdd(const QString& key);
// The keys of the list, in list order, that are marked, joined by commas;
// the empty text when none is.
QString ChangeFlagsGet(const QStringList& keys);
// The marked keys in the order they were added.
const QStringList& ChangedItems();

// The changes of an editors' refresh that did not finish (a failing disk):
// the marked keys and the change flags (DataChanged, SubDataChanged,
// PeriodChanged) kept apart, so that no editor's start or close drops
// them, until a refresh applies them whole. Only a finished refresh
// consumes them.
//
// The marked keys and flags of the moment added to those kept.
void KeepUnappliedChanges();
// Whether changes are kept for the next refresh.
bool ChangesUnapplied();
// The kept changes added to the marked keys and flags, for the refresh
// that begins (they stay kept until ChangesApplied).
void TakeUnappliedChanges();
// A refresh has applied them: nothing is kept any more.
void ChangesApplied();

// The kept changes set aside while a switch of the database replaces the
// month whole: back when the switch fails, gone once done() says it stands
// (the other database's month is refreshed whole).
class UnappliedChangesAside {
public:
    UnappliedChangesAside();
    ~UnappliedChangesAside();
    UnappliedChangesAside(const UnappliedChangesAside&) = delete;
    UnappliedChangesAside& operator=(const UnappliedChangesAside&) = delete;
    void done() { done_ = true; }

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
    bool done_ = false;
};

}  // namespace ros
