// The save question before a command replaces the roster on the sheet with
// another month or another workplace, for the windows of the layers below
// the save (the operation settings' period): the program's command table
// installs the question (maintenance/save_question.h).
#pragma once

#include <functional>

namespace ros {

// True when the command may go on: nothing unsaved, or the question's
// answer let it (はい stored the roster, いいえ); false ends the command with
// nothing changed. Without a question installed, an unsaved roster is told
// as a missing feature and the command ends.
bool AskBeforeReplacingRoster();
void SetReplacingRosterQuestion(std::function<bool()> ask);

}  // namespace ros
