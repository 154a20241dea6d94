#include "common/roster_replace.h"

#include "common/not_built.h"
#include "common/state.h"

#include <QString>

#include <utility>

namespace ros {

namespace {

std::function<bool()>& replacingQuestion()
{
    static std::function<bool()> ask;
    return ask;
}

quint64 g_generation = 0;

}  // namespace

bool AskBeforeReplacingRoster()
{
    if (!gApp.ShiftUnsaved) return true;
    if (!replacingQuestion()) {
        NotBuilt(QStringLiteral("シフト保存確認"));
        return false;
    }
    return replacingQuestion()();
}

void SetReplacingRosterQuestion(std::function<bool()> ask) { replacingQuestion() = std::move(ask); }

void RosterReplaced()
{
    ++g_generation;
    gCreation.ReadjustLoaded = false;
}

quint64 RosterGeneration() { return g_generation; }

}  // namespace ros
