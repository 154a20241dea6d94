// The kinds' numbers and rule codes, in a namespace of their own.
#pragma once

namespace ros {
namespace kinds {
constexpr int 日 = 1, 夜 = 3;
enum : int { Early = 5, Late = 6 };
int shiftOf(int no);
}  // namespace kinds
}  // namespace ros
