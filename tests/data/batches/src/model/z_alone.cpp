// Compiled on its own: its inline function and its macro reach no other file.
#define MAX_ROWS 50
namespace ros {
inline int twice(int x) { return x << 1; }
}  // namespace ros
