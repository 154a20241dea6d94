// Declares a name of the kinds' namespace of its own in ros, before the
// directive of a_first.cpp: there 日 would mean this one, or both.
namespace ros {
namespace {
constexpr int 日 = 7;
}  // namespace
int early() { return 日; }
}  // namespace ros
