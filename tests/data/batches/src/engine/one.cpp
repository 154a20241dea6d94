/*
 * Sums x + 1, counted and kLimit: Shared(2) gives 3 + 0 + 3 = 6.
 */
#include <QString>

namespace ros {

namespace {

int helper(int x) { return x + 1; }

struct Tally {
    int n = 0;
};

enum FillMode { kLoose, kStrictFill = 1 << 2 };

// Only text: this file defines no other().
const char* note() { return "int other(int x) { return x; }"; }

}  // namespace

static int counted = 0;

constexpr int kLimit = 3;

int Shared(int x) { return helper(x) + counted + kLimit; }

}  // namespace ros
