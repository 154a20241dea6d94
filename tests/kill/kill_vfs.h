// A cut at a chosen moment: once armed, every write, sync, truncation and
// file deletion the database engine makes, and every rename, link, removal
// and sync the program makes of its files (each a moment at which a crash
// or a power cut can stop the program) is counted, and at the chosen count
// the process kills itself with SIGKILL, before that step is carried out.
// Unarmed, or with the count never reached, it only counts. Armed to pause
// instead, the process stops at the chosen moment until the test lets it
// go on (what other processes meet at that moment).
#pragma once

#include <vector>

namespace ros::test {

// Install the counting layer as the engine's default file layer.
void InstallKillCounter();
// Count from now; kill at the atLeast-th step from now (0: never).
void ArmKillAt(long at);
// Count from now; at the at-th step from now, before it is carried out,
// say "ROS_KILL_PAUSED" on the output and wait for a line on the input,
// then go on (the step is carried out; nothing is killed).
void ArmPauseAt(long at);
// Say "ROS_KILL_PAUSED" and wait for a line on the input.
void PauseHere();
// Steps counted since ArmKillAt.
long KillStepsCounted();
// Which of them were the program's own renames, links, removals and syncs.
const std::vector<long>& KillFileSteps();

}  // namespace ros::test
