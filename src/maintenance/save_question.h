// The unsaved-roster question asked before the exit, the tally window and
// a custom query: whether to save a created roster that is not stored yet;
// and the same question before a command puts another month or another
// workplace on the roster sheet.
#pragma once

namespace ros {

// 1 when no question is needed (the sheet shows no roster: no shift in
// its cells (shift_データ数) and no loaded members or days; or it is stored);
// otherwise the answer:
// 6 (Yes, saved), 7 (No: the stored data is used and the roster counts as
// dealt with), 2 (Cancel, or the save was cancelled or failed): the caller
// abandons its command.
int シフト保存確認();

// Before a command replaces the roster on the sheet (a change of the
// period, a stored month loaded, another database, an initialisation or an
// import): シフト保存確認 when the sheet holds unsaved work. True when the
// command may go on: nothing to ask, はい (stored) or いいえ; false for
// キャンセル or a save that did not happen, and the command then ends with
// nothing changed. いいえ leaves the unsaved mark as it was: the roster is
// still on the sheet until the command has put the other month there (and
// then clears the mark), so a command that ends before that (a later
// question cancelled, a failure) leaves the planner's work marked and the
// exit still asks for it.
bool SaveQuestionBeforeReplacing();

}  // namespace ros
