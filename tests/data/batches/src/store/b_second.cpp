// Declares names of its own that the directive of a_first.cpp makes
// ambiguous: 夜 beside kinds::夜, Late at the global scope beside
// kinds::Late (found first inside ros).
namespace ros {
namespace {
int 夜 = 0;
}  // namespace
int second() { return 夜; }
}  // namespace ros

int Late() { return 2; }
