// The creation run: the request of the create button (cmd勤務表作成) with
// its closing steps on every exit, the stop button, the caption timer of
// best-shift runs, the loop of passes (each one attempt, then repairs and
// optimiser steps), and the end of the run. Also the reload sequences,
// the consecutive-days-off adjustment and the best-shift restore that the
// run and the main window's menus share.
#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace ros {

// The whole request; returns when the main window is idle again. Never
// throws: an error is shown as "number description" and the closing steps
// still run.
void cmd勤務表作成_Click();
// The stop button: asks "中止しますか？" (title "中止"); Yes sets StopFlag
// and disables the button.
void cmd停止_MouseUp();
// The caption timer's tick (every second while a run is busy).
void Timer_Caption_Timer();
// The caption a best-shift run shows elapsedMs after its start.
QString BestShiftCaption(int count, int ok, int ng, float limitMinutes, qint64 elapsedMs, qint32 series);

// The run form's start button: the model loaded once (loadForCreation),
// the problem built with the run's settings, RunCreation on a copy of the
// roster, then the roster published and shown, and the end of the run. A
// run stopped from outside without a complete roster publishes nothing:
// the model and the sheet are put back as they were before it.
void cmd開始_Click();
// The load before a creation run: the base data, the conditions and the
// previous period into the model, and the starting roster (the cells from
// the first day to create cleared, or kept when remaking; the days before
// it read from the sheet). The first day to create (negative: the
// conditions refuse the creation).
qint32 loadForCreation();
struct Problem;
// The settings the creation run reads, into p.creation.
void ReadCreationSettings(Problem& p, qint32 firstDay);

// End of the run: final processing unless skipFinal, then the closing
// steps; result is CreateResult as the loop left it.
void EndOfCreationRun(bool skipFinal);
// Abbreviations, colours and reservation frames of the sheet after a
// creation or restore; the text has no effect.
void 作成後処理(const QString& outcome);
// Single work-day and single rest-day totals of the roster on the sheet.
QString 単勤単休総数情報();
void RefreshTimeTableCell();
void PokeTimeTableCell();

// Adjust rest runs over the limit on the loaded roster (published and
// shown after); always 0.
int AdjConsecutiveDaysOff();

// Best-shift restore.
// The candidate to restore of (ranking value text, warning mark) pairs,
// numbered from 1: the smallest value without a mark, else the smallest,
// else 1.
int BestShiftChoice(const std::vector<std::pair<QString, QString>>& candidates);
int BestShiftList();
// True when it failed (no candidate).
bool RestoreBestShiftNo(int n);
void Sub_mnuRestoreBestTimeTable();
// A question at the end of a run, asked with the roster window drawing
// (screen updating on for the question, as it was afterwards).
int AskWithRosterDrawn(const QString& prompt, int buttons, const QString& title);

// Best-shift mode as the run sees it: the setting, as long as the store
// of candidates exists.
bool BestShiftModeOn();

// A log file of the log folder as written (the system encoding); "" when
// missing.
QString ReadLogText(const QString& fileName);

}  // namespace ros
