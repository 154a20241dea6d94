// An engine core file that no longer includes a sheet header.
#include "engine/creation.h"
