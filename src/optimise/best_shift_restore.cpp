/*
 * Forwards restoring and finishing to two installed functions and picks the candidate to
 * recommend. The steps may be set separately: a missing restore is reported and returns false, a
 * missing finish does nothing.
 */
#include "optimise/best_shift_restore.h"

#include "common/not_built.h"

#include <utility>

namespace ros {

namespace {
BestShiftRestoreSteps& steps()
{
    static BestShiftRestoreSteps s;
    return s;
}
}  // namespace

void setBestShiftRestore(BestShiftRestoreSteps s) { steps() = std::move(s); }

bool RestoreBestShiftCandidate(int n)
{
    if (steps().restore) return steps().restore(n);
    NotBuilt(QStringLiteral("ベストシフト復元"));
    return false;
}

void FinishRestoredRoster(const QString& outcome)
{
    if (steps().finish) steps().finish(outcome);
}

int BestShiftChoice(const std::vector<std::pair<QString, QString>>& c)
{
    const auto value = [](const QString& t) {
        // Text that is not a number counts as 0, so an empty ranking value beats a positive one.
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    // The first candidate of the lowest value (among the unmarked ones
    // only, when asked), 1-based; 0 when none qualifies.
    const auto lowest = [&](bool unmarkedOnly) {
        int choice = 0;
        double best = 999999;
        for (size_t i = 0; i < c.size(); ++i) {
            const double v = value(c[i].first);
            // The strict comparison keeps the first of equal values. For 3.5 with a mark, then 4.0
            // and 4.0 without, the first pass returns 2. Values of 999999 or more are not chosen.
            if ((!unmarkedOnly || c[i].second.isEmpty()) && v < best) {
                best = v;
                choice = static_cast<int>(i) + 1;
            }
        }
        return choice;
    };
    int choice = lowest(true);
    if (choice == 0) choice = lowest(false);
    return choice == 0 ? 1 : choice;
}

}  // namespace ros
