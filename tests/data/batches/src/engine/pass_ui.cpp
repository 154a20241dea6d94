/*
 * Adds two file-local helpers: Window(2) gives 6 + 2 = 8.
 */
namespace ros {
namespace {
int helper(int x) { return x * 3; }
int other(int x) { return x; }
}  // namespace
int Window(int x) { return helper(x) + other(x); }
}  // namespace ros
