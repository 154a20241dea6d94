// Inline functions as the compiler reads them: one with an attribute before
// it, one whose parameter is declared const and one whose pointer is (a
// const of the parameter itself is no part of the function's type) are the
// functions f_cells.cpp defines again; a const of what a pointer leads to
// makes another overload.
namespace ros::cells {

[[nodiscard]] inline int quartered(int x) { return x / 4; }

inline int clamped(const int x) { return x < 0 ? 0 : x; }

inline int last(int* const xs) { return xs[1]; }

inline int first(const int* xs) { return xs[0]; }

}  // namespace ros::cells
