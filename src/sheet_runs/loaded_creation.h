// The creation run's sheet side: the create button's request and the run
// form's start button (load the model, build the problem, run on a copy of
// the roster, publish), the end of the run on the sheet, and the
// best-shift restore. The run itself is RunCreation (engine/run_creation.h).
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct RunContext;

// The whole request; returns when the main window is idle again. Never
// throws: an error is shown as "number description" and the closing steps
// still run.
void cmd勤務表作成_Click();

// The run form's start button: the model loaded once (loadForCreation),
// the problem built with the run's settings, RunCreation on a copy of the
// roster, then the roster published and shown, and the end of the run. A
// run stopped from outside without a complete roster and without a failed
// cycle to show publishes nothing, nor does a run whose judgement script
// failed or that an exception ended once it was marked running (the
// exception goes on to the caller): the model, the sheet and the unsaved
// mark are put back as they were before it. A run that publishes its own
// roster marks it unsaved. However the run ended, the sheet is then
// painted from the roster kept (letters, colours, reservation frames,
// tallies) and the main window's title is put back, before the end of the
// run asks or tells anything.
void cmd開始_Click();
// Tests make a step of cmd開始_Click fail as it may (out of memory, say):
// the check installed is called with "problem" once the run's problem is
// built and with "candidates" once its best-shift candidates are published,
// and what it throws ends the run as the step's own exception would.
// nullptr (the program's): none.
using CreationStepCheck = void (*)(const char* step);
void setCreationStepCheck(CreationStepCheck check);
// The last run of cmd開始_Click published a roster: the model and the
// sheet show what it made. False for a run refused before it began,
// stopped before it made a roster, or abandoned with the roster put back.
bool LastRunPublished();
// The load before a creation run: the base data, the conditions and the
// previous period into the model, and the starting roster (the cells from
// the first day to create cleared, or kept when remaking; the days before
// it read from the sheet). The first day to create (negative: the
// conditions refuse the creation).
qint32 loadForCreation();
// The settings the creation run reads, into p.creation.
void ReadCreationSettings(Problem& p, qint32 firstDay);
// What the planner is told when the judgement script failed during a run:
// the creation abandoned, the member, the day and the shift of the check.
QString ScriptAbandonedText(const Problem& p, const RunContext& c);

// End of the run, on the sheet cmd開始_Click has painted: final processing
// (warnings, the best-shift restore question, the result's questions)
// unless skipFinal, then the closing steps; result is CreateResult as the
// loop left it. True when it asked or told the planner how the run ended
// (the restore question, the 作成完了 summary, the shortfall's question).
bool EndOfCreationRun(bool skipFinal);
// Abbreviations, colours and reservation frames of the sheet after a
// creation or restore; the text has no effect.
void 作成後処理(const QString& outcome);
// Single work-day and single rest-day totals of the roster on the sheet.
QString 単勤単休総数情報();
void RefreshTimeTableCell();
void PokeTimeTableCell();
// A question at the end of a run, asked with the roster window drawing
// (screen updating on for the question, as it was afterwards).
int AskWithRosterDrawn(const QString& prompt, int buttons, const QString& title);

// Adjust rest runs over the limit on the loaded roster (published and
// shown after; a changed roster is marked unsaved); always 0.
int AdjConsecutiveDaysOff();

// The candidate the best-shift restore takes of those the list shows
// (BestShiftChoice).
int BestShiftList();
// Best-shift restore: candidate n of the shown list into the model and the
// sheet; true when it was restored (the roster is then marked unsaved),
// false when there is no such candidate.
bool RestoreBestShiftNo(int n);
// The restore command: the best candidate on the cleared sheet, and the
// list window; without a candidate restored (or on an exception, which goes
// on) the roster shown before and its unsaved mark put back.
void Sub_mnuRestoreBestTimeTable();

}  // namespace ros
