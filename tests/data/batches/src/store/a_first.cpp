// A using-directive at namespace scope: in a batch it reaches the files
// after this one.
#include "kinds.h"

namespace ros {
using namespace kinds;
int first() { return 日 + Early; }
}  // namespace ros
