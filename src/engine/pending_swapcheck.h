// TEMPORARY until branch swapcheck lands.
#pragma once
#include "platform/os/array2.h"
#include <QString>
#include <vector>
namespace ros {
QString RuleViolationScan(int& toDay, int& fromDay);
struct ConsecutiveRun { int member = 0; int length = 0; int firstDay = 0; };
int ConsecutiveOffScan(std::vector<ConsecutiveRun>& list);
int ConsecutiveWorkScan(std::vector<ConsecutiveRun>& list, bool noReload);
QString HissuPatternScan(bool noReload);
bool 勤務日数平準化(bool restoreDisplay);
int AdjustWorkDays(bool avoidSingles);
// Differs by its parameter list from the RandomSwapPass that takes a problem, a roster and a
// context, so both can stand in one namespace; here too the last day comes first.
void RandomSwapPass(int lastDay, int firstDay, bool withRest);
void BuildCandidateTable(Array2<qint32>& table, int n, int d, qint32 s, int retryNo);
}
