// An optimiser core file that reads a sheet range: refused.
#include "platform/sheet/range.h"
