// The functions of e_cells.cpp defined again, written otherwise.
namespace ros::cells {

[[nodiscard]] inline int quartered(int n) { return n >> 2; }

inline int clamped(int x) { return x > 0 ? x : 0; }

inline int last(int* xs) { return xs[1] + 0; }

inline int first(int* xs) { return xs[0] + 0; }

}  // namespace ros::cells
