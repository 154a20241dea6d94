/*
 * Adds two file-local helpers: Alone(5) gives 4 + 5 = 9.
 */
namespace ros {
namespace {
int helper(int x) { return x - 1; }
int other(int x) { return x; }
}  // namespace
int Alone(int x) { return helper(x) + other(x); }
}  // namespace ros
