// The same inline names as a_inline.cpp, defined again: constexpr makes a
// function inline too, and a template is one definition as well.
namespace ros {

constexpr int twice(int x) { return x + x; }

inline constexpr int kRows = 40;

template <typename T>
T larger(T a, T b) { return b < a ? a : b; }

// an inline function of another namespace, another overload of a name, and
// one called but not defined
inline int thrice(int x) { return x * 3; }
inline double scaled(double x) { return x / 10; }
int half(int x);

int Product(int x) { return twice(x) * kRows * thrice(x) * half(x) + static_cast<int>(scaled(0.5)); }

}  // namespace ros
