// The roster model: the process-wide tables the creation engine, the rule
// checks, the editors and the workbook bridge work on, and the settings the
// loader copies out of the settings tables. Everything is indexed as the
// program indexes it: member row 1..Mem_Cnt, day 1..Day_Cnt with day 0 the
// last day of the previous period, shift position 1..Type_Cnt; row and
// column 0 of the master tables hold counts or nothing.
//
// The tables live in gModel (its settings also reachable as gSettings), so
// that the windows reach them without any call; the engine works on copies
// (problem.h). They are filled by the loaders
// (ReadPrimeData, 要員設定読込, the condition loaders) and reset by
// resetModel() (tests).
#pragma once

#include "model/model_types.h"
#include "model/problem.h"
#include "model/roster.h"
#include "platform/os/array2.h"
#include "platform/os/value.h"
#include "platform/os/value_utils.h"  // the cell readers

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace ros {

// The process-wide model is the problem and the roster of the loaded
// period in one (problem.h), plus what only the windows use.
struct RosterModel : Problem, Roster {
    std::vector<qint16> Member_Flag;   // (0..151)
    Array2<Value> ColorPalette_Table;  // (rows, fields of T_ColorPalette); (0,0) = count
    int palColNo = 0, palColComplement = 1;
};

extern RosterModel gModel;
// The settings of the loaded model: gModel.settings.
extern RosterSettings& gSettings;

// Both back to their start values (tests), the period included.
void resetModel();

// Set the period from year, month, start day and creation start day: the
// dates with month overflow and Day_Cnt.
void SetPeriod(qint32 year, qint32 month, qint32 startDay, qint32 creationStartDay);

// Allocation and clearing of the work arrays.
void 作業配列初期化();
void 集計配列初期化();
void 集計配列再定義();
void ClearWorkArrays();
void ClearCounterArrays();
// The same two on a roster of the engine (rows 1..Mem_Cnt of the problem).
void ClearWorkArrays(const Problem& p, Roster& r);
void ClearCounterArrays(const Problem& p, Roster& r);
void ClearPrevPeriodArray();
// Reserve_Table, Reserve_Flag and Fuka_Table at the counts of the moment.
void AllocateReserveTables();
// The combination tables empty at their load-time sizes.
void AllocateCombTables();

}  // namespace ros
