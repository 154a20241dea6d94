// The workbook's display switches around bulk work (Cal). Bringing the
// roster window to the front is common/window_activation.h.
// User-interface thread only.
#pragma once

#include <functional>

namespace ros {

// Events, then calculation (automatic or manual), then screen updating of
// the workbook's application (xlApp), each written only when it differs;
// nothing happens while no workbook is open. Never raises.
void Cal(bool screenUpdating, bool calcAutomatic, bool enableEvents);

}  // namespace ros
