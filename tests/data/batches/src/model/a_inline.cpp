// An inline function and an inline variable at namespace scope: each has one
// definition in the whole program, so a second file that defines the same
// breaks the rule of one definition, and the batch that holds both.
namespace ros {

inline int twice(int x) { return 2 * x; }

inline constexpr int kRows = 40;

template <typename T>
T larger(T a, T b) { return a < b ? b : a; }

// its own name in a namespace of its own
namespace lists {
inline int thrice(int x) { return 3 * x; }
}  // namespace lists

// an overload b_inline.cpp has another of: two functions
inline int scaled(int x) { return x * 10; }

// declared inline here, defined nowhere else: no second definition
inline int half(int x);

int Sum(int x) { return twice(x) + kRows + larger(x, 1) + lists::thrice(x) + half(x) + scaled(x); }

inline int half(int x) { return x / 2; }

}  // namespace ros
