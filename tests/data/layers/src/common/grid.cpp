// An include up a layer and a window header in a core file.
#include "common/palette_ui.h"
#include "model/roster.h"
#include "platform/os/value.h"
