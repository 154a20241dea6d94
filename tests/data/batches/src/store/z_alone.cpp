// Compiled on its own: its directive reaches no other file.
#include "kinds.h"

using namespace ros::kinds;

int Alone() { return 夜; }
int 日() { return 1; }
