// The save question before a command replaces the roster on the sheet with
// another month or another workplace, for the windows of the layers below
// the save (the operation settings' period): the program's command table
// installs the question (maintenance/save_question.h).
#pragma once

#include <QtGlobal>

#include <functional>

namespace ros {

// True when the command may go on: nothing unsaved, or the question's
// answer let it (はい stored the roster, いいえ); false ends the command with
// nothing changed. Without a question installed, an unsaved roster is told
// as a missing feature and the command ends.
bool AskBeforeReplacingRoster();
void SetReplacingRosterQuestion(std::function<bool()> ask);

// The roster on the sheet gives way to another one: a creation, a load of
// the month or of a stored one (a period change, 強制更新, a restored
// backup, another database among them), a best-shift candidate restored,
// the sheet cleared. What was made on the roster before no longer applies
// (the re-adjustment's undo), and the re-adjustment reads the conditions
// again. Each replacement counts one up.
void RosterReplaced();
quint64 RosterGeneration();

}  // namespace ros
