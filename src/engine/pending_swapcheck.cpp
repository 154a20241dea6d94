/*
 * Each definition ignores its input and returns an empty or zero result, without touching a
 * roster.
 */
#include "engine/pending_swapcheck.h"
#include "platform/os/value.h"
namespace ros {
QString RuleViolationScan(int&, int&) { return {}; }
int ConsecutiveOffScan(std::vector<ConsecutiveRun>&) { return 0; }
int ConsecutiveWorkScan(std::vector<ConsecutiveRun>&, bool) { return 0; }
QString HissuPatternScan(bool) { return {}; }
bool 勤務日数平準化(bool) { return false; }
int AdjustWorkDays(bool) { return 0; }
void RandomSwapPass(int, int, bool) {}
// Clears columns 2 to 6 of rows 1..n; column 1 keeps its contents.
void BuildCandidateTable(Array2<qint32>& t, int n, int, qint32, int) { for (int i = 1; i <= n; ++i) for (int c = 2; c <= 6; ++c) t(i, c) = 0; }
}
