// A directive for a namespace from outside the tree: the check cannot see
// its names, and refuses it.
#include <chrono>

using namespace std::chrono_literals;

auto tick() { return 5ms; }
