#include <QString>

namespace ros {

namespace {

// int other(int x) in a comment does not count
double helper(double x) { return x * 2; }

template <typename T>
struct Tally {
    T n{};
};

enum { kStrictFill = sizeof(Tally<int>) };
enum class Pace { kLimit, kSlow };

}  // namespace

namespace lists {
constexpr int kLimit = 4;
}  // namespace lists

double Twice(double x) { return helper(x); }

}  // namespace ros
